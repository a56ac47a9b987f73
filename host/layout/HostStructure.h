#pragma once

// A readable listing of a document's structure, for the shell and for
// tests: its layers, master spreads and spreads with their pages, the page
// items on each spread layer (kind, UID, bounds in spread coordinates,
// locks, hidden state, frame contents), and its stories with their frames
// and text. The same document always gives the same text.

#include "HostIds.h"

#include <string>

class IDataBase;

std::string HostDescribeStructure(IDataBase* document);

// Deletes the page items of the document's spreads (not of master spreads;
// guides stay) with one host delete command, as the user's Delete key does
// with everything selected; answers the command's error code (success when
// there is nothing to delete).
ErrorCode HostDeleteSpreadItems(IDataBase* document);

// Deletes the text of each of the document's stories, its final return
// apart, with the story's delete-text command, as selecting all of a
// story's text and pressing Delete does (the text hooks run); answers the
// first failing command's error code (success when there is no text).
ErrorCode HostDeleteStoriesText(IDataBase* document);
