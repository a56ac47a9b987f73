// The editorial document's files from the server (binaries and virtual-path
// files, received next to the document), other users' annotations taken
// from another version, the boxes' unique ids and the names of its styles
// for the styles check-in.

#include "DLDocument.h"

#include "ArdoLog.h"
#include "ArdoServerCall.h"
#include "ArdoServerCommands.h"
#include "DLPageItem.h"
#include "IDocumentStructure.h"
#include "IStyles.h"
#include "ITwAnnotDataPersist.h"
#include "InterfacePtr.h"
#include "TwException.h"
#include "TwFileUtils.h"
#include "TwPrivateFolder.h"
#include "TwOxHostUtils.h"
#include "TwTranslate.h"

#include <boost/filesystem.hpp>
#include <boost/throw_exception.hpp>
#include <boost/uuid/random_generator.hpp>
#include <boost/uuid/uuid.hpp>

#include <algorithm>
#include <fstream>
#include <iterator>

namespace fs = boost::filesystem;

namespace {

bool SameBytes(const fs::path& a, const fs::path& b)
{
    boost::system::error_code error;
    if (fs::file_size(a, error) != fs::file_size(b, error) || error)
        return false;
    std::ifstream first(a.string(), std::ios::binary);
    std::ifstream second(b.string(), std::ios::binary);
    return std::equal(std::istreambuf_iterator<char>(first), std::istreambuf_iterator<char>(),
                      std::istreambuf_iterator<char>(second));
}

// Where a received file goes when `wanted` is taken by other bytes: the
// first of "name (2).ext", "name (3).ext"... that is free or already holds
// the same bytes.
fs::path PlaceBeside(const fs::path& wanted, const fs::path& received)
{
    for (int n = 2;; ++n) {
        const fs::path candidate =
            wanted.parent_path() / (wanted.stem().string() + " (" + std::to_string(n) + ")" + wanted.extension().string());
        if (!fs::exists(candidate) || (fs::is_regular_file(candidate) && SameBytes(candidate, received)))
            return candidate;
    }
}

// Executes a command whose reply carries one file (its name at result
// position 0) and gives the file its plain name in `folder`. The file is
// received apart first: the name the server gives never reaches outside the
// folder, and an existing file of that name is never replaced; when its
// bytes differ, the download takes a free name beside it. The local path, or
// empty when the call or the file failed.
std::wstring ReceiveFile(SoapCommand& command, std::wstring (*nameOf)(const SoapCommand&), const std::wstring& folder,
                         bool showErrors)
{
    const fs::path target = TwWidePath(folder);
    boost::system::error_code error;
    if (folder.empty() || !fs::is_directory(target, error))
        return {};
    TwPrivateFolder incoming(target, "download");
    if (incoming.Path().empty())
        return {};
    SoapUserContext files(TwPathWide(incoming.Path()));
    std::wstring name;
    {
        ArdoServerCall call;  // the reply lives as long as the call
        if (!call.Execute(command, &files, showErrors))
            return {};
        name = TwPlainFileName(nameOf(command));
    }
    if (name.empty())
        return {};
    const fs::path received = incoming.Path() / TwWidePath(name);
    if (!fs::is_regular_file(received, error))
        return {};
    fs::path local = target / TwWidePath(name);
    if (fs::exists(local, error)) {
        if (fs::is_regular_file(local, error) && SameBytes(local, received))
            return TwPathWide(local);
        const fs::path kept = local;
        local = PlaceBeside(kept, received);
        if (fs::exists(local, error))
            return TwPathWide(local);  // received before
        ARDO_LOG(info) << L"Downloaded file saved as " << TwPathWide(local) << L": " << TwPathWide(kept)
                       << L" is kept";
    }
    fs::rename(received, local, error);
    return error ? std::wstring() : TwPathWide(local);
}

std::wstring InterchangeName(const SoapCommand& command)
{
    return static_cast<const SCGetBinaryInterchange&>(command).GetInterchangeFile();
}

std::wstring VirtualPathName(const SoapCommand& command)
{
    return static_cast<const SCDownloadVirtualPath&>(command).GetAttachedFileNameResult0();
}

void CollectStyleNames(const IStyleGroupHierarchy& node, const std::wstring& slashPrefix,
                       const std::wstring& hashPrefix, std::vector<std::pair<std::wstring, std::wstring>>& names)
{
    for (int32_t i = 0; i < node.GetChildCount(); ++i) {
        InterfacePtr<IStyleGroupHierarchy> child(node.QueryChild(i));
        if (!child)
            continue;
        const std::wstring name = TwPMStringToWString(child->GetName());
        const std::wstring slash = slashPrefix.empty() ? name : slashPrefix + L"/" + name;
        const std::wstring hash = hashPrefix.empty() ? name : hashPrefix + L"#\\#" + name;
        if (child->GetNodeKind() == IStyleGroupHierarchy::kGroup)
            CollectStyleNames(*child, slash, hash, names);
        else if (child->GetNodeKind() == IStyleGroupHierarchy::kStyle)
            names.emplace_back(slash, hash);
    }
}

std::wstring FolderOf(const std::wstring& file) { return TwPathWide(TwWidePath(file).parent_path()); }

}  // namespace

std::wstring DLDocument::DownloadBinary(int32_t binaryId)
{
    std::wstring local;
    DownloadBinaryFile(binaryId, local, true);
    return local;
}

bool DLDocument::DownloadBinaryFile(int32_t binaryId, std::wstring& localPath, bool showErrors)
{
    std::wstring file;
    if (!GetFilePath(file))
        return false;
    SCGetBinaryInterchange command;
    command.SetBinaryId(binaryId);
    const std::wstring local = ReceiveFile(command, &InterchangeName, FolderOf(file), showErrors);
    if (local.empty())
        return false;
    localPath = local;
    return true;
}

bool DLDocument::DownloadVirtualPathFile(int32_t id, const std::wstring& virtualPath, std::wstring& localPath,
                                         bool showErrors)
{
    std::wstring file;
    if (!GetFilePath(file))
        BOOST_THROW_EXCEPTION(TwSoapException(SCErrInternal, TwTranslate(L"Invalid doc path")));
    SCDownloadVirtualPath command;
    command.SetVirtualPathId(id);
    command.SetPath(virtualPath);
    const std::wstring local = ReceiveFile(command, &VirtualPathName, FolderOf(file), showErrors);
    if (local.empty())
        return false;
    localPath = local;
    return true;
}

void DLDocument::CopyAnnotationsFrom(const DLDocument& source, int32_t userId)
{
    for (const UIDRef& spread : TwListedRefs<ISpreadList>(fRef)) {
        InterfacePtr<ITwAnnotDataPersist> annotations(spread, IID_ITWANNOTDATAPERSIST);
        if (annotations)
            annotations->DeleteOtherAuthorsShapes(userId);
    }
    for (const UIDRef& spread : TwListedRefs<ISpreadList>(source.GetUIDRef())) {
        InterfacePtr<ITwAnnotDataPersist> annotations(spread, IID_ITWANNOTDATAPERSIST);
        if (annotations)
            annotations->CopyOtherAuthorsShapesTo(fRef.GetDataBase(), userId);
    }
}

void DLDocument::RemoveAllAnnotations()
{
    for (const UIDRef& spread : TwListedRefs<ISpreadList>(fRef)) {
        InterfacePtr<ITwAnnotDataPersist> annotations(spread, IID_ITWANNOTDATAPERSIST);
        if (annotations)
            annotations->DeleteAllShapes();
    }
}

void DLDocument::EnsureItemUUIDs()
{
    boost::uuids::random_generator generate;
    std::vector<DLPageItem> items;
    GetPageItems(items, true, false, true, true);
    for (DLPageItem& item : items) {
        if (!item.HasNoUUID())
            continue;
        const boost::uuids::uuid id = generate();
        std::array<uint8_t, 16> bytes{};
        std::copy(id.begin(), id.end(), bytes.begin());
        item.SetUUID(bytes);
    }
}

void DLDocument::GetStyleNames(std::vector<std::pair<std::wstring, std::wstring>>& names) const
{
    GetStyleNames(names, IID_IPARASTYLENAMETABLE);
}

void DLDocument::GetCharacterStyleNames(std::vector<std::pair<std::wstring, std::wstring>>& names) const
{
    GetStyleNames(names, IID_ICHARSTYLENAMETABLE);
}

void DLDocument::GetStyleNames(std::vector<std::pair<std::wstring, std::wstring>>& names, PMIID table) const
{
    InterfacePtr<IStyleNameTable> styles(fRef, table);
    InterfacePtr<IStyleGroupHierarchy> root(styles ? styles->QueryRootHierarchy() : nullptr);
    if (root)
        CollectStyleNames(*root, std::wstring(), std::wstring(), names);
}
