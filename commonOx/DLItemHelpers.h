#pragma once

// Helpers over lists of page items for the content palette, the selection
// observer, the menu actions, the create-entity dialog, the autotag layer
// and the document upkeep: the entity a set of items shares, page
// information and default names for a new entity, editability, creating and
// assigning an "Autotag ei" entity, the items that belong together, removing
// tags, and renumbering insertion points.

#include "UIDRef.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

class DLPageItem;

// The EI id the items share (resolved through the document's EI table):
// items without EI are skipped; 0 when none has one (`eiType` untouched),
// -1 (and `eiType` 0) when two differ; else the id, with `eiType` that of
// the last item carrying it.
int32_t DLGetCommonEiId(const UIDList& items, int32_t& eiType);
// The same over the EI ids as stored.
int32_t DLGetCommonRawEiId(const UIDList& items, int32_t& eiType);

// The first EI id among the items (0 when none) and the server id and name
// of the page with the lowest number that holds one of them (0 and empty
// when none lies on a page).
void DLGetItemsPageInfo(const UIDList& items, int32_t& pageId, int32_t& eiId, std::wstring& pageName);

// "prefix_n_ppage": n is one more than the document's EIs of the type on
// the page.
std::wstring DLMakeEiName(const UIDRef& document, const std::wstring& prefix, int32_t eiType, int32_t pageId,
                          const std::wstring& pageName);

// Creates an "Autotag ei" EI (type 2) on the server for the items' page and
// enters it in the document's EI table, editable; false when the server
// refused (the error is shown).
bool DLCreateAutotagEi(const UIDRef& document, const UIDList& items, int32_t& eiId, int32_t& secondId);
void DLAssignEiToPageItems(const UIDList& items, int32_t eiType, int32_t eiId);
void DLAssignAutotagEiToPageItems(const UIDList& items, int32_t eiId);

// The item may be edited: it belongs to the page's EI (type 1), to none, or
// to an EI checked out for editing (edit flag 2, and with `both` also the
// edit flag). An EI the document does not know is not editable.
bool DLIsItemEditable(const UIDRef& item, bool both);
// For a text frame not on the spread itself: every item anchored in its
// story must be editable; a spread-level item as DLIsItemEditable; anything
// else is editable.
bool DLIsItemEditableDeep(const UIDRef& item, bool both);

// The items that belong with the input: each threaded frame of a text frame
// (or the item itself), and with `withAnchored` the items anchored in their
// stories (each story walked once). An item reached two ways appears twice.
void DLCollectRelatedPageItems(const std::vector<DLPageItem>& input, std::vector<DLPageItem>& output,
                               bool withAnchored);

// Brings the tags of the items into line with the entity each belongs to
// now: a tag of an information entity (the frame's own, or a run of its
// text) whose entity is neither the item's nor one of the two ids given is
// taken off (the entity's content stays as it is); the items' marks are
// drawn again. Items that left their entity so lose that entity's tags.
void DLRefreshItemTags(const UIDList& items, int32_t eiId, int32_t linkedEiId);

// The page items of the active selection: the boxes the item selection
// suite reports, or, when it reports none, the frame holding the selected
// text (a caret too). Empty without a selection.
void ArdoGetSelectedPageItems(UIDList& items);

// Untags the items through the active selection's item suite (their tag and
// EI fields cleared, the tag utilities' listeners told) and removes the tags
// of the text frames' stories through the model's tag utilities. Nothing
// without an active context.
void DLUntagPageItems(const std::vector<DLPageItem>& items);
// The tags of the active selection go: with a text selection, every tag
// within the selected text (for a caret, the tag around it) loses its text
// attribute and its registration; otherwise the one selected box loses the
// tag and EI fields of its item data and its registration, and is redrawn.
// Nothing with no selection, or with several boxes selected.
void ArdoRemoveSelectionTags();

// Gives every insertion point of the text frame's story whose id is a key of
// the map the mapped id.
void DLRemapFrameInsPointIds(const UIDRef& frame, const std::map<int32_t, int32_t>& ids);
// The same for every text frame among the document's spread items (groups
// descended, items anchored in text included); a story threaded through
// several frames is renumbered once, so a map whose new ids are also old ids
// is applied once.
void DLRemapInsPointIds(const UIDRef& document, const std::map<int32_t, int32_t>& ids);
