#pragma once

// The XML Schema of one content object, loaded from the schema bytes the
// content carries into a grammar pool of its own. It answers which child
// elements an element's content model allows and which attributes it
// declares with which defaults, and stamps those defaults onto a new
// element. Elements are looked up among the schema's top-level element
// declarations by exact name; an unknown or simple-typed element answers
// nothing.
//
// The schema comes from the server: it is bounded (TwXmlLimits.h) and
// nothing it imports, includes or redefines is loaded.

#include <xercesc/dom/DOMElement.hpp>
#include <xercesc/framework/XMLGrammarPool.hpp>
#include <xercesc/framework/psvi/XSAttributeUse.hpp>
#include <xercesc/framework/psvi/XSComplexTypeDefinition.hpp>
#include <xercesc/framework/psvi/XSModel.hpp>
#include <xercesc/sax2/SAX2XMLReader.hpp>

#include <optional>
#include <string>
#include <utility>
#include <vector>

class DLContentSchema {
public:
    DLContentSchema() = default;
    ~DLContentSchema();
    DLContentSchema(const DLContentSchema&) = delete;
    DLContentSchema& operator=(const DLContentSchema&) = delete;

    // (Re)loads the schema from the bytes (not copied). Length 0 leaves the
    // holder empty. Schema text that is not well-formed, or beyond the
    // bounds, raises the parser's exception and leaves no model; errors
    // against the schema rules are ignored (what loaded is used).
    void Load(const unsigned char* bytes, size_t length);
    void Load(const std::vector<unsigned char>& bytes) { Load(bytes.data(), bytes.size()); }

    // Appends the names of the elements the element's content model allows,
    // in schema order, groups flattened, "GRAPHIC" left out.
    void GetChildElementNames(const std::wstring& elementName, std::vector<std::wstring>& names) const;
    // Appends (attribute name, default or fixed value, else empty) for every
    // attribute the element's type declares, in declaration order, but
    // "nodeid".
    void GetAttributeDefaults(const std::wstring& elementName,
                              std::vector<std::pair<std::wstring, std::wstring>>& defaults) const;
    // Sets every attribute the element's type declares ("nodeid" included)
    // to its default or fixed value (empty when none), replacing what is
    // there.
    void ApplyAttributeDefaults(xercesc::DOMElement* element) const;

    // The complex type of the top-level element with that name; null when
    // there is none or it is simple-typed.
    const xercesc::XSComplexTypeDefinition* FindComplexType(const std::wstring& elementName) const;
    // The default or fixed value an attribute use declares (its own, else its
    // declaration's); none when it declares neither.
    static std::optional<std::wstring> AttributeConstraint(xercesc::XSAttributeUse* use);

    // Null before a successful load.
    xercesc::XSModel* GetModel() const { return fModel; }

private:
    void Clear();

    xercesc::XMLGrammarPool* fPool = nullptr;
    xercesc::XSModel* fModel = nullptr;  // the pool's
    xercesc::SAX2XMLReader* fReader = nullptr;
};
