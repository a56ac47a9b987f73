// The pages of the publishing structure: pages, publications, publication
// instances and instance groups.

#include "ArdoObjectPropertyPages.h"

#include "ArdoCEManager.h"
#include "ArdoGlobalData.h"
#include "ArdoItemTypes.h"
#include "ArdoPrivileges.h"

#include <algorithm>
#include <set>

namespace {

constexpr int kChangePageStage = 104;
constexpr int kStructureEditChannels = 1093;
constexpr int kTrackChanges = 1086;

// The page stages the page may move to, by their workflow order.
ArdoPropertyChoices NextPageStages(int ceId, int current)
{
    // Collects the target of each transition that starts at the current stage, in a set so that a
    // target reached twice is offered once. With transitions 1 to 2, 1 to 3 and 2 to 4, a page in
    // stage 1 gets 2 and 3. The current stage itself is offered only if a transition leads from it
    // back to itself.
    ArdoCEManager& ces = ArdoCEManager::GetInstance();
    std::set<int> allowed;
    for (const ArdoValidNextStageData& transitions : ces.GetValidNextPageStages(ceId))
        for (const ArdoValidNextStage& next : transitions.GetTransitions())
            if (next.from == current)
                allowed.insert(next.to);
    std::vector<const ArdoPageStageData*> kept;
    // A target id without a stage entry, or with a null one, is dropped here, so the sort and the
    // copy below can use the pointers unchecked.
    for (const auto& [id, stage] : ces.GetPageStages(ceId))
        if (stage && allowed.count(id) != 0)
            kept.push_back(stage.get());
    // Replaces the id order of the loop above with the workflow order. std::sort is not stable, so
    // stages that compare equal may come out in either order.
    std::sort(kept.begin(), kept.end(),
              [](const ArdoPageStageData* a, const ArdoPageStageData* b) { return ArdoPageStageData::LessByOrder(a, b); });
    ArdoPropertyChoices choices;
    for (const ArdoPageStageData* stage : kept)
        choices.push_back({stage->GetId(), stage->GetName()});
    return choices;
}

// The generators of one type, then a blank entry when there was any.
ArdoPropertyChoices Generators(int type, bool blankAfter)
{
    ArdoPropertyChoices choices = ArdoChoicesOf(ArdoGlobalData::GetInstance().GetGeneratorDocNames(),
                                                [type](const auto& generator) { return generator.GetType() == type; });
    // Id 0 is added last as the way to choose no generator: generators 7 and 9 give 7, 9, 0. If
    // none has the type, the list stays empty and does not get a lone blank.
    if (blankAfter && !choices.empty())
        choices.push_back({0, L" "});
    return choices;
}

}  // namespace

// Pages ---------------------------------------------------------------------------------

void ArdoObjectPropertyPage::BuildProperties(std::vector<ArdoProperty>& properties, ArdoItem* item)
{
    // The cast of a null item gives null, so the type is read only from a real item. Class and
    // type must both fit, or no rows are added, not even the common ones.
    auto* page = dynamic_cast<ArdoItemPage*>(item);
    if (page == nullptr || item->GetType() != GetItemType())
        return;
    // The rows are appended to the same vector, so calling the base first puts the common
    // properties above those of the page.
    ArdoObjectProperty::BuildProperties(properties, item);
    const ArdoItemPage::Values& values = page->GetValues();
    const int ce = page->GetCEId();
    // The row writer asks this object's IsEditable for each key, so a key renamed here must be
    // renamed in that rule too, or it silently falls back to the base answer.
    ArdoPropertyRows rows(*this, item, properties);
    rows.Text(L"Document Name", "Page.DocumentName", page->GetDocumentName());
    // Three cases: without a CE id the row is there but empty, with a template CE it shows the
    // template text, and with any other CE there is no row at all.
    if (ce == 0)
        rows.Text(L"Template", "Page.Template", std::wstring());
    else if (ArdoCEManager::GetInstance().IsTemplateCE(ce))
        rows.Text(L"Template", "Page.Template", values.templateText);
    // A page without a CE id has no transitions to look up, so it gets the single blank choice
    // instead.
    rows.List(L"Stage", "Page.Stage", values.stageId, ce != 0 ? NextPageStages(ce, values.stageId) : ArdoBlankChoice());
    rows.Text(L"Folio data", "Page.Folio", page->GetFolioData());
    rows.Integer(L"Ardo number", "Page.NumFolio", values.pageNumber);
    rows.Integer(L"InDesign number", "Page.InDesignNumber", page->GetInDesignNumber());
    rows.Boolean(L"PDF Valid", "Page.PDFValid", page->IsPdfValid());
    // Only the ids 1 and 4 exist here; a stored value of 2, say, matches neither choice.
    rows.List(L"Number of inks", "Page.NumInks", values.numberOfInks, ArdoFixedChoices({{1, L"B/N"}, {4, L"Color"}}));
    rows.Integer(L"Columns", "Page.HModules", page->GetColumns());
    rows.Integer(L"Rows", "Page.VModules", values.rows);
    rows.Decimal(L"H. gutter", "Page.HGutter", values.horizontalGutter);
    rows.Decimal(L"V. gutter", "Page.VGutter", values.verticalGutter);
    rows.Integer(L"Pages in doc", "Page.NumPagDoc", page->GetPagesInDoc());
    rows.Integer(L"Doc ID", "Page.DocId", values.documentId);
    rows.Text(L"Layout checked out by", "Page.LayoutCheckedoutBy", page->GetLayoutCheckedOutBy());
    rows.Text(L"Content checked out by", "Page.ContentCheckedoutBy", page->GetContentCheckedOutBy());
    rows.Date(L"Last check in date", "Page.LastCheckinDate", page->GetLastCheckInDate());
    rows.Text(L"Observations", "Page.Observations", item->GetText(), false);
}

bool ArdoObjectPropertyPage::IsEditable(const std::string& key, ArdoItem* item)
{
    static const std::set<std::string> kReadOnly = {
        "Page.DocId",          "Page.NumPagDoc",      "Page.LayoutCheckedoutBy", "Page.ContentCheckedoutBy",
        "Page.LastCheckinDate", "Page.InDesignNumber", "Page.PDFValid",           "Page.DocumentName"};
    // The base rule is asked first and the rest can only narrow it: once it says no, nothing below
    // turns the key on again.
    const bool base = ArdoObjectProperty::IsEditable(key, item);
    auto* page = dynamic_cast<ArdoItemPage*>(item);
    if (!base)
        return false;
    // The base answer is known to be true here, so an item of another class or type stays editable
    // as far as this page is concerned.
    if (page == nullptr || item->GetType() != GetItemType())
        return base;
    if (kReadOnly.count(key) != 0)
        return false;
    // Follows the same test as the Template row: the text shown for a template CE is for reading
    // only.
    if (key == "Page.Template")
        return !ArdoCEManager::GetInstance().IsTemplateCE(page->GetCEId());
    if (key == "Page.Stage") {
        // Three conditions must hold together: the privilege for the stage the page is in now, not
        // for the one it would move to, and zero in both integer fields. A page with intField14 at
        // 1 keeps its stage even for a user who has the privilege. Which targets are offered is
        // decided apart from this, in NextPageStages.
        const auto [first, second] = Contexts(item);
        const ArdoItemPage::Values& values = page->GetValues();
        return ArdoPrivileges::GetInstance().HasObjectPrivilege(kChangePageStage, values.stageId, first, second) &&
               values.intField14 == 0 && values.intField33 == 0;
    }
    // Matched by prefix, so keys that differ only after "Page.Channel" share one privilege. The
    // answer replaces the base one, which is already true at this point.
    if (StartsWith(key, "Page.Channel"))
        return HasPrivilegeIn(kStructureEditChannels, item);
    return base;
}

// Publications --------------------------------------------------------------------------

void ArdoObjectPropertyPublication::BuildProperties(std::vector<ArdoProperty>& properties, ArdoItem* item)
{
    // The same guard as for pages: null, another class or another type adds nothing.
    auto* publication = dynamic_cast<ArdoItemPublication*>(item);
    if (publication == nullptr || item->GetType() != GetItemType())
        return;
    ArdoObjectProperty::BuildProperties(properties, item);
    ArdoPropertyRows rows(*this, item, properties);
    rows.Text(L"Styles doc", "Publication.DocStylesName", publication->GetValues().stylesDoc);
    rows.Text(L"Short name", "Publication.ShortName", publication->GetShortName());
}

bool ArdoObjectPropertyPublication::IsEditable(const std::string& key, ArdoItem* item)
{
    const bool base = ArdoObjectProperty::IsEditable(key, item);
    // Only the styles document is taken away from the base rule; the short name keeps the base
    // answer. The cast stands before the type test so that a null item is not dereferenced.
    if (base && dynamic_cast<ArdoItemPublication*>(item) != nullptr && item->GetType() == GetItemType() &&
        key == "Publication.DocStylesName")
        return false;
    return base;
}

// Publication instances -----------------------------------------------------------------

void ArdoObjectPropertyPublicationInstance::BuildProperties(std::vector<ArdoProperty>& properties, ArdoItem* item)
{
    auto* instance = dynamic_cast<ArdoItemPubInstance*>(item);
    if (instance == nullptr || item->GetType() != GetItemType())
        return;
    ArdoObjectProperty::BuildProperties(properties, item);
    const ArdoItemPubInstance::Values& values = instance->GetValues();
    ArdoGlobalData& global = ArdoGlobalData::GetInstance();
    ArdoPropertyRows rows(*this, item, properties);
    // With no stages for the CE the row is left out, rather than shown as a list with nothing to
    // choose.
    if (ArdoPropertyChoices stages = ArdoChoicesOf(ArdoCEManager::GetInstance().GetInstPubStages(instance->GetCEId()));
        !stages.empty())
        rows.List(L"Stage", "InstancePub.Stage", values.stageId, stages);
    rows.List(L"Schema", "InstancePub.Schema", values.schemaId, ArdoChoicesOf(global.GetSchemas(false)));
    // The document generator row disappears when there is no generator of type 0. The PDF and page
    // info rows below are written regardless, and their lists may be empty.
    if (ArdoPropertyChoices documents = Generators(0, false); !documents.empty())
        rows.List(L"Generator Doc Names", "InstancePub.GeneratorDocName", instance->GetGeneratorDocNames(), documents);
    rows.List(L"Generator PDF Names", "InstancePub.GeneratorPdfName", instance->GetGeneratorPdfNames(),
              Generators(1, true));
    rows.List(L"Generator Page Info", "InstancePub.GeneratorPageInfo", values.intField20, Generators(2, true));
    rows.Text(L"Identity code", "InstancePub.IdentityCode", instance->GetIdentityCode());
    rows.List(L"Flat plan type", "InstancePub.FlatPlan", instance->GetFlatPlanType(),
              ArdoFixedChoices({{0, L"Variable"}, {1, L"Fijo"}}));
    rows.Text(L"Styles doc", "InstancePub.DocStylesName", instance->GetStylesDoc());
    rows.Date(L"Closed date", "InstancePub.ClosedDate", instance->GetClosedDate());
    // Shows the text that GetUser gives for the closing user, not the stored value itself.
    rows.Text(L"Closed by", "InstancePub.ClosedBy", global.GetUser(instance->GetClosedBy()));
    rows.Boolean(L"Track changes", "InstancePub.TrackChanges", instance->GetTrackChanges());
    rows.Boolean(L"Notify publicity", "InstancePub.SendPublicityNotify", instance->GetNotifyPublicity());
    rows.Decimal(L"Price", "InstancePub.Price", instance->GetPrice());
    rows.List(L"Use Num Folio", "InstancePub.UseNumFolio", instance->GetUseNumFolio(),
              ArdoFixedChoices({{0, L"Manual"}, {1, L"InDesign"}, {2, L"Order"}}));
    rows.Boolean(L"Last page before first", "InstancePub.LastPageBeforeFirst", instance->GetLastPageBeforeFirst());
    rows.List(L"Dummy Layout", "InstancePub.DummyLayoutId", instance->GetDummyLayout(),
              ArdoChoicesOf(global.GetDummyLayouts()));
}

bool ArdoObjectPropertyPublicationInstance::IsEditable(const std::string& key, ArdoItem* item)
{
    static const std::set<std::string> kReadOnly = {"InstancePub.DocStylesName", "InstancePub.ClosedDate",
                                                    "InstancePub.ClosedBy", "InstancePub.IdentityCode"};
    // The keys that follow a privilege of their own in the instance's contexts.
    static const std::pair<const char*, int> kPrivileged[] = {
        {"InstancePub.Stage", 24},  {"InstancePub.TrackChanges", kTrackChanges}, {"InstancePub.Price", 1105},
        {"InstancePub.UseNumFolio", 1108}, {"InstancePub.DummyLayoutId", 1136}};
    const bool base = ArdoObjectProperty::IsEditable(key, item);
    // Whatever is not a publication instance, null included, gets the base answer, and a base
    // refusal is final. The checks below therefore run only for keys the base rule allows.
    if (dynamic_cast<ArdoItemPubInstance*>(item) == nullptr || !base)
        return base;
    // These rows only inform: they are refused before the privilege table is reached, so no
    // privilege opens them.
    if (kReadOnly.count(key) != 0)
        return false;
    if (StartsWith(key, "InstancePub.Channel"))
        return HasPrivilegeIn(kStructureEditChannels, item);
    // The first matching key decides, and the privilege's answer is returned as it is:
    // "InstancePub.Price" is editable only with 1105 in the item's contexts. The key is a
    // std::string, so the comparison is by characters and not by pointer. A key that is not in the
    // table falls through to the base answer.
    for (const auto& [privilegedKey, privilege] : kPrivileged)
        if (key == privilegedKey)
            return HasPrivilegeIn(privilege, item);
    return base;  // "InstancePub.LastPageBeforeFirst" among them
}

// Instance groups -----------------------------------------------------------------------

void ArdoObjectPropertyGroupInstance::BuildProperties(std::vector<ArdoProperty>& properties, ArdoItem* item)
{
    auto* group = dynamic_cast<ArdoItemInstanceGroup*>(item);
    if (group == nullptr || item->GetType() != GetItemType())
        return;
    ArdoObjectProperty::BuildProperties(properties, item);
    const ArdoItemInstanceGroup::Values& values = group->GetValues();
    ArdoPropertyRows rows(*this, item, properties);
    rows.Date(L"Wanted initial date", "InstanceGroup.WIDate", values.wantedInitialDate);
    rows.Date(L"Wanted final date", "InstanceGroup.WFDate", values.wantedFinalDate);
    // As with publication instances, a CE without group stages gets no Stage row.
    if (ArdoPropertyChoices stages = ArdoChoicesOf(ArdoCEManager::GetInstance().GetGroupInstStages(group->GetCEId()));
        !stages.empty())
        rows.List(L"Stage", "InstanceGroup.Stage", values.stageId, stages);
    rows.Boolean(L"Template", "InstanceGroup.Template", values.isTemplate);
    rows.Boolean(L"Manual Numeration", "InstanceGroup.ManualNumeration", group->IsManualNumeration());
    // Written whether or not the numeration is manual; only the editable flag depends on that,
    // through the rule below.
    rows.Integer(L"Copy Number", "InstanceGroup.CopyNumber", values.copyNumber);
    rows.Text(L"Styles doc", "InstanceGroup.DocStylesName", group->GetStylesDoc());
}

bool ArdoObjectPropertyGroupInstance::IsEditable(const std::string& key, ArdoItem* item)
{
    const bool base = ArdoObjectProperty::IsEditable(key, item);
    auto* group = dynamic_cast<ArdoItemInstanceGroup*>(item);
    if (!base)
        return false;
    // Tested after the base refusal, so this returns true for items of another type. Past this
    // line the group pointer can be used unchecked.
    if (group == nullptr || item->GetType() != GetItemType())
        return base;
    // Both rows are shown for information and stay closed whatever the user's privileges.
    if (key == "InstanceGroup.Template" || key == "InstanceGroup.DocStylesName")
        return false;
    if (key == "InstanceGroup.Stage")
        return HasPrivilegeIn(19, item);
    if (key == "InstanceGroup.ManualNumeration")
        return HasPrivilegeIn(1106, item);
    // Needs the privilege and a group that is numbered by hand at this moment. With manual
    // numeration off, the copy number is read-only even for a user with 1107. The flag is taken
    // when the row is written, so it reflects the numeration as it was then.
    if (key == "InstanceGroup.CopyNumber")
        return HasPrivilegeIn(1107, item) && group->IsManualNumeration();
    return base;
}
