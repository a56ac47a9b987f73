#pragma once

// The stand-in's composed text as its renderer sets it, and the text
// adornments drawn with it (ITextAdornment.h).
//
// A column's text is set as the host's text setting sets it
// (HostTextSetting.h). Wax runs are the stretches of a line inside one
// character attribute run, an inline object's anchor a run of its own; a
// line's segment is its top and height.

#include "HostGeometry.h"
#include "UIDRef.h"

#include <cstdint>
#include <string>
#include <vector>

class HostGraphicsPort;
class IDataBase;

// The text adornments of the column's runs at the drawing flags, recorded
// in spread coordinates: those that draw behind the text into `behind`, the
// others into `front`.
void HostDrawColumnAdornments(IDataBase* db, UID column, HostGraphicsPort& behind, HostGraphicsPort& front,
                              int32_t flags);

// The adornments of every text column the spread shows (its visible items,
// deep), recorded in the order they draw.
void HostDrawSpreadAdornments(const UIDRef& spread, HostGraphicsPort& port, int32_t flags);
