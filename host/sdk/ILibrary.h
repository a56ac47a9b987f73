#pragma once

// Object libraries: files that keep items (a name, the item's data and a PNG
// thumbnail) and named text properties. The library utility (interface
// 0x9809 on the utility class) opens a library file or makes a new one; the
// host's list of open libraries is interface 0x9801 of the provider of
// service 0x9801 (count, n-th entry, the command that closes an entry); each
// entry is a library object: its reference (0x9812), its properties
// (0x9825) and its items (0x9823). Every change is written to the library's
// file at once, so a library survives closing and reopening as it was.

#include "ICommand.h"
#include "IDFile.h"
#include "IPMUnknown.h"
#include "PMString.h"
#include "UIDRef.h"

#include <string>

inline constexpr PMIID IID_ILIBRARYLIST{0x9801};
inline constexpr PMIID IID_ILIBRARYUTILS{0x9809};
inline constexpr PMIID IID_ILIBRARY{0x9812};
inline constexpr PMIID IID_ILIBRARYASSETS{0x9823};
inline constexpr PMIID IID_ILIBRARYPROPERTIES{0x9825};
inline constexpr ServiceID kLibraryListService{0x9801};
inline constexpr ClassID kLibraryListProviderBoss{0x9801};

class ILibraryUtils : public IPMUnknown {
public:
    static constexpr PMIID kDefaultIID = IID_ILIBRARYUTILS;
    // Opens the library file (an open one is answered with its reference).
    virtual ErrorCode OpenLibrary(const IDFile& file, UIDRef* library) const = 0;
    // Makes an empty library file (replacing none) and opens it.
    virtual ErrorCode CreateLibrary(const IDFile& file, UIDRef* library) const = 0;
};

class ILibrary : public IPMUnknown {
public:
    static constexpr PMIID kDefaultIID = IID_ILIBRARY;
    virtual UIDRef GetUIDRef() const = 0;
};

class ILibraryList : public IPMUnknown {
public:
    static constexpr PMIID kDefaultIID = IID_ILIBRARYLIST;
    virtual int32_t GetLibraryCount() const = 0;
    // Referenced; null out of range.
    virtual ILibrary* QueryNthLibrary(int32_t index) const = 0;
    // The command that closes entry `index` (referenced; null out of range).
    virtual ICommand* CreateCloseLibraryCmd(int32_t index) const = 0;
};

class ILibraryProperties : public IPMUnknown {
public:
    static constexpr PMIID kDefaultIID = IID_ILIBRARYPROPERTIES;
    // Empty when the property is not set.
    virtual PMString GetProperty(const PMString& name) const = 0;
    virtual ErrorCode SetProperty(const PMString& name, const PMString& value) = 0;
};

class ILibraryAssets : public IPMUnknown {
public:
    static constexpr PMIID kDefaultIID = IID_ILIBRARYASSETS;
    virtual int32_t GetAssetCount() const = 0;
    // False out of range.
    virtual bool GetAsset(int32_t index, PMString* name, std::string* data, std::string* thumbnail) const = 0;
    virtual ErrorCode AddAsset(const PMString& name, const std::string& data, const std::string& thumbnail) = 0;
    virtual ErrorCode RemoveAsset(int32_t index) = 0;
};
