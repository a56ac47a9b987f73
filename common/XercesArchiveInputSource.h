#pragma once

// An XML input source over one entry of a tar archive: the XML library
// parses the entry straight from the archive. A missing archive or entry
// gives no stream, which the library reports as a source it cannot open.

#include <xercesc/sax/InputSource.hpp>
#include <xercesc/util/PlatformUtils.hpp>

#include <string>

class XercesArchiveInputSource : public xercesc::InputSource {
public:
    // The entry's name serves as the source's system id in the library's
    // messages.
    XercesArchiveInputSource(const std::wstring& archivePath, const std::wstring& entryName,
                             xercesc::MemoryManager* manager = xercesc::XMLPlatformUtils::fgMemoryManager);

    xercesc::BinInputStream* makeStream() const override;

private:
    std::wstring fArchivePath;
    std::wstring fEntryName;
};
