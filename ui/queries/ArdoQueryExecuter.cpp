/*
 * Lists stored queries in a combo box and runs one of them, handing the objects found to a
 * listener. Execute first has PrepareParameters build an ArdoQuery and obtain its values, then
 * adds the selection and front page ids to the command, sends it and turns the returned objects
 * into items. PrepareParameters also leaves its findings in members, which the getters report
 * afterwards. The parameter text is kept between runs, so fetching another page of the same result
 * does not ask again.
 */
#include "ArdoQueryExecuter.h"

#include "ArdoCurrentSelection.h"
#include "ArdoItem.h"
#include "ArdoLoginData.h"
#include "ArdoQueryNumbers.h"
#include "ArdoRecords.h"
#include "ArdoServerCall.h"
#include "ArdoServerCommands.h"
#include "ArdoServerObjects.h"
#include "TwSelectionState.h"

#include <algorithm>
#include <locale>

// Compares upper-cased characters one by one; when one name begins the other, the shorter goes
// first, so "Ab" precedes "abc". Names differing only in case count as equal, and std::sort
// promises no order between them.
void ArdoQuerySorter::Sort()
{
    // Takes the global locale once, so all comparisons of one sort follow the same rules.
    const std::locale locale;
    std::sort(fEntries.begin(), fEntries.end(), [&locale](const Entry& a, const Entry& b) {
        const size_t common = std::min(a.first.size(), b.first.size());
        for (size_t i = 0; i < common; ++i) {
            const wchar_t ca = std::toupper(a.first[i], locale);
            const wchar_t cb = std::toupper(b.first[i], locale);
            if (ca != cb)
                return ca < cb;
        }
        return a.first.size() < b.first.size();
    });
}

ArdoQueryExecuter::ArdoQueryExecuter(int userId) : fUserId(userId) {}

ArdoQueryExecuter::~ArdoQueryExecuter() = default;

void ArdoQueryExecuter::FillQueryCombo(juce::ComboBox& box, const std::vector<int>& objectTypes,
                                       std::map<int, ArdoQueryDefinition>* definitions)
{
    // Has to be read before the box is cleared, which drops the selection.
    const int selected = box.getSelectedId();
    box.clear(juce::dontSendNotification);
    SCGetQueries command;
    command.SetUserId(fUserId);
    for (int type : objectTypes)
        command.AddItemType(type);
    ArdoServerCall call;
    if (!call.Execute(command, nullptr, true))
        return;
    ArdoQuerySorter sorter;
    for (int i = 0; i < command.GetQueryCount(); ++i) {
        SDQuery record;
        if (!command.GetQuery(i, record))
            continue;
        sorter.Add(record.GetName(), record.GetId());
        // Filled for every record read, including those kept out of the box below for an empty
        // name or id 0. Earlier entries of the map stay unless their id recurs.
        if (definitions != nullptr)
            (*definitions)[record.GetId()] = ArdoQueryDefinition(record);
    }
    sorter.Sort();
    for (const auto& [name, id] : sorter.GetEntries())
        if (!name.empty() && id != 0)
            box.addItem(juce::String(name.c_str()), id);
    if (selected != 0)
        box.setSelectedId(selected, juce::dontSendNotification);
}

bool ArdoQueryExecuter::PrepareParameters(int queryId, std::vector<std::wstring>& values)
{
    ArdoQuery query(queryId);
    fFirstIsUser = query.FirstParameterIsUser();
    fObjectType = query.GetObjectType();
    fUsesSelection = query.UsesCurrentSelection();
    // This is the logged-in user, not the id given to the constructor, which serves the query
    // list. Values are appended, so the vector should arrive empty for the user id to be first.
    values.push_back(std::to_wstring(ArdoLoginData::GetInstance().GetUserId()));
    if (!query.HasParameters())
        return true;
    bool ok = true;
    // A stored text takes the place of the dialog; setting an empty one makes the next run ask
    // again.
    if (!fParameterText.empty()) {
        query.ApplyParameterText(fParameterText);
    } else if (query.AskParameters()) {
        fParameterText = query.GetParameterText();
    } else {
        ok = false;
    }
    // Also done after a cancelled dialog; the false result tells the caller to discard the values,
    // as Execute does.
    query.CollectParameterValues(values);
    for (ArdoQueryParameter* editor : query.GetParameters()) {
        // The query and its editors are destroyed when this method returns, so copies are kept for
        // GetParameters.
        fParameters.emplace_back(editor->Clone());
        fParameterPointers.push_back(fParameters.back().get());
    }
    return ok;
}

int ArdoQueryExecuter::Execute(int queryId, ArdoQueryExecuterListener& listener, int page, bool countPages,
                               const std::vector<ArdoItem*>* selection)
{
    SCExecuteQuery command;
    command.SetQueryId(queryId);
    command.SetPagingStart(page);
    command.SetPageSize(ArdoLoginData::GetInstance().GetPageSize());
    command.SetPagingFlag(countPages);
    std::vector<std::wstring> values;
    if (!PrepareParameters(queryId, values))
        return 0;
    for (const std::wstring& value : values) {
        SDQueryParameter parameter;
        parameter.SetValue(value);
        command.AddQueryParameter(parameter);
    }
    command.SetDocumentId(TwSelectionState::documentId);
    command.SetInstPubId(TwSelectionState::instPubId);
    // Null means the current selection, whereas an empty list that is passed in counts as given
    // and sends no item ids.
    const std::vector<ArdoItem*>& items =
        selection != nullptr ? *selection : ArdoCurrentSelection::GetInstance().GetSelection();
    std::vector<int> itemIds;
    for (const ArdoItem* item : items)
        itemIds.push_back(item->GetId());
    if (!itemIds.empty()) {
        command.SetSelectedItemIds(itemIds);
        // The first item's type is sent for the whole selection.
        command.SetItemType(items.front()->GetType());
    }
    const std::vector<int> pageIds = GetFrontPageIds();
    if (!pageIds.empty()) {
        command.SetFrontPageIds(pageIds);
        // Must follow the selection step: with front pages present, this replaces the type taken
        // from the selected items, while both id lists are sent.
        command.SetItemType(5);
    }
    ArdoServerCall call;
    if (!call.Execute(command, nullptr, true))
        return 0;
    for (int i = 0; i < command.GetObjectCount(); ++i) {
        std::unique_ptr<SOBase> object = command.GetObject(i);
        if (!object)
            continue;
        // Objects of a type without items (folders) have nothing to show.
        ArdoItem* item = ArdoItem::FromServerItem(*object, false);
        if (item == nullptr)
            continue;
        listener.ItemFound(item);
        // Ends this loop's hold on the item, so a listener must have retained it during the call
        // to keep it.
        item->Release();
    }
    // Reached only after a successful command; a cancelled or failed run returns 0 without this
    // call.
    listener.QueryDone();
    return command.GetTotalCount();
}

// Depends on an earlier PrepareParameters, which sets fFirstIsUser. With the text "12,abc" the
// result is 12; a first piece that is no number gives 0.
int ArdoQueryExecuter::GetFirstParameterUserId() const
{
    if (!fFirstIsUser || fParameterText.empty())
        return 0;
    const std::vector<std::wstring> pieces = ArdoQueryNumbers::SplitNonEmpty(fParameterText, L',');
    int userId = 0;
    return !pieces.empty() && ArdoQueryNumbers::ReadInt(pieces.front(), userId) ? userId : 0;
}
