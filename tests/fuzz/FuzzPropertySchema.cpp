// An entity's XML schema as the content panels get it: loaded, then every
// top-level element made into properties, each asked for its texts.

#include "ArdoProperty.h"
#include "FuzzSchema.h"

#include <set>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::set<std::wstring> skip{L"lastid", L"nodeid", L"nodeType", L"twwidget"};
    ardofuzz::ForEachSchemaElement(data, size, [&](const DLContentSchema& schema, const std::wstring& name) {
        std::vector<ArdoProperty> properties;
        ArdoProperty::FromSchema(&schema, name, properties, skip);
        for (const ArdoProperty& property : properties) {
            (void)property.GetKey();
            (void)property.GetValueText();
        }
    });
    return 0;
}
