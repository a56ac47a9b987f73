/*
 * Brings server content into an open document: text and table instructions from XML nodes go into
 * a story, and the preview named by a GRAPHIC element goes into a frame. For text, an importer
 * gathers formatting and special characters from processing instructions until a text node or a
 * table, cell or insertion-point instruction needs them. A running index and the table state
 * decide where the next characters go. For graphics, the preview is fetched, placed and then
 * transformed. Duplicated frames get the EI type and id of their source.
 */
#include "DLContentUpdater.h"

#include "ArdoCheckinMessageScopedPause.h"
#include "ArdoModelUtilsAccess.h"
#include "DLPageItem.h"
#include "DLRepositorioLocal.h"
#include "DLTextXmlImporter.h"
#include "HostUtils.h"
#include "IClipboard.h"
#include "ICommand.h"
#include "IImageData.h"
#include "ILayout.h"
#include "ILayoutUtils.h"
#include "ISession.h"
#include "ITextModel.h"
#include "OxDocument.h"
#include "ITableModel.h"
#include "TwAttrValues.h"
#include "TwContentTables.h"
#include "TwException.h"
#include "TwLocalFolder.h"
#include "TwOxHostUtils.h"
#include "TwUCSConv.h"
#include "TwUTF8Conv.h"
#include "TwXmlAttributes.h"

#include "ArdoLoginData.h"
#include "ArdoServerCall.h"
#include "ArdoServerCommands.h"
#include "SoapAttachments.h"

#include <xercesc/dom/DOM.hpp>

XERCES_CPP_NAMESPACE_USE

namespace {

constexpr PMReal kDuplicateOffset = 20;

bool HoldsGraphic(const UIDRef& item)
{
    // An item without the image interface, or with an invalid attributes UID, counts as holding no
    // graphic.
    InterfacePtr<IImageDataAccess> graphic(item, IID_IIMAGEDATAACCESS);
    return graphic && graphic->GetImageAttributesUID() != kInvalidUID;
}

const DOMElement* FirstDescendant(const DOMElement* element, const wchar_t* name)
{
    // Searches the whole subtree in document order, not just the direct children. A null element
    // and a missing name both give null.
    DOMNodeList* found = element != nullptr ? element->getElementsByTagName(TwUCSConv(std::wstring(name)).GetText())
                                            : nullptr;
    return found != nullptr && found->getLength() > 0 ? static_cast<const DOMElement*>(found->item(0)) : nullptr;
}

std::wstring Attribute(const DOMElement* element, const char* name)
{
    // The element must not be null. An absent attribute reads as the empty text, so callers cannot
    // tell it from an empty one.
    return TwUCSConv::ToWString(element->getAttribute(TwUCSConv(name).GetText()));
}

// A preview name from the content, reduced to a plain file name; empty when
// nothing plain is left.
std::wstring PlainName(const std::wstring& name)
{
    // For "a/b\c.jpg" the last separator is at index 3, so the plain name is "c.jpg".
    const auto slash = name.find_last_of(L"/\\");
    const std::wstring plain = slash == std::wstring::npos ? name : name.substr(slash + 1);
    return TwIsRepositoryName(plain) ? plain : std::wstring();
}

// The instructions that change the text beyond formatting: tables, their
// cells and the closers of their attributes, and insertion points.
bool MovesInsertion(const std::wstring& target)
{
    return target == L"TABLE" || target == L"TABLECELL" || target == L"TATTR" || target == L"ArdoINSPOINT";
}

// Applies the table or cell formatting taken since the table or cell opened
// and forgets it.
void ApplyTableFormatting(TwTextStyle& style, const TwContentTables& tables, IDataBase* db)
{
    if (InterfacePtr<ITableModel> table = tables.QueryCurrentTable(db))
        style.ApplyTableAttributes(table.get());
    // The reset comes even when no table is open, so that leftover formatting does not reach the
    // next table.
    style.GetTableStyle().Reset();
}

void ApplyCellFormatting(TwTextStyle& style, const TwContentTables& tables, IDataBase* db)
{
    if (tables.InCell()) {
        // The last open cell in the list is the one that text currently goes into, so the
        // formatting belongs to it.
        const TwContentTables::OpenCell& cell = tables.GetOpenCells().back();
        if (InterfacePtr<ITableModel> table(db, cell.table, IID_ITABLEMODEL); table)
            style.ApplyCellAttributes(table.get(), cell.row, cell.column);
    }
    style.GetCellStyle().Reset();
}

// Acts on a table, cell or insertion-point instruction at the index: the
// characters it put into the text there. Throws DLTextImportError for
// table or cell formatting that cannot be read.
int32_t PlaceInstruction(DLTextXmlImporter& importer, TwContentTables& tables, ITextModel* story, int32_t& index)
{
    const std::wstring& target = importer.GetTarget();
    const auto fields = TwSplitFields(importer.GetData());
    TwTextStyle& style = importer.GetTextStyle();
    IDataBase* db = ::GetDataBase(story);
    try {
        if (target == L"ArdoINSPOINT") {
            int32_t kind = 0, id = 0;
            // Field 1 is read as an id for kind 1 alone. For another kind the id stays 0 and is
            // handed on like that.
            TwReadFields(fields, 0, {&kind});
            if (kind == 1)
                TwReadFields(fields, 1, {&id});
            const int32_t inserted = TwInsertInsPoint(tables.CurrentText(story), index, id);
            index += inserted;
            return inserted;
        }
        // The second field chooses whether the gathered formatting goes to the table or to the
        // cell; with another value it stays gathered. No characters enter the text, hence 0.
        if (target == L"TATTR") {
            if (fields.size() > 1 && fields[1] == L"table")
                ApplyTableFormatting(style, tables, db);
            else if (fields.size() > 1 && fields[1] == L"cell")
                ApplyCellFormatting(style, tables, db);
            return 0;
        }
        // Formatting is applied before tables.Table acts on the instruction, because
        // ApplyTableFormatting asks for the table that is current at that moment.
        if (target == L"TABLE") {
            if (fields.empty() || fields[0] != L"on")
                ApplyTableFormatting(style, tables, db);
            // The anchor characters count as inserted when Table returns true; otherwise the
            // instruction added nothing to count.
            return tables.Table(story, importer.GetData(), index)
                       ? TwContentTables::CountTableAnchors(tables.CurrentText(story), index)
                       : 0;
        }
        // Has to run before tables.Cell handles the "off", since ApplyCellFormatting looks for the
        // cell among those still open.
        if (!fields.empty() && fields[0] == L"off")
            ApplyCellFormatting(style, tables, db);
        tables.Cell(story, importer.GetData(), index);
        return 0;
    } catch (const std::bad_cast&) {
        // The importer's own error type lets UpdateStoryText treat this like an unreadable
        // instruction met in the importer.
        throw DLTextImportError("a table or cell formatting value cannot be read");
    }
}

}  // namespace

DLContentUpdater::DLContentUpdater(IDocument* document) : ArdoBaseContentUpdater(document) {}

DLContentUpdater::~DLContentUpdater() = default;

void DLContentUpdater::UpdateStory(const DOMElement* content, const UIDRef& story, UID, int32_t tagIndex, int32_t,
                                   int32_t, std::set<UID>&)
{
    InterfacePtr<ITextModel> text(story, IID_ITEXTMODEL);
    if (!text)
        return;
    // Content the importer cannot read is the update's failure, not a
    // shorter story.
    if (UpdateStoryText(content, text.get(), std::max(0, text->TotalLength() - 1)) == kUnreadableInstruction)
        throw TwException(L"The text of node " + std::to_wstring(tagIndex) + L" cannot be read: " +
                          TwUTF8Conv::Wide(fLastError));
}

int32_t DLContentUpdater::UpdateStoryText(const DOMNode* content, ITextModel* story, int32_t position, int32_t* count)
{
    // Cleared at the start so that GetLastError speaks of the latest call.
    fLastError.clear();
    if (count != nullptr)
        *count = 0;
    // The count is already 0 at this point, so null content reports success with nothing inserted.
    if (content == nullptr)
        return kImported;
    // Check-in messages wait until the content is in, and the text hooks
    // leave the system's own insertions alone.
    ArdoCheckinMessageScopedPause pause;
    ArdoUpdatingDocumentScope updating;
    DLTextXmlImporter importer(GetDocument());
    // Text between a cell's instructions goes into that cell, which lies in
    // its table's own story; `index` is where insertion goes on.
    TwContentTables tables;
    int32_t index = position;
    // One undo step for the whole content; a run the host refuses ends the
    // import, and what was inserted before it stays.
    ICommandSequence* sequence = CmdUtils::BeginCommandSequence();
    int32_t result = kImported;
    // Only what goes into the story itself is counted.
    auto counted = [&](int32_t inserted) {
        if (count != nullptr && !tables.InCell())
            *count += inserted;
    };
    // Inserts one run and tells whether to go on. The target text is asked for again on each run,
    // because a table or cell instruction in between may have changed it.
    auto insert = [&](const std::wstring& run, bool skipFormatting) {
        int32_t inserted = 0;
        ITextModel* text = tables.CurrentText(story);
        const bool failed = DLTextXmlImporter::InsertRun(text, index, run, importer, skipFormatting, 0, &inserted);
        // Needs the index where the run began, so it comes before the index moves on.
        TwKeepInsPointAlone(text, index, inserted);
        // The index advances by what really went in, even after a failure, so it stays behind the
        // inserted characters. The count, in contrast, takes successful runs alone.
        index += inserted;
        if (failed)
            result = kRunFailed;
        else
            counted(inserted);
        return !failed;
    };
    try {
        bool going = true;
        // Walks the direct children alone; elements and comments among them are passed over, along
        // with the text inside them.
        for (const DOMNode* child = content->getFirstChild(); going && child != nullptr;
             child = child->getNextSibling()) {
            if (child->getNodeType() == DOMNode::TEXT_NODE || child->getNodeType() == DOMNode::CDATA_SECTION_NODE) {
                std::wstring run = TwUCSConv::ToWString(child->getNodeValue());
                if (run.empty())
                    continue;
                // The host ends a paragraph with a carriage return, while XML text carries line
                // feeds: "a\nb" becomes "a\rb".
                std::replace(run.begin(), run.end(), L'\n', L'\r');
                going = insert(run, false);
                // Comes after the insertion, because InsertRun still reads the importer's state
                // for this run.
                importer.ResetRun();
            } else if (child->getNodeType() == DOMNode::PROCESSING_INSTRUCTION_NODE) {
                // Each processing instruction passes through the importer first. A formatting
                // instruction has no more to do here; its effect waits in the importer for the
                // next run.
                importer.ImportNode(static_cast<const DOMProcessingInstruction*>(child));
                if (!MovesInsertion(importer.GetTarget()))
                    continue;
                // Special characters met before stay in front of what follows.
                if (!importer.GetPendingText().empty())
                    going = insert(std::wstring(), true);
                // Skipped after a failed run, since the instruction would then act without the
                // characters that belong in front of it. PlaceInstruction moves the index itself,
                // and counted checks for an open cell after the instruction has acted.
                if (going)
                    counted(PlaceInstruction(importer, tables, story, index));
            }
        }
        // Special characters after the last text still belong to the text.
        if (going && !importer.GetPendingText().empty()) {
            // No text follows that could carry the formatting, so this run is inserted with
            // formatting, unlike the one in front of an instruction.
            insert(std::wstring(), false);
            importer.ResetRun();
        }
    } catch (const DLTextImportError& error) {
        // The loop ends here, but the function still goes on to close the command sequence below,
        // so the runs inserted so far stay.
        fLastError = error.what();
        result = kUnreadableInstruction;
    } catch (const TwTableTooLarge& error) {
        const std::string* message = TwExceptionMessage(error);
        fLastError = message != nullptr ? *message : std::string("table too large");
        result = kUnreadableInstruction;
    }
    // The importer can also note an error without throwing. That turns a success into
    // kUnreadableInstruction, while an earlier kRunFailed keeps its own result.
    if (result == kImported && !importer.GetLastError().empty()) {
        fLastError = importer.GetLastError();
        result = kUnreadableInstruction;
    }
    tables.ReleaseText();
    // The runs before a failure are kept.
    ErrorUtils::PMSetGlobalErrorCode(kSuccess);
    // The host rolls a sequence back when it ends with the global error code set, which would take
    // the kept runs away; so the code is set to success first.
    CmdUtils::EndCommandSequence(sequence);
    return result;
}

void DLContentUpdater::UpdateNodeText(const DOMElement*, int32_t, int32_t, int32_t) {}

void DLContentUpdater::PlaceImage(const UIDRef& frame, DOMElement* node, int32_t nodeId, int32_t objectType,
                                  int32_t objectId)
{
    UpdateGraphic(frame, node, nodeId, objectType, objectId);
}

void DLContentUpdater::UpdateGraphic(const UIDRef& frame, const DOMElement* content, int32_t tagIndex,
                                     int32_t objectType, int32_t objectId)
{
    ArdoCheckinMessageScopedPause pause;
    DLPageItem item(frame);
    // The tags and the EI id are written before the first return below, so the frame stays tied to
    // its object even when there is no graphic or the preview cannot be fetched.
    item.SetTagObjectType(objectType);
    item.SetTagObjectId(objectId);
    item.SetTagIndex(tagIndex);
    item.SetTagName(content != nullptr ? TwUCSConv::ToWString(content->getNodeName()) : std::wstring());
    item.SetEiId(objectId);

    const DOMElement* graphic = FirstDescendant(content, L"GRAPHIC");
    if (graphic == nullptr)
        return;
    const std::wstring previewName = Attribute(graphic, "preview");
    if (previewName.empty())
        return;
    const std::wstring path = FetchPreview(previewName);
    if (path.empty())
        return;
    OxDocument::PlaceFileInItem(frame.GetDataBase(), IDFile(path), frame.GetUID(), kInvalidUID, {});

    // The attributes are named by row and column, while the constructor takes them column by
    // column with the translation last. The defaults form the identity matrix, so content that
    // states just mat02 as 5 moves the graphic by 5 horizontally.
    const PMMatrix matrix(TwGetDoubleAttribute(graphic, "mat00", 1), TwGetDoubleAttribute(graphic, "mat10", 0),
                          TwGetDoubleAttribute(graphic, "mat01", 0), TwGetDoubleAttribute(graphic, "mat11", 1),
                          TwGetDoubleAttribute(graphic, "mat02", 0), TwGetDoubleAttribute(graphic, "mat12", 0));
    // Looked up after placing, because the graphic may be a child that came with the file. When
    // neither the frame nor a single child holds a graphic, there is no transform and the matrix
    // is dropped.
    const UIDRef target = GetGraphicItems(frame);
    InterfacePtr<ITransform> transform(target, IID_ITRANSFORM);
    if (!transform || matrix.IsIdentity())
        return;
    // The content's matrix acts on the graphic as placed.
    IDataBase* db = target.GetDataBase();
    // The matrix is set directly on the interface and not through a command, so the change needs
    // its own transaction.
    db->BeginTransaction();
    transform->SetInnerToParentMatrix(transform->GetInnerToParentMatrix() * matrix);
    db->EndTransaction();
}

std::wstring DLContentUpdater::FetchPreview(const std::wstring& previewName)
{
    // The server is asked with the name as the content gives it, whereas the local path is built
    // from the plain name and so stays inside the temporary folder.
    const std::wstring plain = PlainName(previewName);
    if (plain.empty())
        return std::wstring();
    try {
        const DLRepositorioLocal repository(TwGetLocalFolder(ArdoLoginData::GetInstance().GetUserName()));
        const std::wstring folder = repository.GetTempPath();
        SCGetObjectPreview command;
        command.SetPreviewName(previewName);
        // Attachments of the reply go into this folder, which is why the path returned below is
        // built from the same one.
        SoapUserContext files(folder);
        ArdoServerCall call;
        if (!call.Execute(command, &files, true))
            return std::wstring();
        return TwJoinPath(folder, plain);
    } catch (const std::exception&) {
        // An exception ends like a refused call: UpdateGraphic sees the empty path and leaves the
        // frame without a placed file.
        return std::wstring();
    }
}

UIDRef DLContentUpdater::GetGraphicItems(const UIDRef& frame)
{
    if (HoldsGraphic(frame))
        return frame;
    InterfacePtr<IHierarchy> hierarchy(frame, IID_IHIERARCHY);
    // Exactly one child is asked for; with two or more it would be open which one the matrix is
    // meant for.
    if (hierarchy && hierarchy->GetChildCount() == 1) {
        const UIDRef child(frame.GetDataBase(), hierarchy->GetChildUID(0));
        if (HoldsGraphic(child))
            return child;
    }
    return UIDRef::gNull;
}

UIDList DLContentUpdater::DuplicateItems(const UIDList& items)
{
    if (items.Length() == 0)
        return UIDList();
    IDataBase* db = items.GetDataBase();
    Utils<ILayerUtils> layers;
    InterfacePtr<IHierarchy> first(UIDRef(db, items[0]), IID_IHIERARCHY);
    // The first item's spread layer becomes the parent of the copies, whatever layers the other
    // items lie on. Without it there is nowhere to put them, and the list returned is empty.
    const UID layer = layers && first ? layers->GetSpreadLayerUID(first) : kInvalidUID;
    if (layer == kInvalidUID)
        return UIDList();

    InterfacePtr<ICommand> duplicate(CmdUtils::CreateCommand(kDuplicateCmdBoss));
    InterfacePtr<ICopyCmdData> data(duplicate, IID_ICOPYCMDDATA);
    if (!duplicate || !data)
        return UIDList();
    data->Set(duplicate, items, UIDRef(db, layer), nullptr, true);
    // An item at (100, 50) gets its copy at (120, 70).
    data->SetOffset(PMPoint(kDuplicateOffset, kDuplicateOffset));
    if (CmdUtils::ProcessCommand(duplicate) != kSuccess)
        return UIDList();
    // Once processed, the command's item list names the copies; before that it stands for the
    // originals.
    return duplicate->GetItemList();
}

UIDRef DLContentUpdater::DuplicateFrame(const UIDRef& frame)
{
    const UIDList copies = DuplicateItems(UIDList(frame));
    if (copies.Length() == 0)
        return UIDRef::gNull;
    const DLPageItem source(frame);
    DLPageItem copy(UIDRef(frame.GetDataBase(), copies[0]));
    copy.SetEiType(source.GetEiType());
    // The id is copied as stored on the source, without being resolved through the document's EI
    // table.
    copy.SetEiId(source.GetEiIdRaw());
    return copy.GetUIDRef();
}

UIDRef DLContentUpdater::DuplicateTextFrames(const UIDRef& story)
{
    const UIDRef firstFrame = TwGetFirstFrameOfStory(story);
    if (firstFrame == UIDRef::gNull)
        return UIDRef::gNull;
    UIDList frames(firstFrame.GetDataBase());
    // Gathers the frames threaded with the first one. When that gives nothing, the first frame is
    // duplicated alone.
    OxPageItem(firstFrame).GetLinkedItems(frames);
    if (frames.Length() == 0)
        frames.Append(firstFrame.GetUID());
    // The frames go into one command together, so that the copies can share one new story; the
    // return value relies on that.
    const UIDList copies = DuplicateItems(frames);
    if (copies.Length() == 0)
        return UIDRef::gNull;
    const DLPageItem source(firstFrame);
    for (UID copyUID : copies) {
        DLPageItem copy(UIDRef(story.GetDataBase(), copyUID));
        copy.SetEiType(source.GetEiType());
        copy.SetEiId(source.GetEiIdRaw());
    }
    OxPageItem firstCopy(UIDRef(story.GetDataBase(), copies[0]));
    firstCopy.ClearText(0);
    // This is the story of the copies, not the one passed in, whose text is left as it was.
    return TwGetStoryRef(firstCopy.GetUIDRef());
}

// Listeners are not kept, so this updater tells them nothing.
void DLContentUpdater::AddListener(Listener*) {}

void DLContentUpdater::RemoveListener(Listener*) {}
