#pragma once

// A folder of its own inside `folder` (".ardo-" followed by the purpose and
// six random characters), made by the constructor and removed with what it
// holds by the destructor. Path() is empty when it could not be made.

#include <boost/filesystem/path.hpp>

#include <string>

class TwPrivateFolder {
public:
    TwPrivateFolder(const boost::filesystem::path& folder, const std::string& purpose);
    ~TwPrivateFolder();
    TwPrivateFolder(const TwPrivateFolder&) = delete;
    TwPrivateFolder& operator=(const TwPrivateFolder&) = delete;
    const boost::filesystem::path& Path() const { return fPath; }

private:
    boost::filesystem::path fPath;
};
