// The session's login data and its facade: the forty values with their
// defaults, the answers of a facade without a session, forwarding in both
// directions, the references the facade holds, whole values under
// concurrent writes, and the session stamped into every server call.

#include "ArdoLoginData.h"
#include "ArdoModelCommands.h"
#include "ArdoServerCall.h"
#include "IArdoLoginData.h"
#include "PeerReplies.h"
#include "SessionTestSupport.h"
#include "SoapCommand.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <string>
#include <thread>
#include <variant>

namespace {

using sessiontest::ModelSession;
using Value = std::variant<int32_t, bool, std::wstring>;

// One row of the table the tests loop over. The functions take the object as an argument, so rows
// are built without any session. Comparing two Values compares the kind held before the content,
// so a getter that answers true where the number 1 is expected does not pass.
struct Pair {
    int pair;
    Value modelDefault;
    Value detached;  // what the facade answers without a session
    std::function<Value(IArdoLoginData&)> read;
    std::function<Value(ArdoLoginData&)> readFacade;
    std::function<void(ArdoLoginData&, const Value&)> writeFacade;
};

// The setter's own parameter type picks the alternative to read; decay would turn const
// std::wstring& into std::wstring. A value of another kind makes std::get throw
// std::bad_variant_access, so nothing is converted silently.
template <class Arg>
void Write(ArdoLoginData& facade, void (ArdoLoginData::*setter)(Arg), const Value& value)
{
    (facade.*setter)(std::get<std::decay_t<Arg>>(value));
}

// The interface's getter and the facade's are separate arguments because their names can differ:
// pair 11 is read as GetNotLoggedIn on the interface and as GetServerPref22 on the facade. The
// setter is called on the facade alone.
#define PAIR(n, setter, getter, facadeGetter, modelDefault, detached)                                      \
    Pair                                                                                                    \
    {                                                                                                       \
        n, Value(modelDefault), Value(detached), [](IArdoLoginData& d) { return Value(d.getter()); },      \
            [](ArdoLoginData& f) { return Value(f.facadeGetter()); },                                       \
            [](ArdoLoginData& f, const Value& v) { Write(f, &ArdoLoginData::setter, v); }                  \
    }

// A std::wstring object, not a literal: under the first C++17 rules for std::variant a wide
// literal would convert to bool, as pointer to bool ranks above a conversion to a class.
const std::wstring kEmpty;

// The forty values in the interface's order: model default, then the answer
// of a facade that is not connected.
const std::vector<Pair>& Pairs()
{
    // Built at the first call, which comes from a running test, so kEmpty is already constructed
    // when the rows copy it.
    static const std::vector<Pair> pairs = {
        PAIR(1, SetUserId, GetUserId, GetUserId, 0, 0),
        PAIR(2, SetSessionId, GetSessionId, GetSessionId, 0, 0),
        PAIR(3, SetClientType, GetClientType, GetClientType, 0, 0),
        PAIR(4, SetUserName, GetUserName, GetUserName, kEmpty, kEmpty),
        PAIR(5, SetAutoSaveMinutes, GetAutoSaveMinutes, GetAutoSaveMinutes, 0, 0),
        PAIR(6, SetUserFullName, GetUserFullName, GetUserFullName, kEmpty, kEmpty),
        PAIR(7, SetServerPref14, GetServerPref14, GetServerPref14, false, false),
        PAIR(8, SetServerPref16, GetServerPref16, GetServerPref16, 0, 0),
        PAIR(9, SetServerPref18, GetServerPref18, GetServerPref18, 0, 0),
        PAIR(10, SetServerPref20, GetServerPref20, GetServerPref20, true, false),
        PAIR(11, SetNotLoggedIn, GetNotLoggedIn, GetServerPref22, true, false),
        PAIR(12, SetServerPref24, GetServerPref24, GetServerPref24, false, false),
        PAIR(13, SetServerPref26, GetServerPref26, GetServerPref26, false, false),
        PAIR(14, SetAdornmentColour, GetAdornmentColour, GetAdornmentColour, 0, 0),
        PAIR(15, SetServerPref30, GetServerPref30, GetServerPref30, false, false),
        PAIR(16, SetServerPref32, GetServerPref32, GetServerPref32, false, false),
        PAIR(17, SetServerPref34, GetServerPref34, GetServerPref34, 0, 0),
        PAIR(18, SetServerPref36, GetServerPref36, GetServerPref36, 0, 0),
        PAIR(19, SetServerPref38, GetServerPref38, GetServerPref38, 0, 0),
        PAIR(20, SetServerPref40, GetServerPref40, GetServerPref40, 0, 0),
        PAIR(21, SetServerPref42, GetServerPref42, GetServerPref42, false, false),
        PAIR(22, SetServerPref44, GetServerPref44, GetServerPref44, 72, 72),
        PAIR(23, SetPageSize, GetPageSize, GetPageSize, 0, 0),
        PAIR(24, SetServerPref48, GetServerPref48, GetServerPref48, false, false),
        PAIR(25, SetServerPref50, GetServerPref50, GetServerPref50, false, false),
        PAIR(26, SetServerPref52, GetServerPref52, GetServerPref52, 0, 0),
        PAIR(27, SetServerPref56, GetServerPref56, GetServerPref56, kEmpty, kEmpty),
        PAIR(28, SetServerPref58, GetServerPref58, GetServerPref58, kEmpty, kEmpty),
        PAIR(29, SetServerPref60, GetServerPref60, GetServerPref60, kEmpty, kEmpty),
        PAIR(30, SetServerPref62, GetServerPref62, GetServerPref62, kEmpty, kEmpty),
        PAIR(31, SetServerPref64, GetServerPref64, GetServerPref64, kEmpty, kEmpty),
        PAIR(32, SetServerPref66, GetServerPref66, GetServerPref66, 0, 0),
        PAIR(33, SetAdBoxColour, GetAdBoxColour, GetAdBoxColour, 0xFFFFFF, 0),
        PAIR(34, SetServerPref70, GetServerPref70, GetServerPref70, kEmpty, kEmpty),
        PAIR(35, SetServerPref72, GetServerPref72, GetServerPref72, kEmpty, kEmpty),
        PAIR(36, SetServerPref74, GetServerPref74, GetServerPref74, kEmpty, kEmpty),
        PAIR(37, SetServerPref76, GetServerPref76, GetServerPref76, 8080, 0),
        PAIR(38, SetServerPref78, GetServerPref78, GetServerPref78, false, false),
        PAIR(39, SetServerPref80, GetServerPref80, GetServerPref80, false, false),
        PAIR(40, SetServerPref82, GetServerPref82, GetServerPref82, kEmpty, kEmpty),
    };
    return pairs;
}

// A value of the pair's kind unlike its default and its neighbours'.
Value Sample(const Pair& pair)
{
    // The pair number keeps integers apart: pair 8 gives 1008 and pair 9 gives 1009, so crossed
    // forwarding shows. No sample meets a default such as 72 or 8080.
    if (std::holds_alternative<int32_t>(pair.modelDefault))
        return int32_t(1000 + pair.pair);
    // A bool has just one value unlike its default, so rows with equal defaults share a sample:
    // pairs 12 and 13 both give true, pairs 10 and 11 both give false.
    if (const bool* flag = std::get_if<bool>(&pair.modelDefault))
        return !*flag;
    // The characters beyond ASCII, the last one beyond 16 bits, would expose a narrowing
    // conversion on the way.
    return L"value " + std::to_wstring(pair.pair) + L" \u00e1\u20ac\U0001F600";
}

// Text for failure messages. A string is described by its length, as its wide characters have no
// direct way into the narrow message.
std::string Describe(const Value& value)
{
    if (const int32_t* number = std::get_if<int32_t>(&value))
        return std::to_string(*number);
    if (const bool* flag = std::get_if<bool>(&value))
        return *flag ? "true" : "false";
    return "text of " + std::to_string(std::get<std::wstring>(value).size()) + " characters";
}

TEST(LoginData, StartsWithTheDefaultOfEachOfTheFortyValues)
{
    ModelSession session;
    InterfacePtr<IArdoLoginData> data = session.Query<IArdoLoginData>();
    ASSERT_TRUE(data);
    // A row lost from the table would otherwise go unnoticed, since the loops visit just what is
    // there.
    ASSERT_EQ(Pairs().size(), 40u);
    for (const Pair& pair : Pairs())
        EXPECT_EQ(pair.read(*data), pair.modelDefault) << "pair " << pair.pair << ": " << Describe(pair.read(*data));
}

TEST(LoginData, FacadeWithoutSessionAnswersNeutralValuesAndIgnoresSetters)
{
    // The session has the model, but the facade is not connected to it. The facade is one object
    // shared by the tests in this program, so this relies on ModelSession's destructor having
    // disconnected it after an earlier test.
    ModelSession session;
    ArdoLoginData& facade = ArdoLoginData::GetInstance();
    for (const Pair& pair : Pairs()) {
        pair.writeFacade(facade, Sample(pair));  // ignored
        EXPECT_EQ(pair.readFacade(facade), pair.detached) << "pair " << pair.pair;
    }
    // Nothing reached the session's object.
    InterfacePtr<IArdoLoginData> data = session.Query<IArdoLoginData>();
    // This also covers pairs 10 and 11: their sample, false, equals the detached answer, so a
    // write that got through would show only here, where true is expected.
    for (const Pair& pair : Pairs())
        EXPECT_EQ(pair.read(*data), pair.modelDefault) << "pair " << pair.pair;
}

TEST(LoginData, FacadeOfASessionWithoutArdoModelAnswersNeutralValues)
{
    // No module is registered for this session, so Connect finds no login data to forward to. Pair
    // 37 must then answer 0, not the model's 8080.
    ModelSession bare(false);
    ArdoLoginData& facade = ArdoLoginData::GetInstance();
    facade.Connect();
    for (const Pair& pair : Pairs()) {
        pair.writeFacade(facade, Sample(pair));
        EXPECT_EQ(pair.readFacade(facade), pair.detached) << "pair " << pair.pair;
    }
}

TEST(LoginData, FacadeForwardsEveryValueBothWays)
{
    ModelSession session;
    ArdoLoginData& facade = ArdoLoginData::GetInstance();
    facade.Connect();
    InterfacePtr<IArdoLoginData> data = session.Query<IArdoLoginData>();
    // Connected but not yet written, the facade must give the model's defaults: pair 33 now
    // answers 0xFFFFFF where it gave 0 when detached.
    for (const Pair& pair : Pairs())
        EXPECT_EQ(pair.readFacade(facade), pair.modelDefault) << "pair " << pair.pair;
    // All values are written before any is checked. A setter that reached a neighbour's value
    // would be missed if each pair were read straight after its own write.
    for (const Pair& pair : Pairs())
        pair.writeFacade(facade, Sample(pair));
    for (const Pair& pair : Pairs()) {
        // Reading through the interface proves that the write arrived; the facade's own answer on
        // the next line proves the way back.
        EXPECT_EQ(pair.read(*data), Sample(pair)) << "pair " << pair.pair;
        EXPECT_EQ(pair.readFacade(facade), Sample(pair)) << "pair " << pair.pair;
    }
    // Values are not kept by the facade: a change behind it is read at once.
    data->SetUserName(L"otra");
    data->SetNotLoggedIn(false);
    EXPECT_EQ(facade.GetUserName(), L"otra");
    EXPECT_FALSE(facade.GetServerPref22());
    // A second facade setter for pair 26: it must land in the value that GetServerPref52 reads,
    // with its sign kept.
    facade.SetLoginInt2(-5);
    EXPECT_EQ(data->GetServerPref52(), -5);

    // The values written above must no longer show through the facade: pair 1 goes from 1001 back
    // to 0.
    facade.Disconnect();
    for (const Pair& pair : Pairs())
        EXPECT_EQ(pair.readFacade(facade), pair.detached) << "pair " << pair.pair;
    EXPECT_EQ(data->GetUserName(), L"otra");  // the values stay with the session
}

TEST(LoginData, ConnectAndDisconnectHoldOneReference)
{
    ModelSession session;
    ArdoLoginData& facade = ArdoLoginData::GetInstance();
    // The session holds references of its own, so the test measures the difference from this
    // count, not an absolute number.
    const int32_t base = session.WorkspaceReferences();
    facade.Connect();
    EXPECT_EQ(session.WorkspaceReferences(), base + 1);
    facade.Connect();  // keeps the second, releases the first
    EXPECT_EQ(session.WorkspaceReferences(), base + 1);
    facade.Disconnect();
    EXPECT_EQ(session.WorkspaceReferences(), base);
    facade.Disconnect();  // nothing held: nothing released
    EXPECT_EQ(session.WorkspaceReferences(), base);
}

// The notification connection's login writes while other threads read:
// every read is one whole value that was written.
TEST(LoginData, ReadersOnOtherThreadsSeeWholeValues)
{
    ModelSession session;
    ArdoLoginData& facade = ArdoLoginData::GetInstance();
    facade.Connect();
    // The two names differ in length and in every character, so a mixture of them equals neither.
    // At these sizes the text lies outside the string object, and a read during an unguarded write
    // could meet replaced storage.
    const std::wstring first(300, L'a');
    const std::wstring second(1200, L'\u00f1');
    // Written before the readers start; otherwise the empty default would be counted as torn.
    facade.SetUserName(first);
    std::atomic<bool> done{false};
    std::atomic<int> torn{0};
    std::vector<std::thread> readers;
    for (int r = 0; r < 2; ++r) {
        readers.emplace_back([&] {
            while (!done) {
                const std::wstring name = facade.GetUserName();
                if (name != first && name != second)
                    ++torn;
                // The two ids differ in three of their four bytes, so a partly written number
                // would be a third value. Zero is also the default, which makes reads before the
                // first write valid.
                const int32_t id = facade.GetSessionId();
                if (id != 0 && id != 0x7F00FF01)
                    ++torn;
            }
        });
    }
    for (int i = 0; i < 20000; ++i) {
        // Name and id are written by separate calls, so a reader may see the new name with the old
        // id. Each value is therefore judged alone, not as a pair.
        facade.SetUserName(i % 2 == 0 ? second : first);
        facade.SetSessionId(i % 2 == 0 ? 0x7F00FF01 : 0);
    }
    // Must come before the joins, as the readers loop until they see it.
    done = true;
    for (std::thread& reader : readers)
        reader.join();
    EXPECT_EQ(torn, 0);
}

TEST(LoginData, EveryServerCallCarriesTheSessionOfTheLoginData)
{
    ModelSession session;
    ArdoLoginData& facade = ArdoLoginData::GetInstance();
    facade.Connect();
    facade.SetSessionId(4321);
    facade.SetUserId(17);
    auto& peer = sessiontest::Peer();
    peer.SetReply(120, ardopeer::CannedReply{.data = ardopeer::Reply(120)});
    struct Probe : SoapCommand {
        Probe() : SoapCommand(120) { CreateParams(1); }
    };
    // Makes a fresh command and call each time, so no stamp can be left over from the previous
    // send, and returns a copy of the last request the peer recorded.
    auto send = [&] {
        Probe probe;
        ArdoServerCall call;
        EXPECT_TRUE(call.Execute(probe, nullptr, false));
        return peer.Requests().back();
    };
    auto seen = send();
    EXPECT_EQ(seen.command->mIdSesion, 4321);
    EXPECT_EQ(seen.command->mIdUsuario, 17);
    // The ids travel twice, in the command and in the message header, and both places must agree.
    EXPECT_EQ(seen.header.h__sessionid, 4321u);
    EXPECT_EQ(seen.header.h__userId, 17u);

    facade.Disconnect();  // no session: zeros
    seen = send();
    EXPECT_EQ(seen.command->mIdSesion, 0);
    EXPECT_EQ(seen.header.h__userId, 0u);
}

// The stand-in server's login, preferences and logout are real exchanges
// with the state they imply.
TEST(StandInServer, OpensSessionsAndServesPreferencesOnlyWithinOne)
{
    ModelSession session;
    ArdoLoginData& facade = ArdoLoginData::GetInstance();
    facade.Connect();
    auto& sessions = sessiontest::Sessions();
    sessions.AddUser({77, L"eng", L"pw\u00e9", L"Engine", 5, 9});
    sessions.SetPreference(2, 0x336699);
    sessions.SetPreference(4, 5);
    sessions.SetPreference(23, std::wstring(L"http://%ArdoHOST%/math"));
    ArdoServerCall call;

    // Differs from the stored password only in the missing last letter, which is not ASCII.
    SCLogin wrong;
    wrong.SetUserName(L"eng");
    wrong.SetPassword(L"pw");
    EXPECT_FALSE(call.Execute(wrong, nullptr, false));
    EXPECT_EQ(wrong.GetErrorCode(), ardopeer::EditorialSessions::kLoginRefused);

    SCGetPreferences outside;
    EXPECT_FALSE(call.Execute(outside, nullptr, false));  // no session yet
    EXPECT_EQ(outside.GetErrorCode(), ardopeer::EditorialSessions::kNoSession);

    SCLogin login;
    login.SetUserName(L"eng");
    login.SetPassword(L"pw\u00e9");
    ASSERT_TRUE(call.Execute(login, nullptr, false));
    EXPECT_EQ(login.GetUserId(), 77);
    EXPECT_EQ(login.GetUserFullName(), L"Engine");
    EXPECT_EQ(login.GetAutoSaveMinutes(), 5);
    EXPECT_EQ(login.GetLoginInt2(), 9);
    // The test passes the ids on itself: later calls take their stamp from the login data, and
    // without this the preferences would be refused as they were above.
    facade.SetSessionId(login.GetSessionId());
    facade.SetUserId(login.GetUserId());

    SCGetPreferences preferences;
    ASSERT_TRUE(call.Execute(preferences, nullptr, false));
    // The answer has its full length although only three preferences were set; the others keep
    // their places.
    EXPECT_EQ(preferences.GetResultItemCount(), 38);
    EXPECT_EQ(preferences.GetIntResult(2), 0x336699);
    EXPECT_EQ(preferences.GetIntResult(4), 5);
    EXPECT_FALSE(preferences.GetBoolResult(33));
    // The placeholder comes back as stored, not replaced by a host name.
    EXPECT_EQ(preferences.GetStringResult(23), L"http://%ArdoHOST%/math");
    const tws__array* data = preferences.GetResponse()->mData;
    // Places without a value hold an empty object, not a null pointer, so IsEmpty can be called on
    // them.
    for (int position : {5, 6, 7, 8, 21, 35, 36})
        EXPECT_TRUE(data->item[position]->IsEmpty()) << position;

    SCLogout logout;
    ASSERT_TRUE(call.Execute(logout, nullptr, false));
    EXPECT_EQ(sessions.GetSessions().count(login.GetSessionId()), 0u);
    // The same request that succeeded before the logout is now refused.
    SCGetPreferences after;
    EXPECT_FALSE(call.Execute(after, nullptr, false));
}

}  // namespace
