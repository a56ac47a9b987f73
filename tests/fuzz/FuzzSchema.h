#pragma once

// What the schema targets share: the input loaded as a content object's
// XML Schema, then each top-level element's name handed to `visit`.

#include "DLContentSchema.h"
#include "FuzzContent.h"
#include "TwUCSConv.h"

#include <xercesc/framework/psvi/XSNamedMap.hpp>

#include <cstddef>
#include <cstdint>
#include <string>

namespace ardofuzz {

template <class Visit>
void ForEachSchemaElement(const uint8_t* data, size_t size, Visit visit)
{
    InitContent();
    DLContentSchema schema;
    try {
        schema.Load(data, size);
    } catch (...) {
        return;
    }
    if (schema.GetModel() == nullptr)
        return;
    xercesc::XSNamedMap<xercesc::XSObject>* elements =
        schema.GetModel()->getComponents(xercesc::XSConstants::ELEMENT_DECLARATION);
    for (XMLSize_t i = 0; elements != nullptr && i < elements->getLength(); ++i)
        visit(schema, TwUCSConv::ToWString(elements->item(i)->getName()));
}

}  // namespace ardofuzz
