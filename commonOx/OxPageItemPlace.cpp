// Placing files into frames and at points, relinking a frame's graphic to
// another file, and what a frame's link says.

#include "OxDocument.h"
#include "OxPageItem.h"

#include "HostUtils.h"
#include "ICommand.h"
#include "ICommandData.h"
#include "ILayout.h"
#include "ILayoutUtils.h"
#include "ILinks.h"
#include "InterfacePtr.h"
#include "TwOxLinks.h"
#include "TwTranslate.h"
#include "TwUTF8Conv.h"

#include <algorithm>
#include <filesystem>

namespace {

UIDRef RootOf(IDataBase* db) { return db != nullptr ? UIDRef(db, db->GetRootUID()) : UIDRef::gNull; }

// The text-import settings of the target frame's content, when it has any:
// of a text frame's column (its first child's first child), of any other
// frame's first child.
void ReadTextImportSettings(IDataBase* db, UID target, int16_t& lineEnds, int16_t& spaces)
{
    // Both out values are left alone when no settings are found, so the caller must set its
    // defaults before the call.
    InterfacePtr<IHierarchy> hierarchy(db, target, IID_IHIERARCHY);
    if (!hierarchy || hierarchy->GetChildCount() == 0)
        return;
    const UID firstChild = hierarchy->GetChildUID(0);
    UID holder = firstChild;
    Utils<IPageItemTypeUtils> types;
    // A text frame keeps its settings one level deeper than other frames, hence the second step
    // down to the column. A child that is not a column gives kInvalidUID as holder.
    if (types && types->IsTextFrame(hierarchy.get())) {
        InterfacePtr<IHierarchy> content(db, firstChild, IID_IHIERARCHY);
        const UID columnUID = content && content->GetChildCount() > 0 ? content->GetChildUID(0) : kInvalidUID;
        holder = InterfacePtr<ITextFrameColumn>(db, columnUID, IID_ITEXTFRAMECOLUMN) ? columnUID : kInvalidUID;
    }
    InterfacePtr<ITextImportSettings> settings(db, holder, IID_ITEXTIMPORTSETTINGS);
    if (settings) {
        lineEnds = settings->GetLineEnds();
        spaces = settings->GetSpaces();
    }
}

// Places what the import loaded; the placed item's UID, kInvalidUID when
// nothing was placed.
UID PlaceLoadedItem(IDataBase* db, IPlaceGun* gun, bool replace, UID target, UID parent,
                    const std::vector<PMPoint>& points)
{
    // Only the first loaded item is placed.
    const UIDRef item(db, gun->GetFirstPlaceGunItemUID());
    if (item.GetUID() == kInvalidUID)
        return kInvalidUID;
    // A target frame takes precedence: parent and points are looked at only when target is
    // kInvalidUID.
    if (target != kInvalidUID) {
        InterfacePtr<ICommand> place(CmdUtils::CreateCommand(kPlaceItemInGraphicFrameCmdBoss));
        InterfacePtr<IPlaceItemCmdData> data(place, IID_IPLACEITEMCMDDATA);
        if (!place || !data)
            return kInvalidUID;
        data->Set(item, target, replace);
        // A command that succeeds but lists no item counts as nothing placed.
        if (CmdUtils::ProcessCommand(place) != kSuccess || place->GetItemList().IsEmpty())
            return kInvalidUID;
        return place->GetItemList()[0];
    }
    // Placing at points needs a parent and at least two points; with fewer, nothing is placed.
    if (parent == kInvalidUID || points.size() < 2)
        return kInvalidUID;
    InterfacePtr<IPlaceBehavior> behavior(item, IID_IPLACEBEHAVIOR);
    InterfacePtr<IPlaceBehavior> parentBehavior(db, parent, IID_IPLACEBEHAVIOR);
    return behavior && parentBehavior ? behavior->ProcessPlace(parentBehavior, points) : kInvalidUID;
}

}  // namespace

// Imports the file into the document's place gun, places the loaded item from there, and then
// empties the gun, all in one command sequence. The caller gives either a target frame or a parent
// with points. The result is the placed item's UID, or kInvalidUID when a step failed.
UID OxDocument::PlaceFileInItem(IDataBase* db, const IDFile& file, UID target, UID parent,
                                const std::vector<PMPoint>& points)
{
    if (db == nullptr)
        return kInvalidUID;
    UID placed = kInvalidUID;
    ICommandSequence* sequence = CmdUtils::BeginCommandSequence();
    // The steps run in a lambda so that an early return leaves only the steps: the sequence begun
    // above is still ended below.
    [&] {
        InterfacePtr<ICommand> import(CmdUtils::CreateCommand(kImportAndLoadPlaceGunCmdBoss));
        InterfacePtr<IImportResourceCmdData> data(import, IID_IIMPORTRESOURCECMDDATA);
        InterfacePtr<ILinkManager> links(RootOf(db), IID_ILINKMANAGER);
        Utils<IURIUtils> uris;
        std::string uri;
        if (!import || !data || !links || !uris || !uris->FileToURI(file, uri))
            return;
        const UID resource = links->GetResourceForURI(uri, 0x101, true);
        if (resource == kInvalidUID)
            return;
        // The resource's state is brought up to date before the resource goes into the import
        // command.
        links->RefreshResourceState(resource);
        // These defaults stand when the file is placed at points, or when the target has no import
        // settings of its own.
        int16_t lineEnds = 1;
        int16_t spaces = 1;
        if (target != kInvalidUID)
            ReadTextImportSettings(db, target, lineEnds, spaces);
        data->Set(db, resource, target, lineEnds, spaces);
        if (CmdUtils::ProcessCommand(import) != kSuccess)
            return;
        InterfacePtr<IPlaceGun> gun(RootOf(db), IID_IPLACEGUN);
        // The replace flag is read from the import command after it has run, and a missing flag
        // counts as false.
        InterfacePtr<IBoolData> replace(import, IID_IBOOLDATA);
        if (!gun)
            return;
        placed = PlaceLoadedItem(db, gun, replace && replace->Get(), target, parent, points);
        // The gun is a single one on the document's root, so an item still in it after placing is
        // unloaded rather than left for the next placement.
        if (placed == kInvalidUID || !gun->IsLoaded())
            return;
        InterfacePtr<ICommand> unload(CmdUtils::CreateCommand(kUnloadPlaceGunCmdBoss));
        InterfacePtr<IUIDData> gunData(unload, IID_IUIDDATA);
        if (unload && gunData) {
            gunData->Set(RootOf(db));
            CmdUtils::ProcessCommand(unload);
        }
    }();
    // What succeeded is kept.
    ErrorUtils::PMSetGlobalErrorCode(kSuccess);
    // The host rolls back a sequence that ends while the global error is set, so the error is
    // cleared just before. The second clearing drops whatever the ending itself raised, and
    // callers judge by the returned UID alone.
    CmdUtils::EndCommandSequence(sequence);
    ErrorUtils::PMSetGlobalErrorCode(kSuccess);
    return placed;
}

// Replaces the content of this item with the file. A locked item is refused before anything
// changes. Embedding the link is an extra: when it is not possible the method still returns true,
// because the file has been placed.
bool OxPageItem::PlaceFile(const std::wstring& path, bool keepStyle, bool postLinkStep)
{
    if (GetLockState())
        return false;
    // The style must be read before placing, since it belongs to the text that is about to be
    // replaced.
    const UID style = keepStyle ? GetStartTextStyle() : kInvalidUID;
    // With the item itself as target, no parent and no points are needed.
    const UID placed = OxDocument::PlaceFileInItem(fRef.GetDataBase(), IDFile(path), fRef.GetUID(), kInvalidUID, {});
    if (placed == kInvalidUID)
        return false;
    if (keepStyle && style != kInvalidUID)
        ApplyStartTextStyle(style);
    if (postLinkStep) {
        Utils<ILinkFileUtils> files;
        Utils<ILinkFacade> facade;
        const UID link = files ? files->GetLinkOfItem(fRef) : kInvalidUID;
        const UIDList links(UIDRef(fRef.GetDataBase(), link));
        if (link != kInvalidUID && facade && facade->CanEmbedLinks(links))
            facade->EmbedLinks(links);
    }
    return true;
}

namespace {

// The steps that relinking and the link queries share: the item's one
// link and its resource. `failure` receives the text of the first step
// that failed.
struct ItemLink {
    // Walks from the item to its first child, the child's link and the link's resource, and stops
    // at the first step that fails. Members of later steps then stay unset, so users must check
    // IsComplete before they touch them.
    explicit ItemLink(const UIDRef& item)
    {
        IDataBase* db = item.GetDataBase();
        InterfacePtr<IHierarchy> hierarchy(item, IID_IHIERARCHY);
        if (!hierarchy) {
            failure = L"Invalid page item ref";
            return;
        }
        if (hierarchy->GetChildCount() == 0) {
            failure = L"Invalid page item child count";
            return;
        }
        child = hierarchy->GetChildUID(0);
        if (child == kInvalidUID || !InterfacePtr<IHierarchy>(db, child, IID_IHIERARCHY)) {
            failure = L"Invalid page item hierarchy";
            return;
        }
        manager = InterfacePtr<ILinkManager>(RootOf(db), IID_ILINKMANAGER);
        // The list stays empty without a link manager, so that case ends in the length test below
        // too. An item with no link and one with several both fail there.
        UIDList links(db);
        if (manager)
            manager->GetLinksOf(child, links);
        if (links.Length() != 1) {
            failure = L"Invalid page item link list";
            return;
        }
        linkUID = links[0];
        link = InterfacePtr<ILink>(db, linkUID, IID_ILINK);
        if (!link) {
            failure = L"Invalid page item link ref";
            return;
        }
        resource = InterfacePtr<ILinkResource>(manager->QueryResourceByUID(link->GetResource()));
        if (!resource)
            failure = L"Invalid page item link resource";
    }
    bool IsComplete() const { return failure == nullptr; }

    // Null means that every step succeeded. The texts are string literals, so the plain pointer
    // stays valid, and Relink passes them through TwTranslate.
    const wchar_t* failure = nullptr;
    UID child;
    UID linkUID;
    InterfacePtr<ILinkManager> manager;
    InterfacePtr<ILink> link;
    InterfacePtr<ILinkResource> resource;
};

}  // namespace

// With useAsIs, path is the new file itself; otherwise it is a folder in which a file with the old
// file's name is expected. The reason for a failure goes into fMessage, which stays empty when the
// host does not allow the relink or returns no new link.
bool OxPageItem::Relink(const std::wstring& path, bool useAsIs)
{
    fMessage.clear();
    // The lambda gives the many early returns one common exit, where the global error is cleared.
    const bool result = [&] {
        auto fail = [this](const wchar_t* text) {
            fMessage = TwTranslate(text);
            return false;
        };
        ItemLink found(fRef);
        if (!found.IsComplete())
            return fail(found.failure);
        IDataBase* db = fRef.GetDataBase();
        const std::string oldURI = found.resource->GetURI();
        Utils<IURIUtils> uris;
        std::string oldPath;
        if (uris)
            uris->URIToPath(oldURI, oldPath);
        std::wstring newPath = path;
        if (!useAsIs) {
            namespace fs = std::filesystem;
            // Only the file name of the old path is kept: an old file photos/cat.jpg and the
            // folder archive give archive/cat.jpg.
            const fs::path joined = fs::path(path) / fs::path(TwUTF8Conv::Wide(oldPath)).filename();
            // With an error code, exists reports an unreadable folder through the code instead of
            // throwing.
            std::error_code error;
            if (!fs::exists(joined, error) || error)
                return fail(L"File not found");
            newPath = joined.wstring();
        }
        Utils<ILinkFileUtils> files;
        std::string newURI;
        if (!files || !files->FileToURI(IDFile(newPath), newURI))
            return fail(L"Invalid file to resource id");
        // When the URI has not changed, the existing link is kept and only refreshed and updated
        // below.
        UID newLink = found.linkUID;
        Utils<ILinkFacade> facade;
        if (newURI != oldURI) {
            const UIDRef link(db, found.linkUID);
            if (!facade || !facade->CanRelinkLink(link))
                return false;
            // Reset so that the old link is not mistaken for the result: the value must now come
            // from RelinkLink.
            newLink = kInvalidUID;
            if (facade->RelinkLink(link, newURI, newLink) != kSuccess)
                return fail(L"Invalid page item relink");
        }
        if (newLink == kInvalidUID)
            return false;
        InterfacePtr<ILink> relinked(db, newLink, IID_ILINK);
        if (!relinked)
            return fail(L"Invalid page item new relink");
        // The refresh comes before the link's state is asked, so that the update decision rests on
        // the refreshed state.
        found.manager->RefreshResourceState(found.link->GetResource());
        if (relinked->GetLinkState() == ILink::kOutOfDate && facade)
            facade->UpdateLink(UIDRef(db, newLink), true);
        return true;
    }();
    // A failed relink is reported through the result and fMessage; a global error left set would
    // make the host's next commands fail.
    ErrorUtils::PMSetGlobalErrorCode(kSuccess);
    return result;
}

bool OxPageItem::HasLinkResource() const { return ItemLink(fRef).IsComplete(); }

bool OxPageItem::IsLinkUpToDate() const
{
    const ItemLink found(fRef);
    // An item without exactly one usable link counts as up to date, whereas the other link queries
    // answer false for it.
    if (!found.IsComplete())
        return true;
    // Both sides must agree: the resource is unmodified and the link itself is in its normal
    // state.
    return found.resource->GetModificationState() == 0 && found.link->GetLinkState() == ILink::kNormal;
}

bool OxPageItem::IsLinkFileTypeCode() const
{
    const ItemLink found(fRef);
    return found.IsComplete() && found.resource->GetFileTypeCode() == 286;
}

bool OxPageItem::IsLinkResourceState2() const
{
    const ItemLink found(fRef);
    return found.IsComplete() && found.resource->GetState() == 2;
}

// Unlike HasLinkResource, which is content with a complete link, this also asks that the resource
// can be reached now.
bool OxPageItem::HasAvailableLink() const
{
    const ItemLink found(fRef);
    return found.IsComplete() && found.resource->GetState() == ILinkResource::kAvailable;
}

// Gives an empty string whenever there is no outside file to name: no child, a child of another
// class than those listed, an embedded link, or an empty file.
std::wstring TwGetLinkedFileURI(const OxPageItem& item)
{
    const UIDRef child = item.GetFirstChildRef();
    IDataBase* db = child.GetDataBase();
    if (child == UIDRef::gNull || child.GetUID() == kInvalidUID)
        return std::wstring();
    const ClassID kinds[] = {ClassID(0x1702), ClassID(0x2501), ClassID(0x6601),
                             ClassID(0x6602), ClassID(0x6603), ClassID(0x660F)};
    const ClassID childClass = db->GetClass(child.GetUID());
    if (std::find(std::begin(kinds), std::end(kinds), childClass) == std::end(kinds))
        return std::wstring();
    Utils<ILinkFileUtils> files;
    IDFile file;
    // GetFileOfLink fills file, so it has to run before IsEmpty is asked.
    if (!files || !files->GetFileOfLink(child, file) || files->IsLinkEmbedded(child) || file.IsEmpty())
        return std::wstring();
    std::string uri;
    if (!files->FileToURI(file, uri))
        return std::wstring();
    return TwUTF8Conv::Wide(uri);
}
