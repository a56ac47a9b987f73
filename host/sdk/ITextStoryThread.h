#pragma once

// Story threads. A story's text is its threads one after the other: the
// primary thread (the text its frames show) first, then the threads of the
// story's other texts, each ending with a paragraph return. The text
// model's indexes run over every thread; its frames show only the primary
// thread (ITextModel::GetPrimaryStoryThreadSpan). An edit of the text model
// stays inside one thread and never removes a thread's final return.
//
// A secondary thread belongs to a thread dictionary: an object (a plug-in's
// own kind, usually also an owned item of the story) that is registered
// with the story's dictionary hierarchy and knows its threads by keys (UIDs
// the dictionary chooses). Each thread has its story-thread object and a
// parcel list that says where its text is composed; a thread whose parcel
// list has no parcels is never composed or drawn.
//
// Owned items that keep text of their own give the host two things through
// IOwnedItem: the command that deletes them when their anchor character
// goes, and a memento. Deleting the anchor saves and detaches the memento,
// then runs the delete command (undo restores the whole state by the host's
// snapshots). Copying text with such an anchor saves the memento, transfers
// it into the destination (the owner's copy there is the anchor's item) and
// restores it once the copied text is in place.

#include "HostGeometry.h"
#include "ICommand.h"
#include "IPMUnknown.h"
#include "UIDRef.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

class ITextModel;
class ITextStoryThread;
class IParcelList;

inline constexpr PMIID IID_ITEXTSTORYTHREADDICTHIER{0x7F0B80};
inline constexpr PMIID IID_ITEXTSTORYTHREADDICT{0x7F0B81};
inline constexpr PMIID IID_ITEXTSTORYTHREAD{0x7F0B82};
inline constexpr PMIID IID_IPARCELLIST{0x7F0B83};
inline constexpr PMIID IID_ITEXTPARCELLISTDATA{0x7F0B84};
inline constexpr PMIID IID_ITEXTPARCELLISTCOMPOSER{0x7F0B85};
inline constexpr PMIID IID_ITEXTMODELMEMENTO{0x7F0B86};
inline constexpr PMIID IID_IOWNEDITEMSTRAND{0x7F0B87};
inline constexpr PMIID IID_ICOPYUTILS{0x7F0B88};

// Deletes the objects of its item list, of any class, with what they own
// (no command data).
inline constexpr ClassID kDeleteObjectsCmdBoss{0x7F0B80};
// Makes a new object of the class in its integer data (IIntData) in the
// database of its item list; afterwards the item list names the new object.
inline constexpr ClassID kCreateObjectCmdBoss{0x7F0B81};

// One secondary thread of a story: its dictionary, key and text range.
struct StoryThreadInfo {
    UID dictionary;
    UID key;
    int32_t start = -1;
    int32_t length = 0;
};

// The story's thread dictionaries and the extent of its secondary threads
// (on the story). The editing calls run inside a command or transaction.
class ITextStoryThreadDictHier : public IPMUnknown {
public:
    static constexpr PMIID kDefaultIID = IID_ITEXTSTORYTHREADDICTHIER;

    // The registered dictionaries, in registration order.
    virtual std::vector<UID> GetDictionaries() const = 0;
    virtual bool IsRegistered(UID dictionary) const = 0;
    // False when the dictionary is (is not) registered already.
    virtual bool Register(UID dictionary) = 0;
    virtual bool Unregister(UID dictionary) = 0;

    // The secondary threads, in text order.
    virtual int32_t GetThreadCount() const = 0;
    virtual StoryThreadInfo GetNthThread(int32_t n) const = 0;
    virtual bool FindThread(UID dictionary, UID key, StoryThreadInfo* info) const = 0;
    // The secondary thread holding the index; false in the primary thread
    // and outside the text.
    virtual bool FindThreadAt(int32_t index, StoryThreadInfo* info) const = 0;
    // The story-thread object of the secondary thread holding the index
    // (from its dictionary); referenced, null for the primary thread.
    virtual ITextStoryThread* QueryThreadAt(int32_t index) const = 0;

    // Adds a thread of a registered dictionary after the story's last
    // thread; its text must end with a paragraph return. False, changing
    // nothing, when the dictionary is not registered, has the key already,
    // or the text is empty or does not end with a return.
    virtual bool InsertThread(UID dictionary, UID key, const std::wstring& text) = 0;
    // Removes the thread with all its text; false when there is none.
    virtual bool DeleteThread(UID dictionary, UID key) = 0;
};

// A dictionary of story threads (a plug-in's object).
class ITextStoryThreadDict : public IPMUnknown {
public:
    static constexpr PMIID kDefaultIID = IID_ITEXTSTORYTHREADDICT;
    // Where the dictionary's owner is anchored in the story's text; false
    // when it is not.
    virtual bool GetAnchorTextSpan(int32_t* start, int32_t* length) const = 0;
    // The text range of the thread with the key; false when the dictionary
    // has no such thread.
    virtual bool GetThreadTextSpan(UID key, int32_t* start, int32_t* length) const = 0;
    virtual std::vector<UID> GetKeys() const = 0;
    // Referenced; null for an unknown key.
    virtual ITextStoryThread* QueryThread(UID key) const = 0;
};

// One thread of a story's text.
class ITextStoryThread : public IPMUnknown {
public:
    static constexpr PMIID kDefaultIID = IID_ITEXTSTORYTHREAD;
    virtual UID GetDictKey() const = 0;
    // -1 when the thread has no text.
    virtual int32_t GetTextStart() const = 0;
    virtual int32_t GetTextEnd() const = 0;
    virtual int32_t GetTextSpan() const = 0;
    // Referenced; null when the thread is in no story.
    virtual ITextModel* QueryTextModel() const = 0;
    virtual IParcelList* QueryParcelList() const = 0;
};

// Where a thread's text is composed: parcels (areas of frames), each known
// by a key (-1: none).
class IParcelList : public IPMUnknown {
public:
    static constexpr PMIID kDefaultIID = IID_IPARCELLIST;
    virtual int32_t GetParcelCount() const = 0;
    virtual int32_t GetNthParcelKey(int32_t n) const = 0;
    virtual int32_t GetFirstParcelKey() const = 0;
    virtual int32_t GetLastParcelKey() const = 0;
    virtual PMRect GetParcelBounds(int32_t key) const = 0;
    // From the parcel's coordinates to the pasteboard's.
    virtual PMMatrix GetParcelToPasteboard(int32_t key) const = 0;
};

// A parcel list's data for composing text.
class ITextParcelListData : public IPMUnknown {
public:
    static constexpr PMIID kDefaultIID = IID_ITEXTPARCELLISTDATA;
    // The indexes of the first and last frame holding its parcels; -1 and
    // -1 without frames.
    virtual void GetFrameRange(int32_t* first, int32_t* last) const = 0;
    virtual int32_t GetParcelCount() const = 0;
    virtual int32_t GetTextStart() const = 0;
    virtual int32_t GetTextSpan() const = 0;
    // Referenced.
    virtual ITextStoryThread* QueryStoryThread() const = 0;
    virtual IParcelList* QueryParcelList() const = 0;
};

// Composes a thread's text into its parcels.
class ITextParcelListComposer : public IPMUnknown {
public:
    static constexpr PMIID kDefaultIID = IID_ITEXTPARCELLISTCOMPOSER;
    // Composes the range; answers the characters composed.
    virtual int32_t Recompose(int32_t start, int32_t length) = 0;
};

// Text handed over with a copy (the characters only).
struct TextPasteData {
    std::wstring text;
};

// What a copy of text between stories keeps while owned items move over:
// the destination story, each copied owner (source UID to copy UID) and the
// text the mementos hand over.
struct TextTransferContext {
    UIDRef destination;
    std::map<UID, UID> copies;
    std::vector<std::shared_ptr<const TextPasteData>> pasteData;
};

// Saves and restores the text an owned item keeps of its own. Each
// operation answers a host error code (0 success).
class ITextModelMemento : public IPMUnknown {
public:
    static constexpr PMIID kDefaultIID = IID_ITEXTMODELMEMENTO;
    virtual ErrorCode Save() = 0;
    // Takes the item's text out of its story (before its anchor goes).
    virtual ErrorCode Detach() = 0;
    // Puts the saved text back into the story of the item's anchor.
    virtual ErrorCode Restore() = 0;
    // Copies the item into the context's destination database, recording
    // the copy in the context; the memento then stands for the copy.
    virtual ErrorCode Transfer(TextTransferContext& context) = 0;
    virtual UIDRef GetItemRef() const = 0;
};

// The owned-item strand of a story (on the story): which characters anchor
// which items. The editing calls run inside a command or transaction.
class IOwnedItemStrand : public IPMUnknown {
public:
    static constexpr PMIID kDefaultIID = IID_IOWNEDITEMSTRAND;
    // Makes the character at the index (in the primary thread) the anchor
    // of the item; false when it anchors one already.
    virtual bool Attach(int32_t index, UID item) = 0;
    // Takes the item off the character at the index, both staying; answers
    // the item, kInvalidUID when there was none.
    virtual UID Detach(int32_t index) = 0;
};

// Copying single objects between databases (on the utilities; the host's
// utility 0x16102 of the same family is the text hooks' stand-aside query,
// ITextCommandHooks.h).
// A copy bracket keeps the objects of one transfer together: shared objects
// (styles, swatches) are matched once, and UIDs the copies hold point at
// the copies made in the same bracket.
class ICopyUtils : public IPMUnknown {
public:
    static constexpr PMIID kDefaultIID = IID_ICOPYUTILS;
    virtual void BeginCopyBracket(IDataBase* source, IDataBase* target) = 0;
    virtual void EndCopyBracket() = 0;
    // The copy of the object (with its state) in the bracket's target,
    // kInvalidUID outside a bracket or for an unknown object.
    virtual UID CopyObject(UID object) = 0;
};
