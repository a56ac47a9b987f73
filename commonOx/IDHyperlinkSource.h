#pragma once

// One hyperlink source of a document: where its text range starts, how long
// it is and in which story it lies. It acquires the host's interfaces when
// made and releases them when destroyed; shared, never copied.

#include "UIDRef.h"

class IDataBase;
class IHyperlinkSource;
class IHyperlinkSourceData;
class ITextRangeData;

class IDHyperlinkSource {
public:
    IDHyperlinkSource(IDataBase* db, UID source);
    ~IDHyperlinkSource();
    IDHyperlinkSource(const IDHyperlinkSource&) = delete;
    IDHyperlinkSource& operator=(const IDHyperlinkSource&) = delete;

    // 0 without the source's data.
    UID GetStoryUID() const;
    // 0 without the text range.
    int GetStart() const;
    int GetLength() const;

private:
    UID fUID;
    IDataBase* fDataBase;
    IHyperlinkSource* fSource = nullptr;
    IHyperlinkSourceData* fData = nullptr;
    ITextRangeData* fRange = nullptr;
};
