#pragma once

// The dialog of a check-in in which the user moves the pages and the
// information entities (EIs) going back to the server on to a next workflow
// stage. It asks the server once for the objects' current stages and lists,
// in two tables, only those the user may move (privilege 104 for pages,
// 1100 for EIs, at their current stage); each row's combo box offers the
// stages the document's CE allows from the row's stage. It changes nothing
// on the server: after OK the caller reads the rows whose stage changed and
// hands them to the check-in. Main thread only.

#include "TwJuceDialogComponent.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

class ArdoBoxLayoutManager;
class ArdoPageStageData;
class ArdoEiStageData;
class ArdoValidNextStageData;
class TwStaticLineComponent;

class ArdoChangeStageDialog : public TwJuceDialogComponent, public juce::Button::Listener {
public:
    struct DataInfo {
        int32_t id = 0;
        int32_t chosenStage = 0;
        std::wstring text;  // a page's position number, an EI's name
        int32_t currentStage = 0;
    };

    class StageTableListBoxModel;

    // The row's combo box: its choice becomes the row's chosen stage.
    class StageComboBox : public juce::Component, public juce::ComboBox::Listener {
    public:
        StageComboBox(ArdoChangeStageDialog& dialog, bool pages);
        void resized() override;
        void comboBoxChanged(juce::ComboBox* box) override;

        juce::ComboBox& GetComboBox() { return fCombo; }
        void SetRow(int row) { fRow = row; }

    private:
        ArdoChangeStageDialog& fDialog;
        int fRow = -1;
        bool fPages;
        juce::ComboBox fCombo;
    };

    class StageTableListBoxModel : public juce::TableListBoxModel {
    public:
        StageTableListBoxModel(ArdoChangeStageDialog& dialog, bool pages) : fDialog(dialog), fPages(pages) {}

        // Takes the stage lists of the CE (loaded on first use).
        void SetCE(int32_t ceId);

        int getNumRows() override;
        void paintRowBackground(juce::Graphics& g, int row, int width, int height, bool selected) override;
        void paintCell(juce::Graphics& g, int row, int columnId, int width, int height, bool selected) override;
        juce::Component* refreshComponentForCell(int row, int columnId, bool selected,
                                                 juce::Component* existing) override;

        // The cell's text; empty for a row outside the list.
        std::wstring GetCellText(int row, int columnId) const;
        // The stages the combo box of a row whose chosen stage is `chosen`
        // offers, in the order shown: (id, name).
        std::vector<std::pair<int32_t, std::wstring>> GetOfferedStages(int32_t chosen) const;

    private:
        ArdoChangeStageDialog& fDialog;
        bool fPages;
        const std::map<int, std::unique_ptr<ArdoPageStageData>>* fPageStages = nullptr;
        const std::vector<ArdoEiStageData>* fEiStages = nullptr;
        const std::vector<ArdoValidNextStageData>* fNextStages = nullptr;
    };

    // The pages and EIs of the open page document with the server id.
    ArdoChangeStageDialog(int32_t documentId, const std::set<int32_t>& pageIds, const std::set<int32_t>& eiIds);
    ~ArdoChangeStageDialog() override;

    bool HasRows() const { return !fPageRows.empty() || !fEiRows.empty(); }
    // The rows whose chosen stage differs from the current one, added to
    // the map (an id already there keeps its value).
    void GetChangedPageStages(std::map<int, int>& changes) const;
    void GetChangedEIStages(std::map<int, int>& changes) const;

    std::vector<DataInfo>& GetRows(bool pages) { return pages ? fPageRows : fEiRows; }
    juce::TableListBox& GetTable(bool pages) { return pages ? *fPagesTable : *fEIsTable; }

    // Whether the user holds an object privilege at a stage within the two
    // contexts (the session's privileges unless a test replaces them; an
    // empty function goes back to them).
    using ObjectPrivilegeCheck = std::function<bool(int32_t privilege, int32_t stage, int32_t ceId, int32_t groupId)>;
    static void SetObjectPrivilegeCheck(ObjectPrivilegeCheck check);

    void paint(juce::Graphics& g) override;
    void resized() override;
    void buttonClicked(juce::Button* button) override;

private:
    void BuildRows(int32_t documentId, const std::set<int32_t>& pageIds, const std::set<int32_t>& eiIds);

    std::unique_ptr<ArdoBoxLayoutManager> fLayout;
    std::unique_ptr<juce::TextButton> fOk;
    std::unique_ptr<juce::Label> fPagesLabel;
    std::unique_ptr<juce::Label> fEIsLabel;
    std::unique_ptr<TwStaticLineComponent> fSeparator;
    std::unique_ptr<juce::TableListBox> fPagesTable;
    std::unique_ptr<juce::TableListBox> fEIsTable;
    std::unique_ptr<StageTableListBoxModel> fPagesModel;
    std::unique_ptr<StageTableListBoxModel> fEIsModel;
    std::vector<DataInfo> fPageRows;
    std::vector<DataInfo> fEiRows;
};
