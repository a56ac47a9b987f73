#pragma once

// ArdoModel's hook after every text command of the host (implementation
// 0xC1A92). In stories of server documents it lets typed text continue the
// tag whose text was just deleted or replaced, lets text typed inside a
// tagged run join it, strips tags from text pasted where they do not
// belong, and queues every tagged run an edit touched for the write-back
// into the content XML. It keeps no state of its own.

#include "ITextCommandHooks.h"
#include "UIDRef.h"

#include <utility>
#include <vector>

class DLTagInfo;
struct TwRangeData;

class CTwDLTextPostProcess : public CTextCommandPostProcess {
public:
    explicit CTwDLTextPostProcess(IPMUnknown* boss) : CTextCommandPostProcess(boss) {}

    void InsertPostProcess(ITextModel* story, int32_t position, const std::wstring& text) override;
    void ReplacePostProcess(ITextModel* story, const TextReplacementList& replacements) override;
    void DeletePostProcess(ITextModel* story, int32_t position, int32_t length) override;
    void PastePostProcess(ITextModel* story, int32_t position, int32_t pastedLength, int32_t length) override;

    // The tag remembered by the last delete or replace, applied to text
    // typed at the remembered story and position; true when applied.
    static bool ContinueTag(const UIDRef& story, int32_t position, int32_t length);
    // The tag of the character before the text, applied to it when the
    // character after carries the same tag or the continue-tag preference
    // is on; true when applied.
    static bool ExtendNeighbourTag(const UIDRef& story, int32_t position, int32_t length);
    // Removes from pasted text the tags of other EIs and tags that exist
    // elsewhere in the document; true when duplicates were removed.
    static bool CleanPastedTags(const UIDRef& story, int32_t position, int32_t length);
    // One flag per entry: the tag occurs in the document outside the pasted
    // range.
    static std::vector<bool> FindDuplicateTags(const UIDRef& story, int32_t start, int32_t end,
                                               const std::vector<DLTagInfo>& tags);
};
