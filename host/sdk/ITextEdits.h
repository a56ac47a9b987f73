#pragma once

// Story edits beyond the text model's own commands: copying a range of one
// story into another with its attributes, joining stories, threading and
// unthreading frames, and the literal find and change of a story.
//
// The copy-text command (class 0x21F) takes the source story (interface
// 0x1004), the source range (0x1015) and the destination range (0x101E);
// its item list names the destination story. The destination range is
// replaced by a copy of the source range: its characters, their character
// and paragraph runs (styles and overrides), and copies of the items the
// range owns (inline objects with their frames, tables with their cells,
// the plug-ins' own), owned by the destination at the same anchors.

#include "HostLayoutIDs.h"
#include "ICommandData.h"
#include "IPMUnknown.h"
#include "PMString.h"
#include "UIDRef.h"

#include <string>

class ICommand;

inline constexpr ClassID kCopyStoryRangeCmdBoss{0x21F};
inline constexpr ClassID kThreadTextFrameCmdBoss{0x213};
inline constexpr ClassID kRemoveTextContentCmdBoss{0x214};

inline constexpr PMIID IID_ISOURCERANGEDATA{0x1015};
inline constexpr PMIID IID_IDESTRANGEDATA{0x101E};
inline constexpr PMIID IID_ISTRINGDATA{0x1007};
inline constexpr PMIID IID_ISECONDTEXTCONTAINER{0xB301};

// A range of a story (interfaces 0x1015 and 0x101E): [start, end).
class IRangeData : public IPMUnknown {
public:
    virtual void Set(int32_t start, int32_t end) = 0;
    virtual int32_t Start() const = 0;
    virtual int32_t End() const = 0;
};

// A text (interface 0x1007).
class IStringData : public IPMUnknown {
public:
    static constexpr PMIID kDefaultIID = IID_ISTRINGDATA;
    virtual void Set(const std::wstring& text) = 0;
    virtual const std::wstring& Get() const = 0;
};

// The text container a page item holds besides a frame's own text (text on
// a path; interface 0xB301 on spline items). The container is an object of
// its own (class kTextOnPathBoss) that is also the one frame column
// (0xCA13) of its story: its text runs in one line along the top edge of
// the item's path, the baseline on the edge. Both UIDs are 0 when the item
// has no text on its path.
inline constexpr ClassID kTextOnPathBoss{0x7F0124};
class ISecondTextContainer : public IPMUnknown {
public:
    static constexpr PMIID kDefaultIID = IID_ISECONDTEXTCONTAINER;
    virtual UID GetContainerUID() const = 0;
    virtual UID GetTextFrameColumnUID() const = 0;
};

// Joining stories (on the text utility, interface 0x7F0090 next to 0x28A):
// a command that appends the text of `from` (without its final return,
// with its attributes and the items it owns) after a paragraph return to
// the end of `to`, and empties `from`. Referenced; null when either is no story.
inline constexpr PMIID IID_ISTORYJOINUTILS{0x7F0090};
class IStoryJoinUtils : public IPMUnknown {
public:
    static constexpr PMIID kDefaultIID = IID_ISTORYJOINUTILS;
    virtual ICommand* CreateJoinStoriesCmd(const UIDRef& to, const UIDRef& from) const = 0;
};

// The thread command (class 0x213) threads the text frames of its item
// list (each a frame's multi-column item, its first child) in order: the
// later frames show the first frame's story; their own stories go, their
// text appended to the first story first (as a join appends it). The removal command (class
// 0x214) takes the text content (the multi-column item) of a frame out of
// its thread: the frame gets a story of its own, empty.

// ---- Find and change ----
//
// The find and change service (service 0x8401 in the registry) keeps what
// to find, what to change it to, three options and the search target; its
// options (interface 0x8401) are also the session's find and change
// preferences. Each option command sets one of them. The change-all
// command (class 0x8405, data 0x8402) replaces every occurrence of the find
// text in the target's story by the change text, literally, as one edit of
// the story; an empty find text fails. The stand-in honours the ignore-case
// option; the search mode and the locked-stories option are kept only.

inline constexpr ServiceID kFindChangeService{0x8401};
inline constexpr ClassID kFindChangeServiceBoss{0x7F0190};  // host classes of their own: 0x7F0190 on
inline constexpr ClassID kFindChangeResetCmdBoss{0x8419};
inline constexpr ClassID kFindChangeFindTextCmdBoss{0x840A};
inline constexpr ClassID kFindChangeChangeTextCmdBoss{0x840B};
inline constexpr ClassID kFindChangeModeCmdBoss{0x8409};          // integer datum
inline constexpr ClassID kFindChangeIgnoreCaseCmdBoss{0x8406};    // boolean datum
inline constexpr ClassID kFindChangeLockedStoriesCmdBoss{0x8407}; // boolean datum
inline constexpr ClassID kFindChangeAllCmdBoss{0x8405};
inline constexpr ClassID kFindChangeTargetBoss{0x8425};

inline constexpr PMIID IID_IFINDCHANGEOPTIONS{0x8401};
inline constexpr PMIID IID_IFINDCHANGEALLCMDDATA{0x8402};
inline constexpr PMIID IID_IFINDCHANGETARGET{0x8404};
inline constexpr PMIID IID_IFINDCHANGESERVICE{0x8409};
inline constexpr PMIID IID_IFINDCHANGETARGETUTILS{0x840D};
inline constexpr PMIID IID_IFINDCHANGECMDDATA{0x841D};

class IFindChangeOptions : public IPMUnknown {
public:
    static constexpr PMIID kDefaultIID = IID_IFINDCHANGEOPTIONS;
    virtual std::wstring GetFindText() const = 0;
    virtual std::wstring GetChangeText() const = 0;
    virtual int32_t GetMode() const = 0;
    virtual bool GetIgnoreCase() const = 0;
    virtual bool GetLockedStories() const = 0;
};

// A search target object (class 0x8425, interface 0x8404): the story
// searched and the preferences it was made with.
class IFindChangeTarget : public IPMUnknown {
public:
    static constexpr PMIID kDefaultIID = IID_IFINDCHANGETARGET;
    virtual void Set(const UIDRef& story, const IFindChangeOptions* preferences) = 0;
    virtual UIDRef GetStory() const = 0;
};

// The service's search (interface 0x8409): its target.
class IFindChangeService : public IPMUnknown {
public:
    static constexpr PMIID kDefaultIID = IID_IFINDCHANGESERVICE;
    // Referenced; null when there is none.
    virtual IFindChangeTarget* QueryTarget() const = 0;
    virtual void SetTarget(IFindChangeTarget* target) = 0;
};

// Every find and change command also carries an integer datum (an IIntData
// as interface 0x841D).

// The change-all command's data (interface 0x8402).
class IFindChangeAllCmdData : public IPMUnknown {
public:
    static constexpr PMIID kDefaultIID = IID_IFINDCHANGEALLCMDDATA;
    virtual void SetService(IFindChangeService* service) = 0;
    virtual IFindChangeService* GetService() const = 0;
    // Occurrences changed by the last run.
    virtual int32_t GetChangedCount() const = 0;
    virtual void SetChangedCount(int32_t count) = 0;
};

// Search targets (interface 0x840D on the utilities): the target of a
// story, with the option record; false when the reference is no story.
struct FindChangeTargetOptions {
    int32_t range;
    int32_t scope;
    int32_t flags;
};
class IFindChangeTargetUtils : public IPMUnknown {
public:
    static constexpr PMIID kDefaultIID = IID_IFINDCHANGETARGETUTILS;
    virtual bool MakeTarget(const UIDRef& story, const FindChangeTargetOptions& options, UIDRef& target) const = 0;
};
