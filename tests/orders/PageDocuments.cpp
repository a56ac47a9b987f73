/*
 * Builds a document from a plan through the host's layout calls, saves it to a path and closes it.
 * Pages and styles come first, then each page gets its tagged text frames and, below them, its
 * images. Failures collect in one flag, which skips later checked steps and the save but not the
 * close.
 */
#include "PageDocuments.h"

#include "AttributeBossList.h"
#include "DLPageItem.h"
#include "HostImages.h"
#include "HostLayout.h"
#include "HostLayoutEdit.h"
#include "ICommand.h"
#include "IDocument.h"
#include "IDocumentStructure.h"
#include "ISession.h"
#include "ITextModel.h"
#include "ITwDLDataTagTextAttr.h"
#include "ImplementationRegistry.h"
#include "InterfacePtr.h"
#include "OxDocument.h"
#include "OxPage.h"
#include "PageImages.h"
#include "PMString.h"
#include "TwModelIDs.h"

namespace {

constexpr int32_t kParagraphStyle = 1;
constexpr int32_t kEiObjectType = 6;

IDocFileHandler* Files()
{
    InterfacePtr<IApplication> app(GetExecutionContextSession()->QueryApplication());
    InterfacePtr<IDocFileHandler> files(app, IID_IDOCFILEHANDLER);
    return files.get();  // the application keeps it
}

bool TagWholeText(IDataBase* db, UID frame, const std::wstring& name, int32_t ei)
{
    InterfacePtr<ITextModel> text(db, HostLayout::GetStoryOfFrame(db, frame), IID_ITEXTMODEL);
    if (!text)
        return false;
    InterfacePtr<ITwDLDataTagTextAttr> tag(
        CreateObject2<ITwDLDataTagTextAttr>(kTwDLTagAttrBoss, IID_ITWDLDATATAGTEXTATTR));
    tag->Set(PMString(name), 1, kEiObjectType, ei);
    AttributeBossList list;
    list.ApplyAttribute(tag);
    InterfacePtr<ITextModelCmds> commands(text, IID_ITEXTMODELCMDS);
    // The range starts at 0 and is one shorter than the story, so the last character stays
    // untagged.
    InterfacePtr<ICommand> apply(commands->ApplyCmd(0, text->TotalLength() - 1, list, kCharAttrStrandBoss));
    return apply && CmdUtils::ProcessCommand(apply) == kSuccess;
}

}  // namespace

bool MakePageDocument(const std::string& path, const PageDocumentPlan& plan)
{
    const UIDRef document = Files()->NewDocument(PMString("Page document"));
    IDataBase* db = document.GetDataBase();
    OxDocument ox(document);
    // Only adds pages: a new document that already has as many as the plan asks for is left as it
    // is.
    while (ox.GetPageCount() < plan.pages)
        HostLayout::NewPage(db, ox.GetPage(0).GetSpreadRef().GetUID());
    bool made = true;
    for (const std::string& style : plan.paragraphStyles)
        made = made && HostLayout::NewStyle(db, kParagraphStyle, kInvalidUID, PMString(style.c_str()), kInvalidUID,
                                            AttributeBossList()) != kInvalidUID;
    for (int p = 0; p < plan.pages; ++p) {
        const OxPage page = ox.GetPage(p);
        double left = 0, top = 0, width = 0, height = 0;
        page.GetBounds(left, top, width, height);
        const UID layer = HostLayout::GetSpreadLayer(db, page.GetSpreadRef().GetUID(), kInvalidUID);
        // Offset from the page top, advanced only by boxes on this page: frames 60 high start at
        // 20, 100, 180, leaving gaps of 20. After two boxes the images start at 180.
        int y = 20;
        for (const PageDocumentBox& box : plan.boxes) {
            // Box pages count from 0; a box whose page is outside the plan is skipped without
            // making the result false.
            if (box.page != p)
                continue;
            const UID frame =
                HostLayout::NewTextFrame(db, layer, PMRect(left + 20, top + y, left + 300, top + y + 60), 1, box.text);
            made = made && frame != kInvalidUID && TagWholeText(db, frame, L"story", box.ei);
            DLPageItem item(UIDRef(db, frame));
            item.SetEiId(box.ei);
            item.SetBoxId(box.boxId);
            if (box.eiType != 0)
                item.SetEiType(box.eiType);
            // The inline frame goes in after tagging, so TagWholeText measured the story without
            // it.
            if (box.inlineEi != 0) {
                const UID inlined = HostLayout::NewInlineFrame(db, HostLayout::GetStoryOfFrame(db, frame), 1,
                                                               PMRect(0, 0, 10, 10));
                made = made && inlined != kInvalidUID;
                DLPageItem(UIDRef(db, inlined)).SetEiId(box.inlineEi);
            }
            y += 80;
        }
        for (int i = 0; i < plan.imagesPerPage; ++i) {
            const double x = left + 20 + i * 110;
            // The last argument differs between images as long as a page has at most ten: page 1,
            // image 2 gives 12, but an eleventh image on page 0 would repeat page 1's first, 10.
            made = made &&
                   AddPageImage(db, layer, PMRect(x, top + y, x + 100, top + y + 100), plan.imageSide, p * 10 + i);
        }
    }
    made = made && Files()->SaveAs(document, path) == kSuccess;
    // Close stands on the left of && so that it runs even when building or saving failed; swapped,
    // a failure would leave the document open.
    return Files()->Close(document) == kSuccess && made;
}
