#pragma once

// The document side's content updater: story text through the content XML
// text importer, previews placed into graphic frames with the matrix the
// content states, and frames duplicated 20 points right and down.

#include "ArdoBaseContentUpdater.h"

#include <string>

class ITextModel;

class DLContentUpdater : public ArdoBaseContentUpdater {
public:
    // Results of UpdateStoryText.
    enum : int32_t { kImported = 0, kRunFailed = 1, kUnreadableInstruction = 2 };

    explicit DLContentUpdater(IDocument* document);
    ~DLContentUpdater() override;

    // Imports the content in front of the story's final character (this
    // updater neither tags nor reuses inline objects). Content that holds a
    // value the importer cannot read throws TwException with the reason
    // (the runs before it stay).
    void UpdateStory(const XERCES_CPP_NAMESPACE::DOMElement* node, const UIDRef& story, UID defaultParagraphStyle,
                     int32_t tagIndex, int32_t objectType, int32_t objectId,
                     std::set<UID>& reusableInlines) override;
    // Nothing here (the model plug-in's updater keeps object contents).
    void UpdateNodeText(const XERCES_CPP_NAMESPACE::DOMElement* node, int32_t nodeId, int32_t objectType,
                        int32_t objectId) override;
    void PlaceImage(const UIDRef& frame, XERCES_CPP_NAMESPACE::DOMElement* node, int32_t nodeId, int32_t objectType,
                    int32_t objectId) override;
    // PlaceImage without writing into the content.
    void UpdateGraphic(const UIDRef& frame, const XERCES_CPP_NAMESPACE::DOMElement* content, int32_t tagIndex,
                       int32_t objectType, int32_t objectId);
    UIDRef DuplicateFrame(const UIDRef& frame) override;
    UIDRef DuplicateTextFrames(const UIDRef& story) override;
    void AddListener(Listener* listener) override;
    void RemoveListener(Listener* listener) override;

    // Inserts the text of the content node at the position: kImported, or
    // kRunFailed when the host refused a run, or kUnreadableInstruction
    // when an instruction holds a value that cannot be read (GetLastError
    // tells which). Runs inserted before a failure stay. `count` (when
    // given) receives the characters inserted.
    int32_t UpdateStoryText(const XERCES_CPP_NAMESPACE::DOMNode* content, ITextModel* text, int32_t position,
                            int32_t* count = nullptr);
    const std::string& GetLastError() const { return fLastError; }

    // The item to transform: the frame when it holds the graphic itself,
    // else its only child when that holds one; the null reference
    // otherwise.
    static UIDRef GetGraphicItems(const UIDRef& frame);

    // Copies the items onto the first one's layer, 20 points right and
    // down, with the host's duplicate (the clipboard keeps what it holds);
    // the copies, empty when that failed.
    static UIDList DuplicateItems(const UIDList& items);

    // Fetches the preview into the user's temporary folder: its path, or
    // the empty text when the server call failed (the call reports why).
    virtual std::wstring FetchPreview(const std::wstring& previewName);

protected:

private:
    std::string fLastError;
};
