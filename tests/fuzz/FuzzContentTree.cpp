// The properties the content tree shows for the elements of a content
// object: the first four bytes give the schema's length, the schema
// follows, then the content XML. Every element of the content gets its
// properties from the schema and its attribute values, and each property is
// written back as attribute text.

#include "ContentNodeProperties.h"
#include "DLContentSchema.h"
#include "DLXMLContent.h"
#include "FuzzContent.h"
#include "FuzzSupport.h"

#include <xercesc/dom/DOMDocument.hpp>
#include <xercesc/dom/DOMElement.hpp>

#include <string>

namespace {

void Visit(const DLContentSchema& schema, const xercesc::DOMElement* element, int depth)
{
    for (; element != nullptr && depth < 64; element = element->getNextElementSibling()) {
        for (const ArdoProperty& property : ContentNodeBuildProperties(schema, element))
            (void)ContentNodePropertyText(property);
        Visit(schema, element->getFirstElementChild(), depth + 1);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    ardofuzz::InitContent();
    ardofuzz::Input input(data, size);
    const uint32_t length = input.U32();
    const std::string rest = input.Rest();
    const size_t schemaLength = length % (rest.size() + 1);
    const std::string schemaBytes = rest.substr(0, schemaLength);
    const std::string xml = rest.substr(schemaLength);
    DLContentSchema schema;
    try {
        schema.Load(reinterpret_cast<const unsigned char*>(schemaBytes.data()), schemaBytes.size());
    } catch (...) {
        // An unreadable schema leaves the holder empty: the read-only
        // properties remain.
    }
    auto* content = new DLXMLContent(6, 1, 0);
    content->ParseContent(reinterpret_cast<const unsigned char*>(xml.data()), xml.size());
    if (xercesc::DOMDocument* document = content->GetDOMDocument())
        Visit(schema, document->getDocumentElement(), 0);
    content->Release();
    return 0;
}
