#pragma once

// The paragraph and character styles of a document (or of the application's
// workspace) as XML: one STYLE per style, paragraph styles first, with the
// formatting each style defines itself, in sections named after the host's
// style dialog. The Corvel package stores the character styles as
// "character.xml" and the paragraph styles as "paragraph.xml".

#include "AttributeBossList.h"
#include "UIDRef.h"

#include <xercesc/dom/DOM.hpp>

#include <cstdint>
#include <string>
#include <vector>

class DLExportStylesUtil {
public:
    static constexpr int kWorkspaceStyles = 500;
    static constexpr int kDocumentStyles = 501;
    static constexpr int kAllStyles = 505;
    static constexpr int kCharacterStyles = 506;
    static constexpr int kParagraphStyles = 507;

    // The document styles are those of the active context's document unless
    // a document is given.
    explicit DLExportStylesUtil(const UIDRef& document = UIDRef());
    virtual ~DLExportStylesUtil();
    DLExportStylesUtil(const DLExportStylesUtil&) = delete;
    DLExportStylesUtil& operator=(const DLExportStylesUtil&) = delete;

    bool BuildStyles(int mode);
    // Builds the document styles of the selection and writes their XML into
    // `out` (untouched when the build failed, empty when the XML could not be
    // written).
    bool ExportStyles(int selection, std::vector<unsigned char>& out);
    void WriteStyle(const UIDRef& style);
    // Appends "N" or "B" when the style's name begins (ignoring case) with
    // server preference 60 or 62.
    bool GetListStyleType(const UIDRef& style, std::wstring& out) const;

    xercesc::DOMDocument* GetDocument() const { return fDocument; }

private:
    using Element = xercesc::DOMElement;
    void WriteBasicCharFormats(Element* style, const AttributeBossList& list);
    void WriteRows(Element* section, const AttributeBossList& list, const void* rows, size_t count);
    void WriteUnderlineOrStrikethrough(Element* style, const AttributeBossList& list, bool underline);
    void WriteIndentsAndSpacing(Element* style, const AttributeBossList& list);
    void WriteParagraphRule(Element* style, const AttributeBossList& list, bool above);
    void WriteKeepOptions(Element* style, const AttributeBossList& list);
    void WriteTabs(Element* style, const AttributeBossList& list);
    void WriteJustification(Element* style, const AttributeBossList& list);
    void WriteBullets(Element* bullets, const AttributeBossList& list);
    void WriteNumbering(Element* numbering, const AttributeBossList& list, const UIDRef& style);
    Element* Append(Element* parent, const wchar_t* name, const std::wstring* text = nullptr);
    Element* Colour(Element* parent, const wchar_t* name, UID uid);

    xercesc::DOMDocument* fDocument = nullptr;
    xercesc::DOMImplementation* fImplementation = nullptr;
    int fMode = kWorkspaceStyles;
    int fSelection = kAllStyles;
    UIDRef fHostDocument;
    IDataBase* fStylesDb = nullptr;
};
