/*
 * Asks for the insertion-point adornment when the attribute's id is above 0; an attribute left at
 * the default id 0 therefore draws nothing.
 */
#include "ArdoInsPointAttrReport.h"

#include "IArdoInsPointDataAttr.h"
#include "ImplementationRegistry.h"
#include "InterfacePtr.h"
#include "TwModelIDs.h"

void ArdoInsPointAttrReport::AddAdornment(ITextAdornmentStyle* style)
{
    InterfacePtr<IArdoInsPointDataAttr> point(this, IID_IARDOINSPOINTDATAATTR);
    if (style != nullptr && point && point->GetId() > 0)
        style->AddTextAdornment(kArdoInsPointAdornmentBoss, kArdoInsPointAttrBoss, nullptr);
}

CREATE_PMINTERFACE(ArdoInsPointAttrReport, kArdoInsPointAttrReportImpl.Get());
