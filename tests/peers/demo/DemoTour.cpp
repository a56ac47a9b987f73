#include "DemoTour.h"

#include "DemoPublication.h"
#include "DemoRoundTrip.h"
#include "MiniServerClient.h"

#include <juce_graphics/juce_graphics.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <stdexcept>
#include <thread>

extern char** environ;

namespace fs = std::filesystem;

namespace ardodemo {

namespace {

// A step that was refused or showed nothing.
struct StepFailed : std::runtime_error {
    using std::runtime_error::runtime_error;
};

std::string ReadAll(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

std::map<std::string, std::string> KeyValues(const fs::path& path)
{
    std::map<std::string, std::string> values;
    std::istringstream lines(ReadAll(path));
    for (std::string line; std::getline(lines, line);) {
        const size_t equals = line.find('=');
        if (equals != std::string::npos)
            values[line.substr(0, equals)] = line.substr(equals + 1);
    }
    return values;
}

// Waits (up to `seconds`) for the condition.
template <class Condition>
bool Within(int seconds, Condition condition)
{
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (!condition()) {
        if (std::chrono::steady_clock::now() > limit)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return true;
}

// Waits (up to `seconds`) for a whole line holding the text in what `read`
// answers, after `from` of it; the line, from its start.
template <class Read>
bool LineSaying(Read read, const std::string& text, size_t from, int seconds, std::string& line)
{
    size_t at = std::string::npos;
    std::string output;
    if (!Within(seconds, [&] {
            output = read();
            at = output.find(text, from);
            return at != std::string::npos && output.find('\n', at) != std::string::npos;
        }))
        return false;
    const size_t start = output.rfind('\n', at);
    const size_t begin = start == std::string::npos ? 0 : start + 1;
    line = output.substr(begin, output.find('\n', at) - begin);
    return true;
}

// A program the README runs in a terminal of its own, started by a step:
// its arguments, its home folder, its standard input a pipe the step types
// lines into, its output (standard output and error) in a file; without the
// display unless asked. Ctrl-C is Interrupt; one still running when the
// step ends is killed.
class Program {
public:
    Program(const fs::path& program, std::vector<std::string> arguments, const fs::path& home, const fs::path& output,
            bool withDisplay = false)
        : fOutput(output)
    {
        arguments.insert(arguments.begin(), program.string());
        std::vector<char*> argv;
        for (std::string& argument : arguments)
            argv.push_back(argument.data());
        argv.push_back(nullptr);
        std::vector<std::string> variables{"HOME=" + home.string()};
        for (char** variable = environ; *variable != nullptr; ++variable) {
            const std::string text = *variable;
            if (text.rfind("HOME=", 0) != 0 && (withDisplay || text.rfind("DISPLAY=", 0) != 0))
                variables.push_back(text);
        }
        std::vector<char*> env;
        for (std::string& variable : variables)
            env.push_back(variable.data());
        env.push_back(nullptr);
        int pipeFds[2];
        if (pipe2(pipeFds, O_CLOEXEC) != 0)
            throw StepFailed("no pipe for " + program.string());
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, pipeFds[0], 0);
        posix_spawn_file_actions_addopen(&actions, 1, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        posix_spawn_file_actions_adddup2(&actions, 1, 2);
        posix_spawn_file_actions_addclosefrom_np(&actions, 3);
        const int started = posix_spawn(&fPid, argv[0], &actions, nullptr, argv.data(), env.data());
        posix_spawn_file_actions_destroy(&actions);
        close(pipeFds[0]);
        fInput = pipeFds[1];
        if (started != 0) {
            fPid = -1;
            close(fInput);
            throw StepFailed("cannot start " + program.string());
        }
    }
    ~Program()
    {
        if (fInput >= 0)
            close(fInput);
        if (fPid > 0) {
            ::kill(fPid, SIGKILL);
            waitpid(fPid, nullptr, 0);
        }
    }
    Program(const Program&) = delete;
    Program& operator=(const Program&) = delete;

    std::string Output() const { return ReadAll(fOutput); }
    // Types the line on its input.
    void Type(const std::string& line)
    {
        const std::string text = line + "\n";
        if (write(fInput, text.data(), text.size()) != static_cast<ssize_t>(text.size()))
            throw StepFailed("\"" + line + "\" could not be typed to " + fOutput.stem().string());
    }
    // Waits for the text in its output after that much of it; the line
    // holding it.
    std::string Await(const std::string& text, size_t from = 0, int seconds = 120)
    {
        std::string line;
        if (!LineSaying([this] { return Output(); }, text, from, seconds, line))
            throw StepFailed(fOutput.stem().string() + " never said \"" + text + "\" (see " + fOutput.string() + ")");
        return line;
    }
    // Ctrl-C, then its exit status (128 + the signal when one ended it);
    // one that does not end within two minutes is killed (-1).
    int Interrupt()
    {
        ::kill(fPid, SIGINT);
        return Wait();
    }
    int Wait(int seconds = 120)
    {
        int status = 0;
        const bool ended = Within(seconds, [&] { return waitpid(fPid, &status, WNOHANG) == fPid; });
        if (!ended) {
            ::kill(fPid, SIGKILL);
            waitpid(fPid, nullptr, 0);
        }
        fPid = -1;
        return !ended ? -1 : WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }

private:
    fs::path fOutput;
    pid_t fPid = -1;
    int fInput = -1;
};

// The text of the files in the folder whose names start so (the plug-ins'
// logs in "ArdoLogs" of a home folder).
std::string LogsOf(const fs::path& folder, const std::string& start = "")
{
    std::string text;
    std::error_code missing;
    for (const auto& entry : fs::directory_iterator(folder, missing))
        if (entry.path().filename().string().rfind(start, 0) == 0)
            text += ReadAll(entry.path());
    return text;
}

// The port of a stand-in's "listening on http://127.0.0.1:PORT..." line.
std::string ListeningPort(const std::string& line)
{
    const std::string address = "http://127.0.0.1:";
    const size_t at = line.find(address);
    const size_t start = at == std::string::npos ? line.size() : at + address.size();
    return line.substr(start, line.find_first_not_of("0123456789", start) - start);
}

// ---- What pictures show ----

bool Near(juce::Colour a, int r, int g, int b, int tolerance)
{
    return std::abs(a.getRed() - r) <= tolerance && std::abs(a.getGreen() - g) <= tolerance &&
           std::abs(a.getBlue() - b) <= tolerance;
}

// How many pixels of the picture are near the colour.
int CountNear(const juce::Image& image, int r, int g, int b, int tolerance = 12)
{
    int count = 0;
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            count += Near(image.getPixelAt(x, y), r, g, b, tolerance) ? 1 : 0;
    return count;
}

// How many pixels differ between the pictures (of one size) within the
// area, by more than a shade.
int Differing(const juce::Image& a, const juce::Image& b, juce::Rectangle<int> area)
{
    area = area.getIntersection(a.getBounds()).getIntersection(b.getBounds());
    int count = 0;
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x) {
            const juce::Colour one = a.getPixelAt(x, y);
            count += Near(b.getPixelAt(x, y), one.getRed(), one.getGreen(), one.getBlue(), 30) ? 0 : 1;
        }
    return count;
}

// The column of docked panels at the window's right.
juce::Rectangle<int> PanelColumn(const juce::Image& window)
{
    return {window.getWidth() - 264, 50, 264, window.getHeight() - 50};
}

// A plug-in window as the shell said it came up.
struct ShownWindow {
    std::string title;
    int width = 0;
    int height = 0;
};

// The tour's hold on the running demo: the demo user's shell (its input,
// output and script requests), the two clients' mini servers, the server's
// store and the pictures.
class Tour {
public:
    explicit Tour(const TourRun& run) : fRun(run)
    {
        const auto values = KeyValues(run.home / "run.txt");
        const auto number = [&](const char* key) {
            const auto found = values.find(key);
            if (found == values.end())
                throw std::runtime_error(std::string("run.txt names no ") + key);
            return std::stoi(found->second);
        };
        fMiniPort = number("mini-port");
        fReaderMiniPort = number("reader-mini-port");
        fServerPort = number("server-port");
        fReaderHome = values.count("reader-home") ? values.at("reader-home") : (run.home / "reader").string();
        fBin = values.count("bin") ? fs::path(values.at("bin")) : run.home / ".." / "bin";
        fFacts = DemoFacts::Read(run.home / "demo");
        fInput = open((run.home / "shell-input").c_str(), O_RDWR | O_NONBLOCK);
        if (fInput < 0)
            throw std::runtime_error("the shell's input cannot be opened: " + (run.home / "shell-input").string());
    }
    ~Tour()
    {
        if (fInput >= 0)
            close(fInput);
    }
    Tour(const Tour&) = delete;
    Tour& operator=(const Tour&) = delete;

    const DemoFacts& Facts() const { return fFacts; }
    const fs::path& Home() const { return fRun.home; }
    fs::path Store() const { return fRun.home / "server-store"; }
    int MiniPort() const { return fMiniPort; }
    int ReaderMiniPort() const { return fReaderMiniPort; }
    int ServerPort() const { return fServerPort; }
    const fs::path& ReaderHome() const { return fReaderHome; }
    // The run's programs (build/bin).
    fs::path Bin(const std::string& program) const { return fBin / program; }
    // A folder of the step's own in the run's home, made afresh.
    fs::path Scratch(const std::string& name) const
    {
        const fs::path folder = fRun.home / "tour" / name;
        fs::remove_all(folder);
        fs::create_directories(folder);
        return folder;
    }
    const fs::path& PicturesFolder() const { return fRun.out; }

    std::string Output() const { return ReadAll(fRun.home / "shell.log"); }
    // The requests the stand-in server took ("request: ExecCommand command
    // CODE ...").
    std::string ServerLog() const { return ReadAll(fRun.home / "peers" / "editorial-server.log"); }
    // What the shell said since the step began.
    std::string StepOutput() const
    {
        const std::string all = Output();
        return fStepStart < all.size() ? all.substr(fStepStart) : std::string();
    }
    void BeginStep() { fStepStart = Output().size(); }

    // Says the input line and waits for `answer` (by default the shell's
    // echo of it) in what the shell says after it.
    void Do(const std::string& line, const std::string& answer = "", int seconds = 120)
    {
        const size_t before = Output().size();
        const std::string text = line + "\n";
        if (write(fInput, text.data(), text.size()) != static_cast<ssize_t>(text.size()))
            throw StepFailed("the shell does not take input (" + line + ")");
        const std::string wanted = answer.empty() ? "input: " + line : answer;
        if (!Within(seconds, [&] { return Output().find(wanted, before) != std::string::npos; }))
            throw StepFailed("\"" + line + "\" got no \"" + wanted + "\" from the shell");
    }
    // Waits for the text in what the shell said since the step began.
    void Expect(const std::string& text, int seconds = 120)
    {
        if (!Within(seconds, [&] { return StepOutput().find(text) != std::string::npos; }))
            throw StepFailed("the shell never said \"" + text + "\"");
    }
    // The shell's answer to a script request.
    std::string Ask(const std::string& request)
    {
        const auto answers = [&] {
            std::vector<std::string> lines;
            std::istringstream in(ReadAll(fRun.home / "shell-answers"));
            for (std::string line; std::getline(in, line);)
                lines.push_back(line);
            return lines;
        };
        const size_t before = answers().size();
        std::ofstream(fRun.home / "shell-requests", std::ios::app) << request << "\n";
        if (!Within(120, [&] { return answers().size() > before; }))
            throw StepFailed("no answer to the script request \"" + request + "\"");
        return answers()[before];
    }
    // A desktop client's request to a user's client.
    ardopeer::MiniAnswer Mini(int port, const std::string& command)
    {
        ardopeer::MiniAnswer answer = ardopeer::SendMiniCommand(port, command, 300);
        if (!answer.sent || answer.hasError)
            throw StepFailed("\"" + command + "\" was answered " + answer.Describe());
        return answer;
    }
    // The picture of the window, as the step's.
    juce::Image Picture(const std::string& file)
    {
        const fs::path path = fRun.out / file;
        fs::remove(path);
        Do("picture " + path.string(), "picture written: " + path.string());
        juce::Image image = juce::ImageFileFormat::loadFrom(juce::File(path.string()));
        if (!image.isValid())
            throw StepFailed("the picture " + path.string() + " cannot be read");
        return image;
    }

    // Takes the picture until it differs from `base` in the area by at
    // least `atLeast` pixels (at most a minute): the last picture and how
    // many pixels differ in it. When it never does, the step fails with
    // `failure`, that count and the window up, if any.
    struct Change {
        juce::Image picture;
        int pixels = 0;
    };
    Change ExpectChange(const std::string& file, const juce::Image& base, juce::Rectangle<int> area, int atLeast,
                        const std::string& failure)
    {
        Change change;
        if (!Within(60, [&] {
                change.picture = Picture(file);
                change.pixels = Differing(base, change.picture, area);
                return change.pixels >= atLeast;
            }))
            throw StepFailed(failure + " (" + std::to_string(change.pixels) + " pixels changed)" + Refusal());
        return change;
    }
    // Each item of the menu as the bar shows it: its path ("Ardo:Entities:
    // Check Out Layout") and whether it is enabled.
    std::vector<std::pair<std::string, bool>> MenuStates(const std::string& menu)
    {
        const size_t before = Output().size();
        Do("menu-states " + menu, "menu states end: " + menu);
        std::vector<std::pair<std::string, bool>> states;
        std::istringstream lines(Output().substr(before));
        const std::string prefix = "menu state: ";
        for (std::string line; std::getline(lines, line);) {
            const size_t at = line.find(prefix);
            const size_t colon = line.rfind(": ");
            if (at == std::string::npos || colon == std::string::npos || colon < at + prefix.size())
                continue;
            const std::string state = line.substr(colon + 2);
            states.emplace_back(line.substr(at + prefix.size(), colon - at - prefix.size()),
                                state.rfind("enabled", 0) == 0);
        }
        return states;
    }
    // The menu item whose path holds the words; it must be enabled.
    std::string EnabledItem(const std::string& menu, const std::string& words)
    {
        for (const auto& [path, enabled] : MenuStates(menu)) {
            if (path.find(words) == std::string::npos)
                continue;
            if (!enabled)
                throw StepFailed("the menu item " + path + " is disabled");
            return path;
        }
        throw StepFailed("the " + menu + " menu has no item \"" + words + "\"");
    }
    void Pick(const std::string& path) { Do("menu " + path, "menu picked: " + path); }
    // The panel alone in the column of docked panels, at the places the
    // steps click (the panels the tour shows hidden first).
    void ShowAlone(const std::string& panel)
    {
        for (const char* shown :
             {"Content", "Object Property", "DAM", "Import", "Autotag", "Annotations", "Tool Info", "Template Box"})
            Do(std::string("hide-panel ") + shown, std::string("panel hiden: ") + shown);
        Do("show-panel " + panel, "panel shown: " + panel);
    }
    // Picks an item that opens a modal window: the pick ends when the
    // window closes.
    void PickOpening(const std::string& path) { Do("menu " + path); }
    // A click at the pasteboard point of the middle of the item (script
    // requests give its top left on its spread, whose middle lies 396
    // points down the pasteboard), as the selection tool selects it.
    // The pasteboard point at (dx, dy) from the item's top left, "X Y".
    std::string ItemPoint(unsigned uid, double dx, double dy)
    {
        const std::string answer = Ask("get item:" + std::to_string(uid) + " Hpos");
        const size_t quote = answer.find('"');
        std::istringstream position(quote == std::string::npos ? "" : answer.substr(quote + 1));
        double x = 0, y = 0;
        if (!(position >> x >> y))
            throw StepFailed("no position of item " + std::to_string(uid) + ": " + answer);
        return std::to_string(static_cast<int>(x + dx)) + " " + std::to_string(static_cast<int>(y + dy + 396));
    }
    void ClickItem(unsigned uid, double dx, double dy)
    {
        const std::string point = ItemPoint(uid, dx, dy);
        Do("tool Selection");
        Do("mouse-down " + point);
        Do("mouse-up " + point);
    }

    // The plug-in windows the shell says are up now.
    std::vector<std::string> OpenWindows() const
    {
        std::vector<std::string> open;
        std::istringstream lines(Output());
        for (std::string line; std::getline(lines, line);) {
            const std::string shown = "plug-in window shown: ";
            const std::string closed = "plug-in window closed: ";
            size_t at = line.find(shown);
            if (at != std::string::npos) {
                std::string title = line.substr(at + shown.size());
                title = title.substr(0, title.rfind(" ("));
                open.push_back(title);
            } else if ((at = line.find(closed)) != std::string::npos) {
                const std::string title = line.substr(at + closed.size());
                for (auto it = open.rbegin(); it != open.rend(); ++it)
                    if (*it == title) {
                        open.erase(std::next(it).base());
                        break;
                    }
            }
        }
        return open;
    }
    // Waits for the first plug-in window shown after that much output: its
    // title and size.
    ShownWindow WindowShownSince(size_t before, int seconds = 120)
    {
        const std::string shown = "plug-in window shown: ";
        std::string said;
        if (!LineSaying([this] { return Output(); }, shown, before, seconds, said))
            throw StepFailed("no window came up" + Refusal());
        const std::string line = said.substr(said.find(shown) + shown.size());
        ShownWindow window;
        const size_t open = line.rfind(" (");
        window.title = line.substr(0, open);
        if (open == std::string::npos ||
            std::sscanf(line.c_str() + open + 2, "%dx%d", &window.width, &window.height) != 2)
            throw StepFailed("the size of the window \"" + line + "\" is unknown");
        return window;
    }
    // A click (answered "clicked in PANEL") that opens the plug-in window
    // of that title, said to be `what`'s window otherwise.
    ShownWindow OpenByClick(const std::string& click, const std::string& panel, const std::string& title,
                            const std::string& what)
    {
        const size_t before = Output().size();
        Do(click, "clicked in " + panel);
        const ShownWindow shown = WindowShownSince(before);
        if (shown.title != title)
            throw StepFailed(what + " opened \"" + shown.title + "\", not \"" + title + "\"");
        return shown;
    }
    // A click that opens a box's menu, and the item below the chosen one
    // (the first when none is) taken with the keys.
    void PickNextInBox(const std::string& click, const std::string& panel) { PickInMenu(click, panel, {"down"}); }
    // A click that opens a menu (a box's, or a list's with the right
    // button), the keys that move to an entry (a context menu starts on
    // none: each "down" goes to the next enabled entry), and return; what
    // the entry opens is shown after the output it answers.
    size_t PickInMenu(const std::string& click, const std::string& panel, const std::vector<std::string>& keys)
    {
        const size_t before = Output().size();
        Do(click, "clicked in " + panel);
        WindowShownSince(before);
        for (const std::string& key : keys)
            Do("key " + key);
        const size_t picked = Output().size();
        Do("key return");
        ExpectNoWindow("menu");
        return picked;
    }
    // Waits for the plug-in window of that title.
    void ExpectWindow(const std::string& title, int seconds = 120)
    {
        if (!Within(seconds, [&] {
                for (const std::string& open : OpenWindows())
                    if (open == title)
                        return true;
                return false;
            }))
            throw StepFailed("no \"" + title + "\" window came up" + Refusal());
    }
    void ExpectNoWindow(const std::string& title, int seconds = 120)
    {
        if (!Within(seconds, [&] {
                for (const std::string& open : OpenWindows())
                    if (open == title)
                        return false;
                return true;
            }))
            throw StepFailed("the \"" + title + "\" window stayed up");
    }
    // What an alert of the plug-ins said during the step, for a failure's
    // reason (their logs keep their messages).
    std::string Refusal() const
    {
        for (const std::string& open : OpenWindows())
            return " (the window \"" + open + "\" is up)";
        return "";
    }

private:
    TourRun fRun;
    DemoFacts fFacts;
    int fMiniPort = 0;
    int fReaderMiniPort = 0;
    int fServerPort = 0;
    fs::path fReaderHome;
    fs::path fBin;
    int fInput = -1;
    size_t fStepStart = 0;
};

// The page view, left of the column of docked panels.
juce::Rectangle<int> PageView(const juce::Image& window)
{
    return {0, 50, window.getWidth() - 264, window.getHeight() - 50};
}

// The Content panel's rows (it is docked 440 high, its title 20): its
// buttons (24), the tree and the items view sharing what the rest leaves,
// the query row (22) between them, the items view's tabs (30) over its
// list (a border of 8 inside a line of 1, the header 20, rows of 18).
constexpr int kContentHalf = (440 - 20 - 64 - 15 - 30) / 2;
constexpr int kContentQueryY = 24 + kContentHalf + 8 + 11;
constexpr int kContentItemsTop = 24 + kContentHalf + 8 + 22;

// ---- The steps ----

struct Step {
    const char* name;
    // Does the step; answers the line of what it checked.
    std::string (*run)(Tour& tour);
};

std::string StoreHolds(Tour& tour, int version)
{
    const fs::path file = StoredVersion(tour.Store(), tour.Facts().document, version, tour.Facts().serverName);
    if (file.empty())
        throw StepFailed("the store holds no version " + std::to_string(version) + " of document " +
                         std::to_string(tour.Facts().document));
    return file.string();
}

std::string RoundTrip(Tour& tour)
{
    // The round trip ran before the tour (its lines come first).
    StoreHolds(tour, 2);
    return "the round trip checked page " + std::to_string(tour.Facts().page) +
           " out, edited it, checked version 2 in, and the reader checked it out";
}

std::string ReaderChecksIn(Tour& tour)
{
    tour.Mini(tour.ReaderMiniPort(), "checkin page=" + std::to_string(tour.Facts().page) + " layout content");
    const std::string third = StoreHolds(tour, 3);
    return "the reader's client checked page " + std::to_string(tour.Facts().page) + " back in: " + third;
}

// The checked-out pages show what they hold: the photo's sky, the tide
// table's cells and the body's words.
std::string CheckOut(Tour& tour)
{
    tour.Mini(tour.MiniPort(), "checkout pages=101,102 layout content");
    tour.Expect("progress window closed");
    const std::string body = tour.Ask("get text:" + std::to_string(tour.Facts().bodyStory) + " Hcnt");
    if (body.find("ferry") == std::string::npos)
        throw StepFailed("the body of the checked-out page reads " + body);
    const juce::Image window = tour.Picture("check-out-window.png");
    // The photo's sea (blue) and sky.
    const int sea = CountNear(window, 20, 80, 140, 40);
    if (sea < 200)
        throw StepFailed("the window shows no picture in the photo's frame (" + std::to_string(sea) + " sea pixels)");
    return "pages 101 and 102 checked out and open: the body reads " + body.substr(0, 60) +
           "..., the photo shows (" + std::to_string(sea) + " pixels of its sea)";
}

// The Ardo menu acts on the checked-out page: its check-in items are
// enabled.
std::string ArdoMenu(Tour& tour)
{
    int enabled = 0;
    const auto states = tour.MenuStates("Ardo");
    for (const auto& [path, on] : states)
        enabled += on ? 1 : 0;
    tour.EnabledItem("Ardo", "Check In");
    return std::to_string(enabled) + " of the Ardo menu's " + std::to_string(states.size()) +
           " items are enabled, check-in among them";
}

// The privileges open the panels: their Window items are enabled, and the
// Content and Object Property panels show.
std::string Panels(Tour& tour)
{
    for (const char* panel : {"Content", "Object Property", "DAM"})
        tour.EnabledItem("Window", panel);
    tour.Do("show-panel Content", "panel shown: Content");
    tour.Do("show-panel Object Property", "panel shown: Object Property");
    return "the Window menu's Content, Object Property and DAM items are enabled; Content and Object Property shown";
}

// Entities > Check Out Layout on the title's frame, then Make Current
// Entity, which makes Create Insertion Point available.
std::string Entities(Tour& tour)
{
    tour.ClickItem(tour.Facts().titleFrame, 60, 20);
    tour.Pick(tour.EnabledItem("Ardo", "Check Out Layout"));
    tour.ExpectNoWindow("Ardo", 5);
    tour.ClickItem(tour.Facts().titleFrame, 60, 20);
    tour.Pick(tour.EnabledItem("Ardo", "Make Current"));
    tour.ExpectNoWindow("Ardo", 5);
    const std::string point = tour.EnabledItem("Ardo", "Create Insertion Point");
    return "the title's entity checked out for its layout and made the current one; " + point + " is enabled";
}

// Ardo > PDF Presets... lists the server's presets in its dialog.
std::string PdfPresets(Tour& tour)
{
    const size_t before = tour.OpenWindows().size();
    tour.PickOpening(tour.EnabledItem("Ardo", "PDF Presets"));
    if (!Within(120, [&] { return tour.OpenWindows().size() > before; }))
        throw StepFailed("no presets dialog came up");
    const std::string title = tour.OpenWindows().back();
    tour.Picture("pdf-presets-dialog.png");
    tour.Do("key escape");
    tour.ExpectNoWindow(title);
    return "the \"" + title + "\" dialog listed the presets and closed";
}

// A drag with the annotation text tool draws a note, which the annotation
// select tool then holds; one with the autotag region tool a region.
std::string LayerTools(Tour& tour)
{
    tour.Do("tool 0x186200kAnnotTextToolStringKey", "tool selected: 0x186200kAnnotTextToolStringKey");
    tour.Do("drag 420 460 540 520", "active tool: 0x186200kAnnotSelectToolStringKey");
    tour.Do("tool 0x186200kArdoAutotagToolStringKey", "tool selected: 0x186200kArdoAutotagToolStringKey");
    tour.Do("drag 420 560 580 700", "active tool: 0x186200kArdoAutotagSelectToolStringKey");
    tour.Do("tool Selection");
    return "a note drawn with the annotation text tool and an autotag region with the region tool, each then "
           "selected by its select tool";
}

// The region drawn, selected with the autotag select tool, is cut into two
// rows by the Autotag panel's "+" (its divider shows), and Edit > Undo
// takes the change back.
std::string AutotagRegionEdit(Tour& tour)
{
    tour.ShowAlone("Autotag");
    tour.Do("tool 0x186200kArdoAutotagSelectToolStringKey", "active tool: 0x186200kArdoAutotagSelectToolStringKey");
    // The middle of the region drawn (420..580 x 560..700).
    tour.Do("mouse-down 500 630");
    tour.Do("mouse-up 500 630");
    const juce::Image selected = tour.Picture("region-selected.png");
    // The "+" of the panel's "Rows:".
    tour.Do("click-panel 216 131 Autotag", "clicked in Autotag");
    const auto [cut, divided] = tour.ExpectChange("region-rows.png", selected, PageView(selected), 50,
                                                  "the region shows no second row");
    tour.Pick(tour.EnabledItem("Edit", "Undo"));
    const juce::Image undone = tour.Picture("region-undone.png");
    const int rejoined = Differing(cut, undone, PageView(cut));
    if (rejoined < 50)
        throw StepFailed("Edit > Undo left the region's second row");
    // The panel shows the region as it is again: "Rows: 1".
    int left = 0;
    if (!Within(60, [&] {
            left = Differing(selected, tour.Picture("region-undone-panel.png"), PanelColumn(selected));
            return left <= 10;
        }))
        throw StepFailed("after Edit > Undo the Autotag panel does not show the region as it was (" +
                         std::to_string(left) + " pixels differ)");
    tour.Do("tool Selection");
    tour.Do("hide-panel Autotag", "panel hiden: Autotag");
    return "the region drawn, cut into two rows in the Autotag panel (" + std::to_string(divided) +
           " pixels changed), is one row again after Edit > Undo, on the page and in the panel";
}

// A note drawn with the annotation text tool on page 102 gives the
// Annotations panel's text the keyboard: what is typed shows in the note
// on the page at once.
std::string AnnotationNote(Tour& tour)
{
    tour.Do("hide-panel Content", "panel hiden: Content");
    tour.Do("show-panel Annotations", "panel shown: Annotations");
    tour.Do("tool 0x186200kAnnotTextToolStringKey", "tool selected: 0x186200kAnnotTextToolStringKey");
    tour.Do("drag 640 500 780 560", "active tool: 0x186200kAnnotSelectToolStringKey");
    tour.Expect("key focus: the panel Annotations");
    const juce::Image drawn = tour.Picture("annotation-drawn.png");
    tour.Do("type Tide at six", "key x");
    const int changed = tour.ExpectChange("annotation-typed.png", drawn, PageView(drawn), 30,
                                          "the text typed does not show in the note")
                            .pixels;
    tour.Do("tool Selection");
    tour.Do("hide-panel Annotations", "panel hiden: Annotations");
    tour.Do("show-panel Content", "panel shown: Content");
    return "a note drawn on page 102 took \"Tide at six\" typed into the Annotations panel (" +
           std::to_string(changed) + " pixels of it on the page)";
}

// Edit > Undo takes back the region just drawn: the page shows it no
// more.
std::string LayerUndo(Tour& tour)
{
    const juce::Image drawn = tour.Picture("layer-drawn.png");
    tour.Pick(tour.EnabledItem("Edit", "Undo"));
    const juce::Image undone = tour.Picture("layer-undone.png");
    const int changed = Differing(drawn, undone, PageView(undone));
    if (changed < 500)
        throw StepFailed("Edit > Undo changed " + std::to_string(changed) + " pixels of the page");
    tour.Pick(tour.EnabledItem("Edit", "Redo"));
    return "Edit > Undo took the region drawn off the page (" + std::to_string(changed) +
           " pixels changed) and Redo brought it back";
}

// The Content panel: the query "Pages and stories" chosen in its selector
// lists the issue's pages, the tab of its entities lists the stories, a
// click on a column's header sorts them, and a story picked shows its
// content tree.
std::string ContentPanel(Tour& tour)
{
    // Alone in the column, so that every part of it is in sight.
    tour.ShowAlone("Content");
    const juce::Image shown = tour.Picture("content-shown.png");
    // The queries' menu lists "Pages and stories" first.
    tour.PickNextInBox("click-panel 60 " + std::to_string(kContentQueryY) + " Content", "Content");
    const juce::Image listed = tour.ExpectChange("content-listed.png", shown, PanelColumn(shown), 1500,
                                                 "the query chosen listed nothing in the Content panel")
                                   .picture;
    // The tab of the entities ("Information entity"), then its header's
    // "Name" twice (one order, then the other), then the first row.
    tour.Do("click-panel 130 " + std::to_string(kContentItemsTop + 15) + " Content", "clicked in Content");
    const juce::Image stories = tour.Picture("content-stories.png");
    if (Differing(listed, stories, PanelColumn(listed)) < 300)
        throw StepFailed("the entities' tab shows what the pages' tab showed");
    // Their Stage cells in their stages' colours: Writing and Editing.
    const juce::Image column = stories.getClippedImage(PanelColumn(stories));
    const int writing = CountNear(column, 0xF5, 0xC2, 0x6B);
    const int editing = CountNear(column, 0x8E, 0xC5, 0xFF);
    if (writing < 100 || editing < 100)
        throw StepFailed("the stories' Stage cells are not in their stages' colours (" + std::to_string(writing) +
                         " and " + std::to_string(editing) + " pixels)");
    int sorted = 0;
    juce::Image last = stories;
    for (int click = 0; click < 2; ++click) {
        tour.Do("click-panel 40 " + std::to_string(kContentItemsTop + 30 + 9 + 10) + " Content", "clicked in Content");
        const juce::Image now = tour.Picture("content-sorted.png");
        sorted = std::max(sorted, Differing(last, now, PanelColumn(now)));
        last = now;
    }
    if (sorted < 100)
        throw StepFailed("a click on the Name column's header did not sort the stories");
    tour.Do("click-panel 120 " + std::to_string(kContentItemsTop + 59 + 9) + " Content", "clicked in Content");
    tour.ExpectChange("content-tree.png", last, {shown.getWidth() - 264, 50 + 20 + 24, 264, kContentHalf}, 800,
                      "the story picked shows no content tree");
    return "\"Pages and stories\" listed the pages, its entities' tab the stories (their stages in their "
           "colours), sorted by Name both ways, and the story picked showed its content tree";
}

// The content tree edited, the entity's content checked out with its page:
// with "The harbour" selected in the caption (a frame of no entity), the
// title's entity picked in the list (second, the list sorted down by name)
// and its root selected, a click on the allowed child "P" adds a node
// tagged with the selected text, whose brackets then show on the page.
std::string ContentTreeEdit(Tour& tour)
{
    tour.Do("select-text 340 270 0 11", "text selected");
    tour.Do("click-panel 120 " + std::to_string(kContentItemsTop + 59 + 18 + 9) + " Content", "clicked in Content");
    tour.Do("click-panel 60 62 Content", "clicked in Content");
    const juce::Image picked = tour.Picture("content-tree-picked.png");
    const size_t before = tour.Output().size();
    // The allowed children's list at the tree's right: TITLE, P, ...
    tour.Do("click-panel 200 86 Content", "clicked in Content");
    juce::Image added;
    int changed = 0;
    if (!Within(30, [&] {
            added = tour.Picture("content-tree-added.png");
            changed = Differing(picked, added, PageView(added));
            return changed > 8 || tour.Output().find("plug-in window shown: ", before) != std::string::npos;
        }) ||
        tour.Output().find("plug-in window shown: ", before) != std::string::npos)
        throw StepFailed("the node was not added to the tree" + tour.Refusal());
    return "a P node tagged with \"The harbour\" was added to the title's entity (its brackets show on the page, " +
           std::to_string(changed) + " pixels)";
}

// ---- The Content panel's gestures on the checked-out entity ----
//
// The panel as the tree edit left it: "Pages and stories", its entities'
// tab sorted down by name (the tide table's entity first, the title's
// second) and the title's entity picked, its tree shown (rows of 20 below
// the schema's label: the root, TITLE, P, PHOTO, BOX, the P added, the
// first five in sight).

// The panel's point of a row of the content tree.
std::string TreeRowPoint(int row) { return "60 " + std::to_string(24 + 28 + 20 * row + 8); }
// The content tree's area in a picture, and the insertion-points strip's
// label (40 high at the panel's bottom).
juce::Rectangle<int> TreeArea(const juce::Image& window)
{
    return {window.getWidth() - 264, 50 + 20 + 24, 264, kContentHalf};
}
juce::Rectangle<int> StripLabel(const juce::Image& window)
{
    return {window.getWidth() - 264 + 60, 50 + 20 + 440 - 20 - 40 + 15, 200, 20};
}
juce::Rectangle<int> ListArea(const juce::Image& window)
{
    return {window.getWidth() - 264, 50 + 20 + kContentItemsTop + 30, 264, kContentHalf - 30};
}

// Does what `act` does between two pictures: the area of the second (named
// so) changes by at least `atLeast` pixels, or the step fails saying why;
// how many changed.
int ChangesIn(Tour& tour, const std::string& name, const std::function<void()>& act,
              juce::Rectangle<int> (*area)(const juce::Image&), int atLeast, const std::string& why)
{
    const juce::Image before = tour.Picture(name + "-before.png");
    act();
    return tour.ExpectChange(name + ".png", before, area(before), atLeast, why).pixels;
}

// Two clicks at one point of the panel: a double click.
void DoubleClickPanel(Tour& tour, const std::string& point)
{
    for (int click = 0; click < 2; ++click)
        tour.Do("click-panel " + point + " Content", "clicked in Content");
}

// A double click on the title's node places its text at the caret, at the
// start of the caption; Edit > Undo takes it out again.
std::string ContentPlaceNode(Tour& tour)
{
    const std::string caption = "get text:" + std::to_string(tour.Facts().captionStory) + " Hcnt";
    const std::string before = tour.Ask(caption);
    tour.Do("select-text 340 270 0 0", "text selected");
    DoubleClickPanel(tour, TreeRowPoint(1));
    std::string placed;
    if (!Within(60, [&] {
            placed = tour.Ask(caption);
            return placed.find("Harbour reopens after the storm") != std::string::npos;
        }))
        throw StepFailed("the title's text did not reach the caption: " + placed + tour.Refusal());
    tour.Picture("content-node-placed.png");
    tour.Pick(tour.EnabledItem("Edit", "Undo"));
    const std::string undone = tour.Ask(caption);
    if (undone != before)
        throw StepFailed("Edit > Undo left the caption reading " + undone);
    return "a double click on the TITLE node put \"Harbour reopens after the storm\" at the caption's start, "
           "and Edit > Undo took it out";
}

// The tree's keys: Ctrl+X cuts the BOX node, and Ctrl+Shift+V pastes it
// before the selected TITLE.
std::string ContentTreeKeys(Tour& tour)
{
    tour.Do("click-panel " + TreeRowPoint(4) + " Content", "clicked in Content");
    ChangesIn(tour, "content-tree-cut", [&] { tour.Do("key command x", "key x"); }, TreeArea, 100,
              "Ctrl+X left the BOX node in the tree");
    tour.Do("click-panel " + TreeRowPoint(1) + " Content", "clicked in Content");
    const int changed = ChangesIn(tour, "content-tree-pasted", [&] { tour.Do("key shift command v", "key v"); },
                                  TreeArea, 300, "Ctrl+Shift+V pasted nothing before the title");
    return "Ctrl+X cut the BOX node of the title's entity, and Ctrl+Shift+V pasted it before its TITLE (" +
           std::to_string(changed) + " pixels of the tree changed)";
}

// The page items of the front document's spreads (master spreads apart)
// as the shell's "structure" prints them: the bounds of each, in order.
std::vector<std::string> SpreadItemBounds(Tour& tour)
{
    const size_t before = tour.Output().size();
    tour.Do("structure", "structure end");
    std::vector<std::string> bounds;
    std::istringstream lines(tour.Output().substr(before));
    bool onSpread = false;
    const std::string prefix = "structure: ";
    for (std::string line; std::getline(lines, line);) {
        const size_t at = line.find(prefix);
        if (at == std::string::npos)
            continue;
        const std::string text = line.substr(at + prefix.size());
        if (text.rfind("spread ", 0) == 0 || text.rfind("master spread ", 0) == 0 || text.rfind("story ", 0) == 0)
            onSpread = text.rfind("spread ", 0) == 0;
        const size_t open = text.find(" [");
        const size_t close = text.find(']', open == std::string::npos ? 0 : open);
        // The spread's items (four spaces in), not their contents (deeper).
        if (onSpread && text.rfind("    ", 0) == 0 && text.size() > 4 && text[4] != ' ' &&
            text.find("(uid ") != std::string::npos && open != std::string::npos && close != std::string::npos)
            bounds.push_back(text.substr(open + 1, close - open));
    }
    return bounds;
}

// "Copy EI" on the title's frame copies every frame of its entity, "Paste
// EI" pastes them where they were as new boxes, on top: the spread holds
// one more frame at the bounds of each (the shell's structure). Clicked on
// the page (the first click, then with shift), the copies are selected, and
// the Delete key takes them away again.
std::string CopyPasteEi(Tour& tour)
{
    const std::vector<std::string> before = SpreadItemBounds(tour);
    tour.ClickItem(tour.Facts().titleFrame, 60, 20);
    tour.Do("click-panel 50 12 Content", "clicked in Content");
    tour.Do("click-panel 155 12 Content", "clicked in Content");
    tour.Picture("content-ei-pasted.png");
    std::vector<std::string> pasted;
    if (!Within(60, [&] {
            pasted = SpreadItemBounds(tour);
            return pasted.size() > before.size();
        }))
        throw StepFailed("\"Paste EI\" pasted no frame" + tour.Refusal());
    // The copies lie where their frames lie.
    std::multiset<std::string> added(pasted.begin(), pasted.end());
    for (const std::string& each : before)
        if (const auto found = added.find(each); found != added.end())
            added.erase(found);
    const size_t copies = pasted.size() - before.size();
    for (const std::string& copy : added)
        if (std::find(before.begin(), before.end(), copy) == before.end())
            throw StepFailed("a frame was pasted at " + copy + ", where no frame was copied from");
    if (copies < 2)
        throw StepFailed("\"Paste EI\" pasted " + std::to_string(copies) + " frame: the entity's other frames were not copied");
    // The page takes the keyboard back from the panel with the clicks; each
    // at the middle of a copy (the topmost frame there), whose spread
    // bounds lie 396 points up the pasteboard.
    bool first = true;
    for (const std::string& copy : added) {
        double left = 0, top = 0, right = 0, bottom = 0;
        char comma = 0;
        std::istringstream numbers(copy.substr(1));
        numbers >> left >> comma >> top >> comma >> right >> comma >> bottom;
        const std::string point =
            std::to_string(static_cast<int>((left + right) / 2)) + " " + std::to_string(static_cast<int>((top + bottom) / 2 + 396));
        tour.Do(first ? "modifiers" : "modifiers shift");
        tour.Do("mouse-down " + point);
        tour.Do("mouse-up " + point);
        first = false;
    }
    tour.Do("modifiers");
    tour.Picture("content-ei-copies-selected.png");
    tour.Do("key delete", "key delete");
    std::vector<std::string> left;
    if (!Within(60, [&] {
            left = SpreadItemBounds(tour);
            return left == before;
        }))
        throw StepFailed("the Delete key left " + std::to_string(left.size() - before.size()) + " of the copies" +
                         tour.Refusal());
    // The copies went, not the frames they were copied from.
    const std::string original = tour.Ask("get item:" + std::to_string(tour.Facts().titleFrame) + " Hpos");
    if (original.rfind("ok", 0) != 0)
        throw StepFailed("the title's own frame went with the copies: " + original);
    return "\"Copy EI\" on the title's frame and \"Paste EI\" pasted its entity's " + std::to_string(copies) +
           " frames where they were, and the Delete key took the copies away";
}

// The right-click menu of an entity of the list (the query "Stories named"
// lists the tide table's alone), which acts on entities checked out: the
// tide table's checked out for its layout, "Rename" (the menu's second
// entry) has the server keep the name typed, and the row shows it;
// "Remove" (its first), answered "Yes", unlinks its frames. (Last: with the
// tide table's entity removed a check-in leaves no entity checked out and
// closes the pages, and its layout check-out saves the page with its
// content locked, which the steps on the page's file would meet.)
std::string EntityMenu(Tour& tour)
{
    tour.ShowAlone("Content");
    const unsigned tides = tour.Facts().tideFrame;
    const std::string entity = "get item:" + std::to_string(tides) + " Twag";
    if (tour.Ask(entity).find("= 602") == std::string::npos)
        throw StepFailed("the tide table's frame is not of entity 602: " + tour.Ask(entity));
    tour.ClickItem(tides, 60, 20);
    tour.Pick(tour.EnabledItem("Ardo", "Check Out Layout"));
    tour.ExpectNoWindow("Ardo", 5);
    // The menu's entry picked with the keys: the window it opens. (Each
    // right click at a point of its own: two at one point are a double
    // click, which places the entity's content.)
    const auto pick = [&](int entry, int x) {
        size_t before = tour.Output().size();
        tour.Do("click-panel right " + std::to_string(x) + " " + std::to_string(kContentItemsTop + 59 + 9) + " Content",
                "clicked in Content");
        if (tour.WindowShownSince(before).title != "menu")
            throw StepFailed("a right click on the tide table's entity opened no menu");
        tour.Picture("entity-menu.png");
        before = tour.Output().size();
        for (int down = 0; down < entry; ++down)
            tour.Do("key down");
        tour.Do("key return");
        return tour.WindowShownSince(before, 30);
    };
    const juce::Image listed = tour.Picture("entity-menu-listed.png");
    const ShownWindow rename = pick(2, 120);
    if (rename.title != "Ardo Rename EI")
        throw StepFailed("\"Rename\" opened \"" + rename.title + "\"");
    const size_t requests = tour.ServerLog().size();
    tour.Do("type Tide times", "key s");
    tour.Picture("entity-rename-dialog.png");
    tour.Do("key return", "plug-in window closed: Ardo Rename EI");
    if (!Within(60, [&] { return tour.ServerLog().find("command 171", requests) != std::string::npos; }))
        throw StepFailed("the new name did not reach the server");
    tour.ExpectChange("entity-renamed.png", listed, ListArea(listed), 50, "the list does not show the new name");

    const ShownWindow asked = pick(1, 60);
    if (asked.title != "Ardo")
        throw StepFailed("\"Remove\" asked nothing (\"" + asked.title + "\" came up)");
    tour.Picture("entity-remove-asked.png");
    // "Yes", left of the middle near the bottom.
    tour.Do("click-dialog " + std::to_string(asked.width / 2 - 31) + " " + std::to_string(asked.height - 22),
            "plug-in window closed: Ardo");
    std::string unlinked;
    if (!Within(60, [&] {
            unlinked = tour.Ask(entity);
            return unlinked.find("= 0") != std::string::npos;
        }))
        throw StepFailed("the tide table's frame still belongs to its entity: " + unlinked);
    tour.Do("tool Selection");
    return "the tide table's entity checked out for its layout: \"Rename\" had the server keep \"Tide times\" "
           "(the row shows it), \"Remove\" answered Yes unlinked its frame";
}

// The insertion-points strip with the caret at the caption's start ("EI
// none"): its right arrow walks to the insertion points at the caption's
// end, entity 601's and then 602's, and round to 601's again; the left
// arrow back to 602's.
std::string InsertionPointsStrip(Tour& tour)
{
    tour.Do("select-text 340 270 0 0", "text selected");
    juce::Image last = tour.Picture("strip-none.png");
    const juce::Image none = last;
    std::vector<juce::Image> shown;
    for (const bool next : {true, true, true, false}) {
        tour.Do(std::string("click-panel ") + (next ? "43" : "18") + " 403 Content", "clicked in Content");
        const std::string arrow = next ? "right" : "left";
        const juce::Image now = tour.ExpectChange("strip-walk.png", last, StripLabel(last), 20,
                                                  "the strip's " + arrow + " arrow left its label as it was")
                                    .picture;
        shown.push_back(now);
        last = now;
    }
    if (Differing(shown[0], shown[2], StripLabel(none)) > 20 || Differing(shown[1], shown[3], StripLabel(none)) > 20)
        throw StepFailed("the arrows do not walk round the insertion points");
    return "the strip named entity 601's insertion point, then 602's, then 601's again (round), and the left "
           "arrow 602's";
}

// The Content panel's query "Stories named" (after "Pages and stories" in
// its selector) asks its parameter in the "Query parameters" dialog; "tide"
// typed into its value lists the one story whose name holds it.
std::string ContentQueryParameters(Tour& tour)
{
    const juce::Image before = tour.Picture("content-before-query.png");
    tour.PickNextInBox("click-panel 60 " + std::to_string(kContentQueryY) + " Content", "Content");
    tour.ExpectWindow("Query parameters");
    // The tab key reaches the value's field.
    tour.Do("key tab");
    tour.Do("type tide", "key e");
    tour.Picture("query-parameters-dialog.png");
    tour.Do("key return", "plug-in window closed: Query parameters");
    tour.ExpectChange("content-stories-named.png", before,
                      {before.getWidth() - 264, 50 + 20 + kContentItemsTop, 264, kContentHalf}, 300,
                      "the query with \"tide\" listed nothing new");
    return "\"Stories named\" asked its parameter, and \"tide\" typed into it listed the tide table's story";
}

// The DAM panel shown, its stored query "Pictures of the issue" chosen,
// and what it lists in the panel (pictures PREFIX-shown.png and
// PREFIX-listed.png).
void ListDamQuery(Tour& tour, const std::string& prefix)
{
    tour.Do("show-panel DAM", "panel shown: DAM");
    const juce::Image shown = tour.Picture(prefix + "-shown.png");
    tour.PickNextInBox("click-panel 60 17 DAM", "DAM");
    tour.ExpectChange(prefix + "-listed.png", shown, PanelColumn(shown), 1000,
                      "the stored binary query listed nothing in the DAM panel");
}

// The DAM panel: its stored query "Pictures of the issue" lists the demo's
// three pictures, then as thumbnails (the lighthouse's red stripes show).
std::string DamPanel(Tour& tour)
{
    tour.Do("hide-panel Content", "panel hiden: Content");
    ListDamQuery(tour, "dam");
    // The lighthouse (the second row) dragged onto the photo's frame: it
    // is downloaded and placed there.
    const unsigned frame = tour.Facts().pictureFrame;
    const std::string middle = tour.ItemPoint(frame, 120, 80);
    // The rows fill in as the server answers: until the lighthouse's row is
    // there the drag finds nothing to take ("no drag"), and the row is
    // clicked and dragged again.
    const std::string said = "drag from DAM: ";
    std::string answer;
    if (!Within(60, [&] {
            const size_t before = tour.Output().size();
            tour.Do("click-panel 60 89 DAM", "clicked in DAM");
            tour.Do("drag-panel 60 89 " + middle + " DAM", said);
            std::string line;
            if (!LineSaying([&] { return tour.Output(); }, said, before, 10, line))
                throw StepFailed("the shell never ended its line \"" + said + "\"");
            answer = line.substr(line.find(said) + said.size());
            return answer != "no drag";
        }) ||
        answer != "dropped")
        throw StepFailed("the lighthouse could not be dragged onto the photo's frame (" + answer + ")");
    int placed = 0;
    if (!Within(60, [&] {
            const juce::Image page = tour.Picture("dam-dropped.png");
            placed = CountNear(page.getClippedImage(PageView(page)), 220, 40, 40, 40);
            return placed > 200;
        }))
        throw StepFailed("the photo's frame does not show the lighthouse (" + std::to_string(placed) + " red pixels)");
    // The mode's box at the right: "Thumbnails" below "List".
    tour.PickNextInBox("click-panel 200 17 DAM", "DAM");
    int stripes = 0;
    if (!Within(60, [&] {
            const juce::Image thumbnails = tour.Picture("dam-thumbnails.png");
            stripes = CountNear(thumbnails.getClippedImage(PanelColumn(thumbnails)), 220, 40, 40, 40);
            return stripes > 100;
        }))
        throw StepFailed("the DAM panel shows no thumbnails (" + std::to_string(stripes) + " red pixels)");
    tour.Do("hide-panel DAM", "panel hiden: DAM");
    return "\"Pictures of the issue\" listed the three pictures, the lighthouse dragged onto the photo's frame "
           "showed there (" + std::to_string(placed) + " pixels of its stripes), then their thumbnails (" +
           std::to_string(stripes) + " pixels)";
}

// Ardo > Update Images from Assets, for all of the document's frames: the
// photo's frame, which remembers the lighthouse dragged onto it, has its
// binary downloaded from the server again and relinked.
std::string UpdateImages(Tour& tour)
{
    const size_t before = tour.Output().size();
    tour.PickOpening(tour.EnabledItem("Ardo", "Update Images from Assets"));
    const ShownWindow dialog = tour.WindowShownSince(before);
    if (dialog.title == "Ardo")
        throw StepFailed("an alert came up in place of the update dialog");
    tour.Picture("update-images-dialog.png");
    const size_t requests = tour.ServerLog().size();
    // Its "Ok", left of "Cancel" at the bottom right ("All document items"
    // and "All types" chosen).
    tour.Do("click-dialog " + std::to_string(dialog.width - 163) + " " + std::to_string(dialog.height - 53),
            "plug-in window closed: " + dialog.title);
    if (!Within(60, [&] { return tour.ServerLog().find("command 99 ", requests) != std::string::npos; }))
        throw StepFailed("no binary was downloaded for the update");
    tour.Expect("menu picked: Ardo:Update Images from Assets");
    return "the photo's frame had the lighthouse downloaded again from the asset store and relinked";
}

// The Object Property panel: "Library" chosen as the object, "Apply
// Filter" lists "Harbour ads.indl", whose properties show on their tab;
// "..." at its "Sections" opens their dialog, where "Sport" ticked and "Ok"
// have the server store them.
std::string ObjectPropertyPanel(Tour& tour)
{
    tour.Do("hide-panel Content", "panel hiden: Content");
    tour.Do("show-panel Object Property", "panel shown: Object Property");
    // The "Object:" box lists "Document" and "Library".
    const std::string object = "click-panel 150 22 Object Property";
    tour.PickNextInBox(object, "Object Property");
    tour.PickNextInBox(object, "Object Property");
    const juce::Image chosen = tour.Picture("object-property-chosen.png");
    // "Apply Filter" at the filter tab's bottom, then the list's first row.
    tour.Do("click-panel 76 235 Object Property", "clicked in Object Property");
    const juce::Image listed = tour.ExpectChange("object-property-listed.png", chosen, PanelColumn(chosen), 300,
                                                 "\"Apply Filter\" listed no library")
                                   .picture;
    tour.Do("click-panel 60 294 Object Property", "clicked in Object Property");
    // The "Properties" tab, and the "..." of its third row, "Sections".
    tour.Do("click-panel 107 55 Object Property", "clicked in Object Property");
    const juce::Image properties = tour.Picture("object-property-properties.png");
    if (Differing(listed, properties, PanelColumn(listed)) < 300)
        throw StepFailed("the library's properties do not show");
    const ShownWindow dialog =
        tour.OpenByClick("click-panel 238 125 Object Property", "Object Property", "Sections", "\"...\"");
    tour.Picture("sections-dialog.png");
    const size_t requests = tour.ServerLog().size();
    // "Sport", the first box; "Ok" at the bottom, left of "Cancel".
    tour.Do("click-dialog 21 18", "clicked in Sections");
    tour.Do("click-dialog " + std::to_string(dialog.width - 144) + " " + std::to_string(dialog.height - 19),
            "plug-in window closed: Sections");
    if (!Within(60, [&] { return tour.ServerLog().find("command 171", requests) != std::string::npos; }))
        throw StepFailed("the sections ticked did not reach the server");
    const juce::Image stored = tour.Picture("object-property-sections.png");
    if (Differing(properties, stored, PanelColumn(stored)) < 50)
        throw StepFailed("the library's Sections show what they showed before");
    tour.Do("hide-panel Object Property", "panel hiden: Object Property");
    return "\"Apply Filter\" listed Harbour ads.indl, its properties showed, and Sport ticked in its Sections "
           "dialog was stored by the server";
}

// ---- The item lists' context menus and saved filters ----

// The regular files under the folder (none when there is no folder).
std::vector<fs::path> FilesUnder(const fs::path& folder)
{
    std::vector<fs::path> files;
    std::error_code error;
    for (fs::recursive_directory_iterator it(folder, error), end; !error && it != end; it.increment(error))
        if (it->is_regular_file())
            files.push_back(it->path());
    return files;
}

// How many files of that name the server's store keeps (each check-in of a
// file keeps one more).
int StoredCopies(Tour& tour, const std::string& name)
{
    int count = 0;
    for (const fs::path& file : FilesUnder(tour.Store()))
        count += file.filename() == name ? 1 : 0;
    return count;
}

// Waits for the server to take a request of the command after that much of
// its log.
void ExpectRequest(Tour& tour, size_t since, int code, const std::string& what)
{
    const std::string request = "command " + std::to_string(code) + " ";
    if (!Within(60, [&] { return tour.ServerLog().find(request, since) != std::string::npos; }))
        throw StepFailed(what + " sent the server no request " + std::to_string(code) + tour.Refusal());
}

// A plug-in window that came up after that much output (a message),
// answered with return, and the window's title.
std::string AnswerWindowShownSince(Tour& tour, size_t before)
{
    const ShownWindow shown = tour.WindowShownSince(before);
    tour.Do("key return");
    tour.ExpectNoWindow(shown.title);
    return shown.title;
}

// The binaries' menu of the DAM panel's list (the right button on the
// harbour picture's thumbnail): "Check out and edit" receives the file into the
// user's Binaries folder and starts the program ArdoClient.cfg names for
// PNG files with its path (the tour's stand-in editor writes it down);
// "Undo check out" removes the copy; checked out again, "Check in" opens
// the upload dialog, whose "Ok" has the server keep the file.
std::string DamBinaryMenu(Tour& tour)
{
    // The stored query again: its pictures' thumbnails (the panel keeps
    // the mode it was left in).
    ListDamQuery(tour, "dam-again");
    const std::string row = "click-panel right 60 71 DAM";
    const fs::path record = tour.Home() / "editor-record";
    const std::string name = "harbour-dawn.png";
    std::string copy;
    const auto checkOutAndEdit = [&](int time) {
        const size_t since = tour.ServerLog().size();
        // Not checked out, "Check out and edit" is the first entry.
        tour.PickInMenu(row, "DAM", {"down"});
        ExpectRequest(tour, since, 78, "\"Check out and edit\"");
        // The editor writes each path it is given, then an empty line.
        if (!Within(60, [&] {
                std::istringstream lines(ReadAll(record));
                int started = 0;
                for (std::string line; std::getline(lines, line);)
                    if (line.size() > name.size() && line.compare(line.size() - name.size(), name.size(), name) == 0 &&
                        ++started == time)
                        copy = line;
                return started == time;
            }))
            throw StepFailed("the editor was not started with the checked-out file (it was given: \"" +
                             ReadAll(record) + "\")");
        if (fs::path(copy).parent_path().filename() != "Binaries" || !fs::exists(copy))
            throw StepFailed("the editor was given " + copy + ", no file of the user's Binaries folder");
    };
    checkOutAndEdit(1);
    tour.Picture("dam-checked-out.png");
    // Checked out by the user: Check out and edit, ... with..., Check in,
    // Undo check out.
    size_t since = tour.ServerLog().size();
    tour.PickInMenu(row, "DAM", {"down", "down", "down", "down"});
    ExpectRequest(tour, since, 79, "\"Undo check out\"");
    if (!Within(30, [&] { return !fs::exists(copy); }))
        throw StepFailed("\"Undo check out\" left the local copy " + copy);
    checkOutAndEdit(2);
    const int kept = StoredCopies(tour, name);
    since = tour.ServerLog().size();
    const ShownWindow dialog = tour.WindowShownSince(tour.PickInMenu(row, "DAM", {"down", "down", "down"}));
    if (dialog.title != "Check in asset")
        throw StepFailed("\"Check in\" opened \"" + dialog.title + "\", not the upload dialog");
    tour.Picture("dam-check-in-dialog.png");
    // Its "Save" at the bottom right (the name, file, type and stage are
    // the binary's).
    const size_t saved = tour.Output().size();
    tour.Do("click-dialog 439 370", "clicked in Check in asset");
    const std::string told = AnswerWindowShownSince(tour, saved);
    tour.ExpectNoWindow(dialog.title);
    ExpectRequest(tour, since, 80, "The upload dialog");
    if (!Within(30, [&] { return StoredCopies(tour, name) > kept; }))
        throw StepFailed("the server's store kept no new " + name + " (\"" + told + "\" came up)");
    tour.Do("hide-panel DAM", "panel hiden: DAM");
    return "\"Check out and edit\" put " + copy + " into the Binaries folder and started the PNG editor with it, "
           "\"Undo check out\" removed it, and \"Check in\"'s upload dialog had the server keep " + name;
}

// A picture of one colour, written as a PNG file.
void WritePicture(const fs::path& path, juce::Colour colour)
{
    juce::Image image(juce::Image::RGB, 120, 80, false);
    image.clear(image.getBounds(), colour);
    juce::FileOutputStream out(juce::File(juce::String(path.string())));
    if (!out.openedOk() || !juce::PNGImageFormat().writeImageToStream(image, out))
        throw StepFailed("cannot write the picture " + path.string());
}

// The DAM panel's "Import" (its button at the bottom left) opens the upload
// dialog; the editable file's "..." opens the file chooser, where the path
// typed and Return (to the file, then to open it) choose a new picture;
// with the file type "PNG image" chosen and "Exchange file is already the
// editable file." ticked, "Save" has the server keep it as a new asset
// (request 80).
std::string DamImport(Tour& tour)
{
    tour.ShowAlone("DAM");
    const std::string name = "harbour-buoy.png";
    // The server keeps the file under the asset's name, the file's without
    // its extension (the dialog's "Asset name:").
    const std::string asset = "harbour-buoy";
    const fs::path picture = tour.Scratch("dam-import") / name;
    WritePicture(picture, juce::Colour(0xFFE08020));
    const ShownWindow dialog = tour.OpenByClick("click-panel 50 305 DAM", "DAM", "Update asset", "\"Import\"");
    const ShownWindow chooser = tour.OpenByClick("click-dialog 463 108", dialog.title, "Choose a file to open...",
                                                 "The editable file's \"...\"");
    tour.Do("type " + picture.string(), "key g");
    tour.Picture("dam-import-chooser.png");
    tour.Do("key return");
    tour.Do("key return", "plug-in window closed: " + chooser.title);
    // The file type's box (its one type), then the exchange file's tick.
    tour.PickInMenu("click-dialog 195 156", dialog.title, {"down"});
    tour.Do("click-dialog 60 276", "clicked in " + dialog.title);
    tour.Picture("dam-import-dialog.png");
    const size_t since = tour.ServerLog().size();
    const size_t saved = tour.Output().size();
    tour.Do("click-dialog 439 370", "clicked in " + dialog.title);
    const std::string told = AnswerWindowShownSince(tour, saved);
    tour.ExpectNoWindow(dialog.title);
    ExpectRequest(tour, since, 80, "The upload dialog");
    if (!Within(30, [&] { return StoredCopies(tour, asset) > 0; }))
        throw StepFailed("the server's store holds no asset " + asset + " (\"" + told + "\" came up)");
    tour.Picture("dam-imported.png");
    tour.Do("hide-panel DAM", "panel hiden: DAM");
    return "\"Import\" with " + name + " chosen in the file chooser had the server keep it as a new asset (\"" +
           told + "\")";
}

// The Object Property panel's list of libraries (Apply Filter with
// "Library" chosen), its first row "Harbour ads.indl".
constexpr int kObjectApplyY = 235;
// The box of saved filters: in the docked column, on a row of its own
// above "Apply Filter", G and D.
constexpr int kObjectSavedFiltersY = kObjectApplyY - 32;
constexpr int kObjectFirstRowY = 294;
// The "Filter" tab, left of "Properties".
const char* const kObjectFilterTab = "click-panel 40 55 Object Property";

// The Object Property panel's saved filters: "G" saves the fields under
// the name typed into the "Enter filter name" dialog, which the combo box
// then shows.
std::string ObjectFilterSave(Tour& tour)
{
    tour.Do("show-panel Object Property", "panel shown: Object Property");
    tour.Do(kObjectFilterTab, "clicked in Object Property");
    const juce::Image shown = tour.Picture("object-filter-shown.png");
    size_t since = tour.ServerLog().size();
    const size_t before = tour.Output().size();
    tour.Do("click-panel 201 " + std::to_string(kObjectApplyY) + " Object Property", "clicked in Object Property");
    const ShownWindow dialog = tour.WindowShownSince(before);
    if (dialog.title != "Enter filter name")
        throw StepFailed("\"G\" opened \"" + dialog.title + "\", not the filter name's dialog");
    tour.Do("key command a");
    tour.Do("type Harbour libraries", "key s");
    tour.Picture("filter-name-dialog.png");
    tour.Do("key return", "plug-in window closed: Enter filter name");
    ExpectRequest(tour, since, 192, "\"G\"");
    tour.ExpectChange("object-filter-saved.png", shown, PanelColumn(shown), 100,
                      "the combo box does not show the filter saved");
    return "\"G\" saved the filter \"Harbour libraries\" named in its dialog, and the combo box showed it";
}

// The libraries' menu (the right button on "Harbour ads.indl" in the
// Object Property panel's list), each entry checked in the server's store
// and the user's folders: the library's file in Libraries/800 while it is
// open, its copy in Copias/Libraries/800 from the first check-in on.
std::string LibraryMenu(Tour& tour)
{
    tour.Do("show-panel Object Property", "panel shown: Object Property");
    tour.Do(kObjectFilterTab, "clicked in Object Property");
    tour.Do("click-panel 76 " + std::to_string(kObjectApplyY) + " Object Property", "clicked in Object Property");
    const std::string row = "click-panel right 60 " + std::to_string(kObjectFirstRowY) + " Object Property";
    const fs::path repository = tour.Home() / "Ardo-LOCAL" / "demo";
    const fs::path open = repository / "Libraries" / "800";
    const fs::path copies = repository / "Copias" / "Libraries" / "800";
    const std::string stored = "Harbour ads.indl";
    struct Entry {
        const char* name;
        int downs;         // its place among the enabled entries
        int code;          // the request it sends
        int newCopies;     // files the store keeps more
        bool fileOpen;     // a file in Libraries/800 afterwards
        bool copyKept;     // a copy in Copias/Libraries/800 afterwards
    };
    // Closed: Check out, Check out read only, Delete; open: every entry
    // (Check out, read only, Undo check out, Check in, Check in version,
    // Delete).
    const Entry entries[] = {
        {"Check out", 1, 160, 0, true, false},
        {"Check in version", 5, 161, 1, true, true},
        {"Check in", 4, 161, 1, false, true},
        {"Check out read only", 2, 160, 0, true, true},
        {"Undo check out", 3, 161, 0, false, true},
    };
    std::string done;
    for (const Entry& entry : entries) {
        const size_t since = tour.ServerLog().size();
        const int kept = StoredCopies(tour, stored);
        tour.PickInMenu(row, "Object Property", std::vector<std::string>(static_cast<size_t>(entry.downs), "down"));
        ExpectRequest(tour, since, entry.code, std::string("\"") + entry.name + "\"");
        const auto holds = [&] {
            return StoredCopies(tour, stored) == kept + entry.newCopies && FilesUnder(open).empty() != entry.fileOpen &&
                   FilesUnder(copies).empty() != entry.copyKept;
        };
        if (!Within(60, holds))
            throw StepFailed(std::string("after \"") + entry.name + "\" the store keeps " +
                             std::to_string(StoredCopies(tour, stored) - kept) + " new copies, Libraries/800 holds " +
                             std::to_string(FilesUnder(open).size()) + " files, Copias/Libraries/800 " +
                             std::to_string(FilesUnder(copies).size()) + tour.Refusal());
        done += std::string(done.empty() ? "" : ", ") + entry.name;
    }
    tour.Do("hide-panel Object Property", "panel hiden: Object Property");
    return done + " each reached the server's store and the user's folders";
}

// ---- Yes/no questions answered: a saved filter and a library deleted ----

// Waits for the question "Ardo" shown since that much output, and answers
// it with the input line (a click on its "Yes", or Return, its default).
void AnswerQuestion(Tour& tour, size_t before, const std::string& what, const std::string& answer,
                    const std::string& picture)
{
    const ShownWindow asked = tour.WindowShownSince(before);
    if (asked.title != "Ardo")
        throw StepFailed(what + " asked nothing (\"" + asked.title + "\" came up)");
    tour.Picture(picture);
    tour.Do(answer);
    tour.ExpectNoWindow(asked.title);
}

// The picture with the menu of the Object Property panel's box of saved
// filters open (the box is narrow: its menu shows their names).
juce::Image SavedFiltersMenu(Tour& tour, const std::string& file)
{
    const size_t before = tour.Output().size();
    tour.Do("click-panel 158 " + std::to_string(kObjectSavedFiltersY) + " Object Property",
            "clicked in Object Property");
    if (tour.WindowShownSince(before).title != "menu")
        throw StepFailed("the box of saved filters opened no menu");
    const juce::Image shown = tour.Picture(file);
    tour.Do("key escape");
    tour.ExpectNoWindow("menu");
    return shown;
}

// "D" removes the saved filter the box shows, once its question is answered
// "Yes" (the shell's alert-button clicks it): the server takes request 193,
// and the box's menu offers it no more.
std::string ObjectFilterRemove(Tour& tour)
{
    tour.Do("show-panel Object Property", "panel shown: Object Property");
    tour.Do(kObjectFilterTab, "clicked in Object Property");
    const juce::Image offered = SavedFiltersMenu(tour, "object-filter-menu.png");
    const size_t since = tour.ServerLog().size();
    const size_t before = tour.Output().size();
    tour.Do("click-panel 234 " + std::to_string(kObjectApplyY) + " Object Property", "clicked in Object Property");
    AnswerQuestion(tour, before, "\"D\"", "alert-button 1", "object-filter-remove-asked.png");
    ExpectRequest(tour, since, 193, "\"D\" answered \"Yes\"");
    juce::Image left;
    int changed = 0;
    if (!Within(60, [&] {
            left = SavedFiltersMenu(tour, "object-filter-menu-after.png");
            changed = left.getBounds() != offered.getBounds() ? left.getWidth() * left.getHeight()
                                                               : Differing(offered, left, left.getBounds());
            return changed >= 50;
        }))
        throw StepFailed("the box still offers the filter removed (" + std::to_string(changed) + " pixels changed)" +
                         tour.Refusal());
    tour.Do("hide-panel Object Property", "panel hiden: Object Property");
    return "\"D\" asked, \"Yes\" clicked: the server removed the saved filter (request 193) and the box's menu "
           "offers it no more";
}

// "Apply Filter" again: the list the server sends afresh must show in the
// panel's column otherwise than it did in `listed`; the panel is hidden
// then.
void ApplyAgain(Tour& tour, const std::string& apply, const juce::Image& listed, const std::string& file,
                const std::string& failure)
{
    tour.Do(apply, "clicked in Object Property");
    tour.ExpectChange(file, listed, PanelColumn(listed), 300, failure);
    tour.Do("hide-panel Object Property", "panel hiden: Object Property");
}

// "Delete" in the menu of a library not checked out (its third entry)
// asks first; Return, the question's default "Yes", has the server delete
// it (request 162): "Apply Filter" lists it no more.
std::string LibraryDelete(Tour& tour)
{
    tour.Do("show-panel Object Property", "panel shown: Object Property");
    tour.Do(kObjectFilterTab, "clicked in Object Property");
    const std::string apply = "click-panel 76 " + std::to_string(kObjectApplyY) + " Object Property";
    tour.Do(apply, "clicked in Object Property");
    const juce::Image listed = tour.Picture("library-listed.png");
    const std::string row = "click-panel right 60 " + std::to_string(kObjectFirstRowY) + " Object Property";
    const size_t since = tour.ServerLog().size();
    const size_t picked = tour.PickInMenu(row, "Object Property", {"down", "down", "down"});
    AnswerQuestion(tour, picked, "\"Delete\"", "key return", "library-delete-asked.png");
    ExpectRequest(tour, since, 162, "\"Delete\" answered with Return");
    ApplyAgain(tour, apply, listed, "library-deleted.png", "\"Apply Filter\" still lists the library deleted");
    return "\"Delete\" asked, Return answered \"Yes\": the server deleted Harbour ads.indl (request 162) and "
           "\"Apply Filter\" lists it no more";
}

// "Import Library" below the Object Property panel (with "Library"
// chosen): its file chooser starts in the shell's working folder, the run's
// home, where Ctrl+A selects the two library files put there (of the
// folder's entries, only files of the pattern count) and "Open" imports
// them; the server makes a library of each (request 158), and "Apply
// Filter" lists them.
std::string ImportLibrary(Tour& tour)
{
    tour.ShowAlone("Object Property");
    tour.Do(kObjectFilterTab, "clicked in Object Property");
    const std::vector<std::string> names = {"Harbour classifieds", "Harbour notices"};
    for (const std::string& name : names)
        fs::copy_file(tour.Home() / "demo" / "harbour-ads.indl", tour.Home() / (name + ".indl"),
                      fs::copy_options::overwrite_existing);
    const std::string apply = "click-panel 76 " + std::to_string(kObjectApplyY) + " Object Property";
    tour.Do(apply, "clicked in Object Property");
    const juce::Image listed = tour.Picture("import-library-before.png");
    const size_t since = tour.ServerLog().size();
    const ShownWindow chooser = tour.OpenByClick("click-panel 68 504 Object Property", "Object Property",
                                                 "Choose a library to import...", "\"Import Library\"");
    tour.Do("key command a");
    tour.Picture("import-library-chooser.png");
    // "Open", right of "Cancel".
    tour.Do("alert-button 2", "plug-in window closed: " + chooser.title);
    ExpectRequest(tour, since, 158, "\"Import Library\"");
    for (const std::string& name : names)
        if (!Within(30, [&] { return StoredCopies(tour, name) > 0; }))
            throw StepFailed("the server's store holds no library " + name + tour.Refusal());
    ApplyAgain(tour, apply, listed, "import-library-listed.png", "\"Apply Filter\" lists no library imported");
    return "\"Import Library\" with both library files of the run's home chosen (Ctrl+A) had the server make "
           "the libraries Harbour classifieds and Harbour notices (request 158), which \"Apply Filter\" lists";
}

// The Import panel on the selected photo frame: the virtual path "Harbour
// charts" and the tag "chart-monday" go into the frame, and "Import" places
// the server's magenta chart in it.
std::string ImportPanel(Tour& tour)
{
    tour.Do("show-panel Import", "panel shown: Import");
    const unsigned frame = tour.Facts().pictureFrame;
    tour.ClickItem(frame, 60, 40);
    const std::string item = "get item:" + std::to_string(frame) + " ";
    // The list of virtual paths (its first, "Harbour charts"), then the
    // registration tag typed into its field.
    // Its first item clicked in its menu (the frame may show a path
    // already).
    size_t before = tour.Output().size();
    tour.Do("click-panel 60 52 Import", "clicked in Import");
    tour.WindowShownSince(before);
    tour.Do("click-dialog 60 12", "plug-in window closed: menu");
    if (tour.Ask(item + "Twan").find("= 5") == std::string::npos)
        throw StepFailed("the virtual path chosen did not go into the frame");
    tour.Do("click-panel 60 112 Import", "clicked in Import");
    tour.Do("key command a");
    tour.Do("type chart-monday");
    if (!Within(60, [&] { return tour.Ask(item + "Twao").find("chart-monday") != std::string::npos; }))
        throw StepFailed("the registration tag typed did not go into the frame");
    // "Import" along the panel's bottom; "Import complete." ends it.
    before = tour.Output().size();
    tour.Do("click-panel 60 208 Import", "clicked in Import");
    const ShownWindow done = tour.WindowShownSince(before);
    tour.Picture("import-complete.png");
    tour.Do("key return", "plug-in window closed: " + done.title);
    int magenta = 0;
    if (!Within(60, [&] {
            magenta = CountNear(tour.Picture("import-placed.png"), 200, 0, 200, 40);
            return magenta > 1000;
        }))
        throw StepFailed("the frame shows no chart (" + std::to_string(magenta) + " magenta pixels)");
    tour.Do("hide-panel Import", "panel hiden: Import");
    tour.Do("show-panel Content", "panel shown: Content");
    return "\"Harbour charts\" and \"chart-monday\" went into the photo's frame and Import placed the chart (" +
           std::to_string(magenta) + " magenta pixels)";
}

// ---- Asset images, the Content panel's buttons below its list, template documents ----

// The number a script request's answer gives ("... = 802"), 0 when none.
int AnsweredNumber(const std::string& answer)
{
    const size_t equals = answer.rfind("= ");
    return equals == std::string::npos ? 0 : std::atoi(answer.c_str() + equals + 2);
}

// Ardo > Import Asset Images after the Import panel placed the harbour
// chart: the chart's file, which the asset store does not hold, is listed
// in the "Images not in DAM" dialog; "Choose insert all" of its "Batch
// choice" and "Ok" upload it (its type the chart's virtual path gives), the
// server's store keeps it as a new binary, and the frame takes its id.
std::string ImportAssetImages(Tour& tour)
{
    const unsigned frame = tour.Facts().pictureFrame;
    const std::string binaryOf = "get item:" + std::to_string(frame) + " Twaf";
    const int before = AnsweredNumber(tour.Ask(binaryOf));
    // The store keeps a binary's file under its name, the file's without
    // its extension.
    const std::string name = "harbour-chart";
    const int kept = StoredCopies(tour, name);
    const size_t since = tour.ServerLog().size();
    size_t shown = tour.Output().size();
    const std::string item = tour.EnabledItem("Ardo", "Import Asset Images");
    tour.PickOpening(item);
    // The pick ends when its window closes: one that ends with none
    // proposed nothing.
    if (!Within(120, [&] {
            const std::string output = tour.Output();
            return output.find("plug-in window shown: ", shown) != std::string::npos ||
                   output.find("menu picked: " + item, shown) != std::string::npos;
        }) ||
        tour.Output().find("plug-in window shown: ", shown) == std::string::npos)
        throw StepFailed("no image was proposed, nor a message shown (the chart's frame has binary " +
                         std::to_string(AnsweredNumber(tour.Ask(binaryOf))) + ", " + std::to_string(before) +
                         " before)");
    const ShownWindow dialog = tour.WindowShownSince(shown);
    if (dialog.title == "Ardo") {
        tour.Picture("import-asset-images-refused.png");
        throw StepFailed("an alert came up in place of the images' dialog (the frame's binary was " +
                         std::to_string(before) + ")");
    }
    tour.Picture("import-asset-images-dialog.png");
    // "Batch choice" at the top right, its first entry "insert all".
    shown = tour.Output().size();
    tour.Do("click-dialog 440 26", "clicked in " + dialog.title);
    tour.WindowShownSince(shown);
    tour.Do("key down");
    tour.Do("key return");
    tour.ExpectNoWindow("menu");
    tour.Picture("import-asset-images-insert.png");
    // "Ok", left of "Cancel" at the bottom right.
    shown = tour.Output().size();
    tour.Do("click-dialog 380 360", "clicked in " + dialog.title);
    if (!Within(60, [&] {
            return tour.Output().find("plug-in window closed: " + dialog.title, shown) != std::string::npos ||
                   tour.Output().find("plug-in window shown: Ardo", shown) != std::string::npos;
        }) ||
        tour.Output().find("plug-in window shown: Ardo", shown) != std::string::npos)
        throw StepFailed("the dialog's Ok was refused" + tour.Refusal());
    ExpectRequest(tour, since, 80, "The images' dialog");
    if (!Within(60, [&] { return StoredCopies(tour, name) > kept; }))
        throw StepFailed("the server's store kept no new " + name + tour.Refusal());
    int now = 0;
    if (!Within(60, [&] {
            now = AnsweredNumber(tour.Ask(binaryOf));
            return now != 0 && now != before;
        }))
        throw StepFailed("the chart's frame did not take the new binary's id (it has " + std::to_string(now) + ")");
    return "the chart placed from the virtual path was listed as an image the asset store lacks, uploaded, kept by "
           "the server's store as binary " + std::to_string(now) + " and remembered by its frame";
}

// The Content panel's buttons below the list (its main part ends 40 above
// the panel's bottom, the strip's place): add the selected boxes to the
// entity shown, remove them from theirs, at its left; "Unmark" at its
// right.
const std::string kAddBoxes = "click-panel 8 373 Content";
const std::string kRemoveBoxes = "click-panel 21 373 Content";
const std::string kUnmark = "click-panel 229 373 Content";

// The buttons below the Content panel's list, on the caption's frame (a
// box of the title's entity since the tree edit tagged its text; the
// entity is checked out, its content too): the frame selected, its entity
// shows, and the remove button takes the frame out of it; the frame
// selected again (now of no entity), then the entity picked in the list,
// the add button makes it one of the entity's boxes again (each button
// says so in a message). With the caption's "The harbour" selected,
// "Unmark" takes its tag off (the brackets go from the page) and Edit >
// Undo puts it back.
std::string ContentBoxes(Tour& tour)
{
    const unsigned caption = tour.Facts().captionFrame;
    const std::string entityOf = "get item:" + std::to_string(caption) + " Twag";
    const int entity = AnsweredNumber(tour.Ask(entityOf));
    if (entity != tour.Facts().entity)
        throw StepFailed("the caption's frame is not a box of the title's entity: " + tour.Ask(entityOf));
    // Its entity type as the tree edit left it (the add button gives it the
    // entity's own, which Create Entity from Selection, later, refuses).
    const std::string typeOf = "item:" + std::to_string(caption) + " Twah";
    const int type = AnsweredNumber(tour.Ask("get " + typeOf));
    const auto press = [&](const std::string& button, const char* what) {
        const size_t before = tour.Output().size();
        tour.Do(button, "clicked in Content");
        if (!Within(30, [&] { return tour.Output().find("plug-in window shown: ", before) != std::string::npos; }))
            throw StepFailed(std::string("the ") + what + " button did nothing (disabled?)");
        AnswerWindowShownSince(tour, before);
    };
    tour.ClickItem(caption, 50, 30);
    press(kRemoveBoxes, "remove");
    const int removed = AnsweredNumber(tour.Ask(entityOf));
    if (removed != 0)
        throw StepFailed("the remove button left the caption's frame with entity " + std::to_string(removed));
    // The caret put into the caption lets go of the frame, selected again.
    tour.Do("select-text 340 270 0 0", "text selected");
    tour.ClickItem(caption, 50, 30);
    // The title's entity, the list's second row (sorted down by name).
    tour.Do("click-panel 120 " + std::to_string(kContentItemsTop + 59 + 18 + 9) + " Content", "clicked in Content");
    tour.Picture("content-boxes-selected.png");
    press(kAddBoxes, "add");
    const int added = AnsweredNumber(tour.Ask(entityOf));
    if (added != entity)
        throw StepFailed("the add button left the caption's frame with entity " + std::to_string(added));
    tour.Ask("set " + typeOf + " " + std::to_string(type));
    // "The harbour", tagged by the tree edit.
    tour.Do("select-text 340 270 0 11", "text selected");
    const juce::Image tagged = tour.Picture("content-unmark-before.png");
    tour.Do(kUnmark, "clicked in Content");
    const auto [unmarked, changed] = tour.ExpectChange("content-unmarked.png", tagged, PageView(tagged), 8,
                                                       "\"Unmark\" left the text's brackets on the page");
    tour.Pick(tour.EnabledItem("Edit", "Undo"));
    tour.ExpectChange("content-unmark-undone.png", unmarked, PageView(unmarked), 8,
                      "Edit > Undo did not bring the text's brackets back");
    return "the remove button took the caption's frame out of entity " + std::to_string(entity) +
           ", the add button (the frame selected before the entity was picked) made it one of its boxes "
           "again, and \"Unmark\" took the tag off \"The harbour\" (" +
           std::to_string(changed) + " pixels of its brackets), which Edit > Undo put back";
}

// The Object Property panel with "Document" (above "Library" in its
// "Object:" box) chosen: "Apply Filter" lists the template document "Front
// page grid.indd", the first row.
void ListTemplates(Tour& tour)
{
    // Alone in the column, at the places the filter steps use.
    tour.ShowAlone("Object Property");
    tour.Do(kObjectFilterTab, "clicked in Object Property");
    tour.PickInMenu("click-panel 150 22 Object Property", "Object Property", {"up"});
    const juce::Image chosen = tour.Picture("template-chosen.png");
    tour.Do("click-panel 76 " + std::to_string(kObjectApplyY) + " Object Property", "clicked in Object Property");
    tour.ExpectChange("template-listed.png", chosen, PanelColumn(chosen), 300,
                      "\"Apply Filter\" listed no template document");
}

// The template document's "Preview" tab (right of "Properties"): the
// server sends the preview of its pages (213), which the tab shows.
std::string TemplatePreview(Tour& tour)
{
    ListTemplates(tour);
    tour.Do("click-panel 60 " + std::to_string(kObjectFirstRowY) + " Object Property", "clicked in Object Property");
    const size_t since = tour.ServerLog().size();
    const juce::Image picked = tour.Picture("template-picked.png");
    tour.Do("click-panel 178 55 Object Property", "clicked in Object Property");
    ExpectRequest(tour, since, 213, "The \"Preview\" tab");
    const int changed = tour.ExpectChange("template-preview.png", picked, PanelColumn(picked), 3000,
                                          "the \"Preview\" tab shows no pages")
                            .pixels;
    tour.Do(kObjectFilterTab, "clicked in Object Property");
    // "Library" again (below "Document"), as the steps before left it.
    tour.PickInMenu("click-panel 150 22 Object Property", "Object Property", {"down"});
    tour.Do("hide-panel Object Property", "panel hiden: Object Property");
    return "the \"Preview\" tab of \"Front page grid.indd\" showed the pages of the preview the server sent (" +
           std::to_string(changed) + " pixels)";
}

// "Check out" in the template document's menu (the right button on its
// row) checks its pages out as a page check-out does: the server is asked
// for its pages (133) and checks them out (48), the document opens in the
// window as the front document, saved into the user's repository. It is
// closed again (File > Close) for the steps after it.
std::string TemplateCheckOut(Tour& tour)
{
    ListTemplates(tour);
    const size_t since = tour.ServerLog().size();
    const std::string front = "get document Twri";
    tour.PickInMenu("click-panel right 60 " + std::to_string(kObjectFirstRowY) + " Object Property",
                    "Object Property", {"down"});
    ExpectRequest(tour, since, 133, "\"Check out\"");
    ExpectRequest(tour, since, 48, "\"Check out\"");
    const std::string id = std::to_string(kDemoTemplateDocument);
    std::string answer;
    if (!Within(120, [&] {
            answer = tour.Ask(front);
            return answer.find("= " + id) != std::string::npos;
        }))
        throw StepFailed("the front document is not the template document: " + answer + tour.Refusal());
    const fs::path saved = tour.Home() / "Ardo-LOCAL" / "demo" / "Paginas" / id;
    if (FilesUnder(saved).empty())
        throw StepFailed("the template document was not saved into " + saved.string());
    tour.Do("hide-panel Object Property", "panel hiden: Object Property");
    tour.Picture("template-open.png");
    tour.Pick("File:Close");
    if (!Within(60, [&] { return tour.Ask(front).find("= " + id) == std::string::npos; }))
        throw StepFailed("the template document stayed open after File > Close" + tour.Refusal());
    return "\"Check out\" had the server give the template's pages and check them out; document " + id +
           " opened in the window and was saved into " + saved.string();
}

// "Tool Info" follows the selection (the photo's frame, then its caption:
// each one's item data), and "Template Box"'s "Template box" toggle sets
// that flag on the selected frame; a second click takes it off again.
std::string ToolInfoAndTemplateBox(Tour& tour)
{
    tour.ShowAlone("Tool Info");
    tour.Do("show-panel Template Box", "panel shown: Template Box");
    tour.ClickItem(tour.Facts().pictureFrame, 60, 40);
    const juce::Image photo = tour.Picture("tool-info-photo.png");
    const unsigned caption = tour.Facts().captionFrame;
    tour.ClickItem(caption, 50, 30);
    const int changed =
        tour.ExpectChange("tool-info-caption.png", photo, PanelColumn(photo), 50,
                          "\"Tool Info\" shows the same with the caption selected as with the photo")
            .pixels;
    const std::string flag = "get item:" + std::to_string(caption) + " Twai";
    const auto flagged = [&] { return tour.Ask(flag).find("true") != std::string::npos; };
    if (flagged())
        throw StepFailed("the caption is a template box already: " + tour.Ask(flag));
    // "Template box", at the panel's top left.
    tour.Do("click-panel 30 15 Template Box", "clicked in Template Box");
    if (!Within(30, flagged))
        throw StepFailed("\"Template box\" did not flag the caption: " + tour.Ask(flag));
    tour.Picture("template-box-flagged.png");
    tour.Do("click-panel 30 15 Template Box", "clicked in Template Box");
    if (!Within(30, [&] { return !flagged(); }))
        throw StepFailed("\"Template box\" clicked again left the flag: " + tour.Ask(flag));
    tour.Do("hide-panel Template Box", "panel hiden: Template Box");
    tour.Do("hide-panel Tool Info", "panel hiden: Tool Info");
    return "\"Tool Info\" showed the photo's and then the caption's data (" + std::to_string(changed) +
           " pixels changed), and \"Template box\" flagged the caption and took the flag off again";
}

// Entities > Create Entity from Selection on the photo's caption (a frame
// of no entity): its dialog takes the name typed and the first type, and
// the server makes the entity ("successfully inserted").
std::string CreateEntity(Tour& tour)
{
    // The caption lies at 292..396 x 240..300 of the page, whose corner is
    // the pasteboard's origin.
    tour.Do("tool Selection");
    tour.Do("mouse-down 344 270");
    tour.Do("mouse-up 344 270");
    const std::string item = tour.EnabledItem("Ardo", "Create Entity from Selection");
    size_t before = tour.Output().size();
    tour.PickOpening(item);
    const ShownWindow dialog = tour.WindowShownSince(before);
    if (dialog.title != "Create EI")
        throw StepFailed("\"" + dialog.title + "\" came up, not the create-entity dialog");
    // The name field has the keyboard; the type box is next.
    tour.Do("key command a");
    tour.Do("type Harbour caption");
    tour.Do("key tab");
    tour.Do("key down");
    tour.Picture("create-entity-dialog.png");
    const size_t requests = tour.ServerLog().size();
    before = tour.Output().size();
    tour.Do("key return", "plug-in window closed: Create EI");
    const ShownWindow told = tour.WindowShownSince(before);
    tour.Picture("create-entity-done.png");
    tour.Do("key return", "plug-in window closed: " + told.title);
    if (tour.ServerLog().find("command 75 ", requests) == std::string::npos)
        throw StepFailed("the server was not asked to create the entity");
    return "the caption became the new entity \"Harbour caption\" on the server";
}

// A check-in from the Ardo menu asks which stages the pages and entities
// move on to, in an untitled dialog whose "Ok" is at its bottom right.
std::string CheckInWithStages(Tour& tour)
{
    // The dialog has no title: the shell calls it a popup, as it calls
    // any untitled window; its size tells it from an alert.
    const size_t before = tour.Output().size();
    tour.PickOpening(tour.EnabledItem("Ardo", "Check In"));
    const ShownWindow dialog = tour.WindowShownSince(before);
    tour.Picture("change-stage-dialog.png");
    // The plug-ins' alerts are titled "Ardo".
    if (dialog.title == "Ardo" || dialog.width < 500 || dialog.height < 300)
        throw StepFailed("a window \"" + dialog.title + "\" of " + std::to_string(dialog.width) + "x" +
                         std::to_string(dialog.height) + " came up in place of the stages dialog");
    // Its "Ok" button, at the bottom right.
    tour.Do("click-dialog " + std::to_string(dialog.width - 26) + " " + std::to_string(dialog.height - 17));
    tour.ExpectNoWindow(dialog.title);
    Within(300, [&] {
        return !StoredVersion(tour.Store(), tour.Facts().document, 4, tour.Facts().serverName).empty();
    });
    const std::string fourth = StoreHolds(tour, 4);
    return "the stages dialog came up, its Ok was clicked and the check-in made " + fourth;
}

// Script requests reach the model: the engine answers a server command in
// the model's log, and the document transfer the front document's server
// id.
std::string EngineRequest(Tour& tour)
{
    const std::string id = tour.Ask("get document Twri");
    if (id.find("= " + std::to_string(tour.Facts().document)) == std::string::npos)
        throw StepFailed("\"get document Twri\" was answered " + id);
    const std::string answer = tour.Ask("set application Twen 236");
    if (!Within(120, [&] {
            for (const auto& entry : fs::directory_iterator(tour.Home() / "ArdoLogs"))
                if (entry.path().filename().string().rfind("ArdoIDModelPlugin", 0) == 0 &&
                    ReadAll(entry.path()).find("Engine request 236 answered") != std::string::npos)
                    return true;
            return false;
        }))
        throw StepFailed("the model's log has no answer to engine request 236 (" + answer + ")");
    return "the front document is the server's document " + std::to_string(tour.Facts().document) +
           ", and the engine answered request 236 in the model's log";
}

// The desktop client's "info" to the demo user's client: the front
// document, the checked-out page, is the server's already (a document new
// to the server is answered with its name and pages, for its import).
std::string DesktopInfo(Tour& tour)
{
    const ardopeer::MiniAnswer answer = ardopeer::SendMiniCommand(tour.MiniPort(), "info", 300);
    if (!answer.sent || answer.errorCode != 53 || answer.errorText.find(L"already in the system") == std::wstring::npos)
        throw StepFailed("\"info\" on the checked-out page was answered " + answer.Describe());
    return "\"info\" answered for the checked-out page: " + answer.Describe();
}

// ---- The README's programs and requests (each in a terminal of its own) ----

// The files below the folder with that name.
std::vector<fs::path> FilesNamed(const fs::path& folder, const std::string& name)
{
    std::vector<fs::path> found;
    std::error_code missing;
    for (auto it = fs::recursive_directory_iterator(folder, missing); !missing && it != fs::recursive_directory_iterator();
         it.increment(missing))
        if (it->path().filename() == name)
            found.push_back(it->path());
    return found;
}

// The versions the store keeps of a document ("documents/ID/vN").
int StoredVersions(const fs::path& store, int document)
{
    int versions = 0;
    while (fs::exists(store / "documents" / std::to_string(document) / ("v" + std::to_string(versions + 1))))
        ++versions;
    return versions;
}

// The layout service: the stand-in server of the README's first terminal,
// over the demo publication, sends its standard input's commands to a
// shell in engine mode (the second terminal), which answers each; what the
// engine puts back lands in the server's store, its log says what the
// README quotes, and Ctrl-C stops it in order.
std::string LayoutService(Tour& tour)
{
    const fs::path root = tour.Scratch("layout-service");
    const fs::path uploads = root / "peer", store = root / "store", home = root / "engine-home";
    fs::create_directories(home);
    Program server(tour.Bin("editorial-server"),
                   {"--port", "0", "--uploads", uploads.string(), "--store", (tour.Home() / "demo").string(),
                    "--store-work", store.string(), "--user", "40:engine:pw"},
                   root, root / "editorial-server.log");
    const std::string listening = server.Await("listening on http://127.0.0.1:");
    const std::string port = ListeningPort(listening);
    // The README's configuration, on free ports (the tour's shells have
    // theirs).
    std::ofstream(home / "ArdoClient.cfg")
        << "[HOST]\nHost=127.0.0.1\nPort=" << port << "\nLocalPort1=" << FreeLoopbackPort()
        << "\n[ArdoENGINE]\nEngineMode=true\nUsername=engine\nPassword=pw\nPort=0\n";
    Program engine(tour.Bin("ardo-host"), {"--serve"}, home, root / "engine-shell.log");
    server.Await("request: ExecCommand command 102 ");

    const int document = tour.Facts().document;
    struct Command {
        const char* line;
        int versions;      // the versions of the document it adds
        const char* file;  // a file it leaves in the store
        const char* says;  // what its answer holds
    };
    // (The server keeps an uploaded preview under its attachment's name.)
    const Command commands[] = {
        {"apply 101:500", 1, nullptr, "command 208, run status 3"},
        {"pdf 101 102", 1, "PDF_40_101.pdf", "command 101, run status 3"},
        {"docpdf 500 40 x", 0, "DocumentPreview", "run status 3 result \"PDF_U40_D500.pdf\""},
        {"create 0 701:500", 0, "newdoc-1.indd", "command 202, run status 3"},
    };
    std::string answers;
    for (const Command& command : commands) {
        const int before = StoredVersions(store, document);
        const size_t from = server.Output().size();
        server.Type(command.line);
        const std::string verb = std::string(command.line).substr(0, std::string(command.line).find(' '));
        const std::string answer = server.Await("engine: " + verb + ": ", from, 300);
        if (answer.find(command.says) == std::string::npos || answer.find(" error ") != std::string::npos)
            throw StepFailed("\"" + std::string(command.line) + "\" was answered " + answer);
        const int added = StoredVersions(store, document) - before;
        if (added != command.versions)
            throw StepFailed("\"" + std::string(command.line) + "\" added " + std::to_string(added) +
                             " versions of document " + std::to_string(document) + " to the store");
        if (command.file != nullptr && FilesNamed(store, command.file).empty())
            throw StepFailed("after \"" + std::string(command.line) + "\" the store holds no " + command.file);
        // The file that keeps the answer, named at the line's end.
        const size_t open = answer.rfind('(');
        const fs::path kept = open == std::string::npos ? fs::path() : fs::path(answer.substr(open + 1, answer.size() - open - 2));
        if (kept.parent_path() != uploads / "engine-results" || !fs::exists(kept))
            throw StepFailed("the answer to \"" + std::string(command.line) + "\" names no file it is kept in: " + answer);
        answers += std::string(answers.empty() ? "" : ", ") + command.line;
    }

    const int stopped = engine.Interrupt();
    const std::string log = LogsOf(home / "ArdoLogs");
    for (const char* line : {"Starting Engine", "Listen on localhost:", "Registered engine id: 1",
                             " done; 0 documents open", "Unregistered engine id: 1", "Stop Engine"})
        if (log.find(line) == std::string::npos)
            throw StepFailed(std::string("the engine's log has no \"") + line + "\" (" + (home / "ArdoLogs").string() +
                             ")");
    if (stopped != 0)
        throw StepFailed("the engine's shell ended with status " + std::to_string(stopped) + " after Ctrl-C");
    server.Interrupt();
    return "the layout service's " + answers + " were answered by the engine (run status 3), document " +
           std::to_string(document) + " went back as versions " + std::to_string(StoredVersions(store, document) - 1) +
           " and " + std::to_string(StoredVersions(store, document)) +
           " with the pages' PDFs, the preview PDF_U40_D500.pdf and newdoc-1.indd reached the store, and Ctrl-C "
           "unregistered the engine";
}

// The model's engine takes a request from a shell of its own, as the
// README's command line gives it (no session, an empty home): request 236
// is answered in the model's log. The page commands 202 and 208 from the
// demo user's shell carry no pages and are answered "Invalid data".
std::string EngineCommands(Tour& tour)
{
    const fs::path home = tour.Scratch("engine-commands");
    Program shell(tour.Bin("ardo-host"), {"--script", "set application Twen 236", "--idle-passes", "2"}, home,
                  home / "shell.log");
    const int status = shell.Wait();
    if (status != 0)
        throw StepFailed("the shell ended with status " + std::to_string(status) + ": " + shell.Output());
    const std::string wanted = "Engine request 236 answered: run status ";
    const std::string log = LogsOf(home / "ArdoLogs", "ArdoIDModelPlugin");
    const size_t at = log.find(wanted);
    if (at == std::string::npos)
        throw StepFailed("the model's log has no \"" + wanted + "\" (" + (home / "ArdoLogs").string() + ")");
    const std::string answered = log.substr(at, log.find('\n', at) - at);
    for (const char* code : {"202", "208"}) {
        const std::string answer = tour.Ask(std::string("set application Twen ") + code);
        const std::string line = std::string("Engine request ") + code + " answered: ";
        if (!Within(120, [&] {
                const std::string text = LogsOf(tour.Home() / "ArdoLogs", "ArdoIDModelPlugin");
                const size_t found = text.find(line);
                return found != std::string::npos &&
                       text.substr(found, text.find('\n', found) - found).find("error 36 Invalid data") !=
                           std::string::npos;
            }))
            throw StepFailed("the model's log has no \"" + line + "... error 36 Invalid data\" (" + answer + ")");
    }
    return "a shell of its own logged \"" + answered + "\"; requests 202 and 208 from the demo user's shell were "
           "answered \"error 36 Invalid data\"";
}

// The value of a script request's answer ("ok: get 'Twri' of document =
// 500"); the step fails on a refusal.
std::string Value(Tour& tour, const std::string& request)
{
    const std::string answer = tour.Ask(request);
    if (answer.rfind("ok:", 0) != 0)
        throw StepFailed("\"" + request + "\" was answered " + answer);
    const size_t at = answer.rfind(" = ");
    return at == std::string::npos ? std::string() : answer.substr(at + 3);
}

// The document transfer from script requests on a new front document:
// registered with the server as a new page document and saved into the
// repository, its frames' files fetched, put back the way the engine does,
// its preview made, and its fetch undone, which closes it.
std::string DocumentTransfer(Tour& tour)
{
    // (No document may be open before.)
    const std::string before = tour.Ask("get document Twri");
    tour.Pick("File:New");
    if (Value(tour, "get document Twri") != "0")
        throw StepFailed("the new document is the server's already");
    Value(tour, "set document Twri 0,0");
    const std::string id = Value(tour, "get document Twri");
    if (id == "0" || before.find("= " + id) != std::string::npos)
        throw StepFailed("the registered document's server id is " + id);
    const fs::path saved = tour.Home() / "Ardo-LOCAL" / "demo" / "Paginas" / id;
    if (!fs::is_directory(saved) || fs::is_empty(saved))
        throw StepFailed("the registered document was not saved into " + saved.string());
    Value(tour, "set page:1 Twrf false");
    const int document = std::stoi(id);
    const int versions = StoredVersions(tour.Store(), document);
    Value(tour, "set document Tweb true");
    if (StoredVersions(tour.Store(), document) != versions + 1)
        throw StepFailed("\"set document Tweb true\" put no new version of document " + id + " into the store");
    // (The server keeps an uploaded preview under its attachment's name.)
    const size_t previews = FilesNamed(tour.Store(), "DocumentPreview").size();
    const std::string name = Value(tour, "get document Twev");
    if (name.find("_D" + id + ".pdf\"") == std::string::npos ||
        FilesNamed(tour.Store(), "DocumentPreview").size() != previews + 1)
        throw StepFailed("the preview " + name + " did not reach the store");
    Value(tour, "set document Twru true");
    if (tour.Ask("get document Twri").find("= " + id) != std::string::npos)
        throw StepFailed("the document stayed open after its fetch was undone");
    return "the new document was registered as document " + id + " and saved into " + saved.string() +
           ", its files fetched, put back as version " + std::to_string(versions + 1) + ", its preview " + name +
           " uploaded, and its fetch undone (closed)";
}

// The demo user's local copy of the page document, checked out (pages 101
// and 102) unless the front document is a page checked out for its layout
// and content (a copy checked in stays open, and its file too).
fs::path DemoUsersPage(Tour& tour)
{
    const fs::path pages = tour.Home() / "Ardo-LOCAL" / "demo" / "Paginas" / std::to_string(tour.Facts().document);
    // The latest version's ("p500(00005).indd" after "p500(00003).indd").
    const auto find = [&] {
        fs::path latest;
        std::error_code missing;
        for (const auto& entry : fs::directory_iterator(pages, missing))
            if (entry.path().extension() == ".indd" && entry.path().filename() > latest.filename())
                latest = entry.path();
        return latest;
    };
    bool checkedOut = false;
    for (const auto& [path, enabled] : tour.MenuStates("Ardo"))
        checkedOut = checkedOut || (path == "Ardo:Check In:Layout and Content" && enabled);
    if (!checkedOut || find().empty()) {
        tour.Mini(tour.MiniPort(), "checkout pages=101,102 layout content");
        if (find().empty())
            throw StepFailed("the check-out left no copy in " + pages.string());
    }
    return find();
}

// The shell's own steps without windows, as the README's command lines
// give them: an EPS picture read as placing reads it, the reader's copy
// opened with its body read, Ardo > Verify Tags and the deletion of the
// stories' text on a copy of the checked-out page, and the pictures of the
// demo page with its tag brackets.
std::string ShellPrograms(Tour& tour)
{
    const fs::path home = tour.Scratch("shell-programs");
    const fs::path eps = home / "picture.eps";
    std::ofstream(eps) << "%!PS-Adobe-3.0 EPSF-3.0\n%%BoundingBox: 0 0 40 30\n"
                          "1 0 0 setrgbcolor 0 0 40 30 rectfill\nshowpage\n%%EOF\n";
    const auto run = [&](const std::string& name, const std::vector<std::string>& arguments, bool withDisplay) {
        const fs::path own = home / name;
        fs::create_directories(own);
        Program shell(tour.Bin("ardo-host"), arguments, own, home / (name + ".log"), withDisplay);
        const int status = shell.Wait(300);
        if (status != 0)
            throw StepFailed(name + ": the shell ended with status " + std::to_string(status) + ": " + shell.Output());
        return shell.Output();
    };
    const std::string image = run("read-image", {"--read-image", eps.string()}, false);
    unsigned width = 0, height = 0, red = 0, green = 0;
    const std::string said = "ardo-host: read " + eps.string();
    const size_t line = image.find(said);
    const size_t at = line == std::string::npos ? line : line + said.size();
    if (at == std::string::npos ||
        std::sscanf(image.c_str() + at, ": %u x %u pixels, first pixel %u %u", &width, &height, &red, &green) != 4 ||
        width == 0 || height == 0 || red < 200 || green > 60)
        throw StepFailed("--read-image of the EPS picture printed " + image);

    // The reader's copy of the page (the round trip's, or when that went
    // with the reader's check-in, one checked out for reading into
    // "SoloLectura").
    const fs::path local = tour.ReaderHome() / "Ardo-LOCAL" / "reader";
    const std::string document = std::to_string(tour.Facts().document);
    std::vector<fs::path> copies;
    const auto findCopies = [&](const fs::path& folder) {
        std::error_code missing;
        for (const auto& entry : fs::directory_iterator(folder, missing))
            if (entry.path().extension() == ".indd")
                copies.push_back(entry.path());
        return !copies.empty();
    };
    if (!findCopies(local / "Paginas" / document)) {
        tour.Mini(tour.ReaderMiniPort(), "checkout pages=" + std::to_string(tour.Facts().page) + " read-only");
        if (!findCopies(local / "SoloLectura" / document))
            throw StepFailed("the reader's check-out for reading left no copy in " + local.string());
    }
    const std::string body = "text:" + std::to_string(tour.Facts().bodyStory);
    const std::string opened = run("reader-copy", {copies.front().string(), "--script", "get " + body + " Hcnt"}, false);
    if (opened.find("ferry to the islands") == std::string::npos)
        throw StepFailed("the reader's copy " + copies.front().string() + " reads " + opened);

    // Ardo > Verify Tags and the deletion of the stories' text, headless, on
    // a copy of the demo user's checked-out page (the menu acts on page
    // documents, with a session: the shell logs in through a desktop
    // client of its own as the demo user).
    const fs::path copy = home / "page-copy.indd";
    fs::copy_file(DemoUsersPage(tour), copy);
    const fs::path menuHome = home / "menu";
    fs::create_directories(menuHome);
    Program desktop(tour.Bin("desktop-client"), {"--port", "0", "--user-id", "1001", "--user", "demo", "--session", "9"},
                    menuHome, home / "menu-desktop-client.log");
    const std::string listening = desktop.Await("listening on http://127.0.0.1:");
    std::ofstream(menuHome / "ArdoClient.cfg")
        << "[HOST]\nHost=127.0.0.1\nPort=" << tour.ServerPort() << "\nLocalPort1=" << FreeLoopbackPort()
        << "\nLocalPort2=" << ListeningPort(listening) << "\n";
    const std::string edited = run("menu", {copy.string(), "--menu", "Ardo:Verify Tags", "--delete-text", "--script",
                                            "get " + body + " Hcnt"},
                                   false);
    const size_t emptied = edited.find("get 'Hcnt' of " + body + " = ");
    if (edited.find("menu picked: Ardo:Verify Tags") == std::string::npos || emptied == std::string::npos ||
        edited.substr(emptied, edited.find('\n', emptied) - emptied).find("Fishing") != std::string::npos)
        throw StepFailed("--menu \"Ardo:Verify Tags\" --delete-text printed " + edited);

    const fs::path pictures = home / "pictures";
    run("screenshot", {(tour.Home() / "demo" / "page-500.indd").string(), "--screenshot", pictures.string()}, true);
    const juce::Image window = juce::ImageFileFormat::loadFrom(juce::File((pictures / "main-window.png").string()));
    if (!window.isValid())
        throw StepFailed("--screenshot wrote no picture of the main window into " + pictures.string());
    // Red, in the page view (the window's title bar has a red button).
    int brackets = 0;
    const juce::Rectangle<int> view = PageView(window);
    for (int y = view.getY(); y < view.getBottom(); ++y)
        for (int x = view.getX(); x < view.getRight(); ++x) {
            const juce::Colour c = window.getPixelAt(x, y);
            brackets += c.getRed() > 200 && c.getGreen() < 150 && c.getBlue() < 150 ? 1 : 0;
        }
    if (brackets < 24)
        throw StepFailed("the demo page's picture shows no tag brackets (" + std::to_string(brackets) + " red pixels)");
    return "--read-image read the EPS (" + std::to_string(width) + " x " + std::to_string(height) +
           ", red), Verify Tags and --delete-text emptied a copy's body, the reader's copy " +
           copies.front().filename().string() + " reads the edit, and the demo page's picture shows its brackets (" +
           std::to_string(brackets) + " red pixels)";
}

// The desktop client typed to in a terminal of its own: the check-out of
// page 102, its check-in (a new version in the store) and the closing of
// the session, each answered "ok".
std::string DesktopClientTyped(Tour& tour)
{
    const fs::path home = tour.Scratch("desktop-client");
    Program client(tour.Bin("desktop-client"),
                   {"--port", "0", "--user-id", "1001", "--user", "demo", "--mini-port", std::to_string(tour.MiniPort()),
                    "--stdin"},
                   home, home / "desktop-client.log");
    const auto type = [&](const std::string& command) {
        const size_t from = client.Output().size();
        client.Type(command);
        const std::string echo = "> " + command + "\n";
        std::string answer;
        if (!Within(300, [&] {
                const std::string output = client.Output();
                const size_t at = output.find(echo, from);
                const size_t end = at == std::string::npos ? at : output.find('\n', at + echo.size());
                if (end == std::string::npos)
                    return false;
                answer = output.substr(at + echo.size(), end - at - echo.size());
                return true;
            }))
            throw StepFailed("\"" + command + "\" got no answer from the desktop client");
        if (answer != "  ok")
            throw StepFailed("\"" + command + "\" was answered" + answer);
    };
    const int versions = StoredVersions(tour.Store(), tour.Facts().document);
    type("checkout pages=102 layout content");
    type("checkin page=102 layout content");
    const int now = StoredVersions(tour.Store(), tour.Facts().document);
    if (now != versions + 1)
        throw StepFailed("the check-in left the store with " + std::to_string(now) + " versions of document " +
                         std::to_string(tour.Facts().document));
    type("close-session");
    client.Type("quit");
    if (client.Wait() != 0)
        throw StepFailed("the desktop client did not end at \"quit\"");
    return "the desktop client's typed checkout of page 102, its checkin (version " + std::to_string(now) +
           " in the store) and close-session were answered ok";
}

// The math-formula panel's OK on the photo's frame (of the checked-out
// page, checked out when it is not): the formula goes into the frame and
// the picture the formula image service answers (the demo's red square)
// shows in it; Edit > Undo takes both back.
std::string FormulaPanel(Tour& tour)
{
    DemoUsersPage(tour);
    const std::string frame = "item:" + std::to_string(tour.Facts().pictureFrame);
    tour.ClickItem(tour.Facts().pictureFrame, 60, 40);
    const juce::Image before = tour.Picture("formula-before.png");
    const int redBefore = CountNear(before, 255, 0, 0, 40);
    const std::string formula = "x^2+1";
    tour.Do("send-event com.ardo.wiris.okclicked com.ardo.ardowiris.panel " + formula,
            "event sent: com.ardo.wiris.okclicked");
    const std::string stored = Value(tour, "get " + frame + " Twas");
    if (stored.find(formula) == std::string::npos)
        throw StepFailed("the frame's formula is " + stored);
    int red = 0;
    if (!Within(60, [&] {
            // (A square of 30 points: about 15 pixels wide at the tour's
            // zoom.)
            red = CountNear(tour.Picture("formula-placed.png"), 255, 0, 0, 40) - redBefore;
            return red > 120;
        }))
        throw StepFailed("the formula's picture does not show in the frame (" + std::to_string(red) + " red pixels)");
    // Edit > Undo, until the photo shows again.
    int undone = 0;
    int left = red;
    for (; undone < 3 && left > 50; ++undone) {
        tour.Pick(tour.EnabledItem("Edit", "Undo"));
        left = CountNear(tour.Picture("formula-undone.png"), 255, 0, 0, 40) - redBefore;
    }
    if (left > 50)
        throw StepFailed("Edit > Undo left the formula's picture in the frame (" + std::to_string(left) + " red pixels)");
    return "the panel's OK put \"" + formula + "\" into the photo's frame and its picture showed there (" +
           std::to_string(red) + " red pixels); Edit > Undo took it back (" + std::to_string(undone) + " times)";
}

// Check In > Revision and Open Export on the checked-out pages: the pages
// go back as a new version, and the link the server answers for the
// desk's export group goes to the opener (UrlOpener=), as its one argument.
std::string RevisionAndOpenExport(Tour& tour)
{
    DemoUsersPage(tour);
    const int versions = StoredVersions(tour.Store(), tour.Facts().document);
    const fs::path opened = tour.Home() / "opened-links";
    fs::remove(opened);
    const size_t before = tour.Output().size();
    tour.PickOpening(tour.EnabledItem("Ardo", "Revision and Open Export"));
    // A check-in from the menu may ask for the next stages first: the
    // dialog's "Ok" at its bottom right.
    if (!Within(300, [&] {
            return fs::exists(opened) ||
                   tour.Output().find("plug-in window shown: ", before) != std::string::npos;
        }))
        throw StepFailed("no link was opened");
    if (!fs::exists(opened)) {
        const ShownWindow dialog = tour.WindowShownSince(before);
        if (dialog.title == "Ardo")
            throw StepFailed("an alert came up" + tour.Refusal());
        tour.Picture("revision-stages-dialog.png");
        tour.Do("click-dialog " + std::to_string(dialog.width - 26) + " " + std::to_string(dialog.height - 17));
        tour.ExpectNoWindow(dialog.title);
    }
    if (!Within(300, [&] { return fs::exists(opened); }))
        throw StepFailed("no link was opened" + tour.Refusal());
    const std::string links = ReadAll(opened);
    if (links != std::string(kDemoExportLink) + "\n")
        throw StepFailed("the opener got " + links);
    const int now = StoredVersions(tour.Store(), tour.Facts().document);
    if (now <= versions)
        throw StepFailed("the pages did not go back to the store");
    return "the pages went back as version " + std::to_string(now) + " and the opener got the export's link " +
           kDemoExportLink;
}

const Step kSteps[] = {
    {"round-trip", RoundTrip},
    {"reader-checks-in", ReaderChecksIn},
    {"check-out", CheckOut},
    {"ardo-menu", ArdoMenu},
    {"panels", Panels},
    {"entities", Entities},
    {"pdf-presets", PdfPresets},
    {"layer-tools", LayerTools},
    {"layer-undo", LayerUndo},
    {"autotag-region-edit", AutotagRegionEdit},
    {"annotation-note", AnnotationNote},
    {"content-panel", ContentPanel},
    {"content-tree-edit", ContentTreeEdit},
    {"content-place-node", ContentPlaceNode},
    {"content-tree-keys", ContentTreeKeys},
    {"content-boxes", ContentBoxes},
    {"copy-paste-ei", CopyPasteEi},
    {"insertion-points-strip", InsertionPointsStrip},
    {"content-query-parameters", ContentQueryParameters},
    {"dam-panel", DamPanel},
    {"update-images", UpdateImages},
    {"object-property-panel", ObjectPropertyPanel},
    {"dam-binary-menu", DamBinaryMenu},
    {"dam-import", DamImport},
    {"object-filter-save", ObjectFilterSave},
    {"object-filter-remove", ObjectFilterRemove},
    {"library-menu", LibraryMenu},
    {"library-delete", LibraryDelete},
    {"import-library", ImportLibrary},
    {"import-panel", ImportPanel},
    {"import-asset-images", ImportAssetImages},
    {"tool-info-and-template-box", ToolInfoAndTemplateBox},
    {"create-entity", CreateEntity},
    {"desktop-info", DesktopInfo},
    {"check-in-with-stages", CheckInWithStages},
    {"engine-request", EngineRequest},
    {"layout-service", LayoutService},
    {"engine-commands", EngineCommands},
    {"document-transfer", DocumentTransfer},
    {"shell-programs", ShellPrograms},
    {"desktop-client-typed", DesktopClientTyped},
    {"formula-panel", FormulaPanel},
    {"revision-and-open-export", RevisionAndOpenExport},
    {"template-preview", TemplatePreview},
    {"template-check-out", TemplateCheckOut},
    {"entity-menu", EntityMenu},
};

}  // namespace

int FreeLoopbackPort()
{
    const int s = socket(AF_INET, SOCK_STREAM, 0);
    if (s < 0)
        return -1;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    int port = -1;
    if (bind(s, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
        getsockname(s, reinterpret_cast<sockaddr*>(&address), &length) == 0)
        port = ntohs(address.sin_port);
    close(s);
    return port;
}

std::vector<std::string> TourStepNames()
{
    std::vector<std::string> names;
    for (const Step& step : kSteps)
        names.emplace_back(step.name);
    return names;
}

// The steps that fail for a fault being mended elsewhere, each with the
// fault; the test command's tour leaves them out until it is mended.
const std::vector<std::pair<std::string, std::string>>& PendingTourSteps()
{
    static const std::vector<std::pair<std::string, std::string>> kPendingSteps = {};
    return kPendingSteps;
}

bool RunDemoTour(const TourRun& run)
{
    std::unique_ptr<Tour> tour;
    try {
        tour = std::make_unique<Tour>(run);
    } catch (const std::exception& error) {
        run.say(std::string("tour: cannot start: ") + error.what());
        return false;
    }
    // A program of a step that ends early must not end the tour when a
    // line is typed to it.
    signal(SIGPIPE, SIG_IGN);
    fs::create_directories(run.out);
    // The pictures of an earlier tour go (their steps may have moved).
    for (const auto& entry : fs::directory_iterator(run.out)) {
        const std::string name = entry.path().filename().string();
        if (name.size() > 7 && std::isdigit(static_cast<unsigned char>(name[0])) &&
            std::isdigit(static_cast<unsigned char>(name[1])) && name[2] == '-' && entry.path().extension() == ".png")
            fs::remove(entry.path());
    }
    int number = 0;
    for (const Step& step : kSteps) {
        ++number;
        char prefix[8];
        std::snprintf(prefix, sizeof prefix, "%02d", number);
        const std::string label = std::string(prefix) + " " + step.name;
        if (!run.only.empty() && run.only.count(step.name) == 0)
            continue;
        bool pending = false;
        for (const auto& [name, why] : PendingTourSteps())
            if (name == step.name && run.skipPending) {
                run.say("tour: " + label + ": left out, pending: " + why);
                pending = true;
            }
        if (pending)
            continue;
        try {
            tour->BeginStep();
            const std::string checked = step.run(*tour);
            if (!tour->OpenWindows().empty())
                throw StepFailed("the window \"" + tour->OpenWindows().back() + "\" is still up");
            tour->Picture(std::string(prefix) + "-" + step.name + ".png");
            run.say("tour: " + label + ": " + checked);
        } catch (const std::exception& error) {
            try {
                tour->Picture(std::string(prefix) + "-" + step.name + ".png");
            } catch (const std::exception&) {
            }
            run.say("tour: stopped at step " + label + ": " + error.what());
            return false;
        }
    }
    run.say("tour: every step passed; the pictures are in " + run.out.string());
    return true;
}

}  // namespace ardodemo
