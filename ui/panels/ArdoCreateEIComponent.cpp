/*
 * Runs the form through which a new EI is described and leaves the values in its controls for the
 * caller. The constructor builds the controls and asks the server for the types; choosing a type
 * then reloads the schemas and renews the suggested name through ComboBoxChanged. SetContext
 * supplies the document, without which no name is suggested. Clicks and the Return and Escape keys
 * all end in buttonClicked, which closes the dialog with 1 only after Validate has passed.
 */
#include "ArdoCreateEIComponent.h"
#include "TwJuceTranslate.h"

#include "ArdoLoginData.h"
#include "ArdoServerCall.h"
#include "ArdoServerCommands.h"
#include "DLItemHelpers.h"
#include "TwMessageBox.h"
#include "TwTranslate.h"

namespace {

constexpr int kWarningIcon = 2;
// Types up to this one are the system's own and never created here.
constexpr int kLastReservedType = 100;

std::unique_ptr<juce::Label> MakeLabel(const char* name, const wchar_t* text)
{
    auto label = std::make_unique<juce::Label>(name, Translated(text));
    label->setJustificationType(juce::Justification::centredLeft);
    label->setEditable(false, false, false);
    return label;
}

}  // namespace

bool ArdoCreateEIComponent::ComboBoxNoReturnKey::keyPressed(const juce::KeyPress& key)
{
    // A key reported as unhandled travels on to the parent component, so Return reaches the
    // dialog's own keyPressed.
    if (key.isKeyCode(juce::KeyPress::returnKey))
        return false;
    return ArdoComboBox::keyPressed(key);
}

ArdoCreateEIComponent::ArdoCreateEIComponent()
{
    fNameLabel = MakeLabel("name label", L"Name:");
    fName = std::make_unique<juce::TextEditor>("new text editor");
    // Without this the editor would swallow Return and Escape, and the dialog's keyPressed would
    // not see them while the name has the focus.
    fName->setEscapeAndReturnKeysConsumed(false);
    fTypeLabel = MakeLabel("type label", L"Type:");
    fType = std::make_unique<ComboBoxNoReturnKey>("type combo");
    fSchemaLabel = MakeLabel("schema label", L"XML schema:");
    fSchema = std::make_unique<ComboBoxNoReturnKey>("schema combo");
    // Both lists in alphabetical order, whatever the server's order.
    fType->SetSorted(true);
    fSchema->SetSorted(true);
    fTemplateLabel = MakeLabel("template label", L"Is template:");
    fTemplate = std::make_unique<juce::ToggleButton>(juce::String());
    fTemplate->setName("template check");
    fOk = std::make_unique<juce::TextButton>(Translated(L"Ok"));
    fOk->setName("ok button");
    fCancel = std::make_unique<juce::TextButton>(Translated(L"Cancel"));
    fCancel->setName("cancel button");
    for (juce::Component* child : std::initializer_list<juce::Component*>{
             fNameLabel.get(), fName.get(), fTypeLabel.get(), fType.get(), fSchemaLabel.get(), fSchema.get(),
             fTemplateLabel.get(), fTemplate.get(), fOk.get(), fCancel.get()})
        addAndMakeVisible(child);
    fType->AddListener(this);
    fSchema->AddListener(this);
    fTemplate->addListener(this);
    fOk->addListener(this);
    fCancel->addListener(this);
    setSize(400, 200);

    // The types come first because the schemas are asked for by type. While no type is selected
    // the id is 0 and the schema list stays empty until ComboBoxChanged fills it.
    FillEITypes();
    fSchema->Clear(juce::dontSendNotification);
    if (GetTypeId() != 0)
        FillSchemas(GetTypeId());
}

ArdoCreateEIComponent::~ArdoCreateEIComponent()
{
    fTemplate->removeListener(this);
    fOk->removeListener(this);
    fCancel->removeListener(this);
}

void ArdoCreateEIComponent::resized()
{
    fNameLabel->setBounds(8, 16, 120, 24);
    fName->setBounds(144, 16, 180, 24);
    fTypeLabel->setBounds(8, 48, 120, 24);
    fType->setBounds(144, 48, 180, 24);
    fSchemaLabel->setBounds(8, 80, 120, 24);
    fSchema->setBounds(144, 80, 180, 24);
    fTemplateLabel->setBounds(8, 112, 120, 24);
    fTemplate->setBounds(144, 112, 180, 24);
    fOk->setBounds(144, 160, 72, 24);
    fCancel->setBounds(248, 160, 72, 24);
}

void ArdoCreateEIComponent::SetContext(const UIDRef& document, int32_t pageId, const std::wstring& pageName)
{
    // All three values are stored before the suggestion is renewed, because UpdateSuggestedName
    // reads them from the fields.
    fDocument = document;
    fPageId = pageId;
    fPageName = pageName;
    UpdateSuggestedName();
}

std::wstring ArdoCreateEIComponent::GetName() const { return fName->getText().toWideCharPointer(); }
int32_t ArdoCreateEIComponent::GetTypeId() const { return fType->GetSelectedId(); }
int32_t ArdoCreateEIComponent::GetSchemaId() const { return fSchema->GetSelectedId(); }
bool ArdoCreateEIComponent::IsTemplate() const { return fTemplate->getToggleState(); }

void ArdoCreateEIComponent::FillEITypes()
{
    // When the call fails the list stays empty, the type id stays 0 and FindFault keeps OK from
    // closing the dialog.
    SCGetEITypes command;
    ArdoServerCall call;
    if (!call.Execute(command, nullptr, true))
        return;
    // An entry that can't be read is skipped. Type 100 is left out, type 101 is listed.
    for (int i = 0; i < command.GetEITypeCount(); ++i) {
        SDEIType type;
        if (command.GetEIType(i, type) && type.GetId() > kLastReservedType)
            fType->AddItem(juce::String(type.GetName().c_str()), type.GetId());
    }
}

void ArdoCreateEIComponent::FillSchemas(int32_t typeId)
{
    // Entries are only appended here, so the caller has to clear the list first.
    SCGetSchemas command;
    command.SetEIType(typeId);
    command.SetUserId(ArdoLoginData::GetInstance().GetUserId());
    ArdoServerCall call;
    if (!call.Execute(command, nullptr, true))
        return;
    // The preselected schema is chosen only if it was really listed: with schemas 5 and 8, a
    // preselected 8 is selected, while 9 leaves the choice to the user.
    const int preselected = command.GetPreselectedSchema();
    bool listed = false;
    for (int i = 0; i < command.GetSchemaCount(); ++i) {
        SDSchema schema;
        if (!command.GetSchema(i, schema))
            continue;
        fSchema->AddItem(juce::String(schema.GetName().c_str()), schema.GetId());
        listed = listed || schema.GetId() == preselected;
    }
    if (listed)
        fSchema->SetSelectedId(preselected, juce::sendNotificationAsync);
}

void ArdoCreateEIComponent::UpdateSuggestedName()
{
    const std::wstring typed = GetName();
    // A name is replaced only while it is empty or still equals the last suggestion. Once the user
    // has changed "A" to "A1" it stays, whatever type is chosen later; emptying the field lets the
    // next change of type suggest again.
    if ((!typed.empty() && typed != fSuggestedName) || fDocument == UIDRef::gNull)
        return;
    fSuggestedName = DLMakeEiName(fDocument, fType->GetText().toWideCharPointer(), GetTypeId(), fPageId, fPageName);
    fName->setText(juce::String(fSuggestedName.c_str()), false);
}

const wchar_t* ArdoCreateEIComponent::FindFault() const
{
    if (GetName().empty())
        return L"The name can't be empty.";
    // An id of 0 means nothing is selected. Only the first fault is reported, so with both lists
    // unset the schema is named before the type.
    if (GetSchemaId() == 0)
        return L"You must select the schema.";
    if (GetTypeId() == 0)
        return L"You must select the type.";
    return nullptr;
}

bool ArdoCreateEIComponent::Validate()
{
    const wchar_t* fault = FindFault();
    if (fault != nullptr)
        TwShowMessage(kWarningIcon, Translated(L"Create EI"), Translated(fault));
    return fault == nullptr;
}

// Return and Escape, from any child that lets them through, press OK and
// Cancel (the keys the buttons answer).
bool ArdoCreateEIComponent::keyPressed(const juce::KeyPress& key)
{
    if (key.isKeyCode(juce::KeyPress::returnKey))
        fOk->triggerClick();
    else if (key.isKeyCode(juce::KeyPress::escapeKey))
        fCancel->triggerClick();
    else
        return false;
    return true;
}

void ArdoCreateEIComponent::buttonClicked(juce::Button* button)
{
    // The template check box reports here too and matches neither branch; its state is read later
    // by IsTemplate. A failed Validate leaves the dialog open with its entries.
    if (button == fCancel.get())
        EndDialog(0);
    else if (button == fOk.get() && Validate())
        EndDialog(1);
}

void ArdoCreateEIComponent::ComboBoxChanged(ArdoComboBox* box)
{
    // The schema box shares this listener. Acting on its changes would clear the list the user has
    // just chosen from.
    if (box != fType.get())
        return;
    fSchema->Clear(juce::sendNotificationAsync);
    if (GetTypeId() != 0)
        FillSchemas(GetTypeId());
    UpdateSuggestedName();
}
