#pragma once

// The tag marks on spreads: while the host draws a spread on screen, the
// draw-event handler (implementation 0x186211, found through its service
// provider 0x186210) frames in red each page whose information entity is
// open for editing ("red page"), and draws the spread's annotation layer
// and autotag layer, each as the tag-display preferences say. Nothing is
// drawn while printing or writing PDF, and the host's own drawing always
// goes on.

#include "IDrwEvtHandler.h"
#include "IK2ServiceRegistry.h"

#include <vector>

class DLDrawEHSrvc final : public CServiceProvider {
public:
    explicit DLDrawEHSrvc(IPMUnknown* boss) : CServiceProvider(boss) {}
    void GetName(PMString* name) override;
    ServiceID GetServiceID() override { return kDrawEventService; }
};

class DLDrawEvtHandler final : public CPMUnknown<IDrwEvtHandler> {
public:
    explicit DLDrawEvtHandler(IPMUnknown* boss);

    // Registers for every event of the table, in its order, at priority 1.
    void Register(IDrwEvtDispatcher* dispatcher) override;
    void UnRegister(IDrwEvtDispatcher* dispatcher) override;
    // Draws at the end of a page (red page) and the end of a spread (the
    // layers); always false.
    bool HandleDrawEvent(ClassID eventId, void* eventData) override;

    struct Event {
        ClassID id;
        const char* name;
    };
    // The events the handler registers for, in their order.
    static const std::vector<Event>& Events();

private:
    static void DrawRedPage(const DrawEventData& data);
    static void DrawAnnotationLayer(const DrawEventData& data);
    static void DrawAutotagLayer(const DrawEventData& data);

    std::vector<Event> fEvents;
};
