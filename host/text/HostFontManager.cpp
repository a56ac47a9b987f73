/*
 * Finds the fonts installed on the machine through FreeType and measures text with them. The first
 * lookup walks the font folders once, opens the faces briefly and keeps a sorted table of family,
 * style, file and face index, which later lookups read. A lookup hands out a reference-counted
 * font that opens its own face from the table's entry and gives widths, ascent and descent in the
 * unit of the size passed in. Where a font's own mutex is taken too, it is taken before the shared
 * FreeType one, and that order must be kept to avoid a deadlock.
 */
#include "HostFontManager.h"

#include "ISession.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_ADVANCES_H

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <tuple>

namespace fs = std::filesystem;

namespace {

// FreeType's library object is shared by every face and is not safe for use
// from two threads at once: every FreeType call of this file holds this lock.
std::mutex& FreeTypeMutex()
{
    static std::mutex mutex;
    return mutex;
}

// Never released: faces may still be open when the process exits.
FT_Library FreeTypeLibrary()
{
    // Initialised once, and a failure is kept as well: the library then stays null for the life of
    // the process, and the callers test for it.
    static FT_Library library = [] {
        FT_Library made = nullptr;
        if (FT_Init_FreeType(&made) != 0)
            made = nullptr;
        return made;
    }();
    return library;
}

bool IsFontFile(const fs::path& path)
{
    std::string extension = path.extension().string();
    // Lower case lets \".TTF\" pass too. The unsigned parameter matters, since std::tolower is
    // undefined for negative character values.
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return extension == ".ttf" || extension == ".otf" || extension == ".ttc" || extension == ".pfb"
           || extension == ".t1";
}

std::vector<fs::path> FontFolders()
{
    std::vector<fs::path> folders = {"/usr/share/fonts", "/usr/local/share/fonts"};
    // The folder under HOME is the fallback for an unset or empty XDG_DATA_HOME. The older
    // \".fonts\" folder below is added whenever HOME is set. Folders need not exist.
    if (const char* dataHome = std::getenv("XDG_DATA_HOME"); dataHome != nullptr && *dataHome != '\0')
        folders.emplace_back(fs::path(dataHome) / "fonts");
    else if (const char* home = std::getenv("HOME"); home != nullptr && *home != '\0')
        folders.emplace_back(fs::path(home) / ".local/share/fonts");
    if (const char* home = std::getenv("HOME"); home != nullptr && *home != '\0')
        folders.emplace_back(fs::path(home) / ".fonts");
    return folders;
}

// Decodes UTF-16 into code points; an unpaired surrogate becomes U+FFFD.
std::vector<char32_t> CodePoints(const std::u16string& text)
{
    std::vector<char32_t> points;
    points.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        const char16_t unit = text[i];
        if (unit >= 0xD800 && unit <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00
            && text[i + 1] <= 0xDFFF) {
            // Each half carries ten bits: D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 =
            // 0x1F600. The extra step of the index then passes over the second half.
            points.push_back(0x10000 + ((static_cast<char32_t>(unit) - 0xD800) << 10) + (text[i + 1] - 0xDC00));
            ++i;
        } else if (unit >= 0xD800 && unit <= 0xDFFF) {
            points.push_back(0xFFFD);
        } else {
            points.push_back(unit);
        }
    }
    return points;
}

bool IsRegularStyle(const std::wstring& style)
{
    // The comparison is exact, including case. It is used when a lookup names no style.
    return style == L"Regular" || style == L"Book" || style == L"Roman" || style == L"Normal";
}

}  // namespace

struct HostFont::Face {
    FT_Face face = nullptr;
    ~Face()
    {
        if (face != nullptr) {
            // The shared mutex is not recursive, so the last reference to a font must not be
            // released by a thread that holds it.
            std::lock_guard<std::mutex> lock(FreeTypeMutex());
            FT_Done_Face(face);
        }
    }
};

HostFont::HostFont(std::wstring family, std::wstring style, std::string file, long faceIndex)
    : fFamily(std::move(family)), fStyle(std::move(style)), fFile(std::move(file)), fFaceIndex(faceIndex),
      fFace(std::make_unique<Face>())
{
    // A font whose file cannot be opened is still constructed. Its face stays null, its
    // measurements are 0 and its PostScript name is empty.
    std::lock_guard<std::mutex> lock(FreeTypeMutex());
    if (FT_Library library = FreeTypeLibrary(); library != nullptr)
        if (FT_New_Face(library, fFile.c_str(), fFaceIndex, &fFace->face) != 0)
            fFace->face = nullptr;
}

// Defined here because destroying the unique_ptr needs the complete Face type.
HostFont::~HostFont() = default;

void HostFont::AddRef() const { fReferences.fetch_add(1); }

void HostFont::Release() const
{
    // fetch_sub returns the count before the subtraction, so 1 means this was the last reference.
    if (fReferences.fetch_sub(1) == 1)
        delete this;
}

std::wstring HostFont::GetPostScriptName() const
{
    std::lock_guard<std::mutex> ownLock(fMutex);
    std::lock_guard<std::mutex> lock(FreeTypeMutex());
    const char* name = fFace->face != nullptr ? FT_Get_Postscript_Name(fFace->face) : nullptr;
    // PostScript names are ASCII.
    return name != nullptr ? std::wstring(name, name + std::strlen(name)) : std::wstring();
}

double HostFont::GetAdvanceWidth(const std::u16string& text, double size) const
{
    std::lock_guard<std::mutex> ownLock(fMutex);
    std::lock_guard<std::mutex> lock(FreeTypeMutex());
    FT_Face face = fFace->face;
    if (face == nullptr || face->units_per_EM == 0)
        return 0;

    // Advances and kerning are summed in font units and scaled once at the end, so rounding does
    // not add up: 1900 units at size 12 with 1000 units per em give 22.8.
    long units = 0;
    FT_UInt previous = 0;
    for (char32_t point : CodePoints(text)) {
        // A character the font lacks gets glyph 0, which still adds its advance but takes no part
        // in kerning.
        const FT_UInt glyph = FT_Get_Char_Index(face, point);
        FT_Fixed advance = 0;
        if (FT_Get_Advance(face, glyph, FT_LOAD_NO_SCALE, &advance) == 0)
            units += advance;
        if (FT_HAS_KERNING(face) && previous != 0 && glyph != 0) {
            FT_Vector kerning{};
            if (FT_Get_Kerning(face, previous, glyph, FT_KERNING_UNSCALED, &kerning) == 0)
                units += kerning.x;
        }
        previous = glyph;
    }
    return static_cast<double>(units) * size / face->units_per_EM;
}

double HostFont::GetAscent(double size) const
{
    std::lock_guard<std::mutex> lock(FreeTypeMutex());
    FT_Face face = fFace->face;
    if (face == nullptr || face->units_per_EM == 0)
        return 0;
    return static_cast<double>(face->ascender) * size / face->units_per_EM;
}

double HostFont::GetDescent(double size) const
{
    std::lock_guard<std::mutex> lock(FreeTypeMutex());
    FT_Face face = fFace->face;
    if (face == nullptr || face->units_per_EM == 0)
        return 0;
    // FreeType gives a descender below the baseline as negative; the sign is turned so that -200
    // of 1000 units at size 10 gives 2.
    return static_cast<double>(-face->descender) * size / face->units_per_EM;
}

HostFontManager::HostFontManager() = default;

HostFontManager& HostFontManager::GetInstance()
{
    static HostFontManager* const manager = new HostFontManager;
    return *manager;
}

void HostFontManager::LoadTable() const
{
    // Threads that arrive during the first load wait for it. Afterwards the table is read without
    // a lock. The load takes the FreeType mutex, so callers must not hold it.
    std::call_once(fLoaded, [this] {
        std::lock_guard<std::mutex> lock(FreeTypeMutex());
        FT_Library library = FreeTypeLibrary();
        if (library == nullptr)
            return;
        for (const fs::path& folder : FontFolders()) {
            std::error_code error;
            fs::recursive_directory_iterator it(folder, fs::directory_options::skip_permission_denied, error);
            // With the error code a missing or unreadable folder ends its own walk instead of
            // throwing, and the next folder is tried.
            for (; !error && it != fs::recursive_directory_iterator(); it.increment(error)) {
                if (!it->is_regular_file(error) || !IsFontFile(it->path()))
                    continue;
                const std::string file = it->path().string();
                // The true count is known only after the first face is open: a collection of three
                // starts with 1 here, becomes 3 and is read at indexes 0 to 2.
                long faceCount = 1;
                for (long index = 0; index < faceCount; ++index) {
                    FT_Face face = nullptr;
                    if (FT_New_Face(library, file.c_str(), index, &face) != 0)
                        break;
                    faceCount = face->num_faces;
                    if (face->family_name != nullptr)
                        fEntries.push_back({HostWideFromUTF8(face->family_name),
                                            HostWideFromUTF8(face->style_name != nullptr ? face->style_name : ""),
                                            file, index});
                    FT_Done_Face(face);
                }
            }
        }
        // A stable order whatever the folders' listing order.
        std::sort(fEntries.begin(), fEntries.end(), [](const Entry& a, const Entry& b) {
            // Sorting by family first also puts a family's entries side by side, which GetFamilies
            // needs.
            return std::tie(a.family, a.style, a.file, a.faceIndex) < std::tie(b.family, b.style, b.file, b.faceIndex);
        });
    });
}

HostFont* HostFontManager::QueryFont(const PMString& family, const PMString& style) const
{
    // A named style must match exactly. Without one, the first regular style wins, and otherwise
    // the family's first entry: \"Bold\" is remembered until \"Regular\" is met. The caller owns
    // the returned reference; an unknown family gives null.
    LoadTable();
    const Entry* found = nullptr;
    for (const Entry& entry : fEntries) {
        if (entry.family != family.GetWideString())
            continue;
        if (style.IsEmpty() ? IsRegularStyle(entry.style) : entry.style == style.GetWideString()) {
            found = &entry;
            break;
        }
        if (style.IsEmpty() && found == nullptr)
            found = &entry;
    }
    if (found == nullptr)
        return nullptr;
    return new HostFont(found->family, found->style, found->file, found->faceIndex);
}

HostFont* HostFontManager::QueryDefaultFont() const
{
    // If this family is not installed, the first family in sorted order is used, and null is
    // returned only if no font can be found.
    if (HostFont* font = QueryFont(PMString(L"DejaVu Sans")))
        return font;
    LoadTable();
    if (fEntries.empty())
        return nullptr;
    return QueryFont(PMString(fEntries.front().family));
}

std::vector<std::wstring> HostFontManager::GetFamilies() const
{
    LoadTable();
    std::vector<std::wstring> families;
    for (const Entry& entry : fEntries)
        if (families.empty() || families.back() != entry.family)
            families.push_back(entry.family);
    return families;
}

HostFontManager* HostSessionFontManager()
{
    // The fonts are the machine's: every session shares the one table.
    return GetExecutionContextSession() != nullptr ? &HostFontManager::GetInstance() : nullptr;
}
