// An entity's XML schema as the content panels get it: loaded, then every
// top-level element made into properties, each asked for its texts.

#include "ArdoProperty.h"
#include "DLContentSchema.h"
#include "FuzzContent.h"
#include "TwUCSConv.h"

#include <xercesc/framework/psvi/XSNamedMap.hpp>

#include <set>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    ardofuzz::InitContent();
    DLContentSchema schema;
    try {
        schema.Load(data, size);
    } catch (...) {
        return 0;
    }
    if (schema.GetModel() == nullptr)
        return 0;
    xercesc::XSNamedMap<xercesc::XSObject>* elements =
        schema.GetModel()->getComponents(xercesc::XSConstants::ELEMENT_DECLARATION);
    const std::set<std::wstring> skip{L"lastid", L"nodeid", L"nodeType", L"twwidget"};
    for (XMLSize_t i = 0; elements != nullptr && i < elements->getLength(); ++i) {
        std::vector<ArdoProperty> properties;
        ArdoProperty::FromSchema(&schema, TwUCSConv::ToWString(elements->item(i)->getName()), properties, skip);
        for (const ArdoProperty& property : properties) {
            (void)property.GetKey();
            (void)property.GetValueText();
        }
    }
    return 0;
}
