#pragma once

// The model plug-in's utilities (IArdoModelUtils on the session's
// workspace), referenced; null when no session runs or the model plug-in is
// not loaded.

class IArdoModelUtils;

IArdoModelUtils* ArdoQueryModelUtils();

// Raises the model utilities' updating-document flag for its life, so that
// ArdoModel's text hooks leave alone the text the system itself rewrites,
// and puts back the value it found (scopes nest). Without the model
// plug-in it does nothing. Main thread only.
class ArdoUpdatingDocumentScope {
public:
    ArdoUpdatingDocumentScope();
    ~ArdoUpdatingDocumentScope();
    ArdoUpdatingDocumentScope(const ArdoUpdatingDocumentScope&) = delete;
    ArdoUpdatingDocumentScope& operator=(const ArdoUpdatingDocumentScope&) = delete;

private:
    bool fWasUpdating = false;
};
