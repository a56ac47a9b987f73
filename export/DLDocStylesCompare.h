#pragma once

// Compares the paragraph and character styles of an open document with a
// styles document (a document file the server keeps as the reference for
// it) and marks the differences in the document: styles the styles document
// lacks get "***" in front of their name, styles defined differently "!!!".
// Marks of an earlier comparison are taken off first. The report lists both
// kinds by full path (groups and name joined by " | ").
//
// Every rename of one Compare (or UpdateDocumentStyles) is one undo step. A
// styles document that does not open is a failure (Compare answers false),
// not a match. Main thread only.

#include "IDataBase.h"
#include "UIDRef.h"

#include <cstdint>
#include <string>
#include <vector>

class AttributeBossList;
class IStyleNameTable;

class DLDocStylesCompare {
public:
    struct StyleEntry {
        UID uid;
        std::wstring fullPath;
    };

    explicit DLDocStylesCompare(const UIDRef& document);
    ~DLDocStylesCompare();
    DLDocStylesCompare(const DLDocStylesCompare&) = delete;
    DLDocStylesCompare& operator=(const DLDocStylesCompare&) = delete;

    // False, nothing compared and no name changed, when the styles document
    // does not open or a side has no style tables.
    bool Compare(const std::wstring& stylesPath, bool closeQuietly);
    bool HasObsoleteStyles() const { return fHasObsolete; }
    bool HasModifiedStyles() const { return fHasModified; }
    std::wstring GetReport() const;
    // Loads the styles document's styles into the document, then compares;
    // false when either step failed.
    bool UpdateDocumentStyles(const std::wstring& stylesPath, bool closeQuietly);

    // The UIDs of the styles below the node, groups descended in place.
    static void CollectStyles(IDataBase* db, UID node, std::vector<UID>& styles);
    // `mark` empty, "***" or "!!!"; "NormalParagraphStyle" keeps its name,
    // as does a style whose new name is taken beside it.
    void RenameWithMark(UID style, const std::wstring& mark);

private:
    void CompareHierarchy(UID serverNode);
    bool StylesEqual(UID serverStyle, UID documentStyle) const;
    static AttributeBossList GetEffectiveAttributes(IDataBase* db, UID style);
    void AddObsoleteStyle(UID style);
    void AddModifiedStyle(UID style);
    void FindObsoleteStyles(const std::vector<UID>& styles);
    void UnmarkStyles(const std::vector<UID>& styles);
    void MarkStyles();
    std::wstring FullPath(IDataBase* db, UID style) const;

    UIDRef fDocument;
    UIDRef fStylesDocument;
    IStyleNameTable* fServerManager = nullptr;    // while comparing
    IStyleNameTable* fDocumentManager = nullptr;  // while comparing
    bool fHasObsolete = false;
    bool fHasModified = false;
    std::vector<StyleEntry> fObsoleteParagraph;
    std::vector<StyleEntry> fModifiedParagraph;
    std::vector<StyleEntry> fObsoleteCharacter;
    std::vector<StyleEntry> fModifiedCharacter;
    bool fCharacterPhase = false;
};
