/*
 * Searches a story's character attribute strand run by run for characters that carry the
 * insertion-point attribute. Next and Previous first drop the marker held, then let TakeMarkerAt
 * test the character at fPosition; a miss still yields the bounds of its run, so the search can
 * jump past it. A hit fills fData and fCurrent together, and SetCurrentId and DeleteCurrent work
 * on fCurrent until the next search or a deletion drops it.
 */
#include "ArdoInsPointIterator.h"

#include "HostGeometry.h"
#include "IArdoInsPointDataAttr.h"
#include "ICommand.h"
#include "ITextModel.h"
#include "ImplementationRegistry.h"
#include "InterfacePtr.h"
#include "TwModelIDs.h"

ArdoInsPointIterator::ArdoInsPointIterator(const UIDRef& story, int32_t start, int32_t end) : fStory(story)
{
    InterfacePtr<ITextModel> text(story, IID_ITEXTMODEL);
    const int32_t length = text ? text->TotalLength() : 0;
    fStart = start;
    fEnd = end < 0 ? length : end;
    // In a story of 10 characters, start 4 and end -1 give the range [4, 10); start 4 and end 12
    // are refused, and the position stays -1. An empty range (start equal to end) is valid but
    // yields nothing.
    fValid = text && fStart >= 0 && fStart <= fEnd && fEnd <= length;
    fPosition = fValid ? fStart : -1;
}

ArdoInsPointIterator::~ArdoInsPointIterator() { ReleaseCurrent(); }

void ArdoInsPointIterator::ReleaseCurrent()
{
    // fData holds a reference of its own, so it is given back here exactly once; fCurrent at -1
    // turns SetCurrentId and DeleteCurrent into no-ops.
    if (fData != nullptr)
        fData->Release();
    fData = nullptr;
    fCurrent = -1;
}

bool ArdoInsPointIterator::TakeMarkerAt(int32_t index, int32_t& runStart, int32_t& runLength)
{
    // Both searches read a length of 0 as "no run to jump over" and stop, so the early returns
    // below end the search instead of looping in place.
    runLength = 0;
    InterfacePtr<ITextModel> text(fStory, IID_ITEXTMODEL);
    if (!text || index < 0 || index >= text->TotalLength())
        return false;
    InterfacePtr<IAttributeStrand> strand(text->QueryStrand(kCharAttrStrandBoss));
    if (!strand)
        return false;
    const AttributeBossList overrides = strand->GetLocalOverrides(index, &runLength);
    runStart = strand->GetRunStart(index);
    if (!overrides.ContainsClass(kArdoInsPointAttrBoss))
        return false;
    fData = static_cast<IArdoInsPointDataAttr*>(
        overrides.QueryByClassID(kArdoInsPointAttrBoss, IID_IARDOINSPOINTDATAATTR));
    if (fData == nullptr)
        return false;
    fCurrent = index;
    return true;
}

bool ArdoInsPointIterator::Next(bool wrap)
{
    ReleaseCurrent();
    if (!fValid)
        return false;
    // With wrap, a search from 6 in [0, 10) runs to 10, goes on from 0 and gives up once it is at
    // 6 or beyond.
    const int32_t begin = fPosition;
    bool wrapped = false;
    for (;;) {
        if (fPosition < 0 || fPosition >= fEnd)
            return false;
        int32_t runStart = 0;
        int32_t runLength = 0;
        if (TakeMarkerAt(fPosition, runStart, runLength)) {
            // Stepping past the hit keeps the next call from finding the same marker again.
            ++fPosition;
            return true;
        }
        if (runLength < 1)
            return false;
        fPosition += runLength;
        if (!wrap)
            continue;
        if (!wrapped && fPosition >= fEnd) {
            fPosition = fStart;
            wrapped = true;
        }
        if (wrapped && fPosition >= begin)
            return false;
    }
}

bool ArdoInsPointIterator::Previous(bool wrap)
{
    ReleaseCurrent();
    if (!fValid)
        return false;
    // The position itself is excluded: after Next has found a marker at 5 the position is 6, so
    // Previous tests 5 first.
    if (fPosition > 0)
        --fPosition;
    const int32_t begin = fPosition;
    bool wrapped = false;
    for (;;) {
        if (fStart >= fPosition)
            return false;
        int32_t runStart = 0;
        int32_t runLength = 0;
        // The next search starts just before the marker found: neighbouring
        // markers, and a run of equal ones, are each found in turn.
        if (TakeMarkerAt(fPosition, runStart, runLength))
            return true;
        if (runLength < 1)
            return false;
        fPosition = runStart - 1;
        if (!wrap)
            continue;
        if (!wrapped && fPosition <= fStart) {
            fPosition = fEnd - 1;
            wrapped = true;
        }
        if (wrapped && fPosition <= begin)
            return false;
    }
}

int32_t ArdoInsPointIterator::GetCurrentId() const { return fData != nullptr ? fData->GetId() : 0; }

void ArdoInsPointIterator::SetCurrentId(int32_t id)
{
    if (fCurrent < 0)
        return;
    InterfacePtr<ITextModelCmds> commands(fStory, IID_ITEXTMODELCMDS);
    InterfacePtr<IArdoInsPointDataAttr> attr(
        CreateObject2<IArdoInsPointDataAttr>(kArdoInsPointAttrBoss, IID_IARDOINSPOINTDATAATTR));
    if (!commands || !attr)
        return;
    attr->SetId(id);
    AttributeBossList list;
    // Only the one character at fCurrent gets the new attribute; fData is not touched.
    list.ApplyAttribute(attr);
    InterfacePtr<ICommand> command(commands->ApplyCmd(fCurrent, 1, list, kCharAttrStrandBoss));
    if (command)
        CmdUtils::ProcessCommand(command);
}

bool ArdoInsPointIterator::DeleteCurrent()
{
    if (fCurrent < 0)
        return false;
    InterfacePtr<ITextModelCmds> commands(fStory, IID_ITEXTMODELCMDS);
    if (!commands)
        return false;
    InterfacePtr<ICommand> command(commands->DeleteCmd(fCurrent, 1));
    if (!command || CmdUtils::ProcessCommand(command) != kSuccess)
        return false;
    // The following character has moved into the deleted one's index, so the search resumes at
    // that index without skipping it.
    fPosition = fCurrent;
    if (fEnd > fStart)
        --fEnd;  // the range keeps covering the same characters
    ReleaseCurrent();
    return true;
}
