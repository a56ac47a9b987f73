#include "TwControlVersionUtil.h"

#include "ArdoLog.h"
#include "ArdoLoginData.h"
#include "DLDocument.h"
#include "DLRepositorioLocal.h"
#include "TwFileUtils.h"
#include "TwLocalFolder.h"

#include <boost/algorithm/string/case_conv.hpp>
#include <boost/filesystem.hpp>

#include <algorithm>
#include <vector>

namespace {

namespace fs = boost::filesystem;

void KeepNewest(const std::wstring& folderPath)
{
    try {
        const fs::path folder = TwWidePath(folderPath);
        if (!fs::is_directory(folder))
            return;
        std::vector<std::pair<std::time_t, fs::path>> files;
        for (const fs::directory_entry& entry : fs::directory_iterator(folder)) {
            if (!fs::is_regular_file(entry.symlink_status()) ||
                boost::algorithm::to_lower_copy(entry.path().extension().wstring()) != L".indd")
                continue;
            files.emplace_back(fs::last_write_time(entry.path()), entry.path());
        }
        if (files.size() < 2)
            return;
        std::sort(files.begin(), files.end());
        files.pop_back();
        for (const auto& [time, file] : files)
            if (!DLDocument(TwPathWide(file)).IsValid())
                fs::remove(file);
    } catch (const std::exception& error) {
        ARDO_LOG(warning) << L"Cannot clean older local versions: " << error.what();
    }
}

DLRepositorioLocal UserRepository()
{
    return DLRepositorioLocal(TwGetLocalFolder(ArdoLoginData::GetInstance().GetUserName()));
}

}  // namespace

void TwControlVersionUtil::CleanPageDocuments(int32_t documentId)
{
    KeepNewest(UserRepository().GetPagePath(documentId));
}

void TwControlVersionUtil::CleanDocStyles(int32_t stylesDocumentId)
{
    KeepNewest(UserRepository().GetDocStylesPath(stylesDocumentId));
}
