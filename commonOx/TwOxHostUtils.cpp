/*
 * Wraps host interfaces in free functions for string conversion, page-item walks, style lookup and
 * snapshot export. The upward frame lookups share one bounded walk, and the story and thread
 * lookups reach it from the first column of a frame list. Both style lookups hand a different test
 * to the same depth-first search. Table export opens its stream first, then leaves drawing,
 * writing and closing to the snapshot function.
 */
#include "TwOxHostUtils.h"

#include "HostUtils.h"
#include "IClipboard.h"
#include "IK2ServiceRegistry.h"
#include "ILayout.h"
#include "ILayoutUtils.h"
#include "ISession.h"
#include "ISnapshot.h"
#include "IStyles.h"
#include "ITableModel.h"
#include "ITextModel.h"
#include "InterfacePtr.h"
#include "TwUCSConv.h"

#include <cwctype>
#include <functional>
#include <locale>

bool TwRunHasStyle(ITextModel* text, ClassID strand, int32_t position, int32_t length, UID style)
{
    if (text == nullptr)
        return false;
    InterfacePtr<IAttributeStrand> runs(text->QueryStrand(strand));
    int32_t runLength = 0;
    // One run must be long enough by itself: asked for 10 characters where the run reports 6, this
    // is false even if the next run has the same style.
    return runs && runs->GetStyleUID(position, &runLength) == style && runLength >= length;
}

std::wstring TwPMStringToWString(const PMString& text)
{
    const std::u16string units = text.GetUTF16String();
    return TwUCSConv::ToWString(units.c_str());
}

std::wstring TwFileToPath(const IDFile& file) { return file.GrabWString(); }

UIDRef TwGetParentRef(const UIDRef& item)
{
    InterfacePtr<IHierarchy> hierarchy(item, IID_IHIERARCHY);
    if (!hierarchy)
        return UIDRef(nullptr, kInvalidUID);
    // A parent UID of kInvalidUID is passed on together with the item's database, so callers
    // should test the UID and not just compare with the null reference.
    return UIDRef(item.GetDataBase(), hierarchy->GetParentUID());
}

namespace {

bool IsFrame(IDataBase* db, UID uid) { return bool(InterfacePtr<IGraphicFrameData>(db, uid, IID_IGRAPHICFRAMEDATA)); }

// From `uid` up through the parents, the first object with frame data.
UIDRef FrameFrom(IDataBase* db, UID uid)
{
    // The starting object is tested before its parents, so a caller that wants to exclude it
    // passes the parent's UID. The limit of 1000 objects ends the walk even if the parent links
    // form a loop; the result is then the null reference.
    for (int guard = 0; guard < 1000 && uid != kInvalidUID; ++guard) {
        if (IsFrame(db, uid))
            return UIDRef(db, uid);
        InterfacePtr<IHierarchy> hierarchy(db, uid, IID_IHIERARCHY);
        if (!hierarchy)
            break;
        uid = hierarchy->GetParentUID();
    }
    return UIDRef::gNull;
}

}  // namespace

// The new object comes back with a reference that the caller has to release, for instance by
// holding it in an InterfacePtr.
IDataExchangeHandler* TwNewScrap() { return CreateObject2<IDataExchangeHandler>(kScrapBoss, IID_IDATAEXCHANGEHANDLER); }

UIDRef TwGetEnclosingFrame(const UIDRef& item) { return FrameFrom(item.GetDataBase(), item.GetUID()); }

UIDRef TwGetEnclosingFrameOf(const IPMUnknown* object)
{
    InterfacePtr<IHierarchy> hierarchy(object, IID_IHIERARCHY);
    if (!hierarchy)
        return UIDRef::gNull;
    return FrameFrom(::GetDataBase(hierarchy), hierarchy->GetParentUID());
}

void TwGetEnclosingGroup(const UIDRef& item, UIDRef& group, bool outermost)
{
    IDataBase* db = item.GetDataBase();
    InterfacePtr<IHierarchy> hierarchy(item, IID_IHIERARCHY);
    Utils<IPageItemTypeUtils> types;
    UID ancestor = hierarchy ? hierarchy->GetParentUID() : kInvalidUID;
    // Without the type utility the loop never runs and `group` keeps the caller's value. The count
    // bounds the walk as in FrameFrom.
    for (int guard = 0; guard < 1000 && ancestor != kInvalidUID && types; ++guard) {
        InterfacePtr<IHierarchy> node(db, ancestor, IID_IHIERARCHY);
        // A group already stored by an earlier pass stays in `group`.
        if (!node)
            return;
        if (types->IsGroup(UIDRef(db, ancestor))) {
            // With `outermost`, each higher group overwrites the one before. For an item in group
            // A inside group B, the plain call stops at A, while the outermost call stores A, then
            // B, and walks on to the top.
            group = UIDRef(db, ancestor);
            if (!outermost)
                return;
        }
        ancestor = node->GetParentUID();
    }
}

UIDRef TwGetFirstFrameOfStory(const UIDRef& story)
{
    InterfacePtr<ITextModel> text(story, IID_ITEXTMODEL);
    InterfacePtr<IFrameList> frames(text ? text->QueryFrameList() : nullptr);
    if (!frames || frames->GetFrameCount() == 0)
        return UIDRef(nullptr, kInvalidUID);
    // The frame list names text columns, not page items, so the column has to be resolved and then
    // walked up to the frame that holds it.
    InterfacePtr<ITextFrameColumn> column(story.GetDataBase(), frames->GetNthFrameUID(0), IID_ITEXTFRAMECOLUMN);
    if (!column)
        return UIDRef(nullptr, kInvalidUID);
    return TwGetEnclosingFrameOf(column);
}

// Goes from the frame to its text content, then to the frame list and its first column, and back
// up to the enclosing frame. Each missing link falls back to the item itself, so the result is
// never null for a valid item.
UIDRef TwGetThreadFirstFrame(const UIDRef& item)
{
    InterfacePtr<IGraphicFrameData> frame(item, IID_IGRAPHICFRAMEDATA);
    const UID content = frame ? frame->GetTextContentUID() : kInvalidUID;
    if (content == kInvalidUID)
        return item;
    InterfacePtr<IMultiColumnTextFrame> text(item.GetDataBase(), content, IID_IMULTICOLUMNTEXTFRAME);
    InterfacePtr<IFrameList> frames(text ? text->QueryFrameList() : nullptr);
    if (!frames || frames->GetFrameCount() == 0)
        return item;
    InterfacePtr<ITextFrameColumn> column(item.GetDataBase(), frames->GetNthFrameUID(0), IID_ITEXTFRAMECOLUMN);
    const UIDRef first = column ? TwGetEnclosingFrameOf(column) : UIDRef::gNull;
    return first == UIDRef::gNull ? item : first;
}

// Because of that fallback, an item without text content also counts as first.
bool TwIsFirstFrameOfThread(const UIDRef& item) { return TwGetThreadFirstFrame(item) == item; }

namespace {

// Letters compared in upper case under the program's global locale: true
// when `name` begins with `wanted` (or, with `whole`, equals it).
bool MatchesIgnoringCase(const std::wstring& name, const std::wstring& wanted, bool whole)
{
    if (name.empty())
        return wanted.empty();
    // This length test also keeps name[i] within bounds in the loop below. "Body Text" begins with
    // "body", but with `whole` the lengths 9 and 4 already differ.
    if (wanted.size() > name.size() || (whole && wanted.size() != name.size()))
        return false;
    // A default-constructed locale is a copy of the current global one. Letters are converted one
    // at a time, so a letter whose upper case is two letters does not match that pair.
    const std::locale locale;
    for (size_t i = 0; i < wanted.size(); ++i) {
        if (std::toupper(name[i], locale) != std::toupper(wanted[i], locale))
            return false;
    }
    return true;
}

using StyleTest = std::function<bool(IDataBase* db, UID style)>;

// The first style below the node, groups searched where they stand, that
// passes the test.
UID SearchNode(IDataBase* db, const IStyleGroupHierarchy* node, const StyleTest& test)
{
    for (int32_t i = 0; i < node->GetChildCount(); ++i) {
        const UID child = node->GetChildUID(i);
        InterfacePtr<IStyleGroupHierarchy> childNode(node->QueryChild(i));
        if (!childNode)
            continue;
        if (childNode->GetNodeKind() == IStyleGroupHierarchy::kGroup) {
            InterfacePtr<IStyleGroupInfo> group(db, child, IID_ISTYLEGROUPINFO);
            // The recursion continues on the hierarchy of the group object itself, not on the
            // child node that was used to tell its kind.
            InterfacePtr<IStyleGroupHierarchy> groupNode(group, IID_ISTYLEGROUPHIERARCHY);
            if (!groupNode)
                continue;
            const UID found = SearchNode(db, groupNode, test);
            if (found != kInvalidUID)
                return found;
        } else if (childNode->GetNodeKind() == IStyleGroupHierarchy::kStyle && test(db, child)) {
            return child;
        }
    }
    return kInvalidUID;
}

UID SearchTable(const IStyleNameTable* styles, const StyleTest& test)
{
    if (styles == nullptr)
        return kInvalidUID;
    InterfacePtr<IStyleGroupManager> manager(styles->GetStyleGroupManagerRef(), IID_ISTYLEGROUPMANAGER);
    InterfacePtr<IStyleGroupHierarchy> root(manager ? manager->QueryRootHierarchy() : nullptr);
    if (!root || ::GetDataBase(root) == nullptr)
        return kInvalidUID;
    // Child UIDs have meaning only within a database, so the root's own database goes along with
    // the search.
    return SearchNode(::GetDataBase(root), root, test);
}

std::wstring StyleName(IDataBase* db, UID style)
{
    InterfacePtr<IStyleInfo> info(db, style, IID_ISTYLEINFO);
    return info ? TwPMStringToWString(info->GetName()) : std::wstring();
}

}  // namespace

UID TwFindStyleByName(const IStyleNameTable* styles, const std::wstring& name, int value)
{
    // Capturing by reference is fine here because the search finishes before this function
    // returns. An empty `name` is a prefix of every style name, so then the level alone decides.
    return SearchTable(styles, [&](IDataBase* db, UID style) {
        InterfacePtr<IStyleInfo> info(db, style, IID_ISTYLEINFO);
        InterfacePtr<ITextAttributes> attributes(db, style, IID_ITEXTATTRIBUTES);
        if (!info || !attributes || !MatchesIgnoringCase(StyleName(db, style), name, false))
            return false;
        InterfacePtr<ITextAttrInt16> level(static_cast<ITextAttrInt16*>(
            attributes->GetAttributes().QueryByClassID(HostTextAttr::kListLevel, IID_ITEXTATTRINT16)));
        // A style without a level passes only for value 1; one with level 2 passes only for value
        // 2.
        return (level && level->Get() == value) || (!level && value == 1);
    });
}

UID TwFindStyleByExactName(const IStyleNameTable* styles, const std::wstring& name)
{
    return SearchTable(styles, [&](IDataBase* db, UID style) {
        // StyleName gives an empty string when there is no style info, so this check keeps an
        // empty `name` from matching such an object.
        return InterfacePtr<IStyleInfo>(db, style, IID_ISTYLEINFO) &&
               MatchesIgnoringCase(StyleName(db, style), name, true);
    });
}

std::unique_ptr<HostFileWriteStream> TwCreatePNGFileStream(const std::wstring& path)
{
    ISession* session = GetExecutionContextSession();
    InterfacePtr<IK2ServiceRegistry> registry(session, IID_IK2SERVICEREGISTRY);
    if (!registry)
        return nullptr;
    InterfacePtr<IFileTypeInfo> fileType;
    // The loop ends as soon as a PNG provider yields its file type information; one without that
    // interface does not stop the search.
    for (int32_t i = 0; i < registry->GetServiceProviderCount(kExportProviderService) && !fileType; ++i) {
        InterfacePtr<IK2ServiceProvider> provider(registry->QueryNthServiceProvider(kExportProviderService, i));
        if (provider && ::GetClass(provider) == kPNGExportProviderBoss)
            fileType = InterfacePtr<IFileTypeInfo>(provider, IID_IFILETYPEINFO);
    }
    if (!fileType)
        return nullptr;
    return StreamUtil::CreateFileStreamWrite(IDFile(path), 0xA, fileType->GetFileType(), fileType->GetFileCreator());
}

bool TwExportTableSnapshotPNG(const UIDRef& tableFrame, const std::wstring& path, double xScale, double yScale,
                              double resolution, double minimumResolution)
{
    auto stream = TwCreatePNGFileStream(path);
    if (!stream)
        return false;
    InterfacePtr<ITableFrame> table(tableFrame, IID_ITABLEFRAME);
    const UIDRef frame = table ? table->GetFrameRef() : UIDRef::gNull;
    InterfacePtr<IGeometry> frameGeometry(frame, IID_IGEOMETRY);
    if (!table || !frameGeometry)
        return false;
    // The bounding box is paired with the table's matrix combined with its frame's inner-to-spread
    // matrix, which places the table in spread coordinates.
    SnapshotUtilsEx snapshot(table->GetBoundingBox(), table->GetMatrix() * InnerToSpreadMatrix(frameGeometry), frame,
                             xScale, yScale, resolution, minimumResolution, 0, 1, true, true);
    return TwDrawSnapshotToPNG(snapshot, *stream);
}

bool TwDrawSnapshotToPNG(SnapshotUtilsEx& snapshot, HostFileWriteStream& stream)
{
    bool written = false;
    // Export runs only after a successful draw, and either failure leaves `written` false.
    if (snapshot.Draw(0x1200, 1, 7.0, 1, 3, nullptr, nullptr, 1) == kSuccess)
        written = snapshot.ExportImageToPNG(&stream, 5) == kSuccess;
    // Closing comes before the state check, so that an error raised while finishing the file also
    // makes the result false. It happens on the failure path too, so callers get back a closed
    // stream either way.
    stream.Close();
    return written && stream.GetStreamState() == IPMStream::kStreamStateGood;
}

std::string TwGetUILanguageCode()
{
    return WLocaleSetting::GetLocale().GetUserInterfaceId() == PMLocaleId::kSpanishLanguage ? "es" : "en";
}

IPMUnknown* TwQuerySessionInterface(PMIID interfaceId)
{
    ISession* session = GetExecutionContextSession();
    if (session == nullptr)
        return nullptr;
    InterfacePtr<IPMUnknown> workspace(session->QueryWorkspace());
    // QueryInterface adds a reference that passes to the caller, while the workspace's own
    // reference is released on return.
    return workspace ? workspace->QueryInterface(interfaceId) : nullptr;
}
