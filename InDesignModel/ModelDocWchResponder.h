#pragma once

// ArdoModel's responder to the host's document and story signals: attaches
// the document, database and story observers to opened documents and
// detaches them before a close, converts the insertion-point markers of
// older server documents, sends modified contents when a document is saved,
// flushes pending work before a close and removes the local copies of
// documents closed after a check-in or silently.

#include "IK2ServiceRegistry.h"

#include <string>

class ModelDocWchServiceProvider final : public CServiceProvider {
public:
    explicit ModelDocWchServiceProvider(IPMUnknown* boss) : CServiceProvider(boss) {}
    ~ModelDocWchServiceProvider() override = default;

    void GetName(PMString* name) override;
    ServiceID GetServiceID() override;
    bool IsDefaultServiceProvider() override { return false; }
    bool HasMultipleIDs() const override { return true; }
    void GetServiceIDs(std::vector<ServiceID>& serviceIds) override;
};

class ModelDocWchResponder final : public CResponder {
public:
    explicit ModelDocWchResponder(IPMUnknown* boss) : CResponder(boss) {}
    ~ModelDocWchResponder() override = default;

    void Respond(ISignalMgr* signalMgr) override;

    // Each story's hidden texts holding insertion-point markers become
    // insertion points (documents of the server only).
    static void ConvertHiddenInsPoints(const UIDRef& document);
    static void CollectClosedDocumentPath(const UIDRef& document);
    static void RemoveClosedDocumentFiles();
};
