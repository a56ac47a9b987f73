#pragma once

// Object libraries of the stand-in host (see sdk/ILibrary.h): each open
// library is a database of its own (no undo) whose root object keeps the
// properties and the items, saved in the document file format.

class HostObjectModel;

void RegisterHostLibraries(HostObjectModel& model);

// Books of the stand-in host (see sdk/IBook.h): each open book is a database
// of its own (no undo) whose root object keeps its contents, saved in the
// document file format by the book's final command.
void RegisterHostBooks(HostObjectModel& model);
