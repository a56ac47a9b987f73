#pragma once

// A text listing of a document database, for the shell and for tests: every
// object (ascending UID) with its class and the persistent data of each
// interface as hexadecimal bytes; black-box entries are listed one by one.
// Data whose implementation is loaded is read into it and written out again,
// so the listing shows what the implementations make of it.
// Two databases with the same objects and data give the same text.

#include <string>

class IDataBase;

std::string HostDumpDocument(IDataBase* document);
