#pragma once

// Building drawing data: gradient swatches. The drawing settings of items
// and the document's preferences are set through their interfaces
// (IDrawingData.h).

#include "HostIds.h"
#include "PMString.h"

class HostObjectModel;
class IDataBase;
struct GradientSettings;

namespace HostLayout {

// A gradient swatch of that name (unused in the document's swatches);
// one transaction.
UID NewGradientSwatch(IDataBase* document, const PMString& name, const GradientSettings& gradient);

}  // namespace HostLayout

void RegisterHostDrawingData(HostObjectModel& model);
