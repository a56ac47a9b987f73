// Snapshots as PNG images, file streams, and the PNG export provider.

#include "ISnapshot.h"

#include "HostItemRenderer.h"
#include "HostLayoutInternal.h"
#include "IK2ServiceRegistry.h"
#include "ILayout.h"

#include <zlib.h>

#include <cmath>

// ---- File streams ----

HostFileWriteStream::~HostFileWriteStream() { Close(); }

void HostFileWriteStream::Close()
{
    if (fFile == nullptr)
        return;
    if (std::fclose(fFile) != 0)
        fState = kStreamStateFailure;
    fFile = nullptr;
}

void HostFileWriteStream::Put(const void* data, size_t size)
{
    if (fFile == nullptr || std::fwrite(data, 1, size, fFile) != size)
        fState = kStreamStateFailure;
}

int32_t HostFileWriteStream::XferByte(uint8_t* buffer, int32_t count)
{
    if (buffer == nullptr || count <= 0)
        return 0;
    Put(buffer, static_cast<size_t>(count));
    return fState == kStreamStateGood ? count : 0;
}

void HostFileWriteStream::XferInt32(int32_t& value) { Put(&value, sizeof value); }
void HostFileWriteStream::XferInt64(int64_t& value) { Put(&value, sizeof value); }
void HostFileWriteStream::XferReal(double& value) { Put(&value, sizeof value); }

void HostFileWriteStream::XferBool(bool& value)
{
    const uint8_t byte = value ? 1 : 0;
    Put(&byte, 1);
}

void HostFileWriteStream::XferUTF16(std::u16string& text)
{
    int32_t count = static_cast<int32_t>(text.size());
    XferInt32(count);
    Put(text.data(), text.size() * 2);
}

std::unique_ptr<HostFileWriteStream> StreamUtil::CreateFileStreamWrite(const IDFile& file, int32_t, uint32_t,
                                                                       uint32_t)
{
    if (file.IsEmpty())
        return nullptr;
    std::FILE* handle = std::fopen(file.GetUTF8Path().c_str(), "wb");
    if (handle == nullptr)
        return nullptr;
    return std::unique_ptr<HostFileWriteStream>(new HostFileWriteStream(handle));
}

// ---- Snapshots ----

SnapshotUtilsEx::SnapshotUtilsEx(const PMRect& bounds, const PMMatrix& matrix, const UIDRef& object, PMReal xScale,
                                 PMReal yScale, PMReal desiredResolution, PMReal, PMReal, int32_t, bool, bool)
    : fSpreadBounds(matrix.Transform(bounds)),
      fObject(object),
      fXScale(xScale),
      fYScale(yScale),
      fResolution(desiredResolution)
{
}

SnapshotUtilsEx::SnapshotUtilsEx(const UIDRef& item, PMReal xScale, PMReal yScale, PMReal desiredResolution,
                                 PMReal minimumResolution, PMReal extension, int32_t colorSpaceFamily, bool flag1,
                                 bool flag2)
    : SnapshotUtilsEx(PMRect(), PMMatrix(), item, xScale, yScale, desiredResolution, minimumResolution, extension,
                      colorSpaceFamily, flag1, flag2)
{
    InterfacePtr<IGeometry> geometry(item, IID_IGEOMETRY);
    if (geometry)
        fSpreadBounds = geometry->GetStrokeBoundingBox(InnerToSpreadMatrix(geometry));
}

ErrorCode SnapshotUtilsEx::Draw(uint32_t, int32_t, PMReal, int32_t, int32_t, void*, void*, int32_t)
{
    if (!fObject.ExistsInDB() || fXScale <= 0 || fYScale <= 0 || fResolution <= 0)
        return kFailure;
    const PMReal width = std::ceil(std::max<PMReal>(0, fSpreadBounds.Width()) * fXScale * fResolution / 72);
    const PMReal height = std::ceil(std::max<PMReal>(0, fSpreadBounds.Height()) * fYScale * fResolution / 72);
    if (width * height > 1e8)
        return kFailure;
    fWidth = std::max(1, static_cast<int32_t>(width));
    fHeight = std::max(1, static_cast<int32_t>(height));
    HostRenderItem(fObject, fSpreadBounds, fXScale * fResolution / 72, fYScale * fResolution / 72, fWidth, fHeight,
                   fPixels);
    return kSuccess;
}

namespace {

void PutU32BE(std::vector<uint8_t>& out, uint32_t value)
{
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(static_cast<uint8_t>(value >> shift));
}

void PutChunk(std::vector<uint8_t>& out, const char* type, const std::vector<uint8_t>& data)
{
    PutU32BE(out, static_cast<uint32_t>(data.size()));
    const size_t start = out.size();
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), data.begin(), data.end());
    PutU32BE(out, static_cast<uint32_t>(crc32(0, out.data() + start, static_cast<uInt>(out.size() - start))));
}

}  // namespace

ErrorCode SnapshotUtilsEx::ExportImageToPNG(IPMStream* stream, int32_t)
{
    if (stream == nullptr || fPixels.empty())
        return kFailure;
    std::vector<uint8_t> raw;
    const size_t row = static_cast<size_t>(fWidth) * 3;
    raw.reserve((row + 1) * static_cast<size_t>(fHeight));
    for (int32_t y = 0; y < fHeight; ++y) {
        raw.push_back(0);  // no filter
        raw.insert(raw.end(), fPixels.begin() + static_cast<std::ptrdiff_t>(row * static_cast<size_t>(y)),
                   fPixels.begin() + static_cast<std::ptrdiff_t>(row * static_cast<size_t>(y + 1)));
    }
    uLongf size = compressBound(static_cast<uLong>(raw.size()));
    std::vector<uint8_t> packed(size);
    if (compress2(packed.data(), &size, raw.data(), static_cast<uLong>(raw.size()), Z_BEST_SPEED) != Z_OK)
        return kFailure;
    packed.resize(size);

    std::vector<uint8_t> png = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    std::vector<uint8_t> header;
    PutU32BE(header, static_cast<uint32_t>(fWidth));
    PutU32BE(header, static_cast<uint32_t>(fHeight));
    header.insert(header.end(), {8, 2, 0, 0, 0});  // 8-bit RGB
    PutChunk(png, "IHDR", header);
    std::vector<uint8_t> physical;
    const auto perMetre = static_cast<uint32_t>(std::lround(fResolution / 0.0254));
    PutU32BE(physical, perMetre);
    PutU32BE(physical, perMetre);
    physical.push_back(1);
    PutChunk(png, "pHYs", physical);
    PutChunk(png, "IDAT", packed);
    PutChunk(png, "IEND", {});
    return stream->XferByte(png.data(), static_cast<int32_t>(png.size())) == static_cast<int32_t>(png.size())
                   && stream->GetStreamState() == IPMStream::kStreamStateGood
               ? kSuccess
               : kFailure;
}

// ---- The PNG export provider ----

namespace {

class PNGExportProviderImpl final : public CServiceProvider {
public:
    using CServiceProvider::CServiceProvider;
    ServiceID GetServiceID() override { return kExportProviderService; }
};

class PNGFileTypeInfoImpl final : public CPMUnknown<IFileTypeInfo> {
public:
    using CPMUnknown::CPMUnknown;
    uint32_t GetFileType() const override { return 0x504E4766; }     // 'PNGf'
    uint32_t GetFileCreator() const override { return 0x3F3F3F3F; }  // '????'
};

enum : uint32_t { kPNGExportProviderImpl = 0x7F02F0, kPNGFileTypeInfoImpl };

const ImplementationRecord kRecords[] = {
    MakeImplementationRecord<PNGExportProviderImpl, ImplKind::kPlain>(kPNGExportProviderImpl, "PNGExportProviderImpl"),
    MakeImplementationRecord<PNGFileTypeInfoImpl, ImplKind::kPlain>(kPNGFileTypeInfoImpl, "PNGFileTypeInfoImpl"),
};

const PluginResources& Resources()
{
    static const PluginResources resources{
        kHostPluginID,
        "ArdoHost",
        {{kPNGExportProviderBoss,
          kInvalidClass,
          {{IID_IK2SERVICEPROVIDER, ImplementationID(kPNGExportProviderImpl)},
           {IID_IFILETYPEINFO, ImplementationID(kPNGFileTypeInfoImpl)}},
          "kPNGExportProviderBoss"}},
        {}};
    return resources;
}

}  // namespace

void RegisterHostSnapshots(HostObjectModel& model)
{
    RegisterHostPart(model, Resources(), kRecords, std::size(kRecords));
}
