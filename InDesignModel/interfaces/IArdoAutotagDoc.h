#pragma once

// ArdoUI's autotag data of a whole document (interface 0x186224 on the
// document): the document-level face of the autotag layers of its spreads
// and master spreads, the document's shape ids and the ".xau" side file.
// Both plug-ins query it on a document; it is missing when ArdoUI is not
// loaded, and callers then skip their step.

#include "HostIds.h"
#include "IPMUnknown.h"

#include <cstdint>
#include <string>
#include <vector>

class ArdoAutotagShape;

inline constexpr PMIID IID_IARDOAUTOTAGDOC{0x186224};
inline constexpr ImplementationID kArdoAutotagDocImpl{0x18627E};

class IArdoAutotagDoc : public IPMUnknown {
public:
    static constexpr PMIID kDefaultIID = IID_IARDOAUTOTAGDOC;

    // Every spread's, then every master spread's layer: nothing selected,
    // the shapes that were redrawn.
    virtual void DeselectAll() = 0;
    // The ".xau" file of all layers; false when the document has no file or
    // a step failed (what was written stays).
    virtual bool WriteFile() = 0;
    // Adds the spreads' shapes the file holds to their layers (the master
    // spreads' part is not read); false when there is no file or a step
    // failed.
    virtual bool ReadFile() = 0;
    // The document's path with ".xau" for its extension; empty for a
    // document never saved.
    virtual std::wstring GetFilePath() = 0;
    // The selected shapes of every layer are deleted, every layer is saved
    // and the autotag panel is told that nothing is selected.
    virtual void DeleteSelected() = 0;
    // The selection of every master spread's, then every spread's layer.
    virtual void GetSelectedShapes(std::vector<ArdoAutotagShape*>& shapes) = 0;
    // Autotag regions carry no author: always true.
    virtual bool CanEdit() = 0;
    // Redraws the shape's area in the front layout view.
    virtual void InvalidateShape(ArdoAutotagShape* shape) = 0;
    // The next document-wide shape id; the counter is stored at once.
    virtual int32_t NextShapeId() = 0;
    // Every master spread's, then every spread's autotag layer forgets the
    // EI its regions made (id and second id 0) and is saved.
    virtual void ResetAutotagEi() = 0;
    virtual ~IArdoAutotagDoc() = default;
    // All shapes of every master spread's, then every spread's layer.
    virtual void GetAllShapes(std::vector<ArdoAutotagShape*>& shapes) = 0;
};
