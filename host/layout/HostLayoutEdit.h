#pragma once

// Building layouts through the host's API, for the shell, for tests and for
// the stand-in's own commands: layers, master spreads, frames, groups,
// guides, inline and anchored items, threads, columns, tables, styles and
// swatches. Each call is one transaction (one undo step unless a command or
// transaction encloses it) and answers the new UID, kInvalidUID (or false)
// on failure. Bounds are in the parent's coordinates (spread coordinates for
// items on a spread layer).

#include "HostGeometry.h"
#include "HostIds.h"
#include "PMString.h"

#include <string>
#include <vector>

class AttributeBossList;
class IDataBase;

namespace HostLayout {

// Gives a new document its set-up: the page size, one layer ("Layer 1"),
// the master spread "A-Master", the default styles and swatches, and one
// spread with one page based on the master.
void SetUpNewDocument(IDataBase* document);

// A document layer above the others, with its parts in every spread.
UID NewLayer(IDataBase* document, const PMString& name);
// A master spread with pages (prefix "A", base name "Master" make
// "A-Master").
UID NewMasterSpread(IDataBase* document, const PMString& prefix, const PMString& baseName, int32_t pages);
// A page added to the spread at the index (-1 appends), placed in the
// document's page list after the pages of the spreads before it.
UID AddPage(IDataBase* document, UID spread, int32_t index = -1);
// The spread layer of a document layer in a spread (its guide part when
// `guide`); with kInvalidUID as the layer, the active layer's.
UID GetSpreadLayer(IDataBase* document, UID spread, UID documentLayer, bool guide = false);

// Frames below a spread layer or group.
UID NewTextFrame(IDataBase* document, UID parent, const PMRect& bounds, int32_t columns = 1,
                 const std::wstring& text = std::wstring());
UID NewGraphicFrame(IDataBase* document, UID parent, const PMRect& bounds, const PMString& imagePath = PMString());
// A rectangle that is neither a text nor a graphic frame.
UID NewRectangle(IDataBase* document, UID parent, const PMRect& bounds);
// Groups items that share a parent, in their order; the group takes the
// place of the first.
UID NewGroup(IDataBase* document, const std::vector<UID>& items);
UID NewGuide(IDataBase* document, UID parent, bool horizontal, PMReal position);
// An inline (or anchored) graphic frame anchored in a story at the index;
// answers the frame.
UID NewInlineFrame(IDataBase* document, UID story, int32_t index, const PMRect& bounds, bool anchored = false);
// A footnote whose reference is anchored in a story's own text at the
// index, with its text (the footnote's marker character, the text and a
// paragraph return) in a thread of the story; answers the reference, which
// is also the footnote (its thread dictionary and story thread).
UID NewFootnote(IDataBase* document, UID story, int32_t index, const std::wstring& text = {});
// A table anchored in a story at the index; answers the table model.
UID NewTable(IDataBase* document, UID story, int32_t index, int32_t rows, int32_t columns, PMReal rowHeight = 20,
             PMReal columnWidth = 60);

// Text on the path of a spline item (a frame or rectangle without text on
// its path): a story of its own whose one column is the new text-on-path
// object; answers that object.
UID NewTextOnPath(IDataBase* document, UID item, const std::wstring& text = std::wstring());

// The story of a text frame (its multi-column item's), kInvalidUID for
// other items.
UID GetStoryOfFrame(IDataBase* document, UID frame);
// Threads `next` after the last frame of `frame`'s story: `next` shows the
// same story; its own story goes (its text is appended first).
bool ThreadFrames(IDataBase* document, UID frame, UID next);
bool SetColumns(IDataBase* document, UID textFrame, int32_t columns, PMReal gutter = 12);
// Moves an item to new bounds in its parent's coordinates.
bool SetItemBounds(IDataBase* document, UID item, const PMRect& bounds);

// A style of the kind (0 character, 1 paragraph, 2 table, 3 cell) in a
// group (kInvalidUID: the top level), based on another style.
UID NewStyle(IDataBase* document, int32_t kind, UID group, const PMString& name, UID basedOn,
             const AttributeBossList& attributes);
UID NewStyleGroup(IDataBase* document, int32_t kind, UID parentGroup, const PMString& name);
// A colour swatch in the RGB space (components 0..1).
UID NewColorSwatch(IDataBase* document, const PMString& name, PMReal red, PMReal green, PMReal blue);
// The document's font family object of that name (made when missing).
UID FontFamily(IDataBase* document, const PMString& name);

// What the story commands (kStoryRefreshCmdBoss, kStoryFlagCmdBoss) were
// given, in the order they ran: the command's class, its stories and its
// bool data (false without one). Tests clear it.
struct StoryCommandRun {
    ClassID command;
    std::vector<UID> stories;
    bool flag = false;
};
std::vector<StoryCommandRun>& StoryCommandRuns();

}  // namespace HostLayout
