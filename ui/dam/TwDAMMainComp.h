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
#include "TwItemsList.h"
#include "TwPostInit.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <string>
#include <vector>

class ArdoItem;

class TwDAMMainComp : public juce::Component,
                      public juce::Button::Listener,
                      public juce::ComboBox::Listener,
                      public QuerySelectorCompListener,
                      public TwItemsList::TwItemsListListener,
                      public TwPostInit,
                      public ArdoPaginatorListener,
                      public ArdoComponentStatus,
                      public ArdoItemContainer {
public:
    static constexpr int kBinaryType = 16;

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
    TwItemsList& GetList() { return *fList; }
    const std::wstring& GetSavedListStatus() const { return fSavedListStatus; }

private:
    void SwitchList(int mode);

    std::unique_ptr<QuerySelectorComp> fQueries;
    std::unique_ptr<juce::ComboBox> fDisplayMode;
    std::unique_ptr<juce::TextButton> fImport;
    std::unique_ptr<ArdoPaginatorComponent> fPaginator;
    std::unique_ptr<TwItemsList> fList;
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
