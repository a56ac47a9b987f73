// A math formula of a page item, as the server stores it: the Corvel
// writer parses it and imports its root after the item's GRAPHIC, or drops
// it (too large, a document type, not well-formed) without effect.

#include "CTwDLXMLGenerator.h"
#include "DLPageItem.h"
#include "FuzzHostDocument.h"
#include "FuzzSupport.h"
#include "TwUCSConv.h"

#include <xercesc/dom/DOM.hpp>
#include <xercesc/util/PlatformUtils.hpp>

namespace {

struct Shared {
    XERCES_CPP_NAMESPACE::DOMDocument* xml = nullptr;
    Shared()
    {
        XERCES_CPP_NAMESPACE::XMLPlatformUtils::Initialize();
        xml = XERCES_CPP_NAMESPACE::DOMImplementation::getImplementation()->createDocument(
            nullptr, TwUCSConv("ELEMENT").GetText(), nullptr);
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    ardofuzz::Init();
    static Shared shared;
    const auto& host = ardofuzz::TheHostDocument();
    DLPageItem(host.item).SetMathEquation(std::string(reinterpret_cast<const char*>(data), size));
    CTwDLXMLGenerator generator(shared.xml, host.document);
    XERCES_CPP_NAMESPACE::DOMElement* parent = shared.xml->createElement(TwUCSConv("PARENT").GetText());
    generator.WriteMathML(host.item, parent);
    parent->release();
    host.DropUndo();
    return 0;
}
