#include "FuzzHostDocument.h"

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
    auto* db = static_cast<HostDataBase*>(document.GetDataBase());
    db->GetUndoSteps().clear();
    db->SetUndoPosition(0);
}

const HostDocument& TheHostDocument()
{
    static Fixture fixture;
    return fixture.document;
}

}  // namespace ardofuzz
