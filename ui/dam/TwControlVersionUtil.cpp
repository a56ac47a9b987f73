/*
 * Deletes older versioned files from an object's local folders. The methods for document styles,
 * pages and libraries hand CleanFolders the folder getters, a name parser and an extension, and
 * CleanFolders runs CleanVersions on one folder after another. CleanVersions lists the files,
 * reads a version number from each name, picks removals by age and then by count, and deletes only
 * once the choice is complete. Folders are judged separately, so each keeps its own set of
 * versions.
 */
#include "TwControlVersionUtil.h"

#include "ArdoLog.h"
#include "ArdoLoginData.h"
#include "DLDocument.h"
#include "DLRepositorioLocal.h"
#include "TwFileUtils.h"
#include "TwLocalFolder.h"

#include <boost/filesystem.hpp>

#include <algorithm>
#include <cwctype>
#include <functional>
#include <map>
#include <set>
#include <sstream>

namespace {

namespace fs = boost::filesystem;

const std::wstring kDocuments = L".indd";
const std::wstring kLibraries = L".indl";
constexpr std::time_t kSecondsPerDay = 86400;

std::vector<std::wstring> NameParts(const std::wstring& baseName)
{
    std::vector<std::wstring> parts;
    std::wstring::size_type start = 0;
    while (start <= baseName.size()) {
        // After the last hyphen find gives npos; the min turns that into the end of the name, and
        // start then becomes size + 1, which ends the loop. Empty parts are dropped, so "p1--V3"
        // gives "p1" and "V3".
        const auto end = std::min(baseName.find(L'-', start), baseName.size());
        if (end > start)
            parts.push_back(baseName.substr(start, end - start));
        start = end + 1;
    }
    return parts;
}

// The part without its first "V" (either case), read as a decimal number
// followed by nothing but white space.
bool ReadVersion(std::wstring part, int32_t& version)
{
    // "V3" becomes "3" and is read as 3; a bare "3" works too. "V3b" fails at the eof test, and a
    // number too large for int32_t fails at the extraction. `version` is written only on success,
    // so ParseVersionPart can try the page form next.
    const auto v = part.find_first_of(L"Vv");
    if (v != std::wstring::npos)
        part.erase(v, 1);
    std::wistringstream in(part);
    int32_t number = 0;
    if (!(in >> number))
        return false;
    in >> std::ws;
    if (!in.eof())
        return false;
    version = number;
    return true;
}

// The version of a checked-out page's name, "p500(00003)": the digits in
// the parentheses that end the part.
bool ReadPageVersion(const std::wstring& part, int32_t& version)
{
    const auto open = part.rfind(L'(');
    if (open == std::wstring::npos || open == 0 || part.size() < open + 3 || part.back() != L')')
        return false;
    // In "p500(00003)" the parenthesis is at 4 and the size is 11, so 11 - 4 - 2 = 5 characters
    // from index 5 are taken: "00003", version 3.
    const std::wstring digits = part.substr(open + 1, part.size() - open - 2);
    // Nine digits at most keep the value below the int32_t limit, so neither stol nor the cast can
    // overflow.
    if (digits.size() > 9 || !std::all_of(digits.begin(), digits.end(), [](wchar_t c) { return c >= L'0' && c <= L'9'; }))
        return false;
    version = static_cast<int32_t>(std::stol(digits));
    return true;
}

// The version in the part `fromEnd` places before the last, when the name
// has that many parts; with `pageNames` also the version of a page's own
// name.
bool ParseVersionPart(const std::wstring& baseName, size_t fromEnd, int32_t& version, bool pageNames = false)
{
    const std::vector<std::wstring> parts = NameParts(baseName);
    if (parts.size() <= fromEnd)
        return false;
    // With fromEnd 1, "p1-V3-2" has three parts and index 3 - 1 - 1 = 1 picks "V3". The size test
    // above keeps this subtraction from wrapping.
    const std::wstring& part = parts[parts.size() - 1 - fromEnd];
    return ReadVersion(part, version) || (pageNames && ReadPageVersion(part, version));
}

std::time_t LastWrite(const fs::path& path)
{
    boost::system::error_code error;
    const std::time_t time = fs::last_write_time(path, error);
    return error ? 0 : time;
}

// A failed check counts as not existing, so CleanVersions leaves such a file alone.
bool Exists(const fs::path& path)
{
    boost::system::error_code error;
    return fs::exists(path, error) && !error;
}

// The folders of one object, cleaned one after the other; a folder that
// cannot be made is left alone.
void CleanFolders(const std::vector<std::function<std::wstring(const DLRepositorioLocal&)>>& folders,
                  const TwControlVersionUtil::Callback& callback, const std::wstring& extension)
{
    const DLRepositorioLocal repository(TwGetLocalFolder(ArdoLoginData::GetInstance().GetUserName()));
    for (const auto& folder : folders) {
        // The folder getter runs inside the try too, so a folder that fails to resolve is logged
        // and the next one is still cleaned.
        try {
            TwControlVersionUtil::CleanVersions(folder(repository), callback, extension);
        } catch (const std::exception& error) {
            ARDO_LOG(warning) << L"Cannot clean older local versions: " << error.what();
        }
    }
}

}  // namespace

bool TwControlVersionUtil::OneParamCallback::Parse(const std::wstring& baseName, int32_t& version,
                                                   int32_t& objectId) const
{
    objectId = fObjectId;
    return ParseVersionPart(baseName, 0, version);
}

bool TwControlVersionUtil::ThreeParamCallback::Parse(const std::wstring& baseName, int32_t& version,
                                                     int32_t& objectId) const
{
    objectId = fObjectId;
    // The check-in's copies of a page are named after the page file:
    // "p500(00003)-1" is the first copy of version 3.
    return ParseVersionPart(baseName, 1, version, true);
}

void TwControlVersionUtil::ListFiles(const std::wstring& folder, std::vector<std::wstring>& files,
                                     const std::wstring& extension)
{
    files.clear();
    const fs::path path = TwWidePath(folder);
    boost::system::error_code error;
    if (!fs::is_directory(path, error) || error)
        return;
    for (fs::directory_iterator entry(path, error), end; !error && entry != end; entry.increment(error)) {
        if (extension.empty() || entry->path().extension().wstring() == extension)
            files.push_back(TwPathWide(entry->path()));
    }
    // The order decides ties in CleanVersions: among files of the newest version the last path
    // sets the reference time.
    std::sort(files.begin(), files.end());
}

void TwControlVersionUtil::CleanVersions(const std::wstring& folder, const Callback& callback,
                                         const std::wstring& extension)
{
    ArdoLoginData& login = ArdoLoginData::GetInstance();
    int32_t maximumAge = login.GetServerPref40();
    int32_t keepCount = login.GetServerPref36();
    if (maximumAge == 0 && keepCount == 0)
        return;
    // A negative limit would remove every version, the newest too: it is
    // taken as off.
    if (maximumAge < 0 || keepCount < 0) {
        ARDO_LOG(warning) << L"Negative limit of local versions ignored: age " << maximumAge << L", count " << keepCount;
        maximumAge = std::max(maximumAge, 0);
        keepCount = std::max(keepCount, 0);
    }

    std::vector<std::wstring> files;
    ListFiles(folder, files, extension);
    std::vector<std::pair<int32_t, fs::path>> versions;
    bool haveNewest = false;
    int32_t newest = 0;
    std::time_t newestTime = 0;
    for (const std::wstring& file : files) {
        const fs::path path = TwWidePath(file);
        int32_t version = 0;
        int32_t objectId = 0;
        if (!callback.Parse(path.stem().wstring(), version, objectId) || !callback.Accept(objectId))
            continue;
        versions.emplace_back(version, path);
        // Age is measured from the newest version's file, not from today, so an object left
        // untouched for years loses nothing for that alone.
        if (!haveNewest || version >= newest) {
            haveNewest = true;
            newest = version;
            newestTime = LastWrite(path);
        }
    }

    std::vector<fs::path> removals;
    const auto remove = [&removals](const fs::path& path) {
        if (std::find(removals.begin(), removals.end(), path) == removals.end())
            removals.push_back(path);
    };
    std::map<int32_t, std::vector<fs::path>> byVersion;  // the distinct versions, ascending
    for (const auto& [version, path] : versions) {
        // The division drops part days: with a limit of 30, a file 30 days and 23 hours behind the
        // newest gives 30 and stays, and one 31 days behind goes. The file that set newestTime has
        // a difference of 0 and passes.
        if (maximumAge != 0 && Exists(path) && (newestTime - LastWrite(path)) / kSecondsPerDay > maximumAge) {
            remove(path);
            continue;
        }
        // Only files that pass the age rule are grouped, so aged-out files take no place in the
        // count. "p1(00003)-1" and "p1(00003)-2" are one version and stay or go together.
        byVersion[version].push_back(path);
    }
    // With versions 1, 2, 3 and 5 and a count of 2, n is 4 - 2 = 2, and the map's ascending order
    // makes 1 and 2 the ones to go. Without the size test the unsigned subtraction could wrap.
    if (keepCount != 0 && byVersion.size() > static_cast<size_t>(keepCount)) {
        auto version = byVersion.begin();
        for (size_t n = byVersion.size() - static_cast<size_t>(keepCount); n > 0; --n, ++version)
            for (const fs::path& path : version->second)
                remove(path);
    }

    for (const fs::path& path : removals) {
        // A document the host has open stays.
        if (!Exists(path) || DLDocument(TwPathWide(path)).IsValid())
            continue;
        boost::system::error_code error;
        fs::remove(path, error);
    }
}

void TwControlVersionUtil::CleanDocStyles(int32_t stylesDocumentId)
{
    // The paths are asked for only inside CleanFolders, once the repository exists.
    CleanFolders({[stylesDocumentId](const DLRepositorioLocal& r) { return r.GetDocStylesPath(stylesDocumentId); },
                  [stylesDocumentId](const DLRepositorioLocal& r) { return r.GetCopyDocStylesPath(stylesDocumentId); }},
                 OneParamCallback(stylesDocumentId), kDocuments);
}

void TwControlVersionUtil::CleanPageDocuments(int32_t documentId)
{
    CleanFolders({[documentId](const DLRepositorioLocal& r) { return r.GetCopyPagesPath(documentId); }},
                 ThreeParamCallback(documentId), kDocuments);
}

void TwControlVersionUtil::CleanLibraries(int32_t libraryId)
{
    CleanFolders({[libraryId](const DLRepositorioLocal& r) { return r.GetLibrariesPath(libraryId); },
                  [libraryId](const DLRepositorioLocal& r) { return r.GetCopyLibrariesPath(libraryId); }},
                 OneParamCallback(libraryId), kLibraries);
}
