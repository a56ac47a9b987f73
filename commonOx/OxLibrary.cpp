/*
 * Opens and closes an object library and gives access to its file path and named properties.
 * Opening fills in the reference on which the other calls depend. Closing searches the host's list
 * of open libraries for that reference, because the close command is made from a list position.
 * Integer properties are stored as decimal text and pass through the text accessors' format.
 */
#include "OxLibrary.h"

#include "HostUtils.h"
#include "IDataBase.h"
#include "IDFile.h"
#include "IK2ServiceRegistry.h"
#include "ILibrary.h"
#include "ISession.h"
#include "InterfacePtr.h"
#include "TwDateUtils.h"
#include "TwOxHostUtils.h"

#include <typeinfo>

namespace {

InterfacePtr<ILibraryProperties> PropertiesOf(const UIDRef& ref)
{
    if (ref.GetDataBase() == nullptr || ref.GetUID() == kInvalidUID)
        return InterfacePtr<ILibraryProperties>();
    return InterfacePtr<ILibraryProperties>(ref, IID_ILIBRARYPROPERTIES);
}

}  // namespace

bool OxLibrary::Open(const std::wstring& path)
{
    Utils<ILibraryUtils> libraries;
    return libraries && libraries->OpenLibrary(IDFile(path), &fRef) == kSuccess;
}

void OxLibrary::Close()
{
    InterfacePtr<IK2ServiceRegistry> registry(GetExecutionContextSession(), IID_IK2SERVICEREGISTRY);
    if (!registry || registry->GetServiceProviderCount(kLibraryListService) == 0)
        return;
    // The provider count was checked above, so there is a provider at index 0 to ask for.
    InterfacePtr<IK2ServiceProvider> provider(registry->QueryNthServiceProvider(kLibraryListService, 0));
    InterfacePtr<ILibraryList> list(provider, IID_ILIBRARYLIST);
    if (!list)
        return;
    for (int32_t i = 0; i < list->GetLibraryCount(); ++i) {
        InterfacePtr<ILibrary> library(list->QueryNthLibrary(i));
        if (!library || library->GetUIDRef() != fRef)
            continue;
        // The command names the library by its position, so it is made and processed right after
        // the match, while i still applies. The search then ends, since closing may shift the
        // list.
        InterfacePtr<ICommand> close(list->CreateCloseLibraryCmd(i));
        if (close)
            CmdUtils::ProcessCommand(close.get());
        return;
    }
}

bool OxLibrary::GetFilePath(std::wstring& path) const
{
    IDataBase* db = fRef.GetDataBase();
    if (db == nullptr)
        return false;
    std::string file = db->GetSysFile();
    if (file.empty())
        file = db->GetOriginalSysFile();
    if (file.empty())
        return false;
    path = TwFileToPath(IDFile(HostWideFromUTF8(file)));
    return true;
}

bool OxLibrary::GetProperty(const std::wstring& name, std::wstring& value, const std::wstring& defaultValue) const
{
    InterfacePtr<ILibraryProperties> properties(PropertiesOf(fRef));
    if (!properties)
        return false;
    value = TwPMStringToWString(properties->GetProperty(PMString(name, PMString::kDontTranslateDuringCall)));
    // An empty text is taken as missing. The address test skips a pointless self-assignment when
    // one string serves as both result and default.
    if (value.empty() && &value != &defaultValue)
        value = defaultValue;
    return true;
}

bool OxLibrary::GetIntProperty(const std::wstring& name, int& value, int defaultValue) const
{
    std::wstring text;
    // The default travels as text and is parsed back below: 5 becomes "5" and then 5 again.
    if (!GetProperty(name, text, std::to_wstring(defaultValue)))
        return false;
    try {
        // `value` is assigned only after the conversion has returned, so text such as "abc",
        // reported by std::bad_cast, leaves it untouched.
        value = TwStringToInt(text, "C");
    } catch (const std::bad_cast&) {
        return false;
    }
    return true;
}

bool OxLibrary::SetIntProperty(const std::wstring& name, int value)
{
    InterfacePtr<ILibraryProperties> properties(PropertiesOf(fRef));
    if (!properties)
        return false;
    // Writes plain digits, for example 250 as "250", which GetIntProperty can read back.
    properties->SetProperty(PMString(name, PMString::kDontTranslateDuringCall),
                            PMString(std::to_wstring(value), PMString::kDontTranslateDuringCall));
    return true;
}
