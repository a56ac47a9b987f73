/*
 * Turns a server request into the engine command for it, by looking up the request's command type
 * in a fixed table of factory functions. The shared base creates the response on construction and
 * looks after two fetchers: the main one can be undone, the auxiliary one is closed.
 */
#include "SoapCommandEng.h"

#include "ArdoEngineCommands.h"

namespace {

// A constructor has no address, so this wrapper gives the table a plain function pointer for each
// command class.
template <class Command>
SoapCommandEng* Make(tws__CRequest* request)
{
    return new Command(request);
}

// The engine's commands by code.
struct EngineCommandEntry {
    int code;
    SoapCommandEng* (*make)(tws__CRequest* request);
};

constexpr EngineCommandEntry kEngineCommands[] = {
    {SCMakePDF::kCode, &Make<SCMakePdfEng>},
    {SCCreateDocPages::kCode, &Make<SCCreateDocPagesEng>},
    {SCApplyDocPages::kCode, &Make<SCApplyDocPagesEng>},
    {SCMakeDocumentPDF::kCode, &Make<SCMakeDocumentPdfEng>},
    {SCPlaceEis::kCode, &Make<SCPlaceEisEng>},
    {SCMakeRelatedEditor::kCode, &Make<SCMakeRelatedEditorEng>},
    {SCMergeRelatedInDesignDoc::kCode, &Make<SCMergeRelatedInDesignDocEng>},
    {SCApplyPasteDocBoxes::kCode, &Make<SCApplyPasteDocBoxesEng>},
};

}  // namespace

// Gives null for a null request or an unlisted code; otherwise the caller receives a newly
// allocated command.
SoapCommandEng* SoapCommandEng::Create(tws__CRequest* request)
{
    if (request == nullptr)
        return nullptr;
    for (const EngineCommandEntry& entry : kEngineCommands)
        if (entry.code == request->mCommandType)
            return entry.make(request);
    return nullptr;
}

SoapCommandEng::SoapCommandEng(SoapCommand& command) : fCommand(command) { fCommand.CreateResponse(); }

SoapCommandEng::~SoapCommandEng() = default;

void SoapCommandEng::ReleaseDocuments()
{
    fMainFetcher.Clear();
    fAuxFetcher.Clear();
}

void SoapCommandEng::CloseDocuments() { fAuxFetcher.CloseDocuments(true); }

void SoapCommandEng::UndoDocuments() { fMainFetcher.UndoAllDocuments(); }
