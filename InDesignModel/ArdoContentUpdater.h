#pragma once

// The model plug-in's content updater for editor documents: the server's
// content XML of a node becomes story text with its character and paragraph
// formatting, tables, insertion points and inline graphics, and the tag of
// the node; graphic frames receive the node's image from the server or from
// a content package. Frames are duplicated as the document side's updater
// does.

#include "DLContentUpdater.h"
#include "ITextModel.h"
#include "InterfacePtr.h"
#include "TwContentTables.h"

#include <map>
#include <string>
#include <vector>

class ITableModel;

class ArdoContentUpdater : public DLContentUpdater {
public:
    // What the formatting instructions of one walk have set.
    struct FormatState {
        bool bold = false;
        bool italic = false;
        bool smallCaps = false;
        int32_t scriptPosition = 0;  // 0 normal, 1 superscript, 2 subscript
        std::wstring characterStyleName;
        std::wstring paragraphStyleName;
        int32_t listLevel = 1;
        int32_t listKind = 0;  // 0 none, 1 bullet list, 2 numbered list
    };
    // A table cell being filled. Its text lies in the table's own story.
    using OpenCell = TwContentTables::OpenCell;

    explicit ArdoContentUpdater(IDocument* document);
    ~ArdoContentUpdater() override;

    void SetPackageSource(bool fromPackage, const std::wstring& packagePath, const std::wstring& extractFolder);

    // Throws TwImportImageException when an image cannot be placed, and
    // TwException when an inline graphic's "INDDinlineUID" is no number.
    void UpdateStory(const XERCES_CPP_NAMESPACE::DOMElement* node, const UIDRef& story, UID defaultParagraphStyle,
                     int32_t tagIndex, int32_t objectType, int32_t objectId,
                     std::set<UID>& reusableInlines) override;
    void UpdateNodeText(const XERCES_CPP_NAMESPACE::DOMElement* node, int32_t nodeId, int32_t objectType,
                        int32_t objectId) override;
    // Throws TwImportImageException when a downloaded binary cannot be
    // placed, and TwException when "binaryId" is no number.
    void PlaceImage(const UIDRef& frame, XERCES_CPP_NAMESPACE::DOMElement* node, int32_t nodeId, int32_t objectType,
                    int32_t objectId) override;
    void AddListener(Listener* listener) override;
    void RemoveListener(Listener* listener) override;

    // ---- Pieces of the walk ----
    // Takes a formatting instruction into the state; true for the four
    // flag instructions, which end the instruction's handling.
    bool ReadFormatInstruction(const std::wstring& target, const std::wstring& data);
    const FormatState& GetFormatState() const { return fFormat; }
    // The character style name of a CPI value (empty for none).
    static std::wstring ParseCPIValue(const std::wstring& data);
    // The list kind and level of a PBN value (unchanged without fields).
    static void ParsePBNValue(const std::wstring& data, int32_t& listKind, int32_t& listLevel);
    // Table instructions; true only when a TABLE instruction opened a
    // table. `index` is the insertion index in the text being filled.
    bool ProcessTableInstruction(ITextModel* story, const std::wstring& target, const std::wstring& data,
                                 int32_t& index);
    // Table anchor characters from the index on.
    static int32_t CountTableAnchors(ITextModel* text, int32_t index)
    {
        return TwContentTables::CountTableAnchors(text, index);
    }
    // An insertion point for "1:<id>" at the index: the characters inserted
    // (0 or 1).
    int32_t InsertInsertionPoint(ITextModel* text, int32_t index, const std::wstring& data);
    // An inline graphic at the index (or the reused one): the characters
    // inserted.
    int32_t ProcessInlineItem(const XERCES_CPP_NAMESPACE::DOMElement* graphic, ITextModel* text,
                              const std::wstring& previewName, double width, double height, int32_t index,
                              int32_t relatedNodeId, UID reused, int32_t binaryId);
    // The package's preview of the frame extracted into the extract folder;
    // empty outside package mode or when the package (a tar archive) lacks
    // it. A preview beyond kMaxPreviewBytes throws TwImportImageException
    // and leaves no file.
    std::wstring ExtractPreviewFile(const UIDRef& frame);
    static constexpr uint64_t kMaxPreviewBytes = uint64_t(64) << 20;
    // Sets the image's transformation from the element's preview matrix, or
    // fits the content when asked; true when either happened. Throws
    // TwImportImageException for an image that reports a pixel size of 0.
    bool ApplyPreviewMatrix(const UIDRef& frame, const XERCES_CPP_NAMESPACE::DOMElement* graphic, bool fit);
    // The given name when it begins with "inl_", else a new "inl_<uuid>.png".
    static std::wstring InlinePreviewName(const std::wstring& given);

    const std::vector<UID>& GetOpenTables() const { return fTables.GetOpenTables(); }
    const std::vector<OpenCell>& GetOpenCells() const { return fTables.GetOpenCells(); }
    const std::vector<int32_t>& GetResumePositions() const { return fTables.GetResumePositions(); }

protected:
    // The server binary in the document's folder: its path, empty when the
    // download failed.
    virtual std::wstring DownloadBinary(int32_t binaryId);

private:
    bool ImportStoryNodes(const XERCES_CPP_NAMESPACE::DOMElement* node, ITextModel* story, int32_t& start,
                          int32_t& count, UID defaultParagraphStyle, std::set<UID>& reusableInlines);
    void ApplyCharacterFormat(ITextModel* text, int32_t position, int32_t length);
    void ApplyParagraphFormat(ITextModel* text, int32_t position, int32_t length, UID& appliedStyle);
    void ParseTableCellGraphicContent(const XERCES_CPP_NAMESPACE::DOMElement* graphic, ITextModel* story,
                                      const std::wstring& previewName, int32_t binaryId);
    // Places the image of a frame for an inline or cell graphic; true when
    // something was placed. Throws TwImportImageException.
    bool PlaceFrameImage(const UIDRef& frame, int32_t binaryId);
    void TellFramePlaced(const UIDRef& frame, int32_t nodeId);

    FormatState fFormat;
    // The character overrides made for each mix of bold, italic, small caps
    // and script position met: a story's runs meet few mixes, many times.
    std::map<int32_t, AttributeBossList> fCharacterOverrides;
    TwContentTables fTables;
    bool fFromPackage = false;
    std::wstring fPackagePath;
    std::wstring fExtractFolder;
    std::vector<Listener*> fListeners;
};
