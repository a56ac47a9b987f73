#pragma once

// Small data interfaces that commands carry (and a few objects keep): one
// value each.

#include "HostLayoutIDs.h"
#include "IPMUnknown.h"
#include "PMString.h"
#include "UIDRef.h"

#include <string>

// A reference (interface 0x1004: the target layer of a move to a layer, the
// swatch of a fill, ...).
class IUIDData : public IPMUnknown {
public:
    static constexpr PMIID kDefaultIID = IID_IUIDDATA;
    virtual void Set(const UIDRef& ref) = 0;
    virtual const UIDRef& GetRef() const = 0;
    UID GetUID() const { return GetRef().GetUID(); }
};

// A whole number (interface 0x1002: 1 locks, 0 unlocks).
class IIntData : public IPMUnknown {
public:
    static constexpr PMIID kDefaultIID = IID_IINTDATA;
    virtual void Set(int32_t value) = 0;
    virtual int32_t Get() const = 0;
};

// A switch (interface 0x1003).
class IBoolData : public IPMUnknown {
public:
    static constexpr PMIID kDefaultIID = IID_IBOOLDATA;
    virtual void Set(bool value) = 0;
    virtual bool Get() const = 0;
};

// A file path (interface 0xE03).
class ISysFileData : public IPMUnknown {
public:
    static constexpr PMIID kDefaultIID = IID_ISYSFILEDATA;
    virtual void Set(const std::string& path) = 0;
    virtual const std::string& GetSysFile() const = 0;
};

// How much user interface a command may show (interface 0xE20): 0 none.
class IUIFlagData : public IPMUnknown {
public:
    static constexpr PMIID kDefaultIID = IID_IUIFLAGDATA;
    virtual void Set(int32_t flags) = 0;
    virtual int32_t Get() const = 0;
};

// The host's implementation of a data interface (IUIDData, IIntData,
// IBoolData, ISysFileData, IUIFlagData, IStringData), for the plug-ins'
// command classes that carry such data; kInvalidImpl for another.
ImplementationID HostDataImplementation(PMIID iid);
