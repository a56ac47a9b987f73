// Hidden text of older documents: the model keeps where its characters lie
// and whether it is anchored, and the responder turns insertion-point
// markers among hidden texts into insertion points, from the last to the
// first, leaving other hidden text alone.

#include "DLDocument.h"
#include "FakeTagUtils.h"
#include "ICommand.h"
#include "IDocument.h"
#include "IHidTxtOwnedItem.h"
#include "ITextModel.h"
#include "InterfacePtr.h"
#include "ModelDocWchResponder.h"
#include "OxTestDocument.h"
#include "TwModelIDs.h"

#include <gtest/gtest.h>

#include <string>

namespace {

class HiddenTextTest : public testing::Test {
protected:
    void SetUp() override
    {
        RegisterFakeTagUtils(fDoc.Session());
        FakeTagCalls().clear();
        fDb = fDoc.document.GetDataBase();
        DLDocument(fDoc.document).SetDocumentId(500);
    }
    ITextModel* Text() const
    {
        fText = InterfacePtr<ITextModel>(fDoc.story, IID_ITEXTMODEL);
        return fText.get();
    }
    void Insert(int32_t at, const std::wstring& text)
    {
        InterfacePtr<ITextModelCmds> commands(fDoc.story, IID_ITEXTMODELCMDS);
        InterfacePtr<ICommand> insert(commands->InsertCmd(at, text));
        ASSERT_EQ(CmdUtils::ProcessCommand(insert), kSuccess);
    }
    // A hidden text over the story's range, anchored at the position.
    UID Anchor(int32_t at, int32_t start, int32_t length)
    {
        fDb->BeginTransaction();
        const UID hidden = fDb->NewUID(kHidTxtOwnedItemBoss);
        InterfacePtr<IHidTxtOwnedItem> model(fDb, hidden, IID_IHIDTXTOWNEDITEM);
        EXPECT_TRUE(model);
        model->SetSpan(start, length);
        model->SetAnchored(true);
        fDb->EndTransaction();
        InterfacePtr<ITextModelCmds> commands(fDoc.story, IID_ITEXTMODELCMDS);
        InterfacePtr<ICommand> insert(commands->InsertOwnedItemCmd(at, wchar_t(0xFEFF), hidden));
        EXPECT_EQ(CmdUtils::ProcessCommand(insert), kSuccess);
        return hidden;
    }

    OxTestDocument fDoc;
    IDataBase* fDb = nullptr;
    mutable InterfacePtr<ITextModel> fText;
};

TEST_F(HiddenTextTest, MarkersBecomeInsertionPointsFromTheLastToTheFirst)
{
    // "<@TwLEI@>17\r" 0..11, "<@TwLEI@>5\r" 12..22, "note\r" 23..27, "XYZ".
    Insert(0, L"<@TwLEI@>17\r<@TwLEI@>5\rnote\rXYZ");
    const UID note = Anchor(28, 23, 5);
    Anchor(30, 0, 12);
    Anchor(32, 12, 11);
    ModelDocWchResponder::ConvertHiddenInsPoints(fDoc.document);
    const auto& calls = FakeTagCalls();
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].what, "ins-point");
    EXPECT_EQ(calls[0].objectId, 5);
    EXPECT_EQ(calls[0].range.start, 32);
    EXPECT_EQ(calls[1].objectId, 17);
    EXPECT_EQ(calls[1].range.start, 30);
    // Each marker's anchor character went; the other hidden text stays.
    const std::wstring text = Text()->CopyRange(28, Text()->TotalLength() - 28);
    EXPECT_EQ(text.substr(0, 4), std::wstring(1, wchar_t(0xFEFF)) + L"XYZ");
    EXPECT_EQ(Text()->GetOwnedItemIndex(note), 28);
}

TEST_F(HiddenTextTest, SpanAndAnchoredFlagAreKeptAndUndone)
{
    Insert(0, L"abc");
    const UID hidden = Anchor(1, 0, 1);
    InterfacePtr<IHidTxtOwnedItem> model(fDb, hidden, IID_IHIDTXTOWNEDITEM);
    EXPECT_EQ(model->GetStart(), 0);
    EXPECT_EQ(model->GetLength(), 1);
    EXPECT_TRUE(model->IsAnchored());
    fDb->BeginTransaction();
    model->SetAnchored(false);
    model->SetSpan(2, 3);
    fDb->EndTransaction();
    EXPECT_FALSE(model->IsAnchored());
    ASSERT_EQ(fDoc.Undo()->UndoSteps(fDb, 1), kSuccess);
    InterfacePtr<IHidTxtOwnedItem> restored(fDb, hidden, IID_IHIDTXTOWNEDITEM);
    EXPECT_TRUE(restored->IsAnchored());
    EXPECT_EQ(restored->GetStart(), 0);
}

}  // namespace
