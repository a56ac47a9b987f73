#pragma once

// The local copies of documents that were closed after a check-in or after
// their pages were merged elsewhere: their paths are collected when such a
// document closes and the files go once the close is over. A document
// closed after a check-in takes the folder that holds it, but only a folder
// inside the user's local repository (never the repository itself); any
// other folder is left alone and the refusal logged.
//
// Process-wide; used on the host's main thread only.

#include "UIDRef.h"

#include <string>
#include <vector>

class ArdoClosedDocuments {
public:
    // Notes the document's file path by its transient flags (after check-in
    // wins over silently); nothing for a document without file.
    static void CollectClosedDocumentPath(const UIDRef& document);
    // Removes the noted files and folders and empties both lists.
    static void RemoveClosedDocumentFiles();
    // Removes the folder when it lies strictly inside the repository root;
    // false (and logged) otherwise or when the file system refuses.
    static bool RemoveFolderInside(const std::wstring& folder, const std::wstring& repositoryRoot);

    static const std::vector<std::wstring>& GetSilentlyClosed();
    static const std::vector<std::wstring>& GetCheckedIn();
};
