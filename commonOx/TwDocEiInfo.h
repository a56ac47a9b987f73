#pragma once

// One information entity (EI) that a document knows, as kept in the
// document's data (TwOxDocData's EI table, keyed by the id).

#include "TwSerializable.h"

#include <cstdint>
#include <string>

class TwDocEiInfo : public TwSerializable {
public:
    explicit TwDocEiInfo(int32_t id = 0) : fId(id) {}
    TwDocEiInfo(const TwDocEiInfo&) = default;
    TwDocEiInfo& operator=(const TwDocEiInfo&) = default;

    // The fields in their order: Id, FlagA, EditFlag, EditFlag2, PageId,
    // Text, Type, Placed, LinkedId, FlagD.
    bool Write(TwSerializer& serializer) override;
    bool Read(TwSerializer& serializer) override;
    ~TwDocEiInfo() override = default;

    int32_t GetId() const { return fId; }
    // Set together with either editing flag.
    bool GetFlagA() const { return fFlagA; }
    // The EI may be edited in this document (its boxes are unlocked).
    bool GetEditFlag() const { return fEditFlag; }
    bool GetEditFlag2() const { return fEditFlag2; }
    // The server page that holds the EI.
    int32_t GetPageId() const { return fPageId; }
    const std::wstring& GetText() const { return fText; }
    // Types 1 and 2 are kinds without layout.
    int32_t GetType() const { return fType; }
    // A page item of the document carries the EI.
    bool GetPlaced() const { return fPlaced; }
    // The id under which the EI is linked.
    int32_t GetLinkedId() const { return fLinkedId; }
    // Read by the check-in to flag the EI.
    bool GetFlagD() const { return fFlagD; }

    void SetId(int32_t value) { fId = value; }
    void SetFlagA(bool value) { fFlagA = value; }
    void SetEditFlag(bool value) { fEditFlag = value; }
    void SetEditFlag2(bool value) { fEditFlag2 = value; }
    void SetPageId(int32_t value) { fPageId = value; }
    void SetText(const std::wstring& value) { fText = value; }
    void SetType(int32_t value) { fType = value; }
    void SetPlaced(bool value) { fPlaced = value; }
    void SetLinkedId(int32_t value) { fLinkedId = value; }
    void SetFlagD(bool value) { fFlagD = value; }

private:
    int32_t fId = 0;
    bool fFlagA = false;
    bool fEditFlag = false;
    bool fEditFlag2 = false;
    int32_t fPageId = 0;
    std::wstring fText;
    int32_t fType = 0;
    bool fPlaced = false;
    int32_t fLinkedId = 0;
    bool fFlagD = false;
};
