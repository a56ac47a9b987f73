#include "SoapAttachments.h"

#include "SoapExchangeGuard.h"
#include "TwFile.h"
#include "TwFileUtils.h"
#include "TwUTF8Conv.h"

#include <stdsoap2.h>

#include <boost/filesystem/fstream.hpp>
#include <boost/filesystem/operations.hpp>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace {

// A received attachment: written under a temporary name beside its final
// one, which it takes once complete.
class TwAttachmentFile : public TwFile {
public:
    TwAttachmentFile(const std::wstring& partialPath, const std::wstring& finalPath)
        : TwFile(partialPath, kWriteMode, true), fFinalPath(finalPath)
    {
    }
    const std::wstring fFinalPath;
};

SoapUserContext* UserContext(struct soap* soap) { return static_cast<SoapUserContext*>(soap->user); }

std::wstring JoinPath(const std::wstring& folder, const std::wstring& name)
{
    if (folder.empty())
        return name;
    if (folder.back() == L'/')
        return folder + name;
    return folder + L"/" + name;
}

std::wstring PartialName(const std::wstring& name)
{
    const std::wstring unique = boost::filesystem::unique_path("%%%%-%%%%-%%%%").wstring();
    return L"." + name + L"." + unique + L".part";
}

// Gives a complete download its own name; false when that failed.
bool Complete(TwAttachmentFile& file)
{
    try {
        if (!file.Close()) {
            TwRemoveFileIfExists(file.GetPath());
            return false;
        }
        if (!boost::filesystem::exists(TwWidePath(file.GetPath()))) {
            // An empty attachment: nothing was written, the file is empty.
            boost::filesystem::ofstream empty(TwWidePath(file.fFinalPath), std::ios::binary | std::ios::trunc);
            return empty.is_open();
        }
        return TwRenameFile(file.GetPath(), file.fFinalPath, true);
    } catch (const std::exception&) {
        try {
            TwRemoveFileIfExists(file.GetPath());
        } catch (const std::exception&) {
        }
        return false;
    }
}

}  // namespace

SoapUserContext::~SoapUserContext() { DiscardOpenFiles(); }

void SoapUserContext::DiscardOpenFiles()
{
    for (TwFile* file : fOpenFiles) {
        file->SetDeleteOnClose(true);
        delete file;
    }
    fOpenFiles.clear();
}

std::wstring TwAttachmentFileName(const char* options, int64_t& announcedSize)
{
    announcedSize = 0;
    if (options == nullptr)
        return std::wstring();
    // The runtime hands the field over with a NUL after its last byte, in a
    // block of at least eight bytes, so the 4-byte header can be read even
    // from a shorter field. The text must be exactly as long as the header
    // says, with the runtime's NUL right after it: a field shorter than its
    // header or than the length it declares names no file (reading on would
    // take bytes that are not the peer's).
    const size_t declared = (static_cast<size_t>(static_cast<unsigned char>(options[2])) << 8) |
                            static_cast<unsigned char>(options[3]);
    if (strnlen(options + 4, declared) != declared || options[4 + declared] != '\0')
        return std::wstring();
    const std::string text(options + 4, declared);
    const size_t colon = text.find(':');
    if (colon != std::string::npos) {
        const std::string number = text.substr(colon + 1);
        errno = 0;
        char* end = nullptr;
        const long long value = std::strtoll(number.c_str(), &end, 10);
        if (errno == 0 && end != number.c_str() && *end == '\0')
            announcedSize = value;
    }
    // Only the last component: a name from the peer never leaves the folder.
    return TwPlainFileName(TwUTF8Conv::Wide(text.substr(0, colon)));
}

void* TwAttachmentReadOpen(struct soap* soap, void* handle, const char*, const char*, const char*)
{
    TwFile* file = static_cast<TwFile*>(handle);
    if (file == nullptr) {
        soap_sender_fault(soap, "Read error", "No file to send");
        soap->error = SOAP_EOF;
        return nullptr;
    }
    if (file->IsOpen() || file->Open())
        return file;
    const std::string detail = "Can not open " + TwUTF8Conv::Narrow(file->GetPath());
    delete file;
    soap_sender_fault(soap, "Read error", detail.c_str());
    soap->error = SOAP_EOF;
    return nullptr;
}

size_t TwAttachmentRead(struct soap*, void* handle, char* buffer, size_t length)
{
    return static_cast<TwFile*>(handle)->Read(buffer, length);
}

void TwAttachmentReadClose(struct soap*, void* handle) { delete static_cast<TwFile*>(handle); }

void* TwAttachmentWriteOpen(struct soap* soap, const char*, const char* type, const char* options)
{
    // What follows the message is attachments, bounded on their own.
    ArdoExchangeAttachmentsBegin(soap);
    int64_t announcedSize = 0;
    const std::wstring name = TwAttachmentFileName(options, announcedSize);
    if (name.empty()) {
        soap_receiver_fault(soap, "Cannot save to file, because no file name was present in attachment", nullptr);
        return nullptr;
    }
    SoapUserContext* context = UserContext(soap);
    if (context == nullptr) {
        soap_receiver_fault(soap, "Cannot save to file, because no valid context", nullptr);
        return nullptr;
    }
    context->fName = name;
    context->fType = TwUTF8Conv::Wide(type != nullptr ? type : "");
    context->fAnnouncedSize = announcedSize;
    if (context->fCallerFile != nullptr)
        return context->fCallerFile;
    auto* file = new (std::nothrow) TwAttachmentFile(JoinPath(context->fTargetFolder, PartialName(name)),
                                                     JoinPath(context->fTargetFolder, name));
    if (file == nullptr || !file->IsOpen()) {
        delete file;
        soap->error = SOAP_EOF;
        return nullptr;
    }
    context->fOpenFiles.insert(file);
    return file;
}

int TwAttachmentWrite(struct soap* soap, void* handle, const char* data, size_t length)
{
    TwFile* file = static_cast<TwFile*>(handle);
    SoapUserContext* context = UserContext(soap);
    if (!ArdoExchangeTakeAttachmentBytes(soap, length)) {
        soap_receiver_fault(soap, "Write error", "The attachments are larger than allowed");
        return soap->error = SOAP_EOF;
    }
    for (size_t done = 0; done < length;) {
        const size_t written = file->Write(data + done, length - done);
        if (written == 0) {
            const auto* received = dynamic_cast<const TwAttachmentFile*>(file);
            const std::string detail =
                "Can not write " + TwUTF8Conv::Narrow(received != nullptr ? received->fFinalPath : file->GetPath());
            soap_receiver_fault(soap, "Write error", detail.c_str());
            return soap->error = SOAP_EOF;
        }
        done += written;
    }
    if (context != nullptr)
        context->fByteCount += length;
    return SOAP_OK;
}

void TwAttachmentWriteClose(struct soap* soap, void* handle)
{
    SoapUserContext* context = UserContext(soap);
    if (context != nullptr && handle == context->fCallerFile)
        return;  // the caller's file: the caller closes it
    auto* file = static_cast<TwAttachmentFile*>(handle);
    if (context != nullptr)
        context->fOpenFiles.erase(file);
    if (soap->error != SOAP_OK) {
        file->SetDeleteOnClose(true);
        file->Close();
    } else if (Complete(*file)) {
        if (context != nullptr)
            context->fReceivedFiles.push_back(file->fFinalPath);
    } else {
        const std::string detail = "Can not save " + TwUTF8Conv::Narrow(file->fFinalPath);
        soap_receiver_fault(soap, "Write error", detail.c_str());
        soap->error = SOAP_EOF;
    }
    delete file;
}

void TwInstallAttachmentCallbacks(struct soap* soap)
{
    soap->fdimereadopen = TwAttachmentReadOpen;
    soap->fdimeread = TwAttachmentRead;
    soap->fdimereadclose = TwAttachmentReadClose;
    soap->fdimewriteopen = TwAttachmentWriteOpen;
    soap->fdimewrite = TwAttachmentWrite;
    soap->fdimewriteclose = TwAttachmentWriteClose;
}
