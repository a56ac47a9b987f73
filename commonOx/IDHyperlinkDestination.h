#pragma once

// One hyperlink destination of a document: its kind, names and position,
// and the bookmark of the document that refers to it (set by the document
// wrapper's listing). It acquires the host's interfaces when made and
// releases them when destroyed; shared, never copied.

#include "UIDRef.h"

#include <memory>
#include <string>
#include <vector>

class IDataBase;
class IHyperlinkDestination;
class IHyperlinkDestinationData;
class IHyperlinkTextAnchor;

class IDHyperlinkDestination {
public:
    IDHyperlinkDestination(IDataBase* db, UID destination);
    ~IDHyperlinkDestination();
    IDHyperlinkDestination(const IDHyperlinkDestination&) = delete;
    IDHyperlinkDestination& operator=(const IDHyperlinkDestination&) = delete;

    UID GetUID() const { return fUID; }
    bool HasDestination() const { return fDestination != nullptr; }
    // 0 without the destination's data.
    UID GetStoryUID() const;
    // A text anchor (type 0) or a URL (type 2).
    bool IsTextAnchor() const;
    bool IsUrl() const;
    std::wstring GetName() const;
    // The address of a URL destination (its text for other kinds).
    std::wstring GetURL() const;
    // The referring bookmark's name or, without one, the destination's
    // second text.
    std::wstring GetLinkedName() const;
    bool HasReferrer() const { return fReferrer != kInvalidUID; }
    void SetReferrer(UID referrer) { fReferrer = referrer; }
    // True when the anchor reports `position`.
    bool IsAt(int position) const;

private:
    UID fUID;
    IDataBase* fDataBase;
    IHyperlinkDestination* fDestination = nullptr;
    IHyperlinkDestinationData* fData = nullptr;
    IHyperlinkTextAnchor* fAnchor = nullptr;
    UID fReferrer;
};

using ArrayPtrIDHyperlinkDestination = std::shared_ptr<std::vector<std::shared_ptr<IDHyperlinkDestination>>>;

// The first destination of the array that is a text anchor in the story at
// the position; empty when none is.
std::shared_ptr<IDHyperlinkDestination> FindHyperlinkDestinationAt(const ArrayPtrIDHyperlinkDestination& destinations,
                                                                   UID story, int position);
