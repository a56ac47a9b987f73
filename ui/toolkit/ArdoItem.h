#pragma once

// The client objects of server items, as far as the toolkit's views need
// them: the type code and id of an item, a template document's file name
// and version, a page's number within its document and its side code; and
// the interface of views that follow server updates of items.

#include <memory>
#include <string>
#include <vector>

class SOBase;

class ArdoItem {
public:
    ArdoItem(int type, int id) : fType(type), fId(id) {}
    virtual ~ArdoItem() = default;

    int GetType() const { return fType; }
    int GetId() const { return fId; }

    // A new item of the record's type, read from the record (which may then
    // go); null without a record. `noRefresh` is for callers that hold a
    // cached item and want it kept as it is; a new item is always read.
    static std::shared_ptr<ArdoItem> FromServerItem(const SOBase* record, bool noRefresh);

private:
    int fType;
    int fId;
};

// A template document (type 7).
class ArdoItemDocument : public ArdoItem {
public:
    ArdoItemDocument(int id, const std::wstring& fileName, int version)
        : ArdoItem(7, id), fFileName(fileName), fVersion(version)
    {
    }
    std::wstring GetFileName() const { return fFileName; }
    int GetVersion() const { return fVersion; }

private:
    std::wstring fFileName;
    int fVersion;
};

// A page (type 5).
class ArdoItemPage : public ArdoItem {
public:
    // Side codes: 0 by the page number's parity, 1 single, 2 left, 3 right.
    ArdoItemPage(int id, int pagesInDoc, int sideCode) : ArdoItem(5, id), fPagesInDoc(pagesInDoc), fSideCode(sideCode) {}
    // The page's number within its document.
    int GetPagesInDoc() const { return fPagesInDoc; }
    int GetSideCode() const { return fSideCode; }

private:
    int fPagesInDoc;
    int fSideCode;
};

// A view that follows server updates of items: it is told of modified,
// added and deleted items. Every container that exists is in the global
// list (GetContainers) from construction to destruction.
class ArdoItemContainer {
public:
    using Items = std::vector<ArdoItem*>;

    ArdoItemContainer();
    virtual ~ArdoItemContainer();
    ArdoItemContainer(const ArdoItemContainer&) = delete;
    ArdoItemContainer& operator=(const ArdoItemContainer&) = delete;

    virtual void ItemsModified(const Items& items) { (void)items; }
    virtual void ItemsAdded(const Items& items) { (void)items; }
    virtual void ItemsDeleted(const Items& items) { (void)items; }

    static const std::vector<ArdoItemContainer*>& GetContainers();
};
