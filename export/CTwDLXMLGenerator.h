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

#include "TwNumberText.h"
#include "IDataBase.h"
#include "HostGeometry.h"
#include "IDrawingData.h"
#include "IDocument.h"
#include "InterfacePtr.h"
#include "UIDRef.h"

#include <xercesc/dom/DOM.hpp>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class IDHyperlink;
class IDHyperlinkDestination;
class IPMUnknown;
class ITableModel;
struct GridAddress;
class ITextModel;
class ITwDLDataTagTextAttr;
class TwTextStyle;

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

    // Clears the written-story and hide lists and writes the stories of the
    // document into CONTENT, the last first. A story whose first frame is
    // on a master page or a hidden layer is left out.
    void WriteStories();
    // STORY (with the id; -1 writes into CONTENT itself) holding the
    // story's text without its final paragraph end; null without a story
    // or XML document.
    XERCES_CPP_NAMESPACE::DOMElement* WriteStory(const UIDRef& story, int32_t id);
    // The text of [start, end) of the story into the element, composed line
    // by line: a NEWLINE after every line but the last, HYPHEN where the
    // host hyphenated; box marks where the text moves to another text box,
    // hyperlink and anchor marks, formatting where it changes. The object
    // type and id are those of the tagged text written.
    void WriteTextRange(const UIDRef& story, int32_t start, int32_t end, XERCES_CPP_NAMESPACE::DOMElement* element,
                        int32_t objectType, int32_t objectId);
    // The inlineref attribute ("document id_inline UID") on the element
    // when the item, or an item it lies in, is anchored in a story.
    void WriteInlineRef(XERCES_CPP_NAMESPACE::DOMElement* element, const UIDRef& item);

    // Marks in story text: a text node, then HYPHEN and NEWLINE as flagged;
    // TEXTINBOX (and TEXTINFRAME for the frame around the text box); the
    // story's start marks (and uuid at index 0); HYPERLINK at the start
    // (kind 0) or end (1) of a source; ANCHOR; a tag under the target.
    void WriteTextRun(const std::wstring& run, bool lineEnd, bool hyphen, XERCES_CPP_NAMESPACE::DOMElement* element);
    void WriteBoxMarks(const UIDRef& textBox, XERCES_CPP_NAMESPACE::DOMElement* element);
    void WriteStoryStart(XERCES_CPP_NAMESPACE::DOMElement* story, ITextModel* text, int32_t index);
    void WriteHyperlinkMark(XERCES_CPP_NAMESPACE::DOMElement* element, std::shared_ptr<IDHyperlink> hyperlink,
                            int32_t kind);
    void WriteAnchorMark(int32_t documentId, XERCES_CPP_NAMESPACE::DOMElement* element,
                         const std::shared_ptr<IDHyperlinkDestination>& destination);
    void WriteTagMark(XERCES_CPP_NAMESPACE::DOMElement* element, const wchar_t* target,
                      const ITwDLDataTagTextAttr* tag);

    // What went wrong while writing (an unreadable document id); WritePackage
    // fails while there is any.
    const std::vector<std::string>& GetErrors() const { return fErrors; }
    // Fills LAYOUT; `pdfFileName` is the name (no folder) of the PDF that
    // will be stored as "content.pdf".
    void WriteLayout(const std::wstring& pdfFileName);
    // The page items to hide while the package's PDF is exported.
    const UIDList& GetPdfHiddenItems() const { return fPdfHiddenItems; }
    // Writes the archive; "content.pdf" only when `pdfPath` exists. False
    // (with the reason in `error`) when the archive could not be written
    // whole: the caller must not report the export as done.
    bool WritePackage(const std::wstring& packagePath, const std::wstring& pdfPath, std::string* error = nullptr);

    // A listener added again moves to the end of the list.
    void AddListener(Listener* listener);
    // GRAPHIC for an image frame, appended to the parent (with `isInline`,
    // which also sets the parent's inlineref, put first in it); records
    // the preview name and the tag in the item's data and tells the
    // listeners. Null when it could not be created.
    XERCES_CPP_NAMESPACE::DOMElement* WriteGraphic(const UIDRef& frame, XERCES_CPP_NAMESPACE::DOMElement* parent,
                                                   int32_t documentId, int32_t objectType, int32_t objectId,
                                                   bool isInline);
    // The item's math formula (MathML) below the parent; nothing when it
    // does not parse.
    void WriteMathML(const UIDRef& item, XERCES_CPP_NAMESPACE::DOMElement* parent);

    // The package's name of an item's box element by its frame type.
    static const wchar_t* GetBoxElementName(const UIDRef& item);
    // The item's bounds in its spread's coordinates (empty without geometry
    // or spread) and the matrix from its inner coordinates to the spread
    // (identity then).
    static PMRect GetBoundsInSpread(const UIDRef& item);
    static PMMatrix GetSpreadMatrix(const UIDRef& item);
    // "#RRGGBB" of a colour swatch, "None" for the none swatch and any
    // gradient (whose text goes to `gradient`: its type, then each stop's
    // location, midpoint, opacity and colour text), "#FFFFFF" otherwise.
    std::wstring GetSwatchText(IDataBase* db, UID swatch, std::wstring* gradient) const;
    // The same for a colour: through its swatch when it has one, else by
    // its kind.
    std::wstring GetColourText(IDataBase* db, UID colour, std::wstring* gradient) const;
    // The item's gradient feather as ":"-separated values (angle, length,
    // centre x and y through the matrix, hilite angle and length, opacity,
    // type, the stops' four values); empty while the feather is off.
    static std::wstring GetFeatherText(const UIDRef& item, const PMMatrix& itemToSpread);
    // The item that carries the link of the item's placed content: the
    // item or its only child; the null reference when neither has a link.
    static UIDRef GetGraphicFrameData(const UIDRef& item);
    // The item's text wrap as an element of that name below the parent,
    // with the wrap contour's paths.
    void WriteTextWrap(const UIDRef& item, XERCES_CPP_NAMESPACE::DOMElement* parent, const wchar_t* name);
    void WriteTextWrapPath(XERCES_CPP_NAMESPACE::DOMElement* wrap, const UIDRef& item);
    // A gradient's angle combined with an item matrix's rotation.
    static double GradientAngle(double gradientAngle, const PMMatrix& itemToSpread);

    // For a footnote character (U+0004) at the index, after the pending
    // text: "FOOTNOTEMARKER" for the reference anchored there, "FOOTNOTE"
    // for the marker inside a footnote's own text. False, writing nothing,
    // for another character or when the footnote cannot be had.
    bool WriteFootnote(std::wstring& pending, ITextModel* text, int32_t index, wchar_t character,
                       XERCES_CPP_NAMESPACE::DOMElement* element);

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
    void WriteColumns(const UIDRef& textBox, XERCES_CPP_NAMESPACE::DOMElement* box);
    // INSET, BASELINE and VALIGNMENT from the text box's options.
    void WriteInset(const UIDRef& textBox, XERCES_CPP_NAMESPACE::DOMElement* box);
    void WriteBaseline(const UIDRef& textBox, XERCES_CPP_NAMESPACE::DOMElement* box);
    void WriteVerticalAlignment(const UIDRef& textBox, XERCES_CPP_NAMESPACE::DOMElement* box);
    // INLINE for an item anchored in a story.
    void WriteInline(const UIDRef& item, XERCES_CPP_NAMESPACE::DOMElement* box);
    void WritePathGeometry(const UIDRef& item, XERCES_CPP_NAMESPACE::DOMElement* box);
    // PATHGEOMETRY of paths in `owner`'s inner coordinates, each point as
    // its offset from the centre of `item`'s bounds on the spread.
    void WritePaths(XERCES_CPP_NAMESPACE::DOMElement* parent, const UIDRef& owner, const UIDRef& item,
                    const std::vector<HostPath>& paths);
    // GRAPHICSATTR: all or nothing.
    void WriteGraphicsAttr(const UIDRef& item, XERCES_CPP_NAMESPACE::DOMElement* box);
    void WriteFonts(XERCES_CPP_NAMESPACE::DOMElement* layout);
    void WriteBaselineGrid(XERCES_CPP_NAMESPACE::DOMElement* layout);
    void WriteTextOptions(XERCES_CPP_NAMESPACE::DOMElement* layout);
    void WriteViews(XERCES_CPP_NAMESPACE::DOMElement* layout);
    void WriteEntityItem(const UIDRef& item, UID box);

    // The anchored objects of the frame's story, below the parent.
    void WriteStoryInlines(XERCES_CPP_NAMESPACE::DOMElement* parent, const UIDRef& frame);
    // GRAPHIC for the inline graphic frame anchored at the index.
    void WriteInlineGraphic(ITextModel* text, int32_t index, XERCES_CPP_NAMESPACE::DOMElement* element);
    void WriteDocumentStory(const UIDRef& story);
    void WriteStoryText(XERCES_CPP_NAMESPACE::DOMElement* element, ITextModel* text, int32_t index, int32_t count);
    void WriteSpecialChar(std::wstring& pending, wchar_t character, XERCES_CPP_NAMESPACE::DOMElement* element,
                          int32_t breakKind, ITextModel* text, int32_t index);
    // The paragraph (when asked), character and composite-font formatting
    // at the index that changed since the last write; pending text is
    // written first when any is.
    void WriteFormatting(std::wstring& pending, XERCES_CPP_NAMESPACE::DOMElement* element, int32_t index,
                         bool paragraph);
    // The start position of the paragraph holding the index (0 when none
    // is set): the break kind of its paragraph end.
    static int32_t StartPosition(ITextModel* text, int32_t index);
    // Points the text style at the text (and resets it when asked).
    void SetStyleText(ITextModel* text, bool reset);
    void WriteTable(XERCES_CPP_NAMESPACE::DOMElement* element, ITextModel* text, int32_t index);
    // "ArdoINSPOINT" for the program's insertion point at the index.
    void WriteInsertionPoint(XERCES_CPP_NAMESPACE::DOMElement* element, ITextModel* text, int32_t index);
    void WriteTableContent(XERCES_CPP_NAMESPACE::DOMElement* element, ITableModel* table);
    // GRAPHIC of a graphic cell, with the image's matrix and pixel size.
    void WriteCellGraphic(XERCES_CPP_NAMESPACE::DOMElement* element, ITableModel* table, const GridAddress& cell);
    // "file://" and the file linked to the item's only child; empty
    // without.
    static std::wstring LinkedSource(const UIDRef& item);
    // The width of the item's page ("0.000000" when on no page).
    static std::wstring PageWidthText(const UIDRef& item);
    void Flush(std::wstring& pending, XERCES_CPP_NAMESPACE::DOMElement* element);
    void Instruction(XERCES_CPP_NAMESPACE::DOMElement* element, const wchar_t* target, const std::wstring& data);
    // The server id of the document (that of the export without one).
    int32_t DocumentId(IDataBase* db = nullptr) const;
    void AddHidden(UID item);

    XERCES_CPP_NAMESPACE::DOMDocument* fDoc = nullptr;
    XERCES_CPP_NAMESPACE::DOMImplementation* fImpl = nullptr;
    bool fOwnsDoc = false;
    UIDList fWrittenStories;
    UIDList fPdfHiddenItems;
    UIDRef fDocument;
    InterfacePtr<IDocument> fHostDocument;
    std::unique_ptr<TwTextStyle> fStyle;
    ITextModel* fStyleText = nullptr;
    // Formatting is written here first, to learn whether any changed.
    XERCES_CPP_NAMESPACE::DOMElement* fScratch = nullptr;
    int32_t fObjectType = 0;
    int32_t fObjectId = 0;
    std::vector<Listener*> fListeners;
    std::vector<std::string> fErrors;
};
