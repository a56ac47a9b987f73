// Includes a header that only a higher folder has.
#include "Beside.h"
#include "Upper.h"
