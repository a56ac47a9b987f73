#pragma once

// A plug-in's user-interface resources: its menu actions, its tools, its
// panels and its dialogs. A plug-in lists them once, like its boss classes
// (PluginUIResourcesRegistration at namespace scope); the host reads them for
// the plug-ins it has loaded.

#include "HostUIIDs.h"

#include <cstdint>
#include <string>
#include <vector>

// How the host sets an action's state before the action's component sees
// it (the flags of the action's definition): enabled by default; with
// kCustomEnabling disabled, so that only the component enables it; with
// kDisableIfNoFrontDocument disabled while no document is open, whatever
// the component says.
inline constexpr uint32_t kEnabledByDefault = 0;
inline constexpr uint32_t kCustomEnabling = 1u << 0;
inline constexpr uint32_t kDisableIfNoFrontDocument = 1u << 1;

// A menu action: its id, the class carrying its action component, the
// item's text, the menu path ("Main:&Ardo"), the position in that menu and
// how the host enables it (the flags above).
struct ActionDefinition {
    ActionID id;
    ClassID component;
    std::string name;
    std::string menuPath;
    double position = 0;
    uint32_t enabling = kEnabledByDefault;
};

// A tool of the tool box: the class carrying its ITool.
struct ToolDefinition {
    ClassID toolClass;
};

// A panel or a dialog: its widget and class, the one view it holds (widget
// and class), its name or title and its size in pixels.
struct PanelDefinition {
    WidgetID widget;
    ClassID panelClass;
    WidgetID viewWidget;
    ClassID viewClass;
    std::string name;
    int32_t width = 200;
    int32_t height = 300;
};

struct PluginUIResources {
    PluginID pluginId;
    std::vector<ActionDefinition> actions;
    std::vector<ToolDefinition> tools;
    std::vector<PanelDefinition> panels;
    std::vector<PanelDefinition> dialogs;
};

// Lists the resources with the host while the module is loaded.
class PluginUIResourcesRegistration {
public:
    explicit PluginUIResourcesRegistration(const PluginUIResources& (*resources)());
    ~PluginUIResourcesRegistration();
    PluginUIResourcesRegistration(const PluginUIResourcesRegistration&) = delete;
    PluginUIResourcesRegistration& operator=(const PluginUIResourcesRegistration&) = delete;

private:
    const PluginUIResources& (*fResources)();
};
