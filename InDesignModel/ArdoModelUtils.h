#pragma once

// ArdoModel's model utilities (implementation 0xC1A98 of IArdoModelUtils on
// the session's workspace): the session-wide flags, the cache of the open
// documents' editorial data, and "Copy EI" and "Paste EI".
//
// The cache maps a document's database to its TwOxDocData; it does not own
// the objects, which their users count (ArdoAcquireDocData and
// ArdoReleaseDocData) and the last release destroys. Data still cached when
// the session ends belongs to whoever still holds it.

#include "CPMUnknown.h"
#include "IArdoModelUtils.h"

#include <map>

class ArdoModelUtils final : public CPMUnknown<IArdoModelUtils> {
public:
    explicit ArdoModelUtils(IPMUnknown* boss);
    ~ArdoModelUtils() override;

    void SetItemCheckSuspended(bool suspended) override { fItemCheckSuspended = suspended; }
    bool GetItemCheckSuspended() const override { return fItemCheckSuspended; }
    void SetUpdatingDocument(bool updating) override { fUpdatingDocument = updating; }
    bool GetUpdatingDocument() const override { return fUpdatingDocument; }
    void SetLinkWarningPending(bool pending) override { fLinkWarningPending = pending; }
    bool GetLinkWarningPending() const override { return fLinkWarningPending; }
    void SetObserversSuspended(bool suspended) override { fObserversSuspended = suspended; }
    bool GetObserversSuspended() const override { return fObserversSuspended; }
    void CopyEI() override;
    void PasteEI() override;
    void SetPlacingFiles(bool placing) override { fPlacingFiles = placing; }
    bool GetPlacingFiles() const override { return fPlacingFiles; }
    void SetPlaceProcessorValue(int32_t value) override { fPlaceProcessorValue = value; }
    int32_t GetPlaceProcessorValue() const override { return fPlaceProcessorValue; }
    TwOxDocData* GetDocData(const UIDRef& document) override;
    int32_t ReleaseDocData(uint64_t dataBaseKey) override;
    void SetPlacingFormula(bool placing) override { fPlacingFormula = placing; }
    bool GetPlacingFormula() const override { return fPlacingFormula; }
    void SetSelectedEiId(int32_t id) override { fSelectedEiId = id; }
    int32_t GetSelectedEiId() const override { return fSelectedEiId; }

    // The centre of the last copied selection ((0, 0) before any copy).
    double GetCopyX() const { return fCopyX; }
    double GetCopyY() const { return fCopyY; }
    bool HasCopyPoint() const { return fHasCopyPoint; }

private:
    bool fItemCheckSuspended = false;
    bool fUpdatingDocument = false;
    bool fLinkWarningPending = false;
    bool fObserversSuspended = false;
    bool fPlacingFiles = false;
    bool fPlacingFormula = false;
    int32_t fSelectedEiId = 0;
    int32_t fPlaceProcessorValue = 0;
    double fCopyX = 0.0;
    double fCopyY = 0.0;
    bool fHasCopyPoint = false;
    std::map<uint64_t, TwOxDocData*> fDocData;
};
