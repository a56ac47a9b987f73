#pragma once

// Older local versions of checked-in files. Check-ins of pages, document
// styles and libraries leave versioned files (the version is part of the
// name) in the folders of the object in the user's repository; after a
// check-in the older ones go, by two server preferences: the age in days
// below the newest version (GetServerPref40) and the number of versions kept
// (GetServerPref36). 0 switches a rule off. A file open in the host is never
// removed. Nothing is reported.

#include <cstdint>
#include <string>
#include <vector>

class TwControlVersionUtil {
public:
    // Tells which file names are versions of an object, and which version.
    class Callback {
    public:
        explicit Callback(int32_t objectId) : fObjectId(objectId) {}
        virtual ~Callback() = default;
        // Whether `baseName` (no folder, no extension) names a version; if
        // so its version number and the object id it belongs to.
        virtual bool Parse(const std::wstring& baseName, int32_t& version, int32_t& objectId) const = 0;
        // Whether a file of `objectId` belongs to this callback's object.
        virtual bool Accept(int32_t objectId) const { return objectId == fObjectId; }

    protected:
        int32_t fObjectId;
    };
    // The version is the last "-" part: "report-V3".
    class OneParamCallback : public Callback {
    public:
        using Callback::Callback;
        bool Parse(const std::wstring& baseName, int32_t& version, int32_t& objectId) const override;
        bool Accept(int32_t) const override { return true; }
    };
    // The version is the part before the last: "p1-V3-2", or the check-in's
    // copy of a page file, "p1(00003)-2".
    class ThreeParamCallback : public Callback {
    public:
        using Callback::Callback;
        bool Parse(const std::wstring& baseName, int32_t& version, int32_t& objectId) const override;
        bool Accept(int32_t) const override { return true; }
    };

    // After a document-styles check-in: "DocStyles/<id>" and
    // "Copias/DocStyles/<id>", ".indd".
    static void CleanDocStyles(int32_t stylesDocumentId);
    // After a page check-in: "Copias/Paginas/<id>", ".indd".
    static void CleanPageDocuments(int32_t documentId);
    // After a library check-in: "Libraries/<id>" and "Copias/Libraries/<id>",
    // ".indl".
    static void CleanLibraries(int32_t libraryId);

    // Removes the older versions among the folder's files with the
    // extension, by the two preferences.
    static void CleanVersions(const std::wstring& folder, const Callback& callback, const std::wstring& extension);
    // The full paths of the folder's entries with exactly the extension
    // (every entry for an empty one), in ascending order; none when the
    // folder is missing.
    static void ListFiles(const std::wstring& folder, std::vector<std::wstring>& files, const std::wstring& extension);
};
