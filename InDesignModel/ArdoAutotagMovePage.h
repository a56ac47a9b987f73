#pragma once

// Keeps the autotag regions of a document with their pages while pages move
// within or between spreads or are deleted. Before a page command the
// regions lying on each page (more than half inside its bounds) are
// remembered with the page's bounds; after it, the regions of each page
// that moved are shifted by the page's offset.
//
// A region remembered earlier is shifted only while its page's spread
// still holds it: regions deleted in between (by this mover or by anyone
// else) are never touched.

#include "HostGeometry.h"
#include "UIDRef.h"

#include <map>
#include <vector>

class ArdoAutotagLayer;
class ArdoAutotagShape;
class IDataBase;

class ArdoAutotagMovePage {
public:
    explicit ArdoAutotagMovePage(IDataBase* database = nullptr) : fDataBase(database) {}
    virtual ~ArdoAutotagMovePage() = default;

    void SetDataBase(IDataBase* database) { fDataBase = database; }
    bool IsMoving() const { return fMoving; }

    void RememberPages();
    void ShiftRegions();
    // A page goes to another spread: remembers the pages and moves the
    // regions on the page into the target spread's layer. Sets the moving
    // state until EndMove.
    void MoveToSpread(const UIDRef& page, const UIDRef& currentSpread, const UIDRef& targetSpread);
    // Deletes the regions lying on the pages from their spreads' layers.
    void DeleteRegionsOfPages(const UIDList& pages);

    // The steps the document observer takes.
    void RememberUnlessMoving();
    void ShiftAndRememberUnlessMoving();
    void EndMove();
    void ShiftAndRemember();

private:
    struct Remembered {
        PMRect bounds;
        std::vector<ArdoAutotagShape*> regions;  // not owned
    };
    // Each page of the document's spreads, with its spread's layer.
    template <class Visit>
    void ForEachPage(Visit visit, bool saveLayers);
    void Forget(const std::vector<ArdoAutotagShape*>& regions);

    std::map<UID, Remembered> fPages;
    bool fMoving = false;
    IDataBase* fDataBase;
};
