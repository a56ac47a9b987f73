/*
 * Collects the files of open page documents into an InDesign book and saves it. Ejecutar settles
 * the book's path and name, empties the open book of that name or creates and opens a new one, and
 * passes it to Fill. Fill looks up each document in fPages, sorts the files it finds and appends
 * them one by one. Creating the book and changing its contents go through the helpers above the
 * class methods, which turn a failed host command into false or null.
 */
#include "DLOBookIndesign.h"

#include "ArdoLog.h"
#include "ArdoLoginData.h"
#include "DLDocument.h"
#include "DLPage.h"
#include "DLRepositorioLocal.h"
#include "HostUtils.h"
#include "IBook.h"
#include "ISession.h"
#include "InterfacePtr.h"
#include "TwFileUtils.h"
#include "TwLocalFolder.h"
#include "TwProgressManager.h"
#include "TwTranslate.h"

#include <boost/filesystem.hpp>

#include <algorithm>
#include <climits>
#include <locale>

namespace {

constexpr int kPageDocument = 1;

// The caller receives a counted reference, or null without a session, and has to hold it in an
// InterfacePtr or release it.
IBookManager* QueryBookManager()
{
    ISession* session = GetExecutionContextSession();
    return session != nullptr ? static_cast<IBookManager*>(session->QueryInterface(IID_IBOOKMANAGER)) : nullptr;
}

// Equal after upper-casing both with the current locale.
bool SameName(const std::wstring& a, const std::wstring& b)
{
    return TwEqualsNoCase(a, b, std::locale());
}

// The first open book whose file name without extension is the name.
IBook* FindOpenBook(IBookManager& manager, const std::wstring& name)
{
    for (int32_t i = 0; i < manager.GetBookCount(); ++i) {
        IBook* book = manager.QueryNthBook(i);
        if (book == nullptr)
            continue;
        // Only the stem is compared, so neither folder nor extension tells books apart: an open
        // "FRONT.indb" matches the name "Front" wherever it is stored. The match is returned with
        // its reference still held, for the caller to release.
        if (SameName(TwPathWide(TwWidePath(book->GetBookFile().GrabWString()).stem()), name))
            return book;
        book->Release();
    }
    return nullptr;
}

// Creates a command and points data at its data interface. Data is null when the command or the
// interface is missing, so callers test both. The pointer carries no reference of its own and must
// not be used once the returned command is gone.
template <class Data>
InterfacePtr<ICommand> MakeCommand(ClassID commandClass, Data*& data)
{
    InterfacePtr<ICommand> command(CmdUtils::CreateCommand(commandClass));
    data = command ? static_cast<Data*>(command->QueryInterface(Data::kDefaultIID)) : nullptr;
    if (data != nullptr)
        data->Release();  // the command keeps it
    return command;
}

// A content command (0x1000C, 0x10009, 0x1000A) over the book; false when
// it failed. The contents it made are its item list.
bool RunContentCommand(ClassID commandClass, const IDFile& bookFile, const std::vector<IDFile>& files,
                       const std::vector<UID>& contents, std::vector<UID>* made = nullptr)
{
    IBookContentCmdData* data = nullptr;
    InterfacePtr<ICommand> command(MakeCommand(commandClass, data));
    if (!command || data == nullptr)
        return false;
    data->SetBookFile(bookFile);
    data->SetDocumentFiles(files);
    data->SetContents(contents);
    if (CmdUtils::ProcessCommand(command.get()) != kSuccess) {
        // The host's error code is global; clearing it keeps this failure from carrying over to
        // the commands that follow.
        ErrorUtils::PMSetGlobalErrorCode(kSuccess);
        return false;
    }
    if (made != nullptr)
        made->assign(command->GetItemList().begin(), command->GetItemList().end());
    return true;
}

// A new book file at the path; null when it could not be made.
IBook* CreateBook(const std::wstring& path)
{
    IBookFileCmdData* data = nullptr;
    InterfacePtr<ICommand> command(MakeCommand(kNewBookCmdBoss, data));
    if (!command || data == nullptr)
        return nullptr;
    data->SetBookFile(IDFile(path));
    if (CmdUtils::ProcessCommand(command.get()) != kSuccess || command->GetItemList().IsEmpty()) {
        ErrorUtils::PMSetGlobalErrorCode(kSuccess);
        return nullptr;
    }
    // forget() passes the reference on to the caller; without it the InterfacePtr would release
    // the book on return.
    return InterfacePtr<IBook>(command->GetItemList().GetRef(0), IID_IBOOK).forget();
}

}  // namespace

DLOBookIndesign::DLOBookIndesign(bool signal) : DLOrden(kDLOBookIndesign, signal) {}

std::wstring DLOBookIndesign::BookPath(const std::wstring& tempFolder, const std::wstring& fileName)
{
    std::wstring name = TwPlainFileName(fileName);
    if (name.empty())
        name = L"Book";
    // Only the last extension is replaced: "Front.indd" and "Front" both give "Front.indb", and
    // "News.v2" gives "News.indb".
    boost::filesystem::path file = TwWidePath(name);
    file.replace_extension(".indb");
    return TwPathWide(TwWidePath(tempFolder) / file);
}

void DLOBookIndesign::Ejecutar()
{
    // The three extra steps are creating, then erasing or opening, and finally appending; Fill
    // adds one per document. Four documents make 7 steps, so a step added or dropped must change
    // this total too.
    TwProgressManager::BeginTasks(TwTranslate(L"Book Indesign"), static_cast<int32_t>(fPages.size()) + 3);
    TwProgressManager::SetTaskStatus(TwTranslate(L"Creating the book"));
    TwProgressManager::NextTask();

    const DLRepositorioLocal repository(TwGetLocalFolder(ArdoLoginData::GetInstance().GetUserName()));
    const std::wstring temp = repository.GetTempPath();
    boost::filesystem::create_directories(TwWidePath(temp));
    const std::wstring path = BookPath(temp, fFileName);
    const std::wstring name = TwPathWide(TwWidePath(path).stem());

    InterfacePtr<IBookManager> manager(QueryBookManager());
    // From here on each early return has to end the tasks begun above.
    if (!manager) {
        TwProgressManager::EndTasks();
        return;
    }
    InterfacePtr<IBook> book(FindOpenBook(*manager, name));
    if (book) {
        TwProgressManager::SetTaskStatus(TwTranslate(L"Erase content of book"));
        TwProgressManager::NextTask();
        InterfacePtr<IBookContentMgr> contents(book, IID_IBOOKCONTENTMGR);
        // The first content is removed each time, because the rest move up. A failed removal
        // leaves the count as it was, so without the break the loop would never end.
        while (contents && contents->GetContentCount() > 0) {
            if (!RunContentCommand(kRemoveBookContentCmdBoss, book->GetBookFile(), {}, {contents->GetNthContent(0)}))
                break;
        }
    } else {
        // A failed creation does not stop the run here; whether the book at this path can be
        // opened decides that.
        InterfacePtr<IBook> made(CreateBook(path));
        if (made)
            manager->AddBook(made.get());
        TwProgressManager::SetTaskStatus(TwTranslate(L"Opening the book"));
        TwProgressManager::NextTask();
        Utils<IBookUtils> books;
        UIDRef opened;
        if (!books || books->OpenBook(IDFile(path), &opened) != 0) {
            TwProgressManager::EndTasks();
            return;
        }
        book = InterfacePtr<IBook>(opened, IID_IBOOK);
        if (!book) {
            TwProgressManager::EndTasks();
            return;
        }
    }
    manager->SetCurrentBook(book.get());
    Fill(book.get());
    TwProgressManager::EndTasks();
}

void DLOBookIndesign::Fill(IBook* book)
{
    std::vector<std::pair<int, std::wstring>> entries;  // (smallest requested order, file)
    for (const auto& [documentId, pageIds] : fPages) {
        std::wstring status = TwTranslate(L"Processing the document with Id: %d");
        const size_t at = status.find(L"%d");
        if (at != std::wstring::npos)
            status.replace(at, 2, std::to_wstring(documentId));
        TwProgressManager::SetTaskStatus(status);
        TwProgressManager::NextTask();
        DLDocument document(documentId, kPageDocument);
        std::wstring file;
        // The progress step was taken before this test, so a document that is left out still
        // counts towards the total.
        if (!document.IsValid() || !document.GetFilePath(file) || file.empty())
            continue;
        // The key is the lowest order among the requested pages. INT_MAX remains when none of them
        // is found in the document, which puts that file at the front after the sort.
        int key = INT_MAX;
        std::vector<DLPage> pages;
        document.GetPages(pages);
        for (const DLPage& page : pages)
            if (std::find(pageIds.begin(), pageIds.end(), page.GetId()) != pageIds.end())
                key = std::min(key, static_cast<int>(page.GetOrder()));
        entries.emplace_back(key, file);
    }
    TwProgressManager::SetTaskStatus(TwTranslate(L"Append content to the book"));
    TwProgressManager::NextTask();
    // Highest key first: a document with requested pages at orders 4 and 9 has key 4 and goes
    // after one with key 6. Equal keys keep the map's order, by ascending document id.
    std::stable_sort(entries.begin(), entries.end(),
                     [](const auto& a, const auto& b) { return a.first > b.first; });
    const IDFile bookFile = book->GetBookFile();
    for (const auto& entry : entries) {
        std::vector<UID> contents;
        // The first command makes contents from the file, and the second adds those same UIDs to
        // the book, so it runs only if the first succeeded. A failure is logged and the next file
        // is still tried.
        if (!RunContentCommand(kMakeBookContentCmdBoss, bookFile, {IDFile(entry.second)}, {}, &contents) ||
            !RunContentCommand(kAddBookContentCmdBoss, bookFile, {}, contents)) {
            ARDO_LOG(warning) << L"Could not add " << entry.second << L" to the book " << bookFile.GrabWString();
        }
    }
    InterfacePtr<ICommand> save(CmdUtils::CreateCommand(kSaveBookCmdBoss));
    if (save) {
        save->SetItemList(UIDList(book->GetUIDRef()));
        if (CmdUtils::ProcessCommand(save.get()) != kSuccess)
            ErrorUtils::PMSetGlobalErrorCode(kSuccess);
    }
}
