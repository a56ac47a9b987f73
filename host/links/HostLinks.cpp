// Links of placed files and placing: link resources and links, the link
// manager, the link utilities and facade, file URIs, the place gun with
// its import, place and unload commands, and placing at points.

#include "HostImages.h"
#include "HostLinksPanel.h"
#include "HostTextImport.h"
#include "HostLayout.h"
#include "HostLayoutEdit.h"
#include "HostLayoutInternal.h"
#include "HostNotifications.h"
#include "HostUtils.h"
#include "IClipboard.h"
#include "ICommandData.h"
#include "IDocumentStructure.h"
#include "ILayout.h"
#include "ILinks.h"
#include "ITextModel.h"
#include "ImplementationRegistry.h"

#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <fstream>
#include <sstream>

using namespace HostInternal;

namespace HostInternal {
// Gives Resources() the implementation behind the plain bool and UID data interfaces of the
// commands, for which no class is written here.
ImplementationID DataImplementation(PMIID iid);
}

namespace {

// An object of this class carries only text and gets no link, so the place command tells it from a
// graphic by comparing the class.
inline constexpr ClassID kPlacedTextBoss{0x7F0192};  // text loaded into the place gun

// A file as it was when looked at: size and modification time; empty when
// missing.
struct Stamp {
    // The -1 marks a missing file, because 0 is a real size: an empty file still exists.
    int64_t size = -1;
    int64_t modified = 0;
    bool Exists() const { return size >= 0; }
    // Compares both fields, so two stamps of missing files are equal. Code that must tell "still
    // missing" from "unchanged" also has to look at Exists() or at the resource's state.
    friend bool operator==(const Stamp&, const Stamp&) = default;
};

// Takes only regular files: a directory, a failed stat or an empty path all give the empty stamp.
// The empty path matters because LinkResourceImpl::Path() returns one for a URI it cannot turn
// into a path.
Stamp StampOf(const std::string& path)
{
    struct stat info {};
    if (path.empty() || stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode))
        return Stamp{};
    // Seconds and nanoseconds are joined into one nanosecond count, so 2 s and 5 ns become
    // 2000000005. Two saves within the same second can then still differ where the file system
    // keeps fine times.
    return Stamp{static_cast<int64_t>(info.st_size),
                 static_cast<int64_t>(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec};
}

// Works in both directions, as the stream either writes the fields or fills them. The order, size
// before time, is part of the stored form of resources and links.
void XferStamp(IPMStream* stream, Stamp& stamp)
{
    stream->XferInt64(stamp.size);
    stream->XferInt64(stamp.modified);
}

// ---- URIs ----

bool Unreserved(unsigned char c) { return std::isalnum(c) || c == '-' || c == '.' || c == '_' || c == '~' || c == '/'; }

std::string PathToURI(const std::string& path)
{
    std::string uri = "file://";
    static const char* hex = "0123456789ABCDEF";
    // The bytes must be unsigned here: with a signed char, a byte above 127 would shift to a
    // negative index into the hex digits.
    for (unsigned char c : path) {
        if (Unreserved(c)) {
            uri += static_cast<char>(c);
        } else {
            uri += '%';
            // The high four bits come first: a space, 0x20, gives hex[2] and hex[0], so "%20".
            uri += hex[c >> 4];
            uri += hex[c & 15];
        }
    }
    return uri;
}

bool URIToFilePath(const std::string& uri, std::string& path)
{
    const std::string scheme = "file://";
    if (uri.compare(0, scheme.size(), scheme) != 0)
        return false;
    path.clear();
    for (size_t i = scheme.size(); i < uri.size(); ++i) {
        // An escape counts only when two hex digits really follow. A stray '%' or a cut-off "%4"
        // at the end is copied literally, which also keeps std::stoi from being handed text it
        // would throw on.
        if (uri[i] == '%' && i + 2 < uri.size() && std::isxdigit(static_cast<unsigned char>(uri[i + 1])) &&
            std::isxdigit(static_cast<unsigned char>(uri[i + 2]))) {
            path += static_cast<char>(std::stoi(uri.substr(i + 1, 2), nullptr, 16));
            // Skips the two digits; the loop's own step then passes the '%'.
            i += 2;
        } else {
            path += uri[i];
        }
    }
    return !path.empty() && path[0] == '/';
}

// Refuses an empty or relative path, since a file URI needs an absolute one. On failure the
// caller's uri is left untouched.
bool FileURI(const IDFile& file, std::string& uri)
{
    const std::string path = file.GetUTF8Path();
    if (path.empty() || path[0] != '/')
        return false;
    uri = PathToURI(path);
    return true;
}

// Judges by the extension alone, without opening the file and regardless of case, so "A.PDF" gives
// 2. The import command relies on two of these codes: 3 sends a file down the text route, and 2
// makes a PDF item instead of an image item.
int32_t FileTypeCode(const std::string& path)
{
    const auto dot = path.find_last_of('.');
    std::string extension = dot == std::string::npos ? std::string() : path.substr(dot + 1);
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return std::tolower(c); });
    if (extension == "eps")
        return 286;
    if (extension == "pdf")
        return 2;
    if (extension == "txt")
        return 3;
    // No dot, or nothing after the last dot, gives 0; an extension not named above gives 1.
    return extension.empty() ? 0 : 1;
}

// ---- Resources and links ----

class LinkResourceImpl final : public CPMUnknown<ILinkResource> {
public:
    using CPMUnknown::CPMUnknown;
    std::string GetURI() const override { return fURI; }
    State GetState() const override { return fState; }
    // Looks at the disk on each call, unlike GetState(), which returns what the last Refresh()
    // found. The result is 1 when the file differs from the recorded stamp, which includes a
    // resource that was never refreshed although its file exists.
    int32_t GetModificationState() const override { return StampOf(Path()) == fStamp ? 0 : 1; }
    int32_t GetFileTypeCode() const override { return FileTypeCode(Path()); }

    // Decodes the stored URI each time, so there is no second copy of the path to keep in step.
    // Gives an empty string when the URI is not a usable file URI.
    std::string Path() const
    {
        std::string path;
        return URIToFilePath(fURI, path) ? path : std::string();
    }
    const Stamp& GetStamp() const { return fStamp; }
    // Changes only the URI. State and stamp still describe the earlier look until Refresh() runs.
    void SetURI(const std::string& uri)
    {
        PreDirty();
        fURI = uri;
    }
    // Records how the file looks now. Links compare their own import stamp with the one kept here,
    // so this call is what makes a changed file show up as out of date. It modifies a persistent
    // object, so callers run it inside a transaction, as RefreshResourceState() does.
    void Refresh()
    {
        const Stamp now = StampOf(Path());
        const State state = now.Exists() ? kAvailable : kMissing;
        // Leaves before PreDirty() so that an unchanged file does not dirty the document. The
        // state is compared as well because a new resource with a missing file already has an
        // equal, empty stamp but must still move from kUnknown to kMissing.
        if (now == fStamp && state == fState)
            return;
        PreDirty();
        fStamp = now;
        fState = state;
    }
    // One routine for saving and loading; the order URI, state, stamp is the stored layout. The
    // URI travels as UTF-16, one unit per character, which loses nothing because URIs from
    // PathToURI are ASCII.
    void ReadWrite(IPMStream* stream, ImplementationID)
    {
        std::u16string uri(fURI.begin(), fURI.end());
        if (stream->IsWriting()) {
            uri = std::u16string(fURI.begin(), fURI.end());
        }
        stream->XferUTF16(uri);
        if (stream->IsReading())
            fURI = std::string(uri.begin(), uri.end());
        // The enum goes through a 32-bit integer, which fixes its width in the stream.
        int32_t state = fState;
        stream->XferInt32(state);
        fState = static_cast<State>(state);
        XferStamp(stream, fStamp);
    }

private:
    std::string fURI;  // ASCII: file URIs are percent-encoded
    State fState = kUnknown;
    Stamp fStamp;
};

// Reaches the concrete class behind the interface, for setters and stamps that ILinkResource does
// not offer. Null when the UID has no such interface or another class implements it, so callers
// check the result unless they have just made the object.
LinkResourceImpl* ResourceImpl(IDataBase* db, UID resource)
{
    InterfacePtr<ILinkResource> found(db, resource, IID_ILINKRESOURCE);
    return dynamic_cast<LinkResourceImpl*>(found.get());
}

// A placed graphic's link (on the graphic itself): its resource, the file's
// stamp when the content was imported, and whether it is embedded.
class LinkImpl final : public CPMUnknown<ILink>, public HostUIDHolder {
public:
    using CPMUnknown::CPMUnknown;
    UID GetResource() const override { return fResource; }
    // The link is an interface of the graphic, so the UID of the link and that of the linked
    // object are the same. The facade and the panel use one UID for both.
    UID GetObject() const override { return ::GetUIDRef(this).GetUID(); }
    // Compares two recorded stamps and does not touch the disk: the one from the import and the
    // one in the resource. A file changed since then still reads as kNormal until the resource is
    // refreshed. A resource that cannot be found, or whose file was found missing after an import,
    // gives kOutOfDate.
    LinkState GetLinkState() const override
    {
        const LinkResourceImpl* resource = ResourceImpl(::GetDataBase(this), fResource);
        return resource != nullptr && resource->GetStamp() == fImported ? kNormal : kOutOfDate;
    }
    bool IsEmbedded() const override { return fEmbedded; }

    // Resource and stamp change together, because a stamp means something only for the file it was
    // taken from. The embedded flag is left alone.
    void Set(UID resource, const Stamp& imported)
    {
        PreDirty();
        fResource = resource;
        fImported = imported;
    }
    void SetEmbedded(bool embedded)
    {
        PreDirty();
        fEmbedded = embedded;
    }
    // The invalid UID stands for "no link" and is kept as it is instead of being looked up in the
    // map.
    void RemapUIDs(const UIDMap& map) override { fResource = fResource == kInvalidUID ? kInvalidUID : map(fResource); }
    void ReadWrite(IPMStream* stream, ImplementationID)
    {
        XferUID(stream, fResource);
        XferStamp(stream, fImported);
        stream->XferBool(fEmbedded);
    }

private:
    UID fResource;
    Stamp fImported;
    bool fEmbedded = false;
};

// The common test for "is this linked". A graphic can carry the ILink interface without having a
// resource yet, so the interface alone is not enough; such an object gives null here, like one
// with no link at all.
LinkImpl* LinkOf(IDataBase* db, UID object)
{
    InterfacePtr<ILink> link(db, object, IID_ILINK);
    auto* impl = dynamic_cast<LinkImpl*>(link.get());
    return impl != nullptr && impl->GetResource() != kInvalidUID ? impl : nullptr;
}

// The document's resources, in order of creation.
class LinkManagerImpl final : public CPMUnknown<ILinkManager>, public HostUIDHolder {
public:
    using CPMUnknown::CPMUnknown;
    // Appends the object's own UID, since a graphic is its own link. The list is added to, not
    // cleared first.
    void GetLinksOf(UID object, UIDList& links) const override
    {
        if (LinkOf(::GetDataBase(this), object) != nullptr)
            links.Append(object);
    }
    // Answers only for resources this manager lists, even if the UID names a valid object in the
    // database.
    ILinkResource* QueryResourceByUID(UID resource) const override
    {
        if (std::find(fResources.begin(), fResources.end(), resource) == fResources.end())
            return nullptr;
        InterfacePtr<ILinkResource> found(::GetDataBase(this), resource, IID_ILINKRESOURCE);
        // forget() hands the reference over to the caller, who then has to release it.
        return found.forget();
    }
    UID GetResourceForURI(const std::string& uri, int32_t, bool create) override
    {
        IDataBase* db = ::GetDataBase(this);
        for (UID resource : fResources) {
            const LinkResourceImpl* found = ResourceImpl(db, resource);
            if (found != nullptr && found->GetURI() == uri)
                return resource;
        }
        if (!create || uri.empty())
            return kInvalidUID;
        // Making the object and listing it belong to one transaction. The new resource has state
        // kUnknown and an empty stamp until someone refreshes it.
        return InTransaction(db, [&] {
            const UID resource = db->NewUID(kLinkResourceBoss);
            ResourceImpl(db, resource)->SetURI(uri);
            PreDirty();
            fResources.push_back(resource);
            return resource;
        });
    }
    // An unknown resource is passed over silently. The transaction is opened even if Refresh()
    // then finds nothing to change.
    void RefreshResourceState(UID resource) override
    {
        IDataBase* db = ::GetDataBase(this);
        if (LinkResourceImpl* found = ResourceImpl(db, resource))
            InTransaction(db, [&] {
                found->Refresh();
                return true;
            });
    }
    void RemapUIDs(const UIDMap& map) override { RemapList(fResources, map); }
    void ReadWrite(IPMStream* stream, ImplementationID) { XferUIDVector(stream, fResources); }

private:
    std::vector<UID> fResources;
};

// The manager sits on the document's root object. A null database gives an empty pointer, so
// callers need only one check.
InterfacePtr<ILinkManager> ManagerOf(IDataBase* db)
{
    return db != nullptr ? InterfacePtr<ILinkManager>(RootRef(db), IID_ILINKMANAGER) : InterfacePtr<ILinkManager>();
}

// Reads the resource's file into the graphic: pixels and link.
bool ImportInto(IDataBase* db, UID graphic, UID resource, std::string& reason)
{
    LinkResourceImpl* found = ResourceImpl(db, resource);
    if (found == nullptr) {
        reason = "no such resource";
        return false;
    }
    // The stamp is taken before the pixels are read. If the file is rewritten in between, the link
    // keeps the older stamp, and the next refresh reports it as out of date instead of hiding the
    // change.
    found->Refresh();
    HostPixels pixels;
    if (!HostReadPixels(found->Path(), pixels, reason) || !HostSetPlacedPixels(db, graphic, pixels))
        return false;
    InterfacePtr<IPlacedFileData> file(db, graphic, IID_IPLACEDFILEDATA);
    if (file)
        file->SetPath(PMString(HostWideFromUTF8(found->Path()), PMString::kDontTranslateDuringCall));
    // Asks for the interface directly and not through LinkOf(), which would turn away a graphic
    // that has no resource yet.
    if (LinkImpl* link = dynamic_cast<LinkImpl*>(InterfacePtr<ILink>(db, graphic, IID_ILINK).get()))
        link->Set(resource, found->GetStamp());
    return true;
}

// ---- Utilities ----

class LinkFileUtilsImpl final : public CPMUnknown<ILinkFileUtils> {
public:
    using CPMUnknown::CPMUnknown;
    bool FileToURI(const IDFile& file, std::string& uri) const override { return FileURI(file, uri); }
    // Gives the path recorded in the resource, without checking that the file is still there. The
    // file argument is set only when the result is true.
    bool GetFileOfLink(const UIDRef& object, IDFile& file) const override
    {
        const LinkImpl* link = LinkOf(object.GetDataBase(), object.GetUID());
        const LinkResourceImpl* resource = link != nullptr ? ResourceImpl(object.GetDataBase(), link->GetResource())
                                                           : nullptr;
        if (resource == nullptr)
            return false;
        file = IDFile(HostWideFromUTF8(resource->Path()));
        return true;
    }
    bool IsLinkEmbedded(const UIDRef& object) const override
    {
        const LinkImpl* link = LinkOf(object.GetDataBase(), object.GetUID());
        return link != nullptr && link->IsEmbedded();
    }
    // Lets callers pass either the graphic or the frame around it: first the item itself is tried,
    // then its first child. Later children are not searched, so a group whose second member is
    // linked gives kInvalidUID.
    UID GetLinkOfItem(const UIDRef& item) const override
    {
        IDataBase* db = item.GetDataBase();
        if (LinkOf(db, item.GetUID()) != nullptr)
            return item.GetUID();
        const auto children = db != nullptr ? Children(db, item.GetUID()) : std::vector<UID>();
        return !children.empty() && LinkOf(db, children.front()) != nullptr ? children.front() : kInvalidUID;
    }
};

// The responders of the link signal hear of the link's new state.
void SignalLinkChanged(IDataBase* db, UID link)
{
    InterfacePtr<ICommand> command(CmdUtils::CreateCommand(kUpdateLinksCmdBoss));
    if (!command)
        return;
    command->SetItemList(UIDList(UIDRef(db, link)));
    HostSignal signal{kLinksChangedSignal, UIDRef::gNull, "", UIDRef::gNull, UIDList()};
    signal.command = command.get();
    signal.database = db;
    HostFireSignal(signal);
}

class LinkFacadeImpl final : public CPMUnknown<ILinkFacade> {
public:
    using CPMUnknown::CPMUnknown;
    // An embedded link is refused, as is an object that has no link.
    bool CanRelinkLink(const UIDRef& link) const override
    {
        const LinkImpl* found = LinkOf(link.GetDataBase(), link.GetUID());
        return found != nullptr && !found->IsEmbedded();
    }
    // The link lives on the graphic and stays there, so newLink is the UID that was passed in, or
    // kInvalidUID on failure. Only its resource changes. The signal follows after the edit has
    // ended, so responders see the finished state.
    ErrorCode RelinkLink(const UIDRef& link, const std::string& uri, UID& newLink) const override
    {
        IDataBase* db = link.GetDataBase();
        InterfacePtr<ILinkManager> manager(ManagerOf(db));
        if (!CanRelinkLink(link) || !manager)
            return Fail("the link cannot be relinked");
        const ErrorCode result = RunEdit(db, PMString("Relink"), [&] {
            std::string reason;
            const UID resource = manager->GetResourceForURI(uri, 0x101, true);
            // The order counts: the import needs a valid resource, and an empty URI already fails
            // in GetResourceForURI. In that case the reason is still empty.
            if (resource == kInvalidUID || !ImportInto(db, link.GetUID(), resource, reason)) {
                Fail("the file cannot be placed: " + reason);
                return false;
            }
            return true;
        });
        newLink = result == kSuccess ? link.GetUID() : kInvalidUID;
        if (result == kSuccess)
            SignalLinkChanged(db, link.GetUID());
        return result;
    }
    // Without force, a link whose stamps agree is left alone and counts as success, with no
    // signal. As the state does not look at the disk, a caller who wants changes noticed refreshes
    // the resource first. With force the file is read again in any case.
    ErrorCode UpdateLink(const UIDRef& link, bool force) const override
    {
        IDataBase* db = link.GetDataBase();
        LinkImpl* found = LinkOf(db, link.GetUID());
        if (found == nullptr)
            return Fail("no such link");
        if (!force && found->GetLinkState() == ILink::kNormal)
            return kSuccess;
        const ErrorCode result = RunEdit(db, PMString("Update Link"), [&] {
            std::string reason;
            if (!ImportInto(db, link.GetUID(), found->GetResource(), reason)) {
                Fail("the file cannot be read again: " + reason);
                return false;
            }
            return true;
        });
        if (result == kSuccess)
            SignalLinkChanged(db, link.GetUID());
        return result;
    }
    // All or nothing: one unlinked or already embedded entry refuses the whole list, and so does
    // an empty list.
    bool CanEmbedLinks(const UIDList& links) const override
    {
        for (UID link : links) {
            const LinkImpl* found = LinkOf(links.GetDataBase(), link);
            if (found == nullptr || found->IsEmbedded())
                return false;
        }
        return !links.IsEmpty();
    }
    ErrorCode EmbedLinks(const UIDList& links) const override
    {
        if (!CanEmbedLinks(links))
            return Fail("the links cannot be embedded");
        return RunEdit(links.GetDataBase(), PMString("Embed Link"), [&] {
            for (UID link : links)
                LinkOf(links.GetDataBase(), link)->SetEmbedded(true);
            return true;
        });
    }
};

class URIUtilsImpl final : public CPMUnknown<IURIUtils> {
public:
    using CPMUnknown::CPMUnknown;
    bool FileToURI(const IDFile& file, std::string& uri) const override { return FileURI(file, uri); }
    bool URIToPath(const std::string& uri, std::string& path) const override { return URIToFilePath(uri, path); }
};

// ---- The place gun ----

// What the gun holds: an object made by the import, not yet placed. Kept in
// memory only.
class PlaceGunImpl final : public CPMUnknown<IPlaceGun> {
public:
    using CPMUnknown::CPMUnknown;
    UID GetFirstPlaceGunItemUID() const override { return IsLoaded() ? fItem : kInvalidUID; }
    bool IsLoaded() const override
    {
        IDataBase* db = ::GetDataBase(this);
        return fItem != kInvalidUID && db != nullptr && db->IsValidUID(fItem);
    }
    // Only swaps the reference. Whoever calls this decides first whether the former item has to be
    // deleted.
    void Load(UID item) { fItem = item; }

private:
    UID fItem;
};

PlaceGunImpl* GunOf(IDataBase* db)
{
    InterfacePtr<IPlaceGun> gun(RootRef(db), IID_IPLACEGUN);
    return dynamic_cast<PlaceGunImpl*>(gun.get());
}

// The input of the import command. The resource says what to read; the target is used only to
// answer whether something would be replaced. The two text settings matter only for text files,
// where any value but 0 turns the option on.
class ImportResourceCmdDataImpl final : public CPMUnknown<IImportResourceCmdData> {
public:
    using CPMUnknown::CPMUnknown;
    void Set(IDataBase* db, UID resource, UID target, int16_t lineEnds, int16_t spaces) override
    {
        fDataBase = db;
        fResource = resource;
        fTarget = target;
        fLineEnds = lineEnds;
        fSpaces = spaces;
    }
    IDataBase* GetDataBase() const override { return fDataBase; }
    UID GetResource() const override { return fResource; }
    UID GetTarget() const override { return fTarget; }
    int16_t GetLineEnds() const override { return fLineEnds; }
    int16_t GetSpaces() const override { return fSpaces; }

private:
    IDataBase* fDataBase = nullptr;
    UID fResource;
    UID fTarget;
    int16_t fLineEnds = 1;
    int16_t fSpaces = 1;
};

// A text frame column's text-import settings.
class TextImportSettingsImpl final : public CPMUnknown<ITextImportSettings> {
public:
    using CPMUnknown::CPMUnknown;
    int16_t GetLineEnds() const override { return fLineEnds; }
    int16_t GetSpaces() const override { return fSpaces; }
    void Set(int16_t lineEnds, int16_t spaces) override
    {
        PreDirty();
        fLineEnds = lineEnds;
        fSpaces = spaces;
    }
    void ReadWrite(IPMStream* stream, ImplementationID)
    {
        // Line ends come before spaces in the stream; both directions use this order.
        XferValue(stream, fLineEnds);
        XferValue(stream, fSpaces);
    }

private:
    int16_t fLineEnds = 1;
    int16_t fSpaces = 1;
};

class PlaceItemCmdDataImpl final : public CPMUnknown<IPlaceItemCmdData> {
public:
    using CPMUnknown::CPMUnknown;
    void Set(const UIDRef& item, UID frame, bool replace) override
    {
        fItem = item;
        fFrame = frame;
        fReplace = replace;
    }
    UIDRef GetItem() const override { return fItem; }
    UID GetFrame() const override { return fFrame; }
    bool GetReplace() const override { return fReplace; }

private:
    UIDRef fItem;
    UID fFrame;
    bool fReplace = false;
};

// The text a text file loaded into the gun holds.
class PlacedTextImpl final : public CPMUnknown<IPlacedFileData> {
public:
    using CPMUnknown::CPMUnknown;
    PMString GetPath() const override { return fText; }
    void SetPath(const PMString& text) override { fText = text; }

private:
    PMString fText;
};

// Opened as binary so that the line ends reach HostImportPlainText() as they are in the file,
// where the settings decide what becomes of them. The text argument is set only on success.
bool ReadText(const std::string& path, const IImportResourceCmdData* data, std::wstring& text)
{
    std::ifstream file(path, std::ios::binary);
    if (!file)
        return false;
    std::ostringstream bytes;
    bytes << file.rdbuf();
    // Tests the file and not the string stream: for an empty file the copy sets the fail bit on
    // the string stream, yet that is a valid import of empty text.
    if (file.bad())
        return false;
    HostTextImportSettings settings;
    settings.paragraphPerLine = data->GetLineEnds() != 0;
    settings.keepSpaces = data->GetSpaces() != 0;
    text = HostImportPlainText(bytes.str(), settings);
    return true;
}

// Points the loaded graphic at its own size: the pixels at their resolution.
void SizeGraphic(IDataBase* db, UID graphic, const HostPixels& pixels, const PMPoint& at)
{
    InterfacePtr<IGeometry> geometry(db, graphic, IID_IGEOMETRY);
    const double width = pixels.width * 72.0 * 65536.0 / std::max<double>(pixels.xResolution, 1);
    const double height = pixels.height * 72.0 * 65536.0 / std::max<double>(pixels.yResolution, 1);
    if (geometry)
        geometry->SetPathBoundingBox(PMRect(at.X(), at.Y(), at.X() + width, at.Y() + height));
}

// Turns a link resource into an object without a parent and puts it into the document's gun. The
// file is read before any object is made, so a failed read leaves the former load in place.
// Placing is a separate step, done by PlaceItemInGraphicFrameCmd or by ProcessPlace().
class ImportAndLoadPlaceGunCmd final : public Command {
public:
    using Command::Command;
    void Do() override
    {
        InterfacePtr<IImportResourceCmdData> data(this, IID_IIMPORTRESOURCECMDDATA);
        InterfacePtr<IBoolData> replace(this, IID_IBOOLDATA);
        IDataBase* db = data ? data->GetDataBase() : nullptr;
        PlaceGunImpl* gun = db != nullptr ? GunOf(db) : nullptr;
        // Each step depends on the one before, so one null check at the end covers missing data,
        // database, gun and resource.
        LinkResourceImpl* resource = gun != nullptr ? ResourceImpl(db, data->GetResource()) : nullptr;
        if (resource == nullptr) {
            Fail("nothing to import");
            return;
        }
        const std::string path = resource->Path();
        UID item;
        if (FileTypeCode(path) == 3) {
            std::wstring text;
            if (!ReadText(path, data, text)) {
                Fail("the file cannot be read: " + path);
                return;
            }
            item = db->NewUID(kPlacedTextBoss);
            InterfacePtr<IPlacedFileData> holder(db, item, IID_IPLACEDFILEDATA);
            holder->SetPath(PMString(text, PMString::kDontTranslateDuringCall));
        } else {
            std::string reason;
            HostPixels pixels;
            if (!HostReadPixels(path, pixels, reason)) {
                Fail("the file cannot be read: " + reason);
                return;
            }
            item = db->NewUID(FileTypeCode(path) == 2 ? kPlacedPDFItemBoss : kImageItemBoss);
            HostSetPlacedPixels(db, item, pixels);
            // Starts at the origin; only the size counts now, as placing moves the graphic to the
            // frame's corner.
            SizeGraphic(db, item, pixels, PMPoint(0, 0));
            InterfacePtr<IPlacedFileData> file(db, item, IID_IPLACEDFILEDATA);
            file->SetPath(PMString(HostWideFromUTF8(path), PMString::kDontTranslateDuringCall));
            resource->Refresh();
            dynamic_cast<LinkImpl*>(InterfacePtr<ILink>(db, item, IID_ILINK).get())
                ->Set(data->GetResource(), resource->GetStamp());
        }
        // A previous load goes.
        if (gun->IsLoaded() && Parent(db, gun->GetFirstPlaceGunItemUID()) == kInvalidUID)
            DeleteTree(db, gun->GetFirstPlaceGunItemUID());
        gun->Load(item);
        // Reports back through the command's bool whether the target frame already has content
        // that placing would replace. No target gives false.
        if (replace)
            replace->Set(data->GetTarget() != kInvalidUID && !Children(db, data->GetTarget()).empty());
    }
};

// The story a text frame shows.
UID StoryOfFrame(IDataBase* db, UID frame) { return HostLayout::GetStoryOfFrame(db, frame); }

// Puts a loaded object into an existing frame. Text and graphics part early: text is copied into
// the frame's story and its carrier deleted, while a graphic becomes the frame's child itself.
class PlaceItemInGraphicFrameCmd final : public Command {
public:
    using Command::Command;
    void Do() override
    {
        InterfacePtr<IPlaceItemCmdData> data(this, IID_IPLACEITEMCMDDATA);
        const UIDRef item = data ? data->GetItem() : UIDRef::gNull;
        IDataBase* db = item.GetDataBase();
        const UID frame = data ? data->GetFrame() : kInvalidUID;
        InterfacePtr<IGraphicFrameData> frameData(db, frame, IID_IGRAPHICFRAMEDATA);
        if (db == nullptr || !db->IsValidUID(item.GetUID()) || !frameData) {
            Fail("nothing to place, or no frame to place it in");
            return;
        }
        if (db->GetClass(item.GetUID()) == kPlacedTextBoss) {
            PlaceText(db, item.GetUID(), frame);
            return;
        }
        if (frameData->GetTextContentUID() != kInvalidUID) {
            Fail("a graphic cannot be placed into a text frame");
            return;
        }
        // The frame's former content goes first, so the new graphic ends up as the only child.
        // Each child is detached before its tree is deleted.
        for (UID child : Children(db, frame)) {
            Detach(db, child);
            DeleteTree(db, child);
        }
        InterfacePtr<IGeometry> frameGeometry(db, frame, IID_IGEOMETRY);
        const PMRect bounds = frameGeometry->GetPathBoundingBox();
        InterfacePtr<IGeometry> geometry(db, item.GetUID(), IID_IGEOMETRY);
        const PMRect size = geometry->GetPathBoundingBox();
        // Moves the graphic to the frame's top left corner at its own size, without scaling. With
        // a frame from (10, 20) to (110, 120) and a graphic of 144 by 72, the graphic's box
        // becomes (10, 20) to (154, 92) and reaches beyond the frame's right edge.
        geometry->SetPathBoundingBox(
            PMRect(bounds.Left(), bounds.Top(), bounds.Left() + size.Width(), bounds.Top() + size.Height()));
        Attach(db, frame, item.GetUID());
        frameData->SetFrameKind(IGraphicFrameData::kGraphicFrame);
        // The item list names the graphic, where PlaceText() names the story.
        SetItemList(UIDList(item));
    }

private:
    void PlaceText(IDataBase* db, UID item, UID frame)
    {
        const UID story = StoryOfFrame(db, frame);
        InterfacePtr<ITextModel> text(db, story, IID_ITEXTMODEL);
        InterfacePtr<IPlacedFileData> holder(db, item, IID_IPLACEDFILEDATA);
        if (!text || !holder) {
            Fail("text can only be placed into a text frame");
            return;
        }
        const std::wstring placed = holder->GetPath().GetWideString();
        // The last character of the story stays: at a total length of 6, characters 0 to 4 are
        // deleted. The new text then goes in front of it, so the story is never emptied
        // completely.
        if (text->TotalLength() > 1)
            text->Delete(0, text->TotalLength() - 1);
        if (!placed.empty())
            text->Insert(0, placed);
        // The text has been copied, so its carrier is no longer needed. With its UID invalid, the
        // gun counts as empty from here on.
        DeleteTree(db, item);
        SetItemList(UIDList(UIDRef(db, story)));
    }
};

// Empties the gun. An empty gun is no error: its first item is then kInvalidUID and nothing is
// deleted. A graphic that already has a parent stays where it was placed, and only the gun's
// reference to it is dropped.
class UnloadPlaceGunCmd final : public Command {
public:
    using Command::Command;
    void Do() override
    {
        InterfacePtr<IUIDData> data(this, IID_IUIDDATA);
        IDataBase* db = data ? data->GetRef().GetDataBase() : nullptr;
        PlaceGunImpl* gun = db != nullptr ? GunOf(db) : nullptr;
        if (gun == nullptr) {
            Fail("no place gun");
            return;
        }
        // What was never placed goes with the load.
        const UID item = gun->GetFirstPlaceGunItemUID();
        if (item != kInvalidUID && Parent(db, item) == kInvalidUID && db->GetClass(item) != kPlacedTextBoss)
            DeleteTree(db, item);
        gun->Load(kInvalidUID);
    }
};

// Placing the loaded graphic in a new frame spanned by two points inside a
// parent (a spread layer or group).
class PlaceBehaviorImpl final : public CPMUnknown<IPlaceBehavior> {
public:
    using CPMUnknown::CPMUnknown;
    // Called on the graphic, with the future parent passed as an interface of the same kind. Both
    // must be in one database, the graphic must be an image item and the parent must be able to
    // hold items; otherwise the result is kInvalidUID. The result is the new frame, not the
    // graphic.
    UID ProcessPlace(IPlaceBehavior* parent, const std::vector<PMPoint>& points) override
    {
        const UIDRef self = ::GetUIDRef(this);
        const UIDRef target = ::GetUIDRef(parent);
        IDataBase* db = self.GetDataBase();
        if (parent == nullptr || points.size() < 2 || target.GetDataBase() != db || !IsA(db, self.GetUID(), kImageItemBoss) ||
            !IsItemParent(db, target.GetUID()))
            return kInvalidUID;
        UID frame;
        RunEdit(db, PMString("Place"), [&] {
            // The two points may be any opposite corners: (50, 80) and (10, 20) give the box (10,
            // 20) to (50, 80). Further points are ignored.
            const PMRect bounds(std::min(points[0].X(), points[1].X()), std::min(points[0].Y(), points[1].Y()),
                                std::max(points[0].X(), points[1].X()), std::max(points[0].Y(), points[1].Y()));
            frame = NewFrameObject(db, target.GetUID(), bounds, IGraphicFrameData::kGraphicFrame);
            InterfacePtr<IGeometry> geometry(db, self.GetUID(), IID_IGEOMETRY);
            const PMRect size = geometry->GetPathBoundingBox();
            // As in the place command, the graphic keeps its size and only moves to the frame's
            // corner; the frame's box does not change it.
            geometry->SetPathBoundingBox(PMRect(bounds.Left(), bounds.Top(), bounds.Left() + size.Width(),
                                                bounds.Top() + size.Height()));
            Attach(db, frame, self.GetUID());
            return true;
        });
        return frame;
    }
};

// The panel's selection: one document's links.
struct LinksPanelSelection {
    IDataBase* document = nullptr;
    std::vector<UID> links;
};

LinksPanelSelection& PanelSelection()
{
    static LinksPanelSelection selection;
    return selection;
}

// Walks the page tree depth first, giving a node's own row before those of its children. An object
// waiting in the gun has no parent and so is not reached.
void CollectLinks(IDataBase* db, UID node, std::vector<HostLinkRow>& rows)
{
    if (const LinkImpl* link = LinkOf(db, node)) {
        HostLinkRow row;
        row.link = node;
        // If the resource cannot be found, the link still gets a row, with an empty name and the
        // row's default for missing.
        if (const LinkResourceImpl* resource = ResourceImpl(db, link->GetResource())) {
            const std::string path = resource->Path();
            // Takes what follows the last slash: "/a/b.png" has it at 2, so the name starts at 3
            // and is "b.png".
            row.fileName = path.substr(path.find_last_of('/') == std::string::npos ? 0 : path.find_last_of('/') + 1);
            // Uses the state of the last refresh and does not look at the disk.
            row.missing = resource->GetState() == ILinkResource::kMissing;
        }
        rows.push_back(row);
    }
    for (UID child : Children(db, node))
        CollectLinks(db, child, rows);
}

// The front document's links selected in the panel.
class LinksPanelUtilsImpl final : public CPMUnknown<ILinksPanelUtils> {
public:
    using CPMUnknown::CPMUnknown;
    // With no front document the database is null, for which HostGetLinksPanelSelection() returns
    // nothing, so the list is empty.
    UIDList GetSelectedLinks() const override
    {
        IDataBase* front = FrontDataBase();
        UIDList links(front);
        for (UID link : HostGetLinksPanelSelection(front))
            links.Append(link);
        return links;
    }

private:
    static IDataBase* FrontDataBase()
    {
        IActiveContext* context = GetActiveContext();
        IPMUnknown* document = context != nullptr ? context->GetContextDocument() : nullptr;
        return document != nullptr ? ::GetDataBase(document) : nullptr;
    }
};

// The values count up from the first, so kLinkImpl is 0x7F06B1. Inserting an entry in the middle
// shifts the ids of all that follow; a new one goes at the end.
enum : uint32_t {
    kLinkResourceImpl = 0x7F06B0,
    kLinkImpl,
    kLinkManagerImpl,
    kLinkFileUtilsImpl,
    kLinkFacadeImpl,
    kURIUtilsImpl,
    kPlaceGunImpl,
    kImportResourceCmdDataImpl,
    kPlaceItemCmdDataImpl,
    kPlacedTextImpl,
    kImportAndLoadPlaceGunCmdImpl,
    kPlaceItemInGraphicFrameCmdImpl,
    kUnloadPlaceGunCmdImpl,
    kPlaceBehaviorImpl,
    kTextImportSettingsImpl,
    kLinksPanelUtilsImpl,
};

template <class Impl, ImplKind kind = ImplKind::kPlain>
constexpr ImplementationRecord Record(uint32_t id, const char* name)
{
    return MakeImplementationRecord<Impl, kind>(id, name);
}

// Ties each id to its class. The kind has to match the class: those with a ReadWrite are marked
// kPersistent, the others stay plain. A class that Resources() names by id needs its record here
// too.
const ImplementationRecord kRecords[] = {
    Record<LinkResourceImpl, ImplKind::kPersistent>(kLinkResourceImpl, "LinkResourceImpl"),
    Record<LinkImpl, ImplKind::kPersistent>(kLinkImpl, "LinkImpl"),
    Record<LinkManagerImpl, ImplKind::kPersistent>(kLinkManagerImpl, "LinkManagerImpl"),
    Record<LinkFileUtilsImpl>(kLinkFileUtilsImpl, "LinkFileUtilsImpl"),
    Record<LinkFacadeImpl>(kLinkFacadeImpl, "LinkFacadeImpl"),
    Record<URIUtilsImpl>(kURIUtilsImpl, "URIUtilsImpl"),
    Record<PlaceGunImpl>(kPlaceGunImpl, "PlaceGunImpl"),
    Record<ImportResourceCmdDataImpl>(kImportResourceCmdDataImpl, "ImportResourceCmdDataImpl"),
    Record<PlaceItemCmdDataImpl>(kPlaceItemCmdDataImpl, "PlaceItemCmdDataImpl"),
    Record<PlacedTextImpl>(kPlacedTextImpl, "PlacedTextImpl"),
    Record<ImportAndLoadPlaceGunCmd>(kImportAndLoadPlaceGunCmdImpl, "ImportAndLoadPlaceGunCmd"),
    Record<PlaceItemInGraphicFrameCmd>(kPlaceItemInGraphicFrameCmdImpl, "PlaceItemInGraphicFrameCmd"),
    Record<UnloadPlaceGunCmd>(kUnloadPlaceGunCmdImpl, "UnloadPlaceGunCmd"),
    Record<PlaceBehaviorImpl>(kPlaceBehaviorImpl, "PlaceBehaviorImpl"),
    Record<TextImportSettingsImpl, ImplKind::kPersistent>(kTextImportSettingsImpl, "TextImportSettingsImpl"),
    Record<LinksPanelUtilsImpl>(kLinksPanelUtilsImpl, "LinksPanelUtilsImpl"),
};

BossInterface I(PMIID iid, uint32_t impl) { return {iid, ImplementationID(impl)}; }

// Describes what is registered in two lists: new classes with their interfaces, then interfaces
// added to classes that exist already. The description is built on the first call and kept for
// later ones.
const PluginResources& Resources()
{
    // Spread layers and groups get the same implementation as images because ProcessPlace() takes
    // its parent as an IPlaceBehavior. There it serves only to name the parent object.
    const BossInterface placeBehavior = I(IID_IPLACEBEHAVIOR, kPlaceBehaviorImpl);
    static const PluginResources resources{
        kHostPluginID,
        "ArdoHost",
        {
            {kLinkResourceBoss, kInvalidClass, {I(IID_ILINKRESOURCE, kLinkResourceImpl)}, "kLinkResourceBoss"},
            {kPlacedTextBoss, kInvalidClass, {I(IID_IPLACEDFILEDATA, kPlacedTextImpl)}, "kPlacedTextBoss"},
            {kImportAndLoadPlaceGunCmdBoss,
             kInvalidClass,
             {I(IID_ICOMMAND, kImportAndLoadPlaceGunCmdImpl), I(IID_IIMPORTRESOURCECMDDATA, kImportResourceCmdDataImpl),
              {IID_IBOOLDATA, DataImplementation(IID_IBOOLDATA)}},
             "kImportAndLoadPlaceGunCmdBoss"},
            {kPlaceItemInGraphicFrameCmdBoss,
             kInvalidClass,
             {I(IID_ICOMMAND, kPlaceItemInGraphicFrameCmdImpl), I(IID_IPLACEITEMCMDDATA, kPlaceItemCmdDataImpl)},
             "kPlaceItemInGraphicFrameCmdBoss"},
            {kUnloadPlaceGunCmdBoss,
             kInvalidClass,
             {I(IID_ICOMMAND, kUnloadPlaceGunCmdImpl), {IID_IUIDDATA, DataImplementation(IID_IUIDDATA)}},
             "kUnloadPlaceGunCmdBoss"},
        },
        {
            {kDocBoss, {I(IID_ILINKMANAGER, kLinkManagerImpl), I(IID_IPLACEGUN, kPlaceGunImpl)}},
            {kImageItemBoss, {I(IID_ILINK, kLinkImpl), placeBehavior}},
            {kSpreadLayerBoss, {placeBehavior}},
            {kGroupItemBoss, {placeBehavior}},
            {kFrameItemBoss, {I(IID_ITEXTIMPORTSETTINGS, kTextImportSettingsImpl)}},
            {kUtilsBoss,
             {I(IID_ILINKFILEUTILS, kLinkFileUtilsImpl), I(IID_ILINKFACADE, kLinkFacadeImpl),
              I(IID_IURIUTILS, kURIUtilsImpl), I(IID_ILINKSPANELUTILS, kLinksPanelUtilsImpl)}},
        }};
    return resources;
}

}  // namespace

// A copied link's resource in the target document: the target's resource of
// the same file (made when it has none).
UID HostResolveLinkResource(IDataBase* source, UID resource, IDataBase* target)
{
    const LinkResourceImpl* found = ResourceImpl(source, resource);
    InterfacePtr<ILinkManager> manager(ManagerOf(target));
    if (found == nullptr || !manager)
        return kInvalidUID;
    const UID resolved = manager->GetResourceForURI(found->GetURI(), 0x101, true);
    manager->RefreshResourceState(resolved);
    return resolved;
}

// Goes through the spreads in order, so the rows follow the document's structure. A null document
// gives an empty list, as the loop checks the spread list before using it.
std::vector<HostLinkRow> HostListDocumentLinks(IDataBase* document)
{
    std::vector<HostLinkRow> rows;
    InterfacePtr<ISpreadList> spreads(document != nullptr ? RootRef(document) : UIDRef::gNull, IID_ISPREADLIST);
    for (int32_t i = 0; spreads && i < spreads->Count(); ++i)
        CollectLinks(document, spreads->GetNth(i), rows);
    return rows;
}

// Replaces the whole selection. An empty list also forgets the document, so no pointer to it is
// kept without need.
void HostSetLinksPanelSelection(IDataBase* document, const std::vector<UID>& links)
{
    PanelSelection() = {links.empty() ? nullptr : document, links};
}

// Returns the selected links still found in the document, in the order they were selected. Another
// document than the selected one gives an empty list. The stored selection itself is not trimmed,
// so each call checks it afresh against the current links.
std::vector<UID> HostGetLinksPanelSelection(IDataBase* document)
{
    const LinksPanelSelection& selection = PanelSelection();
    std::vector<UID> links;
    if (document == nullptr || selection.document != document)
        return links;
    // A link the user deleted (or relinked away) since drops out.
    const std::vector<HostLinkRow> rows = HostListDocumentLinks(document);
    for (UID link : selection.links)
        if (std::any_of(rows.begin(), rows.end(), [link](const HostLinkRow& row) { return row.link == link; }))
            links.push_back(link);
    return links;
}

// Hands over the class descriptions and the implementation records together, since the
// descriptions refer to the records by id.
void RegisterHostLinks(HostObjectModel& model)
{
    RegisterHostPart(model, Resources(), kRecords, std::size(kRecords));
}
