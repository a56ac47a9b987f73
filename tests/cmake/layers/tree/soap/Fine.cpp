// Includes what the lower folders may: the shared interfaces, a header
// that a lower folder has too, and system headers.
#include "IShared.h"
#include "Export.h"
#include <string>
