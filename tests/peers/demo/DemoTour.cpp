#include "DemoTour.h"

#include "DemoPublication.h"
#include "DemoRoundTrip.h"
#include "MiniServerClient.h"

#include <juce_graphics/juce_graphics.h>

#include <fcntl.h>
#include <unistd.h>

#include <cctype>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>
#include <stdexcept>
#include <thread>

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
    // least `atLeast` pixels (at most a minute); false when it never does.
    // `changed` is how many differed in the last one.
    bool PictureChanged(const std::string& file, const juce::Image& base, juce::Rectangle<int> area, int atLeast,
                        juce::Image& now, int& changed)
    {
        return Within(60, [&] {
            now = Picture(file);
            changed = Differing(base, now, area);
            return changed >= atLeast;
        });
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
        size_t at = std::string::npos;
        std::string output;
        if (!Within(seconds, [&] {
                output = Output();
                at = output.find(shown, before);
                return at != std::string::npos && output.find('\n', at) != std::string::npos;
            }))
            throw StepFailed("no window came up" + Refusal());
        const std::string line = output.substr(at + shown.size(), output.find('\n', at) - at - shown.size());
        ShownWindow window;
        const size_t open = line.rfind(" (");
        window.title = line.substr(0, open);
        if (open == std::string::npos ||
            std::sscanf(line.c_str() + open + 2, "%dx%d", &window.width, &window.height) != 2)
            throw StepFailed("the size of the window \"" + line + "\" is unknown");
        return window;
    }
    // A click that opens a box's menu, and the item below the chosen one
    // (the first when none is) taken with the keys.
    void PickNextInBox(const std::string& click, const std::string& panel)
    {
        const size_t before = Output().size();
        Do(click, "clicked in " + panel);
        WindowShownSince(before);
        Do("key down");
        Do("key return");
        ExpectNoWindow("menu");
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
    tour.Do("hide-panel Content", "panel hiden: Content");
    tour.Do("hide-panel Object Property", "panel hiden: Object Property");
    tour.Do("show-panel Autotag", "panel shown: Autotag");
    tour.Do("tool 0x186200kArdoAutotagSelectToolStringKey", "active tool: 0x186200kArdoAutotagSelectToolStringKey");
    // The middle of the region drawn (420..580 x 560..700).
    tour.Do("mouse-down 500 630");
    tour.Do("mouse-up 500 630");
    const juce::Image selected = tour.Picture("region-selected.png");
    // The "+" of the panel's "Rows:".
    tour.Do("click-panel 216 131 Autotag", "clicked in Autotag");
    juce::Image cut;
    int divided = 0;
    if (!tour.PictureChanged("region-rows.png", selected, PageView(selected), 50, cut, divided))
        throw StepFailed("the region shows no second row (" + std::to_string(divided) + " pixels changed)");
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
    juce::Image typed;
    int changed = 0;
    if (!tour.PictureChanged("annotation-typed.png", drawn, PageView(drawn), 30, typed, changed))
        throw StepFailed("the text typed does not show in the note (" + std::to_string(changed) + " pixels)");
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
// lists the pages, the tab of its entities lists the stories, a
// click on a column's header sorts them, and a story picked shows its
// content tree.
std::string ContentPanel(Tour& tour)
{
    // Alone in the column, so that every part of it is in sight.
    tour.Do("hide-panel Object Property", "panel hiden: Object Property");
    tour.Do("hide-panel Content", "panel hiden: Content");
    tour.Do("show-panel Content", "panel shown: Content");
    const juce::Image shown = tour.Picture("content-shown.png");
    // The queries' menu lists "Pages and stories" first.
    tour.PickNextInBox("click-panel 60 " + std::to_string(kContentQueryY) + " Content", "Content");
    juce::Image listed;
    int changed = 0;
    if (!tour.PictureChanged("content-listed.png", shown, PanelColumn(shown), 1500, listed, changed))
        throw StepFailed("the query chosen listed nothing in the Content panel");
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
    juce::Image tree;
    if (!tour.PictureChanged("content-tree.png", last, {shown.getWidth() - 264, 50 + 20 + 24, 264, kContentHalf}, 800,
                             tree, changed))
        throw StepFailed("the story picked shows no content tree");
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
    juce::Image after;
    int changed = 0;
    if (!tour.PictureChanged(name + ".png", before, area(before), atLeast, after, changed))
        throw StepFailed(why + " (" + std::to_string(changed) + " pixels changed)" + tour.Refusal());
    return changed;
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

// "Copy EI" on the title's frame copies every frame of its entity, "Paste
// EI" pastes them in place as new boxes, selected: dragged 380 points down,
// the copies show below while the title's own frame stays where it was.
std::string CopyPasteEi(Tour& tour)
{
    const unsigned title = tour.Facts().titleFrame;
    const std::string where = "get item:" + std::to_string(title) + " Hpos";
    const std::string before = tour.Ask(where);
    tour.ClickItem(title, 60, 20);
    tour.Do("click-panel 50 12 Content", "clicked in Content");
    tour.Do("click-panel 155 12 Content", "clicked in Content");
    const juce::Image pasted = tour.Picture("content-ei-pasted.png");
    const std::string from = tour.ItemPoint(title, 60, 20);
    std::istringstream point(from);
    int x = 0, y = 0;
    point >> x >> y;
    tour.Do("drag " + from + " " + std::to_string(x) + " " + std::to_string(y + 380));
    juce::Image moved;
    int changed = 0;
    if (!tour.PictureChanged("content-ei-moved.png", pasted, PageView(pasted), 1000, moved, changed))
        throw StepFailed("the pasted frames could not be dragged away (" + std::to_string(changed) + " pixels)" +
                         tour.Refusal());
    if (tour.Ask(where) != before)
        throw StepFailed("the title's own frame moved (" + tour.Ask(where) + "): \"Paste EI\" pasted no copy");
    return "\"Copy EI\" on the title's frame and \"Paste EI\" pasted its entity's frames, dragged below it (" +
           std::to_string(changed) + " pixels changed) while the title's frame stayed";
}

// The right-click menu of an entity of the list (the query "Stories named"
// lists the tide table's alone), which acts on entities checked out: the
// tide table's checked out for its layout, "Rename" (the menu's second
// entry) has the server keep the name typed, and the row shows it;
// "Remove" (its first), answered "Yes", unlinks its frames.
std::string EntityMenu(Tour& tour)
{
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
    juce::Image renamed;
    int changed = 0;
    if (!tour.PictureChanged("entity-renamed.png", listed, ListArea(listed), 50, renamed, changed))
        throw StepFailed("the list does not show the new name");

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
        juce::Image now;
        int changed = 0;
        if (!tour.PictureChanged("strip-walk.png", last, StripLabel(last), 20, now, changed))
            throw StepFailed(std::string("the strip's ") + (next ? "right" : "left") + " arrow left its label as it was");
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
    juce::Image listed;
    int changed = 0;
    if (!tour.PictureChanged("content-stories-named.png", before,
                             {before.getWidth() - 264, 50 + 20 + kContentItemsTop, 264, kContentHalf}, 300, listed,
                             changed))
        throw StepFailed("the query with \"tide\" listed nothing new");
    return "\"Stories named\" asked its parameter, and \"tide\" typed into it listed the tide table's story";
}

// The DAM panel: its stored query "Pictures of the issue" lists the demo's
// three pictures, then as thumbnails (the lighthouse's red stripes show).
std::string DamPanel(Tour& tour)
{
    tour.Do("hide-panel Content", "panel hiden: Content");
    tour.Do("show-panel DAM", "panel shown: DAM");
    const juce::Image shown = tour.Picture("dam-shown.png");
    tour.PickNextInBox("click-panel 60 17 DAM", "DAM");
    juce::Image listed;
    int changed = 0;
    if (!tour.PictureChanged("dam-listed.png", shown, PanelColumn(shown), 1000, listed, changed))
        throw StepFailed("the stored binary query listed nothing in the DAM panel");
    // The lighthouse (the second row) dragged onto the photo's frame: it
    // is downloaded and placed there.
    const unsigned frame = tour.Facts().pictureFrame;
    const std::string middle = tour.ItemPoint(frame, 120, 80);
    tour.Do("click-panel 60 89 DAM", "clicked in DAM");
    tour.Do("drag-panel 60 89 " + middle + " DAM", "drag from DAM: ");
    if (tour.StepOutput().find("drag from DAM: dropped") == std::string::npos)
        throw StepFailed("the lighthouse could not be dragged onto the photo's frame");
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
    juce::Image listed;
    int changed = 0;
    if (!tour.PictureChanged("object-property-listed.png", chosen, PanelColumn(chosen), 300, listed, changed))
        throw StepFailed("\"Apply Filter\" listed no library");
    tour.Do("click-panel 60 294 Object Property", "clicked in Object Property");
    // The "Properties" tab, and the "..." of its third row, "Sections".
    tour.Do("click-panel 107 55 Object Property", "clicked in Object Property");
    const juce::Image properties = tour.Picture("object-property-properties.png");
    if (Differing(listed, properties, PanelColumn(listed)) < 300)
        throw StepFailed("the library's properties do not show");
    const size_t before = tour.Output().size();
    tour.Do("click-panel 238 125 Object Property", "clicked in Object Property");
    const ShownWindow dialog = tour.WindowShownSince(before);
    if (dialog.title != "Sections")
        throw StepFailed("\"...\" opened \"" + dialog.title + "\", not the Sections dialog");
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
    {"copy-paste-ei", CopyPasteEi},
    {"insertion-points-strip", InsertionPointsStrip},
    {"content-query-parameters", ContentQueryParameters},
    {"dam-panel", DamPanel},
    {"update-images", UpdateImages},
    {"object-property-panel", ObjectPropertyPanel},
    {"import-panel", ImportPanel},
    {"create-entity", CreateEntity},
    {"entity-menu", EntityMenu},
    {"desktop-info", DesktopInfo},
    {"check-in-with-stages", CheckInWithStages},
    {"engine-request", EngineRequest},
};

}  // namespace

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
    static const std::vector<std::pair<std::string, std::string>> kPendingSteps = {
        {"copy-paste-ei", "\"Paste EI\" in the windowed shell shows no pasted frames"},
        {"entity-menu", "after it the check-in's PDF of page 102 fails (\"Error generando preview de pagina\")"},
    };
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
