#pragma once

// The editorial page item (a box): a host page item with the editorial data
// kept in its item record (TwOxItemData) and its math record (TwOxMathData).
// It holds nothing of its own: each accessor opens the record, reads or
// writes one field and closes it, which writes a changed record back at
// once. An item without records reads every field as its default; the first
// setter makes the record.
//
// An item over the null reference must not be asked for data.

#include "DLBoxKey.h"
#include "OxPageItem.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

class DLDocument;
class DLPage;

class DLPageItem : public OxPageItem {
public:
    DLPageItem() = default;
    explicit DLPageItem(const OxPageItem& item) : OxPageItem(item) {}
    explicit DLPageItem(const UIDRef& ref) : OxPageItem(ref) {}
    DLPageItem& operator=(const OxPageItem& item)
    {
        OxPageItem::operator=(item);
        return *this;
    }
    DLPageItem& operator=(const UIDRef& ref)
    {
        SetUIDRef(ref);
        return *this;
    }
    ~DLPageItem() override = default;

    // ---- Item record ----
    // The kind of box; 1 is an advertisement box.
    int32_t GetType() const;
    void SetType(int32_t value);
    // The id of what the box stands for by its type (an advertisement's id).
    int32_t GetId() const;
    void SetId(int32_t value);
    bool IsTemplate() const;
    void SetTemplate(bool value);
    int32_t GetBoxId() const;
    void SetBoxId(int32_t value);
    // The stored EI id (0: none).
    int32_t GetEiIdRaw() const;
    // The stored EI id resolved through the document's EI table.
    int32_t GetEiId() const;
    int32_t GetEiId(const DLDocument& document) const;
    // The EI of the box, or of the frame it is anchored in, or of its
    // nearest ancestor that has one (0 when none).
    int32_t FindEiId() const;
    void SetEiId(int32_t value);
    bool IsEiAutomatic() const;
    int32_t GetTagObjectType() const;
    void SetTagObjectType(int32_t value);
    int32_t GetTagObjectId() const;
    void SetTagObjectId(int32_t value);
    int32_t GetTagIndex() const;
    void SetTagIndex(int32_t value);
    void SetTagName(const std::wstring& value);
    bool HasPreview() const;
    void SetHasPreview(bool value);
    std::wstring GetPreviewName() const;
    void SetPreviewName(const std::wstring& value);
    bool IsPreviewChanged() const;
    void SetPreviewChanged(bool value);
    int32_t GetBinaryId() const;
    void SetBinaryId(int32_t value);
    // 36 characters: lower-case hexadecimal groups of 8, 4, 4, 4 and 12.
    std::wstring GetUUID() const;
    bool HasNoUUID() const;
    // Stores the 16 bytes as text; always a change.
    void SetUUID(const std::array<uint8_t, 16>& bytes);
    int32_t GetEiType() const;
    void SetEiType(int32_t value);
    // The server document the box was made in.
    int32_t GetDocumentId() const;
    void SetDocumentId(int32_t value);
    int32_t GetAutotagId() const;
    void SetAutotagId(int32_t value);
    int32_t GetVirtualPathId() const;
    void SetVirtualPathId(int32_t value);
    std::wstring GetTagRegistration() const;
    void SetTagRegistration(const std::wstring& value);
    bool IsReplaceTags() const;
    void SetReplaceTags(bool value);

    // ---- Math record ----
    bool IsMath() const;
    void SetIsMath(bool value);
    std::string GetMathEquation() const;
    void SetMathEquation(const std::string& value);

    // ---- Operations ----
    // (stored EI id, box id).
    DLBoxKey GetBoxKey() const;
    // Gives the item the next box id of its document; returns it.
    int32_t AssignNewBoxId();
    int32_t AssignNewBoxId(DLDocument& document);
    // Clears the item's editorial data but for its binary and autotag ids.
    void ResetDataKeepBinary();
    // Takes the source's binary id and math data, then its content (text or
    // graphic); the content copy's result.
    bool CopyDataFrom(DLPageItem& source, bool flag);
    using OxPageItem::GetLinkedItems;
    // Appends the text frames threaded with the box, in thread order.
    void GetLinkedItems(std::vector<DLPageItem>& items) const;
    using OxPageItem::GetPage;
    // The page that holds the box; false (and `page` untouched) when none.
    bool GetPage(DLPage& page) const;
    // Downloads the box's virtual-path file (its virtual-path id and tag
    // registration) next to the document and places it, fitted; false when
    // the box names none or the download failed (shown when `reportErrors`).
    // Throws TwImportImageException when the host refuses the file.
    bool PlaceVirtualPathFile(bool reportErrors);
    // Downloads the box's binary asset next to the document (errors shown
    // when `showErrors`) and relinks the box's graphic to it, keeping the
    // box's binary id. False when the box carries no binary id or no file
    // came; TwImportImageException ("Placing: " and the path) when the
    // relink failed. ArdoModel only.
    bool PlaceBinary(bool showErrors);
    // The box's data as text, for the tool-information palette.
    std::wstring Dump() const;
};

// The first item of the list over the same host item; the list's end when
// none.
std::vector<DLPageItem>::const_iterator DLFindPageItem(const std::vector<DLPageItem>& items, const OxPageItem& item);
std::vector<DLPageItem>::iterator DLFindPageItem(std::vector<DLPageItem>& items, const OxPageItem& item);
