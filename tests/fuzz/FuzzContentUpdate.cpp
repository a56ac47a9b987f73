// Content XML of a content node as the server or a package gives it, applied
// by the model plug-in's content updater to the fuzz document's story:
// formatting, table, cell and insertion-point instructions and inline
// graphics. Whatever the input, the update ends normally or with the
// update's own error (TwException), and the story is emptied again.

#include "ArdoContentUpdater.h"
#include "FuzzHostDocument.h"
#include "FuzzSupport.h"
#include "IDataBase.h"
#include "IDocument.h"
#include "ITextModel.h"
#include "InterfacePtr.h"
#include "TwContentXml.h"
#include "TwException.h"

#include <xercesc/dom/DOM.hpp>
#include <xercesc/util/PlatformUtils.hpp>

namespace {

struct Shared {
    InterfacePtr<IDocument> document;

    Shared()
    {
        XERCES_CPP_NAMESPACE::XMLPlatformUtils::Initialize();
        IDataBase* db = ardofuzz::TheHostDocument().document.GetDataBase();
        document.reset(static_cast<IDocument*>(db->Instantiate(db->GetRootUID(), IID_IDOCUMENT)));
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    ardofuzz::Init();
    static Shared shared;
    std::string error;
    TwContentXmlLimits limits;
    limits.maxBytes = 1 << 18;
    limits.maxDepth = 32;
    TwDOMDocumentPtr xml = TwParseContentXml(std::string(reinterpret_cast<const char*>(data), size), error, limits);
    if (!xml)
        return 0;
    const auto& host = ardofuzz::TheHostDocument();
    {
        ArdoContentUpdater updater(shared.document.get());
        std::set<UID> reusable;
        try {
            updater.UpdateStory(xml->getDocumentElement(), host.story, kInvalidUID, 1, 6, 1, reusable);
        } catch (const TwException&) {
            // A number the content gives that is none: the update's error.
        }
    }
    IDataBase* db = host.document.GetDataBase();
    InterfacePtr<ITextModel> story(host.story, IID_ITEXTMODEL);
    db->BeginTransaction();
    if (story->TotalLength() > 1)
        story->Delete(0, story->TotalLength() - 1);
    db->EndTransaction();
    host.DropUndo();
    return 0;
}
