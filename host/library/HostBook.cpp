/*
 * Keeps each open book as a database in the session's book list and lets callers reach it by path,
 * by database or by position. OpenBookFile is the one way into that list; the utilities and the
 * new-book command both go through it. The content commands take a book file from their data
 * interface, find the open database for it, and change the contents manager on its root object.
 * Those changes stay in memory until the save command writes the database to its file, so a book
 * must be opened or made first, then changed, then saved.
 */
#include "HostLibrary.h"

#include "CPMUnknown.h"
#include "HostDataBase.h"
#include "HostDocumentFile.h"
#include "HostLayoutInternal.h"
#include "HostSession.h"
#include "HostSessionImpl.h"
#include "IBook.h"
#include "ICommand.h"
#include "IPMStream.h"
#include "ImplementationRegistry.h"

#include <algorithm>
#include <filesystem>
#include <vector>

namespace {

// Given to a book's root object when the book is made and compared when a file is opened, so a
// changed value would make book files saved earlier fail to open.
constexpr ClassID kBookBoss{0x7F0142};
// Objects of this class carry no interfaces. A content's UID serves as its key, while its file and
// state are kept in the contents manager of the book's root.
constexpr ClassID kBookContentBoss{0x7F0143};

// Null when no session is current. The lookups below turn that into "not found" and the counts
// into zero.
HostSession::Impl* SessionImpl()
{
    HostSession* session = HostSession::Current();
    return session != nullptr ? &session->GetImpl() : nullptr;
}

// Finds an open book by its file. The stored path is compared as text first; when the texts
// differ, the file system is asked whether both name the same file, so "/a/b" and "/a/./b" find
// one book if the file exists. This keeps one file from being opened as two databases.
HostDataBase* FindBook(const std::string& path)
{
    HostSession::Impl* impl = SessionImpl();
    if (impl == nullptr || path.empty())
        return nullptr;
    // The overload taking an error code does not throw. A path that cannot be examined, such as
    // one whose file is gone, compares as different and the search goes on.
    std::error_code ignored;
    for (const auto& book : impl->books)
        if (book->GetSysFile() == path ||
            std::filesystem::equivalent(std::filesystem::path(book->GetSysFile()), std::filesystem::path(path), ignored))
            return book.get();
    return nullptr;
}

// Turns a plain database pointer into the host's own type by looking it up in the list rather than
// casting, so a document's or a library's database gives null.
HostDataBase* FindBook(const IDataBase* dataBase)
{
    HostSession::Impl* impl = SessionImpl();
    if (impl == nullptr)
        return nullptr;
    for (const auto& book : impl->books)
        if (book.get() == dataBase)
            return book.get();
    return nullptr;
}

// Writes the whole database to the path it was opened or made with. The modified flag is cleared
// after the write has succeeded, so a failed save leaves the book marked as changed.
ErrorCode WriteBook(HostDataBase& book)
{
    std::string error;
    if (!HostDocumentFile::Write(book, book.GetSysFile(), error))
        return SessionImpl()->Fail("cannot save the book \"" + book.GetSysFile() + "\": " + error);
    book.SetModified(false);
    return kSuccess;
}

class BookImpl final : public CPMUnknown<IBook> {
public:
    using CPMUnknown::CPMUnknown;
    // The object stores no path: it goes from its own UID to its database, finds that in the
    // session's list and converts the path kept there. An empty file comes back when the database
    // is not an open book.
    IDFile GetBookFile() const override
    {
        const IDataBase* dataBase = ::GetUIDRef(this).GetDataBase();
        HostDataBase* book = FindBook(dataBase);
        return book != nullptr ? IDFile(HostWideFromUTF8(book->GetSysFile())) : IDFile();
    }
    // The leading :: is needed, because inside the class the member of the same name hides the
    // free function.
    UIDRef GetUIDRef() const override { return ::GetUIDRef(this); }
};

// The contents: each a document file; `added` ones are in the book, in order.
class BookContentMgrImpl final : public CPMUnknown<IBookContentMgr> {
public:
    using CPMUnknown::CPMUnknown;
    // Counts the added contents. One that was made but not yet added is left out, though its
    // record exists.
    int32_t GetContentCount() const override { return static_cast<int32_t>(Added().size()); }
    // The index counts added contents in book order. With records a (added), n (not added), b
    // (added), index 1 gives b and index 2 gives kInvalidUID.
    UID GetNthContent(int32_t index) const override
    {
        const auto added = Added();
        return index >= 0 && index < static_cast<int32_t>(added.size()) ? added[static_cast<size_t>(index)]
                                                                          : kInvalidUID;
    }
    // Searches the made contents as well as the added ones, so a UID fresh from the make command
    // already resolves to its file. An unknown UID gives an empty file.
    IDFile GetContentFile(UID content) const override
    {
        for (const Content& each : fContents)
            if (each.uid == content)
                return IDFile(each.file);
        return IDFile();
    }

    // Records a content that is not in the book yet; SetAdded with true puts it there. The file is
    // not compared with those already recorded, so the same file made twice gives two contents.
    void Make(UID uid, const std::wstring& file)
    {
        PreDirty();
        fContents.push_back({uid, file, false});
    }
    // False when the content is not the book's.
    bool SetAdded(UID uid, bool added)
    {
        // Moves a content to the end of the book or drops it. With a, b, c added, adding a again
        // gives b, c, a. Removing erases the whole record, so a later call for the same UID
        // returns false and the file would have to be made again.
        auto found = std::find_if(fContents.begin(), fContents.end(), [uid](const Content& c) { return c.uid == uid; });
        if (found == fContents.end())
            return false;
        PreDirty();
        // The copy is taken before the erase, which makes the iterator invalid.
        Content content = *found;
        fContents.erase(found);
        if (added) {
            content.added = true;
            fContents.push_back(content);  // appended at the end of the book
        }
        return true;
    }

    // One routine serves both directions: writing sends the values out, and reading overwrites
    // them in place. The order of count, then UID, file and added flag for each content, is the
    // saved format and must stay the same for both. Contents not yet added are written too, so
    // they survive a save.
    void ReadWrite(IPMStream* stream, ImplementationID)
    {
        int32_t count = static_cast<int32_t>(fContents.size());
        stream->XferInt32(count);
        // Reading first replaces the list with blank records for the loop to fill. A negative
        // count is taken as zero and gives an empty book.
        if (stream->IsReading())
            fContents.assign(static_cast<size_t>(std::max(count, 0)), Content{});
        for (Content& content : fContents) {
            // The stream transfers plain integers, so the UID passes through a local number and is
            // built again afterwards. When writing, that puts back the value it already had.
            uint32_t uid = content.uid.Get();
            stream->XferInt32(reinterpret_cast<int32_t&>(uid));
            content.uid = UID(uid);
            PMString file(content.file, PMString::kDontTranslateDuringCall);
            file.ReadWrite(stream);
            content.file = file.GetWideString();
            stream->XferBool(content.added);
        }
    }

private:
    struct Content {
        UID uid;
        std::wstring file;
        bool added = false;
    };
    // Builds the list afresh on each call, in record order. As SetAdded appends, that is the order
    // in which contents were last added.
    std::vector<UID> Added() const
    {
        std::vector<UID> added;
        for (const Content& each : fContents)
            if (each.added)
                added.push_back(each.uid);
        return added;
    }
    std::vector<Content> fContents;
};

// Opens or makes a book and answers its root object, or gNull on failure. A book that is already
// open is returned as it is when opening, and refused when making. The list is touched last, so a
// failure on the way leaves no half-made book in it.
UIDRef OpenBookFile(const std::string& path, bool create)
{
    HostSession::Impl* impl = SessionImpl();
    if (impl == nullptr || path.empty())
        return UIDRef::gNull;
    if (HostDataBase* open = FindBook(path))
        return create ? UIDRef::gNull : UIDRef(open, open->GetRootUID());
    std::unique_ptr<HostDataBase> book;
    std::string error;
    if (create) {
        book = std::make_unique<HostDataBase>(false);
        // The root must exist before the write, since opening the file again checks the root's
        // class.
        book->SetRootUID(book->NewUID(kBookBoss));
        if (!HostDocumentFile::Write(*book, path, error)) {
            impl->Fail("cannot make the book \"" + path + "\": " + error);
            return UIDRef::gNull;
        }
    } else {
        book = HostDocumentFile::Read(path, error);
        // Other databases share the same file format, so a file that reads well can still be a
        // document or a library. The root's class tells them apart.
        if (!book || book->GetClass(book->GetRootUID()) != kBookBoss) {
            impl->Fail("cannot open the book \"" + path + "\": " + (book ? "the file is not a book" : error));
            return UIDRef::gNull;
        }
    }
    book->SetSysFile(path);
    book->SetOriginalSysFile(path);
    book->SetModified(false);
    impl->books.push_back(std::move(book));
    // The local pointer was moved from by the line above, so the answer is taken from the list's
    // last entry.
    return UIDRef(impl->books.back().get(), impl->books.back()->GetRootUID());
}

class BookUtilsImpl final : public CPMUnknown<IBookUtils> {
public:
    using CPMUnknown::CPMUnknown;
    // Answers 0 for success and 1 for failure. The output is written on success alone and may be
    // null.
    int32_t OpenBook(const IDFile& file, UIDRef* book) const override
    {
        const UIDRef opened = OpenBookFile(file.GetUTF8Path(), false);
        if (opened == UIDRef::gNull) {
            // OpenBookFile reports its failure through the host's error. It is cleared here so
            // that the return value alone carries the result and later commands do not meet a
            // stale error.
            ErrorUtils::PMSetGlobalErrorCode(kSuccess);
            return 1;
        }
        if (book != nullptr)
            *book = opened;
        return 0;
    }
};

class BookManagerImpl final : public CPMUnknown<IBookManager> {
public:
    using CPMUnknown::CPMUnknown;
    int32_t GetBookCount() const override
    {
        HostSession::Impl* impl = SessionImpl();
        return impl != nullptr ? static_cast<int32_t>(impl->books.size()) : 0;
    }
    // Positions follow the order in which books joined the list. The interface is instantiated
    // from the book's root object and handed over without a release here, so any reference taken
    // passes to the caller.
    IBook* QueryNthBook(int32_t index) const override
    {
        HostSession::Impl* impl = SessionImpl();
        if (impl == nullptr || index < 0 || index >= static_cast<int32_t>(impl->books.size()))
            return nullptr;
        HostDataBase* book = impl->books[static_cast<size_t>(index)].get();
        return static_cast<IBook*>(book->Instantiate(book->GetRootUID(), IID_IBOOK));
    }
    // Books join the list when they are made or opened.
    void AddBook(IBook* /*book*/) override {}
    // Remembers the database, not the interface passed in, so the caller need not keep that
    // interface. Null, or a book whose database is not in the list, clears the current book.
    void SetCurrentBook(IBook* book) override
    {
        if (HostSession::Impl* impl = SessionImpl())
            impl->currentBook = book != nullptr ? FindBook(book->GetUIDRef().GetDataBase()) : nullptr;
    }
    IBook* QueryCurrentBook() const override
    {
        HostSession::Impl* impl = SessionImpl();
        HostDataBase* book = impl != nullptr ? impl->currentBook : nullptr;
        return book != nullptr ? static_cast<IBook*>(book->Instantiate(book->GetRootUID(), IID_IBOOK)) : nullptr;
    }
};

// Carries the path to the new-book command, which needs no other input.
class BookFileCmdDataImpl final : public CPMUnknown<IBookFileCmdData> {
public:
    using CPMUnknown::CPMUnknown;
    void SetBookFile(const IDFile& file) override { fFile = file; }
    IDFile GetBookFile() const override { return fFile; }

private:
    IDFile fFile;
};

// Shared by three commands, each using the book file: making reads the document files, while
// adding and removing read the contents.
class BookContentCmdDataImpl final : public CPMUnknown<IBookContentCmdData> {
public:
    using CPMUnknown::CPMUnknown;
    void SetBookFile(const IDFile& file) override { fFile = file; }
    IDFile GetBookFile() const override { return fFile; }
    void SetDocumentFiles(const std::vector<IDFile>& files) override { fFiles = files; }
    std::vector<IDFile> GetDocumentFiles() const override { return fFiles; }
    void SetContents(const std::vector<UID>& contents) override { fContents = contents; }
    std::vector<UID> GetContents() const override { return fContents; }

private:
    IDFile fFile;
    std::vector<IDFile> fFiles;
    std::vector<UID> fContents;
};

// The base of the book commands: no undo step of their own.
class BookCommand : public Command {
public:
    explicit BookCommand(IPMUnknown* boss) : Command(boss) { SetUndoability(kAutoUndo); }

protected:
    // The open book the command's data names and its contents; null with
    // the error set when it is not open.
    BookContentMgrImpl* ContentsOfDataBook(HostDataBase*& book, IBookContentCmdData*& data)
    {
        // Both outputs are filled on the way, and data may be set even when the result is null.
        // Callers must therefore test the result before they use either.
        data = static_cast<IBookContentCmdData*>(QueryInterface(IID_IBOOKCONTENTCMDDATA));
        if (data != nullptr)
            data->Release();  // the command's own boss keeps it
        book = data != nullptr ? FindBook(data->GetBookFile().GetUTF8Path()) : nullptr;
        if (book == nullptr) {
            SessionImpl()->Fail("the book is not open");
            return nullptr;
        }
        // The cast down to the implementation is valid because the book class registers
        // BookContentMgrImpl for this interface. Registering another implementation there would
        // break Make and SetAdded, which the interface pointer alone is not used for.
        return static_cast<BookContentMgrImpl*>(
            static_cast<IBookContentMgr*>(book->Instantiate(book->GetRootUID(), IID_IBOOKCONTENTMGR)));
    }
};

class NewBookCmd final : public BookCommand {
public:
    using BookCommand::BookCommand;
    void Do() override
    {
        InterfacePtr<IBookFileCmdData> data(this, IID_IBOOKFILECMDDATA);
        const std::string path = data ? data->GetBookFile().GetUTF8Path() : std::string();
        if (path.empty()) {
            SessionImpl()->Fail("no book file given");
            return;
        }
        // On success the new book's root becomes the command's item list, which is how the caller
        // learns of it. On failure the list is left unset.
        const UIDRef book = OpenBookFile(path, true);
        if (book != UIDRef::gNull)
            SetItemList(UIDList(book));
    }
};

class MakeBookContentCmd final : public BookCommand {
public:
    using BookCommand::BookCommand;
    void Do() override
    {
        HostDataBase* book = nullptr;
        IBookContentCmdData* data = nullptr;
        InterfacePtr<BookContentMgrImpl> contents(ContentsOfDataBook(book, data));
        if (!contents)
            return;
        // Bound to the book's database, so the list names its book even when no files were given.
        UIDList made(book);
        for (const IDFile& file : data->GetDocumentFiles()) {
            // Each file gets its own new UID. The UIDs go into the item list in file order, ready
            // to be passed as the contents of an add command.
            const UID uid = book->NewUID(kBookContentBoss);
            contents->Make(uid, file.GrabWString());
            made.Append(uid);
        }
        SetItemList(made);
    }
};

// Adding and removing differ in the one flag handed to SetAdded. Contents are handled in the order
// given, so adding x, y puts x before y at the end of the book.
class ChangeBookContentCmd : public BookCommand {
public:
    ChangeBookContentCmd(IPMUnknown* boss, bool add) : BookCommand(boss), fAdd(add) {}
    void Do() override
    {
        HostDataBase* book = nullptr;
        IBookContentCmdData* data = nullptr;
        InterfacePtr<BookContentMgrImpl> contents(ContentsOfDataBook(book, data));
        if (!contents)
            return;
        // The first content unknown to the book stops the loop with an error. Those before it have
        // been changed by then.
        for (UID content : data->GetContents())
            if (!contents->SetAdded(content, fAdd)) {
                SessionImpl()->Fail("the content is not the book's");
                return;
            }
    }

private:
    bool fAdd;
};

class AddBookContentCmd final : public ChangeBookContentCmd {
public:
    explicit AddBookContentCmd(IPMUnknown* boss) : ChangeBookContentCmd(boss, true) {}
};

class RemoveBookContentCmd final : public ChangeBookContentCmd {
public:
    explicit RemoveBookContentCmd(IPMUnknown* boss) : ChangeBookContentCmd(boss, false) {}
};

class SaveBookCmd final : public BookCommand {
public:
    using BookCommand::BookCommand;
    void Do() override
    {
        // The book comes from the item list's database, not from a data interface, which is why
        // this command's class registers none. The list must hold at least one object of the book,
        // such as its root.
        HostDataBase* book = GetItemList().IsEmpty() ? nullptr : FindBook(GetItemList().GetDataBase());
        if (book == nullptr) {
            SessionImpl()->Fail("the book is not open");
            return;
        }
        WriteBook(*book);
    }
};

// Values count up from the first, so the last is 0x7F051A. An entry put in the middle renumbers
// those after it.
enum : uint32_t {
    kBookImpl = 0x7F0510,
    kBookContentMgrImpl,
    kBookUtilsImpl,
    kBookManagerImpl,
    kBookFileCmdDataImpl,
    kBookContentCmdDataImpl,
    kNewBookCmdImpl,
    kMakeBookContentCmdImpl,
    kAddBookContentCmdImpl,
    kRemoveBookContentCmdImpl,
    kSaveBookCmdImpl,
};

// The contents manager alone is registered as persistent, matching its being the one class here
// with a ReadWrite. The others rebuild their answers from the session or hold a command's input.
const ImplementationRecord kRecords[] = {
    MakeImplementationRecord<BookImpl, ImplKind::kPlain>(kBookImpl, "BookImpl"),
    MakeImplementationRecord<BookContentMgrImpl, ImplKind::kPersistent>(kBookContentMgrImpl, "BookContentMgrImpl"),
    MakeImplementationRecord<BookUtilsImpl, ImplKind::kPlain>(kBookUtilsImpl, "BookUtilsImpl"),
    MakeImplementationRecord<BookManagerImpl, ImplKind::kPlain>(kBookManagerImpl, "BookManagerImpl"),
    MakeImplementationRecord<BookFileCmdDataImpl, ImplKind::kPlain>(kBookFileCmdDataImpl, "BookFileCmdDataImpl"),
    MakeImplementationRecord<BookContentCmdDataImpl, ImplKind::kPlain>(kBookContentCmdDataImpl,
                                                                       "BookContentCmdDataImpl"),
    MakeImplementationRecord<NewBookCmd, ImplKind::kPlain>(kNewBookCmdImpl, "NewBookCmd"),
    MakeImplementationRecord<MakeBookContentCmd, ImplKind::kPlain>(kMakeBookContentCmdImpl, "MakeBookContentCmd"),
    MakeImplementationRecord<AddBookContentCmd, ImplKind::kPlain>(kAddBookContentCmdImpl, "AddBookContentCmd"),
    MakeImplementationRecord<RemoveBookContentCmd, ImplKind::kPlain>(kRemoveBookContentCmdImpl,
                                                                     "RemoveBookContentCmd"),
    MakeImplementationRecord<SaveBookCmd, ImplKind::kPlain>(kSaveBookCmdImpl, "SaveBookCmd"),
};

BossInterface I(PMIID iid, uint32_t impl) { return {iid, ImplementationID(impl)}; }

// Describes a command class with two interfaces, the command itself and its input data. The
// command finds its data by querying its own object for dataIid, so the two must be registered
// together.
BossClassDefinition CommandClass(ClassID id, uint32_t impl, PMIID dataIid, uint32_t dataImpl, const char* name)
{
    return {id, kInvalidClass, {I(IID_ICOMMAND, impl), I(dataIid, dataImpl)}, name};
}

const PluginResources& Resources()
{
    // Built on the first call and kept for the life of the program, so the reference handed out
    // stays valid.
    static const PluginResources resources{
        kHostPluginID,
        "ArdoHost",
        {
            {kBookBoss, kInvalidClass, {I(IID_IBOOK, kBookImpl), I(IID_IBOOKCONTENTMGR, kBookContentMgrImpl)},
             "kBookBoss"},
            {kBookContentBoss, kInvalidClass, {}, "kBookContentBoss"},
            CommandClass(kNewBookCmdBoss, kNewBookCmdImpl, IID_IBOOKFILECMDDATA, kBookFileCmdDataImpl,
                         "kNewBookCmdBoss"),
            CommandClass(kMakeBookContentCmdBoss, kMakeBookContentCmdImpl, IID_IBOOKCONTENTCMDDATA,
                         kBookContentCmdDataImpl, "kMakeBookContentCmdBoss"),
            CommandClass(kAddBookContentCmdBoss, kAddBookContentCmdImpl, IID_IBOOKCONTENTCMDDATA,
                         kBookContentCmdDataImpl, "kAddBookContentCmdBoss"),
            CommandClass(kRemoveBookContentCmdBoss, kRemoveBookContentCmdImpl, IID_IBOOKCONTENTCMDDATA,
                         kBookContentCmdDataImpl, "kRemoveBookContentCmdBoss"),
            {kSaveBookCmdBoss, kInvalidClass, {I(IID_ICOMMAND, kSaveBookCmdImpl)}, "kSaveBookCmdBoss"},
        },
        {
            {kUtilsBoss, {I(IID_IBOOKUTILS, kBookUtilsImpl)}},
            {kSessionBoss, {I(IID_IBOOKMANAGER, kBookManagerImpl)}},
        }};
    return resources;
}

}  // namespace

void RegisterHostBooks(HostObjectModel& model)
{
    RegisterHostPart(model, Resources(), kRecords, std::size(kRecords));
}
