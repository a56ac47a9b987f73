#include "XercesArchiveInputStream.h"

#include <algorithm>
#include <cstring>

XercesArchiveInputStream::XercesArchiveInputStream(const std::wstring& archivePath, const std::wstring& entryName)
    : fArchive(archivePath)
{
    fFound = fArchive.OpenForReading() && fArchive.FindEntry(entryName);
}

XercesArchiveInputStream::~XercesArchiveInputStream()
{
    fArchive.Close();
}

XMLFilePos XercesArchiveInputStream::curPos() const
{
    return static_cast<XMLFilePos>(fBlockOffset);
}

XMLSize_t XercesArchiveInputStream::readBytes(XMLByte* const toFill, const XMLSize_t maxToRead)
{
    if (!fFound)
        return 0;
    XMLSize_t count = 0;
    XMLSize_t wanted = maxToRead;
    while (wanted > 0 && !fEnded) {
        if (fBlock == nullptr || fBlockPosition >= fBlockSize) {
            fBlockPosition = 0;
            fBlockSize = 0;
            fBlock = nullptr;
            if (!fArchive.ReadBlock(fBlock, fBlockSize, fBlockOffset)) {
                fEnded = true;
                fBlock = nullptr;
                fBlockSize = 0;
            }
        }
        const size_t take = std::min<size_t>(wanted, fBlockSize - fBlockPosition);
        if (take > 0) {
            std::memcpy(toFill + count, static_cast<const char*>(fBlock) + fBlockPosition, take);
            fBlockPosition += take;
            count += take;
            wanted -= take;
        }
    }
    return count;
}
