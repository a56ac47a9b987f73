#pragma once

// One hyperlink of a document, with its source made when first asked for
// and kept. It holds the host's hyperlink interface while it lives; shared,
// never copied.

#include "IDHyperlinkSource.h"
#include "UIDRef.h"

#include <memory>
#include <vector>

class IDataBase;
class IHyperlink;

class IDHyperlink {
public:
    IDHyperlink(IDataBase* db, UID hyperlink);
    ~IDHyperlink();
    IDHyperlink(const IDHyperlink&) = delete;
    IDHyperlink& operator=(const IDHyperlink&) = delete;

    UID GetUID() const { return fUID; }
    std::shared_ptr<IDHyperlinkSource> GetSource();
    UID GetSourceStoryUID();

private:
    UID fUID;
    IDataBase* fDataBase;
    IHyperlink* fHyperlink = nullptr;
    std::shared_ptr<IDHyperlinkSource> fSource;
};

using ArrayPtrIDHyperlink = std::shared_ptr<std::vector<std::shared_ptr<IDHyperlink>>>;
