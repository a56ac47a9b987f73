#pragma once

// Object libraries of the stand-in host (see sdk/ILibrary.h): each open
// library is a database of its own (no undo) whose root object keeps the
// properties and the items, saved in the document file format.

class HostObjectModel;

void RegisterHostLibraries(HostObjectModel& model);
