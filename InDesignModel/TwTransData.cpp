/*
 * Registers the document and page classes under their implementation ids.
 */
#include "TwTransData.h"

#include "ImplementationRegistry.h"

CREATE_PMINTERFACE(TwTransDocData, kTwTransDocDataImpl.Get());
CREATE_PMINTERFACE(TwTransPageData, kTwTransPageDataImpl.Get());
