// The user's privileges: loaded from the stand-in server through a real
// login and privileges exchange, then the global, object and stage checks
// over the two group lists, a failed load, a repeated load and the facade.

#include "ArdoLoginData.h"
#include "ArdoModelCommands.h"
#include "ArdoPrivilegeTable.h"
#include "ArdoPrivileges.h"
#include "IArdoPrivileges.h"
#include "PeerReplies.h"
#include "SessionTestSupport.h"

#include <gtest/gtest.h>

namespace {

using ardopeer::PeerPrivilege;
using ardopeer::PeerPrivilegeGroup;
using sessiontest::LogIn;
using sessiontest::ModelSession;

constexpr int kUser = 501;

// A session logged in as kUser whose privileges on the server are the
// lists given, loaded into the session's privileges.
class LoadedPrivileges {
public:
    LoadedPrivileges(std::vector<PeerPrivilegeGroup> listA, std::vector<PeerPrivilegeGroup> listB)
    {
        sessiontest::Sessions().AddUser({kUser, L"ana", L"secret", L"Ana Ruiz"});
        sessiontest::Sessions().SetPrivileges(kUser, std::move(listA), std::move(listB));
        ArdoLoginData::GetInstance().Connect();
        EXPECT_NE(LogIn(kUser), 0);
        privileges = fSession.Query<IArdoPrivileges>();
        EXPECT_TRUE(privileges);
        privileges->Load();
    }

    ModelSession fSession;
    InterfacePtr<IArdoPrivileges> privileges;
};

TEST(Privileges, FirstMatchingEntryDecidesAndOnlyOneIsAGrant)
{
    // Group 10 lists privilege 7 twice (refused, then granted) and is
    // followed by a second group 10 that grants everything.
    LoadedPrivileges loaded({{10, {{7, 0}, {7, 1}, {8, 2}, {9, 1}}}, {10, {{8, 1}, {11, 1}}}}, {});
    IArdoPrivileges& p = *loaded.privileges;
    EXPECT_FALSE(p.HasPrivilege(7, 10, 0));           // the first entry of 7 refuses
    EXPECT_TRUE(p.HasPrivilegeAtStage(7, 4, 10, 0));  // the stage check looks for a grant
    EXPECT_FALSE(p.HasPrivilege(8, 10, 0));           // 2 is not a grant
    EXPECT_FALSE(p.HasPrivilegeAtStage(8, 4, 10, 0));
    EXPECT_TRUE(p.HasPrivilege(9, 10, 0));
    EXPECT_FALSE(p.HasPrivilege(11, 10, 0));  // only the first group keyed 10 counts
    EXPECT_FALSE(p.HasPrivilegeAtStage(11, 4, 10, 0));
    EXPECT_FALSE(p.HasPrivilege(9, 12, 0));   // unknown context
    EXPECT_FALSE(p.HasPrivilege(99, 10, 0));  // unknown privilege
}

TEST(Privileges, StageLimitedGrantHoldsOnlyAtItsGrantedStages)
{
    PeerPrivilege limited{104, 1, 1, {{3, 1}, {5, 0}}};
    PeerPrivilege laterWins{1100, 1, 1, {{6, 1}, {6, 0}, {8, 0}, {8, 1}}};
    PeerPrivilege unlimited{52, 1, 0, {{3, 0}}};
    LoadedPrivileges loaded({{20, {limited, laterWins, unlimited}}}, {});
    IArdoPrivileges& p = *loaded.privileges;
    EXPECT_TRUE(p.HasPrivilegeAtStage(104, 3, 20, 0));
    EXPECT_FALSE(p.HasPrivilegeAtStage(104, 5, 20, 0));
    EXPECT_FALSE(p.HasPrivilegeAtStage(104, 4, 20, 0));  // not listed
    EXPECT_TRUE(p.HasPrivilege(104, 20, 0));             // stages are not consulted
    EXPECT_FALSE(p.HasPrivilegeAtStage(1100, 6, 20, 0)); // a stage listed twice: the later record
    EXPECT_TRUE(p.HasPrivilegeAtStage(1100, 8, 20, 0));
    EXPECT_TRUE(p.HasPrivilegeAtStage(52, 3, 20, 0));    // not limited: any stage
}

TEST(Privileges, SecondContextIsAskedFirstUnlessItIsZero)
{
    LoadedPrivileges loaded({{1, {{30, 1}, {31, 1}, {32, 0}}}, {0, {{40, 1}}}},
                            {{0, {{30, 0}, {33, 1}}}, {2, {{31, 0}, {32, 1}, {35, 0}}}, {3, {{30, 1}}}});
    IArdoPrivileges& p = *loaded.privileges;
    // B = 0: list B is not looked at, although it has a group keyed 0.
    EXPECT_TRUE(p.HasPrivilege(30, 1, 0));
    EXPECT_FALSE(p.HasPrivilege(33, 1, 0));
    EXPECT_TRUE(p.HasPrivilege(40, 0, 0));  // global: group 0 of list A
    // A group of list B that lacks the privilege lets list A answer.
    EXPECT_TRUE(p.HasPrivilege(30, 1, 2));
    EXPECT_TRUE(p.HasPrivilegeAtStage(30, 9, 1, 2));
    // One that refuses it answers without list A; the stage check passes
    // over refusals and lets list A grant it.
    EXPECT_FALSE(p.HasPrivilege(31, 1, 2));
    EXPECT_TRUE(p.HasPrivilegeAtStage(31, 9, 1, 2));
    // One that grants it answers although list A refuses.
    EXPECT_TRUE(p.HasPrivilege(32, 1, 2));
    EXPECT_TRUE(p.HasPrivilegeAtStage(32, 9, 1, 2));
    // B names no group: list A answers.
    EXPECT_TRUE(p.HasPrivilege(31, 1, 7));
    // Refused in B and absent from A.
    EXPECT_FALSE(p.HasPrivilege(35, 1, 2));
}

TEST(Privileges, FailedLoadAnswersEveryCheckFalse)
{
    sessiontest::Sessions().SetPrivileges(kUser, {{0, {{1, 1}, {2, 1}}}}, {{5, {{1, 1}}}});
    ModelSession session;
    ArdoLoginData& login = ArdoLoginData::GetInstance();
    login.Connect();
    login.SetUserId(kUser);
    login.SetSessionId(999999);  // not a session of the server: the server refuses
    InterfacePtr<IArdoPrivileges> p = session.Query<IArdoPrivileges>();
    p->Load();
    ASSERT_GE(sessiontest::Peer().Requests().size(), 1u);
    EXPECT_EQ(sessiontest::Peer().Requests().back().command->mCommandType, 44);
    for (int id : {1, 2, 3})
        for (int a : {0, 5})
            for (int b : {0, 5}) {
                EXPECT_FALSE(p->HasPrivilege(id, a, b)) << id << " " << a << " " << b;
                EXPECT_FALSE(p->HasPrivilegeAtStage(id, 1, a, b)) << id << " " << a << " " << b;
            }
}

TEST(Privileges, RepeatedLoadAddsTheGroupsAgainWithTheSameAnswers)
{
    sessiontest::Sessions().AddUser({kUser, L"ana", L"secret", L"Ana Ruiz"});
    sessiontest::Sessions().SetPrivileges(kUser, {{1, {{7, 1}}}, {2, {{7, 0}}}}, {{3, {{8, 1}}}});
    ModelSession session;
    ArdoLoginData::GetInstance().Connect();
    ASSERT_NE(LogIn(kUser), 0);
    ArdoPrivilegeTable table;
    ASSERT_TRUE(table.Load(kUser));
    ASSERT_TRUE(table.Load(kUser));
    ASSERT_EQ(table.GetListA().size(), 4u);
    EXPECT_EQ(table.GetListA()[2]->key, 1);
    ASSERT_EQ(table.GetListB().size(), 2u);
    EXPECT_TRUE(table.HasPrivilege(7, 1, 0));
    EXPECT_FALSE(table.HasPrivilege(7, 2, 0));
    EXPECT_TRUE(table.HasPrivilege(8, 0, 3));
}

TEST(Privileges, EntriesThatAreNotRecordsAreSkipped)
{
    using namespace ardopeer;
    ModelSession session;
    auto reply = Reply(44, {List({Int(5),
                                  List({Empty(), Int(6), List({Text(L"x"), List({Int(9), Empty(), Empty(), Int(1)})})}),
                                  Text(L"y")}),
                            Int(3)});
    sessiontest::Peer().SetReply(44, CannedReply{.data = reply});
    ArdoPrivilegeTable table;
    ASSERT_TRUE(table.Load(kUser));
    sessiontest::Peer().ClearReplies();
    sessiontest::Sessions().Install(sessiontest::Peer());
    ASSERT_EQ(table.GetListA().size(), 1u);
    EXPECT_EQ(table.GetListA()[0]->key, 6);
    ASSERT_EQ(table.GetListA()[0]->privileges.size(), 1u);
    EXPECT_TRUE(table.HasPrivilege(9, 6, 0));
    EXPECT_TRUE(table.GetListB().empty());  // list 1 is not a list
}

// Both plug-ins' code reaches the privileges through the facade: the
// refresh loads them for the login data's user, over its session.
TEST(PrivilegesFacade, RefreshLoadsForTheSessionUserAndChecksForward)
{
    sessiontest::Sessions().AddUser({kUser, L"ana", L"secret", L"Ana Ruiz"});
    sessiontest::Sessions().SetPrivileges(kUser, {{0, {{52, 1}}}, {4, {{104, 1, 1, {{2, 1}}}}}}, {});
    ModelSession session;
    ArdoLoginData::GetInstance().Connect();
    const int sessionId = LogIn(kUser);
    ASSERT_NE(sessionId, 0);
    ArdoPrivileges& privileges = ArdoPrivileges::GetInstance();
    EXPECT_FALSE(privileges.HasPrivilege(52, 0, 0));  // not loaded yet
    privileges.Refresh();
    const auto seen = sessiontest::Peer().Requests().back();
    ASSERT_EQ(seen.command->mCommandType, 44);
    EXPECT_EQ(seen.command->mParams->GetInt(0), kUser);
    EXPECT_EQ(seen.command->mIdSesion, sessionId);
    EXPECT_TRUE(privileges.HasPrivilege(52, 0, 0));
    EXPECT_TRUE(privileges.HasObjectPrivilege(104, 2, 4, 0));
    EXPECT_FALSE(privileges.HasObjectPrivilege(104, 3, 4, 0));
    privileges.Disconnect();
    EXPECT_FALSE(privileges.HasPrivilege(52, 0, 0));
}

// The facade takes the interface at its first use: without ArdoModel then,
// every check is false and the refresh sends nothing.
TEST(PrivilegesFacade, WithoutTheInterfaceEveryCheckIsFalse)
{
    ModelSession session(false);
    sessiontest::Peer().ClearRequests();
    ArdoPrivileges& privileges = ArdoPrivileges::GetInstance();
    privileges.Refresh();
    EXPECT_TRUE(sessiontest::Peer().Requests().empty());
    for (int id : {0, 1, 52, 104, 1100}) {
        EXPECT_FALSE(privileges.HasPrivilege(id, 0, 0));
        EXPECT_FALSE(privileges.HasObjectPrivilege(id, 1, 0, 0));
    }
}

}  // namespace
