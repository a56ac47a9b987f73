/*
 * Drives two already running clients through one scripted pass: the first checks a page out, edits
 * it and checks it in, then the second checks it out and must read the same edited text.
 * Desktop-client requests go over the mini server socket, while script requests go through a pair
 * of text files that are appended to and polled. Every step compares what the clients claim with
 * the files on disk, and stores its findings in one shared outcome that later steps read, so the
 * order of steps is fixed. A failed expectation is thrown and ends the run, with the reason
 * reported in the outcome.
 */
#include "DemoRoundTrip.h"

#include "MiniServerClient.h"
#include "TwUTF8Conv.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <map>
#include <stdexcept>
#include <iterator>
#include <sstream>
#include <thread>
#include <vector>

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace ardodemo {

namespace {

// The new text of the entity's body.
const char* const kEditedText = "Fishing boats went out again at dawn, and the ferry to the islands runs on time.";
// How far the body's frame moves down, in points.
constexpr double kFrameDrop = 320;

// Deliberately outside the std::exception family: Run catches this one and keeps the paths and
// texts gathered so far, while library errors pass through to RunDemoRoundTrip.
struct Failed {
    std::string why;
};

// A file that cannot be opened reads as an empty string, not as an error.
std::string ReadAll(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Whether two files hold the same bytes, read a block at a time (a big
// page's versions weigh hundreds of megabytes).
bool SameBytes(const fs::path& first, const fs::path& second)
{
    // file_size throws when either file is missing, which ends the whole run through
    // RunDemoRoundTrip's catch. Equal sizes also mean the loop below never has to deal with one
    // file ending first.
    if (fs::file_size(first) != fs::file_size(second))
        return false;
    std::ifstream a(first, std::ios::binary);
    std::ifstream b(second, std::ios::binary);
    std::vector<char> blockA(1 << 20);
    std::vector<char> blockB(1 << 20);
    while (a && b) {
        a.read(blockA.data(), static_cast<std::streamsize>(blockA.size()));
        b.read(blockB.data(), static_cast<std::streamsize>(blockB.size()));
        // The last read usually comes up short and puts the stream in a failed state, but gcount
        // still tells how many bytes arrived. So the tail is compared here before the loop
        // condition ends the loop.
        if (a.gcount() != b.gcount() || !std::equal(blockA.begin(), blockA.begin() + a.gcount(), blockB.begin()))
            return false;
    }
    return true;
}

// Counts newlines, so a last line still being written without its newline does not count yet.
// Script relies on this to avoid reading half an answer.
size_t LineCount(const fs::path& path)
{
    const std::string text = ReadAll(path);
    size_t lines = 0;
    for (char c : text)
        lines += c == '\n' ? 1 : 0;
    return lines;
}

std::string Bytes(const fs::path& file) { return std::to_string(fs::file_size(file)) + " bytes"; }

// A path as a person in the current folder would type it.
std::string Shown(const fs::path& path)
{
    // With an error code, current_path does not throw; on failure the path is simply shown as it
    // was given.
    std::error_code error;
    const fs::path relative = path.lexically_relative(fs::current_path(error));
    return error || relative.empty() || *relative.begin() == ".." ? path.string() : relative.string();
}

// "p500(00001)": the repository's name of a document's version.
std::string CopyName(int document, int version)
{
    char name[64];
    std::snprintf(name, sizeof name, "p%d(%05d)", document, version);
    return name;
}

// For document 500, version 2 and user demo this gives
// HOME/Ardo-LOCAL/demo/Paginas/500/p500(00002).indd.
fs::path LocalCopy(const DemoClient& client, int document, int version)
{
    return client.home / "Ardo-LOCAL" / client.user / "Paginas" / std::to_string(document) /
           (CopyName(document, version) + ".indd");
}

// Holds the run by reference, so the DemoRun must outlive it. Construction already reads the
// publication's facts and throws when they are absent or incomplete.
class RoundTrip {
public:
    explicit RoundTrip(const DemoRun& run) : fRun(run), fFacts(DemoFacts::Read(run.publication)) {}

    DemoOutcome Run()
    {
        try {
            Ready(fRun.first);
            Ready(fRun.second);
            CheckOut();
            Edit();
            CheckIn();
            SecondCheckOut();
            // Reached only when no step threw; otherwise ok keeps its default of false.
            fOutcome.ok = true;
        } catch (const Failed& failed) {
            fOutcome.failure = failed.why;
            Say("stopped: " + failed.why);
        }
        return fOutcome;
    }

private:
    void Say(const std::string& line) const
    {
        if (fRun.say)
            fRun.say(line);
    }

    void Ready(const DemoClient& client) const
    {
        // The deadline is looked at only after an unsuccessful probe, so at least one probe is
        // made, and the wait can overrun by the length of the last one.
        const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(fRun.waitSeconds);
        while (!ardopeer::SendMiniCommand(client.miniPort, "ready", 5).ready) {
            if (std::chrono::steady_clock::now() > limit)
                throw Failed{"the client of user " + client.user + " does not answer on port " +
                             std::to_string(client.miniPort)};
            std::this_thread::sleep_for(200ms);
        }
        Say("logged in: user " + client.user + "'s client is ready (mini server on 127.0.0.1:" +
            std::to_string(client.miniPort) + ")");
    }

    // A desktop-client request that must answer "ok".
    void Ask(const DemoClient& client, const std::string& request) const
    {
        const ardopeer::MiniAnswer answer = ardopeer::SendMiniCommand(client.miniPort, request, fRun.waitSeconds);
        if (answer.Describe() != "ok")
            throw Failed{"\"" + request + "\" for user " + client.user + " answered " + answer.Describe()};
    }

    // A script request to the client's shell; its answer without "ok: ".
    std::string Script(const DemoClient& client, const std::string& request) const
    {
        // Answers carry no identifier and are matched by position: with 3 complete lines present
        // before the request, its answer is the fourth. This holds only while the shell appends
        // one line per request and nobody else writes requests to the same files meanwhile.
        const size_t before = fs::exists(client.answers) ? LineCount(client.answers) : 0;
        {
            // The inner scope closes the stream, which flushes the request to disk before the wait
            // starts. Without it the shell might not see the request until the wait had timed out.
            std::ofstream out(client.requests, std::ios::app);
            out << request << "\n";
        }
        const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(fRun.waitSeconds);
        while (!fs::exists(client.answers) || LineCount(client.answers) <= before) {
            if (std::chrono::steady_clock::now() > limit)
                throw Failed{"the shell of user " + client.user + " did not answer \"" + request + "\""};
            std::this_thread::sleep_for(50ms);
        }
        std::istringstream lines(ReadAll(client.answers));
        std::string line;
        // Runs before + 1 times, leaving the first new line in `line`: with 3 earlier lines, i
        // goes from 0 to 3 and the fourth is kept.
        for (size_t i = 0; i <= before; ++i)
            std::getline(lines, line);
        if (line.rfind("ok: ", 0) != 0)
            throw Failed{"the shell of user " + client.user + " answered " + line};
        return line.substr(4);
    }

    // The text a get answers: the part after " = " without its quotes.
    std::string ScriptValue(const DemoClient& client, const std::string& request) const
    {
        const std::string answer = Script(client, request);
        const auto equals = answer.find(" = ");
        // Splits at the first " = ", so a text that itself contains " = " stays whole. An answer
        // ending in = "Tide" gives Tide, one ending in = 500 gives 500, and one without the
        // separator gives an empty string.
        std::string value = equals == std::string::npos ? std::string() : answer.substr(equals + 3);
        if (value.size() >= 2 && value.front() == '"' && value.back() == '"')
            value = value.substr(1, value.size() - 2);
        return value;
    }

    // Runs the request, through the run's measure when it has one; what that
    // says of it.
    std::string Measured(const std::string& step, const std::function<void()>& request) const
    {
        // The steps check the request's effects straight afterwards, so a measure has to run the
        // request before it returns.
        if (!fRun.measure) {
            request();
            return std::string();
        }
        return fRun.measure(step, request);
    }

    void CheckOut()
    {
        const std::string measured = Measured("check-out", [this] {
            Ask(fRun.first, "checkout pages=" + std::to_string(fFacts.page) + " layout content");
        });
        // Version 1 is expected by name, so the run needs a store in which the demo document has
        // not been checked in before.
        fOutcome.firstCopy = LocalCopy(fRun.first, fFacts.document, 1);
        if (!fs::is_regular_file(fOutcome.firstCopy))
            throw Failed{"the check-out left no local copy at " + fOutcome.firstCopy.string()};
        // The shell's front document is the page: its body is there.
        const std::string body = ScriptValue(fRun.first, "get " + Story() + " Hcnt");
        if (body != fFacts.bodyText)
            throw Failed{"the shell's front document is not the page checked out (its story " +
                         std::to_string(fFacts.bodyStory) + " reads \"" + body + "\")"};
        Say("checked out: page " + std::to_string(fFacts.page) + " of " + fFacts.serverName + ", version 1, saved as " +
            Shown(fOutcome.firstCopy) + " (" + Bytes(fOutcome.firstCopy) + ") and open in the shell");
        if (!measured.empty())
            Say(measured);
    }

    std::string Story() const { return "text:" + std::to_string(fFacts.bodyStory); }

    void Edit()
    {
        const std::string story = Story();
        const std::string frame = "item:" + std::to_string(fFacts.bodyFrame);
        const std::string before = ScriptValue(fRun.first, "get " + frame + " Hpos");
        double x = 0;
        double y = 0;
        // The position comes as two numbers separated by a space. "36 100" becomes "36 420" with
        // the drop of 320, x being left alone.
        if (!(std::istringstream(before) >> x >> y))
            throw Failed{"the shell gave the frame's position as \"" + before + "\""};
        std::ostringstream moved;
        moved << x << " " << y + kFrameDrop;
        Script(fRun.first, "set " + story + " Hcnt " + kEditedText);
        Script(fRun.first, "set " + frame + " Hpos " + moved.str());
        // Reads the text back from the shell instead of trusting the set request; this value is
        // what the stored version and the second user's copy are compared with later.
        fOutcome.editedText = ScriptValue(fRun.first, "get " + story + " Hcnt");
        const std::string after = ScriptValue(fRun.first, "get " + frame + " Hpos");
        if (fOutcome.editedText != kEditedText)
            throw Failed{"the body reads \"" + fOutcome.editedText + "\" after the edit"};
        Say("edited in the shell: the body of entity " + std::to_string(fFacts.entity) + " now reads \"" +
            fOutcome.editedText + "\" (was \"" + fFacts.bodyText + "\"); its frame moved " + Number(kFrameDrop) +
            " points down, from (" + Comma(before) + ") to (" + Comma(after) + ")");
    }

    // A stream prints 320 as "320", where std::to_string would give "320.000000".
    static std::string Number(double value)
    {
        std::ostringstream text;
        text << value;
        return text.str();
    }

    static std::string Comma(std::string position)
    {
        const auto space = position.find(' ');
        return space == std::string::npos ? position : position.replace(space, 1, ", ");
    }

    void CheckIn()
    {
        const std::string measured = Measured("check-in", [this] {
            Ask(fRun.first, "checkin page=" + std::to_string(fFacts.page) + " layout content");
        });
        fOutcome.version1 = StoredVersion(fRun.store, fFacts.document, 1, fFacts.serverName);
        fOutcome.version2 = StoredVersion(fRun.store, fFacts.document, 2, fFacts.serverName);
        // The client's "ok" alone is not taken as proof: the new version must exist in the store,
        // differ from version 1 and contain the edited text.
        if (fOutcome.version2.empty())
            throw Failed{"the store holds no version 2 of " + fFacts.serverName + " in " + fRun.store.string()};
        if (!fOutcome.version1.empty() && SameBytes(fOutcome.version2, fOutcome.version1))
            throw Failed{"version 2 in the store is the same file as version 1"};
        if (!FileHoldsText(fOutcome.version2, fOutcome.editedText))
            throw Failed{"version 2 in the store does not hold the edited text"};
        // What came with it: the PDFs, the entities' content and the rest.
        std::map<std::string, std::vector<std::string>> files;
        for (const auto& entry : fs::directory_iterator(fOutcome.version2.parent_path())) {
            const std::string name = entry.path().filename().string();
            // The extension is tested first, so a PDF whose name starts with "ei-" is listed among
            // the PDFs, not the content.
            if (entry.path() != fOutcome.version2)
                files[entry.path().extension() == ".pdf" ? "PDFs" : name.rfind("ei-", 0) == 0 ? "content" : "files"]
                    .push_back(name);
        }
        std::string with;
        // The map yields "PDFs" before "content" and "files", since capitals sort first. Names are
        // sorted because directory iteration has no defined order, which keeps the report line
        // stable.
        for (auto& [kind, names] : files) {
            std::sort(names.begin(), names.end());
            std::string list;
            for (const std::string& name : names)
                list += (list.empty() ? "" : ", ") + name;
            with += (with.empty() ? "" : "; ") + kind + " " + list;
        }
        Say("checked in: version 2 of " + fFacts.serverName + " is in the store as " + Shown(fOutcome.version2) +
            " (" + Bytes(fOutcome.version2) + ", version 1 had " + Bytes(fOutcome.version1) +
            "; it holds the edited text)" + (with.empty() ? "" : ", with " + with));
        if (!measured.empty())
            Say(measured);
    }

    void SecondCheckOut()
    {
        Ask(fRun.second, "checkout pages=" + std::to_string(fFacts.page) + " layout content");
        // Version 2 is the one the first user's check-in made, so this step only makes sense after
        // CheckIn.
        fOutcome.secondCopy = LocalCopy(fRun.second, fFacts.document, 2);
        if (!fs::is_regular_file(fOutcome.secondCopy))
            throw Failed{"the second check-out left no local copy at " + fOutcome.secondCopy.string()};
        fOutcome.secondText = ScriptValue(fRun.second, "get " + Story() + " Hcnt");
        if (fOutcome.secondText != fOutcome.editedText)
            throw Failed{"user " + fRun.second.user + " sees the body as \"" + fOutcome.secondText + "\""};
        Say("checked out by user " + fRun.second.user + ": page " + std::to_string(fFacts.page) +
            ", version 2, saved as " + Shown(fOutcome.secondCopy) + " (" + Bytes(fOutcome.secondCopy) +
            "); its body reads \"" + fOutcome.secondText + "\"");
    }

    const DemoRun& fRun;
    const DemoFacts fFacts;
    DemoOutcome fOutcome;
};

}  // namespace

DemoFacts DemoFacts::Read(const fs::path& folder)
{
    std::ifstream in(folder / "demo.txt");
    if (!in)
        throw std::runtime_error("No demo publication in " + folder.string());
    std::map<std::string, std::string> values;
    for (std::string line; std::getline(in, line);) {
        // Only the first "=" separates key from value, so the body text may contain more of them.
        // Lines without one are skipped, and a repeated key keeps its last value.
        const auto equals = line.find('=');
        if (equals != std::string::npos)
            values[line.substr(0, equals)] = line.substr(equals + 1);
    }
    DemoFacts facts;
    try {
        // A missing key makes at() throw and a non-number makes stoi throw; both end in the one
        // "not complete" error below.
        facts.document = std::stoi(values.at("document"));
        facts.serverName = values.at("server-name");
        facts.page = std::stoi(values.at("page"));
        facts.entity = std::stoi(values.at("entity"));
        facts.bodyStory = static_cast<unsigned>(std::stoul(values.at("body-story")));
        facts.bodyFrame = static_cast<unsigned>(std::stoul(values.at("body-frame")));
        facts.bodyText = values.at("body-text");
        // Read when written (the tour's frames).
        const std::pair<const char*, unsigned*> uids[] = {
            {"title-frame", &facts.titleFrame},     {"picture-frame", &facts.pictureFrame},
            {"caption-frame", &facts.captionFrame}, {"caption-story", &facts.captionStory},
            {"tide-frame", &facts.tideFrame}};
        // These keys may be absent, leaving the field at its default, but one that is present with
        // a malformed number still fails the read.
        for (const auto& [key, uid] : uids)
            if (values.count(key) != 0)
                *uid = static_cast<unsigned>(std::stoul(values.at(key)));
    } catch (const std::exception&) {
        throw std::runtime_error("The demo publication's demo.txt in " + folder.string() + " is not complete");
    }
    return facts;
}

// Version 2 of document 500 is looked up as STORE/documents/500/v2/ followed by the server name.
fs::path StoredVersion(const fs::path& store, int document, int version, const std::string& serverName)
{
    const fs::path file =
        store / "documents" / std::to_string(document) / ("v" + std::to_string(version)) / serverName;
    return fs::is_regular_file(file) ? file : fs::path();
}

bool FileHoldsText(const fs::path& file, const std::string& text)
{
    // UTF-16 in the machine's order (little-endian), as the document file
    // keeps a story's text.
    std::string units;
    const auto put = [&units](unsigned unit) {
        units.push_back(static_cast<char>(unit & 0xFF));
        units.push_back(static_cast<char>(unit >> 8));
    };
    for (wchar_t c : TwUTF8Conv::Wide(text)) {
        const auto code = static_cast<unsigned>(c);
        if (code < 0x10000) {
            put(code);
        } else {
            // Code points above 0xFFFF become a surrogate pair. For 0x1F600, the remainder 0xF600
            // gives 0xD83D from its upper bits and 0xDE00 from its lower ten.
            put(0xD800 + ((code - 0x10000) >> 10));
            put(0xDC00 + ((code - 0x10000) & 0x3FF));
        }
    }
    // An empty text would be found at position 0 of any file, so it is ruled out first. The search
    // is bytewise and loads the whole file into memory.
    return !text.empty() && ReadAll(file).find(units) != std::string::npos;
}

DemoOutcome RunDemoRoundTrip(const DemoRun& run)
{
    try {
        return RoundTrip(run).Run();
    } catch (const std::exception& error) {
        // Errors other than a step's own failure land here, including those from reading the
        // facts. The outcome starts afresh, so it carries only the message and none of the paths
        // found before.
        DemoOutcome outcome;
        outcome.failure = error.what();
        if (run.say)
            run.say("stopped: " + outcome.failure);
        return outcome;
    }
}

}  // namespace ardodemo
