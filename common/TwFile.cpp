/*
 * Streams one file in blocks, with a different start for each direction: reading opens the file in
 * Open, while writing is only marked ready there and the first Write creates the file. A failed
 * write sets fFailed, which blocks further writes and makes Close answer false.
 */
#include "TwFile.h"

#include "TwFileUtils.h"

#include <boost/filesystem/operations.hpp>

TwFile::TwFile(const std::wstring& path, int mode, bool openNow) : fPath(path), fMode(mode)
{
    if (openNow)
        Open();
}

TwFile::~TwFile()
{
    try {
        Close();
    } catch (...) {
        // A partial file that cannot be removed stays; a destructor must not throw.
    }
}

bool TwFile::OpenStream()
{
    fStream.open(TwWidePath(fPath), static_cast<std::ios_base::openmode>(fMode));
    if (fStream.is_open())
        fWasOpened = true;
    return fStream.is_open();
}

bool TwFile::Open()
{
    if (fStream.is_open())
        return true;
    if ((fMode & std::ios_base::in) != 0)
        return OpenStream();
    if ((fMode & std::ios_base::out) != 0)
        fWriteReady = !fFailed;
    return fWriteReady;
}

bool TwFile::IsOpen() const
{
    return fWriteReady || fStream.is_open();
}

uint64_t TwFile::GetSize() const
{
    return boost::filesystem::file_size(TwWidePath(fPath));
}

size_t TwFile::Read(char* buffer, size_t n)
{
    if (!fStream.is_open() || n == 0 || !fStream.good())
        return 0;
    fStream.read(buffer, static_cast<std::streamsize>(n));
    // The last block may be short and leaves the stream not good: 10 bytes read with n = 8 give 8,
    // then 2, then 0.
    return static_cast<size_t>(fStream.gcount());
}

size_t TwFile::Write(const char* data, size_t n)
{
    if (fFailed)
        return 0;
    if (!fStream.is_open() && !OpenStream()) {
        fFailed = true;
        fWriteReady = false;
        return 0;
    }
    fStream.write(data, static_cast<std::streamsize>(n));
    if (!fStream.good()) {
        fFailed = true;
        return 0;
    }
    return n;
}

bool TwFile::Close()
{
    bool closed = true;
    if (fStream.is_open()) {
        // Closing does not reset an earlier fail bit, so without this a file read to its end would
        // look like a failed close.
        fStream.clear();  // the end of an upload leaves eof and fail set
        fStream.close();
        closed = !fStream.fail();
    }
    fWriteReady = false;
    if (fPath.empty())
        return false;
    if (fDeleteOnClose && fWasOpened) {
        // Reset so that a second Close, such as the destructor's, does not remove a file put at
        // the path since.
        fWasOpened = false;
        TwRemoveFileIfExists(fPath);
    }
    return closed && !fFailed;
}
