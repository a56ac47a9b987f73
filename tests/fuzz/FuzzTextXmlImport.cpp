// Content XML of a text element as the server sends it: read with the
// bounded reader, then imported into the fuzz document's story, formatting
// instructions and special characters included. Whatever the input, the
// import ends with a result (no exception) and the story is emptied again.

#include "DLContentUpdater.h"
#include "FuzzHostDocument.h"
#include "FuzzSupport.h"
#include "IDataBase.h"
#include "IDocument.h"
#include "InterfacePtr.h"
#include "ITextModel.h"
#include "TwContentXml.h"

#include <xercesc/dom/DOM.hpp>
#include <xercesc/util/PlatformUtils.hpp>

#include <cstdlib>

namespace {

struct Shared {
    InterfacePtr<ITextModel> story;
    InterfacePtr<IDocument> document;

    Shared()
    {
        XERCES_CPP_NAMESPACE::XMLPlatformUtils::Initialize();
        const auto& host = ardofuzz::TheHostDocument();
        IDataBase* db = host.document.GetDataBase();
        story.reset(static_cast<ITextModel*>(db->Instantiate(host.story.GetUID(), IID_ITEXTMODEL)));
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
    limits.maxBytes = 1 << 20;
    limits.maxDepth = 64;
    TwDOMDocumentPtr xml = TwParseContentXml(std::string(reinterpret_cast<const char*>(data), size), error, limits);
    if (!xml)
        return 0;
    DLContentUpdater updater(shared.document.get());
    int32_t count = 0;
    const int32_t result = updater.UpdateStoryText(xml->getDocumentElement(), shared.story.get(), 0, &count);
    if (result < DLContentUpdater::kImported || result > DLContentUpdater::kUnreadableInstruction)
        std::abort();
    const auto& host = ardofuzz::TheHostDocument();
    IDataBase* db = host.document.GetDataBase();
    db->BeginTransaction();
    shared.story->Delete(0, shared.story->TotalLength() - 1);
    db->EndTransaction();
    host.DropUndo();
    return 0;
}
