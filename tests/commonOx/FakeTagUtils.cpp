#include "FakeTagUtils.h"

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

std::vector<FakeTagCall> gCalls;

void Record(const std::string& what, int32_t objectType = 0, int32_t objectId = 0, int32_t tagIndex = 0,
            const UIDRef& target = UIDRef::gNull, const TwRangeData& range = TwRangeData())
{
    gCalls.push_back(FakeTagCall{what, objectType, objectId, tagIndex, target, range});
}

ITwDLDataTagTextAttr* TagOfRun(IAttributeStrand* strand, int32_t position, int32_t* runLength)
{
    const AttributeBossList list = strand->GetLocalOverrides(position, runLength);
    return static_cast<ITwDLDataTagTextAttr*>(list.QueryByClassID(kTwDLTagAttrBoss, IID_ITWDLDATATAGTEXTATTR));
}

ErrorCode Run(ICommand* command)
{
    InterfacePtr<ICommand> held(command);
    return held ? CmdUtils::ProcessCommand(held) : ErrorCode(1);
}

class FakeTagUtils final : public CPMUnknown<IArdoTagUtils> {
public:
    explicit FakeTagUtils(IPMUnknown* boss) : CPMUnknown<IArdoTagUtils>(boss) {}

    ITwDLDataTagTextAttr* QueryTagAt(ITextModel* text, int32_t position, TwRangeData& range) override
    {
        InterfacePtr<IAttributeStrand> strand(text->QueryStrand(kCharAttrStrandBoss));
        int32_t length = 0;
        ITwDLDataTagTextAttr* tag = TagOfRun(strand, position, &length);
        if (tag == nullptr)
            return nullptr;
        // Backwards and forwards over neighbouring runs with the same tag.
        int32_t start = strand->GetRunStart(position);
        while (start > 0) {
            InterfacePtr<ITwDLDataTagTextAttr> before(TagOfRun(strand, start - 1, nullptr));
            if (!before || !before->IsSameTag(tag))
                break;
            start = strand->GetRunStart(start - 1);
        }
        int32_t end = position + length;
        while (end < text->TotalLength()) {
            int32_t next = 0;
            InterfacePtr<ITwDLDataTagTextAttr> after(TagOfRun(strand, end, &next));
            if (!after || !after->IsSameTag(tag) || next < 1)
                break;
            end += next;
        }
        range = {start, end, 0};
        return tag;
    }
    ITwDLDataTagTextAttr* CreateTag(const PMString& name, int32_t tagIndex, int32_t objectType,
                                    int32_t objectId) override
    {
        auto* tag = CreateObject2<ITwDLDataTagTextAttr>(kTwDLTagAttrBoss, IID_ITWDLDATATAGTEXTATTR);
        if (tag != nullptr)
            tag->Set(name, tagIndex, objectType, objectId);
        return tag;
    }
    ErrorCode ApplyTag(ITextModel* text, int32_t start, int32_t length, ITwDLDataTagTextAttr* tag) override
    {
        if (fFailApply)
            return 1;
        InterfacePtr<ITextModelCmds> commands(text, IID_ITEXTMODELCMDS);
        AttributeBossList list;
        list.ApplyAttribute(tag);
        return Run(commands->ApplyCmd(start, length, list, kCharAttrStrandBoss));
    }
    ErrorCode RemoveTag(ITextModel* text, int32_t start, int32_t length) override
    {
        InterfacePtr<ITextModelCmds> commands(text, IID_ITEXTMODELCMDS);
        return Run(commands->RemoveAttributesCmd(start, length, {kTwDLTagAttrBoss}, kCharAttrStrandBoss));
    }
    void TagRemoved(int32_t objectType, int32_t objectId, int32_t tagIndex) override
    {
        Record("removed", objectType, objectId, tagIndex);
    }
    void ApplyContentToItem(int32_t objectType, int32_t objectId, int32_t tagIndex, const UIDRef& target,
                            const TwRangeData& range) override
    {
        Record("content", objectType, objectId, tagIndex, target, range);
    }
    void ReportContentChange(int32_t objectType, int32_t objectId, int32_t tagIndex) override
    {
        Record("changed", objectType, objectId, tagIndex);
    }
    void FlushListeners() override { Record("flush"); }
    void ConvertHiddenInsPoint(const UIDRef& story, const OwnedItemData& entry, int32_t id) override
    {
        Record("ins-point", 0, id, 0, story, TwRangeData{entry.at, entry.at, 0});
    }
    void NotifyItemsAdded() override { Record("items-added"); }
    void NotifyDocumentCheck(const UIDRef& item) override { Record("check", 0, 0, 0, item); }
    void NotifyTaggedItemRemoved(int32_t objectType, int32_t objectId, int32_t tagIndex, const UIDRef& item,
                                 const TwRangeData& range) override
    {
        Record("item-removed", objectType, objectId, tagIndex, item, range);
    }
    void ReleaseTags(const UIDRef& object) override { Record("release", 0, 0, 0, object); }
    void RemoveStoryTags(const UIDRef& item) override { Record("remove-tags", 0, 0, 0, item); }
    void RemoveStoryInsPoints(const UIDRef& item) override
    {
        Record("remove-ins-points", 0, 0, 0, item);
    }
    IArdoInsPointDataAttr* CreateInsPointAttr(int32_t id) override
    {
        auto* attr = CreateObject2<IArdoInsPointDataAttr>(kArdoInsPointAttrBoss, IID_IARDOINSPOINTDATAATTR);
        if (attr != nullptr)
            attr->SetId(id);
        return attr;
    }

    static inline bool fFailApply = false;
};

const PluginResources& FakeResources()
{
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
    FakeTagUtils::fFailApply = false;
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
    ASSERT_TRUE(attr);
    attr->SetId(id);
    AttributeBossList list;
    list.ApplyAttribute(attr);
    InterfacePtr<ITextModelCmds> commands(story, IID_ITEXTMODELCMDS);
    InterfacePtr<ICommand> command(commands->ApplyCmd(at, 1, list, kCharAttrStrandBoss));
    ASSERT_EQ(CmdUtils::ProcessCommand(command), kSuccess);
}
