#pragma once

// Watches the active selection: works out what it means editorially (the
// front document's server ids, whether the selected boxes may be edited),
// keeps that in TwSelectionState and hands the selection to the open
// palettes that show something about it.

#include "ISelectionObserver.h"

class CTwDLSelectionObserver : public ActiveSelectionObserver {
public:
    explicit CTwDLSelectionObserver(IPMUnknown* boss);
    ~CTwDLSelectionObserver() override;
    void OnSelectionChanged() override;
    void OnSelectionAttributeChanged(const ISelectionMessage* message) override;

private:
    void UpdatePanels();
};
