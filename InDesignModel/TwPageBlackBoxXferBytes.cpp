#include "TwPageBlackBoxXferBytes.h"

#include "IDataBase.h"
#include "ITwPageData.h"
#include "InterfacePtr.h"
#include "TwModelIDs.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr uint32_t kHeaderSize = 8;
// The largest page data taken from a stream (a page's data is small; a
// script's stream is outside input).
constexpr uint64_t kMaxPageData = 64u * 1024 * 1024;

// A copy of the page's data, header included; empty without a header or
// with payload length 0 (or below, a damaged header).
std::vector<uint8_t> CopyPageData(const UIDRef& page)
{
    InterfacePtr<ITwPageData> data(page, IID_ITWPAGEDATA);
    if (!data)
        return {};
    uint8_t header[kHeaderSize] = {};
    if (data->GetData(header, kHeaderSize) < static_cast<int32_t>(kHeaderSize))
        return {};
    int32_t payload = 0;
    std::memcpy(&payload, header + 4, 4);
    if (payload <= 0)
        return {};
    std::vector<uint8_t> bytes(static_cast<size_t>(std::min<int64_t>(int64_t(payload) + kHeaderSize, kMaxPageData)));
    const int32_t read = data->GetData(bytes.data(), static_cast<int32_t>(bytes.size()));
    bytes.resize(read > 0 ? static_cast<size_t>(read) : 0);
    return bytes;
}

}  // namespace

TwPageBlackBoxXferBytes::TwPageBlackBoxXferBytes(const UIDRef& page) : fBytes(CopyPageData(page)) {}

void TwWritePageDataFromStream(const UIDRef& page, IXferBytes& stream)
{
    InterfacePtr<ITwPageData> data(page, IID_ITWPAGEDATA);
    if (!data)
        return;
    const uint64_t length = std::min<uint64_t>(stream.Seek(0, IXferBytes::kSeekFromEnd), kMaxPageData);
    stream.Seek(0, IXferBytes::kSeekFromStart);
    std::vector<uint8_t> bytes(static_cast<size_t>(length), 0);
    if (length > 0)
        stream.Read(bytes.data(), static_cast<uint32_t>(length));
    IDataBase* db = page.GetDataBase();
    db->BeginTransaction();
    data->SetData(bytes.data(), static_cast<int32_t>(bytes.size()));
    db->EndTransaction();
}
