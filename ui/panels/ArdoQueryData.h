#pragma once

// The content palette's display state: the element "QUERYDATA" with the
// chosen query's id in "queryId" and the parameter text of its last run as
// its text, on one line without an XML header.

#include <string>

std::wstring ArdoWriteQueryData(int queryId, const std::wstring& parameterText);
// False (the outputs untouched) for text that is not XML or whose root is
// not "QUERYDATA"; a missing "queryId" reads as 0.
bool ArdoReadQueryData(const std::wstring& text, int& queryId, std::wstring& parameterText);
