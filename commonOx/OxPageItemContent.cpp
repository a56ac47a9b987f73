// What a frame shows: copying content between frames, clearing and
// threading text frames, find and change in a frame's story, and carrying
// the style of a frame's first paragraph over placed text.

#include "OxPageItem.h"

#include "HostUtils.h"
#include "IClipboard.h"
#include "ICommand.h"
#include "ICommandData.h"
#include "IK2ServiceRegistry.h"
#include "ILayout.h"
#include "ILayoutUtils.h"
#include "ISession.h"
#include "IStyles.h"
#include "ITextEdits.h"
#include "ITextModel.h"
#include "InterfacePtr.h"
#include "TwOxHostUtils.h"
#include "TwOxTextEdits.h"

#include <cmath>
#include <functional>

namespace {

// Deletes all but the final character of the story; kSuccess when there
// was nothing to delete.
ErrorCode ClearStory(const UIDRef& story, int16_t textFlag)
{
    InterfacePtr<ITextModel> text(story, IID_ITEXTMODEL);
    if (!text)
        return kFailure;
    // The total counts the final character that every story keeps, so 1 means an empty story. With
    // a total of 6, the command below gets start 0 and length 5, and the final character stays.
    const int32_t length = text->TotalLength();
    if (length <= 1)
        return kSuccess;
    InterfacePtr<ITextModelCmds> commands(story, IID_ITEXTMODELCMDS);
    InterfacePtr<ICommand> command(commands ? commands->DeleteCmd(0, length - 1, textFlag) : nullptr);
    return command ? CmdUtils::ProcessCommand(command) : kFailure;
}

// Gives 0 when there is no text model and 1 for an empty story, because the final character
// counts. Callers therefore test for at least 2 before they treat a story as having text to copy,
// clear or join.
int32_t StoryLength(const UIDRef& story)
{
    InterfacePtr<ITextModel> text(story, IID_ITEXTMODEL);
    return text ? text->TotalLength() : 0;
}

// The story of an item's second text container; the null reference when
// it has none.
UIDRef ContainerStory(const UIDRef& item)
{
    // The container names only a frame column, so the story is reached in two steps: container to
    // column, then column to text model. A gap at either step gives the null reference.
    InterfacePtr<ISecondTextContainer> container(item, IID_ISECONDTEXTCONTAINER);
    if (!container || container->GetContainerUID() == kInvalidUID)
        return UIDRef::gNull;
    InterfacePtr<ITextFrameColumn> column(item.GetDataBase(), container->GetTextFrameColumnUID(),
                                          IID_ITEXTFRAMECOLUMN);
    const UID story = column ? column->GetTextModelUID() : kInvalidUID;
    return story == kInvalidUID ? UIDRef::gNull : UIDRef(item.GetDataBase(), story);
}

// The centre of an object's bounds in spread coordinates.
PMPoint SpreadCentre(const UIDRef& object)
{
    // The stroke bounds are taken in spread coordinates, so centres of objects with different
    // parents can be compared. Sides at 10 and 50 give 30. An object without geometry gives (0,
    // 0), which a caller can't tell from a real centre at the origin.
    InterfacePtr<IGeometry> geometry(object, IID_IGEOMETRY);
    if (!geometry)
        return PMPoint(0, 0);
    const PMRect bounds = geometry->GetStrokeBoundingBox(InnerToSpreadMatrix(geometry));
    return PMPoint((bounds.Left() + bounds.Right()) / 2, (bounds.Top() + bounds.Bottom()) / 2);
}

// An item without a hierarchy counts as having no children, so tests for exactly one child reject
// it without a separate check.
int32_t ChildCount(const UIDRef& item)
{
    InterfacePtr<IHierarchy> hierarchy(item, IID_IHIERARCHY);
    return hierarchy ? hierarchy->GetChildCount() : 0;
}

// The item passes the text-frame test on its own hierarchy and has a first
// child.
bool IsThreadableFrame(const UIDRef& item)
{
    InterfacePtr<IHierarchy> hierarchy(item, IID_IHIERARCHY);
    Utils<IPageItemTypeUtils> types;
    // The child count matters as much as the type: ThreadTo hands the first child of each frame to
    // the threading command, so a frame without one can't be threaded.
    return hierarchy && types && hierarchy->GetChildCount() > 0 && types->IsTextFrame(hierarchy.get());
}

}  // namespace

// ---- Copying content ----

bool OxPageItem::CopyContentFrom(OxPageItem& other, int16_t textFlag)
{
    // The lock state is remembered here and put back at the end. Nothing returns between the two
    // SetLockState calls; an early return added there would leave a locked item unlocked.
    const bool wasLocked = GetLockState();
    if (wasLocked)
        SetLockState(false);
    bool result = true;
    // This test stands apart from the chain below, because an item can carry text in its second
    // container as well as its own text or graphic, and then both are copied.
    if (HasContainerText() && other.HasContainerText())
        result = CopyContainerTextFrom(other, textFlag);
    if (IsTextFrame() && other.IsTextFrame())
        result = CopyTextFrom(other, textFlag);
    else if (IsGraphicFrame() && other.IsGraphicFrame())
        CopyGraphicFrom(other);
    if (wasLocked)
        SetLockState(true);
    return result;
}

bool OxPageItem::CopyTextFrom(OxPageItem& other, int16_t textFlag)
{
    // Works on whole stories, not on the part a frame shows: if this frame is threaded, the text
    // of its entire thread is replaced, and the other frame's entire story is what gets copied.
    const UIDRef story = TwGetStoryRef(fRef);
    const UIDRef otherStory = TwGetStoryRef(other.GetUIDRef());
    if (story == UIDRef::gNull || otherStory == UIDRef::gNull)
        return false;
    const int32_t length = StoryLength(otherStory);
    if (length < 2) {
        // Nothing to copy: the story is still cleared.
        ClearText(textFlag);
        return false;
    }
    // The copy replaces the whole text in one command, so a copy that fails
    // leaves the story as it was.
    return TwCopyTextRange(otherStory, 0, length - 1, story, 0, StoryLength(story) - 1) == kSuccess;
}

bool OxPageItem::CopyContainerTextFrom(OxPageItem& other, int16_t textFlag)
{
    const UIDRef story = ContainerStory(fRef);
    if (story == UIDRef::gNull)
        return false;
    ErrorCode status = kFailure;
    // A story that holds only its final character has nothing to delete and skips the clearing.
    // Either way the story is empty before the copy below.
    if (StoryLength(story) > 1) {
        status = ClearStory(story, textFlag);
        if (status != kSuccess)
            return false;
    }
    const UIDRef otherStory = ContainerStory(other.GetUIDRef());
    const int32_t length = StoryLength(otherStory);
    // The destination range is empty (start 0, length 0), so the text is inserted in front of the
    // final character that the clearing left.
    if (otherStory != UIDRef::gNull && length > 1)
        status = TwCopyTextRange(otherStory, 0, length - 1, story, 0, 0);
    return status == kSuccess;
}

bool OxPageItem::CopyGraphicFrom(OxPageItem& other)
{
    // Works in two commands, copy to a scrap and paste into this frame, then restores the
    // graphic's transform and corrects its position. Exactly one child is required, since only the
    // first child is copied.
    InterfacePtr<IHierarchy> otherHierarchy(other.GetUIDRef(), IID_IHIERARCHY);
    if (!otherHierarchy || otherHierarchy->GetChildCount() != 1)
        return false;
    const UIDRef graphic(other.GetUIDRef().GetDataBase(), otherHierarchy->GetChildUID(0));

    // Through a scrap of its own: the user's clipboard keeps what it holds.
    InterfacePtr<ICommand> copy(CmdUtils::CreateCommand(kCopyCmdBoss));
    InterfacePtr<ICopyCmdData> copyData(copy, IID_ICOPYCMDDATA);
    InterfacePtr<IDataExchangeHandler> scrap(TwNewScrap());
    if (!copy || !copyData || !scrap)
        return false;
    InterfacePtr<IPageItemScrapData> scrapData(scrap, IID_IPAGEITEMSCRAPDATA);
    if (!scrapData)
        return false;
    copyData->Set(copy, UIDList(graphic), scrapData->GetRootNode(), scrap, true);
    InterfacePtr<ITransform> transform(graphic, IID_ITRANSFORM);
    // Taken from the source graphic, to be set on the pasted one later. It holds scale, rotation
    // and offset relative to the parent frame.
    const PMMatrix matrix = transform ? InnerToParentMatrix(transform) : PMMatrix();
    if (CmdUtils::ProcessCommand(copy) != kSuccess)
        return false;

    InterfacePtr<ICommand> paste(CmdUtils::CreateCommand(kPasteIntoCmdBoss));
    InterfacePtr<ICopyCmdData> pasteData(paste, IID_ICOPYCMDDATA);
    if (!paste || !pasteData)
        return false;
    // The scrap's item list is read only now, because the copy command has to run first to fill
    // it. The same scrap is handed over as the source.
    pasteData->Set(paste, scrapData->GetItemList(), fRef, scrap, true);
    if (CmdUtils::ProcessCommand(paste) != kSuccess)
        return false;
    // After processing, the command's item list names what was pasted. Exactly one item is
    // expected, as the matrix belongs to one graphic.
    const UIDList& pasted = paste->GetItemList();
    if (pasted.Length() != 1)
        return false;
    IDataBase* db = fRef.GetDataBase();
    // The matrix is written directly on the interface and not through a command, so the change
    // needs a transaction of its own.
    db->BeginTransaction();
    InterfacePtr<ITransform> pastedTransform(UIDRef(db, pasted[0]), IID_ITRANSFORM);
    if (pastedTransform)
        pastedTransform->SetInnerToParentMatrix(matrix);
    db->EndTransaction();
    // Must follow the matrix, which is relative to each frame's own coordinates. If the two
    // frames' origins lie differently within their bounds, the same matrix puts the graphic
    // elsewhere in the frame; this step evens that out.
    AlignContentOffset(other);
    return true;
}

// Moves this frame's only child so that its centre lies as far from the frame's centre as in the
// other frame. Frames with no child or several are left alone, as there would be no single content
// to compare.
void OxPageItem::AlignContentOffset(OxPageItem& other)
{
    if (ChildCount(fRef) != 1 || ChildCount(other.GetUIDRef()) != 1)
        return;
    const UIDRef child = GetFirstChildRef();
    const PMPoint frame = SpreadCentre(fRef);
    const PMPoint content = SpreadCentre(child);
    const PMPoint otherFrame = SpreadCentre(other.GetUIDRef());
    const PMPoint otherContent = SpreadCentre(other.GetFirstChildRef());
    // The move is the other offset minus the present one. If the other content sits at (110, 95)
    // in a frame centred at (100, 100), its offset is (10, -5). With content here at (305, 200) in
    // a frame centred at (300, 200), the offset is (5, 0), so the move is (5, -5).
    const PMReal dx = (otherContent.X() - otherFrame.X()) - (content.X() - frame.X());
    const PMReal dy = (otherContent.Y() - otherFrame.Y()) - (content.Y() - frame.Y());
    Utils<IMoveUtils> move;
    // Differences below 1e-8 in both directions are rounding noise and cause no move, so aligned
    // content leaves the document untouched.
    if ((std::abs(dx) >= 1e-8 || std::abs(dy) >= 1e-8) && move)
        move->MoveItems(UIDList(child), PMPoint(dx, dy));
}

// ---- Text frames ----

bool OxPageItem::ClearText(int16_t textFlag)
{
    if (!IsTextFrame())
        return false;
    const UIDRef story = TwGetStoryRef(fRef);
    return story != UIDRef::gNull && ClearStory(story, textFlag) == kSuccess;
}

bool OxPageItem::ThreadTo(OxPageItem& other)
{
    if (!IsThreadableFrame(fRef) || !IsThreadableFrame(other.GetUIDRef()))
        return false;
    const UIDRef story = TwGetStoryRef(fRef);
    const UIDRef otherStory = TwGetStoryRef(other.GetUIDRef());
    if (story == UIDRef::gNull || otherStory == UIDRef::gNull)
        return false;
    // The stories are joined before the frames are threaded, so the other frame's text is already
    // part of this story when its frame is added. An other story with only its final character has
    // no text to bring over, and the join is skipped.
    if (StoryLength(otherStory) >= 2) {
        Utils<IStoryJoinUtils> join;
        InterfacePtr<ICommand> command(join ? join->CreateJoinStoriesCmd(story, otherStory) : nullptr);
        if (!command || CmdUtils::ProcessCommand(command) != kSuccess)
            return false;
    }
    InterfacePtr<ICommand> thread(CmdUtils::CreateCommand(kThreadTextFrameCmdBoss));
    if (!thread)
        return false;
    UIDList frames(fRef.GetDataBase());
    // The command takes the frames' first children, not the frames themselves, and the order
    // counts: this frame's child comes first, the one that is to follow it second.
    frames.Append(GetFirstChildRef().GetUID());
    frames.Append(other.GetFirstChildRef().GetUID());
    thread->SetItemList(frames);
    return CmdUtils::ProcessCommand(thread) == kSuccess;
}

bool OxPageItem::ClearFrameContent()
{
    InterfacePtr<IGraphicFrameData> frame(fRef, IID_IGRAPHICFRAMEDATA);
    const UID content = frame ? frame->GetTextContentUID() : kInvalidUID;
    IDataBase* db = fRef.GetDataBase();
    if (content == kInvalidUID || !InterfacePtr<ITextColumnSizer>(db, content, IID_ITEXTCOLUMNSIZER))
        return false;
    InterfacePtr<IMultiColumnTextFrame> text(db, content, IID_IMULTICOLUMNTEXTFRAME);
    InterfacePtr<IFrameList> frames(text ? text->QueryFrameList() : nullptr);
    if (!text || !frames)
        return false;
    // Text content that is the only one of its story stays: removing it
    // would leave the story's text in no frame.
    InterfacePtr<IHierarchy> columns(db, content, IID_IHIERARCHY);
    // The frame list counts columns, and the content's children are its columns. A two-column
    // frame alone in its story gives 2 <= 2 and is refused; threaded with a one-column frame it
    // gives 3 > 2 and can be removed.
    if (!columns || frames->GetFrameCount() <= columns->GetChildCount())
        return false;
    InterfacePtr<ICommand> command(CmdUtils::CreateCommand(kRemoveTextContentCmdBoss));
    if (!command)
        return false;
    command->SetItemList(UIDList(UIDRef(db, content)));
    return CmdUtils::ProcessCommand(command) == kSuccess;
}

void OxPageItem::ApplyReplaceTag(const std::map<std::wstring, std::wstring>& replacements)
{
    if (!IsTextFrame())
        return;
    const UIDRef story = TwGetStoryRef(fRef);
    if (story == UIDRef::gNull)
        return;
    // The map yields its pairs sorted by the text to find, and a later pair also searches text put
    // in by earlier ones: with A1 to B2 and B2 to C3, A1 ends as C3. Results are not looked at, so
    // a pair that fails doesn't stop the rest.
    for (const auto& [find, change] : replacements)
        TwFindChangeAll(find, change, story);
}

// ---- The first paragraph's style ----

UID OxPageItem::GetStartTextStyle() const
{
    InterfacePtr<IHierarchy> hierarchy(fRef, IID_IHIERARCHY);
    Utils<IPageItemTypeUtils> types;
    if (!hierarchy || !types || !types->IsTextFrame(hierarchy.get()))
        return kInvalidUID;
    InterfacePtr<ITextModel> text(TwGetStoryRef(fRef), IID_ITEXTMODEL);
    InterfacePtr<IAttributeStrand> strand(text ? text->QueryStrand(kParaAttrStrandBoss) : nullptr);
    // Position 0 is the start of the story, not of this frame: a frame further along a thread
    // reports the style of the thread's first paragraph.
    return strand ? strand->GetStyleUID(0) : kInvalidUID;
}

void OxPageItem::ApplyStartTextStyle(UID style)
{
    IDataBase* db = fRef.GetDataBase();
    if (db == nullptr)
        return;
    // The base styles of paragraphs: no style, and the document's default.
    InterfacePtr<IStyleNameTable> styles(UIDRef(db, db->GetRootUID()), IID_IPARASTYLENAMETABLE);
    if (!styles)
        return;
    const UID noStyle = kInvalidUID;
    const UID defaultStyle = styles->GetDefaultStyleUID();
    InterfacePtr<ITextModel> text(TwGetStoryRef(fRef), IID_ITEXTMODEL);
    InterfacePtr<IAttributeStrand> strand(text ? text->QueryStrand(kParaAttrStrandBoss) : nullptr);
    if (!strand)
        return;
    const int32_t total = text->TotalLength();
    db->BeginTransaction();
    // Walks the story run by run. With runs of 10 and 5 characters, index goes 0, 10, 15 and stops
    // at a total of 15. Runs with a style of their own are passed over, so deliberate formatting
    // survives.
    for (int32_t index = 0; index < total;) {
        int32_t runLength = 0;
        const UID runStyle = strand->GetStyleUID(index, &runLength);
        // A run without length would never move the index on, so the loop ends here instead of
        // repeating for ever.
        if (runLength <= 0)
            break;
        if (runStyle == noStyle || runStyle == defaultStyle)
            text->ApplyStyle(index, runLength, style, kParaAttrStrandBoss);
        index += runLength;
    }
    db->EndTransaction();
}

// ---- Story edits ----

ErrorCode TwCopyTextRange(const UIDRef& source, int32_t srcStart, int32_t srcLength, const UIDRef& destination,
                          int32_t dstStart, int32_t dstLength)
{
    constexpr ErrorCode kRefused = 1;
    InterfacePtr<ITextModel> from(source, IID_ITEXTMODEL);
    InterfacePtr<ITextModel> to(destination, IID_ITEXTMODEL);
    if (!from || !to)
        return kRefused;
    // The index of each story's final character. A range may end there but not include it, so the
    // final character is neither copied nor replaced.
    const int32_t fromLast = from->TotalLength() - 1;
    const int32_t toLast = to->TotalLength() - 1;
    // 64-bit sums, so that huge lengths cannot wrap around.
    const int64_t srcEnd = int64_t(srcStart) + srcLength;
    const int64_t dstEnd = int64_t(dstStart) + dstLength;
    // All ranges are checked before a command is made, so a refused call changes nothing. With a
    // source total of 6, start 0 and length 5 pass, while length 6 is refused because 5 < 6. An
    // empty source range is refused; an empty destination range is allowed and means insertion.
    if (srcStart < 0 || dstStart < 0 || fromLast < srcStart || srcLength <= 0 || fromLast < srcEnd ||
        toLast < dstStart || dstLength < 0 || toLast < dstEnd)
        return kRefused;
    InterfacePtr<ICommand> command(CmdUtils::CreateCommand(kCopyStoryRangeCmdBoss));
    InterfacePtr<IUIDData> sourceData(command, IID_IUIDDATA);
    InterfacePtr<IRangeData> sourceRange(command, IID_ISOURCERANGEDATA);
    InterfacePtr<IRangeData> destinationRange(command, IID_IDESTRANGEDATA);
    if (!command || !sourceData || !sourceRange || !destinationRange)
        return kRefused;
    // The source story travels in the command's data and the destination in its item list, since
    // the destination is what the command changes. The casts lose nothing: the checks above keep
    // both ends within the 32-bit story length.
    sourceData->Set(source);
    sourceRange->Set(srcStart, static_cast<int32_t>(srcEnd));
    command->SetItemList(UIDList(destination));
    destinationRange->Set(dstStart, static_cast<int32_t>(dstEnd));
    return CmdUtils::ProcessCommand(command);
}

namespace {

// Makes a find and change command, fills its data and processes it.
template <class Data, class Value>
ErrorCode RunFindChangeCommand(ClassID commandClass, PMIID dataId, const Value& value)
{
    // Data is the interface through which the value is set, and dataId must be the ID of that same
    // interface on the command. A missing interface gives kFailure before anything is processed.
    InterfacePtr<ICommand> command(CmdUtils::CreateCommand(commandClass));
    InterfacePtr<Data> data(command, dataId);
    InterfacePtr<IIntData> common(command, IID_IFINDCHANGECMDDATA);
    if (!command || !data || !common)
        return kFailure;
    data->Set(value);
    common->Set(0);
    return CmdUtils::ProcessCommand(command);
}

}  // namespace

// The search is set up by separate commands that change the host's find and change settings, and
// only then does one command change everything. The reset has to stay first, as it would otherwise
// undo the settings made before it.
ErrorCode TwFindChangeAll(const std::wstring& find, const std::wstring& change, const UIDRef& story)
{
    // In order; the first that fails ends the operation.
    const std::function<ErrorCode()> steps[] = {
        [] { return RunFindChangeCommand<IIntData>(kFindChangeResetCmdBoss, IID_IINTDATA, 0); },
        [&] { return RunFindChangeCommand<IStringData>(kFindChangeFindTextCmdBoss, IID_ISTRINGDATA, find); },
        [&] { return RunFindChangeCommand<IStringData>(kFindChangeChangeTextCmdBoss, IID_ISTRINGDATA, change); },
        [] { return RunFindChangeCommand<IIntData>(kFindChangeModeCmdBoss, IID_IINTDATA, 3); },
        [] { return RunFindChangeCommand<IBoolData>(kFindChangeIgnoreCaseCmdBoss, IID_IBOOLDATA, false); },
        [] { return RunFindChangeCommand<IBoolData>(kFindChangeLockedStoriesCmdBoss, IID_IBOOLDATA, true); },
    };
    for (const auto& step : steps) {
        const ErrorCode result = step();
        if (result != kSuccess)
            return result;
    }

    InterfacePtr<ICommand> changeAll(CmdUtils::CreateCommand(kFindChangeAllCmdBoss));
    InterfacePtr<IFindChangeAllCmdData> data(changeAll, IID_IFINDCHANGEALLCMDDATA);
    InterfacePtr<IK2ServiceRegistry> registry(GetExecutionContextSession(), IID_IK2SERVICEREGISTRY);
    InterfacePtr<IK2ServiceProvider> provider(registry ? registry->QueryNthServiceProvider(kFindChangeService, 0)
                                                       : nullptr);
    InterfacePtr<IFindChangeService> service(provider, IID_IFINDCHANGESERVICE);
    InterfacePtr<IFindChangeOptions> preferences(provider, IID_IFINDCHANGEOPTIONS);
    if (!changeAll || !data || !service || !preferences)
        return kFailure;
    data->SetService(service);
    InterfacePtr<IFindChangeTarget> current(service->QueryTarget());
    if (!current) {
        Utils<IFindChangeTargetUtils> targets;
        UIDRef target = UIDRef::gNull;
        // A story for which no target can be made counts as done: nothing is changed and the
        // answer is kSuccess.
        if (!targets || !targets->MakeTarget(story, FindChangeTargetOptions{0x10001, 0x10001, 1}, target))
            return kSuccess;
        InterfacePtr<IFindChangeTarget> object(CreateObject2<IFindChangeTarget>(kFindChangeTargetBoss));
        if (!object)
            return kFailure;
        object->Set(target, preferences);
        service->SetTarget(object);
    }
    return CmdUtils::ProcessCommand(changeAll);
}

// ---- Story locks ----

namespace {

// Writes both locks in one transaction, so they change together. A story without lock data is left
// alone, without an error.
void SetStoryLocks(const UIDRef& story, bool insert, bool attribute)
{
    InterfacePtr<ILockData> lock(story, IID_ILOCKDATA);
    if (!lock)
        return;
    IDataBase* db = story.GetDataBase();
    db->BeginTransaction();
    lock->SetInsertLock(insert);
    lock->SetAttributeLock(attribute);
    db->EndTransaction();
}

}  // namespace

// Lifts a story's locks for the lifetime of this object; the destructor puts them back. It has to
// live in a scope that encloses the edits. The old values are read before the locks are cleared,
// and a story with neither lock set is not written to.
TwStoryLockLifted::TwStoryLockLifted(const UIDRef& story) : fStory(story)
{
    InterfacePtr<ILockData> lock(story, IID_ILOCKDATA);
    if (!lock)
        return;
    fInsert = lock->GetInsertLock();
    fAttribute = lock->GetAttributeLock();
    if (fInsert || fAttribute)
        SetStoryLocks(story, false, false);
}

TwStoryLockLifted::~TwStoryLockLifted()
{
    // Each lock returns to its own former value: a story with only the insert lock set gets true
    // and false back. If neither was set, nothing is written.
    if (fInsert || fAttribute)
        SetStoryLocks(fStory, fInsert, fAttribute);
}
