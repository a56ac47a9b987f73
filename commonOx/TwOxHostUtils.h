#pragma once

// Free functions over the host that the wrappers and their users share:
// host strings and files as wide strings, walks up the page-item hierarchy,
// the first frame of a story or thread, a style by name, a table snapshot
// and the interface language. Nothing is kept between calls; failures give
// the empty result and show nothing.

#include "IDFile.h"
#include "HostIds.h"
#include "PMString.h"
#include "InterfacePtr.h"
#include "UIDRef.h"

#include <memory>
#include <string>
#include <vector>

class HostFileWriteStream;
class IDataExchangeHandler;
class SnapshotUtilsEx;
class IPMUnknown;
class IStyleNameTable;
class ITextModel;

std::wstring TwPMStringToWString(const PMString& text);

// Whether one run of the strand covers [position, position + length) and
// already has the style: a command that would set it again changes
// nothing, and an import would run one per text run.
bool TwRunHasStyle(ITextModel* text, ClassID strand, int32_t position, int32_t length, UID style);

// An interface of the session's workspace (where ArdoModel's session-wide
// interfaces live), referenced; null when there is no session or no such
// interface.
IPMUnknown* TwQuerySessionInterface(PMIID interfaceId);
template <class T>
T* TwQuerySessionInterface()
{
    return static_cast<T*>(TwQuerySessionInterface(T::kDefaultIID));
}
std::wstring TwFileToPath(const IDFile& file);

// The objects a list interface of the owner names (a document's stories or
// spreads, say), in list order; empty without the interface.
template <class List>
std::vector<UIDRef> TwListedRefs(const UIDRef& owner)
{
    std::vector<UIDRef> refs;
    InterfacePtr<List> list(owner, List::kDefaultIID);
    for (int32_t i = 0; list && i < list->Count(); ++i)
        refs.emplace_back(owner.GetDataBase(), list->GetNth(i));
    return refs;
}

// A new, empty scrap of the caller's own, for copying page items between
// documents without going through the user's clipboard (null when the host
// cannot make one).
IDataExchangeHandler* TwNewScrap();

// The item's database and its hierarchy parent's UID; the null reference
// when the item has no hierarchy.
UIDRef TwGetParentRef(const UIDRef& item);
// The item itself or its nearest ancestor that is a frame; the null
// reference when none is.
UIDRef TwGetEnclosingFrame(const UIDRef& item);
// The nearest frame above the object (a text frame column, say), starting
// at its parent.
UIDRef TwGetEnclosingFrameOf(const IPMUnknown* object);
// The nearest group above the item (the outermost with `outermost`) into
// `group`; `group` is left alone when there is none.
void TwGetEnclosingGroup(const UIDRef& item, UIDRef& group, bool outermost);
// The frame of the first column of the story's frame list.
UIDRef TwGetFirstFrameOfStory(const UIDRef& story);
// The first frame of a text frame's thread; any other item itself.
UIDRef TwGetThreadFirstFrame(const UIDRef& item);
bool TwIsFirstFrameOfThread(const UIDRef& item);

// The first style of the table's hierarchy (groups searched where they
// stand) whose name begins with `name` regardless of letter case and whose
// list level equals `value` (a style without a list level counts as 1);
// kInvalidUID when none.
UID TwFindStyleByName(const IStyleNameTable* styles, const std::wstring& name, int value);
// The first style of the table's hierarchy whose whole name equals `name`
// regardless of letter case; kInvalidUID when none.
UID TwFindStyleByExactName(const IStyleNameTable* styles, const std::wstring& name);

// A stream writing a PNG file at the path, with the file type and creator
// of the host's PNG export provider; null when the provider is missing or
// the file cannot be made.
std::unique_ptr<HostFileWriteStream> TwCreatePNGFileStream(const std::wstring& path);
// Draws the snapshot and writes it to the stream as PNG, then closes the
// stream; true when the whole file was written.
bool TwDrawSnapshotToPNG(SnapshotUtilsEx& snapshot, HostFileWriteStream& stream);

// Writes a PNG snapshot of a table (its table frame object) at the scales
// and resolution; false when anything is missing or fails.
bool TwExportTableSnapshotPNG(const UIDRef& tableFrame, const std::wstring& path, double xScale, double yScale,
                              double resolution, double minimumResolution);

// "es" when the host's interface language is Spanish, else "en".
std::string TwGetUILanguageCode();
