// The editorial records kept with documents, from the bytes a document
// holds: the item and math records in a page item's black-box store (under
// their current and their older keys), and ArdoModel's persistent blobs as
// the host streams them in (the page record's, and the blobs of stories,
// spreads, documents and pages), read through the serialisers as the
// program reads them, and the editorial page and page item's dumps of
// those records. The first byte chooses the store; the rest is the data. A
// blob streamed back out must stream in again as the same bytes.

#include "FuzzHostDocument.h"
#include "FuzzSupport.h"
#include "DLPage.h"
#include "DLPageItem.h"
#include "IBlackBoxData.h"
#include "IDataBase.h"
#include "InterfacePtr.h"
#include "TwBlackBoxSerializer.h"
#include "TwModelIDs.h"
#include "TwOxItemData.h"
#include "TwOxMathData.h"
#include "TwOxPageData.h"

#include <cstdio>
#include <cstdlib>

namespace {

void PutBlackBox(const UIDRef& object, BlackBoxKey key, const std::string& bytes)
{
    InterfacePtr<IBlackBoxData> store(object, IID_IBLACKBOXDATA);
    object.GetDataBase()->BeginTransaction();
    store->Write(key, bytes.data(), static_cast<int32_t>(bytes.size()));
    object.GetDataBase()->EndTransaction();
}

void EraseBlackBox(const UIDRef& object)
{
    InterfacePtr<IBlackBoxData> store(object, IID_IBLACKBOXDATA);
    object.GetDataBase()->BeginTransaction();
    for (BlackBoxKey key : {kTwItemDataKey, kTwDocDataKey, kTwMathDataKey, kTwOldMathDataKey})
        store->Erase(key);
    object.GetDataBase()->EndTransaction();
}

// Reads a record of every kind of value from a blob of ArdoModel's.
void ReadAnyRecord(const UIDRef& object, PMIID interfaceId)
{
    TwBlackBoxSerializer s(object, false, interfaceId);
    if (!s.HasData())
        return;
    int32_t version = 0, number = 0;
    std::wstring text;
    std::string bytes;
    bool flag = false;
    double real = 0;
    int64_t wide = 0;
    (void)(s.ReadInt32(version) && s.ReadWString(text) && s.ReadInt32(number) && s.ReadBool(flag)
           && s.ReadString(bytes) && s.ReadDouble(real) && s.ReadInt64(wide) && s.SkipBlock());
}

// The editorial page item's dump (the tool-information palette's text)
// shows the record's texts as read, and finding the box's EI ends.
void CheckItemDump(const UIDRef& item)
{
    const DLPageItem box(item);
    const std::wstring dump = box.Dump();
    (void)box.FindEiId();
    const TwOxItemData record(item);
    for (const std::wstring& text : {record.GetTagName(), record.GetPreviewName(), record.GetTagRegistration()}) {
        if (dump.find(text) == std::wstring::npos) {
            std::fprintf(stderr, "the page item's dump left out a text of its record\n");
            std::abort();
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    ardofuzz::Init();
    const ardofuzz::HostDocument& doc = ardofuzz::TheHostDocument();
    ardofuzz::Input input(data, size);
    const uint8_t store = input.Byte() % 9;
    const std::string bytes = input.Rest();

    switch (store) {
    case 0:
    case 1: {
        PutBlackBox(doc.item, store == 0 ? kTwItemDataKey : kTwDocDataKey, bytes);
        {
            TwOxItemData item(doc.item);
            (void)item.GetUUID();
            (void)item.GetTagName();
            (void)item.GetTagRegistration();
        }
        CheckItemDump(doc.item);
        // An older record was written back as the current one: it reads.
        TwOxItemData again(doc.item);
        EraseBlackBox(doc.item);
        break;
    }
    case 2:
    case 3: {
        PutBlackBox(doc.item, store == 2 ? kTwMathDataKey : kTwOldMathDataKey, bytes);
        {
            TwOxMathData math(doc.item);
            (void)math.GetEquation();
            math.SetIsMath(!math.IsMath());  // written back when it goes
        }
        TwOxMathData again(doc.item);
        EraseBlackBox(doc.item);
        break;
    }
    case 4: {
        ardofuzz::StreamIn(doc.page, IID_ITWPAGEDATA, bytes);
        {
            TwOxPageData page(doc.page);
            page.SetOrder(page.GetOrder() ^ 1);  // written back when it goes
        }
        (void)DLPage(doc.page).Dump();
        ardofuzz::CheckStreamsBack(doc.page, IID_ITWPAGEDATA);
        TwOxPageData again(doc.page);
        ardofuzz::StreamIn(doc.page, IID_ITWPAGEDATA, std::string());
        break;
    }
    default: {
        struct Target {
            UIDRef object;
            PMIID interfaceId;
        };
        const Target targets[] = {{doc.story, IID_ITWTEXTMODELDATAPERSIST},
                                  {doc.spread, IID_ITWSPREADAUTOTAGDATAPERSIST},
                                  {doc.document, IID_ITWDOCAUTOTAGDATAPERSIST},
                                  {doc.page, IID_ITWPAGEAUTOTAGDATAPERSIST}};
        const Target& target = targets[store - 5];
        ardofuzz::StreamIn(target.object, target.interfaceId, bytes);
        ReadAnyRecord(target.object, target.interfaceId);
        ardofuzz::CheckStreamsBack(target.object, target.interfaceId);
        ardofuzz::StreamIn(target.object, target.interfaceId, std::string());
        break;
    }
    }
    doc.DropUndo();
    return 0;
}
