#pragma once

// ArdoUI's menu actions (0x186200 + n) and its action component: one table
// gives each action its menu entry, the rule by which its state is set
// before a menu shows, and what choosing it does. The host's action 6164
// (apply a master to pages) reaches the component through the action
// filter, which hands it on to the host's own component.

#include "IActionComponent.h"
#include "PluginUIResources.h"
#include "UIDRef.h"

#include <cstdint>
#include <functional>
#include <map>
#include <vector>

// How an action's state is set. "Unchanged" keeps the state the host
// passed in; LL is local-login mode, K the server's kill of the user, T
// the kind of the context document (1 page document, 9 styles document,
// 0 none), L and C a page document holding entities checked out for layout
// or content (of the front document, or of any open one).
enum class DLActionRule {
    kUnchanged,            // always unchanged
    kCheckInLayout,        // LL or K: 0; T≠1: unchanged; else L(front)
    kCheckInContent,       // LL or K: 0; T≠1: unchanged; else C(front)
    kCheckInBoth,          // LL or K: 0; T=1: L and C (front); T=9: 1; else unchanged
    kUndoCheckOut,         // LL or K: 0; T=9: 1; T=1: L or C, a stored version, no read-only copy
    kTagMarks,             // LL or K: 0; else 1, the item named after the tag marks' state
    kPageDocument,         // LL or K: 0; else T=1
    kPageDocumentOrKeep,   // LL or K: 0; T≠1: unchanged; else 1
    kToggle,               // LL or K: 0; else checked when on
    kToggleAlways,         // checked when on, always enabled
    kDamImport,            // LL or K: 0; T=3: 1; T=1: C(front); else unchanged
    kUnlessLocalOrKilled,  // LL or K: 0; else 1
    kPresets,              // LL or K: 0; else privilege 620
    kLocalLogin,           // LL, no local user and not K
    kLocalLogout,          // LL, a local user and not K
    kCreateEntity,         // LL or K: 0; else T=1 and the creation test
    kAutotag,              // LL, server preference 50 or K: 0; else T=1
    kAlways,               // always 1
    kImportStyles,         // LL or K: 0; T≠0: 0; else privilege 1083
    kRevisionUrl,          // T≠1 or K: 0; else 1 (local-login mode not tested)
    kInsertionPoint,       // LL or K: 0; else T=1, the pointer tool, a current entity
    kRemoveFromEntity,     // LL or K: 0; else privilege 1133 and T=1
    kAllDocuments,         // LL or K: 0; else L(any) or C(any)
};

// What the rules read, gathered once per update.
struct DLActionInputs {
    bool killed = false;
    bool localLogin = false;
    int32_t contextType = 0;
    bool layoutFront = false;
    bool contentFront = false;
    bool layoutAny = false;
    bool contentAny = false;
    // The front document has a stored version and is not a read-only copy.
    bool frontVersionedAndLinked = false;
    bool localUserLoggedIn = false;
    bool autotagOff = false;  // server preference 50
    bool pointerToolActive = false;
    bool hasCurrentEntity = false;  // of the context document
    bool entityCreationAllowed = false;
    std::function<bool(int32_t privilege)> hasPrivilege;
    // The display preference that the toggle action `n` flips.
    std::function<bool(uint32_t n)> preferenceOn;
};

struct DLActionContext;

// One row of the action table. An action of no menu path has no menu
// entry. The host starts an action of custom enabling disabled, so that
// only its rule enables it; it keeps one that needs a document disabled
// while none is open.
struct DLActionEntry {
    uint32_t n;           // the action is 0x186200 + n
    const char* item;     // the menu item's text
    const char* menuPath;
    DLActionRule rule;
    void (*run)(const DLActionContext& context);
    uint32_t enabling = kCustomEnabling;  // the host's flags (PluginUIResources.h)
};

// The table, in menu order.
const DLActionEntry* DLActionsBegin();
const DLActionEntry* DLActionsEnd();
// The row of the action, null for none.
const DLActionEntry* DLFindAction(ActionID action);

// The state the rule gives (0 disabled, 1 enabled, 3 enabled and checked),
// `hostState` where the rule keeps it.
int16_t DLActionState(const DLActionEntry& entry, const DLActionInputs& inputs, int16_t hostState);

// The string key of the tag-marks item's name while tag marks are on or off.
const char* DLTagMarksItemKey(bool tagMarksOn);
// The text of one of ArdoUI's string keys, translated (the key itself when
// it is none of the plug-in's).
PMString DLStringKeyText(const char* key);

// The pages of the document the user selected, as the host lists them (with
// `currentPageWhenNone`, the page its view shows when none is selected).
std::vector<UID> DLSelectedPages(const UIDRef& document, bool currentPageWhenNone);

// The current entity of each document, by the document's server id.
std::map<int32_t, int32_t>& DLCurrentEntities();

class DLActionComponent : public CActionComponent {
public:
    explicit DLActionComponent(IPMUnknown* boss);
    void UpdateActionStates(IActiveContext* context, IActionStateList* list, GSysPoint mousePoint,
                            IPMUnknown* widget) override;
    void DoAction(IActiveContext* context, ActionID action, GSysPoint mousePoint, IPMUnknown* widget) override;
};
