/*
 * Describes pages as a column table plus a colour function for the stage cell, both used by the
 * base class template. Unlike the display of information entities, the colour is handed on
 * unchanged, so a value of 0 is not replaced by white.
 */
#include "ArdoItemDisplayPage.h"

#include "ArdoCEManager.h"
#include "ArdoIcons.h"

namespace {

using PageItem = ArdoItemPage;
using Order = ArdoColumnOrder;
using Cell = ArdoDisplayCell;

// The first column shows the page's name but orders by its page number, so a page numbered 2 comes
// before one numbered 10 whatever their names say. Stage must stay the tenth row, index 9, to
// match kStageColumn; a row inserted above it means changing that constant too.
const ArdoDisplayColumn<PageItem> kPageColumns[] = {
    {L"Ardo number", 50, Order::Integer, [](const PageItem& item) { return Cell{item.GetName(), item.GetValues().pageNumber}; }},
    {L"Folio", 50, Order::Text, [](const PageItem& item) { return Cell::Text(item.GetFolioData()); }},
    {L"InDesign number", 80, Order::Integer, [](const PageItem& item) { return Cell::Integer(item.GetInDesignNumber()); }},
    {L"Parent", 200, Order::Text, [](const PageItem& item) { return Cell::Text(item.GetParentName()); }},
    {L"PDF Valid", 60, Order::Flag, [](const PageItem& item) { return Cell::Flag(item.IsPdfValid(), L"True", L"false"); }},
    {L"Publication instance", 250, Order::Text, [](const PageItem& item) { return Cell::Text(item.GetValues().pubInstanceName); }},
    {L"Document Name", 200, Order::Text, [](const PageItem& item) { return Cell::Text(item.GetValues().documentListName); }},
    {L"Layout checked out by", 150, Order::Text, [](const PageItem& item) { return Cell::Text(item.GetLayoutCheckedOutBy()); }},
    {L"Content checked out by", 150, Order::Text, [](const PageItem& item) { return Cell::Text(item.GetContentCheckedOutBy()); }},
    {L"Stage", 150, Order::Text,
     [](const PageItem& item) {
         // The name depends on both the item's CE id and its stage id, and is looked up each time
         // the cell is built.
         return Cell::Text(ArdoCEManager::GetInstance().GetPageStageName(item.GetCEId(), item.GetValues().stageId));
     }},
    {L"Document version", 100, Order::Text, [](const PageItem& item) { return Cell::Text(item.GetDocumentVersionText()); }},
    {L"ID Template", 50, Order::Integer, [](const PageItem& item) { return Cell::Integer(item.GetValues().templateId); }},
    {L"Date of last check in", 160, Order::Date, [](const PageItem& item) { return Cell::Date(item.GetLastCheckInDate(), L"%d/%m/%Y"); }},
    {L"ID", 50, Order::Integer, &ArdoIdCell<PageItem>},
};

}  // namespace

// The stage cell takes the page's colour (record field 31).
ArdoItemDisplayPage::ArdoItemDisplayPage()
    : ArdoItemDisplayColumns(kPageColumns, {kStageColumn, [](const PageItem& item) { return item.GetValues().colour; }})
{
}

juce::Image ArdoItemDisplayPage::GetTypeIcon(ArdoItem*) const { return ArdoGetItemTypeIcon(5); }
