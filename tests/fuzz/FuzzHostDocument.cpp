/*
 * Builds one process-wide session and document, and moves raw bytes in and out of the interfaces
 * of the document's objects. ReadChosen passes that shared document to one reader per input, so
 * changes other than the undo history carry over to later inputs. The streaming helpers find an
 * object's boss through its reference and address the interface's data by its slot there.
 */
#include "FuzzHostDocument.h"

#include "FuzzSupport.h"

#include "HostBoss.h"
#include "HostDataBase.h"
#include "HostLayout.h"
#include "IDocument.h"
#include "IDocumentStructure.h"
#include "ISession.h"
#include "ImplementationRegistry.h"
#include "InterfacePtr.h"

#include <cstdio>
#include <cstdlib>

namespace ardofuzz {

namespace {

struct Fixture {
    HostSession session;
    HostDocument document;

    // Registration comes first, so the document and its objects are created with ArdoModel's
    // implementations already known to the session.
    Fixture()
    {
        std::string error;
        if (!session.RegisterModule(GetModuleResources(), GetModuleImplementationList(), error)) {
            std::fprintf(stderr, "ardo fuzz: cannot register ArdoModel: %s\n", error.c_str());
            std::abort();
        }
        InterfacePtr<IApplication> app(GetExecutionContextSession()->QueryApplication());
        InterfacePtr<IDocFileHandler> files(app, IID_IDOCFILEHANDLER);
        HostDocument& d = document;
        d.document = files->NewDocument(PMString("Fuzz"));
        IDataBase* db = d.document.GetDataBase();
        InterfacePtr<ISpreadList> spreads(d.document, IID_ISPREADLIST);
        InterfacePtr<IPageList> pages(d.document, IID_IPAGELIST);
        d.spread = UIDRef(db, spreads->GetNth(0));
        d.page = UIDRef(db, pages->GetNth(0));
        d.item = UIDRef(db, HostLayout::NewPageItem(db, d.spread.GetUID()));
        d.story = UIDRef(db, HostLayout::NewStory(db));
        d.DropUndo();
    }
};

}  // namespace

HostBoss* HostDocument::Boss(const UIDRef& object)
{
    return static_cast<HostDataBase*>(object.GetDataBase())->FindBoss(object.GetUID());
}

void HostDocument::DropUndo() const
{
    // The list and the position are reset together, since a position kept from before would point
    // past the emptied list.
    auto* db = static_cast<HostDataBase*>(document.GetDataBase());
    db->GetUndoSteps().clear();
    db->SetUndoPosition(0);
}

const HostDocument& TheHostDocument()
{
    static Fixture fixture;
    return fixture.document;
}

void ReadChosen(const uint8_t* data, size_t size, std::initializer_list<DocumentReader> readers)
{
    Init();
    const HostDocument& document = TheHostDocument();
    Input input(data, size);
    // The list must not be empty, as its size is the divisor. With three readers, a first byte of
    // 7 picks index 1.
    const size_t choice = input.Byte() % readers.size();
    readers.begin()[choice](document, input.Rest());
    document.DropUndo();
}

void StreamIn(const UIDRef& object, PMIID interfaceId, const std::string& bytes)
{
    HostBoss* boss = HostDocument::Boss(object);
    boss->Restore(boss->SlotOf(interfaceId), HostSlotState{{}, HostBytes(bytes.begin(), bytes.end()), {}});
}

HostBytes StreamOut(const UIDRef& object, PMIID interfaceId)
{
    InterfacePtr<IPMUnknown> loaded(object, interfaceId);  // read now, if not yet
    HostBoss* boss = HostDocument::Boss(object);
    return boss->Snapshot(boss->SlotOf(interfaceId)).bytes;
}

// Compares two outputs, never the original input: bytes A may stream out as B, but B must then
// stream out as B again.
void CheckStreamsBack(const UIDRef& object, PMIID interfaceId)
{
    const HostBytes out = StreamOut(object, interfaceId);
    StreamIn(object, interfaceId, std::string(out.begin(), out.end()));
    if (StreamOut(object, interfaceId) != out) {
        std::fprintf(stderr, "a blob of interface 0x%X did not stream back as it was\n", interfaceId.Get());
        std::abort();
    }
}

}  // namespace ardofuzz
