#pragma once

// Languages. The application has a list of the languages it knows (the
// session's preferences); a document lists the languages its text uses,
// each an object of the document copied from the application's with the
// add-language command (class 0x2D08: the language's data on the command,
// the item list the document's language list).

#include "HostLayoutIDs.h"
#include "IPMUnknown.h"
#include "PMString.h"
#include "UIDRef.h"

inline constexpr ClassID kAddLanguageCmdBoss{0x2D08};

// A language (interface 0x2D0C): its 16-bit identifier (sub-language × 256
// + primary language) and its name.
class ILanguage : public IPMUnknown {
public:
    static constexpr PMIID kDefaultIID = IID_ILANGUAGE;
    virtual int16_t GetLanguageID() const = 0;
    virtual PMString GetName() const = 0;
    virtual void Set(int16_t id, const PMString& name) = 0;
};

// The languages of a document or of the application (interface 0x2D0D).
class ILanguageList : public IPMUnknown {
public:
    static constexpr PMIID kDefaultIID = IID_ILANGUAGELIST;
    virtual int32_t GetLanguageCount() const = 0;
    virtual UID GetNthLanguageUID(int32_t index) const = 0;
    // kInvalidUID when the list lacks it; names match exactly.
    virtual UID FindByID(int16_t id) const = 0;
    virtual UID FindByName(const PMString& name) const = 0;
    // Host side: appends a language object of the list's database.
    virtual void AddLanguage(UID language) = 0;
};

// Copies the language into the document of the list with the add-language
// command; answers the copy's UID (the one already there when the list has
// the identifier), kInvalidUID when the command fails.
UID HostAddLanguage(ILanguageList* documentList, const ILanguage* language);
