// The editorial records kept with documents, from the bytes a document
// holds: the item and math records in a page item's black-box store (under
// their current and their older keys), and ArdoModel's persistent blobs as
// the host streams them in (the page record's, and the blobs of stories,
// spreads, documents and pages), read through the serialisers as the
// program reads them. The first byte chooses the store; the rest is the
// data. A blob streamed back out must stream in again as the same bytes.

#include "FuzzHostDocument.h"
#include "FuzzSupport.h"
#include "HostBoss.h"
#include "HostMemStream.h"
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

// Puts the bytes where the host keeps an interface's data until the
// interface is first asked for (as when a document is opened).
void Stream(const UIDRef& object, PMIID interfaceId, const std::string& bytes)
{
    HostBoss* boss = ardofuzz::HostDocument::Boss(object);
    boss->Restore(boss->SlotOf(interfaceId), HostBytes(bytes.begin(), bytes.end()));
}

// The bytes the interface streams out now.
HostBytes StreamOut(const UIDRef& object, PMIID interfaceId)
{
    InterfacePtr<IPMUnknown> loaded(object, interfaceId);  // read now, if not yet
    HostBoss* boss = ardofuzz::HostDocument::Boss(object);
    return boss->Snapshot(boss->SlotOf(interfaceId));
}

void CheckRoundTrip(const UIDRef& object, PMIID interfaceId)
{
    const HostBytes out = StreamOut(object, interfaceId);
    Stream(object, interfaceId, std::string(out.begin(), out.end()));
    if (StreamOut(object, interfaceId) != out) {
        std::fprintf(stderr, "a blob of interface 0x%X did not stream back as it was\n", interfaceId.Get());
        std::abort();
    }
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
        Stream(doc.page, IID_ITWPAGEDATA, bytes);
        {
            TwOxPageData page(doc.page);
            page.SetOrder(page.GetOrder() ^ 1);  // written back when it goes
        }
        CheckRoundTrip(doc.page, IID_ITWPAGEDATA);
        TwOxPageData again(doc.page);
        Stream(doc.page, IID_ITWPAGEDATA, std::string());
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
        Stream(target.object, target.interfaceId, bytes);
        ReadAnyRecord(target.object, target.interfaceId);
        CheckRoundTrip(target.object, target.interfaceId);
        Stream(target.object, target.interfaceId, std::string());
        break;
    }
    }
    doc.DropUndo();
    return 0;
}
