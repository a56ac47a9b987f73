#pragma once

// Files streamed to and from disk as DIME attachments.
//
// A file being sent is a TwFile set as the stream handle of an attached
// file's data (tws__attachedDataFile::SetStream); the read callbacks open,
// read and delete it. A file being received is written by the write
// callbacks into the target folder of the SoapUserContext that the caller
// puts into the context's `user` field (or into the caller's own TwFile).
//
// A received file's name comes from the peer: only its last component is
// used, so it always lands inside the target folder. It is written under a
// temporary name and takes its own name only once the whole attachment has
// arrived; a transfer that fails leaves no file behind (and an older file of
// that name untouched).

#include <cstddef>
#include <cstdint>
#include <set>
#include <string>
#include <vector>

struct soap;
class TwFile;

// The user context of attachments of one SOAP call.
class SoapUserContext {
public:
    SoapUserContext() = default;
    explicit SoapUserContext(const std::wstring& targetFolder) : fTargetFolder(targetFolder) {}
    // Removes the partial files of transfers that the runtime never closed.
    virtual ~SoapUserContext();

    SoapUserContext(const SoapUserContext&) = delete;
    SoapUserContext& operator=(const SoapUserContext&) = delete;

    // The folder where received files go.
    void SetTargetFolder(const std::wstring& folder) { fTargetFolder = folder; }
    std::wstring fTargetFolder;
    // A file of the caller that receives the attachment instead (the caller
    // owns it and closes it).
    TwFile* fCallerFile = nullptr;

    // Filled by the callbacks: the last received attachment's name (its last
    // path component, under which it is saved), its type, the size announced
    // after the name, and the number of bytes received.
    std::wstring fName;
    std::wstring fType;
    int64_t fAnnouncedSize = 0;
    uint64_t fByteCount = 0;
    // The paths of the files received completely, in order.
    std::vector<std::wstring> fReceivedFiles;

    // Removes what the open transfers wrote so far and forgets them.
    void DiscardOpenFiles();

private:
    friend void* TwAttachmentWriteOpen(struct soap*, const char*, const char*, const char*);
    friend void TwAttachmentWriteClose(struct soap*, void*);
    std::set<TwFile*> fOpenFiles;
};

// The file name carried in a DIME option ("name:size"): the text before the
// first colon, reduced to its last path component; empty when nothing usable
// remains ("", ".", ".."). `announcedSize` receives the number after the
// colon (0 when there is none).
std::wstring TwAttachmentFileName(const char* options, int64_t& announcedSize);

// The six streaming callbacks.
void* TwAttachmentReadOpen(struct soap* soap, void* handle, const char* id, const char* type, const char* options);
size_t TwAttachmentRead(struct soap* soap, void* handle, char* buffer, size_t length);
void TwAttachmentReadClose(struct soap* soap, void* handle);
void* TwAttachmentWriteOpen(struct soap* soap, const char* id, const char* type, const char* options);
int TwAttachmentWrite(struct soap* soap, void* handle, const char* data, size_t length);
void TwAttachmentWriteClose(struct soap* soap, void* handle);

// Installs the six callbacks in a context.
void TwInstallAttachmentCallbacks(struct soap* soap);
