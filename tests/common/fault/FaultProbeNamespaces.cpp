// The runtime library looks up the process's default namespace table by
// name, so it must be visible outside the program.
#pragma GCC visibility push(default)
#include "FaultProbe.nsmap"
#pragma GCC visibility pop
