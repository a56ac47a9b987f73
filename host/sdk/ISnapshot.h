#pragma once

// Snapshots of page items and tables as images, the file streams they are
// written to, and the PNG export provider whose file-type information names
// PNG files.
//
// A snapshot covers the snapshot's bounds: (bounds width × x scale ×
// resolution / 72) by (height × y scale × resolution / 72) pixels, at least
// one each way. The stand-in draws the fills and placed graphics of the
// object and what it holds over white.

#include "HostGeometry.h"
#include "IDFile.h"
#include "IPMStream.h"
#include "IPMUnknown.h"
#include "UIDRef.h"

#include <cstdio>
#include <memory>
#include <vector>

// The export provider service and the PNG provider's class.
inline constexpr ServiceID kExportProviderService{0x1702};
inline constexpr ClassID kPNGExportProviderBoss{0x13C06};
inline constexpr PMIID IID_IFILETYPEINFO{0x1705};

// File type and creator of a kind of file (interface 0x1705).
class IFileTypeInfo : public IPMUnknown {
public:
    static constexpr PMIID kDefaultIID = IID_IFILETYPEINFO;
    virtual uint32_t GetFileType() const = 0;
    virtual uint32_t GetFileCreator() const = 0;
};

// A stream writing a file; closing (or deleting) it ends the file.
class HostFileWriteStream : public IPMStream {
public:
    ~HostFileWriteStream() override;
    bool IsReading() const override { return false; }
    bool IsWriting() const override { return true; }
    int32_t XferByte(uint8_t* buffer, int32_t count) override;
    void XferInt32(int32_t& value) override;
    void XferInt64(int64_t& value) override;
    void XferBool(bool& value) override;
    void XferReal(double& value) override;
    void XferUTF16(std::u16string& text) override;
    StreamState GetStreamState() const override { return fState; }
    void Close();

private:
    friend struct StreamUtil;
    explicit HostFileWriteStream(std::FILE* file) : fFile(file) {}
    void Put(const void* data, size_t size);
    std::FILE* fFile;
    StreamState fState = kStreamStateGood;
};

struct StreamUtil {
    // A stream writing the file (made or emptied); null when it cannot be
    // opened. `mode`, `fileType` and `creator` are kept for the caller.
    static std::unique_ptr<HostFileWriteStream> CreateFileStreamWrite(const IDFile& file, int32_t mode,
                                                                      uint32_t fileType, uint32_t creator);
};

class SnapshotUtilsEx {
public:
    // A snapshot of the area `bounds` (in the coordinates that `matrix`
    // maps to the spread) of a document object.
    SnapshotUtilsEx(const PMRect& bounds, const PMMatrix& matrix, const UIDRef& object, PMReal xScale, PMReal yScale,
                    PMReal desiredResolution, PMReal minimumResolution, PMReal bleed, int32_t colorSpaceFamily,
                    bool flag1, bool flag2);
    // A snapshot of a page item's bounds in its spread.
    SnapshotUtilsEx(const UIDRef& item, PMReal xScale, PMReal yScale, PMReal desiredResolution,
                    PMReal minimumResolution, PMReal extension, int32_t colorSpaceFamily, bool flag1, bool flag2);

    // Draws the image; kSuccess, or kFailure for an object that is gone or
    // an image too large (more than 100 million pixels).
    ErrorCode Draw(uint32_t drawFlags, int32_t value1, PMReal value2, int32_t value3, int32_t transparencyMode,
                   void* idleTimer = nullptr, void* map = nullptr, int32_t value4 = 1);
    // Writes the drawn image to the stream as a PNG; kFailure before Draw.
    ErrorCode ExportImageToPNG(IPMStream* stream, int32_t option);

    int32_t GetWidth() const { return fWidth; }
    int32_t GetHeight() const { return fHeight; }

private:
    PMRect fSpreadBounds;
    UIDRef fObject;
    PMReal fXScale;
    PMReal fYScale;
    PMReal fResolution;
    int32_t fWidth = 0;
    int32_t fHeight = 0;
    std::vector<uint8_t> fPixels;  // RGB rows
};
