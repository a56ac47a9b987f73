/*
 * Carries out tag, XML and insertion point operations on the text selected at the moment of the
 * call. Each operation starts with Selection(), which yields a story and a half-open range whose
 * start equals its end for a caret; no range is kept between calls. Tags are then read run by run
 * through CTwDLTagIterator or set through IArdoTagUtils, while new characters go in through host
 * commands or the text importer.
 */
#include "CTwDLTextSuiteCSB.h"

#include "AttributeBossList.h"
#include "CTwDLTagIterator.h"
#include "CTwDLXMLGenerator.h"
#include "DLDocument.h"
#include "DLTextXmlImporter.h"
#include "DLXMLContent.h"
#include "HostClassIDs.h"
#include "HostUtils.h"
#include "IArdoInsPointDataAttr.h"
#include "IArdoTagUtils.h"
#include "IClipboard.h"
#include "ICommand.h"
#include "ILayout.h"
#include "ITextModel.h"
#include "ITwDLDataTagTextAttr.h"
#include "ImplementationRegistry.h"
#include "InterfacePtr.h"
#include "TwOxHostUtils.h"

// The out parameters are written only on success; on false they keep what the caller put in. A
// target of length 0 is still a selection, namely a caret.
bool CTwDLTextSuiteCSB::Selection(UIDRef& story, int32_t& start, int32_t& end) const
{
    Utils<ISelectionUtils> utils;
    ISelectionManager* selection = utils ? utils->GetActiveSelection() : nullptr;
    InterfacePtr<ITextTarget> target(selection, IID_ITEXTTARGET);
    if (!target || target->GetTextModel() == UIDRef::gNull)
        return false;
    story = target->GetTextModel();
    start = target->GetStart();
    end = start + target->GetLength();
    return true;
}

bool CTwDLTextSuiteCSB::IsSelectionTagged()
{
    UIDRef story;
    int32_t start = 0, end = 0;
    if (!Selection(story, start, end) || !InterfacePtr<ITextModel>(story, IID_ITEXTMODEL))
        return true;
    CTwDLTagIterator tags(story, start, end);
    return start < end && tags.Next();
}

ErrorCode CTwDLTextSuiteCSB::ApplyTag(ITwDLDataTagTextAttr* tag)
{
    UIDRef story;
    int32_t start = 0, end = 0;
    InterfacePtr<IArdoTagUtils> utils(TwQuerySessionInterface<IArdoTagUtils>());
    if (tag == nullptr || !utils || !Selection(story, start, end) || start >= end)
        return kFailure;
    InterfacePtr<ITextModel> text(story, IID_ITEXTMODEL);
    return text ? utils->ApplyTag(text.get(), start, end - start, tag) : kFailure;
}

ErrorCode CTwDLTextSuiteCSB::GetTagInfo(DLTagInfo& info)
{
    UIDRef story;
    int32_t start = 0, end = 0;
    if (!Selection(story, start, end) || !InterfacePtr<ITextModel>(story, IID_ITEXTMODEL))
        return kSuccess;
    if (start == end && start > 0)
        start = start - 1;
    CTwDLTagIterator tags(story, start, end);
    int32_t seen = 0;
    // Stops at the second tagged run, since nothing after it could change the answer. `info` is
    // not cleared here, so one that is already marked as having several tags comes back unchanged.
    while (!info.HasMultipleTags() && tags.Next()) {
        if (tags.GetTagData() == nullptr)
            continue;
        if (++seen == 1) {
            info.SetHasTag(true);
            info.SetName(tags.GetTagName().GetWideString());
            info.SetObjectId(tags.GetObjectId());
            info.SetObjectType(tags.GetObjectType());
            info.SetIndex(tags.GetTagIndex());
        } else {
            // The second run is not compared with the first. Only the name is blanked; object id,
            // type and index stay those of the first run.
            info.SetHasMultipleTags(true);
            info.SetName(std::wstring());
        }
    }
    return kSuccess;
}

ErrorCode CTwDLTextSuiteCSB::RemoveTags()
{
    UIDRef story;
    int32_t start = 0, end = 0;
    InterfacePtr<IArdoTagUtils> utils(TwQuerySessionInterface<IArdoTagUtils>());
    if (!Selection(story, start, end))
        return kSuccess;
    InterfacePtr<ITextModel> text(story, IID_ITEXTMODEL);
    if (!text)
        return kSuccess;
    if (start == end && start > 0) {
        // The character before the caret finds the run. In a run from 10 to 15 a caret at 12 goes
        // on with 11 to 12, enough for the iterator to reach the run. A caret at 15 equals run.end
        // and stops, as does one at 10 where another run ends.
        TwRangeData run;
        InterfacePtr<ITwDLDataTagTextAttr> tag(utils ? utils->FindTag(text.get(), start - 1, &run) : nullptr);
        if (!tag || start == run.start || start == run.end)
            return kSuccess;
        start = start - 1;
    }
    CTwDLTagIterator tags(story, start, end);
    bool removed = true;
    // The first failure ends the loop; runs untagged before it stay untagged.
    while (removed && tags.Next())
        removed = tags.UntagCurrent();
    return removed ? kSuccess : kFailure;
}

ErrorCode CTwDLTextSuiteCSB::WriteSelectionXml(xercesc::DOMDocument* document, xercesc::DOMNode* parent,
                                               DLXMLContent& content)
{
    UIDRef story;
    int32_t start = 0, end = 0;
    auto* element = dynamic_cast<xercesc::DOMElement*>(parent);
    if (!Selection(story, start, end) || element == nullptr || document == nullptr)
        return kFailure;
    CTwDLXMLGenerator generator(document, DLDocument::DocumentOfObject(story));
    generator.WriteTextRange(story, start, end, element, content.GetType(), content.GetId());
    return kSuccess;
}

bool CTwDLTextSuiteCSB::IsSelectionEmpty()
{
    UIDRef story;
    int32_t start = 0, end = 0;
    return !Selection(story, start, end) || end - start < 1;
}

ErrorCode CTwDLTextSuiteCSB::GetSelectionFrame(UIDRef& frame)
{
    UIDRef story;
    int32_t start = 0, end = 0;
    if (!Selection(story, start, end))
        return kSuccess;
    InterfacePtr<ITextModel> text(story, IID_ITEXTMODEL);
    InterfacePtr<IFrameList> frames(text ? text->QueryFrameList() : nullptr);
    for (int32_t i = 0; frames && i < frames->GetFrameCount(); ++i) {
        const int32_t from = frames->GetTextStart(i);
        // The end is included, so a caret after a frame's last character still has a frame. Where
        // one frame ends and the next begins, say at 40, the break picks the earlier one.
        if (start >= from && start <= from + frames->GetTextSpan(i)) {
            frame = UIDRef(story.GetDataBase(), frames->GetNthFrameUID(i));
            break;
        }
    }
    return kSuccess;
}

bool CTwDLTextSuiteCSB::HasTextTarget()
{
    UIDRef story;
    int32_t start = 0, end = 0;
    return Selection(story, start, end);
}

ErrorCode CTwDLTextSuiteCSB::InsertText(std::unique_ptr<std::wstring> text, DLTextXmlImporter& state)
{
    UIDRef story;
    int32_t start = 0, end = 0;
    InterfacePtr<ITextModel> model(Selection(story, start, end) ? story : UIDRef::gNull, IID_ITEXTMODEL);
    if (!model || !text)
        return kFailure;
    // The result of InsertRun is inverted: true becomes kFailure. The text goes in at the start of
    // the selection; nothing in this method removes the selected range.
    return DLTextXmlImporter::InsertRun(model.get(), start, *text, state, false, 0) ? kFailure : kSuccess;
}

bool CTwDLTextSuiteCSB::CanInsertInsPoint()
{
    UIDRef story;
    int32_t start = 0, end = 0;
    if (!Selection(story, start, end) || start != end)
        return false;
    InterfacePtr<ITextModel> text(story, IID_ITEXTMODEL);
    if (!text)
        return false;
    // A story without lock data counts as unlocked.
    InterfacePtr<ILockData> lock(text, IID_ILOCKDATA);
    return !(lock && lock->IsLocked());
}

ErrorCode CTwDLTextSuiteCSB::InsertInsPoint(int32_t id)
{
    UIDRef story;
    int32_t start = 0, end = 0;
    InterfacePtr<ITextModel> text(Selection(story, start, end) ? story : UIDRef::gNull, IID_ITEXTMODEL);
    if (!text)
        return kFailure;
    // The insertion point is a U+FEFF character carrying its attribute.
    InterfacePtr<IArdoTagUtils> utils(TwQuerySessionInterface<IArdoTagUtils>());
    // The attribute is made first, so that without one no bare U+FEFF is put into the story.
    InterfacePtr<IArdoInsPointDataAttr> attribute(utils ? utils->CreateInsPoint(id) : nullptr);
    InterfacePtr<ITextModelCmds> commands(text, IID_ITEXTMODELCMDS);
    if (!attribute || !commands)
        return kSuccess;
    InterfacePtr<ICommand> insert(commands->InsertCmd(start, std::wstring(1, wchar_t(0xFEFF))));
    // The attribute is applied to the one character at start. Had the insert failed, that would be
    // a character of the existing text, so the method ends before applying it.
    if (!insert || CmdUtils::ProcessCommand(insert) != kSuccess)
        return kSuccess;
    AttributeBossList list;
    list.ApplyAttribute(attribute.get());
    InterfacePtr<ICommand> apply(commands->ApplyCmd(start, 1, list, kCharAttrStrandBoss));
    if (apply)
        CmdUtils::ProcessCommand(apply);
    return kSuccess;
}

CREATE_PMINTERFACE(CTwDLTextSuiteCSB, kCTwDLTextSuiteCSBImpl.Get());
