#include "ArdoInsPointIterator.h"

#include "HostGeometry.h"
#include "IArdoInsPointDataAttr.h"
#include "ICommand.h"
#include "ITextModel.h"
#include "ImplementationRegistry.h"
#include "InterfacePtr.h"
#include "TwModelIDs.h"

#include <algorithm>

ArdoInsPointIterator::ArdoInsPointIterator(const UIDRef& story, int32_t start, int32_t end)
    : fStory(story), fPosition(start), fEnd(end)
{
    InterfacePtr<ITextModel> text(story, IID_ITEXTMODEL);
    const int32_t length = text ? text->TotalLength() : 0;
    fEnd = end < 0 ? length : std::min(end, length);
}

bool ArdoInsPointIterator::Next()
{
    InterfacePtr<ITextModel> text(fStory, IID_ITEXTMODEL);
    if (!text)
        return false;
    InterfacePtr<IAttributeStrand> strand(text->QueryStrand(kCharAttrStrandBoss));
    if (!strand)
        return false;
    while (fPosition < fEnd) {
        int32_t runLength = 0;
        const AttributeBossList overrides = strand->GetLocalOverrides(fPosition, &runLength);
        if (runLength < 1)
            return false;
        const int32_t start = fPosition;
        fPosition += runLength;
        if (!overrides.ContainsClass(kArdoInsPointAttrBoss))
            continue;
        InterfacePtr<IArdoInsPointDataAttr> attr(static_cast<IArdoInsPointDataAttr*>(
            overrides.QueryByClassID(kArdoInsPointAttrBoss, IID_IARDOINSPOINTDATAATTR)));
        fStart = start;
        fLength = std::min(fPosition, fEnd) - start;
        fId = attr ? attr->GetId() : 0;
        return true;
    }
    return false;
}

bool ArdoInsPointIterator::SetCurrentId(int32_t id)
{
    if (fStart < 0)
        return false;
    InterfacePtr<ITextModelCmds> commands(fStory, IID_ITEXTMODELCMDS);
    InterfacePtr<IArdoInsPointDataAttr> attr(
        CreateObject2<IArdoInsPointDataAttr>(kArdoInsPointAttrBoss, IID_IARDOINSPOINTDATAATTR));
    if (!commands || !attr)
        return false;
    attr->SetId(id);
    AttributeBossList list;
    list.ApplyAttribute(attr);
    InterfacePtr<ICommand> command(commands->ApplyCmd(fStart, fLength, list, kCharAttrStrandBoss));
    if (!command || CmdUtils::ProcessCommand(command) != kSuccess)
        return false;
    fId = id;
    return true;
}
