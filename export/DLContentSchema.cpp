/*
 * Loads an XML schema from memory and answers questions about it by element name: which children
 * an element may hold and which attributes, with their default values, it carries. Load fills the
 * grammar pool through the reader and keeps the pool's model; the queries then resolve the name to
 * a complex type in that model and read its particles or attribute uses. With no model loaded they
 * find nothing. Names are compared without their namespace.
 */
#include "DLContentSchema.h"

#include "TwUCSConv.h"
#include "TwXmlLimits.h"

#include <xercesc/framework/MemBufInputSource.hpp>
#include <xercesc/framework/psvi/XSAttributeDeclaration.hpp>
#include <xercesc/framework/psvi/XSAttributeUse.hpp>
#include <xercesc/framework/psvi/XSComplexTypeDefinition.hpp>
#include <xercesc/framework/psvi/XSElementDeclaration.hpp>
#include <xercesc/framework/psvi/XSModelGroup.hpp>
#include <xercesc/framework/psvi/XSNamedMap.hpp>
#include <xercesc/framework/psvi/XSParticle.hpp>
#include <xercesc/framework/XMLGrammarPoolImpl.hpp>
#include <xercesc/sax/HandlerBase.hpp>
#include <xercesc/sax2/XMLReaderFactory.hpp>
#include <xercesc/util/XMLString.hpp>
#include <xercesc/util/XMLUni.hpp>
#include <xercesc/validators/common/Grammar.hpp>

#include <set>

using namespace xercesc;

namespace {

// Null for a missing element and for one of simple type, which has neither child elements nor
// attributes to report.
const XSComplexTypeDefinition* ComplexTypeOf(const XSElementDeclaration* element)
{
    XSTypeDefinition* type = element != nullptr ? element->getTypeDefinition() : nullptr;
    if (type == nullptr || type->getTypeCategory() != XSTypeDefinition::COMPLEX_TYPE)
        return nullptr;
    return static_cast<const XSComplexTypeDefinition*>(type);
}

// The element of that name declared inside the model group, its nested
// groups and the complex types of the elements it declares, depth first in
// schema order; every complex type is searched once (types may nest
// themselves).
const XSElementDeclaration* FindLocalElement(XSModelGroup* group, const XMLCh* name,
                                             std::set<const XSComplexTypeDefinition*>& searched)
{
    XSParticleList* particles = group != nullptr ? group->getParticles() : nullptr;
    for (XMLSize_t i = 0; particles != nullptr && i < particles->size(); ++i) {
        XSParticle* particle = particles->elementAt(i);
        if (particle == nullptr)
            continue;
        const XSElementDeclaration* found = nullptr;
        if (particle->getTermType() == XSParticle::TERM_ELEMENT) {
            XSElementDeclaration* element = particle->getElementTerm();
            // The first match ends the search whatever its type is; the caller sorts out whether
            // that type is complex.
            if (element != nullptr && XMLString::equals(element->getName(), name))
                return element;
            const XSComplexTypeDefinition* type = ComplexTypeOf(element);
            // The insert fails for a type already seen, which stops the recursion when, say, a
            // section's type contains sections. The set is shared by all levels and by the
            // caller's whole loop.
            if (type != nullptr && searched.insert(type).second) {
                XSParticle* content = const_cast<XSComplexTypeDefinition*>(type)->getParticle();
                if (content != nullptr && content->getTermType() == XSParticle::TERM_MODELGROUP)
                    found = FindLocalElement(content->getModelGroupTerm(), name, searched);
            }
        } else if (particle->getTermType() == XSParticle::TERM_MODELGROUP) {
            found = FindLocalElement(particle->getModelGroupTerm(), name, searched);
        }
        if (found != nullptr)
            return found;
    }
    return nullptr;
}

// The complex type of the element of that name: a global declaration
// first, else one declared locally inside a global element's type.
const XSComplexTypeDefinition* FindElementType(XSModel* model, const std::wstring& name)
{
    if (model == nullptr)
        return nullptr;
    XSNamedMap<XSObject>* elements = model->getComponents(XSConstants::ELEMENT_DECLARATION);
    if (elements == nullptr)
        return nullptr;
    // Kept in a named variable because the pointer from GetText is used throughout both passes
    // below.
    const TwUCSConv wanted(name);
    for (XMLSize_t i = 0; i < elements->getLength(); ++i) {
        auto* element = static_cast<XSElementDeclaration*>(elements->item(i));
        // A global match settles the lookup even when its type is simple: the answer is then null
        // and no local declaration is tried.
        if (element != nullptr && XMLString::equals(element->getName(), wanted.GetText()))
            return ComplexTypeOf(element);
    }
    // The second pass runs only when no global element has the name. Sharing one set across the
    // global elements keeps a type reachable from several of them from being searched again.
    std::set<const XSComplexTypeDefinition*> searched;
    for (XMLSize_t i = 0; i < elements->getLength(); ++i) {
        const XSComplexTypeDefinition* type = ComplexTypeOf(static_cast<XSElementDeclaration*>(elements->item(i)));
        if (type == nullptr || !searched.insert(type).second)
            continue;
        XSParticle* content = const_cast<XSComplexTypeDefinition*>(type)->getParticle();
        if (content == nullptr || content->getTermType() != XSParticle::TERM_MODELGROUP)
            continue;
        if (const XSElementDeclaration* local = FindLocalElement(content->getModelGroupTerm(), wanted.GetText(), searched))
            return ComplexTypeOf(local);
    }
    return nullptr;
}

// The declared default or fixed value of an attribute use; empty when none.
std::wstring ConstraintOf(XSAttributeUse* use)
{
    return DLContentSchema::AttributeConstraint(use).value_or(std::wstring());
}

// Calls the visitor with the name and constraint text of each attribute use that has a
// declaration. An attribute without a default arrives with empty text, so the visitor cannot tell
// it from one whose default is empty.
template <class Visit>
void ForEachAttributeUse(const XSComplexTypeDefinition* type, Visit visit)
{
    if (type == nullptr)
        return;
    XSAttributeUseList* uses = const_cast<XSComplexTypeDefinition*>(type)->getAttributeUses();
    if (uses == nullptr)
        return;
    for (XMLSize_t i = 0; i < uses->size(); ++i) {
        XSAttributeUse* use = uses->elementAt(i);
        if (use != nullptr && use->getAttrDeclaration() != nullptr)
            visit(TwUCSConv::ToWString(use->getAttrDeclaration()->getName()), ConstraintOf(use));
    }
}

// Flattens nested groups into one list in schema order, without entering the types of the elements
// found. Repeats are kept: a sequence of A, a choice of B or GRAPHIC, then A again gives A, B, A.
void CollectElementNames(XSModelGroup* group, std::vector<std::wstring>& names)
{
    XSParticleList* particles = group != nullptr ? group->getParticles() : nullptr;
    if (particles == nullptr)
        return;
    for (XMLSize_t i = 0; i < particles->size(); ++i) {
        XSParticle* particle = particles->elementAt(i);
        if (particle == nullptr)
            continue;
        if (particle->getTermType() == XSParticle::TERM_ELEMENT) {
            std::wstring name = TwUCSConv::ToWString(particle->getElementTerm()->getName());
            if (name != L"GRAPHIC")
                names.push_back(std::move(name));
        } else if (particle->getTermType() == XSParticle::TERM_MODELGROUP) {
            CollectElementNames(particle->getModelGroupTerm(), names);
        }
    }
}

}  // namespace

DLContentSchema::~DLContentSchema() { Clear(); }

void DLContentSchema::Clear()
{
    // The model belongs to the pool, so the pointer is dropped with it, and the reader goes before
    // the pool it was created on. Deleting null is harmless, so Clear may be called repeatedly.
    fModel = nullptr;
    delete fReader;
    fReader = nullptr;
    delete fPool;
    fPool = nullptr;
}

// Replaces whatever was loaded before; empty input just leaves the object cleared. The model is
// set last, so if a step throws, the queries still see no schema.
void DLContentSchema::Load(const unsigned char* bytes, size_t length)
{
    Clear();
    if (length == 0 || bytes == nullptr)
        return;
    // Works on the raw bytes before the pool and reader are created.
    TwCheckXmlLimits(bytes, length);
    fPool = new XMLGrammarPoolImpl(XMLPlatformUtils::fgMemoryManager);
    fReader = XMLReaderFactory::createXMLReader(XMLPlatformUtils::fgMemoryManager, fPool);
    fReader->setFeature(XMLUni::fgSAX2CoreNameSpaces, true);
    fReader->setFeature(XMLUni::fgXercesSchema, true);
    fReader->setFeature(XMLUni::fgXercesSchemaFullChecking, false);
    fReader->setFeature(XMLUni::fgSAX2CoreNameSpacePrefixes, false);
    fReader->setFeature(XMLUni::fgSAX2CoreValidation, true);
    fReader->setFeature(XMLUni::fgXercesDynamic, true);
    // The property takes an untyped pointer, hence the cast. This scanner handles W3C schemas and
    // not DTDs.
    fReader->setProperty(XMLUni::fgXercesScannerName, const_cast<XMLCh*>(XMLUni::fgSGXMLScanner));
    TwRestrictXmlReader(*fReader);
    HandlerBase errors;  // warnings and errors ignored, a fatal error thrown
    fReader->setErrorHandler(&errors);
    // The last argument leaves the bytes with the caller; they need to stay valid only during this
    // call.
    MemBufInputSource source(bytes, length, "SCHEMA_BUFFER_ID", false);
    // The final true caches the grammar in the pool; without it the model taken from the pool
    // below would lack this schema.
    fReader->loadGrammar(source, Grammar::SchemaGrammarType, true);
    // The handler is a local while the reader lives on as a member, so it must be detached before
    // returning.
    fReader->setErrorHandler(nullptr);
    bool changed = false;
    fModel = fPool->getXSModel(changed);
}

// Appends to the list without clearing it; an unknown element or one of simple type adds nothing.
void DLContentSchema::GetChildElementNames(const std::wstring& elementName, std::vector<std::wstring>& names) const
{
    const XSComplexTypeDefinition* type = FindElementType(fModel, elementName);
    if (type == nullptr)
        return;
    XSParticle* particle = const_cast<XSComplexTypeDefinition*>(type)->getParticle();
    if (particle == nullptr)
        return;
    if (particle->getTermType() == XSParticle::TERM_MODELGROUP)
        CollectElementNames(particle->getModelGroupTerm(), names);
}

// The returned type lives in the loaded model, so it must not be used after the next Load or
// Clear.
const XSComplexTypeDefinition* DLContentSchema::FindComplexType(const std::wstring& elementName) const
{
    return ::FindElementType(fModel, elementName);
}

// The constraint on the use wins over the one on the declaration: with "1" on the use and "0" on
// the declaration the result is "1". No value at all gives nullopt, which differs from a declared
// empty string. The use must not be null.
std::optional<std::wstring> DLContentSchema::AttributeConstraint(XSAttributeUse* use)
{
    const XMLCh* value = nullptr;
    if (use->getConstraintType() != XSConstants::VALUE_CONSTRAINT_NONE)
        value = use->getConstraintValue();
    else if (XSAttributeDeclaration* declaration = use->getAttrDeclaration();
             declaration != nullptr && declaration->getConstraintType() != XSConstants::VALUE_CONSTRAINT_NONE)
        value = declaration->getConstraintValue();
    if (value == nullptr)
        return std::nullopt;
    return TwUCSConv::ToWString(value);
}

// Attributes without a default are listed too, with empty text, so the result also serves as the
// list of attribute names; only "nodeid" is left out.
void DLContentSchema::GetAttributeDefaults(const std::wstring& elementName,
                                           std::vector<std::pair<std::wstring, std::wstring>>& defaults) const
{
    ForEachAttributeUse(FindElementType(fModel, elementName), [&](std::wstring name, std::wstring value) {
        if (name != L"nodeid")
            defaults.emplace_back(std::move(name), std::move(value));
    });
}

// Sets every declared attribute, "nodeid" included, and overwrites values already present, so
// values that must survive have to be set afterwards.
void DLContentSchema::ApplyAttributeDefaults(DOMElement* element) const
{
    if (element == nullptr)
        return;
    // The tag name is used whole; one with a prefix matches no schema name and the element stays
    // unchanged.
    const std::wstring name = TwUCSConv::ToWString(element->getTagName());
    ForEachAttributeUse(FindElementType(fModel, name), [&](const std::wstring& attribute, const std::wstring& value) {
        // Both temporaries live until the call ends, which is long enough because the DOM keeps
        // its own copies.
        element->setAttribute(TwUCSConv(attribute).GetText(), TwUCSConv(value).GetText());
    });
}
