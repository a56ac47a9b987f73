#pragma once

// Helpers of the content tests: the stand-in server's content fixtures, a
// content reference that releases itself, and the XML library for the
// whole program.

#include "DLXMLContent.h"

#include <memory>
#include <string>

class HostSession;
namespace ardopeer {
class EditorialContents;
class EditorialPeer;
}  // namespace ardopeer

namespace ardocontent {

// The content fixtures of the stand-in editorial server.
std::string FixtureFolder();
std::string FixtureText(const std::string& name);

// Holds one reference of a content and releases it.
class ContentRef {
public:
    explicit ContentRef(DLXMLContent* content = nullptr) : fContent(content) {}
    ~ContentRef() { Reset(); }
    ContentRef(ContentRef&& other) noexcept : fContent(other.fContent) { other.fContent = nullptr; }
    ContentRef& operator=(ContentRef&& other) noexcept
    {
        if (this != &other) {
            Reset();
            fContent = other.fContent;
            other.fContent = nullptr;
        }
        return *this;
    }
    ContentRef(const ContentRef&) = delete;
    ContentRef& operator=(const ContentRef&) = delete;

    DLXMLContent* operator->() const { return fContent; }
    DLXMLContent& operator*() const { return *fContent; }
    DLXMLContent* get() const { return fContent; }
    explicit operator bool() const { return fContent != nullptr; }
    void Reset()
    {
        if (fContent != nullptr)
            fContent->Release();
        fContent = nullptr;
    }

private:
    DLXMLContent* fContent;
};

// ArdoModel registered in the session, the user "ana" logged in with an
// empty repository, and the peer serving the contents of the fixture folder
// (kept in `contents`); answers the repository's root.
std::wstring StartContentSession(HostSession& host, const std::string& fixtureFolder, ardopeer::EditorialPeer& peer,
                                 std::unique_ptr<ardopeer::EditorialContents>& contents);

// A new information-entity content (6, 600) over the XML text.
ContentRef Parsed(const std::string& xml);

}  // namespace ardocontent
