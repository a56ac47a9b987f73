#pragma once

// The file a frame's graphic shows.

#include <string>

class OxPageItem;

// The URI of the file linked to a frame's placed graphic; empty when the
// frame has no such graphic, the link is embedded or names no file.
std::wstring TwGetLinkedFileURI(const OxPageItem& item);
