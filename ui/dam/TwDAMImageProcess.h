#pragma once

// Brings a document's own images into the asset store: frames whose binary
// still exists keep it, a frame showing a file known under such a binary
// takes its id, and the user decides for every other image (one row per
// file) whether to upload it, ignore it or leave it. Every frame showing a
// file gets the outcome: the new binary id, -1 for ignored, 0 otherwise.

#include "ArdoBinariesToDAM.h"
#include "DLDocument.h"
#include "DLPageItem.h"

#include <functional>
#include <string>
#include <utility>
#include <vector>

class OxDocument;

class TwDAMImageProcess {
public:
    explicit TwDAMImageProcess(const OxDocument& document);

    // True when the run ended normally (also with nothing to do), false
    // when the user cancelled the dialog.
    bool Run(bool showMessages);
    void CollectRecords(const std::vector<DLPageItem>& frames);
    void ImportRecords();

    const std::vector<ArdoBinariesToDAM>& GetRows() const { return fRows; }

    // What runs the dialog over the rows: its result, the rows edited in
    // place (the dialog window by default).
    using DialogRunner = std::function<int(std::vector<ArdoBinariesToDAM>& rows)>;
    static void SetDialogRunner(DialogRunner runner);

private:
    DLDocument fDocument;
    std::vector<DLPageItem> fLinkedItems;
    // Ordered by first appearance; keys compared exactly.
    std::vector<std::pair<std::wstring, ArdoBinariesToDAM>> fRecordsByLink;
    std::vector<ArdoBinariesToDAM> fRows;
};

// The menu action: the import on the front document, with messages.
void TwDAMImportFrontDocumentImages();
