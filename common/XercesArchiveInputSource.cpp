#include "XercesArchiveInputSource.h"

#include "TwUCSConv.h"
#include "XercesArchiveInputStream.h"

XercesArchiveInputSource::XercesArchiveInputSource(const std::wstring& archivePath, const std::wstring& entryName,
                                                   xercesc::MemoryManager* manager)
    : xercesc::InputSource(TwUCSConv(entryName).GetText(), manager), fArchivePath(archivePath), fEntryName(entryName)
{
}

xercesc::BinInputStream* XercesArchiveInputSource::makeStream() const
{
    auto* stream = new (getMemoryManager()) XercesArchiveInputStream(fArchivePath, fEntryName);
    if (stream->Found())
        return stream;
    delete stream;
    return nullptr;
}
