/*
 * Collects the paths of closing documents in two process-wide lists and later deletes the files
 * behind them. CollectClosedDocumentPath sorts each path by the document's flags;
 * RemoveClosedDocumentFiles then works through both lists, deleting single files for the silent
 * ones and, through RemoveFolderInside, whole folders for the checked-in ones. Both lists are
 * emptied whatever the outcome, so a failed removal is not tried again.
 */
#include "ArdoClosedDocuments.h"

#include "ArdoLog.h"
#include "ArdoLoginData.h"
#include "ITwTransDocData.h"
#include "InterfacePtr.h"
#include "OxDocument.h"
#include "TwFileUtils.h"
#include "TwLocalFolder.h"
#include "TwModelIDs.h"

#include <boost/filesystem.hpp>

namespace fs = boost::filesystem;

namespace {

std::vector<std::wstring>& SilentlyClosed()
{
    static std::vector<std::wstring> paths;
    return paths;
}

std::vector<std::wstring>& CheckedIn()
{
    static std::vector<std::wstring> paths;
    return paths;
}

// The path with links and "." or ".." resolved as far as it exists.
fs::path Resolved(const std::wstring& path)
{
    boost::system::error_code error;
    fs::path resolved = fs::weakly_canonical(TwWidePath(path), error);
    return error ? fs::path() : resolved;
}

}  // namespace

void ArdoClosedDocuments::CollectClosedDocumentPath(const UIDRef& document)
{
    InterfacePtr<ITwTransDocData> data(document, IID_ITWTRANSDOCDATA);
    std::wstring path;
    if (!data || !OxDocument(document).GetFilePath(path))
        return;
    if (data->IsClosedAfterCheckin())
        CheckedIn().push_back(path);
    else if (data->IsClosedSilently())
        SilentlyClosed().push_back(path);
}

bool ArdoClosedDocuments::RemoveFolderInside(const std::wstring& folder, const std::wstring& repositoryRoot)
{
    // Resolved gives an empty path on an error, and if either path is empty the folder counts as
    // outside.
    const fs::path root = Resolved(repositoryRoot);
    const fs::path target = Resolved(folder);
    bool inside = false;
    if (!root.empty() && !target.empty()) {
        auto r = root.begin();
        auto t = target.begin();
        // Compares whole path components, not characters. With root /repo/ana, the target
        // /repo/ana/12 passes because the root is used up and 12 is left; /repo/anabel stops at
        // the differing last component, and /repo/ana itself has nothing left.
        while (r != root.end() && t != target.end() && *r == *t) {
            ++r;
            ++t;
        }
        inside = r == root.end() && t != target.end();
    }
    if (!inside) {
        ARDO_LOG(warning) << L"Not removing the folder of a checked-in document outside the local repository: "
                          << folder;
        return false;
    }
    boost::system::error_code error;
    // Deletes the resolved path, the one that was compared, not the folder as given.
    fs::remove_all(target, error);
    if (error) {
        ARDO_LOG(warning) << L"Cannot remove the folder of a checked-in document: " << folder << L": "
                          << error.message().c_str();
        return false;
    }
    return true;
}

void ArdoClosedDocuments::RemoveClosedDocumentFiles()
{
    for (const std::wstring& path : SilentlyClosed()) {
        try {
            TwRemoveFileIfExists(path);
        } catch (const fs::filesystem_error&) {
            // a file that cannot go stays
        }
    }
    SilentlyClosed().clear();

    // An empty root makes RemoveFolderInside refuse every folder, so without a user name or a
    // local folder no checked-in document's folder is removed.
    std::wstring root;
    try {
        const std::wstring user = ArdoLoginData::GetInstance().GetUserName();
        if (!user.empty())
            root = TwGetLocalFolder(user);
    } catch (const fs::filesystem_error&) {
        root.clear();
    }
    for (const std::wstring& path : CheckedIn())
        RemoveFolderInside(TwPathWide(TwWidePath(path).parent_path()), root);
    CheckedIn().clear();
}

const std::vector<std::wstring>& ArdoClosedDocuments::GetSilentlyClosed() { return SilentlyClosed(); }
const std::vector<std::wstring>& ArdoClosedDocuments::GetCheckedIn() { return CheckedIn(); }
