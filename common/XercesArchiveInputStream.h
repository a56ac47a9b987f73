#pragma once

// Lets the XML library read one entry of a tar archive (any format and
// compression libarchive reads) straight from the archive, block by block,
// without extracting it.

#include "ArdoCompression.h"

#include <xercesc/util/BinInputStream.hpp>

#include <string>

class XercesArchiveInputStream : public xercesc::BinInputStream {
public:
    XercesArchiveInputStream(const std::wstring& archivePath, const std::wstring& entryName);
    ~XercesArchiveInputStream() override;

    // The archive opened and the entry was found.
    bool Found() const { return fFound; }

    // The offset in the entry of the block last read.
    XMLFilePos curPos() const override;
    // Up to `maxToRead` bytes of the entry; 0 after its end.
    XMLSize_t readBytes(XMLByte* const toFill, const XMLSize_t maxToRead) override;
    // No content type; the encoding comes from the XML declaration.
    const XMLCh* getContentType() const override { return nullptr; }
    const XMLCh* getEncoding() const override { return nullptr; }

private:
    ArdoCompression fArchive;
    bool fFound = false;
    int64_t fBlockOffset = 0;
    const void* fBlock = nullptr;
    size_t fBlockSize = 0;
    size_t fBlockPosition = 0;
    bool fEnded = false;
};
