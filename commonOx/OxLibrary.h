#pragma once

// The program's handle on one object library of the host: open a library
// file, close it again, tell its file, and read and write its named text
// properties (with integer variants). It holds only the library's
// reference and owns nothing; closing leaves the file where it is.

#include "UIDRef.h"

#include <string>

class OxLibrary {
public:
    OxLibrary() = default;
    explicit OxLibrary(const UIDRef& ref) : fRef(ref) {}
    OxLibrary(const OxLibrary&) = default;
    OxLibrary& operator=(const OxLibrary&) = default;
    virtual ~OxLibrary() = default;

    const UIDRef& GetUIDRef() const { return fRef; }

    // Opens the library file in the host; true when the host opened it.
    virtual bool Open(const std::wstring& path);
    // Closes the library in the host when it is among the open libraries.
    virtual void Close();

    // The library's own file or, without one, the file it was opened from;
    // false when neither exists.
    bool GetFilePath(std::wstring& path) const;
    // The property's text, or `defaultValue` when it is missing or empty;
    // false (and `value` untouched) without a library.
    bool GetProperty(const std::wstring& name, std::wstring& value, const std::wstring& defaultValue) const;
    // The property as a decimal number ("C" locale), `defaultValue` when it
    // is missing; false (and `value` untouched) without a library or when
    // the text is not a number.
    bool GetIntProperty(const std::wstring& name, int& value, int defaultValue) const;
    bool SetIntProperty(const std::wstring& name, int value);

protected:
    UIDRef fRef;
};
