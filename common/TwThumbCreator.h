#pragma once

// Makes the two PNG thumbnails that go with an uploaded binary asset, in the
// user's repository "Temp" folder: "<name>_small.png" fitting 200 × 200 and
// "<name>_medium.png" fitting 500 × 500 pixels (<name> is the image file's
// name without its extension), and removes them after the upload.
// Failures are logged and reported by the result only.

#include <string>

class TwThumbCreator {
public:
    TwThumbCreator() = default;
    // Deletes no file.
    virtual ~TwThumbCreator() = default;

    // True when both thumbnails were written. A path stored before a failure
    // stays stored.
    bool CreateThumbnails(const std::wstring& imagePath);

    std::wstring GetSmallPath() const { return fSmallPath; }
    std::wstring GetMediumPath() const { return fMediumPath; }

    // Removes each thumbnail that was made; the paths stay as they are.
    void DeleteThumbnails();

private:
    std::wstring fSmallPath;
    std::wstring fMediumPath;
};
