#pragma once

// One hyperlink of a document, with its source made when first asked for
// and kept. It holds the host's hyperlink interface while it lives; shared,
// never copied.

#include "IDHyperlinkDestination.h"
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
    // Made on first call and kept, like the source.
    std::shared_ptr<IDHyperlinkDestination> GetDestination();
    // 0 without the host's hyperlink.
    UID GetDestinationUID() const;
    bool IsURLDestination();
    std::wstring GetDestinationURL();
    std::wstring GetDestinationName();
    // The server id of the document of the destination: for a destination
    // in another document the number in that document's file name between
    // "-ID" and "-V" (0 when the name has none), else the server id of this
    // hyperlink's document. A file name whose id is no number raises
    // std::runtime_error.
    int32_t GetDocumentId();

private:
    UID fUID;
    IDataBase* fDataBase;
    IHyperlink* fHyperlink = nullptr;
    std::shared_ptr<IDHyperlinkSource> fSource;
    std::shared_ptr<IDHyperlinkDestination> fDestination;
};

// The document id in a file name ".../name-ID<number>-V<version>...": 0 when
// "-ID" or a "-V" after it is missing; std::runtime_error when the text
// between them is not a whole number (white space around it allowed).
int32_t TwDocumentIdFromPath(const std::wstring& path);

using ArrayPtrIDHyperlink = std::shared_ptr<std::vector<std::shared_ptr<IDHyperlink>>>;

// The first hyperlink of the array whose source lies in the story and
// starts at the index (`kind` 0) or ends there (start plus length, kind 1);
// empty (and `kind` untouched) when none does.
std::shared_ptr<IDHyperlink> FindHyperlinkAt(const ArrayPtrIDHyperlink& hyperlinks, UID story, int32_t index,
                                             int32_t* kind);
