#pragma once

// The host's progress bars for long operations: a task bar for an operation
// of a known number of steps and a range bar for a loop over items. At most
// one of each is open. Texts are shown exactly as given (never translated).
// Called on the host's main thread only.

#include <cstdint>
#include <memory>
#include <string>

class TaskProgressBar;
class RangeProgressBar;

class TwProgressManager {
public:
    TwProgressManager();
    virtual ~TwProgressManager();
    TwProgressManager(const TwProgressManager&) = delete;
    TwProgressManager& operator=(const TwProgressManager&) = delete;

    // Closes any open bars, then opens a task bar of `taskCount` steps.
    static void BeginTasks(const std::wstring& title, int32_t taskCount, bool showImmediately = true,
                           bool cancellable = false);
    // Advances the task bar by one step.
    static void NextTask();
    static void SetTaskStatus(const std::wstring& text);
    // Closes the range bar and the task bar.
    static void EndTasks();

    // Replaces any open range bar by one from `minimum` to `maximum` that
    // reads "(minimum/maximum) title".
    static void BeginRange(const std::wstring& title, int32_t minimum, int32_t maximum);
    // Moves the range bar and makes it read "(position/maximum) title". The
    // position is kept even without an open bar.
    static void SetRangePosition(int32_t position);
    // Makes the range bar read `text` itself.
    static void SetRangeText(const std::wstring& text);
    static void EndRange();

private:
    static TwProgressManager& Instance();
    // "(position/maximum) title" for the current range.
    static std::wstring GetRangeText();

    std::unique_ptr<TaskProgressBar> fTaskBar;
    std::unique_ptr<RangeProgressBar> fRangeBar;
    std::wstring fRangeTitle;
    int32_t fRangeMaximum = 0;
    int32_t fRangePosition = 0;
};
