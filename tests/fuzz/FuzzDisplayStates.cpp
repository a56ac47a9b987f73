// Display states as the server gives them back (the text of a string
// element of its reply, as the SOAP runtime reads it), each handed to the
// component that saved it: an item list, the items view with its tabs, the
// object filter, the object property component and the DAM panel (the
// input's first byte chooses). Whatever the text, the component takes it
// and writes its state again; what it writes back, it reads back to the
// same text. The server refuses at once (a state may make a component ask
// it for something).

#include "ArdoItemsView.h"
#include "ArdoObjectFilterComponent.h"
#include "ArdoObjectPropertyComponent.h"
#include "FuzzContent.h"
#include "FuzzSoapWire.h"
#include "FuzzSupport.h"
#include "TwDAMMainComp.h"
#include "TwItemsList.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdio>
#include <memory>
#include <string>

namespace {

struct Components {
    juce::ScopedJuceInitialiser_GUI gui;
    TwItemsList list{6, 0, 0};
    ArdoItemsView view;
    TwItemsList filtered{6, 0, 0};
    ArdoObjectFilterComponent filter{filtered};
    ArdoObjectPropertyComponent properties{nullptr};
    TwDAMMainComp dam{0, nullptr};

    Components()
    {
        list.setSize(400, 300);
        view.setSize(400, 300);
        view.EnsureListTab(6, 0, 0);
        view.EnsureListTab(5, 0, 0);
        filter.setSize(300, 400);
        properties.setSize(300, 600);
        dam.setSize(600, 400);
    }

    ArdoComponentStatus& Chosen(uint8_t choice)
    {
        ArdoComponentStatus* const all[] = {&list, &view, &filter, &properties, &dam};
        return *all[choice % 5];
    }
};

Components& TheComponents()
{
    static Components* components = new Components;  // kept to the end: JUCE's statics go first
    return *components;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    ardofuzz::InitContent();
    Components& components = TheComponents();
    ardofuzz::Input input(data, size);
    ArdoComponentStatus& component = components.Chosen(input.Byte());
    std::wstring text;
    if (!ardofuzz::ReceivedText(input.Rest(), text))
        return 0;
    component.SetStatus(text);
    const std::wstring written = component.GetStatus();
    component.SetStatus(written);
    if (component.GetStatus() != written) {
        std::fprintf(stderr, "a display state that does not read back\n");
        std::abort();
    }
    return 0;
}
