/*
 * Keeps each open asset library as a database in the session's library list, with named properties
 * and a list of assets on its root object. OpenLibraryFile opens or makes one and appends it to
 * the list. From then on each change to a property or an asset is written to the file at once, so
 * no save step exists. The library list reaches libraries by position and makes the command that
 * closes one; closing takes the database out of the list without writing it.
 */
#include "HostLibrary.h"

#include "CPMUnknown.h"
#include "HostDataBase.h"
#include "HostDocumentFile.h"
#include "HostLayoutInternal.h"
#include "HostSession.h"
#include "HostSessionImpl.h"
#include "HostUtils.h"
#include "ICommand.h"
#include "IK2ServiceRegistry.h"
#include "ILibrary.h"
#include "IPMStream.h"
#include "ImplementationRegistry.h"

#include <algorithm>
#include <filesystem>
#include <map>
#include <vector>

namespace {

// Marks the root object of a library file. Opening compares it, so a book or document file is
// turned away.
constexpr ClassID kLibraryBoss{0x7F0140};
constexpr ClassID kCloseLibraryCmdBoss{0x7F0141};

// Null without a current session, which the functions below treat as no open libraries.
HostSession::Impl* SessionImpl()
{
    HostSession* session = HostSession::Current();
    return session != nullptr ? &session->GetImpl() : nullptr;
}

// Matches by identity, so a database that is not an open library gives null instead of being cast
// to the wrong kind.
HostDataBase* FindLibrary(const IDataBase* dataBase)
{
    HostSession::Impl* impl = SessionImpl();
    if (impl == nullptr)
        return nullptr;
    for (const auto& library : impl->libraries)
        if (library.get() == dataBase)
            return library.get();
    return nullptr;
}

// Writes the library that holds `object` to its file; false with the
// host's error set when it cannot be written.
ErrorCode SaveLibraryOf(const IPMUnknown* object)
{
    // The way from a changed object to its file: object, then its database, then the entry in the
    // session's list, then the path stored there.
    HostDataBase* library = FindLibrary(::GetUIDRef(object).GetDataBase());
    if (library == nullptr || library->GetSysFile().empty())
        return kFailure;
    std::string error;
    if (!HostDocumentFile::Write(*library, library->GetSysFile(), error)) {
        SessionImpl()->Fail("cannot save the library \"" + library->GetSysFile() + "\": " + error);
        return kFailure;
    }
    // Reached after a successful write only, so a failed one leaves the library marked as
    // modified.
    library->SetModified(false);
    return kSuccess;
}

// Transfers a block of raw bytes as a count followed by the bytes: "abc" is a 3 and three bytes.
// The count makes zero bytes inside the data harmless, which matters because assets and thumbnails
// need not be text.
void XferBytes(IPMStream* stream, std::string& bytes)
{
    int32_t length = static_cast<int32_t>(bytes.size());
    stream->XferInt32(length);
    // The string is given its full size before the transfer, as the stream writes straight into
    // its buffer. A negative count is taken as empty.
    if (stream->IsReading())
        bytes.assign(static_cast<size_t>(std::max(length, 0)), '\0');
    if (!bytes.empty())
        stream->XferByte(reinterpret_cast<uint8_t*>(bytes.data()), static_cast<int32_t>(bytes.size()));
}

class LibraryImpl final : public CPMUnknown<ILibrary> {
public:
    using CPMUnknown::CPMUnknown;
    UIDRef GetUIDRef() const override { return ::GetUIDRef(this); }
};

class LibraryPropertiesImpl final : public CPMUnknown<ILibraryProperties> {
public:
    using CPMUnknown::CPMUnknown;
    // A property that was not set reads as an empty string, the same as one set to empty.
    PMString GetProperty(const PMString& name) const override
    {
        const auto found = fProperties.find(name.GetWideString());
        return found != fProperties.end() ? PMString(found->second, PMString::kDontTranslateDuringCall) : PMString();
    }
    // Adds the property or replaces its value, then writes the whole library file. The result is
    // that of the write: on failure the new value still stands in memory.
    ErrorCode SetProperty(const PMString& name, const PMString& value) override
    {
        PreDirty();
        fProperties[name.GetWideString()] = value.GetWideString();
        return SaveLibraryOf(this);
    }
    void ReadWrite(IPMStream* stream, ImplementationID)
    {
        int32_t count = static_cast<int32_t>(fProperties.size());
        stream->XferInt32(count);
        if (stream->IsReading()) {
            // Entries held before are dropped, so the object ends up with what the stream holds
            // and no more. A count of zero or less leaves it empty.
            fProperties.clear();
            for (int32_t i = 0; i < count; ++i) {
                // Names are read into locals first because a map's keys cannot be changed in
                // place. If a name came twice, the later value would win.
                PMString name, value;
                name.ReadWrite(stream);
                value.ReadWrite(stream);
                fProperties[name.GetWideString()] = value.GetWideString();
            }
            return;
        }
        // The map is sorted by name, so the same properties are written in the same order however
        // they were set.
        for (const auto& [name, value] : fProperties) {
            // Copies are needed because ReadWrite works on a changeable string, while the map's
            // keys are constant.
            PMString n(name, PMString::kDontTranslateDuringCall), v(value, PMString::kDontTranslateDuringCall);
            n.ReadWrite(stream);
            v.ReadWrite(stream);
        }
    }

private:
    std::map<std::wstring, std::wstring> fProperties;
};

class LibraryAssetsImpl final : public CPMUnknown<ILibraryAssets> {
public:
    using CPMUnknown::CPMUnknown;
    int32_t GetAssetCount() const override { return static_cast<int32_t>(fAssets.size()); }
    // Each output may be null, so a caller can ask for the name alone without copying the data and
    // thumbnail. A bad index answers false and leaves the outputs as they were.
    bool GetAsset(int32_t index, PMString* name, std::string* data, std::string* thumbnail) const override
    {
        if (index < 0 || index >= GetAssetCount())
            return false;
        const Asset& asset = fAssets[static_cast<size_t>(index)];
        if (name != nullptr)
            *name = asset.name;
        if (data != nullptr)
            *data = asset.data;
        if (thumbnail != nullptr)
            *thumbnail = asset.thumbnail;
        return true;
    }
    // Appends, so the new asset's index is the old count. Names are not compared, and two assets
    // may share one.
    ErrorCode AddAsset(const PMString& name, const std::string& data, const std::string& thumbnail) override
    {
        PreDirty();
        fAssets.push_back(Asset{name, data, thumbnail});
        return SaveLibraryOf(this);
    }
    // Assets after the removed one move down: with three assets, removing index 1 makes the former
    // index 2 the new index 1. Callers removing several should go from the highest index to the
    // lowest.
    ErrorCode RemoveAsset(int32_t index) override
    {
        if (index < 0 || index >= GetAssetCount())
            return kFailure;
        PreDirty();
        fAssets.erase(fAssets.begin() + index);
        return SaveLibraryOf(this);
    }
    void ReadWrite(IPMStream* stream, ImplementationID)
    {
        int32_t count = static_cast<int32_t>(fAssets.size());
        stream->XferInt32(count);
        // Reading makes blank assets first and lets the loop below fill them, so the same loop
        // serves both directions. The order of name, data and thumbnail is the saved format.
        if (stream->IsReading())
            fAssets.assign(static_cast<size_t>(std::max(count, 0)), Asset{});
        for (Asset& asset : fAssets) {
            asset.name.ReadWrite(stream);
            XferBytes(stream, asset.data);
            XferBytes(stream, asset.thumbnail);
        }
    }

private:
    struct Asset {
        PMString name;
        std::string data;
        std::string thumbnail;
    };
    std::vector<Asset> fAssets;
};

// Opens or makes a library and answers its root object. The outcome goes into result, which starts
// as failure and turns to success only where a library is really handed back, so each early return
// already reports correctly.
UIDRef OpenLibraryFile(const std::string& path, bool create, ErrorCode& result)
{
    result = kFailure;
    HostSession::Impl* impl = SessionImpl();
    if (impl == nullptr || path.empty())
        return UIDRef::gNull;
    for (const auto& open : impl->libraries)
        if (open->GetSysFile() == path) {
            // An open library is shared when it is opened again, and refused when it is to be
            // made, as its file is in use.
            result = create ? kFailure : kSuccess;
            return create ? UIDRef::gNull : UIDRef(open.get(), open->GetRootUID());
        }
    std::unique_ptr<HostDataBase> library;
    std::string error;
    if (create) {
        std::error_code ignored;
        // Making does not overwrite an existing file. The error code overload does not throw; a
        // path that cannot be examined counts as not existing.
        if (std::filesystem::exists(std::filesystem::path(path), ignored)) {
            impl->Fail("cannot make the library \"" + path + "\": the file exists");
            return UIDRef::gNull;
        }
        library = std::make_unique<HostDataBase>(false);
        library->SetRootUID(library->NewUID(kLibraryBoss));
        // The file is written before the library joins the list, so a path that cannot be written
        // leaves nothing open.
        if (!HostDocumentFile::Write(*library, path, error)) {
            impl->Fail("cannot make the library \"" + path + "\": " + error);
            return UIDRef::gNull;
        }
    } else {
        library = HostDocumentFile::Read(path, error);
        if (!library) {
            impl->Fail("cannot open the library \"" + path + "\": " + error);
            return UIDRef::gNull;
        }
        if (library->GetClass(library->GetRootUID()) != kLibraryBoss) {
            impl->Fail("cannot open the library \"" + path + "\": the file is not a library");
            return UIDRef::gNull;
        }
    }
    library->SetSysFile(path);
    library->SetOriginalSysFile(path);
    library->SetModified(false);
    impl->libraries.push_back(std::move(library));
    result = kSuccess;
    // The pointer was moved into the list, so the answer comes from its last entry.
    return UIDRef(impl->libraries.back().get(), impl->libraries.back()->GetRootUID());
}

class LibraryUtilsImpl final : public CPMUnknown<ILibraryUtils> {
public:
    using CPMUnknown::CPMUnknown;
    ErrorCode OpenLibrary(const IDFile& file, UIDRef* library) const override { return Open(file, library, false); }
    ErrorCode CreateLibrary(const IDFile& file, UIDRef* library) const override { return Open(file, library, true); }

private:
    // Both public calls end here and differ in the create flag alone. The caller's reference is
    // set on success and otherwise keeps its old value.
    static ErrorCode Open(const IDFile& file, UIDRef* library, bool create)
    {
        ErrorCode result = kFailure;
        const UIDRef opened = OpenLibraryFile(file.GetUTF8Path(), create, result);
        if (library != nullptr && result == kSuccess)
            *library = opened;
        return result;
    }
};

// Takes one library out of the session's list. The library is set by CreateCloseLibraryCmd after
// the command is made; run without that, the command finds no match and reports an error.
class CloseLibraryCmd final : public Command {
public:
    explicit CloseLibraryCmd(IPMUnknown* boss) : Command(boss) { SetUndoability(kAutoUndo); }
    void SetLibrary(IDataBase* library) { fLibrary = library; }
    void Do() override
    {
        HostSession::Impl* impl = SessionImpl();
        if (impl == nullptr)
            return;
        auto& libraries = impl->libraries;
        const auto found = std::find_if(libraries.begin(), libraries.end(),
                                        [this](const auto& library) { return library.get() == fLibrary; });
        if (found == libraries.end()) {
            impl->Fail("the library to close is not open");
            return;
        }
        // After this the list no longer holds the database, so UIDRefs to it must not be used.
        // Libraries behind it move down one position.
        libraries.erase(found);
    }

private:
    IDataBase* fLibrary = nullptr;
};

class LibraryListImpl final : public CPMUnknown<ILibraryList> {
public:
    using CPMUnknown::CPMUnknown;
    int32_t GetLibraryCount() const override
    {
        HostSession::Impl* impl = SessionImpl();
        return impl != nullptr ? static_cast<int32_t>(impl->libraries.size()) : 0;
    }
    ILibrary* QueryNthLibrary(int32_t index) const override
    {
        HostDataBase* library = Nth(index);
        return library != nullptr ? static_cast<ILibrary*>(library->Instantiate(library->GetRootUID(), IID_ILIBRARY))
                                  : nullptr;
    }
    // The index is turned into a database now, not when the command runs. Commands made for
    // indexes 0 and 1 therefore close the intended libraries even after the first has shifted the
    // list.
    ICommand* CreateCloseLibraryCmd(int32_t index) const override
    {
        HostDataBase* library = Nth(index);
        if (library == nullptr)
            return nullptr;
        ICommand* command = CmdUtils::CreateCommand(kCloseLibraryCmdBoss);
        // The cast relies on the close command's class registering CloseLibraryCmd as its command
        // implementation.
        if (command != nullptr)
            static_cast<CloseLibraryCmd*>(command)->SetLibrary(library);
        return command;
    }

private:
    static HostDataBase* Nth(int32_t index)
    {
        HostSession::Impl* impl = SessionImpl();
        if (impl == nullptr || index < 0 || index >= static_cast<int32_t>(impl->libraries.size()))
            return nullptr;
        return impl->libraries[static_cast<size_t>(index)].get();
    }
};

// Announces the library list as a service. The list interface sits on the same class, so whoever
// finds this provider can query it for the list.
class LibraryListProviderImpl final : public CServiceProvider {
public:
    using CServiceProvider::CServiceProvider;
    ServiceID GetServiceID() override { return kLibraryListService; }
};

// Counts up to 0x7F0506. New entries belong at the end, as one in the middle would shift the rest.
enum : uint32_t {
    kLibraryImpl = 0x7F0500,
    kLibraryPropertiesImpl,
    kLibraryAssetsImpl,
    kLibraryUtilsImpl,
    kLibraryListImpl,
    kLibraryListProviderImpl,
    kCloseLibraryCmdImpl,
};

// Properties and assets are the persistent parts, each with its own ReadWrite; the rest hold
// nothing that is saved.
const ImplementationRecord kRecords[] = {
    MakeImplementationRecord<LibraryImpl, ImplKind::kPlain>(kLibraryImpl, "LibraryImpl"),
    MakeImplementationRecord<LibraryPropertiesImpl, ImplKind::kPersistent>(kLibraryPropertiesImpl,
                                                                           "LibraryPropertiesImpl"),
    MakeImplementationRecord<LibraryAssetsImpl, ImplKind::kPersistent>(kLibraryAssetsImpl, "LibraryAssetsImpl"),
    MakeImplementationRecord<LibraryUtilsImpl, ImplKind::kPlain>(kLibraryUtilsImpl, "LibraryUtilsImpl"),
    MakeImplementationRecord<LibraryListImpl, ImplKind::kPlain>(kLibraryListImpl, "LibraryListImpl"),
    MakeImplementationRecord<LibraryListProviderImpl, ImplKind::kPlain>(kLibraryListProviderImpl,
                                                                        "LibraryListProviderImpl"),
    MakeImplementationRecord<CloseLibraryCmd, ImplKind::kPlain>(kCloseLibraryCmdImpl, "CloseLibraryCmd"),
};

BossInterface I(PMIID iid, uint32_t impl) { return {iid, ImplementationID(impl)}; }

const PluginResources& Resources()
{
    static const PluginResources resources{
        kHostPluginID,
        "ArdoHost",
        {
            {kLibraryBoss,
             kInvalidClass,
             {I(IID_ILIBRARY, kLibraryImpl), I(IID_ILIBRARYPROPERTIES, kLibraryPropertiesImpl),
              I(IID_ILIBRARYASSETS, kLibraryAssetsImpl)},
             "kLibraryBoss"},
            {kLibraryListProviderBoss,
             kInvalidClass,
             {I(IID_IK2SERVICEPROVIDER, kLibraryListProviderImpl), I(IID_ILIBRARYLIST, kLibraryListImpl)},
             "kLibraryListProviderBoss"},
            {kCloseLibraryCmdBoss, kInvalidClass, {I(IID_ICOMMAND, kCloseLibraryCmdImpl)}, "kCloseLibraryCmdBoss"},
        },
        {
            {kUtilsBoss, {I(IID_ILIBRARYUTILS, kLibraryUtilsImpl)}},
        }};
    return resources;
}

}  // namespace

void RegisterHostLibraries(HostObjectModel& model)
{
    RegisterHostPart(model, Resources(), kRecords, std::size(kRecords));
}
