#pragma once

// Writes a whole document as the Corvel package: a zip archive holding the
// character and paragraph styles, the document XML ("content.xml", root
// CorvelDoc with CONTENT, LAYOUT, INTERACTIVE and ENTITY) and the PDF of the
// document as the pages' background. The layout holds the spreads, pages,
// spread layers and the boxes the package renders itself; the PDF is
// exported with those boxes hidden (GetPdfHiddenItems).
//
// Order of an export: construct, WriteStories, WriteLayout, export the PDF
// hiding GetPdfHiddenItems, WritePackage.

#include "IDataBase.h"
#include "HostGeometry.h"
#include "UIDRef.h"

#include <xercesc/dom/DOM.hpp>

#include <cstdint>
#include <string>
#include <vector>

class IPMUnknown;

// An unsigned value as decimal wide text through a wide string stream
// imbued with the named locale (callers pass "C"); a failing stream raises
// boost::bad_lexical_cast.
std::wstring TwUIntToWString(uint32_t value, const char* localeName);

class CTwDLXMLGenerator {
public:
    // Told after each GRAPHIC element is written; not owned.
    class Listener {
    public:
        virtual void GraphicWritten(const UIDRef& item, XERCES_CPP_NAMESPACE::DOMElement* graphic) = 0;
        virtual ~Listener() = default;
    };

    // Writes into `document` (not owned) or, with null, into a new CorvelDoc
    // document it owns. Works on the document of the active context.
    explicit CTwDLXMLGenerator(XERCES_CPP_NAMESPACE::DOMDocument* document);
    // The same over the given document, whichever document is in front.
    CTwDLXMLGenerator(XERCES_CPP_NAMESPACE::DOMDocument* document, const UIDRef& hostDocument);
    ~CTwDLXMLGenerator();

    CTwDLXMLGenerator(const CTwDLXMLGenerator&) = delete;
    CTwDLXMLGenerator& operator=(const CTwDLXMLGenerator&) = delete;

    // Clears the written-story and hide lists and records the stories of the
    // document as written (a text frame gets TEXTBOX only for those).
    void WriteStories();
    // Fills LAYOUT; `pdfFileName` is the name (no folder) of the PDF that
    // will be stored as "content.pdf".
    void WriteLayout(const std::wstring& pdfFileName);
    // The page items to hide while the package's PDF is exported.
    const UIDList& GetPdfHiddenItems() const { return fPdfHiddenItems; }
    // Writes the archive; "content.pdf" only when `pdfPath` exists. False
    // (with the reason in `error`) when the archive could not be written
    // whole: the caller must not report the export as done.
    bool WritePackage(const std::wstring& packagePath, const std::wstring& pdfPath, std::string* error = nullptr);

    void AddListener(Listener* listener) { fListeners.push_back(listener); }

    // The package's name of an item's box element by its frame type.
    static const wchar_t* GetBoxElementName(const UIDRef& item);
    // The item's bounds in its spread's coordinates (empty without geometry
    // or spread) and the matrix from its inner coordinates to the spread
    // (identity then).
    static PMRect GetBoundsInSpread(const UIDRef& item);
    static PMMatrix GetSpreadMatrix(const UIDRef& item);
    // "#RRGGBB" of a colour swatch, "None" for the none swatch and any
    // gradient (whose text goes to `gradient`), "#FFFFFF" otherwise.
    std::wstring GetSwatchText(IDataBase* db, UID swatch, std::wstring* gradient) const;
    // A gradient's angle combined with an item matrix's rotation.
    static double GradientAngle(double gradientAngle, const PMMatrix& itemToSpread);

    XERCES_CPP_NAMESPACE::DOMDocument* GetDocument() const { return fDoc; }
    const UIDRef& GetHostDocument() const { return fDocument; }

private:
    void Init(const UIDRef& hostDocument);
    XERCES_CPP_NAMESPACE::DOMElement* RootChild(const wchar_t* name) const;
    XERCES_CPP_NAMESPACE::DOMElement* Append(XERCES_CPP_NAMESPACE::DOMElement* parent, const wchar_t* name);

    void WritePageSetting(XERCES_CPP_NAMESPACE::DOMElement* layout);
    void WriteSections(XERCES_CPP_NAMESPACE::DOMElement* layout);
    void WriteSpreads(XERCES_CPP_NAMESPACE::DOMElement* layout);
    using Writer = XERCES_CPP_NAMESPACE::DOMElement* (CTwDLXMLGenerator::*)(XERCES_CPP_NAMESPACE::DOMElement*, UID);
    XERCES_CPP_NAMESPACE::DOMElement* WritePage(XERCES_CPP_NAMESPACE::DOMElement* parent, UID page);
    XERCES_CPP_NAMESPACE::DOMElement* WritePageItem(XERCES_CPP_NAMESPACE::DOMElement* parent, UID item);
    XERCES_CPP_NAMESPACE::DOMElement* CollectHiddenFrame(XERCES_CPP_NAMESPACE::DOMElement* parent, UID item);
    // Calls the writer for each child of the item, then visits the child's
    // children below what the writer answered (nothing is written below a
    // null element, but every descendant is reached).
    void VisitChildren(XERCES_CPP_NAMESPACE::DOMElement* parent, UID item, Writer writer);
    XERCES_CPP_NAMESPACE::DOMElement* WriteTextBox(XERCES_CPP_NAMESPACE::DOMElement* parent, const UIDRef& frame);
    XERCES_CPP_NAMESPACE::DOMElement* WriteBox(XERCES_CPP_NAMESPACE::DOMElement* parent, const UIDRef& item,
                                               const wchar_t* name);
    void WriteIdentity(XERCES_CPP_NAMESPACE::DOMElement* box, const UIDRef& item, UID id, const PMRect& bounds,
                       bool frameLocks);
    void WriteTransform(const UIDRef& item, XERCES_CPP_NAMESPACE::DOMElement* box);
    void WriteEntityItem(const UIDRef& item, UID box);
    void AddHidden(UID item);

    XERCES_CPP_NAMESPACE::DOMDocument* fDoc = nullptr;
    XERCES_CPP_NAMESPACE::DOMImplementation* fImpl = nullptr;
    bool fOwnsDoc = false;
    UIDList fWrittenStories;
    UIDList fPdfHiddenItems;
    UIDRef fDocument;
    int32_t fObjectType = 0;
    int32_t fObjectId = 0;
    std::vector<Listener*> fListeners;
};
