#pragma once

// Text-command hooks. A boss that offers the text-command hook service
// (kTextCommandHookService) may carry a pre-process hook, a post-process
// hook or both. The text commands of every story call them around their
// edit, inside the command, in the order the services were registered:
//
// - typing (InsertCmd): InsertPreProcess, which may hand back another text
//   to insert (an empty one inserts nothing); then InsertPostProcess with
//   the text inserted;
// - deleting (DeleteCmd): DeletePreProcess, which may change the position
//   and length (a length of 0 deletes nothing); then DeletePostProcess with
//   the range deleted (also when nothing was, or the delete failed);
// - replacing (both forms of ReplaceCmd): ReplacePreProcess once for each
//   replacement, in the order of the list, each of which may hand back
//   another text; then the list-form ReplacePostProcess with every
//   replacement (position, replaced length, new length), in the same order;
// - applying a style, overrides or clearing overrides: the matching pair;
// - copying a range into a story (the copy-text command 0x21F, a paste of
//   text): PastePreProcess and PastePostProcess with the pasted length.
//
// Every command calls BeginProcessCommand before its pre-process hooks and
// EndProcessCommand after its post-process hooks. The bases below do
// nothing and change nothing. A hook runs on the main thread and may
// process commands of its own (they run their hooks too).

#include "AttributeBossList.h"
#include "HostLayoutIDs.h"
#include "IPMUnknown.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

class ICommand;
class IDataBase;
class ITextModel;

inline constexpr ServiceID kTextCommandHookService{0x7F0301};
inline constexpr PMIID IID_ITEXTCOMMANDPREPROCESS{0x7F0092};
inline constexpr PMIID IID_ITEXTCOMMANDPOSTPROCESS{0x7F0093};
// The host's provider of the hook service, for plug-in classes that carry
// hooks.
inline constexpr ImplementationID kTextCommandHookProviderImpl{0x7F0285};
// The stand-aside query of the host's utilities (interface 0x16102).
inline constexpr PMIID IID_ITEXTHOOKSTANDASIDE{0x16102};

// One replacement of a list-form replace, as the post-process hook sees it.
struct TextReplacement {
    int32_t position;
    int32_t replacedLength;
    int32_t newLength;
};
using TextReplacementList = std::shared_ptr<const std::vector<TextReplacement>>;

class ITextCommandPreProcess : public IPMUnknown {
public:
    static constexpr PMIID kDefaultIID = IID_ITEXTCOMMANDPREPROCESS;
    // True when the hook changed the position or length.
    virtual bool DeletePreProcess(ITextModel* story, int32_t& position, int32_t& length) = 0;
    virtual void ApplyStylePreProcess(ITextModel* story, int32_t position, int32_t length, UID style,
                                      ClassID strand) = 0;
    // A text to insert instead, or none to keep the text.
    virtual std::optional<std::wstring> InsertPreProcess(ITextModel* story, int32_t position,
                                                         const std::wstring& text) = 0;
    virtual std::optional<std::wstring> ReplacePreProcess(ITextModel* story, int32_t& position, int32_t& length,
                                                          const std::wstring& text) = 0;
    virtual void ApplyOverridesPreProcess(ITextModel* story, int32_t position, int32_t length,
                                          const AttributeBossList& attributes, ClassID strand) = 0;
    virtual void ClearOverridesPreProcess(ITextModel* story, int32_t position, int32_t length,
                                          const AttributeBossList& attributes, ClassID strand) = 0;
    virtual void PastePreProcess(ITextModel* story, int32_t position, int32_t pastedLength, int32_t length) = 0;
    virtual void BeginProcessCommand(ICommand* command) = 0;
    virtual void EndProcessCommand(ICommand* command) = 0;
};

class ITextCommandPostProcess : public IPMUnknown {
public:
    static constexpr PMIID kDefaultIID = IID_ITEXTCOMMANDPOSTPROCESS;
    virtual void InsertPostProcess(ITextModel* story, int32_t position, const std::wstring& text) = 0;
    virtual void ReplacePostProcess(ITextModel* story, const TextReplacementList& replacements) = 0;
    virtual void DeletePostProcess(ITextModel* story, int32_t position, int32_t length) = 0;
    virtual void ApplyStylePostProcess(ITextModel* story, int32_t position, int32_t length, UID style,
                                       ClassID strand) = 0;
    virtual void ApplyOverridesPostProcess(ITextModel* story, int32_t position, int32_t length,
                                           const AttributeBossList& attributes, ClassID strand) = 0;
    virtual void ClearOverridesPostProcess(ITextModel* story, int32_t position, int32_t length,
                                           const AttributeBossList& attributes, ClassID strand) = 0;
    virtual void PastePostProcess(ITextModel* story, int32_t position, int32_t pastedLength, int32_t length) = 0;
    virtual void BeginProcessCommand(ICommand* command) = 0;
    virtual void EndProcessCommand(ICommand* command) = 0;
};

// Whether the hooks should leave a database's text alone (on the host's
// utilities boss): true while the host itself rebuilds the database's
// stories (set around such work; the stand-in sets it only when told to).
class ITextHookStandAside : public IPMUnknown {
public:
    static constexpr PMIID kDefaultIID = IID_ITEXTHOOKSTANDASIDE;
    virtual bool IsStandingAside(const IDataBase* db) const = 0;
    virtual void SetStandingAside(const IDataBase* db, bool standAside) = 0;
};

#include "CPMUnknown.h"

class CTextCommandPreProcess : public CPMUnknown<ITextCommandPreProcess> {
public:
    explicit CTextCommandPreProcess(IPMUnknown* boss) : CPMUnknown<ITextCommandPreProcess>(boss) {}
    bool DeletePreProcess(ITextModel*, int32_t&, int32_t&) override { return false; }
    void ApplyStylePreProcess(ITextModel*, int32_t, int32_t, UID, ClassID) override {}
    std::optional<std::wstring> InsertPreProcess(ITextModel*, int32_t, const std::wstring&) override
    {
        return std::nullopt;
    }
    std::optional<std::wstring> ReplacePreProcess(ITextModel*, int32_t&, int32_t&, const std::wstring&) override
    {
        return std::nullopt;
    }
    void ApplyOverridesPreProcess(ITextModel*, int32_t, int32_t, const AttributeBossList&, ClassID) override {}
    void ClearOverridesPreProcess(ITextModel*, int32_t, int32_t, const AttributeBossList&, ClassID) override {}
    void PastePreProcess(ITextModel*, int32_t, int32_t, int32_t) override {}
    void BeginProcessCommand(ICommand*) override {}
    void EndProcessCommand(ICommand*) override {}
};

class CTextCommandPostProcess : public CPMUnknown<ITextCommandPostProcess> {
public:
    explicit CTextCommandPostProcess(IPMUnknown* boss) : CPMUnknown<ITextCommandPostProcess>(boss) {}
    void InsertPostProcess(ITextModel*, int32_t, const std::wstring&) override {}
    void ReplacePostProcess(ITextModel*, const TextReplacementList&) override {}
    void DeletePostProcess(ITextModel*, int32_t, int32_t) override {}
    void ApplyStylePostProcess(ITextModel*, int32_t, int32_t, UID, ClassID) override {}
    void ApplyOverridesPostProcess(ITextModel*, int32_t, int32_t, const AttributeBossList&, ClassID) override {}
    void ClearOverridesPostProcess(ITextModel*, int32_t, int32_t, const AttributeBossList&, ClassID) override {}
    void PastePostProcess(ITextModel*, int32_t, int32_t, int32_t) override {}
    void BeginProcessCommand(ICommand*) override {}
    void EndProcessCommand(ICommand*) override {}
};
