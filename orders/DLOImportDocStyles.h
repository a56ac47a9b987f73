#pragma once

// Sends a document to the server as a new styles document: its file with
// the list of its character styles; the document closes afterwards. Made
// and run at once by the front-document action; never queued.

#include "ArdoRecords.h"
#include "DLDocument.h"
#include "DLOrden.h"

#include <string>

class DLOImportDocStyles : public DLOrden {
public:
    DLOImportDocStyles(const UIDRef& document, bool signal);

    void Ejecutar() override;

private:
    DLDocument fDocument;
};

// What the uploads of a styles document do first: the document saved when
// modified (else result 25) and its file path (else result 36 with
// `where`); false when the order must stop.
bool DLSavedStylesFile(DLOrden& order, DLDocument& document, const wchar_t* where, std::wstring& path);

// Adds one record per character style of the document to the command:
// its group path joined by "/" and by "#\#".
template <class Command>
void DLAddCharacterStyles(const DLDocument& document, Command& command)
{
    std::vector<std::pair<std::wstring, std::wstring>> styles;
    document.GetCharacterStyleNames(styles);
    for (const auto& [slashed, hashed] : styles) {
        SDCharacterStyleInfo record;
        record.SetFirstText(slashed);
        record.SetSecondText(hashed);
        command.AddCharacterStyleInfo(record);
    }
}
