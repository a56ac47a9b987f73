#pragma once

// ArdoModel's hook before every text command of the host (implementation
// 0xC1A93). In stories of server documents it refuses edits of element
// text to users who hold the privilege that forbids them, refuses deleting
// text that anchors items the user may not edit, and records what the
// post-process hook needs after the edit in the text update manager
// (which tagged run a delete cut, what a replace replaced, which tag typing
// may continue). It keeps no state of its own.

#include "DLDocument.h"
#include "ITextCommandHooks.h"
#include "UIDRef.h"

class CTwDLTextPreProcess : public CTextCommandPreProcess {
public:
    explicit CTwDLTextPreProcess(IPMUnknown* boss) : CTextCommandPreProcess(boss) {}

    bool DeletePreProcess(ITextModel* story, int32_t& position, int32_t& length) override;
    std::optional<std::wstring> InsertPreProcess(ITextModel* story, int32_t position,
                                                 const std::wstring& text) override;
    std::optional<std::wstring> ReplacePreProcess(ITextModel* story, int32_t& position, int32_t& length,
                                                  const std::wstring& text) override;

    // What both hooks ask of a story.
    // The EI id stored with the story's first text frame (0 when none).
    static int32_t GetStoryEiId(const UIDRef& story);
    // The document whose database holds the story (unbound without a root).
    static DLDocument GetStoryDocument(const UIDRef& story);
    // Tag tracking is not suspended and the story is in a server document.
    static bool IsActive(const UIDRef& story);
    // The host asks plug-ins to leave the story's database alone.
    static bool IsStandingAside(const UIDRef& story);
    // The user may not edit this story's element text: a server document not
    // linked to the server, whose story belongs to an EI, and the user holds
    // privilege 1121 for the document's contexts; never while the system
    // itself updates the document.
    static bool IsEditRefused(const UIDRef& story);
};
