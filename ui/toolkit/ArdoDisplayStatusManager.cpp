/*
 * Loads and saves one text per component as a user preference, and builds the '/'-joined
 * component-ID key it is filed under. LoadStatus and SaveStatus work on the component passed to
 * them and do not consult the registered set, so registering alone transfers nothing. Both ask for
 * the key at that moment, so a component must sit under the same parents when it saves as when it
 * loaded.
 */
#include "ArdoDisplayStatusManager.h"

#include "ArdoRecords.h"
#include "ArdoServerCall.h"
#include "ArdoServerCommands.h"

std::wstring ArdoComponentStatus::GetStatusKey() const
{
    juce::String key = fComponent.getComponentID();
    // Each non-empty ancestor ID goes in front: "List" inside "Panel" inside a window without an
    // ID gives "Panel/List".
    for (const juce::Component* ancestor = fComponent.getParentComponent(); ancestor != nullptr;
         ancestor = ancestor->getParentComponent())
        if (const juce::String id = ancestor->getComponentID(); id.isNotEmpty())
            key = id + "/" + key;
    return key.toWideCharPointer();
}

std::wstring ArdoStatusKeyUnder(const juce::Component& component, const juce::Component* parent)
{
    std::wstring key = component.getComponentID().toWideCharPointer();
    // A given parent replaces the real one as the start of the walk.
    for (const juce::Component* c = parent != nullptr ? parent : component.getParentComponent(); c != nullptr;
         c = c->getParentComponent())
        if (c->getComponentID().isNotEmpty())
            key = std::wstring(c->getComponentID().toWideCharPointer()) + L"/" + key;
    return key;
}

ArdoDisplayStatusManager& ArdoDisplayStatusManager::GetInstance()
{
    static ArdoDisplayStatusManager instance;
    return instance;
}

ArdoDisplayStatusManager::~ArdoDisplayStatusManager() = default;

void ArdoDisplayStatusManager::AddComponent(ArdoComponentStatus* status)
{
    if (status != nullptr)
        fComponents.insert(status);
}

void ArdoDisplayStatusManager::RemoveComponent(ArdoComponentStatus* status) { fComponents.erase(status); }

void ArdoDisplayStatusManager::LoadStatus(ArdoComponentStatus* status)
{
    if (fDisabled != 0 || status == nullptr)
        return;
    ArdoServerCall call;
    SCGetUserPref command;
    SDUserPref preference;
    preference.SetType(kPreferenceType);
    preference.SetKey(status->GetStatusKey());
    command.AddUserPref(preference);
    // After a failed call SetStatus is not reached, so the component keeps its present state.
    if (call.Execute(command, nullptr, true))
        status->SetStatus(command.GetStringPref(preference));
}

void ArdoDisplayStatusManager::SaveStatus(ArdoComponentStatus* status)
{
    if (fDisabled != 0 || fSavingHeld || status == nullptr)
        return;
    ArdoServerCall call;
    SCSetUserPref command;
    command.AddTextPref(kPreferenceType, status->GetStatusKey(), status->GetStatus());
    call.Execute(command, nullptr, true);
}
