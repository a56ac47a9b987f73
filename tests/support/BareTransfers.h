#pragma once

// The bare gSOAP transfers that the page benchmarks and the big round trip
// compare the client with: the generic command built by hand on a bare
// proxy, a DIME attachment streamed between the wire and a file as it
// arrives or is sent, nothing else.

#include <string>

namespace ardobench {

// Downloads the server's file `serverName` (a page document) into `target`;
// its time in seconds. False when the server refused or nothing came.
bool BareDownload(const std::string& endpoint, const std::wstring& serverName, const std::string& target,
                  double& seconds);

// Uploads the file `source` (as a page document); its time in seconds.
// False when the server refused it.
bool BareUpload(const std::string& endpoint, const std::string& source, double& seconds);

}  // namespace ardobench
