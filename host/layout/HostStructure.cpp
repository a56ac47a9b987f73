/*
 * Writes the structure of a document as indented text, and empties a document of its spread items
 * or of its story text. The Describer walks from the layers through master spreads and spreads to
 * the stories and gathers all lines in one string. Groups, frames and inline objects are followed
 * downwards, and a story leads back to the item description for the objects anchored in it.
 * Describing only reads, while the two deleting functions change the document through commands.
 */
#include "HostStructure.h"

#include "HostLayoutInternal.h"
#include "HostLayoutIDs.h"
#include "HostUtils.h"
#include "ICommand.h"
#include "IDocument.h"
#include "ILayout.h"
#include "ILayoutUtils.h"
#include "IStyles.h"
#include "ITableModel.h"
#include "ITextEdits.h"
#include "ITextModel.h"

#include <cmath>
#include <cstdio>

using namespace HostInternal;

namespace {

std::string Number(PMReal value)
{
    PMString text;
    // Values that are zero but for rounding are written as plain 0, so -3e-12 does not show up as
    // noise in the text.
    text.AppendNumber(std::fabs(value) < 1e-9 ? 0.0 : value, -1);
    return text.GetUTF8String();
}

std::string Rect(const PMRect& r)
{
    return "[" + Number(r.Left()) + ", " + Number(r.Top()) + ", " + Number(r.Right()) + ", " + Number(r.Bottom()) + "]";
}

std::string Quoted(const PMString& text) { return "\"" + text.GetUTF8String() + "\""; }

// The text with returns and anchors made visible, cut at 60 characters.
std::string Visible(const std::wstring& text)
{
    std::wstring shown;
    // The named characters are tested before the general case, because a return is itself below
    // 0x20 and would otherwise appear as a number. Other control characters show their code, a tab
    // as <9>.
    for (wchar_t c : text) {
        if (c == kTextChar_CR)
            shown += L"\\r";
        else if (c == kTextChar_ObjectReplacementCharacter)
            shown += L"<inline>";
        else if (c == kTextChar_Table)
            shown += L"<table>";
        else if (c < 0x20 || c == kTextChar_ZeroSpaceNoBreak)
            shown += L"<" + std::to_wstring(static_cast<int>(c)) + L">";
        else
            shown += c;
    }
    // The limit counts the text after replacement, so a tab takes three places. At 61 characters
    // the first 57 stay and three dots fill up to 60; a marker at the cut may be split.
    if (shown.size() > 60)
        shown = shown.substr(0, 57) + L"...";
    return HostUTF8FromWide(shown);
}

// Serves one description: Line appends to fText and nothing clears it, so a second Run on the same
// object would repeat the text after the first.
class Describer {
public:
    explicit Describer(IDataBase* db) : fDB(db) {}

    std::string Run()
    {
        InterfacePtr<IDocument> document(RootRef(fDB), IID_IDOCUMENT);
        InterfacePtr<IPageList> pages(RootRef(fDB), IID_IPAGELIST);
        InterfacePtr<ISpreadList> spreads(RootRef(fDB), IID_ISPREADLIST);
        InterfacePtr<IMasterSpreadList> masters(RootRef(fDB), IID_IMASTERSPREADLIST);
        InterfacePtr<ILayerList> layers(RootRef(fDB), IID_ILAYERLIST);
        InterfacePtr<IStoryList> stories(RootRef(fDB), IID_ISTORYLIST);
        // Document, page list and spread list are required. Layers, master spreads and stories may
        // be absent, and their loops then do not run.
        if (!document || !pages || !spreads)
            return "no document\n";
        Line(0, "document " + Quoted(document->GetName()) + ": " + std::to_string(pages->Count()) + " pages, "
                    + std::to_string(spreads->Count()) + " spreads");
        for (int32_t i = 0; layers && i < layers->GetCount(); ++i) {
            InterfacePtr<IDocumentLayer> layer(layers->QueryLayer(i));
            std::string flags;
            if (!layer->IsVisible())
                flags += " hidden";
            if (layer->IsLocked())
                flags += " locked";
            if (!layer->IsPrintable())
                flags += " non-printing";
            // Compared by UID, since the active layer is known by its UID and not by its index.
            if (layers->GetNthLayerUID(i) == layers->GetActiveLayerUID())
                flags += " active";
            Line(1, "layer " + Quoted(layer->GetName()) + flags);
        }
        for (int32_t i = 0; masters && i < masters->GetMasterSpreadCount(); ++i) {
            const UID spread = masters->GetNthMasterSpreadUID(i);
            InterfacePtr<IMasterSpreadName> name(fDB, spread, IID_IMASTERSPREADNAME);
            Line(0, "master spread " + Quoted(name ? name->GetName() : PMString()) + " (" + Uid(spread) + ")");
            Spread(spread);
        }
        for (int32_t i = 0; i < spreads->Count(); ++i) {
            Line(0, "spread " + std::to_string(i + 1) + " (" + Uid(spreads->GetNth(i)) + ")");
            Spread(spreads->GetNth(i));
        }
        // Stories come last and once each, however many frames they run through. A text frame
        // gives its story's UID, by which the two can be matched.
        for (int32_t i = 0; stories && i < stories->Count(); ++i)
            Story(stories->GetNth(i), 0);
        return fText;
    }

private:
    // Two spaces for each level of depth, so a line at depth 2 starts after four.
    void Line(int depth, const std::string& text) { fText += std::string(static_cast<size_t>(depth) * 2, ' ') + text + "\n"; }
    static std::string Uid(UID uid) { return "uid " + std::to_string(uid.Get()); }

    // The path's bounding box in spread coordinates, so pages and nested items are given in the
    // same space and can be compared. Without geometry the rectangle is a default one.
    PMRect SpreadBounds(UID uid) const
    {
        InterfacePtr<IGeometry> geometry(fDB, uid, IID_IGEOMETRY);
        if (!geometry)
            return PMRect();
        return InnerToSpreadMatrix(geometry).Transform(geometry->GetPathBoundingBox());
    }

    // Used for master spreads and ordinary spreads alike: first the pages with side, bounds and
    // master, then the items layer by layer.
    void Spread(UID spread)
    {
        InterfacePtr<ISpread> data(fDB, spread, IID_ISPREAD);
        InterfacePtr<IPageList> pages(RootRef(fDB), IID_IPAGELIST);
        Utils<IPageUtils> pageUtils;
        static const char* kSides[] = {"left", "single", "right"};
        for (int32_t i = 0; data && i < data->GetNumPages(); ++i) {
            const UID page = data->GetNthPageUID(i);
            PMString name;
            // A page that is not in the document's page list, as can happen on a master spread,
            // keeps an empty name.
            if (pages && pages->IndexOf(page) >= 0)
                pages->GetPageString(page, &name, true, false, 0, true);
            // Without the page utilities the side counts as 1, "single". The clamp below keeps any
            // other value within the three names.
            const int32_t side = pageUtils ? pageUtils->GetPageSide(UIDRef(fDB, page)) : 1;
            std::string line = "page " + Quoted(name) + " (" + Uid(page) + ") " + kSides[std::clamp(side, 0, 2)] + " "
                               + Rect(SpreadBounds(page));
            // A page without a master leads to an invalid UID and so to no name, and the line then
            // says nothing of a master.
            InterfacePtr<IMasterPage> master(fDB, page, IID_IMASTERPAGE);
            InterfacePtr<IMasterSpreadName> masterName(fDB, master ? master->GetMasterSpreadUID() : kInvalidUID,
                                                       IID_IMASTERSPREADNAME);
            if (masterName)
                line += " master " + Quoted(masterName->GetName());
            Line(1, line);
        }
        for (UID layer : Children(fDB, spread)) {
            InterfacePtr<ISpreadLayer> layerData(fDB, layer, IID_ISPREADLAYER);
            // Layers without items are left out to keep the text short, and the pages layer
            // because its pages are already listed.
            if (!layerData || layerData->IsPagesLayer() || Children(fDB, layer).empty())
                continue;
            InterfacePtr<IDocumentLayer> docLayer(layerData->QueryDocLayer());
            Line(1, "layer " + Quoted(docLayer ? docLayer->GetName() : PMString())
                        + (layerData->IsGuideLayer() ? " (guides)" : ""));
            for (UID item : Children(fDB, layer))
                Item(item, 2);
        }
    }

    // Writes one line for the item and then, for containers, its children one level deeper.
    void Item(UID item, int depth)
    {
        const ClassID classId = fDB->GetClass(item);
        std::string kind = "item";
        std::string extra;
        InterfacePtr<IGraphicFrameData> frame(fDB, item, IID_IGRAPHICFRAMEDATA);
        // The class is asked before the frame data, so a group, guide or image keeps its own kind
        // even if it has frame data as well.
        if (classId == kGroupItemBoss) {
            kind = "group";
        } else if (classId == kGuideItemBoss) {
            kind = "guide";
        } else if (classId == kImageItemBoss) {
            kind = "image";
            InterfacePtr<IPlacedFileData> file(fDB, item, IID_IPLACEDFILEDATA);
            if (file)
                extra += " " + Quoted(file->GetPath());
        } else if (frame) {
            // A valid content UID makes the frame a text frame. The object it names holds both the
            // column count and the link to the story; a missing one is shown as 1 column and story
            // 0.
            const UID multi = frame->GetTextContentUID();
            if (multi != kInvalidUID) {
                InterfacePtr<ITextColumnSizer> sizer(fDB, multi, IID_ITEXTCOLUMNSIZER);
                InterfacePtr<IMultiColumnTextFrame> text(fDB, multi, IID_IMULTICOLUMNTEXTFRAME);
                kind = "text frame";
                extra += " columns " + std::to_string(sizer ? sizer->GetNumberOfColumns() : 1) + " story "
                         + std::to_string(text ? text->GetTextModelUID().Get() : 0);
            } else {
                kind = frame->IsGraphicFrame() ? "graphic frame" : "rectangle";
            }
        } else if (classId == kInlineBoss) {
            kind = "inline";
        }
        // Asked for whatever the kind is, because text on a path is an addition to an item and not
        // a kind of its own.
        InterfacePtr<ISecondTextContainer> second(fDB, item, IID_ISECONDTEXTCONTAINER);
        InterfacePtr<ITextFrameColumn> onPath(fDB, second ? second->GetTextFrameColumnUID() : kInvalidUID,
                                              IID_ITEXTFRAMECOLUMN);
        if (onPath)
            extra += " text on path story " + std::to_string(onPath->GetTextModelUID().Get());
        InterfacePtr<ILockPosition> lock(fDB, item, IID_ILOCKPOSITION);
        if (lock && lock->IsLocked())
            extra += " locked";
        InterfacePtr<IItemVisibility> visibility(fDB, item, IID_IITEMVISIBILITY);
        if (visibility && visibility->IsHidden())
            extra += " hidden";
        Line(depth, kind + " (" + Uid(item) + ") " + Rect(SpreadBounds(item)) + extra);
        // The children of a text frame are not listed; its text and anchored objects appear under
        // the story instead.
        if (classId == kGroupItemBoss || classId == kInlineBoss
            || (frame && frame->GetTextContentUID() == kInvalidUID)) {
            for (UID child : Children(fDB, item))
                Item(child, depth + 1);
        }
    }

    void Story(UID story, int depth)
    {
        InterfacePtr<ITextModel> text(fDB, story, IID_ITEXTMODEL);
        InterfacePtr<IFrameList> frames(fDB, story, IID_IFRAMELIST);
        if (!text)
            return;
        const int32_t length = text->TotalLength();
        int32_t paragraphs = 0;
        // Steps from one paragraph end to the next, so the end must lie beyond the position asked
        // for. With ends at 5 and 12 in a text of 12 characters the count is 2.
        for (int32_t at = 0; at < length; at = text->GetParagraphEnd(at))
            ++paragraphs;
        std::string line = "story (" + Uid(story) + ") " + std::to_string(length) + " characters, "
                           + std::to_string(paragraphs) + " paragraphs, "
                           + std::to_string(frames ? frames->GetFrameCount() : 0) + " frame columns";
        if (frames && frames->IsOverset())
            line += ", overset";
        InterfacePtr<ILockData> lock(fDB, story, IID_ILOCKDATA);
        if (lock && lock->IsLocked())
            line += ", locked";
        Line(depth, line);
        Line(depth + 1, "text \"" + Visible(text->CopyRange(0, length)) + "\"");
        // Objects anchored in the text, with their position: inlines are described as items,
        // tables cell by cell, and others just by UID.
        for (const auto& owned : text->GetOwnedItems(0, length)) {
            if (owned.classId == kInlineBoss) {
                Line(depth + 1, "at " + std::to_string(owned.at) + ":");
                Item(owned.uid, depth + 2);
            } else if (owned.classId == kTableFrameBoss) {
                InterfacePtr<ITableFrame> table(fDB, owned.uid, IID_ITABLEFRAME);
                InterfacePtr<ITableModel> model(table ? table->QueryModel() : nullptr);
                if (!model)
                    continue;
                Line(depth + 1, "at " + std::to_string(owned.at) + ": table " + std::to_string(model->GetTotalRows())
                                    + " x " + std::to_string(model->GetTotalCols()) + ", "
                                    + std::to_string(model->GetCellAnchors().size()) + " cells");
                // The text of all cells lies in one text model, and the container gives the range
                // of each cell within it.
                InterfacePtr<ITableTextContainer> cells(model, IID_ITABLETEXTCONTAINER);
                InterfacePtr<ITextModel> cellText(fDB, model->GetTableTextModelUID(), IID_ITEXTMODEL);
                // Goes by anchors and not by rows and columns, so a merged cell appears once, with
                // its span, as in "cell 0,1 span 1x2".
                for (const GridAddress& anchor : model->GetCellAnchors()) {
                    int32_t start = 0, end = 0;
                    const GridSpan span = model->GetCellSpan(anchor);
                    std::string cell = "cell " + std::to_string(anchor.row) + "," + std::to_string(anchor.col);
                    if (span.rows > 1 || span.cols > 1)
                        cell += " span " + std::to_string(span.rows) + "x" + std::to_string(span.cols);
                    // Leaves out the last character of the cell's range, which ends the cell. A
                    // range from 10 to 15 shows four characters.
                    if (cells && cellText && cells->GetCellTextRange(anchor, start, end))
                        cell += " \"" + Visible(cellText->CopyRange(start, end - start - 1)) + "\"";
                    Line(depth + 2, cell);
                }
            } else {
                Line(depth + 1, "at " + std::to_string(owned.at) + ": owned " + Uid(owned.uid));
            }
        }
    }

    IDataBase* fDB;
    std::string fText;
};

}  // namespace

std::string HostDescribeStructure(IDataBase* document)
{
    // Checked before the Describer asks for the root object. The answer is the same text that Run
    // gives when the lists are absent.
    if (!UsableDocument(document))
        return "no document\n";
    return Describer(document).Run();
}

// Deletes the items on the content layers of the spreads in the spread list; pages and guides
// stay.
ErrorCode HostDeleteSpreadItems(IDataBase* document)
{
    if (!UsableDocument(document))
        return kFailure;
    // All items are gathered first and go into one command, so the hierarchy does not change while
    // it is being walked.
    UIDList items(document);
    InterfacePtr<ISpreadList> spreads(RootRef(document), IID_ISPREADLIST);
    for (int32_t i = 0; spreads && i < spreads->Count(); ++i) {
        for (UID layer : Children(document, spreads->GetNth(i))) {
            InterfacePtr<ISpreadLayer> layerData(document, layer, IID_ISPREADLAYER);
            if (!layerData || layerData->IsPagesLayer() || layerData->IsGuideLayer())
                continue;
            for (UID item : Children(document, layer))
                items.Append(item);
        }
    }
    // Nothing to delete counts as success, and no command is run.
    if (items.IsEmpty())
        return kSuccess;
    InterfacePtr<ICommand> command(CmdUtils::CreateCommand(kDeleteCmdBoss));
    if (!command)
        return kFailure;
    command->SetItemList(items);
    return CmdUtils::ProcessCommand(command);
}

// Empties the stories one by one, with a command for each, and keeps the stories themselves.
ErrorCode HostDeleteStoriesText(IDataBase* document)
{
    if (!UsableDocument(document))
        return kFailure;
    InterfacePtr<IStoryList> stories(RootRef(document), IID_ISTORYLIST);
    // The UIDs are copied beforehand, so the loop does not depend on the story list while commands
    // run.
    std::vector<UID> uids;
    for (int32_t i = 0; stories && i < stories->Count(); ++i)
        uids.push_back(stories->GetNth(i));
    ErrorCode result = kSuccess;
    for (UID story : uids) {
        InterfacePtr<ITextModel> text(document, story, IID_ITEXTMODEL);
        InterfacePtr<ITextModelCmds> commands(document, story, IID_ITEXTMODELCMDS);
        // One character always stays, the story's last. A story of length 1 is thus already empty,
        // and one of 12 loses the 11 from position 0.
        if (!text || !commands || text->TotalLength() <= 1)
            continue;
        InterfacePtr<ICommand> command(commands->DeleteCmd(0, text->TotalLength() - 1, 0));
        const ErrorCode code = command ? CmdUtils::ProcessCommand(command) : kFailure;
        // The first failure is what the caller gets, but the remaining stories are still worked
        // through.
        if (code != kSuccess && result == kSuccess)
            result = code;
    }
    return result;
}
