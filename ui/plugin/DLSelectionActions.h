#pragma once

// The menu actions that work on the user's selection and on the open
// documents: checking the entities (EIs) of the selected boxes out, checking
// everything in or undoing every check-out, detaching master-page boxes from
// their EI, a revision whose export opens in the desktop's browser, the
// document's tags and insertion points, and the update of its styles from
// the server. Each runs on the main thread on the document of the action's
// context (`document`, the null reference without one) and shows what went
// wrong itself. The orders run at once, never through the order queue.

#include "UIDRef.h"

#include <cstdint>

// Checks the EIs of the selected boxes out with the options.
void DLCheckOutSelection(const UIDRef& document, bool layout, bool content);
// The selected master-page boxes, and every box of their EIs, lose their
// EI, their locks and their tags; nothing changes when one selected box
// lies on a page.
void DLDetachMasterEntities(const UIDRef& document);
// Checks a revision of the document's checked-out EIs in, asks the server
// for the export of the document's publication and opens its "URL" with
// the desktop's opener.
void DLCheckInRevisionAndOpenExport(const UIDRef& document);
// Every open page document holding checked-out EIs in turn made the front
// document and checked in, or its check-out undone (after a question).
void DLCheckInAllDocuments();
void DLUndoAllCheckOuts();

void DLCommitDocumentTags(const UIDRef& document);
// A new EI made of the selected boxes (and the items that belong with
// them), after the user described it; boxes of other EIs lying on
// checked-out pages join it, their pages checked out and in again around.
void DLCreateEntityFromSelection(const UIDRef& document);
// The EI of the selected boxes becomes the document's current EI, for
// which DLCreateInsertionPoint makes one insertion point in the selected
// text (the current EI is forgotten after each attempt).
void DLChooseCurrentEntity(const UIDRef& document);
void DLCreateInsertionPoint(const UIDRef& document);
void DLRemoveSelectionFromEntity(const UIDRef& document, bool withAnchored);
void DLRemoveOrphanInsertionPoints(const UIDRef& document);
// Downloads the server's styles document of the document into its page
// folder and brings the document's styles in line with it.
void DLUpdateDocumentStyles(const UIDRef& document);
