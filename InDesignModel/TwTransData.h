/*
 * Keeps flags and ids in memory behind two host interfaces, one for a document and one for a page.
 * Setters only store and getters only return: there is no ReadWrite and no PreDirty call, so the
 * values take no part in saving or in undo. The fields are independent, and code that sets one
 * must set any related one itself.
 */
#pragma once

// Per-document and per-page state that lives while a document is open and is
// never saved with it.

#include "CPMUnknown.h"
#include "ITwTransDocData.h"
#include "ITwTransPageData.h"

// Setting one close flag leaves the others alone: after SetClosing(true), IsClosedSilently still
// answers false.
class TwTransDocData final : public CPMUnknown<ITwTransDocData> {
public:
    explicit TwTransDocData(IPMUnknown* boss) : CPMUnknown<ITwTransDocData>(boss) {}

    void SetClosedSilently(bool value) override { fClosedSilently = value; }
    bool IsClosedSilently() const override { return fClosedSilently; }
    void SetClosing(bool value) override { fClosing = value; }
    bool IsClosing() const override { return fClosing; }
    void SetCeId(int32_t value) override { fCeId = value; }
    int32_t GetCeId() const override { return fCeId; }
    void SetTransientId(int32_t value) override { fTransientId = value; }
    int32_t GetTransientId() const override { return fTransientId; }
    void SetInstPubId(int32_t value) override { fInstPubId = value; }
    int32_t GetInstPubId() const override { return fInstPubId; }
    void SetActionFlag(bool value) override { fActionFlag = value; }
    bool GetActionFlag() const override { return fActionFlag; }
    void SetClosedAfterCheckin(bool value) override { fClosedAfterCheckin = value; }
    bool IsClosedAfterCheckin() const override { return fClosedAfterCheckin; }

private:
    bool fClosedSilently = false;
    bool fClosing = false;
    // The ids start at 0, so a reader cannot tell an id never set from one set to 0.
    int32_t fCeId = 0;
    int32_t fTransientId = 0;
    int32_t fInstPubId = 0;
    bool fActionFlag = false;
    bool fClosedAfterCheckin = false;
};

class TwTransPageData final : public CPMUnknown<ITwTransPageData> {
public:
    explicit TwTransPageData(IPMUnknown* boss) : CPMUnknown<ITwTransPageData>(boss) {}

    void SetFirstFlag(bool value) override { fFirst = value; }
    bool GetFirstFlag() const override { return fFirst; }
    void SetSecondFlag(bool value) override { fSecond = value; }
    bool GetSecondFlag() const override { return fSecond; }
    void SetThirdFlag(bool value) override { fThird = value; }
    bool GetThirdFlag() const override { return fThird; }

private:
    // A new object answers false for all three flags until a setter is called.
    bool fFirst = false;
    bool fSecond = false;
    bool fThird = false;
};
