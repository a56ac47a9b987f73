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

// The record of a configuration-list line's fields ("i:7", "s:Name", ...),
// made on the heap; throws std::invalid_argument for a field it cannot read.
tws__array* MakeRecord(const std::vector<std::string>& fields);

}  // namespace ardopeer
