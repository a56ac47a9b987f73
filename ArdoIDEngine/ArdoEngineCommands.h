#pragma once

// The engine commands, one class per code the engine runs, each over the
// server command of its code. SoapCommandEng::Create makes them.

#include "ArdoModelCommands.h"
#include "SoapCommandEng.h"
#include "UIDRef.h"

#include <string>

// The common shape: the server command wraps the received request, the
// mix-in makes its reply.
template <class ServerCommand>
class ArdoEngineCommand : public ServerCommand, public SoapCommandEng {
public:
    explicit ArdoEngineCommand(tws__CRequest* request) : ServerCommand(request), SoapCommandEng(static_cast<SoapCommand&>(*this))
    {
    }
};

// 101: the PDFs of pages with their print presets.
class SCMakePdfEng final : public ArdoEngineCommand<SCMakePDF> {
public:
    using ArdoEngineCommand::ArdoEngineCommand;
    void Execute() override;
};

// 202: a document from page templates, or template pages added to one.
class SCCreateDocPagesEng final : public ArdoEngineCommand<SCCreateDocPages> {
public:
    using ArdoEngineCommand::ArdoEngineCommand;
    void Execute() override;
    // Also closes a document whose registration failed and removes its
    // files.
    void ReleaseDocuments() override;

private:
    // A document the command made and has not yet handed to the server.
    UIDRef fCreatedDocument = UIDRef::gNull;
    std::wstring fCreatedPath;
};

// 208: templates, tags, order and advertisements applied to pages.
class SCApplyDocPagesEng final : public ArdoEngineCommand<SCApplyDocPages> {
public:
    using ArdoEngineCommand::ArdoEngineCommand;
    void Execute() override;
};

// 236: the related editor document merged into a document, its PDF.
class SCMakeDocumentPdfEng final : public ArdoEngineCommand<SCMakeDocumentPDF> {
public:
    using ArdoEngineCommand::ArdoEngineCommand;
    void Execute() override;

private:
    std::wstring fWorkFolder;
};

// 272: content elements placed again in the documents that hold them.
class SCPlaceEisEng final : public ArdoEngineCommand<SCPlaceEis> {
public:
    using ArdoEngineCommand::ArdoEngineCommand;
    void Execute() override;
};

// 282: the editor document related to a document.
class SCMakeRelatedEditorEng final : public ArdoEngineCommand<SCMakeRelatedEditor> {
public:
    using ArdoEngineCommand::ArdoEngineCommand;
    void Execute() override;
};

// 285: the editor document merged back into its document.
class SCMergeRelatedInDesignDocEng final : public ArdoEngineCommand<SCMergeRelatedInDesignDoc> {
public:
    using ArdoEngineCommand::ArdoEngineCommand;
    void Execute() override;
};

// 293: a source document's boxes copied onto pages of a target document.
class SCApplyPasteDocBoxesEng final : public ArdoEngineCommand<SCApplyPasteDocBoxes> {
public:
    using ArdoEngineCommand::ArdoEngineCommand;
    void Execute() override;
};
