/*
 * Edits a set of list entries kept as a comma-joined string of ids. A click on the button runs
 * Choose, which opens a dialog with the property's ids ticked, takes the result through Hold and
 * writes it to the property before telling the listeners. Hold keeps the string and the displayed
 * texts in step, while fHeld compared with fAccepted tells whether the value has changed. The
 * parsing of ids is shared by the dialog and the display text.
 */
#include "ArdoMultiListPropertyComponent.h"
#include "TwJuceTranslate.h"

#include "TwModalDialog.h"
#include "TwTranslate.h"

#include <boost/algorithm/string/classification.hpp>
#include <boost/algorithm/string/split.hpp>

#include <locale>
#include <sstream>

std::vector<int> ArdoMultiListIds(const std::wstring& value)
{
    std::vector<std::wstring> fields;
    boost::split(fields, value, boost::is_any_of(L","));
    std::vector<int> ids;
    for (const std::wstring& field : fields) {
        std::wistringstream stream(field);
        stream.imbue(std::locale::classic());
        int id = 0;
        // A piece counts only if a number can be read and nothing but white space follows it: "3,
        // 7 ,7a,,12" gives 3, 7 and 12. A number too large for int fails the read and is skipped
        // too. Duplicates are kept.
        if (!(stream >> id))
            continue;
        stream >> std::ws;
        if (stream.eof())
            ids.push_back(id);
    }
    return ids;
}

std::wstring ArdoMultiListDisplayText(int listId, const std::wstring& value)
{
    const ArdoPropertyChoices entries = ArdoAuxDataListChoices(listId);
    std::wstring text;
    // The order comes from the value, not from the list: with the entries 3 = Red and 7 = Blue,
    // "7,3,99" gives "Blue,Red", as 99 names no entry.
    for (const int id : ArdoMultiListIds(value))
        for (const ArdoPropertyChoice& entry : entries)
            if (entry.id == id) {
                if (!text.empty())
                    text += L",";
                text += entry.text;
                break;
            }
    return text;
}

// The dialog ----------------------------------------------------------------

InternalMultiListDialog::InternalMultiListDialog(int listId, const std::wstring& value)
    : fCancel(Translated(L"Cancel")), fOk(Translated(L"Ok")), fSelectAll(Translated(L"Select All")),
      fDeselectAll(Translated(L"Deselect All")), fModel(std::make_unique<ArdoCheckListBoxModel>(this)),
      fList("lbMultiList", fModel.get())
{
    for (juce::TextButton* button : {&fSelectAll, &fDeselectAll, &fOk, &fCancel}) {
        addAndMakeVisible(*button);
        button->addListener(this);
    }
    fList.setOutlineThickness(1);
    addAndMakeVisible(fList);
    for (const ArdoPropertyChoice& entry : ArdoAuxDataListChoices(listId))
        fModel->AddItem(entry.text, entry.id);  // leaves out empty texts and the id 0
    // The rows must exist before they can be ticked. An id without a row is lost on "Ok", which
    // collects ids from the rows alone.
    for (const int id : ArdoMultiListIds(value))
        fModel->SetCheckedByKeys(true, id, 0);
    fList.updateContent();
    setSize(395, 285);
}

InternalMultiListDialog::~InternalMultiListDialog()
{
    fList.setModel(nullptr);
}

void InternalMultiListDialog::resized()
{
    const int width = getWidth(), height = getHeight();
    fSelectAll.setBounds(8, height - 30, 85, 25);
    fDeselectAll.setBounds(101, height - 30, 85, 25);
    fCancel.setBounds(width - 93, height - 30, 85, 25);
    fOk.setBounds(width - 186, height - 30, 85, 25);
    fList.setBounds(8, 8, width - 16, height - 46);
}

void InternalMultiListDialog::CheckAll(bool checked)
{
    for (int row = 0; row < fModel->getNumRows(); ++row)
        fModel->SetItemChecked(row, checked);
    fList.updateContent();
    fList.repaint();
}

void InternalMultiListDialog::buttonClicked(juce::Button* button)
{
    if (GetDialogManager() == nullptr)
        return;
    if (button == &fSelectAll || button == &fDeselectAll) {
        CheckAll(button == &fSelectAll);
    } else if (button == &fCancel) {
        EndDialog(0);
    } else if (button == &fOk) {
        // The result is built in row order, whatever order the old value had: "12,3" with the rows
        // 3, 7, 12 and no change of ticks comes back as "3,12". With nothing ticked it is an empty
        // string, and the dialog still ends with 1.
        fResult.clear();
        for (int row = 0; row < fModel->getNumRows(); ++row) {
            int id = 0;
            if (!fModel->GetItemChecked(row, &id))
                continue;
            if (!fResult.empty())
                fResult += L",";
            fResult += std::to_wstring(id);
        }
        EndDialog(1);
    }
}

// The editor ----------------------------------------------------------------

ArdoMultiListPropertyComponent::InternalWrapperComponent::InternalWrapperComponent(
    ArdoMultiListPropertyComponent& owner, bool filterMode)
    : fOwner(owner)
{
    fField.setReadOnly(true);
    fField.setEnabled(owner.GetProperty().IsEditable());
    // The owner's base class is already constructed when this member is, so its property can be
    // read here. Starting with both strings equal makes IsModified false.
    fHeld = fAccepted = owner.GetProperty().GetTextValue();
    addAndMakeVisible(fField);
    addAndMakeVisible(fChoose);
    fChoose.addListener(this);
    if (filterMode)
        MakeOperatorChooser(kArdoFilterText, &fField, nullptr);
    fChoose.toFront(false);
}

void ArdoMultiListPropertyComponent::InternalWrapperComponent::resized()
{
    const int width = getWidth(), height = getHeight();
    fField.setBounds(0, 0, width - 20, height);
    fChoose.setBounds(width - 20, 0, 20, height);
    if (GetOperatorChooser() != nullptr)
        GetOperatorChooser()->LayOut();
}

void ArdoMultiListPropertyComponent::InternalWrapperComponent::buttonClicked(juce::Button*)
{
    fOwner.Choose();
}

ArdoMultiListPropertyComponent::ArdoMultiListPropertyComponent(const ArdoProperty& property, bool filterMode)
    : ArdoPropertyComponent(property, kLabelRowHeight), fWrapper(*this, filterMode)
{
    fWrapper.fField.setText(ArdoMultiListDisplayText(fProperty.GetListId(), fWrapper.fHeld).c_str(), false);
    AddWrapper(fWrapper);
}

void ArdoMultiListPropertyComponent::Hold(const std::wstring& value)
{
    fWrapper.fHeld = value;
    fWrapper.fField.setText(ArdoMultiListDisplayText(fProperty.GetListId(), value).c_str(), false);
}

void ArdoMultiListPropertyComponent::Choose()
{
    InternalMultiListDialog dialog(fProperty.GetListId(), fProperty.GetTextValue());
    if (TwRunModalDialog(&dialog, fProperty.GetLabel(), false) != 1)
        return;
    // fAccepted is left alone, so a choice that differs from it counts as modified until
    // AcceptValue or RevertValue is called.
    Hold(dialog.GetResult());
    fProperty.SetTextValue(fWrapper.fHeld);
    NotifyChanged();
}

void ArdoMultiListPropertyComponent::StoreValue() { fProperty.SetTextValue(fWrapper.fHeld); }

bool ArdoMultiListPropertyComponent::IsModified() { return fWrapper.fHeld != fWrapper.fAccepted; }

void ArdoMultiListPropertyComponent::AcceptValue() { fWrapper.fAccepted = fWrapper.fHeld; }

// Only the held value and the field go back; the property follows when StoreValue is called.
void ArdoMultiListPropertyComponent::RevertValue() { Hold(fWrapper.fAccepted); }

void ArdoMultiListPropertyComponent::SetValueText(const std::wstring& value, const std::wstring&)
{
    // A value set from code is accepted at once, and the listeners are not told. The second value
    // is ignored.
    Hold(value);
    fProperty.SetTextValue(value);
    AcceptValue();
}
