// The XML Schema that comes with a content object: loaded, then every
// top-level element asked for its children and attribute defaults.

#include "FuzzSchema.h"
#include "FuzzSupport.h"

#include <string>
#include <utility>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    ardofuzz::ForEachSchemaElement(data, size, [](const DLContentSchema& schema, const std::wstring& name) {
        std::vector<std::wstring> children;
        schema.GetChildElementNames(name, children);
        std::vector<std::pair<std::wstring, std::wstring>> defaults;
        schema.GetAttributeDefaults(name, defaults);
    });
    return 0;
}
