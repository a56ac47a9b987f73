#pragma once

// ArdoUI's answer to the host's suppressed-UI questions: the host's own
// formatting and layout widgets, drags, actions and menus are locked on
// content the user may not change (a server document whose privilege
// contexts deny it, entities that are not checked out), and some of
// ArdoUI's own actions in local-login mode or without a global privilege.
// One table binds every id to its rule; the facts the rules read are
// worked out afresh at each question.

#include "IActionComponent.h"

#include <cstdint>

// What the rules read. Deny(p): the front server document (not a read-only
// copy, with privilege contexts) denies privilege p. Locked: the front page
// document of the server has an entity that is not checked out for layout
// and content, or the user holds privilege 1124. Editable: the front
// document has a server id and is not a read-only copy.
class SuppUIFacts {
public:
    virtual ~SuppUIFacts() = default;
    virtual bool HasFrontDocument() = 0;
    // The front document has a server id (a read-only copy too).
    virtual bool HasServerId() = 0;
    virtual bool Deny(int32_t privilege) = 0;
    virtual bool Locked() = 0;
    virtual bool Editable() = 0;
    // The selected pages include one whose entity is not checked out for
    // layout and content (true without a front document).
    virtual bool PagesLocked() = 0;
    // The frame of the selected text carries an entity and the user holds
    // privilege 1121 in the document's contexts.
    virtual bool TaggedTextLocked() = 0;
    // The selection observer's last flags.
    virtual bool HasLocked() = 0;
    virtual bool Unlinked() = 0;
    // Local-login mode.
    virtual bool Local() = 0;
    // Local-login mode, or the user lacks the global privilege.
    virtual bool LocalOrDenied(int32_t privilege) = 0;
};

// The questions, in the order of the host's interface.
enum class SuppUIQuery {
    kWidgetDisabled,  // by widget id, some by the parent panel's id
    kWidgetHidden,
    kDragDrop,        // by the dragged widget's id (and its parent panel's
                      // rows first)
    kDragDropPanel,   // by the dragged widget's parent panel id
    kActionDisabled,
    kActionHidden,
    kMenuEquals,      // the menu path is the text (letter case significant)
    kMenuContains,    // the menu path holds the text
};

// The answer of the table for a numeric question (`parent` is the parent
// panel's widget id, 0 when none) or a menu path.
bool SuppUIAnswer(SuppUIQuery query, uint32_t id, uint32_t parent, SuppUIFacts& facts);
bool SuppUIMenuAnswer(const PMString& menuPath, SuppUIFacts& facts);

class SuppUISuppressedUI : public CPMUnknown<ISuppressedUI> {
public:
    explicit SuppUISuppressedUI(IPMUnknown* boss);
    bool IsWidgetDisabled(const IControlView* widget) const override;
    bool IsWidgetHidden(const IControlView* widget) const override;
    bool IsDragDropDisabled(const IPMUnknown* widget) const override;
    bool IsActionDisabled(ActionID action) const override;
    bool IsActionHidden(ActionID action) const override;
    bool IsSubMenuDisabled(const PMString& menuPath) const override;
    bool IsSubMenuHidden(const PMString& menuPath) const override;
    bool IsPlatformDialogControlSuppressed(int32_t dialogId, int32_t controlId) const override;
    void Reset() override;
};
