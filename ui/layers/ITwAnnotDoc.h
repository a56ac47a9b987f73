#pragma once

// The annotations of a whole document (interface 0x18621B on the document,
// ArdoUI's): the layers of all its spreads at once, and the annotation file
// ".xal" beside the document.

#include "IPMUnknown.h"

#include <string>
#include <vector>

class TwAnnotShape;

inline constexpr PMIID IID_ITWANNOTDOC{0x18621B};
inline constexpr ImplementationID kTwAnnotDocImpl{0x186259};

class ITwAnnotDoc : public IPMUnknown {
public:
    static constexpr PMIID kDefaultIID = IID_ITWANNOTDOC;

    virtual void DeselectAll() = 0;
    // False when the document was never saved or a step failed.
    virtual bool WriteFile() = 0;
    // Adds what the file holds to the layers (they are not cleared first).
    virtual bool ReadFile() = 0;
    virtual void GetFilePath(std::wstring& path) = 0;
    // The selected shapes of every spread move to their layers' removed
    // shapes; the annotation panel is told that nothing is selected.
    virtual void DeleteSelected() = 0;
    virtual void CollectShapes(std::vector<TwAnnotShape*>& shapes) = 0;
    virtual void CollectRemovedShapes(std::vector<TwAnnotShape*>& shapes) = 0;
    virtual void GetSelection(std::vector<TwAnnotShape*>& shapes) = 0;
    // True when the user may edit every selected shape (or none is).
    virtual bool CanEditSelection() = 0;
    // Redraws the shape's area in the front layout view.
    virtual void InvalidateShape(TwAnnotShape* shape) = 0;
    virtual void DeleteAll() = 0;
    virtual ~ITwAnnotDoc() = default;
};
