// The tag-display preferences: values of a new object, the stored form with
// its order and the values older (shorter) data gives, the tolerance of the
// real setters, and the eight commands that change them.

#include "OxTestDocument.h"

#include "CTwDLPreferences.h"
#include "HostMemStream.h"
#include "ICommand.h"
#include "IDataBase.h"
#include "ISession.h"
#include "ITwDLPreferences.h"
#include "ImplementationRegistry.h"
#include "InterfacePtr.h"
#include "TwDLPreferenceCommands.h"
#include "TwModelIDs.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>

namespace {

using Colour = std::array<double, 4>;

using ColourGetter = void (ITwDLPreferences::*)(double&, double&, double&, double&) const;

// Works with the preferences object on the session's workspace and with the separate ones that
// commands carry as their data. Read and Write run the stored form through memory streams, so
// tests can cut or compare its bytes. The command tests fill a command's data, process the command
// and then look at the session's object. The colour getters answer through four references; Get
// gathers these into one array so that a colour can be compared whole.
Colour Get(const ITwDLPreferences& p, ColourGetter getter)
{
    Colour c{};
    (p.*getter)(c[0], c[1], c[2], c[3]);
    return c;
}
Colour Annot1(const ITwDLPreferences& p) { return Get(p, &ITwDLPreferences::GetAnnotColour1); }
Colour Annot2(const ITwDLPreferences& p) { return Get(p, &ITwDLPreferences::GetAnnotColour2); }
Colour Annot3(const ITwDLPreferences& p) { return Get(p, &ITwDLPreferences::GetAnnotColour3); }
Colour Autotag(const ITwDLPreferences& p) { return Get(p, &ITwDLPreferences::GetAutotagColour); }

class PreferencesTest : public testing::Test {
protected:
    // forget() hands the reference to the caller, who must hold it in an InterfacePtr for it to be
    // released.
    ITwDLPreferences* Session() const
    {
        InterfacePtr<IPMUnknown> workspace(GetExecutionContextSession()->QueryWorkspace());
        return InterfacePtr<ITwDLPreferences>(workspace, IID_ITWDLPREFERENCES).forget();
    }
    // This is the database whose modified flag shows whether a setter on the session's preferences
    // stored a change.
    IDataBase* WorkspaceDataBase() const
    {
        InterfacePtr<IPMUnknown> workspace(GetExecutionContextSession()->QueryWorkspace());
        return ::GetUIDRef(workspace).GetDataBase();
    }
    // A preferences object of its own (a command's data).
    ITwDLPreferences* NewData(ClassID commandClass = kTwDLSetShowRedPageCmdBoss) const
    {
        // The command is never processed; it only supplies a data object. forget() keeps that
        // object's reference when the local command pointer goes away, and the caller takes it
        // over.
        InterfacePtr<ICommand> command(CmdUtils::CreateCommand(commandClass));
        return InterfacePtr<ITwDLPreferences>(command, IID_ITWDLPREFERENCES).forget();
    }
    // ReadWrite serves both directions, and the kind of stream decides which. The cast holds only
    // for objects implemented by CTwDLPreferences.
    static void Read(ITwDLPreferences* prefs, const HostBytes& bytes)
    {
        HostMemReadStream in(bytes);
        static_cast<CTwDLPreferences*>(prefs)->ReadWrite(&in, kTwDLPreferencesImpl);
    }
    static HostBytes Write(ITwDLPreferences* prefs)
    {
        HostMemWriteStream out;
        static_cast<CTwDLPreferences*>(prefs)->ReadWrite(&out, kTwDLPreferencesImpl);
        return out.TakeBytes();
    }

    OxTestDocument doc;
};

void ExpectNewValues(const ITwDLPreferences& p)
{
    EXPECT_TRUE(p.GetTagHilited());
    EXPECT_FALSE(p.GetContinueTag());
    EXPECT_FALSE(p.GetShowUntaggedText());
    EXPECT_FALSE(p.GetShowRedPage());
    EXPECT_TRUE(p.GetShowAnnotLayer());
    EXPECT_TRUE(p.GetSpareFlagA());
    EXPECT_FALSE(p.GetSpareFlagB());
    EXPECT_EQ(p.GetAnnotLineWidth(), 1.0);
    EXPECT_EQ(p.GetAnnotFontSize(), 12.0);
    EXPECT_EQ(Annot1(p), (Colour{0, 0, 0, 1}));
    EXPECT_EQ(Annot2(p), (Colour{1, 1, 1, 1}));
    EXPECT_EQ(Annot3(p), (Colour{0, 0, 0, 1}));
    EXPECT_FALSE(p.GetShowInsertionPoints());
    // True for a new object, yet stored data that ends before this field reads as false; the two
    // sets of values must be kept apart.
    EXPECT_TRUE(p.GetShowAutotagLayer());
    EXPECT_FALSE(p.GetAutotagFlag());
    EXPECT_EQ(p.GetAutotagNumber1(), 1);
    EXPECT_EQ(Autotag(p), (Colour{0, 1, 0, 0.12}));
    EXPECT_EQ(p.GetAutotagNumber2(), 1);
}

TEST_F(PreferencesTest, TheSessionStartsWithTheValuesOfANewObject)
{
    InterfacePtr<ITwDLPreferences> prefs(Session());
    ASSERT_TRUE(prefs);
    ExpectNewValues(*prefs);
}

TEST_F(PreferencesTest, WrittenAndReadBackAllEighteenFieldsInStoredOrder)
{
    InterfacePtr<ITwDLPreferences> a(NewData()), b(NewData());
    // Every field gets a value other than that of a new object, so a field left out of the stored
    // form would show up in the comparison.
    a->SetTagHilited(false);
    a->SetContinueTag(true);
    a->SetShowUntaggedText(true);
    a->SetShowRedPage(true);
    a->SetShowAnnotLayer(false);
    a->SetSpareFlagA(false);
    a->SetSpareFlagB(true);
    a->SetAnnotLineWidth(2.5);
    a->SetAnnotFontSize(9.0);
    a->SetAnnotColour1(0.1, 0.2, 0.3, 0.4);
    a->SetAnnotColour2(0.5, 0.6, 0.7, 0.8);
    a->SetAnnotColour3(0.9, 0.8, 0.7, 0.6);
    a->SetShowInsertionPoints(true);
    a->SetShowAutotagLayer(false);
    a->SetAutotagFlag(true);
    a->SetAutotagNumber1(4);
    a->SetAutotagColour(0.3, 0.3, 0.3, 0.3);
    a->SetAutotagNumber2(5);
    const HostBytes bytes = Write(a);
    // In stored order: seven one-byte flags, two doubles, two colours of four doubles, a flag, the
    // third colour, two flags, a 4-byte number, the autotag colour and the second number. That is
    // 162 bytes, and data already stored depends on this layout.
    ASSERT_EQ(bytes.size(), 7u + 2 * 8 + 2 * 32 + 1 + 32 + 2 + 4 + 32 + 4);
    // The font size comes before the line width.
    double first = 0;
    // The double starts at offset 7, which is not aligned for it, so its bytes are copied out
    // instead of read through a pointer.
    std::memcpy(&first, bytes.data() + 7, 8);
    EXPECT_EQ(first, 9.0);
    // The insertion-point flag comes before the third colour.
    EXPECT_EQ(bytes[7 + 16 + 64], 1);

    Read(b, bytes);
    // Equal bytes compare all the fields at once; the getters then confirm that values reached the
    // fields they are named for.
    EXPECT_EQ(Write(b), bytes);
    EXPECT_EQ(b->GetAnnotLineWidth(), 2.5);
    EXPECT_EQ(b->GetAnnotFontSize(), 9.0);
    EXPECT_EQ(Annot3(*b), (Colour{0.9, 0.8, 0.7, 0.6}));
    EXPECT_TRUE(b->GetShowInsertionPoints());
    EXPECT_TRUE(b->GetAutotagFlag());
    EXPECT_EQ(b->GetAutotagNumber2(), 5);
}

TEST_F(PreferencesTest, ShortDataGivesTheLaterFieldsTheirValuesForMissingData)
{
    // Seven bytes keep all the leading flags. Five drop spare flag A, which then reads false
    // although a new object has true. Ten end three bytes into the font size, which must then
    // count as missing and not be put together from a part.
    const struct {
        const char* what;
        size_t kept;  // bytes of the full form kept
        bool spareFlagA, showAutotagLayer;
    } cases[] = {
        {"seven flags", 7, true, false},
        {"five flags", 5, false, false},
        {"cut inside the font size", 10, true, false},
    };
    for (const auto& item : cases) {
        InterfacePtr<ITwDLPreferences> source(NewData()), read(NewData());
        source->SetContinueTag(true);
        // This number and the font size of 30 lie beyond every cut, so neither may come back.
        source->SetAutotagNumber1(9);
        source->SetAnnotFontSize(30);
        HostBytes bytes = Write(source);
        bytes.resize(item.kept);
        // The target starts with values unlike the expected ones, so the checks fail if reading
        // short data leaves old fields untouched.
        read->SetShowAutotagLayer(true);
        read->SetAutotagNumber1(7);
        Read(read, bytes);
        // This flag lies within the first five bytes, so it survives every cut.
        EXPECT_TRUE(read->GetContinueTag()) << item.what;
        EXPECT_EQ(read->GetSpareFlagA(), item.spareFlagA) << item.what;
        EXPECT_EQ(read->GetShowAutotagLayer(), item.showAutotagLayer) << item.what;
        EXPECT_EQ(read->GetAutotagNumber1(), 1) << item.what;
        EXPECT_EQ(read->GetAnnotFontSize(), 12.0) << item.what;
        EXPECT_EQ(Autotag(*read), (Colour{0, 1, 0, 0.12})) << item.what;
    }
}

TEST_F(PreferencesTest, OnlyARealChangeMakesThePreferencesDirty)
{
    InterfacePtr<ITwDLPreferences> prefs(Session());
    IDataBase* db = WorkspaceDataBase();
    ASSERT_NE(db, nullptr);
    // Clears the flag first, so that only the setters below can raise it.
    db->SetModified(false);
    db->BeginTransaction();
    // Differences of 5e-9 count as no change: the old value stays and the database is not marked.
    // The 2e-8 further down is a change and is stored exactly, so the limit lies between the two.
    prefs->SetAnnotLineWidth(1.0 + 5e-9);
    prefs->SetAnnotColour1(0, 0, 0, 1 - 5e-9);
    prefs->SetTagHilited(true);
    db->EndTransaction();
    EXPECT_FALSE(db->IsModified());
    EXPECT_EQ(prefs->GetAnnotLineWidth(), 1.0);

    db->BeginTransaction();
    prefs->SetAnnotLineWidth(1.0 + 2e-8);
    db->EndTransaction();
    EXPECT_TRUE(db->IsModified());
    EXPECT_EQ(prefs->GetAnnotLineWidth(), 1.0 + 2e-8);
}

TEST_F(PreferencesTest, EachCommandCopiesItsValuesAndNothingElse)
{
    for (auto* info = TwDLPreferenceCommandsBegin(); info != TwDLPreferenceCommandsEnd(); ++info) {
        InterfacePtr<ITwDLPreferences> prefs(Session());
        // Start from the values of a new object.
        {
            // The session's object lives through the whole loop. Without this reset, what one
            // command changed would be counted again for the next.
            InterfacePtr<ITwDLPreferences> fresh(NewData());
            Read(prefs, Write(fresh));
        }
        InterfacePtr<ICommand> command(CmdUtils::CreateCommand(info->commandClass));
        ASSERT_TRUE(command) << info->name;
        EXPECT_EQ(command->GetUndoability(), ICommand::kAutoUndo) << info->name;
        InterfacePtr<ITwDLPreferences> data(command, IID_ITWDLPREFERENCES);
        ASSERT_TRUE(data) << info->name;
        // Every value of the data differs from the preferences'.
        data->SetTagHilited(false);
        data->SetContinueTag(true);
        data->SetShowUntaggedText(true);
        data->SetShowRedPage(true);
        data->SetShowAnnotLayer(false);
        data->SetAnnotLineWidth(3);
        data->SetAnnotFontSize(4);
        data->SetAnnotColour1(1, 0, 0, 1);
        data->SetAnnotColour2(0, 1, 0, 1);
        data->SetAnnotColour3(0, 0, 1, 1);
        data->SetShowInsertionPoints(true);
        data->SetShowAutotagLayer(false);
        data->SetAutotagNumber1(8);
        EXPECT_EQ(CmdUtils::ProcessCommand(command), kSuccess) << info->name;

        // Each term is 1 when that value was copied from the data. Flags that start as true are
        // negated, so the sum is the number of preferences changed.
        const int changed = (!prefs->GetTagHilited()) + prefs->GetContinueTag() + prefs->GetShowUntaggedText()
            + prefs->GetShowRedPage() + (!prefs->GetShowAnnotLayer()) + prefs->GetShowInsertionPoints()
            + (!prefs->GetShowAutotagLayer()) + (prefs->GetAnnotLineWidth() == 3) + (prefs->GetAnnotFontSize() == 4)
            + (Annot1(*prefs) == Colour{1, 0, 0, 1}) + (Annot2(*prefs) == Colour{0, 1, 0, 1})
            + (Annot3(*prefs) == Colour{0, 0, 1, 1}) + (prefs->GetAutotagNumber1() == 8);
        // The annotation defaults command copies five values, every other command in the list one.
        // The count does not tell which value it was; the next test checks that for the flag
        // commands.
        EXPECT_EQ(changed, info->commandClass == kTwDLSetAnnotDefaultValuesCmdBoss ? 5 : 1) << info->name;
    }
}

TEST_F(PreferencesTest, TheNamedCommandsSetTheirOwnPreference)
{
    // Pairs each flag command with the getter and setter of its preference, so a command that
    // changes a different flag is caught.
    const struct {
        ClassID commandClass;
        bool (ITwDLPreferences::*get)() const;
        void (ITwDLPreferences::*set)(bool);
    } cases[] = {
        {kTwDLSetTagHilitedCmdBoss, &ITwDLPreferences::GetTagHilited, &ITwDLPreferences::SetTagHilited},
        {kTwDLSetContinueTagCmdBoss, &ITwDLPreferences::GetContinueTag, &ITwDLPreferences::SetContinueTag},
        {kTwDLSetShowUntaggedTextCmdBoss, &ITwDLPreferences::GetShowUntaggedText,
         &ITwDLPreferences::SetShowUntaggedText},
        {kTwDLSetShowRedPageCmdBoss, &ITwDLPreferences::GetShowRedPage, &ITwDLPreferences::SetShowRedPage},
        {kTwDLSetShowAnnotLayerCmdBoss, &ITwDLPreferences::GetShowAnnotLayer, &ITwDLPreferences::SetShowAnnotLayer},
        {kTwDLSetShowInsertionPointsCmdBoss, &ITwDLPreferences::GetShowInsertionPoints,
         &ITwDLPreferences::SetShowInsertionPoints},
        {kTwDLSetShowAutotagLayerCmdBoss, &ITwDLPreferences::GetShowAutotagLayer,
         &ITwDLPreferences::SetShowAutotagLayer},
    };
    InterfacePtr<ITwDLPreferences> prefs(Session());
    for (const auto& item : cases) {
        // The opposite of the present value, so a command that does nothing cannot pass.
        const bool wanted = !((*prefs).*item.get)();
        InterfacePtr<ICommand> command(CmdUtils::CreateCommand(item.commandClass));
        InterfacePtr<ITwDLPreferences> data(command, IID_ITWDLPREFERENCES);
        ((*data).*item.set)(wanted);
        EXPECT_EQ(CmdUtils::ProcessCommand(command), kSuccess);
        EXPECT_EQ(((*prefs).*item.get)(), wanted) << item.commandClass.Get();
    }
}

}  // namespace
