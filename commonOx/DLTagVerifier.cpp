/*
 * Checks the tags of a document's frames and text against the content they point to, and updates
 * that content from the tagged items on request. Two walks, one over the frames and one over the
 * tagged runs of the stories, hand each tag to a visitor that says whether to go on; committing
 * and verifying pass different visitors. Verifying looks up the tag's content node, compares its
 * node type with what carries the tag, and on a mismatch selects the place and asks the user.
 * Frames come first, then text, then the placed nodes, and tags met on the way are noted in fTags.
 */
#include "DLTagVerifier.h"

#include "CTwDLTagIterator.h"
#include "DLDocument.h"
#include "DLPageItem.h"
#include "IArdoContentManager.h"
#include "IArdoTagUtils.h"
#include "IClipboard.h"
#include "IDataBase.h"
#include "InterfacePtr.h"
#include "IDocumentStructure.h"
#include "ITextModel.h"
#include "TwMessageBox.h"
#include "TwOxHostUtils.h"
#include "TwTranslate.h"
#include "TwUCSConv.h"

#include <xercesc/dom/DOMElement.hpp>

XERCES_CPP_NAMESPACE_USE

namespace {

constexpr int32_t kEiObjectType = 6;
constexpr int32_t kImageNode = 3;
constexpr int32_t kTextNode = 2;
constexpr int32_t kGeometryNode = 8;
constexpr int kWarningIcon = 2;
constexpr int kInformationIcon = 3;

// The node types the verifier tells apart, by their names in the schema.
int32_t NodeTypeFromName(const std::wstring& name)
{
    static const std::map<std::wstring, int32_t> kTypes = {
        {L"text", kTextNode}, {L"image", kImageNode}, {L"geometry", kGeometryNode}};
    const auto found = kTypes.find(name);
    // An unknown name gives 0, which equals none of the node types, so both type checks in
    // VerifyTags report it.
    return found != kTypes.end() ? found->second : 0;
}

}  // namespace

DLTagVerifier::DLTagVerifier(const UIDRef& document) : fDocument(document) {}

bool DLTagVerifier::WalkFrames(const std::function<bool(const Tag&)>& visit) const
{
    DLDocument document(fDocument);
    std::vector<DLPageItem> items;
    document.GetPageItems(items, true, false, true, false);
    for (const DLPageItem& item : items) {
        const int32_t type = item.GetTagObjectType();
        const int32_t id = item.GetTagObjectId();
        const int32_t index = item.GetTagIndex();
        // All three numbers are needed to find a node; a frame lacking one counts as untagged and
        // is passed over without a report.
        if (type == 0 || id == 0 || index == 0)
            continue;
        // A frame has no text run, so a fixed range stands in. The Tag holds just a pointer to it,
        // so a visitor must not keep the Tag after it returns.
        TwRangeData range{0, 1, 0};
        if (!visit(Tag{type, id, index, item.GetUIDRef(), &range, false}))
            return false;
    }
    return true;
}

bool DLTagVerifier::WalkRuns(const std::function<bool(const Tag&)>& visit, bool* noStories) const
{
    InterfacePtr<IStoryList> stories(fDocument, IID_ISTORYLIST);
    // The walk returns true without a story list too, as no visitor stopped it; this flag lets
    // VerifyTags tell that case from a finished walk.
    if (noStories != nullptr)
        *noStories = !stories;
    if (!stories)
        return true;
    IDataBase* db = fDocument.GetDataBase();
    for (int32_t i = 0; i < stories->Count(); ++i) {
        const UIDRef story(db, stories->GetNth(i));
        InterfacePtr<ITextModel> text(story, IID_ITEXTMODEL);
        if (!text)
            break;
        CTwDLTagIterator tags(story, 0, text->TotalLength());
        while (tags.Next()) {
            TwRangeData range = tags.GetRunRange();
            if (!visit(Tag{tags.GetObjectType(), tags.GetObjectId(), tags.GetTagIndex(), story, &range, true}))
                return false;
        }
    }
    return true;
}

int32_t DLTagVerifier::CommitTags()
{
    InterfacePtr<IArdoTagUtils> utils(TwQuerySessionInterface<IArdoTagUtils>());
    if (!utils)
        return 0;
    auto commit = [&](const Tag& tag) {
        utils->UpdateContentFromItem(tag.objectType, tag.objectId, tag.tagIndex, tag.target, *tag.range);
        return true;
    };
    WalkFrames(commit);
    WalkRuns(commit);
    return 0;
}

bool DLTagVerifier::HasTag(int32_t objectId, int32_t tagIndex) const
{
    // The lookup takes the id as stored on the tag, the way VerifyTags noted it; object types are
    // not told apart.
    const auto found = fTags.find(objectId);
    return found != fTags.end() && found->second.count(tagIndex) != 0;
}

const DOMElement* DLTagVerifier::FindContentNode(int32_t objectType, int32_t objectId, int32_t nodeId) const
{
    InterfacePtr<IArdoContentManager> contents(TwQuerySessionInterface<IArdoContentManager>());
    return contents ? contents->FindContentNode(objectType, objectId, nodeId) : nullptr;
}

bool DLTagVerifier::FindTagNode(int32_t objectType, int32_t objectId, int32_t tagIndex, const UIDRef& tagged,
                                const DOMElement*& node) const
{
    node = nullptr;
    int32_t id = objectId;
    if (objectType == kEiObjectType) {
        // EI ids go through the EI table of the document that owns the frame or story, found at
        // its database's root; other ids are used as they are.
        DLDocument document(UIDRef(tagged.GetDataBase(), tagged.GetDataBase() != nullptr
                                                              ? tagged.GetDataBase()->GetRootUID()
                                                              : kInvalidUID));
        id = document.ResolveEiId(objectId);
    }
    node = FindContentNode(objectType, id, tagIndex);
    return node != nullptr;
}

void DLTagVerifier::SelectBox(const UIDRef& item)
{
    IActiveContext* context = GetActiveContext();
    ISelectionManager* selection = context != nullptr ? context->GetContextSelection() : nullptr;
    if (selection == nullptr)
        return;
    selection->DeselectAll();
    selection->SelectPageItems(UIDList(item));
}

void DLTagVerifier::SelectText(const UIDRef& story, const TwRangeData& range)
{
    IActiveContext* context = GetActiveContext();
    ISelectionManager* selection = context != nullptr ? context->GetContextSelection() : nullptr;
    if (selection == nullptr)
        return;
    selection->DeselectAll();
    // SelectText takes a length: a run from 10 to 25 is passed as 10 and 15.
    selection->SelectText(story, range.start, range.end - range.start);
}

bool DLTagVerifier::Report(const Tag& tag, const wchar_t* question)
{
    if (tag.isText)
        SelectText(tag.target, *tag.range);
    else
        SelectBox(tag.target);
    // The answer becomes the visitor's result: yes moves the walk on to the next tag, no ends it
    // and with it the whole verification.
    return Ask(question);
}

void DLTagVerifier::VerifyTags()
{
    // Without ArdoModel's tag utilities and content manager no tag can be
    // checked.
    InterfacePtr<IArdoTagUtils> tags(TwQuerySessionInterface<IArdoTagUtils>());
    InterfacePtr<IArdoContentManager> contents(TwQuerySessionInterface<IArdoContentManager>());
    if (!tags || !contents)
        return;
    auto nodeType = [](const DOMElement* node, bool& present) {
        // The DOM gives an empty string for an attribute that is missing, so hasAttribute is
        // needed to tell that from one that is set but empty.
        const XMLCh* type = node->getAttribute(TwUCSConv("nodeType").GetText());
        present = node->hasAttribute(TwUCSConv("nodeType").GetText());
        return NodeTypeFromName(TwUCSConv::ToWString(type));
    };
    const bool framesDone = WalkFrames([&](const Tag& tag) {
        // Noted before the checks, so HasTag answers true even for a tag that then proves wrong.
        fTags[tag.objectId].insert(tag.tagIndex);
        const DOMElement* node = nullptr;
        if (!FindTagNode(tag.objectType, tag.objectId, tag.tagIndex, tag.target, node))
            return Report(tag, L"Thix box has incorrect tag.\nDo you want to continue?");
        bool present = false;
        const int32_t type = nodeType(node, present);
        if (!present)
            return Report(tag, L"Unable to determine nodeType. Check the schema definition.\nDo you want to continue?");
        if (type != kImageNode && type != kGeometryNode)
            return Report(tag, L"This node is not of type image or geometry\nDo you want to continue?");
        return true;
    });
    if (!framesDone)
        return;
    bool noStories = false;
    const bool runsDone = WalkRuns(
        [&](const Tag& tag) {
        const DOMElement* node = nullptr;
        // In text an index of 0 is reported as a wrong tag, where a frame with one was skipped. It
        // is not noted in fTags, and the test below stops at it before any node is looked up.
        if (tag.tagIndex != 0)
            fTags[tag.objectId].insert(tag.tagIndex);
        if (tag.tagIndex == 0 || !FindTagNode(tag.objectType, tag.objectId, tag.tagIndex, tag.target, node))
            return Report(tag, L"Thix text has incorrect tag.\nDo you want to continue?");
        bool present = false;
        const int32_t type = nodeType(node, present);
        if (!present)
            return Report(tag, L"Unable to determine nodeType. Check the schema definition.\nDo you want to continue?");
        if (type != kTextNode)
            return Report(tag, L"This node is not of type text\nDo you want to continue?");
        return true;
        },
        &noStories);
    if (!runsDone || noStories)
        return;
    // A true result ends the run without the closing message.
    if (VerifyPlacedNodes())
        return;
    Inform(L"Verification finalized");
}

bool DLTagVerifier::Ask(const std::wstring& question)
{
    // Only 1 counts as yes; any other result stops the check.
    return TwAskYesNo(kWarningIcon, "Ardo", juce::String(TwTranslate(question.c_str()).c_str())) == 1;
}

void DLTagVerifier::Inform(const std::wstring& message)
{
    TwShowMessage(kInformationIcon, "Ardo", juce::String(TwTranslate(message.c_str()).c_str()));
}
