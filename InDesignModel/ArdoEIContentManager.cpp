/*
 * Rewrites an entity's page items from new XML and keeps the cached content in step. Both update
 * paths pair old and new node ids, then inside ApplyUpdate record where each old node sits while
 * emptying its text, walk the new XML to write every node at its own or a predecessor's place, and
 * clear up leftovers. The places, stories and scopes live in members that BeginUpdate resets, so
 * it has to run before each entity's update. The remaining methods merge one entity's XML into
 * another's, remove nodes and report overset text.
 */
#include "ArdoEIContentManager.h"

#include "ArdoContentUpdater.h"
#include "ArdoDBObserverLocker.h"
#include "ArdoDPlaceProcessor.h"
#include "ArdoLog.h"
#include "ArdoLogText.h"
#include "ArdoModelUtilsAccess.h"
#include "CTwDLTagIterator.h"
#include "DLContentNodeFilterByPI.h"
#include "DLDocumentEis.h"
#include "DLItemHelpers.h"
#include "DLPageItem.h"
#include "DLXMLContent.h"
#include "IArdoContentManager.h"
#include "ICommand.h"
#include "IDocument.h"
#include "ILayout.h"
#include "ITextModel.h"
#include "OxPageItem.h"
#include "TwAttrValues.h"
#include "TwException.h"
#include "TwOxHostUtils.h"
#include "TwTranslate.h"
#include "TwUCSConv.h"
#include "TwUTF8Conv.h"

#include <xercesc/dom/DOM.hpp>

#include <algorithm>
#include <functional>
#include <typeinfo>

XERCES_CPP_NAMESPACE_USE

namespace {

constexpr int kEntity = 6;
// The document type for which RunUpdater takes ArdoContentUpdater and hands it the package source;
// other types get DLContentUpdater.
constexpr int32_t kEditorDocument = 10;

std::wstring NodeName(const DOMNode* node) { return TwUCSConv::ToWString(node->getNodeName()); }

// Only the exact text "true" counts. A missing attribute reads as an empty string and so as false,
// and "TRUE" or "1" are false too.
bool IsSet(const DOMElement* element, const char* name)
{
    return TwUCSConv::ToWString(element->getAttribute(TwUCSConv(name).GetText())) == L"true";
}

std::wstring Attribute(const DOMElement* element, const char* name)
{
    return TwUCSConv::ToWString(element->getAttribute(TwUCSConv(name).GetText()));
}

// The result is a snapshot, so a caller may add or remove children while looping over it.
// MergeNodes appends to the target in such a loop.
std::vector<DOMElement*> ChildElements(const DOMElement* element)
{
    std::vector<DOMElement*> children;
    for (DOMNode* child = element->getFirstChild(); child != nullptr; child = child->getNextSibling()) {
        if (child->getNodeType() == DOMNode::ELEMENT_NODE)
            children.push_back(static_cast<DOMElement*>(child));
    }
    return children;
}

// The entity id of an insertion point's data "1:<id>"; 0 otherwise.
int32_t InsPointEi(const std::wstring& data)
{
    // For example "1:42" gives 42, while "2:42", "1" and "1:x" give 0.
    const auto fields = TwSplitFields(data);
    try {
        if (fields.size() < 2 || TwLexicalCastToInt(fields[0], "C") != 1)
            return 0;
        return TwLexicalCastToInt(fields[1], "C");
    } catch (const std::bad_cast&) {
        return 0;
    }
}

// The insertion-point instructions of the document, in document order.
std::vector<DOMProcessingInstruction*> InsPoints(DOMDocument* xml)
{
    // The instructions are gathered before a caller touches one, so ResolveInsertionPoints can
    // rewrite and remove them without disturbing a running iterator.
    std::vector<DOMProcessingInstruction*> found;
    if (xml == nullptr || xml->getDocumentElement() == nullptr)
        return found;
    const std::wstring target = L"ArdoINSPOINT";
    DLContentNodeFilterByPI filter(&target);
    DOMNodeIterator* walker = xml->createNodeIterator(xml->getDocumentElement(),
                                                      DOMNodeFilter::SHOW_PROCESSING_INSTRUCTION, &filter, true);
    for (DOMNode* node = walker->nextNode(); node != nullptr; node = walker->nextNode())
        found.push_back(static_cast<DOMProcessingInstruction*>(node));
    walker->release();
    return found;
}

// The update's own deletion: the text hooks leave it alone (also after a
// duplicate command of the update has put the hooks' flag down).
bool DeleteText(ITextModel* text, int32_t start, int32_t end)
{
    ArdoUpdatingDocumentScope updating;
    // DeleteCmd takes a length, so the half-open range [start, end) is passed as end - start.
    InterfacePtr<ITextModelCmds> commands(text, IID_ITEXTMODELCMDS);
    InterfacePtr<ICommand> command(commands ? commands->DeleteCmd(start, end - start) : nullptr);
    const bool done = command && CmdUtils::ProcessCommand(command) == kSuccess;
    // A global error left standing would make the host refuse the commands that follow; the caller
    // learns of the failure from the result alone.
    if (!done)
        ErrorUtils::PMSetGlobalErrorCode(kSuccess);
    return done;
}

// Finds the attribute run that covers the position. Runs are half-open: one that starts at 10 with
// length 5 covers 10 to 14. Without a strand or a covering run the result is kInvalidUID.
UID ParagraphStyleAt(ITextModel* text, int32_t position)
{
    InterfacePtr<IAttributeStrand> strand(text->QueryStrand(kParaAttrStrandBoss));
    for (int32_t run = 0; strand && run < strand->GetRunCount(); ++run) {
        if (position >= strand->GetRunStart(run) && position < strand->GetRunStart(run) + strand->GetRunLength(run))
            return strand->GetStyleUID(run);
    }
    return kInvalidUID;
}

// Owned items of other classes are left out. CollectStoryTags walks the result backwards and
// relies on it being in text order.
std::vector<UID> InlinesOf(ITextModel* text, int32_t start, int32_t end)
{
    std::vector<UID> inlines;
    IDataBase* db = ::GetDataBase(text);
    for (const OwnedItemData& owned : text->GetOwnedItems(start, end)) {
        if (db->GetClass(owned.uid) == kInlineBoss)
            inlines.push_back(owned.uid);
    }
    return inlines;
}

// The frames of the entity's items, the items of its stories' threads
// included.
UIDList FramesOfStory(const UIDRef& story)
{
    UIDList frames(story.GetDataBase());
    const UIDRef first = TwGetFirstFrameOfStory(story);
    if (first == UIDRef::gNull)
        return frames;
    // A frame without links counts as a thread of one. The order of the linked items is kept,
    // because GetBoxOverflowInfo takes the last entry for the end of the thread.
    UIDList linked(story.GetDataBase());
    OxPageItem(first).GetLinkedItems(linked);
    if (linked.IsEmpty())
        linked.Append(first.GetUID());
    for (UID frame : linked) {
        if (!frames.Contains(frame))
            frames.Append(frame);
    }
    return frames;
}

// One entity's update as one command sequence, with a copy of the cached
// content's XML: an update that fails part-way (content that cannot be
// read, an image that cannot be placed) is rolled back, the document's
// changes and the cached XML both, so that no text of the page is lost.
class UpdateRun {
public:
    // The backup and the modified flag are taken before the sequence begins and before the caller
    // replaces the XML. The cached content is held by reference and must outlive the run.
    explicit UpdateRun(DLXMLContent& cached)
        : fCached(cached),
          fBackup(new DLXMLContent(cached.GetType(), cached.GetId(), cached.GetContentType())),
          fWasModified(cached.IsModified()),
          fSequence(CmdUtils::BeginCommandSequence())
    {
        // The clone is deep, since a shared tree would change together with the cached content and
        // leave nothing to restore.
        if (cached.GetDOMDocument() != nullptr)
            fBackup->SetDOMDocument(static_cast<DOMDocument*>(cached.GetDOMDocument()->cloneNode(true)));
    }
    ~UpdateRun()
    {
        // Host commands of the update that failed on their own are not
        // reported; only a failure of the update itself rolls it back.
        ErrorUtils::PMSetGlobalErrorCode(fDone ? kSuccess : kFailure);
        // The global error code at this moment decides the outcome: with kFailure the host undoes
        // the commands of the sequence, with kSuccess it keeps them.
        CmdUtils::EndCommandSequence(fSequence);
        if (!fDone) {
            // The failure code has served its purpose and is cleared, so that later commands can
            // run. The cached XML is not part of the host's database and has to be put back by
            // hand.
            ErrorUtils::PMSetGlobalErrorCode(kSuccess);
            fCached.ReplaceRootFrom(*fBackup);
            fCached.SetModified(fWasModified);
        }
        fBackup->Release();
    }
    // A copy would end the same sequence and release the same backup a second time.
    UpdateRun(const UpdateRun&) = delete;
    UpdateRun& operator=(const UpdateRun&) = delete;

    // Until this is called the destructor rolls back, so an exception thrown during the update
    // needs no further handling to undo it.
    void Done() { fDone = true; }

private:
    DLXMLContent& fCached;
    DLXMLContent* fBackup;
    // The modified flag from before the update, put back on rollback together with the XML.
    bool fWasModified;
    ICommandSequence* fSequence;
    bool fDone = false;
};

// The cached content takes the new XML and `update` brings the entity's
// frames up to date, as one UpdateRun; a failure is logged with the entity
// and passed on.
void ApplyUpdate(DLXMLContent& cached, const DLXMLContent& fresh, int eiId, const std::function<void()>& update)
{
    // The run is created before the root is replaced, so its backup holds the old XML. It also
    // stands outside the try block, so a failure is logged first and rolled back while the
    // exception leaves the function.
    UpdateRun run(cached);
    cached.ReplaceRootFrom(fresh);
    try {
        update();
    } catch (...) {
        std::wstring reason = L"an unknown error";
        try {
            // Throwing the current exception again inside the handler only serves to find its type
            // for the log text; the throw after the log entry passes on the original.
            throw;
        } catch (const TwException& error) {
            reason = TwExceptionText(error);
        } catch (const std::exception& error) {
            reason = TwUTF8Conv::Wide(error.what());
        } catch (...) {
        }
        ARDO_LOG(error) << L"The content of EI " << eiId << L" was not updated: " << ArdoLogText(reason);
        throw;
    }
    run.Done();
}

// The id is tried with one document type after another, since the callers know no type that fits
// for certain. The named types come first, then the numbers 2 to 8, and the first valid document
// wins. If none is valid, the result is a default DLDocument, which callers test with IsValid.
DLDocument FindDocument(int documentId)
{
    static const int32_t kTypes[] = {kTwDocTypeContent, kTwDocTypePage, kTwDocTypeStyles, kTwDocTypeNone};
    for (int32_t type : kTypes) {
        DLDocument document(documentId, type);
        if (document.IsValid())
            return document;
    }
    for (int32_t type = 2; type < 9; ++type) {
        DLDocument document(documentId, type);
        if (document.IsValid())
            return document;
    }
    return DLDocument();
}

}  // namespace

ArdoEIContentManager::ArdoEIContentManager() = default;

ArdoEIContentManager::~ArdoEIContentManager() = default;

// Null when the session has no content manager or the manager returns nothing. A caller has to
// release each content it gets.
DLXMLContent* ArdoEIContentManager::Contents(int eiId, bool useCache, bool dropCached) const
{
    InterfacePtr<IArdoContentManager> contents(TwQuerySessionInterface<IArdoContentManager>());
    return contents ? contents->GetContent(kEntity, eiId, useCache, dropCached) : nullptr;
}

// The values are only stored here and reach the updater in RunUpdater, so this has to be called
// before the update. BeginUpdate does not reset them; they stay in force for later updates.
void ArdoEIContentManager::SetMergeSource(bool fromPackage, const std::wstring& packagePath,
                                          const std::wstring& extractFolder)
{
    fFromPackage = fromPackage;
    fPackagePath = packagePath;
    fExtractFolder = extractFolder;
}

// Records the frame as an image place for the node, replacing any earlier place, so that
// UpdateContentNode finds it for this node or as the predecessor of a later one. Id 0 stands for a
// node without an id and is ignored.
void ArdoEIContentManager::FramePlaced(const UIDRef& frame, int32_t nodeId)
{
    if (nodeId != 0)
        fLocations[nodeId] = NodeLocation{frame, kInvalidUID, false};
}

// Places left from another entity could match node ids by chance and send text into the wrong
// story. The call therefore comes before fSurviving is filled and before UpdateEiFromXML records
// places.
void ArdoEIContentManager::BeginUpdate(int eiId, int32_t documentType)
{
    fEiId = eiId;
    fDocumentType = documentType;
    fLocations.clear();
    fScopes.clear();
    fSurviving.clear();
    fStories.clear();
}

// Throws at the first locked item and changes nothing itself, so it can run ahead of any change.
void ArdoEIContentManager::CheckNotLocked(const DLDocument& document, int eiId)
{
    std::vector<DLPageItem> items;
    document.GetPageItemsOfEis({eiId}, items, true, true);
    for (const DLPageItem& item : items) {
        if (item.GetLockState())
            throw TwException(TwTranslate(L"Content locked"));
    }
}

// Replaces the entity's content with newXml, which is cloned and stays the caller's. The result is
// false when the document, the XML or the cached content is not there; a locked item or a failed
// update throws instead.
bool ArdoEIContentManager::MergeContent(int documentId, DOMDocument* newXml, int32_t documentType, int eiId,
                                        int contentType)
{
    ArdoDBObserverLocker locker;
    // The text is the system's to rewrite: the text hooks stand aside.
    ArdoUpdatingDocumentScope updating;
    DLDocument document = FindDocument(documentId);
    if (!document.IsValid() || newXml == nullptr)
        return false;
    // Refused before anything changes, the cached content included.
    CheckNotLocked(document, eiId);
    // The cached copy is fetched again from the server, unless it holds
    // modifications the user has not sent yet: those are kept.
    DLXMLContent* old = Contents(eiId, true, false);
    if (old != nullptr && !old->IsModified()) {
        old->Release();
        old = Contents(eiId, true, true);
    }
    if (old == nullptr)
        return false;
    auto* fresh = new DLXMLContent(kEntity, eiId, contentType);
    fresh->SetDOMDocument(static_cast<DOMDocument*>(newXml->cloneNode(true)));
    BeginUpdate(eiId, documentType);
    NodeMap nodeMap;
    // The pairing needs both trees, so it comes before ApplyUpdate replaces the old root. It leads
    // from the id tagged on the page to the id in the new XML: with 12 paired to 57, text tagged
    // 12 belongs to node 57, and fSurviving holds 57.
    old->MapNodeIds(*fresh, nodeMap);
    for (const auto& entry : nodeMap)
        fSurviving.insert(entry.second);
    try {
        ApplyUpdate(*old, *fresh, eiId, [&] {
            // With false, graphic frames whose node has vanished stay on the page. This path does
            // not delete emptied stories either; UpdateEiFromServer does both.
            UpdateEiFromXML(document, eiId, old, nodeMap, false);
            RunUpdater(document, old);
            RemoveUnusedInlines();
        });
    } catch (...) {
        // ApplyUpdate has already restored the old content by now, so only the references remain
        // to be given back.
        old->Release();
        fresh->Release();
        throw;
    }
    old->Release();
    fresh->Release();
    return true;
}

// Works through pairs of source and target entity, level by level: the insertion points found in
// one pass supply the pairs of the next. The result is true as soon as one pair was updated, even
// if others were skipped.
bool ArdoEIContentManager::UpdateEiFromServer(int documentId, int sourceEiId, int32_t documentType, int targetEiId)
{
    ArdoDBObserverLocker locker;
    ArdoUpdatingDocumentScope updating;
    DLDocument document = FindDocument(documentId);
    if (!document.IsValid())
        return false;
    bool updated = false;
    std::vector<std::pair<int, int>> work{{sourceEiId, targetEiId}};
    while (!work.empty()) {
        std::vector<std::pair<int, int>> next;
        // Plain variables, not a structured binding: the update's lambda
        // captures them, which clang 14 refuses for a binding.
        for (const std::pair<int, int>& step : work) {
            const int source = step.first;
            const int target = step.second;
            // A locked frame refuses the update before frames are deleted,
            // entities created or the cached content replaced.
            CheckNotLocked(document, target);
            DLXMLContent* fresh = Contents(source, false, true);
            DLXMLContent* old = Contents(target, true, false);
            // A pair with either content missing is skipped, and the remaining pairs still run.
            if (fresh == nullptr || old == nullptr) {
                if (fresh != nullptr)
                    fresh->Release();
                if (old != nullptr)
                    old->Release();
                continue;
            }
            try {
                // The old references are read while the old XML is still in place. Resolving them
                // changes the fresh XML, so it comes before ApplyUpdate copies that XML into the
                // cache; the cache then names the target's entities, not the source's.
                std::vector<InsPointRef> references = CollectInsertionPoints(old->GetDOMDocument(), document);
                ResolveInsertionPoints(fresh->GetDOMDocument(), references, next, document);
                // An old insertion point that no new one took over has lost its place in the
                // content, so the items of its entity are deleted.
                for (const InsPointRef& reference : references) {
                    if (!reference.matched)
                        DLDeleteEiItems(document, reference.eiId);
                }
                BeginUpdate(target, documentType);
                NodeMap nodeMap;
                old->MapNodeIds(*fresh, nodeMap);
                for (const auto& entry : nodeMap)
                    fSurviving.insert(entry.second);
                ApplyUpdate(*old, *fresh, target, [&] {
                    UpdateEiFromXML(document, target, old, nodeMap, true);
                    RunUpdater(document, old);
                    DeleteEmptyStories();
                    RemoveUnusedInlines();
                });
                // The flag makes a later MergeContent keep this content instead of fetching the
                // server's copy over it.
                old->SetModified(true);
                updated = true;
            } catch (...) {
                fresh->Release();
                old->Release();
                throw;
            }
            fresh->Release();
            old->Release();
        }
        work = std::move(next);
    }
    return updated;
}

// The references keep document order, and each carries its entity's type, because
// ResolveInsertionPoints matches by type and takes the first free one. Instructions without a
// readable id are left out.
std::vector<ArdoEIContentManager::InsPointRef> ArdoEIContentManager::CollectInsertionPoints(
    DOMDocument* xml, const DLDocument& document)
{
    std::vector<InsPointRef> references;
    for (DOMProcessingInstruction* instruction : InsPoints(xml)) {
        const int32_t ei = InsPointEi(TwUCSConv::ToWString(instruction->getData()));
        if (ei != 0)
            references.push_back({ei, document.GetEiType(ei), false});
    }
    return references;
}

// Points each insertion point of the new XML at an entity of the target. Suppose the old content
// had only entity 210 of some type and the new XML inserts 110 and 111 of that type. Then 110
// takes over 210, and 111 gets a duplicate of 210, say 215. The XML then reads "1:210" and
// "1:215", and the next pass receives (110, 210) and (111, 215).
void ArdoEIContentManager::ResolveInsertionPoints(DOMDocument* xml, std::vector<InsPointRef>& references,
                                                  std::vector<std::pair<int, int>>& nextPass, DLDocument& document)
{
    std::vector<DOMProcessingInstruction*> gone;
    for (DOMProcessingInstruction* instruction : InsPoints(xml)) {
        const int32_t inserted = InsPointEi(TwUCSConv::ToWString(instruction->getData()));
        if (inserted == 0)
            continue;
        const int32_t type = document.GetEiType(inserted);
        InsPointRef* match = nullptr;
        // The last reference of the type, whether matched or not; it is the model to duplicate
        // once no free one is left.
        int32_t lastOfType = 0;
        for (InsPointRef& reference : references) {
            if (reference.eiType != type)
                continue;
            lastOfType = reference.eiId;
            if (match == nullptr && !reference.matched)
                match = &reference;
        }
        int32_t target = 0;
        if (match != nullptr) {
            match->matched = true;
            target = match->eiId;
        } else if (lastOfType != 0) {
            UIDList copies;
            target = DLDuplicateEi(document, lastOfType, &copies);
            // The copies belong to the new entity, of the type they copy.
            if (target != 0)
                DLAssignEiToPageItems(copies, type, target);
        } else {
            // The old content had no entity of this type to reuse or copy, so the instruction is
            // dropped from the XML.
            gone.push_back(instruction);
            continue;
        }
        instruction->setData(TwUCSConv(L"1:" + std::to_wstring(target)).GetText());
        nextPass.emplace_back(inserted, target);
    }
    // A node taken out of the tree belongs to no parent any more, so it is released explicitly.
    for (DOMProcessingInstruction* instruction : gone)
        instruction->getParentNode()->removeChild(instruction)->release();
}

// Prepares the page for the updater: tagged text is emptied and its place recorded, and graphic
// frames are recorded by node. The content already holds the new XML here, which is why nodes are
// looked up by the mapped id and not by the tag on the page.
void ArdoEIContentManager::UpdateEiFromXML(DLDocument& document, int eiId, DLXMLContent* content,
                                           const NodeMap& nodeMap, bool deleteVanished)
{
    std::vector<DLPageItem> items;
    document.GetPageItemsOfEis({eiId}, items, true, true);
    // Repeated inside the command sequence, so a lock found here rolls back the whole update.
    CheckNotLocked(document, eiId);
    std::set<UID> storiesDone;
    for (DLPageItem& item : items) {
        if (item.IsTextFrame()) {
            // Threaded frames share one story, which must be emptied only once; a second pass
            // would replace its record and lose the anchors noted for reuse.
            const UIDRef story = TwGetStoryRef(item.GetUIDRef());
            if (story != UIDRef::gNull && storiesDone.insert(story.GetUID()).second)
                CollectStoryTags(story, nodeMap);
        } else if (item.IsGraphicFrame()) {
            const auto mapped = nodeMap.find(item.GetTagIndex());
            DOMElement* element = mapped != nodeMap.end() ? content->FindNodeById(mapped->second) : nullptr;
            if (element == nullptr) {
                if (deleteVanished)
                    DLDeletePageItems(UIDList(item.GetUIDRef()));
                continue;
            }
            // The place is filed under the element that contains the GRAPHIC, not under the
            // GRAPHIC itself, because UpdateContentNode looks up the containing element.
            for (const DOMElement* child : ChildElements(element)) {
                if (NodeName(child) != L"GRAPHIC")
                    continue;
                const int32_t node = DLXMLContent::GetNodeId(element);
                // An item inside another frame is recorded without a frame. UpdateContentNode then
                // knows the node as present and neither places an image for it nor duplicates a
                // frame.
                if (node != 0)
                    fLocations[node] =
                        NodeLocation{item.IsInFrame() ? UIDRef::gNull : item.GetUIDRef(), kInvalidUID, false};
                break;
            }
        }
    }
}

// Records story and paragraph style for the mapped nodes, then deletes the text of the tagged
// runs, mapped or not. A story without tagged runs is left as it is and gets no record.
bool ArdoEIContentManager::CollectStoryTags(const UIDRef& story, const NodeMap& nodeMap)
{
    InterfacePtr<ITextModel> text(story, IID_ITEXTMODEL);
    if (!text)
        return false;
    struct Run {
        int32_t start;
        int32_t end;
        int32_t tagIndex;
    };
    // The runs are copied out and the iterator is gone before the first deletion, since deleting
    // shifts the positions it works on.
    std::vector<Run> runs;
    {
        CTwDLTagIterator tags(story, 0, text->TotalLength());
        while (tags.Next()) {
            const TwRangeData& range = tags.GetRunRange();
            // The end is clipped so that the story's closing paragraph mark survives: in a text of
            // length 101 no run reaches beyond 100, and character 100 stays.
            runs.push_back({range.start, std::min(range.end, text->TotalLength() - 1), tags.GetTagIndex()});
        }
    }
    if (runs.empty())
        return true;
    StoryRecord& record = fStories[story.GetUID()];
    record = StoryRecord{story, {}};
    for (const Run& run : runs) {
        const auto mapped = nodeMap.find(run.tagIndex);
        // The style is read while the text still exists. If a node has several runs, the last
        // one's style is kept.
        if (mapped != nodeMap.end())
            fLocations[mapped->second] = NodeLocation{story, ParagraphStyleAt(text, run.start), true};
    }
    // Later runs first, so that the earlier ones keep their places; each
    // run keeps only the anchors of its inline objects, for reuse.
    for (auto run = runs.rbegin(); run != runs.rend(); ++run) {
        // For a run from 10 to 20 with anchors at 13 and 16, this deletes 17 to 20, then 14 to 16,
        // and finally 10 to 13. Only the two anchor characters remain.
        int32_t end = run->end;
        const std::vector<UID> inlines = InlinesOf(text, run->start, end);
        for (auto it = inlines.rbegin(); it != inlines.rend(); ++it) {
            const int32_t at = text->GetOwnedItemIndex(*it);
            if (at + 1 < end && !DeleteText(text, at + 1, end))
                return false;
            record.reusableInlines.insert(*it);
            end = at;
        }
        if (run->start < end && !DeleteText(text, run->start, end))
            return false;
    }
    return true;
}

void ArdoEIContentManager::RunUpdater(DLDocument& document, DLXMLContent* content)
{
    InterfacePtr<IDocument> host(document.GetUIDRef(), IID_IDOCUMENT);
    if (fDocumentType == kEditorDocument) {
        auto updater = std::make_unique<ArdoContentUpdater>(host.get());
        updater->SetPackageSource(fFromPackage, fPackagePath, fExtractFolder);
        fUpdater = std::move(updater);
    } else {
        fUpdater = std::make_unique<DLContentUpdater>(host.get());
    }
    // The updater stays in the member after this method returns, so listening is limited to the
    // walk and ended on both ways out.
    fUpdater->AddListener(this);
    if (content->GetDOMDocument() != nullptr && content->GetDOMDocument()->getDocumentElement() != nullptr) {
        try {
            UpdateNode(content->GetDOMDocument()->getDocumentElement());
        } catch (...) {
            fUpdater->RemoveListener(this);
            throw;
        }
    }
    fUpdater->RemoveListener(this);
}

// Tells nodes that need a place on the page from mere containers. Only direct children count: a
// text node, even one of white space, or a GRAPHIC that is not marked as an assembly. MergeNodes
// uses the same test to choose between copying and merging.
bool ArdoEIContentManager::HasOwnContent(const DOMElement* element)
{
    for (const DOMNode* child = element->getFirstChild(); child != nullptr; child = child->getNextSibling()) {
        if (child->getNodeType() == DOMNode::TEXT_NODE)
            return true;
        if (child->getNodeType() == DOMNode::ELEMENT_NODE && NodeName(child) == L"GRAPHIC" &&
            !IsSet(static_cast<const DOMElement*>(child), "isassembly"))
            return true;
    }
    return false;
}

// Handles a node before its children and siblings in order, so that earlier nodes have been dealt
// with when a later one looks for a predecessor. GRAPHIC and math elements are not entered; they
// belong to the element around them.
void ArdoEIContentManager::UpdateNode(DOMElement* element)
{
    const std::wstring name = NodeName(element);
    if (name == L"GRAPHIC" || name == L"math")
        return;
    const int32_t id = DLXMLContent::GetNodeId(element);
    // A new node marked duplicateGeom opens a scope: text below it goes into copies of the
    // predecessor's frames instead of the predecessor's own story. A node that existed before
    // already has its place and opens none.
    const bool scoped = IsSet(element, "duplicateGeom") && id != 0 && fSurviving.count(id) == 0;
    if (scoped)
        fScopes.emplace_back();
    if (HasOwnContent(element))
        UpdateContentNode(element);
    const std::wstring nodeType = Attribute(element, "nodeType");
    if ((nodeType == L"manual" || nodeType == L"external") && fSurviving.count(id) != 0)
        fUpdater->UpdateNodeText(element, id, kEntity, fEiId);
    for (DOMElement* child : ChildElements(element))
        UpdateNode(child);
    // An exception skips this step; BeginUpdate empties the stack before the next entity.
    if (scoped)
        fScopes.pop_back();
}

// A node with a recorded place is written there. A new node follows its predecessor: an image goes
// into a copy of the predecessor's frame, and text goes into a copied story within a scope or into
// the predecessor's story otherwise. A node without an id is passed over.
void ArdoEIContentManager::UpdateContentNode(DOMElement* element)
{
    const int32_t id = DLXMLContent::GetNodeId(element);
    if (id == 0)
        return;
    // Handed over where the story has no anchors noted for reuse, as with freshly copied frames.
    std::set<UID> none;
    const auto found = fLocations.find(id);
    if (found != fLocations.end()) {
        // Taken as a copy, because FramePlaced can overwrite the entry in fLocations while the
        // updater is at work.
        const NodeLocation location = found->second;
        if (location.text) {
            const auto record = fStories.find(location.where.GetUID());
            fUpdater->UpdateStory(element, location.where, location.paragraphStyle, id, kEntity, fEiId,
                                  record != fStories.end() ? record->second.reusableInlines : none);
        } else if (location.where != UIDRef::gNull) {
            fUpdater->PlaceImage(location.where, element, id, kEntity, fEiId);
        }
        return;
    }
    const NodeLocation* preceding = FindPrecedingNode(element);
    // Without a placed predecessor there is nothing to copy or continue, so the node stays in the
    // XML but is not put on the page.
    if (preceding == nullptr || preceding->where == UIDRef::gNull)
        return;
    const NodeLocation before = *preceding;
    if (!before.text) {
        const UIDRef copy = fUpdater->DuplicateFrame(before.where);
        if (copy != UIDRef::gNull)
            fUpdater->PlaceImage(copy, element, id, kEntity, fEiId);
        return;
    }
    if (!fScopes.empty()) {
        auto& scope = fScopes.back();
        // Each source story is copied once per scope. If two new nodes both have story S as
        // predecessor, the first makes copy C and notes (S, C); the second finds the pair and is
        // written to C as well. Only the innermost scope is searched.
        for (const auto& [source, copy] : scope) {
            if (source == before.where) {
                fUpdater->UpdateStory(element, copy, before.paragraphStyle, id, kEntity, fEiId, none);
                return;
            }
        }
        const UIDRef copy = fUpdater->DuplicateTextFrames(before.where);
        if (copy != UIDRef::gNull) {
            fUpdater->UpdateStory(element, copy, before.paragraphStyle, id, kEntity, fEiId, none);
            scope.emplace_back(before.where, copy);
        }
        return;
    }
    const auto record = fStories.find(before.where.GetUID());
    fUpdater->UpdateStory(element, before.where, before.paragraphStyle, id, kEntity, fEiId,
                          record != fStories.end() ? record->second.reusableInlines : none);
}

// Looks for a recorded place to model a new node on, first among the preceding siblings, then
// among same-named elements further out. Null means that neither search found one.
const ArdoEIContentManager::NodeLocation* ArdoEIContentManager::FindPrecedingNode(const DOMElement* element) const
{
    const std::wstring name = NodeName(element);
    auto location = [this](const DOMElement* candidate) -> const NodeLocation* {
        const auto found = fLocations.find(DLXMLContent::GetNodeId(candidate));
        return found == fLocations.end() ? nullptr : &found->second;
    };
    for (const DOMNode* sibling = element->getPreviousSibling(); sibling != nullptr;
         sibling = sibling->getPreviousSibling()) {
        if (sibling->getNodeType() == DOMNode::ELEMENT_NODE && NodeName(sibling) == name) {
            if (const NodeLocation* found = location(static_cast<const DOMElement*>(sibling)))
                return found;
            // Only the nearest preceding sibling of the same name is considered; if it has no
            // place, the search moves outwards.
            break;
        }
    }
    // The path of names from the parent upwards, checked against the
    // ancestors of same-named elements further out.
    std::vector<std::wstring> path;
    const DOMNode* parent = element->getParentNode();
    // The root element's parent is the document, so the root has no predecessor.
    if (parent == nullptr || parent->getNodeType() != DOMNode::ELEMENT_NODE)
        return nullptr;
    path.push_back(NodeName(parent));
    for (const DOMNode* ancestor = parent->getParentNode();
         ancestor != nullptr && ancestor->getNodeType() == DOMNode::ELEMENT_NODE;
         ancestor = ancestor->getParentNode()) {
        DOMNodeList* named = static_cast<const DOMElement*>(ancestor)->getElementsByTagName(element->getTagName());
        // Counts down from the last match. The test comes before the decrement, so the unsigned
        // index ends at zero without wrapping round, and an empty list is passed over.
        for (XMLSize_t i = named->getLength(); i-- > 0;) {
            const auto* candidate = static_cast<const DOMElement*>(named->item(i));
            if (candidate == element)
                continue;
            bool matches = true;
            const DOMNode* up = candidate->getParentNode();
            for (const std::wstring& step : path) {
                if (up == nullptr || NodeName(up) != step) {
                    matches = false;
                    break;
                }
                up = up->getParentNode();
            }
            if (matches) {
                if (const NodeLocation* found = location(candidate))
                    return found;
            }
        }
        path.insert(path.begin(), NodeName(ancestor));
    }
    return nullptr;
}

// Deletes the anchors still listed in reusableInlines, so it has to follow RunUpdater, which hands
// that set to UpdateStory. Stories without listed anchors are not opened.
void ArdoEIContentManager::RemoveUnusedInlines()
{
    for (auto& [uid, record] : fStories) {
        if (record.reusableInlines.empty())
            continue;
        InterfacePtr<ITextModel> text(record.story, IID_ITEXTMODEL);
        if (!text)
            continue;
        const std::vector<UID> inlines = InlinesOf(text, 0, text->TotalLength());
        for (auto it = inlines.rbegin(); it != inlines.rend(); ++it) {
            // An anchor is a single character of the text, hence the range of length one. Its
            // index is asked for anew each time, as earlier deletions may have moved it.
            if (record.reusableInlines.count(*it) != 0)
                DeleteText(text, text->GetOwnedItemIndex(*it), text->GetOwnedItemIndex(*it) + 1);
        }
    }
}

void ArdoEIContentManager::DeleteEmptyStories()
{
    for (auto& [uid, record] : fStories) {
        InterfacePtr<ITextModel> text(record.story, IID_ITEXTMODEL);
        // A length of 1 is the closing paragraph mark alone. An inline's anchor counts as a
        // character, so a story that still holds one is kept.
        if (text && text->TotalLength() <= 1) {
            // The interface is given up before the frames of its story are deleted.
            text.reset();
            DLDeletePageItems(FramesOfStory(record.story));
        }
    }
}

// Adds an entry for each tagged run that reaches past the visible end of its story. An unknown
// entity leaves the report as it was, while an unknown document throws.
void ArdoEIContentManager::GetBoxOverflowInfo(int documentId, int eiId, std::vector<overflow>& report)
{
    DLXMLContent* exists = Contents(eiId, false, false);
    if (exists == nullptr)
        return;
    exists->Release();
    DLDocument document = FindDocument(documentId);
    if (!document.IsValid())
        throw TwSoapException(SCErrorTypes(2), L"Doc Id: " + std::to_wstring(documentId));
    std::vector<DLPageItem> items;
    document.GetPageItemsOfEis({eiId}, items, true, false);
    std::set<UID> storiesDone;
    for (DLPageItem& item : items) {
        if (!item.IsTextFrame())
            continue;
        const UIDRef story = TwGetStoryRef(item.GetUIDRef());
        const UIDList frames = FramesOfStory(story);
        // A story is reported at the last frame of its thread and only once. If that last frame is
        // not among the entity's items, the story is not reported.
        if (frames.IsEmpty() || frames[frames.Length() - 1] != item.GetUIDRef().GetUID() ||
            !storiesDone.insert(story.GetUID()).second)
            continue;
        InterfacePtr<ITextModel> text(story, IID_ITEXTMODEL);
        if (!text)
            return;
        InterfacePtr<IFrameList> columns(text->QueryFrameList());
        if (!columns || columns->GetFrameCount() == 0 || !columns->IsOverset())
            continue;
        const int32_t lastColumn = columns->GetFrameCount() - 1;
        // If the last column starts at 80 and spans 20 characters, the last visible one is 99.
        // With a text length of 151, storyEnd is 150, which leaves out the closing paragraph mark.
        const int32_t lastShown = columns->GetTextStart(lastColumn) + columns->GetTextSpan(lastColumn) - 1;
        const int32_t storyEnd = text->TotalLength() - 1;
        if (lastShown >= storyEnd)
            continue;
        CTwDLTagIterator tags(story, lastShown + 1, storyEnd);
        while (tags.Next()) {
            // The figure is the distance from the last visible character to the run's end, not the
            // run's own length. With 99 visible last and storyEnd at 150, a run ending at 130
            // reports 30, and the next, ending at 160 and clipped to 150, reports 50.
            const int32_t end = std::min(tags.GetRunRange().end, storyEnd);
            if (end - 1 > lastShown)
                report.push_back({tags.GetTagIndex(), tags.GetTagIndex(), end - 1 - lastShown});
        }
    }
}

// Merges the source entity's nodes into the cached target and, when items are given, moves them to
// the target entity. If either content or its XML is missing, nothing changes. The caller receives
// the ids of the added nodes in newNodeIds.
void ArdoEIContentManager::DuplicateEiContent(int sourceEiId, int targetEiId, UIDList& items,
                                              std::set<int32_t>& newNodeIds)
{
    DLXMLContent* source = Contents(sourceEiId, false, true);
    DLXMLContent* target = Contents(targetEiId, true, false);
    if (source == nullptr || target == nullptr || source->GetDOMDocument() == nullptr ||
        target->GetDOMDocument() == nullptr) {
        if (source != nullptr)
            source->Release();
        if (target != nullptr)
            target->Release();
        return;
    }
    if (items.GetDataBase() != nullptr) {
        DLDocument document(UIDRef(items.GetDataBase(), items.GetDataBase()->GetRootUID()));
        target->AddDocument(document.GetDocumentId());
    }
    target->SetModified(true);
    std::map<int32_t, int32_t> idMap;
    // The roots are paired with each other, so the source's root itself is never copied. This
    // comes before the retagging below, which needs the id pairs it collects.
    MergeNodes(source->GetDOMDocument()->getDocumentElement(), *target,
               target->GetDOMDocument()->getDocumentElement(), idMap, newNodeIds);
    if (!items.IsEmpty()) {
        const int32_t eiId = DLDocument::MapEiId(targetEiId, 1);
        int32_t eiType = 0;
        // Called for the type it writes to eiType; the items keep that type and change only their
        // entity.
        DLGetCommonRawEiId(items, eiType);
        DLAssignEiToPageItems(items, eiType, eiId);
        DLRetagPageItems(items, eiId, kEntity, &idMap);
    }
    source->Release();
    target->Release();
}

// A container without content of its own is merged into the first child of the same name, so a
// section holding one paragraph adds that paragraph to the target's section instead of a second
// section. Nodes with content, or marked duplicateNode, are appended as copies.
void ArdoEIContentManager::MergeNodes(const DOMElement* source, DLXMLContent& target, DOMElement* targetElement,
                                      std::map<int32_t, int32_t>& idMap, std::set<int32_t>& newNodeIds)
{
    for (const DOMElement* child : ChildElements(source)) {
        DOMElement* partner = nullptr;
        if (!HasOwnContent(child) && !IsSet(child, "duplicateNode")) {
            // The target's children are read again for every source child, so a container copied a
            // moment ago can take in the next one of the same name.
            for (DOMElement* candidate : ChildElements(targetElement)) {
                if (NodeName(candidate) == NodeName(child)) {
                    partner = candidate;
                    break;
                }
            }
        }
        if (partner != nullptr) {
            MergeNodes(child, target, partner, idMap, newNodeIds);
            continue;
        }
        const int32_t copied = ImportNode(target, targetElement, child, idMap);
        // Only the top node of each copied branch is listed; the ids of the nodes below it appear
        // in idMap alone.
        if (copied != 0)
            newNodeIds.insert(copied);
    }
}

// Appends a deep copy of the source and gives it new ids, since the source's could already be in
// use in the target. If ids 5 and 6 become 40 and 41, idMap holds 5 to 40 and 6 to 41, which
// DLRetagPageItems receives for the copied items. The result is the copy's own new id.
int32_t ArdoEIContentManager::ImportNode(DLXMLContent& target, DOMElement* parent, const DOMElement* source,
                                         std::map<int32_t, int32_t>& idMap)
{
    // A DOM node belongs to its document, so one from another document has to be imported before
    // it can be appended.
    auto* copy = static_cast<DOMElement*>(parent->getOwnerDocument()->importNode(source, true));
    parent->appendChild(copy);
    const TwUCSConv nodeidName("nodeid");
    const XMLCh* nodeid = nodeidName.GetText();
    // The search for "*" returns descendants only, so the copy itself is put in first.
    std::vector<DOMElement*> elements{copy};
    DOMNodeList* below = copy->getElementsByTagName(TwUCSConv("*").GetText());
    for (XMLSize_t i = 0; i < below->getLength(); ++i)
        elements.push_back(static_cast<DOMElement*>(below->item(i)));
    for (DOMElement* element : elements) {
        if (!element->hasAttribute(nodeid))
            continue;
        int32_t old = 0;
        try {
            old = TwLexicalCastToInt(TwUCSConv::ToWString(element->getAttribute(nodeid)), "C");
        } catch (const std::bad_cast&) {
            // An id that is not a number stays as it is and gets no entry in idMap.
            continue;
        }
        const int32_t fresh = target.NextNodeId();
        element->setAttribute(nodeid, TwUCSConv(std::to_wstring(fresh)).GetText());
        idMap[old] = fresh;
    }
    return DLXMLContent::GetNodeId(copy);
}

// Works on the cached content in place; without one the call has no effect.
void ArdoEIContentManager::RemoveNodes(int eiId, std::set<int32_t>& nodeIds)
{
    if (DLXMLContent* content = Contents(eiId, true, false)) {
        content->RemoveNodes(nodeIds);
        content->Release();
    }
}

// Hands out the cached content, or null; the caller has to release it.
DLXMLContent* ArdoEIContentManager::GetEiContent(int eiId) { return Contents(eiId, true, false); }
