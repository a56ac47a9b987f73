#pragma once

// A file on disk streamed as a SOAP attachment without loading it whole: read
// block by block for an upload, or written block by block for a download.
// The SOAP runtime's attachment callbacks drive it; the object belongs to one
// call and one thread. No SOAP headers are needed here: the callbacks pass the
// runtime's buffers to Read and Write.
//
// The mode is a set of standard open-mode flags; two values are used:
// kReadMode (an existing file, for an upload) and kWriteMode (created, or
// emptied when it exists, for a download).

#include <boost/filesystem/fstream.hpp>

#include <cstddef>
#include <cstdint>
#include <ios>
#include <string>

class TwFile {
public:
    static constexpr int kReadMode = std::ios_base::in | std::ios_base::binary;
    static constexpr int kWriteMode = std::ios_base::out | std::ios_base::binary;

    // Keeps the path and the mode; the file is opened at once with `openNow`.
    TwFile(const std::wstring& path, int mode, bool openNow);
    // Closes the file (and removes it when it is to be deleted on close).
    virtual ~TwFile();

    TwFile(const TwFile&) = delete;
    TwFile& operator=(const TwFile&) = delete;

    // Input: opens the file and answers whether it opened. Output: makes the
    // file ready for its first write, which creates it (a download that never
    // receives a byte leaves no file), and answers whether it is ready.
    bool Open();
    // True when the file is open, or ready for its first write.
    bool IsOpen() const;
    // The size of the file at the path now; filesystem_error when missing.
    uint64_t GetSize() const;
    // Up to n bytes; fewer at the end, 0 when nothing is left or not open.
    size_t Read(char* buffer, size_t n);
    // Writes the n bytes, creating the file on the first write. Returns n, or
    // 0 when the file could not be created or the write failed; the file then
    // takes no further writes.
    size_t Write(const char* data, size_t n);
    // Closes the file; removes it when it is to be deleted on close and this
    // object had it open (a file it never opened is not touched). False when
    // the path is empty, a write failed or the close could not flush the data.
    bool Close();
    // A failed download sets this so that Close removes the partial file.
    void SetDeleteOnClose(bool deleteOnClose) { fDeleteOnClose = deleteOnClose; }
    const std::wstring& GetPath() const { return fPath; }

private:
    bool OpenStream();

    boost::filesystem::fstream fStream;
    std::wstring fPath;
    int fMode;
    bool fDeleteOnClose = false;
    bool fWriteReady = false;
    bool fWasOpened = false;  // this object opened the file at some time
    bool fFailed = false;     // a write failed: the file is incomplete
};
