#pragma once

// A running host session with ArdoModel's implementations registered from
// the test program itself, and a document with a page, a page item and a
// story to keep plug-in data on.

#include "HostGeometry.h"
#include "HostSession.h"
#include "UIDRef.h"

#include <initializer_list>
#include <memory>
#include <string>

class IDocFileHandler;
class IUndoFacility;

class OxTestDocument {
public:
    OxTestDocument();
    ~OxTestDocument();

    HostSession& Session() { return *fSession; }
    IDocFileHandler* Files() const;
    IUndoFacility* Undo() const;

    UIDRef document;
    UIDRef spread;
    UIDRef page;
    UIDRef item;
    UIDRef story;

    // A second page and item.
    UIDRef AddPage();
    UIDRef AddItem();
    // A text frame on the spread's active layer holding the text.
    UIDRef AddTextFrame(const std::wstring& text, const PMRect& bounds = PMRect(0, 0, 300, 300));

    // The black-box entry of an object ("" when none), and the page data.
    std::string BlackBox(const UIDRef& object, uint32_t key) const;
    void PutBlackBox(const UIDRef& object, uint32_t key, const std::string& bytes) const;
    std::string PageData(const UIDRef& page) const;

private:
    std::unique_ptr<HostSession> fSession;
};

// Makes the page items of the document the host's selection (none:
// nothing selected).
void SelectItems(IDataBase* db, std::initializer_list<UIDRef> items);

// Bytes from hexadecimal digits (spaces ignored), and back.
std::string Bytes(const std::string& hex);
std::string Hex(const std::string& bytes);
