// Names of local version files (any file name found in a repository
// folder): a name reads as a version only when its chosen "-" part, less
// one "V", is a decimal number, and the parser never reports another
// object's id.

#include "FuzzSupport.h"
#include "TwControlVersionUtil.h"

#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    ardofuzz::Init();
    std::wstring name;
    for (size_t i = 0; i < size && i < 256; ++i)
        name += static_cast<wchar_t>(data[i]);

    const TwControlVersionUtil::OneParamCallback one(5);
    const TwControlVersionUtil::ThreeParamCallback three(6);
    int32_t version = 0;
    int32_t id = 0;
    const bool isOne = one.Parse(name, version, id);
    if (id != 5 || (isOne && name.find_first_of(L"0123456789") == std::wstring::npos))
        ardofuzz::Fail("a one-part version name read wrongly");
    const bool isThree = three.Parse(name, version, id);
    if (id != 6 || (isThree && name.find(L'-') == std::wstring::npos))
        ardofuzz::Fail("a three-part version name read wrongly");
    return 0;
}
