#pragma once

// The engine's document transfer through script requests, until the
// engine's commands drive it:
// - 'Twri' on a document: set registers the document as a server document
//   (the value: the two ints the registration carries, "A,B", or one int
//   A with B 0) and saves it into the user's repository; get answers its
//   server id;
// - 'Twru' on a document: set true undoes its fetch on the server and
//   closes it;
// - 'Twrf' on a page: set imports the page's files (true: leaving linked
//   and text frames alone, false: every frame);
// - 'Tweb' on a document: set puts it back to the server the engine's way
//   (true keeps it open);
// - 'Twev' on a document: get makes its preview PDF, uploads it and
//   answers the preview's file name; set to a user id uploads it for that
//   user.
// A refusal of the server or a failed placement answers 30615 with its
// text as the request's error.

#include "IScriptProvider.h"

class ArdoEngineScriptProvider final : public CScriptProvider {
public:
    explicit ArdoEngineScriptProvider(IPMUnknown* boss) : CScriptProvider(boss) {}
    void GetScriptElements(std::vector<ScriptElement>& elements) const override;
    ErrorCode AccessProperty(ScriptRequest& request) override;
};
