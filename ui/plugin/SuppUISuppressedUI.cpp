/*
 * Decides whether a host widget, drag, action or menu is suppressed, by looking the question up in
 * a static table. Most interface methods build a HostFacts, which attaches to the front document,
 * and pass it with the id or menu path to SuppUIAnswer or SuppUIMenuAnswer. These pick the first
 * matching row and let Apply turn its rule into a yes or no by asking the facts. True means
 * suppressed, and a question without a row is answered false. Since the facts live for one
 * question, nothing has to be invalidated when the document or login changes.
 */
#include "SuppUISuppressedUI.h"

#include "ArdoLoginData.h"
#include "ArdoPrivileges.h"
#include "DLActionComponent.h"
#include "DLDocument.h"
#include "DLPage.h"
#include "DLPageItem.h"
#include "HostUtils.h"
#include "IClipboard.h"
#include "IControlView.h"
#include "ILayout.h"
#include "ILayoutUtils.h"
#include "ITwDLTextSuite.h"
#include "ImplementationRegistry.h"
#include "InterfacePtr.h"
#include "TwSelectionState.h"
#include "TwUIIDs.h"

#include <optional>
#include <string>
#include <vector>

namespace {

// Names the test a row runs; Apply maps each kind to its question to the facts, so a new kind
// needs a case there.
enum class Kind {
    kNever,
    kAlways,
    kDeny,
    kLocked,
    kEditable,           // false without a front document, else Editable
    kNoDocumentOrEditable,  // true without a front document, else Editable
    kServerDocument,
    kPagesLocked,
    kTaggedTextLocked,
    kHasLocked,
    kUnlinked,
    kLocal,
    kLocalOrDenied,
};

// The privilege is read for kDeny and kLocalOrDenied only; the other kinds leave it 0.
struct Rule {
    Kind kind;
    int32_t privilege = 0;
};

constexpr Rule Deny(int32_t privilege) { return {Kind::kDeny, privilege}; }
constexpr Rule LocalOrDenied(int32_t privilege) { return {Kind::kLocalOrDenied, privilege}; }
constexpr Rule kLockedRule{Kind::kLocked};

// A range of ids with both ends included; a single id has first equal to last.
struct Ids {
    uint32_t first;
    uint32_t last;
    // The implicit conversion lets a row mix single ids and ranges, so the braces matter. The ids
    // {1538, 1540} are two single ids and leave 1539 out, while the inner pair in {{8455, 8458},
    // 8490} is a range that takes in 8456 and 8457.
    Ids(uint32_t id) : first(id), last(id) {}  // NOLINT: one id reads as itself
    Ids(uint32_t from, uint32_t to) : first(from), last(to) {}
};

// One row: the question, the ids it covers (or the menu text), the parent
// panels it is limited to (any when empty) and the rule.
struct Row {
    // Numeric rows fill the ids and leave the text null; menu rows fill the text and leave the ids
    // empty. That keeps the two lookups apart.
    SuppUIQuery query;
    std::vector<Ids> ids;
    std::vector<uint32_t> parents;
    const char* text;
    Rule rule;
};

// Ids of the plug-in's own actions, as an offset from one base: Own(0x27) is 0x186227.
constexpr uint32_t Own(uint32_t n) { return 0x186200 + n; }

using Q = SuppUIQuery;

// The whole table, searched in order: the first row that covers the
// question answers it; none answers false.
const std::vector<Row>& Table()
{
    // Built on the first call and kept, so the row pointers FindRow hands out stay valid. The same
    // widget id may appear under different parents: disabling widget 1538 follows privilege 55 in
    // panel 8513 and privilege 56 in panel 16534, and in a panel no row names it is left alone.
    static const std::vector<Row> rows{
        // Widgets, first question.
        {Q::kWidgetDisabled, {1538, 1540}, {8513, 23506, 23514}, nullptr, Deny(55)},
        {Q::kWidgetDisabled, {1538, 1540}, {16534}, nullptr, Deny(56)},
        {Q::kWidgetDisabled, {6203, 6204}, {}, nullptr, kLockedRule},
        {Q::kWidgetDisabled, {{8455, 8458}, 8490, 8491, 8559, 8560}, {}, nullptr, Deny(55)},
        {Q::kWidgetDisabled, {11035, 16395, 16396, 16435, 16508, 16509, 16516, 16519, 16520}, {}, nullptr, Deny(56)},
        {Q::kWidgetDisabled, {18446}, {}, nullptr, {Kind::kUnlinked}},
        {Q::kWidgetDisabled, {26901, 27162, 70913}, {}, nullptr, Deny(54)},
        {Q::kWidgetDisabled, {42315}, {}, nullptr, {Kind::kNoDocumentOrEditable}},
        // Widgets, second question.
        {Q::kWidgetHidden, {1538, 1540}, {8513, 23506, 23514}, nullptr, Deny(55)},
        {Q::kWidgetHidden, {1538, 1540}, {16404}, nullptr, Deny(56)},
        // Drag and drop.
        {Q::kDragDrop, {6197}, {}, nullptr, kLockedRule},
        {Q::kDragDropPanel, {6197}, {}, nullptr, kLockedRule},
        {Q::kDragDrop, {8449, 8451, {8455, 8458}, 8470, 8471, 8559, 8560}, {}, nullptr, Deny(55)},
        // Actions, first question.
        {Q::kActionDisabled, {261}, {}, nullptr, {Kind::kServerDocument}},
        {Q::kActionDisabled,
         {268, 26994, 26995, {27139, 27142}, 27160, 27165, 27166, 27235, 27236, 45313, 108289, 108293, 108295, 119612,
          {119614, 119620}, 119731, 119748, 119794},
         {},
         nullptr,
         Deny(54)},
        {Q::kActionDisabled, {271}, {}, nullptr, {Kind::kTaggedTextLocked}},
        {Q::kActionDisabled,
         {2566, {16386, 16388}, 16390, 16391, 16393, 16403, {16407, 16409}, {29188, 29190}, 29207},
         {},
         nullptr,
         Deny(56)},
        {Q::kActionDisabled, {6147, 6149, 6150, 6171, 6176, 24346, 24833}, {}, nullptr, kLockedRule},
        {Q::kActionDisabled, {6164}, {}, nullptr, {Kind::kPagesLocked}},
        {Q::kActionDisabled,
         {8451, 8455, 8458, 8463, {8480, 8486}, 8498, 8500, 8502, 8515, 8516, 8518, {8521, 8523}, 8525},
         {},
         nullptr,
         Deny(55)},
        {Q::kActionDisabled,
         {{11266, 11278}, 11304, 11305, 11396, 44289, {67868, 67876}, 67895, 78815, 79362, 79366, 83458, 95490},
         {},
         nullptr,
         {Kind::kHasLocked}},
        {Q::kActionDisabled, {11395, 18438}, {}, nullptr, {Kind::kUnlinked}},
        {Q::kActionDisabled, {39938}, {}, nullptr, {Kind::kEditable}},
        {Q::kActionDisabled, {42253, 42258, 42259}, {}, nullptr, {Kind::kNoDocumentOrEditable}},
        {Q::kActionDisabled, {Own(0x27)}, {}, nullptr, LocalOrDenied(1114)},
        {Q::kActionDisabled, {Own(0x29)}, {}, nullptr, LocalOrDenied(1084)},
        {Q::kActionDisabled, {{Own(0x3B), Own(0x3D)}}, {}, nullptr, {Kind::kAlways}},
        {Q::kActionDisabled, {Own(0x62), Own(0x6A), Own(0x6B), Own(0x77)}, {}, nullptr, {Kind::kLocal}},
        {Q::kActionDisabled, {Own(0x69)}, {}, nullptr, LocalOrDenied(1087)},
        // Actions, second question.
        {Q::kActionHidden, {8452, 8453, 8456, 8457, 8459, 8462, 8475, 8508, 8517, 8524}, {}, nullptr, Deny(55)},
        // Menus (both questions).
        {Q::kMenuEquals, {}, {}, "Main:&Type:&Font", Deny(54)},
        {Q::kMenuEquals, {}, {}, "Main:&Type:Size", Deny(54)},
        {Q::kMenuEquals, {}, {}, "RtMouseText:&Font", Deny(54)},
        {Q::kMenuEquals, {}, {}, "RtMouseText:Size", Deny(54)},
        {Q::kMenuContains, {}, {}, "CharPanelPopup", Deny(54)},
    };
    return rows;
}

// Asks for just the facts the rule needs, so the costlier ones, such as walking the entities or
// the selected pages, run only for rows that use them.
bool Apply(const Rule& rule, SuppUIFacts& facts)
{
    switch (rule.kind) {
    case Kind::kNever:
        return false;
    case Kind::kAlways:
        return true;
    case Kind::kDeny:
        return facts.Deny(rule.privilege);
    case Kind::kLocked:
        return facts.Locked();
    case Kind::kEditable:
        // Here an editable document is what suppresses: action 39938 is disabled on a server
        // document that is no read-only copy, and left alone on a purely local one.
        return facts.HasFrontDocument() && facts.Editable();
    case Kind::kNoDocumentOrEditable:
        return !facts.HasFrontDocument() || facts.Editable();
    case Kind::kServerDocument:
        return facts.HasServerId();
    case Kind::kPagesLocked:
        return facts.PagesLocked();
    case Kind::kTaggedTextLocked:
        return facts.TaggedTextLocked();
    case Kind::kHasLocked:
        return facts.HasLocked();
    case Kind::kUnlinked:
        return facts.Unlinked();
    case Kind::kLocal:
        return facts.Local();
    case Kind::kLocalOrDenied:
        return facts.LocalOrDenied(rule.privilege);
    }
    return false;
}

// The id must lie in one of the ranges and, if the row lists parents, the parent must be one of
// them. Empty ids cover nothing, so a menu row never answers a numeric question; empty parents
// accept any panel, 0 included.
bool Covers(const Row& row, uint32_t id, uint32_t parent)
{
    bool inIds = false;
    for (const Ids& ids : row.ids)
        inIds = inIds || (id >= ids.first && id <= ids.last);
    if (!inIds)
        return false;
    if (row.parents.empty())
        return true;
    for (uint32_t each : row.parents)
        if (each == parent)
            return true;
    return false;
}

// The facts of the session now: the front document, the privileges, the
// selection and the login.
class HostFacts final : public SuppUIFacts {
public:
    // Without a front document the contexts stay 0 and both flags false, and the methods below
    // rely on that.
    HostFacts()
    {
        if (fFront.AttachToFrontDocument()) {
            fHasFront = true;
            fReadOnlyCopy = fFront.IsReadOnly();
            fContexts = {fFront.GetCeId(), fFront.GetGroupId()};
        }
    }

    bool HasFrontDocument() override { return fHasFront; }
    bool HasServerId() override { return fHasFront && fFront.GetDocumentId() != 0; }

    bool Deny(int32_t privilege) override
    {
        // Only a document with at least one nonzero context can deny. With contexts 5 and 0 the
        // privilege is still looked up, and lacking it suppresses.
        if (!fHasFront || fReadOnlyCopy || NoContexts())
            return false;
        return !HasPrivilege(privilege);
    }

    bool Locked() override
    {
        if (!fHasFront || fFront.GetDocumentType() != kTwDocTypePage || fFront.GetDocumentId() == 0 || fReadOnlyCopy)
            return false;
        // The sense is the reverse of Deny: holding this privilege locks, whatever the state of
        // the entities.
        if (HasPrivilege(1124))
            return true;
        std::set<int32_t> ids;
        fFront.GetEiIds(ids);
        // One entity short of either check-out is enough to lock; a document without entities is
        // not locked.
        for (int32_t id : ids)
            if (!CheckedOutForBoth(id))
                return true;
        return false;
    }

    bool Editable() override { return HasServerId() && !fReadOnlyCopy; }

    bool PagesLocked() override
    {
        // Unlike Deny and Locked, which answer false here, no front document counts as locked.
        if (!fHasFront)
            return true;
        if (fReadOnlyCopy)
            return false;
        // A page whose entity is not checked out for layout and content,
        // none (0) included, is locked.
        for (UID page : DLSelectedPages(fFront.GetUIDRef(), true))
            if (!CheckedOutForBoth(DLPage(UIDRef(fFront.GetUIDRef().GetDataBase(), page)).GetEiId()))
                return true;
        return false;
    }

    bool TaggedTextLocked() override
    {
        if (!fHasFront || fReadOnlyCopy || NoContexts())
            return false;
        Utils<ISelectionUtils> selections;
        ISelectionManager* selection = selections ? selections->GetActiveSelection() : nullptr;
        InterfacePtr<ITwDLTextSuite> text(selection, IID_ITWDLTEXTSUITE);
        UIDRef frame;
        // Each missing link, from the text suite to the frame, means there is no tagged text to
        // protect, so the answer is false.
        if (!text || text->GetSelectionFrame(frame) != 0 || frame == UIDRef::gNull)
            return false;
        return DLPageItem(frame).GetEiId() != 0 && HasPrivilege(1121);
    }

    // This flag and the next are read as last stored in TwSelectionState, not worked out from the
    // front document, so they are only as current as their last update.
    bool HasLocked() override { return TwSelectionState::hasLockedItems != 0; }
    bool Unlinked() override { return TwSelectionState::unlinkedServerDocument != 0; }
    bool Local() override { return ArdoLoginData::GetInstance().GetServerPref22(); }
    bool LocalOrDenied(int32_t privilege) override
    {
        // Contexts 0 and 0 ask for the privilege regardless of the front document, so the rule
        // also works with nothing open.
        return Local() || !ArdoPrivileges::GetInstance().HasPrivilege(privilege, 0, 0);
    }

private:
    bool NoContexts() const { return fContexts.first == 0 && fContexts.second == 0; }
    bool HasPrivilege(int32_t privilege)
    {
        return ArdoPrivileges::GetInstance().HasPrivilege(privilege, fContexts.first, fContexts.second);
    }
    // Both lookups must succeed and both flags be set. A failed lookup counts as not checked out,
    // which leans towards locking.
    bool CheckedOutForBoth(int32_t eiId) const
    {
        bool layout = false;
        bool content = false;
        return fFront.GetEiFlagEditable(eiId, layout) && fFront.GetEiFlagEditable2(eiId, content) && layout &&
               content;
    }

    DLDocument fFront;
    bool fHasFront = false;
    bool fReadOnlyCopy = false;
    // The value of GetCeId first, that of GetGroupId second; HasPrivilege passes them on in this
    // order.
    std::pair<int32_t, int32_t> fContexts{0, 0};
};

// A missing view gives 0, an id no row lists, so the question ends in false.
uint32_t WidgetId(const IControlView* view) { return view != nullptr ? view->GetWidgetID().Get() : 0; }

// The widget id of the panel (or dialog) that holds the view, 0 for none.
uint32_t ParentPanelId(const IControlView* view)
{
    if (view == nullptr)
        return 0;
    InterfacePtr<IControlView> parent(static_cast<IControlView*>(view->QueryParentFor(IID_ICONTROLVIEW)));
    return WidgetId(parent.get());
}

// The first row that covers the question, null for none.
const Row* FindRow(SuppUIQuery query, uint32_t id, uint32_t parent)
{
    for (const Row& row : Table())
        if (row.query == query && Covers(row, id, parent))
            return &row;
    return nullptr;
}

bool AskWidget(SuppUIQuery query, const IControlView* view)
{
    HostFacts facts;
    return SuppUIAnswer(query, WidgetId(view), ParentPanelId(view), facts);
}

}  // namespace

bool SuppUIAnswer(SuppUIQuery query, uint32_t id, uint32_t parent, SuppUIFacts& facts)
{
    // A drag from a panel that has a row of its own is that row's.
    const Row* row = query == Q::kDragDrop ? FindRow(Q::kDragDropPanel, parent, 0) : nullptr;
    // The panel's row wins even when its rule answers false. Dragging widget 8449 out of panel
    // 6197 asks Locked and never reaches privilege 55; out of a panel without a row it falls back
    // to the widget's own row, which asks Deny(55).
    if (row == nullptr)
        row = FindRow(query, id, parent);
    return row != nullptr && Apply(row->rule, facts);
}

bool SuppUIMenuAnswer(const PMString& menuPath, SuppUIFacts& facts)
{
    const std::string path = menuPath.GetUTF8String();
    for (const Row& row : Table()) {
        // The query is tested first because the text is null in numeric rows and must not be
        // compared. "Main:&Type:&Font" matches its row, but a longer path such as
        // "Main:&Type:&Font:Bold" does not, as the whole path must be equal.
        const bool equals = row.query == Q::kMenuEquals && path == row.text;
        const bool contains = row.query == Q::kMenuContains && path.find(row.text) != std::string::npos;
        if (equals || contains)
            return Apply(row.rule, facts);
    }
    return false;
}

SuppUISuppressedUI::SuppUISuppressedUI(IPMUnknown* boss) : CPMUnknown<ISuppressedUI>(boss) {}

bool SuppUISuppressedUI::IsWidgetDisabled(const IControlView* widget) const
{
    return AskWidget(Q::kWidgetDisabled, widget);
}

bool SuppUISuppressedUI::IsWidgetHidden(const IControlView* widget) const
{
    return AskWidget(Q::kWidgetHidden, widget);
}

bool SuppUISuppressedUI::IsDragDropDisabled(const IPMUnknown* widget) const
{
    // The host passes a general interface here, so the view has to be queried before its ids can
    // be read.
    InterfacePtr<const IControlView> view(widget, IID_ICONTROLVIEW);
    HostFacts facts;
    return SuppUIAnswer(Q::kDragDrop, WidgetId(view.get()), ParentPanelId(view.get()), facts);
}

bool SuppUISuppressedUI::IsActionDisabled(ActionID action) const
{
    HostFacts facts;
    // Actions are asked with parent 0, so an action row limited to certain parents would never
    // match.
    return SuppUIAnswer(Q::kActionDisabled, action.Get(), 0, facts);
}

bool SuppUISuppressedUI::IsActionHidden(ActionID action) const
{
    HostFacts facts;
    return SuppUIAnswer(Q::kActionHidden, action.Get(), 0, facts);
}

bool SuppUISuppressedUI::IsSubMenuDisabled(const PMString& menuPath) const
{
    HostFacts facts;
    return SuppUIMenuAnswer(menuPath, facts);
}

// Menu rows do not tell the two questions apart, so a suppressed submenu is both disabled and
// hidden.
bool SuppUISuppressedUI::IsSubMenuHidden(const PMString& menuPath) const { return IsSubMenuDisabled(menuPath); }

bool SuppUISuppressedUI::IsPlatformDialogControlSuppressed(int32_t, int32_t) const { return false; }

// Nothing to drop: the object keeps no state between questions, and the table is constant.
void SuppUISuppressedUI::Reset() {}

CREATE_PMINTERFACE(SuppUISuppressedUI, kSuppUISuppressedUIImpl.Get());
