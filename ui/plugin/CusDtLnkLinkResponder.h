#pragma once

// ArdoUI's answer to the host's link signals: when a command has relinked
// or updated links, the editorial content behind each tagged frame that
// holds one of them is flagged as modified and gains the front document,
// so that the change travels with the content's next check-in. Main thread
// only; nothing is reported and no signal fails.

#include "TwSignalServiceProvider.h"

class CusDtLnkRespServiceProvider final : public TwSignalServiceProvider {
public:
    explicit CusDtLnkRespServiceProvider(IPMUnknown* boss);
};

class CusDtLnkLinkResponder final : public CResponder {
public:
    explicit CusDtLnkLinkResponder(IPMUnknown* boss) : CResponder(boss) {}
    ~CusDtLnkLinkResponder() override = default;

    void Respond(ISignalMgr* signalMgr) override;

    // The content of the tagged frame that holds the link flagged; false
    // when the link is in no tagged frame.
    static bool UpdateLinkedContent(const UIDRef& link);
};
