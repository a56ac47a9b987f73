#pragma once

// The content of the DAM panel: a selector of the server's stored binary
// queries, a choice between a list and thumbnails, the binaries the chosen
// query finds (a page at a time, with a page navigator under them) and an
// "Import" button. It follows the server's updates of binaries and keeps
// its display mode and column layout per user on the server.

#include "ArdoDisplayStatusManager.h"
#include "ArdoItemContainer.h"
#include "ArdoPaginatorComponent.h"
#include "ArdoQueryExecuter.h"
#include "QuerySelectorComp.h"
#include "TwPostInit.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <string>
#include <vector>

class ArdoItem;

// The binaries a query found, in rows (table mode, 0) or in large cells
// (thumbnail mode, 1). The list holds a reference on each item it shows.
class TwDAMBinariesList : public juce::Component, public juce::TableListBoxModel, public ArdoQueryExecuterListener {
public:
    static constexpr int kBinaryType = 16;

    TwDAMBinariesList();
    ~TwDAMBinariesList() override;

    // Runs the query into the list; the number of pages of the answer.
    int RunQuery(int queryId, int page, bool countPages, const std::vector<ArdoItem*>* selection);
    int RunQueryPage(int page, bool countPages, const std::vector<ArdoItem*>* selection);
    // The last query again, reselecting the given items that it lists.
    int RerunQuery(const std::vector<ArdoItem*>* selection);

    void GetSelectedItems(std::vector<ArdoItem*>& items) const;
    bool ContainsAll(const std::vector<ArdoItem*>& items) const;
    // Skips an item already listed (same id and type).
    void AddItem(ArdoItem* item);
    void RemoveItem(ArdoItem* item);
    void RefreshContent();
    const std::vector<ArdoItem*>& GetItems() const { return fItems; }

    // 0 table, 1 thumbnails.
    void SetDisplayMode(int mode);
    int GetDisplayMode() const { return fMode; }
    void SetDisplayModeValue(bool value) { fModeValue = value; }
    // The list's own display state (its column layout), and back.
    std::wstring GetStatus() const;
    void SetStatus(const std::wstring& status);
    // The column layout as a child element of the panel's state, and back.
    void SaveLayout(juce::XmlElement& parent) const;
    void RestoreLayout(const juce::XmlElement& parent);

    juce::TableListBox& GetTable() { return fTable; }

    int getNumRows() override;
    void paintRowBackground(juce::Graphics& g, int row, int width, int height, bool selected) override;
    void paintCell(juce::Graphics& g, int row, int column, int width, int height, bool selected) override;
    void resized() override;

    void ItemFound(ArdoItem* item) override;

private:
    void Clear();
    void Select(const std::vector<ArdoItem*>* selection);

    juce::TableListBox fTable;
    std::vector<ArdoItem*> fItems;
    int fQueryId = 0;
    int fPage = 0;
    int fMode = 0;
    bool fModeValue = false;
    std::wstring fParameters;
};

class TwDAMMainComp : public juce::Component,
                      public juce::Button::Listener,
                      public juce::ComboBox::Listener,
                      public QuerySelectorCompListener,
                      public TwPostInit,
                      public ArdoPaginatorListener,
                      public ArdoComponentStatus,
                      public ArdoItemContainer {
public:
    TwDAMMainComp(int ignored, juce::Component* owner);
    ~TwDAMMainComp() override;

    void GetSelectedItems(std::vector<ArdoItem*>& items) const;
    bool IsMouseOverItem() const;
    void FillQueryList();

    void buttonClicked(juce::Button* button) override;
    void comboBoxChanged(juce::ComboBox* combo) override;
    void QueryChosen(int queryId) override;
    void RefreshClicked(juce::ModifierKeys modifiers) override;
    void PageChanged(int page) override;
    void PostInit() override;
    void ItemsModified(const std::vector<ArdoItem*>& items) override;
    void ItemsAdded(const std::vector<ArdoItem*>& items) override;
    void ItemsDeleted(const std::vector<ArdoItem*>& items) override;
    std::wstring GetStatus() override;
    void SetStatus(const std::wstring& status) override;
    void resized() override;

    QuerySelectorComp& GetQuerySelector() { return *fQueries; }
    juce::ComboBox& GetDisplayModeBox() { return *fDisplayMode; }
    juce::TextButton& GetImportButton() { return *fImport; }
    ArdoPaginatorComponent& GetPaginator() { return *fPaginator; }
    TwDAMBinariesList& GetList() { return *fList; }
    const std::wstring& GetSavedListStatus() const { return fSavedListStatus; }

private:
    void SwitchList(int mode);

    std::unique_ptr<QuerySelectorComp> fQueries;
    std::unique_ptr<juce::ComboBox> fDisplayMode;
    std::unique_ptr<juce::TextButton> fImport;
    std::unique_ptr<ArdoPaginatorComponent> fPaginator;
    std::unique_ptr<TwDAMBinariesList> fList;
    int fQueryId = 0;
    std::wstring fSavedListStatus;
    std::vector<ArdoItem*> fRememberedSelection;  // held
};

// The bounds of the content's children for its size: query selector,
// display-mode box, list, Import button, page navigator.
struct TwDAMMainLayout {
    juce::Rectangle<int> querySelector, displayMode, list, importButton, paginator;
};
TwDAMMainLayout TwDAMMainCompLayout(int width, int height);
