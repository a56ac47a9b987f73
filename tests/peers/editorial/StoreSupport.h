#pragma once

// Pieces the stand-in server's stores share: their manifests' lines, the
// parameter slots of a received command, and refusals.

#include "EditorialPeer.h"

#include <string>
#include <vector>

namespace ardopeer {

// The fields of a manifest line, separated by '|' (a trailing '|' gives a
// last empty field).
std::vector<std::string> SplitFields(const std::string& line);

// The command's parameter slots (an empty list without any).
const tws__array* Params(const RecordedRequest& request);

// A reply to the command that fails with (code, message).
CannedReply Refuse(int commandType, int code, const std::wstring& message);

}  // namespace ardopeer
