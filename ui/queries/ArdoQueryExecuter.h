#pragma once
// Runs the stored queries of the editorial server for one piece of work:
// fills a query list, or prepares a query's parameter values (asking them
// in the parameters dialog unless a parameter text from an earlier run is
// given) and runs it with the user's working context (the selected items,
// the front document's pages and ids, the page of results wanted); each
// object found reaches the listener as an item, then the run's end.
#include "ArdoQuery.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

class ArdoItem;

class ArdoQueryExecuterListener {
public:
    // The item is held for the call only; a listener that keeps it retains it.
    virtual void ItemFound(ArdoItem* item) = 0;
    virtual void QueryDone() {}

protected:
    ~ArdoQueryExecuterListener() = default;
};

// Query names with their ids, ordered by name ignoring case.
class ArdoQuerySorter {
public:
    using Entry = std::pair<std::wstring, int>;
    virtual ~ArdoQuerySorter() = default;
    void Add(const std::wstring& name, int id) { fEntries.emplace_back(name, id); }
    void Sort();
    const std::vector<Entry>& GetEntries() const { return fEntries; }

private:
    std::vector<Entry> fEntries;
};

class ArdoQueryExecuter {
public:
    explicit ArdoQueryExecuter(int userId);
    virtual ~ArdoQueryExecuter();
    ArdoQueryExecuter(const ArdoQueryExecuter&) = delete;
    ArdoQueryExecuter& operator=(const ArdoQueryExecuter&) = delete;

    void SetParameterText(const std::wstring& text) { fParameterText = text; }
    std::wstring GetParameterText() const { return fParameterText; }

    // Fills the box with the stored queries of the object types, sorted by
    // name, keeping the selected query when it is still listed (nobody is
    // told); `definitions`, when given, gets each listed query.
    void FillQueryCombo(juce::ComboBox& box, const std::vector<int>& objectTypes,
                        std::map<int, ArdoQueryDefinition>* definitions = nullptr);
    // The user id, then the parameter values; false when the dialog was
    // cancelled.
    bool PrepareParameters(int queryId, std::vector<std::wstring>& values);
    // Runs the query; the number of pages of the result, 0 when nothing was
    // run or the command failed. `selection`, when given, stands for the
    // current selection. The front document's ids are those the selection
    // observer last recorded (TwSelectionState).
    int Execute(int queryId, ArdoQueryExecuterListener& listener, int page, bool countPages,
                const std::vector<ArdoItem*>* selection = nullptr);

    bool UsesCurrentSelection() const { return fUsesSelection; }
    int GetQueryObjectType() const { return fObjectType; }
    const std::vector<ArdoQueryParameter*>& GetParameters() const { return fParameterPointers; }
    int GetFirstParameterUserId() const;

    // The server ids of the front document's pages: those of the entities
    // being edited first, then, for a server document, all in page order.
    static std::vector<int> GetFrontPageIds();

private:
    int fUserId;
    std::wstring fParameterText;
    bool fFirstIsUser = false;
    int fObjectType = 0;
    bool fUsesSelection = false;
    std::vector<std::unique_ptr<ArdoQueryParameter>> fParameters;
    std::vector<ArdoQueryParameter*> fParameterPointers;
};
