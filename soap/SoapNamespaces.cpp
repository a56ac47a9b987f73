// The namespace table of the whole catalogue, installed by every proxy and
// service (the generated tables of the four services are identical; this is
// the one compiled copy).

#include "soapH.h"

#include "DLSSvr.nsmap"
