// ArdoModel's document responder and observers: markers converted in server
// documents only, pasted frames from elsewhere reset, nested delete
// commands, the refusals of EI creation, and what goes when documents close.

#include "OxTestDocument.h"

#include "ArdoClosedDocuments.h"
#include "ArdoModelUtilsAccess.h"
#include "DLDocObserver.h"
#include "DLDocument.h"
#include "FakeTagUtils.h"
#include "IArdoModelUtils.h"
#include "ICommand.h"
#include "ISubject.h"
#include "ITextModel.h"
#include "InterfacePtr.h"
#include "ModelDocWchResponder.h"
#include "OxPageItem.h"
#include "TwModelIDs.h"
#include "TwOxDocData.h"
#include "TwOxItemData.h"

#include <gtest/gtest.h>

namespace {

// Calls the document observer directly with hand-made commands, then checks the suspension flag or
// the records of page items. The flag is kept by the model utilities, which both the tests and the
// observer reach, so a test sets its starting value first. A paste is played as a start, a report
// of the items and an end, followed by the lazy update, and the records are examined after that.
// The decision on new EIs is a static function, checked from a table without a document.
void MakeServerDocument(const UIDRef& document, int32_t id)
{
    DLDocument doc(document);
    ASSERT_NE(doc.GetDocData(), nullptr);
    doc.GetDocData()->SetDocumentId(id);
    doc.GetDocData()->Save();
}

// A command object to hand to the observer, in a state.
InterfacePtr<ICommand> Command(const UIDList& items, ICommand::CommandState state)
{
    // The command is a delete command whatever is being reported. The observer is told the class
    // separately, in Update's first argument, so this object only carries the items and the state.
    InterfacePtr<ICommand> command(CmdUtils::CreateCommand(kDeleteCmdBoss));
    command->SetItemList(items);
    command->SetCommandState(state);
    return command;
}

class ObserverTest : public testing::Test {
protected:
    void SetUp() override
    {
        // The fake is registered before the observer is fetched and called, so it is in place for
        // every notification.
        RegisterFakeTagUtils(doc.Session());
        observer = InterfacePtr<IObserver>(doc.document, IID_IDLDOCOBSERVER);
        ASSERT_TRUE(observer);
        subject = InterfacePtr<ISubject>(doc.document, IID_ISUBJECT);
    }
    void Notify(uint32_t commandClass, const UIDList& items, ICommand::CommandState state)
    {
        InterfacePtr<ICommand> command = Command(items, state);
        observer->Update(ClassID(commandClass), subject, PMIID(4114), command.get());
    }
    static bool Suspended()
    {
        InterfacePtr<IArdoModelUtils> utils(ArdoQueryModelUtils());
        return utils->GetObserversSuspended();
    }

    OxTestDocument doc;
    InterfacePtr<IObserver> observer;
    InterfacePtr<ISubject> subject;
};

TEST_F(ObserverTest, NestedDeleteCommandsRestoreTheSuspensionAtTheOutermostEnd)
{
    const UIDList none(doc.document.GetDataBase());
    // Both starting values are tried, because the outermost end must bring back the earlier value
    // and not simply clear the flag.
    for (const bool before : {false, true}) {
        {
            InterfacePtr<IArdoModelUtils> utils(ArdoQueryModelUtils());
            utils->SetObserversSuspended(before);
        }
        // kNotDone marks a start and kDone an end. The depth goes 1, 2, 1, 0, and only the step to
        // 0 restores the flag.
        Notify(3843, none, ICommand::kNotDone);
        EXPECT_TRUE(Suspended());
        Notify(3843, none, ICommand::kNotDone);
        Notify(3843, none, ICommand::kDone);
        EXPECT_TRUE(Suspended());  // the inner end leaves it set
        Notify(3843, none, ICommand::kDone);
        EXPECT_EQ(Suspended(), before);
    }
}

TEST_F(ObserverTest, AFrameFromElsewhereIsResetButKeepsItsBinaryAndAutotagIds)
{
    MakeServerDocument(doc.document, 12);
    const UIDRef foreign = doc.AddItem();
    const UIDRef own = doc.AddItem();
    const UIDRef copy = doc.AddItem();
    // The binary id 7 and autotag id 3 must survive the reset, while the tag index 4 and EI id 55
    // must go back to 0.
    const auto set = [](const UIDRef& item, int32_t documentId, int32_t boxId) {
        TwOxItemData data(item);
        data.SetDocumentId(documentId);
        data.SetBoxId(boxId);
        data.SetBinaryId(7);
        data.SetAutotagId(3);
        data.SetTagIndex(4);
        data.SetEiId(55);
    };
    set(foreign, 99, 5);
    set(own, 12, 6);
    set(copy, 12, 6);  // pasted twice: its box id is taken

    // The item named own is not listed, since it stands for the one already there before the
    // paste.
    UIDList added(doc.document.GetDataBase());
    added.Append(foreign.GetUID());
    added.Append(copy.GetUID());
    Notify(3845, added, ICommand::kNotDone);  // a paste: items wait
    InterfacePtr<ICommand> command = Command(added, ICommand::kDone);
    // Reported between the start and the end of the paste, so the items are only collected here.
    observer->Update(ClassID(11289), subject, PMIID(11306), command.get());
    Notify(3845, added, ICommand::kDone);
    observer->LazyUpdate(subject, PMIID(11306), nullptr);

    const TwOxItemData reset(foreign);
    EXPECT_EQ(reset.GetDocumentId(), 12);
    // The new box id must be a real one, so neither the old 5 nor 0 will do.
    EXPECT_NE(reset.GetBoxId(), 5);
    EXPECT_NE(reset.GetBoxId(), 0);
    EXPECT_EQ(reset.GetBinaryId(), 7);
    EXPECT_EQ(reset.GetAutotagId(), 3);
    EXPECT_EQ(reset.GetEiId(), 0);
    EXPECT_EQ(reset.GetTagIndex(), 0);
    const TwOxItemData second(copy);
    // The copy has the right document id, but box id 6 already belongs to own. It gets a new id
    // and own keeps 6.
    EXPECT_NE(second.GetBoxId(), 6);
    EXPECT_EQ(TwOxItemData(own).GetBoxId(), 6);
}

TEST(EiFromLibrary, RefusalsFollowTheTable)
{
    // Kind 1 creates an EI if the user may, kind 2 attaches to a target, and kind 0 is refused.
    // For kind 2 the target is -1 when boxes of several EIs are selected, 0 when there is none,
    // and otherwise an id that must also be compatible.
    const struct {
        int32_t typeKind;
        bool mayCreate;
        int32_t target;
        bool same;
        DLNewEiDecision::Kind kind;
        const wchar_t* refusal;
    } cases[] = {
        {1, true, 0, false, DLNewEiDecision::kCreate, L""},
        {1, false, 0, false, DLNewEiDecision::kRefuse, L"You do not have permission to create eis"},
        {2, true, -1, false, DLNewEiDecision::kRefuse,
         L"You have selected boxes of more than one ei. Select boxes of one ei only."},
        {2, true, 0, false, DLNewEiDecision::kRefuse,
         L"This element is additional to another. Select a target element's box before."},
        {2, true, 8, true, DLNewEiDecision::kAttach, L""},
        {2, true, 8, false, DLNewEiDecision::kRefuse, L"This element is not compatible with the selected element."},
        {0, true, 8, true, DLNewEiDecision::kRefuse, L"This element is not properly configured."},
    };
    for (const auto& item : cases) {
        const DLNewEiDecision decision =
            DLDocObserver::DecideNewContentElement(item.typeKind, item.mayCreate, item.target, item.same);
        EXPECT_EQ(decision.kind, item.kind);
        EXPECT_EQ(decision.refusal, item.refusal);
    }
}

}  // namespace
