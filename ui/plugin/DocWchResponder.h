#pragma once

// ArdoUI's answer to the host's document signals: a copy saved with the
// host's save-a-copy loses its link to the editorial server when it is
// opened while the save is under way (only its server data when the
// document's bypass flag is set), so that it does not pass for the
// server's document; an opened document's images are re-linked to the
// configured re-import folder. In local mode a document carries the local
// users: read when it opens, written before each save. The annotation panel
// lets go of its shapes before a document closes. Main thread only; nothing is reported and
// no signal fails.

#include "PMString.h"
#include "TwSignalServiceProvider.h"

class DocWchServiceProvider final : public TwSignalServiceProvider {
public:
    explicit DocWchServiceProvider(IPMUnknown* boss);
};

class DocWchResponder final : public CResponder {
public:
    explicit DocWchResponder(IPMUnknown* boss) : CResponder(boss) {}
    ~DocWchResponder() override = default;

    void Respond(ISignalMgr* signalMgr) override;

    // The document becomes a plain document: no server, page or item data,
    // no autotag data, no locks, no tags and no insertion points.
    static void UnlinkCopy(const UIDRef& document);
    static void RemoveTagsAndInsPoints(const UIDRef& document);
    // Each graphic frame's link pointed at the file of the same name in the
    // re-import folder, when the configuration asks for it.
    static void ReimportImages(const UIDRef& document);

private:
    static void OnOpened(const UIDRef& document);
    static void RememberCopy(ISignalMgr* signalMgr, const UIDRef& document);
    static void SaveLocalUsers(const UIDRef& document);

    // The file URLs of the copy being saved, without and with the bypass
    // flag; emptied after the save.
    static inline PMString sUnlinkURL;
    static inline PMString sClearURL;
};
