/*
 * Finds open object libraries by the server id stored in their properties, and closes them,
 * deleting the file on request. Lookup and the check after closing both go through
 * ArdoOpenLibraries, which asks the host afresh at each call.
 */
#include "ArdoLibrary.h"

#include "ArdoLog.h"
#include "IK2ServiceRegistry.h"
#include "ILibrary.h"
#include "ISession.h"
#include "InterfacePtr.h"
#include "TwFileUtils.h"
#include "TwUTF8Conv.h"

#include <boost/filesystem.hpp>

#include <vector>

namespace {

const wchar_t* const kEditableProperty = L"ID";
const wchar_t* const kReadOnlyProperty = L"ReadOnly";


// Tells Close whether the host really let the library go.
bool IsOpen(const UIDRef& library)
{
    for (const UIDRef& open : ArdoOpenLibraries())
        if (open == library)
            return true;
    return false;
}

}  // namespace

ArdoLibrary::ArdoLibrary(int32_t serverId, int32_t kind)
{
    // Id 0 is "not tied": looking it up would take any library that is not
    // the server's.
    if (serverId == 0 || (kind != kEditable && kind != kReadOnly))
        return;
    const wchar_t* property = kind == kEditable ? kEditableProperty : kReadOnlyProperty;
    for (const UIDRef& open : ArdoOpenLibraries()) {
        const OxLibrary candidate(open);
        int value = 0;
        if (candidate.GetIntProperty(property, value, 0) && value == serverId) {
            fRef = open;
            return;
        }
    }
}

void ArdoLibrary::Assign(const ArdoLibrary& other)
{
    // The removal request travels with the reference, so closing the assigned object deletes the
    // file too if the other one was marked.
    fRef = other.fRef;
    fRemoveFile = other.fRemoveFile;
}

void ArdoLibrary::CloseAndRemoveFile()
{
    fRemoveFile = true;
    Close();
}

void ArdoLibrary::Close()
{
    // Path and reference are taken while the library is still open, because both are needed after
    // the base class has closed it.
    std::wstring path;
    const bool hasFile = GetFilePath(path);
    const UIDRef library = fRef;
    OxLibrary::Close();
    if (!fRemoveFile || !hasFile || library.GetDataBase() == nullptr || IsOpen(library))
        return;
    // Reached only when the library is gone from the host's list; a file still in use is left
    // alone. The error_code overload keeps a failed deletion from throwing, so it is just logged.
    boost::system::error_code error;
    boost::filesystem::remove(TwWidePath(path), error);
    if (error) {
        ARDO_LOG(warning) << L"Cannot delete the library file " << path << L": "
                          << TwUTF8Conv::Wide(error.message());
    }
}

int32_t ArdoLibrary::IsReadOnly() const
{
    // The result is the server id and not a plain flag: a stored 42 comes back as 42, a missing
    // property as 0.
    int value = 0;
    return GetIntProperty(kReadOnlyProperty, value, 0) ? value : 0;
}

// Writes "ID" only; a "ReadOnly" value already in the file stays as it is, and SetReadOnly leaves
// "ID" alone in the same way.
bool ArdoLibrary::SetId(int32_t serverId) { return SetIntProperty(kEditableProperty, serverId); }

bool ArdoLibrary::SetReadOnly(int32_t serverId) { return SetIntProperty(kReadOnlyProperty, serverId); }

std::vector<UIDRef> ArdoOpenLibraries()
{
    std::vector<UIDRef> libraries;
    InterfacePtr<IK2ServiceRegistry> registry(GetExecutionContextSession(), IID_IK2SERVICEREGISTRY);
    // Without a registered library list service the result is simply empty, which callers see as
    // no library being open.
    if (!registry || registry->GetServiceProviderCount(kLibraryListService) == 0)
        return libraries;
    InterfacePtr<IK2ServiceProvider> provider(registry->QueryNthServiceProvider(kLibraryListService, 0));
    InterfacePtr<ILibraryList> list(provider, IID_ILIBRARYLIST);
    for (int32_t i = 0; list && i < list->GetLibraryCount(); ++i) {
        InterfacePtr<ILibrary> library(list->QueryNthLibrary(i));
        if (library)
            libraries.push_back(library->GetUIDRef());
    }
    return libraries;
}
