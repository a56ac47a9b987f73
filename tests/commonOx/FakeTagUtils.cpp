/*
 * Replaces the workspace's tag utilities in tests with a subclass that appends outgoing
 * notifications and updates to one file-wide list instead of carrying them out.
 * RegisterFakeTagUtils empties that list and registers the subclass on the workspace boss, so it
 * has to run before the code under test looks the interface up. The other helpers prepare and
 * inspect stories: they put tag and insertion-point attributes on characters through text commands
 * and read a tag back from the character attribute strand.
 */
#include "FakeTagUtils.h"

#include "ArdoTagUtils.h"

#include "CPMUnknown.h"
#include "HostClassIDs.h"
#include "HostSession.h"
#include "IArdoInsPointDataAttr.h"
#include "ICommand.h"
#include "IPMStream.h"
#include "ITextModel.h"
#include "ITwDLDataTagTextAttr.h"
#include "ImplementationRegistry.h"
#include "InterfacePtr.h"
#include "TwModelIDs.h"

#include <gtest/gtest.h>

namespace {

constexpr ImplementationID kFakeTagUtilsImpl{0x7F2002};

// Lives as long as the process rather than a session, so entries stay until RegisterFakeTagUtils
// or a test holding the reference from FakeTagCalls clears them.
std::vector<FakeTagCall> gCalls;

// Calls that carry no ids, target or range leave the defaults, so a recorded 0 or gNull can also
// mean that the call had no such argument.
void Record(const std::string& what, int32_t objectType = 0, int32_t objectId = 0, int32_t tagIndex = 0,
            const UIDRef& target = UIDRef::gNull, const TwRangeData& range = TwRangeData())
{
    gCalls.push_back(FakeTagCall{what, objectType, objectId, tagIndex, target, range});
}

// Looks only at local overrides, and the query's reference passes to the caller, which keeps the
// tag alive after the list goes out of scope.
ITwDLDataTagTextAttr* TagOfRun(IAttributeStrand* strand, int32_t position, int32_t* runLength)
{
    const AttributeBossList list = strand->GetLocalOverrides(position, runLength);
    return static_cast<ITwDLDataTagTextAttr*>(list.QueryByClassID(kTwDLTagAttrBoss, IID_ITWDLDATATAGTEXTATTR));
}

// Takes over the caller's reference: pass a newly made command and don't release it afterwards. A
// null command gives error 1, so a failed ApplyCmd shows up as a failed expectation.
ErrorCode Run(ICommand* command)
{
    InterfacePtr<ICommand> held(command);
    return held ? CmdUtils::ProcessCommand(held) : ErrorCode(1);
}

// ArdoModel's own tag utilities, except that what would reach the content
// store and the listeners is recorded instead.
class FakeTagUtils final : public ArdoTagUtils {
public:
    using ArdoTagUtils::ArdoTagUtils;

    void UpdateContentFromItem(int32_t objectType, int32_t objectId, int32_t tagIndex, const UIDRef& target,
                               const TwRangeData& range) override
    {
        Record("content", objectType, objectId, tagIndex, target, range);
    }
    void ReportContentChange(int32_t objectType, int32_t objectId, int32_t tagIndex) override
    {
        Record("changed", objectType, objectId, tagIndex);
    }
    void SetContentModified(int32_t objectType, int32_t objectId, int32_t tagIndex) override
    {
        Record("modified", objectType, objectId, tagIndex);
    }
    void ReportNodeChange(int32_t objectType, int32_t objectId, int32_t tagIndex) override
    {
        Record("node-changed", objectType, objectId, tagIndex);
    }
    void FlushContentUpdates() override { Record("flush"); }
    // Leaves the text alone and reports success so that the caller carries on. The id lands in
    // objectId and the position in both leading range fields: id 3 at position 7 is recorded as
    // objectId 3 with 7 and 7.
    ErrorCode InsertInsPoint(ITextModel*, const int32_t& position, int32_t id) override
    {
        Record("ins-point", 0, id, 0, UIDRef::gNull, TwRangeData{position, position, 0});
        return kSuccess;
    }
    void NotifyItemsAdded() override { Record("items-added"); }
    void NotifyLibraryItemsAdded() override { Record("library-items-added"); }
    void NotifyAnchoredItemDeleted(const UIDRef& item) override { Record("check", 0, 0, 0, item); }
    void RequestContentUpdate(int32_t objectType, int32_t objectId, int32_t tagIndex, const UIDRef* item,
                              const TwRangeData& range) override
    {
        // A null item is recorded as gNull, so the list can't tell it from a pointer to a null
        // reference.
        Record("item-removed", objectType, objectId, tagIndex, item != nullptr ? *item : UIDRef::gNull, range);
    }
    void ItemContentChanged(const UIDRef& object) override { Record("release", 0, 0, 0, object); }
    // The story keeps its tags; success is returned only so that the caller continues.
    ErrorCode RemoveStoryTags(const UIDRef& item) override
    {
        Record("remove-tags", 0, 0, 0, item);
        return kSuccess;
    }
    void RemoveStoryInsPoints(const UIDRef& item) override { Record("remove-ins-points", 0, 0, 0, item); }
};

const PluginResources& FakeResources()
{
    // Static because RegisterModule is given its address. The implementation ID in the table has
    // to match the one passed to CREATE_PMINTERFACE, or the workspace would not get this class.
    static const PluginResources resources{
        PluginID(0x7F2000),
        "FakeTagUtils",
        {},
        {{kWorkspaceBoss, {{IID_IARDOTAGUTILS, kFakeTagUtilsImpl}}}}};
    return resources;
}

}  // namespace

CREATE_PMINTERFACE(FakeTagUtils, kFakeTagUtilsImpl.Get());

void RegisterFakeTagUtils(HostSession& session)
{
    gCalls.clear();
    std::string error;
    EXPECT_TRUE(session.RegisterModule(&FakeResources(), nullptr, error)) << error;
}

std::vector<FakeTagCall>& FakeTagCalls() { return gCalls; }

void FakeApplyTag(const UIDRef& story, int32_t start, int32_t length, const std::wstring& name, int32_t tagIndex,
                  int32_t objectType, int32_t objectId)
{
    InterfacePtr<ITextModel> text(story, IID_ITEXTMODEL);
    InterfacePtr<ITwDLDataTagTextAttr> tag(
        CreateObject2<ITwDLDataTagTextAttr>(kTwDLTagAttrBoss, IID_ITWDLDATATAGTEXTATTR));
    tag->Set(PMString(name), tagIndex, objectType, objectId);
    InterfacePtr<ITextModelCmds> commands(text, IID_ITEXTMODELCMDS);
    AttributeBossList list;
    // The tag must be filled in before it goes into the list that the command applies.
    list.ApplyAttribute(tag);
    EXPECT_EQ(Run(commands->ApplyCmd(start, length, list, kCharAttrStrandBoss)), kSuccess);
}

ITwDLDataTagTextAttr* FakeQueryTag(const UIDRef& story, int32_t position)
{
    InterfacePtr<ITextModel> text(story, IID_ITEXTMODEL);
    InterfacePtr<IAttributeStrand> strand(text->QueryStrand(kCharAttrStrandBoss));
    return TagOfRun(strand, position, nullptr);
}

void FakePutInsPoint(const UIDRef& story, int32_t at, int32_t id)
{
    InterfacePtr<IArdoInsPointDataAttr> attr(
        CreateObject2<IArdoInsPointDataAttr>(kArdoInsPointAttrBoss, IID_IARDOINSPOINTDATAATTR));
    // A failed ASSERT leaves only this helper, so the calling test still runs on.
    ASSERT_TRUE(attr);
    attr->SetId(id);
    AttributeBossList list;
    list.ApplyAttribute(attr);
    InterfacePtr<ITextModelCmds> commands(story, IID_ITEXTMODELCMDS);
    InterfacePtr<ICommand> command(commands->ApplyCmd(at, 1, list, kCharAttrStrandBoss));
    ASSERT_EQ(CmdUtils::ProcessCommand(command), kSuccess);
}
