/*
 * Opens, moves and closes the host's progress bars through static methods that share one instance.
 * The range bar is the inner level: beginning or ending tasks closes it before the task bar, while
 * beginning or ending a range leaves the task bar alone. The range's title, maximum and position
 * are kept beside the bar, so its text can be rebuilt on each move.
 */
#include "TwProgressManager.h"

#include "HostProgress.h"

namespace {

// The one instance, built at load and destroyed at unload (closing any bar
// still open).
TwProgressManager gProgressManager;

PMString Untranslated(const std::wstring& text) { return PMString(text, PMString::kDontTranslateDuringCall); }

}  // namespace

TwProgressManager::TwProgressManager() = default;
// Defaulted here rather than in the header because the unique_ptr members need the complete bar
// classes to delete them.
TwProgressManager::~TwProgressManager() = default;

TwProgressManager& TwProgressManager::Instance() { return gProgressManager; }

void TwProgressManager::BeginTasks(const std::wstring& title, int32_t taskCount, bool showImmediately,
                                   bool cancellable)
{
    auto& self = Instance();
    self.fRangeBar.reset();
    // Closed before the new bar is made: the assignment alone would destroy the old bar only after
    // the new one had opened.
    self.fTaskBar.reset();
    self.fTaskBar = std::make_unique<TaskProgressBar>(Untranslated(title), taskCount, true, cancellable, nullptr,
                                                      showImmediately);
}

void TwProgressManager::NextTask()
{
    auto& self = Instance();
    if (self.fTaskBar)
        self.fTaskBar->DoTask(Untranslated(L""), 1);
}

void TwProgressManager::SetTaskStatus(const std::wstring& text)
{
    auto& self = Instance();
    if (self.fTaskBar)
        self.fTaskBar->SetTaskStatus(Untranslated(text));
}

void TwProgressManager::EndTasks()
{
    auto& self = Instance();
    self.fRangeBar.reset();
    self.fTaskBar.reset();
}

std::wstring TwProgressManager::GetRangeText()
{
    const auto& self = Instance();
    // Position 3 of maximum 10 with the title "Pages" reads "(3/10) Pages"; the minimum is not
    // shown.
    return L"(" + std::to_wstring(self.fRangePosition) + L"/" + std::to_wstring(self.fRangeMaximum) + L") "
           + self.fRangeTitle;
}

void TwProgressManager::BeginRange(const std::wstring& title, int32_t minimum, int32_t maximum)
{
    auto& self = Instance();
    self.fRangeBar.reset();
    // These three are set before the bar is made, because GetRangeText builds its first text from
    // them.
    self.fRangeTitle = title;
    self.fRangeMaximum = maximum;
    self.fRangePosition = minimum;
    self.fRangeBar = std::make_unique<RangeProgressBar>(Untranslated(GetRangeText()), minimum, maximum, true, false,
                                                        nullptr, true, nullptr);
}

void TwProgressManager::SetRangePosition(int32_t position)
{
    auto& self = Instance();
    self.fRangePosition = position;
    if (self.fRangeBar) {
        self.fRangeBar->SetTaskText(Untranslated(GetRangeText()), true);
        self.fRangeBar->SetPosition(position);
    }
}

void TwProgressManager::SetRangeText(const std::wstring& text)
{
    auto& self = Instance();
    if (self.fRangeBar)
        self.fRangeBar->SetTaskText(Untranslated(text), true);
}

void TwProgressManager::EndRange() { Instance().fRangeBar.reset(); }
