/*
 * Logs the calls made on progress bars, draws the open bars on an optional stream and notifies an
 * optional listener. A call updates the bar's own fields, then Record logs it and redraws the line
 * from the open list under one lock, and calls the listener once the lock is released. The base
 * constructor only lists the bar; the derived constructor records the opening, and the derived
 * destructor closes it.
 */
#include "HostProgress.h"

#include "IPDFExport.h"

#include <unistd.h>

#include <algorithm>
#include <mutex>

namespace {

// The bars' shared state. Bars belong to the main thread, but tests may read
// the log from anywhere, so it is kept under a lock.
struct ProgressState {
    std::mutex mutex;
    std::vector<std::string> log;
    // In the order of opening. The pointers are not owned: a bar takes itself off in Close or in
    // its base destructor.
    std::vector<const BaseProgressBar*> open;
    std::FILE* display = nullptr;
    void (*listener)() = nullptr;
    bool lineShown = false;  // a terminal line is waiting to be finished
};

// Never destroyed: a plug-in's static object may close its bars at exit,
// after this library's statics would be gone.
ProgressState& State()
{
    static ProgressState* const state = new ProgressState;
    return *state;
}

// Save becomes "Save" with its quotes, followed by the word untranslated when the string is not
// marked translatable.
std::string Quoted(const PMString& text)
{
    std::string quoted = "\"" + text.GetUTF8String() + "\"";
    if (!text.GetTranslatable())
        quoted += " untranslated";
    return quoted;
}

// Draws the progress line of the open bars; called under the lock.
void ShowLine(ProgressState& state)
{
    if (state.display == nullptr)
        return;
    std::wstring line;
    for (const BaseProgressBar* bar : state.open) {
        if (!bar->IsDisplayed())
            continue;
        if (!line.empty())
            line += L" | ";
        line += bar->Describe();
    }
    // A terminal gets one line that is rewritten; a file or pipe gets a new line for each recorded
    // call, and nothing when no displayed bar is open.
    const bool terminal = isatty(fileno(state.display)) != 0;
    if (terminal) {
        // Redraw in place; a newline once every bar has closed.
        if (line.empty()) {
            // Ends the line only if one was drawn, so that closing a bar that is not displayed
            // prints no blank line.
            if (state.lineShown)
                std::fputs("\r\033[K\n", state.display);
            state.lineShown = false;
        } else {
            // Returns to the left edge and erases to the end, so a shorter text leaves nothing of
            // a longer one.
            std::fprintf(state.display, "\r\033[K%s", HostUTF8FromWide(line).c_str());
            state.lineShown = true;
        }
    } else if (!line.empty()) {
        std::fprintf(state.display, "%s\n", HostUTF8FromWide(line).c_str());
    }
    // The terminal line has no newline, so it could otherwise sit in the stream's buffer.
    std::fflush(state.display);
}

}  // namespace

// A maximum below the minimum is raised to it, because std::clamp needs an ordered range. Whether
// the bar is displayed is settled here for its whole life. Nothing is drawn yet, since Describe
// needs the derived part.
BaseProgressBar::BaseProgressBar(const char* kind, const PMString& title, int32_t minimum, int32_t maximum)
    : fKind(kind), fTitle(title), fMinimum(minimum), fMaximum(std::max(minimum, maximum)), fPosition(minimum),
      fDisplayed(!SuppressProgressBarDisplay::IsSuppressed())
{
    auto& state = State();
    std::lock_guard<std::mutex> lock(state.mutex);
    state.open.push_back(this);
}

BaseProgressBar::~BaseProgressBar()
{
    auto& state = State();
    std::lock_guard<std::mutex> lock(state.mutex);
    // Finds nothing after a normal Close. It matters when a derived constructor throws, as then
    // only this destructor runs and the list would keep a dangling pointer.
    std::erase(state.open, this);
}

void BaseProgressBar::Close()
{
    auto& state = State();
    void (*listener)() = nullptr;
    {
        std::lock_guard<std::mutex> lock(state.mutex);
        state.log.push_back(std::string(fKind) + " close");
        // Off the list before the redraw, so the line no longer shows this bar.
        std::erase(state.open, this);
        ShowLine(state);
        listener = state.listener;
    }
    if (listener != nullptr)
        listener();
}

// The fields must be up to date before the call, because the redraw reads them through Describe.
void BaseProgressBar::Record(const std::string& call, const PMString* text, const std::string& detail) const
{
    std::string line = std::string(fKind) + " " + call;
    if (text != nullptr)
        line += " " + Quoted(*text);
    if (!detail.empty())
        line += " " + detail;

    auto& state = State();
    void (*listener)() = nullptr;
    {
        std::lock_guard<std::mutex> lock(state.mutex);
        state.log.push_back(std::move(line));
        ShowLine(state);
        // Copied under the lock but called after it, so the listener can read the log or the open
        // bars without blocking on a mutex its own thread holds.
        listener = state.listener;
    }
    if (listener != nullptr)
        listener();
}

void BaseProgressBar::SetPosition(int32_t position)
{
    // The bar keeps the clamped value while the log shows the one asked for: with a range of 0 to
    // 10, 15 leaves the bar at 10 and logs SetPosition 15.
    fPosition = std::clamp(position, fMinimum, fMaximum);
    Record("SetPosition", nullptr, std::to_string(position));
}

TaskProgressBar::TaskProgressBar(const PMString& title, int32_t taskCount, bool /*visible*/, bool /*cancellable*/,
                                 IProgressBarControl* /*control*/, bool /*showImmediately*/)
    : BaseProgressBar("TaskProgressBar", title, 0, taskCount)
{
    Record("open", &fTitle, "tasks " + std::to_string(taskCount));
}

TaskProgressBar::~TaskProgressBar() { Close(); }

void TaskProgressBar::DoTask(const PMString& taskName, int32_t taskCount)
{
    // Adds to the position, unlike SetPosition: 8 and 5 more of 10 tasks stops at 10.
    fPosition = std::clamp(fPosition + taskCount, fMinimum, fMaximum);
    // An empty name keeps the previous text on display, though the log shows the empty name.
    // SetTaskStatus, by contrast, clears the text when given an empty one.
    if (!taskName.IsEmpty())
        fText = taskName;
    Record("DoTask", &taskName, std::to_string(taskCount));
}

void TaskProgressBar::SetTaskStatus(const PMString& status)
{
    fText = status;
    Record("SetTaskStatus", &status);
}

// Gives, for example, Export (2/5): Page 3, or just Export (2/5) without a text.
std::wstring TaskProgressBar::Describe() const
{
    std::wstring text = fTitle.GetWideString() + L" (" + std::to_wstring(fPosition) + L"/" + std::to_wstring(fMaximum)
                        + L")";
    if (!fText.IsEmpty())
        text += L": " + fText.GetWideString();
    return text;
}

RangeProgressBar::RangeProgressBar(const PMString& text, int32_t minimum, int32_t maximum, bool /*visible*/,
                                   bool /*cancellable*/, IProgressBarControl* /*control*/, bool /*showImmediately*/,
                                   IRangeProgressCallback* /*callback*/)
    : BaseProgressBar("RangeProgressBar", text, minimum, maximum)
{
    fText = text;
    Record("open", &fText, std::to_string(minimum) + ".." + std::to_string(maximum));
}

RangeProgressBar::~RangeProgressBar() { Close(); }

void RangeProgressBar::SetTaskText(const PMString& text, bool /*redraw*/)
{
    fText = text;
    Record("SetTaskText", &text);
}

// Gives, for example, Pages [3 of 1..10]. The text replaces the title here, so SetTaskText changes
// the whole label.
std::wstring RangeProgressBar::Describe() const
{
    return fText.GetWideString() + L" [" + std::to_wstring(fPosition) + L" of " + std::to_wstring(fMinimum) + L".."
           + std::to_wstring(fMaximum) + L"]";
}

std::vector<std::string> HostProgressLog()
{
    auto& state = State();
    std::lock_guard<std::mutex> lock(state.mutex);
    return state.log;
}

void HostProgressClearLog()
{
    auto& state = State();
    std::lock_guard<std::mutex> lock(state.mutex);
    state.log.clear();
}

// The list is a copy, but its pointers are good only while the bars themselves live.
std::vector<const BaseProgressBar*> HostOpenProgressBars()
{
    auto& state = State();
    std::lock_guard<std::mutex> lock(state.mutex);
    return state.open;
}

void HostProgressSetDisplay(std::FILE* stream)
{
    auto& state = State();
    std::lock_guard<std::mutex> lock(state.mutex);
    state.display = stream;
    // A new stream has no unfinished line to end. Nothing is drawn until the next recorded call,
    // and the stream must stay open until it is replaced here.
    state.lineShown = false;
}

void HostProgressSetListener(void (*listener)())
{
    auto& state = State();
    std::lock_guard<std::mutex> lock(state.mutex);
    state.listener = listener;
}
