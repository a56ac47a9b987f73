#pragma once

// The model plug-in's utilities (IArdoModelUtils on the session's
// workspace), referenced; null when no session runs or the model plug-in is
// not loaded.

class IArdoModelUtils;

IArdoModelUtils* ArdoQueryModelUtils();

// Raises one flag of the model utilities for its life and puts back the
// value it found (scopes nest). Without the model plug-in it does nothing.
// Main thread only.
class ArdoModelFlagScope {
public:
    using Getter = bool (IArdoModelUtils::*)() const;
    using Setter = void (IArdoModelUtils::*)(bool);
    ArdoModelFlagScope(Getter get, Setter set);
    ~ArdoModelFlagScope();
    ArdoModelFlagScope(const ArdoModelFlagScope&) = delete;
    ArdoModelFlagScope& operator=(const ArdoModelFlagScope&) = delete;

private:
    Setter fSet;
    bool fWas = false;
};

// The updating-document flag: ArdoModel's text hooks leave alone the text
// the system itself rewrites.
class ArdoUpdatingDocumentScope : public ArdoModelFlagScope {
public:
    ArdoUpdatingDocumentScope();
};

// The item-check suspension: ArdoModel's document observer keeps the
// editorial data of the items the system itself adds.
class ArdoItemCheckSuspendedScope : public ArdoModelFlagScope {
public:
    ArdoItemCheckSuspendedScope();
};
