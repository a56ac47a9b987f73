#pragma once

// One action of the editorial server (from SDAction), held by value in the
// global data cache's list of actions.

#include <map>
#include <string>
#include <utility>

struct ArdoActionData {
    int id = 0;
    std::wstring firstText;
    std::wstring secondText;
    int value = 0;
    // The action's page stage per CE: CE id → (CE id, page stage id); a
    // later relation of the same CE replaces an earlier one.
    std::map<int, std::pair<int, int>> pageStages;
};
