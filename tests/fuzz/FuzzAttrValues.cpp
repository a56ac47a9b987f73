// The values of formatting instructions, as content XML brings them: the
// first byte chooses the family (character, paragraph, table, cell), the
// second the key among the family's, the rest is the value (one byte a
// character). The
// value is taken and applied to the fuzz document's story or to a table in
// it; a malformed number may only raise std::bad_cast. What was applied to
// the text is written back.

#include "FuzzHostDocument.h"
#include "FuzzSupport.h"
#include "HostLayoutEdit.h"
#include "IDocument.h"
#include "TwCellAttributes.h"
#include "TwParaAttributes.h"
#include "TwStyle.h"
#include "TwTableAttributes.h"
#include "TwUCSConv.h"

#include <xercesc/dom/DOM.hpp>
#include <xercesc/util/PlatformUtils.hpp>

#include <typeinfo>

namespace {

using Factory = std::vector<std::unique_ptr<TwAttributes>> (*)(TwStyle*);

class FuzzStyle : public TwStyle {
public:
    FuzzStyle(IDocument* document, Factory family) : TwStyle(document) { AddAttributes(family(this)); }
};

struct Shared {
    InterfacePtr<ITextModel> story;
    InterfacePtr<IDocument> document;
    InterfacePtr<ITableModel> table;
    XERCES_CPP_NAMESPACE::DOMDocument* xml = nullptr;

    Shared()
    {
        XERCES_CPP_NAMESPACE::XMLPlatformUtils::Initialize();
        const auto& host = ardofuzz::TheHostDocument();
        IDataBase* db = host.document.GetDataBase();
        story.reset(static_cast<ITextModel*>(db->Instantiate(host.story.GetUID(), IID_ITEXTMODEL)));
        document.reset(static_cast<IDocument*>(db->Instantiate(db->GetRootUID(), IID_IDOCUMENT)));
        db->BeginTransaction();
        story->Insert(0, L"text\rmore");
        const UID model = HostLayout::NewTable(db, host.story.GetUID(), 0, 2, 2);
        db->EndTransaction();
        table.reset(static_cast<ITableModel*>(db->Instantiate(model, IID_ITABLEMODEL)));
        xml = XERCES_CPP_NAMESPACE::DOMImplementation::getImplementation()->createDocument(
            nullptr, TwUCSConv("TEXT").GetText(), nullptr);
        host.DropUndo();
    }
};

// Each byte one character (Latin-1), so the seeds read as the values they
// hold.
std::wstring WideOf(const std::string& bytes)
{
    std::wstring wide;
    for (unsigned char c : bytes)
        wide.push_back(static_cast<wchar_t>(c));
    return wide;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    ardofuzz::Init();
    static Shared shared;
    ardofuzz::Input input(data, size);
    const Factory families[] = {TwMakeCharacterAttributes, TwMakeParagraphAttributes, TwMakeTableAttributes,
                                TwMakeCellAttributes};
    const uint8_t family = input.Byte() % 4;
    FuzzStyle style(shared.document.get(), families[family]);
    style.SetHostObject(shared.story.get());
    const auto& attributes = style.GetAttributes();
    TwAttributes* attribute = attributes[input.Byte() % attributes.size()].get();
    const std::wstring value = WideOf(input.Rest());
    IDataBase* db = ::GetDataBase(shared.story.get());
    style.SetValueForKey(attribute->GetKey(), value);
    db->BeginTransaction();
    try {
        if (family < 2) {
            auto list = std::make_shared<AttributeBossList>();
            style.Apply(list);
            shared.story->ApplyAttributes(0, 4, *list, family == 0 ? kCharAttrStrandBoss : kParaAttrStrandBoss);
        } else if (family == 2) {
            static_cast<TwTableAttr*>(attribute)->ApplyToTable(shared.table.get());
        } else {
            static_cast<TwTableCellAttr*>(attribute)->ApplyCell(shared.table.get(), 1, 1);
        }
    } catch (const std::bad_cast&) {
    }
    db->EndTransaction();
    style.Reset();
    auto* element = shared.xml->getDocumentElement();
    if (family < 2)
        style.Write(0, shared.xml, element);
    while (auto* child = element->getFirstChild())
        element->removeChild(child)->release();
    ardofuzz::TheHostDocument().DropUndo();
    return 0;
}
