#pragma once

// A file of the host, by its full path (wide text; UTF-8 at the system's
// byte boundary).

#include "PMString.h"

#include <string>

class IDFile {
public:
    IDFile() = default;
    explicit IDFile(const std::wstring& path) : fPath(path) {}

    const std::wstring& GrabWString() const { return fPath; }
    std::string GetUTF8Path() const { return HostUTF8FromWide(fPath); }
    bool IsEmpty() const { return fPath.empty(); }

private:
    std::wstring fPath;
};
