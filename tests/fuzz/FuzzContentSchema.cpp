// The XML Schema that comes with a content object: loaded, then every
// top-level element asked for its children and attribute defaults.

#include "DLContentSchema.h"
#include "FuzzContent.h"
#include "FuzzSupport.h"
#include "TwUCSConv.h"

#include <xercesc/framework/psvi/XSElementDeclaration.hpp>
#include <xercesc/framework/psvi/XSNamedMap.hpp>

#include <string>
#include <utility>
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
    for (XMLSize_t i = 0; elements != nullptr && i < elements->getLength(); ++i) {
        const std::wstring name = TwUCSConv::ToWString(elements->item(i)->getName());
        std::vector<std::wstring> children;
        schema.GetChildElementNames(name, children);
        std::vector<std::pair<std::wstring, std::wstring>> defaults;
        schema.GetAttributeDefaults(name, defaults);
    }
    return 0;
}
