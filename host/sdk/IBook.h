#pragma once

// Books: files that list documents in order. The session's book manager
// (0x10001) keeps the open books; each book object has its book interface
// (0x10002: its file) and its content list (0x10004: the contents, each a
// document file, in book order). Books change only through commands: a new
// book file (class 0x10004, data 0x10007), contents made for document files
// (0x1000C), added to a book (0x10009) or removed from it (0x1000A), all
// three with the data 0x10008; the final command (0x10006) writes the book
// whose reference is its item. The book utility (0x10016) opens a book file.

#include "ICommand.h"
#include "ICommandData.h"
#include "IDFile.h"
#include "IPMUnknown.h"
#include "UIDRef.h"

#include <vector>

inline constexpr PMIID IID_IBOOKMANAGER{0x10001};
inline constexpr PMIID IID_IBOOK{0x10002};
inline constexpr PMIID IID_IBOOKCONTENTMGR{0x10004};
inline constexpr PMIID IID_IBOOKFILECMDDATA{0x10007};
inline constexpr PMIID IID_IBOOKCONTENTCMDDATA{0x10008};
inline constexpr PMIID IID_IBOOKUTILS{0x10016};

inline constexpr ClassID kNewBookCmdBoss{0x10004};
inline constexpr ClassID kSaveBookCmdBoss{0x10006};
inline constexpr ClassID kAddBookContentCmdBoss{0x10009};
inline constexpr ClassID kRemoveBookContentCmdBoss{0x1000A};
inline constexpr ClassID kMakeBookContentCmdBoss{0x1000C};

class IBook : public IPMUnknown {
public:
    static constexpr PMIID kDefaultIID = IID_IBOOK;
    virtual IDFile GetBookFile() const = 0;
    virtual UIDRef GetUIDRef() const = 0;
};

class IBookContentMgr : public IPMUnknown {
public:
    static constexpr PMIID kDefaultIID = IID_IBOOKCONTENTMGR;
    virtual int32_t GetContentCount() const = 0;
    // kInvalidUID out of range.
    virtual UID GetNthContent(int32_t index) const = 0;
    // The document file of a content of the book (also of one made but not
    // added yet); empty when the book has no such content.
    virtual IDFile GetContentFile(UID content) const = 0;
};

class IBookManager : public IPMUnknown {
public:
    static constexpr PMIID kDefaultIID = IID_IBOOKMANAGER;
    virtual int32_t GetBookCount() const = 0;
    // Referenced; null out of range.
    virtual IBook* QueryNthBook(int32_t index) const = 0;
    // A book just made joins the list (once).
    virtual void AddBook(IBook* book) = 0;
    // The book being worked on; null: none.
    virtual void SetCurrentBook(IBook* book) = 0;
    // Referenced; null when none.
    virtual IBook* QueryCurrentBook() const = 0;
};

class IBookFileCmdData : public IPMUnknown {
public:
    static constexpr PMIID kDefaultIID = IID_IBOOKFILECMDDATA;
    virtual void SetBookFile(const IDFile& file) = 0;
    virtual IDFile GetBookFile() const = 0;
};

class IBookContentCmdData : public IPMUnknown {
public:
    static constexpr PMIID kDefaultIID = IID_IBOOKCONTENTCMDDATA;
    virtual void SetBookFile(const IDFile& file) = 0;
    virtual IDFile GetBookFile() const = 0;
    virtual void SetDocumentFiles(const std::vector<IDFile>& files) = 0;
    virtual std::vector<IDFile> GetDocumentFiles() const = 0;
    virtual void SetContents(const std::vector<UID>& contents) = 0;
    virtual std::vector<UID> GetContents() const = 0;
};

class IBookUtils : public IPMUnknown {
public:
    static constexpr PMIID kDefaultIID = IID_IBOOKUTILS;
    // Opens the book file (an open one answers its reference): 0 on success.
    virtual int32_t OpenBook(const IDFile& file, UIDRef* book) const = 0;
};
