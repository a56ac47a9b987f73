// The text commands run the text-command hooks of the hook services around
// their edits: typing, deleting, replacing (one or several ranges) and
// pasting text, with what the pre-process hooks change or refuse, and the
// stand-aside query of the host's utilities.

#include "HostLayoutFixture.h"

#include "IK2ServiceRegistry.h"
#include "ITextCommandHooks.h"
#include "ITextEdits.h"
#include "ICommandData.h"

#include <string>
#include <vector>

namespace {

constexpr ClassID kTestHooksBoss{0x7E1300};
// Kept as plain numbers because the implementation records take them as they are, while the
// resource table wraps them in ImplementationID.
constexpr uint32_t kPreImpl = 0x7E1302;
constexpr uint32_t kPostImpl = 0x7E1303;

// Both hook classes write here, so the order of entries shows how pre, post, begin and end calls
// interleave.
std::vector<std::string> gLog;

// Cuts each wide character down to a char, which keeps the text intact only for plain ASCII such
// as these tests use.
std::string Narrow(const std::wstring& text) { return std::string(text.begin(), text.end()); }

// Refuses typing "no", deletes at most three characters, and replaces
// "secret" by "***".
class TestPreProcess final : public CTextCommandPreProcess {
public:
    using CTextCommandPreProcess::CTextCommandPreProcess;
    // Position and length are references, so the hook changes the deletion by writing to them. The
    // log gets the length as asked, before the cut: a request for 6 logs 6, then leaves 3.
    bool DeletePreProcess(ITextModel*, int32_t& position, int32_t& length) override
    {
        gLog.push_back("delete-pre " + std::to_string(position) + " " + std::to_string(length));
        length = std::min(length, 3);
        return true;
    }
    // The result has two meanings: nullopt keeps the typed text, while a string takes its place.
    // The empty string therefore means that nothing is inserted.
    std::optional<std::wstring> InsertPreProcess(ITextModel*, int32_t position, const std::wstring& text) override
    {
        gLog.push_back("insert-pre " + std::to_string(position) + " " + Narrow(text));
        return text == L"no" ? std::optional<std::wstring>(std::wstring()) : std::nullopt;
    }
    // Called once for each range. Only the text is exchanged here; position and length stay as
    // they came, though the references would allow a change.
    std::optional<std::wstring> ReplacePreProcess(ITextModel*, int32_t& position, int32_t& length,
                                                  const std::wstring& text) override
    {
        gLog.push_back("replace-pre " + std::to_string(position) + " " + std::to_string(length) + " " + Narrow(text));
        return text == L"secret" ? std::optional<std::wstring>(L"***") : std::nullopt;
    }
    void PastePreProcess(ITextModel*, int32_t position, int32_t pasted, int32_t) override
    {
        gLog.push_back("paste-pre " + std::to_string(position) + " " + std::to_string(pasted));
    }
    void BeginProcessCommand(ICommand* command) override
    {
        // A missing command gets an entry of its own, so the expected logs with plain "begin" also
        // prove that a command was passed.
        gLog.push_back(command != nullptr ? "begin" : "begin without command");
    }
};

// Records what was done; after typing "caps" it types "!" behind it with a
// command of its own.
class TestPostProcess final : public CTextCommandPostProcess {
public:
    using CTextCommandPostProcess::CTextCommandPostProcess;
    // The nested command brings the hooks back in here with "!", which is not "caps", so the
    // recursion ends after one level. The offset 4 is the length of "caps": typed at 0, the mark
    // goes in at 4.
    void InsertPostProcess(ITextModel* story, int32_t position, const std::wstring& text) override
    {
        gLog.push_back("insert-post " + std::to_string(position) + " " + Narrow(text));
        if (text == L"caps") {
            InterfacePtr<ITextModelCmds> commands(story, IID_ITEXTMODELCMDS);
            InterfacePtr<ICommand> more(commands->InsertCmd(position + 4, L"!"));
            CmdUtils::ProcessCommand(more);
        }
    }
    // Writes each item as position:old length>new length in list order, so replacing 5 characters
    // at 6 by "***" gives "6:5>3".
    void ReplacePostProcess(ITextModel*, const TextReplacementList& replacements) override
    {
        std::string line = "replace-post";
        for (const auto& item : *replacements)
            line += " " + std::to_string(item.position) + ":" + std::to_string(item.replacedLength) + ">" +
                    std::to_string(item.newLength);
        gLog.push_back(line);
    }
    void DeletePostProcess(ITextModel*, int32_t position, int32_t length) override
    {
        gLog.push_back("delete-post " + std::to_string(position) + " " + std::to_string(length));
    }
    void PastePostProcess(ITextModel*, int32_t position, int32_t pasted, int32_t) override
    {
        gLog.push_back("paste-post " + std::to_string(position) + " " + std::to_string(pasted));
    }
    void EndProcessCommand(ICommand*) override { gLog.push_back("end"); }
};

// The records are not linked yet; SetUp chains them before registration.
ImplementationRecord gRecords[] = {
    MakeImplementationRecord<TestPreProcess, ImplKind::kPlain>(kPreImpl, "TestPreProcess"),
    MakeImplementationRecord<TestPostProcess, ImplKind::kPlain>(kPostImpl, "TestPostProcess"),
};

// The host's own provider implementation makes the boss a hook service, and the two test
// implementations beside it do the work. The empty last list adds nothing to existing bosses.
const PluginResources& HookResources()
{
    static const PluginResources resources{
        PluginID(0x7E1300),
        "TestTextHooks",
        {{kTestHooksBoss,
          kInvalidClass,
          {{IID_IK2SERVICEPROVIDER, kTextCommandHookProviderImpl},
           {IID_ITEXTCOMMANDPREPROCESS, ImplementationID(kPreImpl)},
           {IID_ITEXTCOMMANDPOSTPROCESS, ImplementationID(kPostImpl)}},
          "kTestHooksBoss"}},
        {}};
    return resources;
}

class HostTextHooksTest : public HostLayoutTest {
protected:
    // The base set-up comes first because it provides the session, and the hooks are registered
    // before the document is made. Clearing the log last keeps anything logged during set-up out
    // of the tests' expectations.
    void SetUp() override
    {
        HostLayoutTest::SetUp();
        // RegisterModule receives only the head record, so the post-process implementation is
        // reached through this link.
        gRecords[0].next = &gRecords[1];
        std::string error;
        ASSERT_TRUE(fSession->RegisterModule(&HookResources(), &gRecords[0], error)) << error;
        db = NewDocument();
        const UID frame = HostLayout::NewTextFrame(db, LayerOn(db, Spread(db)), PMRect(0, 0, 300, 300), 1,
                                                   L"Hello world");
        story = HostLayout::GetStoryOfFrame(db, frame);
        // forget gives up the temporary's reference, so the member takes it over and it is not
        // released at the end of the statement.
        text.reset(InterfacePtr<ITextModel>(db, story, IID_ITEXTMODEL).forget());
        commands.reset(InterfacePtr<ITextModelCmds>(db, story, IID_ITEXTMODELCMDS).forget());
        gLog.clear();
    }
    // Takes over the reference of the command passed in and releases it on return. A null command
    // fails the test but ends only this function.
    void Run(ICommand* command)
    {
        InterfacePtr<ICommand> held(command);
        ASSERT_TRUE(held);
        EXPECT_EQ(CmdUtils::ProcessCommand(held), kSuccess);
    }
    std::wstring Story() const { return Text(db, story); }

    IDataBase* db = nullptr;
    UID story;
    InterfacePtr<ITextModel> text;
    InterfacePtr<ITextModelCmds> commands;
};

TEST_F(HostTextHooksTest, TypingRunsTheHooksWhichMayRefuseTheText)
{
    Run(commands->InsertCmd(5, L","));
    EXPECT_EQ(Story(), L"Hello, world\r");
    EXPECT_EQ(gLog, (std::vector<std::string>{"begin", "insert-pre 5 ,", "insert-post 5 ,", "end"}));

    gLog.clear();
    // The hook answers with an empty string: the story stays the same and no insert-post follows,
    // yet the command succeeds and "end" is still logged.
    Run(commands->InsertCmd(0, L"no"));
    EXPECT_EQ(Story(), L"Hello, world\r");
    EXPECT_EQ(gLog, (std::vector<std::string>{"begin", "insert-pre 0 no", "end"}));

    // A hook's own command inside the typing runs the hooks again, and one
    // undo takes back both.
    gLog.clear();
    Run(commands->InsertCmd(0, L"caps"));
    EXPECT_EQ(Story(), L"caps!Hello, world\r");
    // The inner begin and end lie inside the outer pair because the post hook runs its command
    // before the outer command has finished.
    EXPECT_EQ(gLog, (std::vector<std::string>{"begin", "insert-pre 0 caps", "insert-post 0 caps", "begin",
                                              "insert-pre 4 !", "insert-post 4 !", "end", "end"}));
    fUndo->UndoSteps(db, 1);
    EXPECT_EQ(Story(), L"Hello, world\r");
}

TEST_F(HostTextHooksTest, DeletingDeletesWhatThePreProcessHookLeaves)
{
    // Six characters are asked for and the hook leaves three, so only "Hel" goes, and the post
    // hook is told 3 rather than 6.
    Run(commands->DeleteCmd(0, 6));
    EXPECT_EQ(Story(), L"lo world\r");
    EXPECT_EQ(gLog, (std::vector<std::string>{"begin", "delete-pre 0 6", "delete-post 0 3", "end"}));
}

TEST_F(HostTextHooksTest, ReplacingShowsEachRangeBeforeAndTheListAfter)
{
    // The later range comes first, so replacing it does not shift the earlier one. The list
    // afterwards keeps the positions as given: it says 6 for "***", although that text ends up at
    // 3 once "Hi" has shortened the start.
    Run(commands->ReplaceCmd({{6, 5, L"secret"}, {0, 5, L"Hi"}}));
    EXPECT_EQ(Story(), L"Hi ***\r");
    EXPECT_EQ(gLog, (std::vector<std::string>{"begin", "replace-pre 6 5 secret", "replace-pre 0 5 Hi",
                                              "replace-post 6:5>3 0:5>2", "end"}));
    gLog.clear();
    // The single-range form reaches the same hooks and reports a list of one item.
    Run(commands->ReplaceCmd(0, 2, L"Yo"));
    EXPECT_EQ(gLog, (std::vector<std::string>{"begin", "replace-pre 0 2 Yo", "replace-post 0:2>2", "end"}));
}

TEST_F(HostTextHooksTest, CopyingTextIntoAStoryIsAPaste)
{
    InterfacePtr<ICommand> copy(CmdUtils::CreateCommand(kCopyStoryRangeCmdBoss));
    ASSERT_TRUE(copy);
    InterfacePtr<IUIDData> source(copy, IID_IUIDDATA);
    InterfacePtr<IRangeData> from(copy, IID_ISOURCERANGEDATA);
    InterfacePtr<IRangeData> to(copy, IID_IDESTRANGEDATA);
    source->Set(UIDRef(db, story));
    from->Set(0, 5);
    // An empty destination range makes this a pure insertion. Position 11 is just behind "Hello
    // world" and before the closing return, so the five copied characters land at the end of the
    // visible text.
    to->Set(11, 11);
    copy->SetItemList(UIDList(UIDRef(db, story)));
    EXPECT_EQ(CmdUtils::ProcessCommand(copy), kSuccess);
    EXPECT_EQ(Story(), L"Hello worldHello\r");
    EXPECT_EQ(gLog, (std::vector<std::string>{"begin", "paste-pre 11 5", "paste-post 11 5", "end"}));
}

TEST_F(HostTextHooksTest, TheStandAsideQueryAnswersPerDatabase)
{
    Utils<ITextHookStandAside> standAside;
    ASSERT_TRUE(standAside);
    // A second document is needed to show that the setting for one database leaves another alone.
    IDataBase* other = NewDocument("Other");
    EXPECT_FALSE(standAside->IsStandingAside(db));
    standAside->SetStandingAside(db, true);
    EXPECT_TRUE(standAside->IsStandingAside(db));
    EXPECT_FALSE(standAside->IsStandingAside(other));
    standAside->SetStandingAside(db, false);
    EXPECT_FALSE(standAside->IsStandingAside(db));
}

}  // namespace
