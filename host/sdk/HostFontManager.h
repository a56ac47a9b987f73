#pragma once

// The host's fonts. The font manager knows the font files installed on the
// machine (the system's and the user's font folders), by family and style;
// a font is reference counted and measures text with its file's metrics.

#include "PMString.h"

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

class HostFont {
public:
    void AddRef() const;
    void Release() const;

    const std::wstring& GetFamilyName() const { return fFamily; }
    const std::wstring& GetStyleName() const { return fStyle; }
    // The font file and the face's index in it.
    const std::string& GetFilePath() const { return fFile; }
    long GetFaceIndex() const { return fFaceIndex; }
    // The face's PostScript name; empty when the file has none.
    std::wstring GetPostScriptName() const;

    // The advance of UTF-16 text set at `size` (the em size, in drawing
    // units), kerning included.
    double GetAdvanceWidth(const std::u16string& text, double size) const;
    // The distance above and below the baseline at `size`, both positive.
    double GetAscent(double size) const;
    double GetDescent(double size) const;

private:
    friend class HostFontManager;
    struct Face;
    HostFont(std::wstring family, std::wstring style, std::string file, long faceIndex);
    ~HostFont();

    std::wstring fFamily;
    std::wstring fStyle;
    std::string fFile;
    long fFaceIndex;
    std::unique_ptr<Face> fFace;  // opened on first measurement
    mutable std::atomic<int> fReferences{1};
    mutable std::mutex fMutex;
};

class HostFontManager {
public:
    // The process-wide manager (the session's); its table is read from the
    // font folders on first use.
    static HostFontManager& GetInstance();

    // A font of the family in its regular style (or its first style), with a
    // reference for the caller; null when the family is not installed.
    // Family names match exactly, without substitution.
    HostFont* QueryFont(const PMString& family, const PMString& style = PMString()) const;
    // "DejaVu Sans" when installed, else the first installed family; null
    // when there are no fonts at all.
    HostFont* QueryDefaultFont() const;
    std::vector<std::wstring> GetFamilies() const;

private:
    struct Entry {
        std::wstring family;
        std::wstring style;
        std::string file;
        long faceIndex = 0;
    };
    HostFontManager();
    void LoadTable() const;

    mutable std::once_flag fLoaded;
    mutable std::vector<Entry> fEntries;
};

// The running session's font manager; null when no session runs.
HostFontManager* HostSessionFontManager();
