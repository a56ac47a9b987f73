#pragma once

// The host's progress bars. Creating a bar opens it, deleting it closes it.
// A task bar counts the steps of an operation; a range bar follows a loop
// from a minimum to a maximum position.
//
// This host shows its bars as one progress line on a terminal stream when the
// shell asks for it (HostProgressSetDisplay), in a window of the windowed
// shell (HostProgressSetListener), and keeps a log of every call made on a
// bar (HostProgressLog), which tests read. A bar opened while a
// SuppressProgressBarDisplay lives is logged but not shown.

#include "PMString.h"

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

// The bars of this host take no control delegate and no range callback; the
// types exist so that callers can pass null for them.
class IProgressBarControl;
class IRangeProgressCallback;

class BaseProgressBar {
public:
    virtual ~BaseProgressBar();
    BaseProgressBar(const BaseProgressBar&) = delete;
    BaseProgressBar& operator=(const BaseProgressBar&) = delete;

    // Moves the bar, clamped to its range.
    void SetPosition(int32_t position);
    int32_t GetPosition() const { return fPosition; }
    int32_t GetMinimum() const { return fMinimum; }
    int32_t GetMaximum() const { return fMaximum; }

    // The title (task bar) or the task text (range bar) and the status text.
    const PMString& GetTitle() const { return fTitle; }
    const PMString& GetText() const { return fText; }

    // The bar's part of the progress line.
    virtual std::wstring Describe() const = 0;
    // False for a bar opened while the display was suppressed.
    bool IsDisplayed() const { return fDisplayed; }

protected:
    BaseProgressBar(const char* kind, const PMString& title, int32_t minimum, int32_t maximum);

    // Logs a call and redraws the progress line.
    void Record(const std::string& call, const PMString* text = nullptr, const std::string& detail = {}) const;
    // Logs the closing and takes the bar off the line; each derived bar's
    // destructor calls it while the bar is still whole.
    void Close();

    const char* fKind;
    PMString fTitle;
    PMString fText;
    int32_t fMinimum;
    int32_t fMaximum;
    int32_t fPosition;
    bool fDisplayed;
};

class TaskProgressBar : public BaseProgressBar {
public:
    // `taskCount` steps; the bar starts at 0 of them.
    TaskProgressBar(const PMString& title, int32_t taskCount, bool visible = true, bool cancellable = false,
                    IProgressBarControl* control = nullptr, bool showImmediately = true);
    ~TaskProgressBar() override;

    // Advances by `taskCount` steps; `taskName` names the step now running.
    void DoTask(const PMString& taskName, int32_t taskCount = 1);
    void SetTaskStatus(const PMString& status);

    std::wstring Describe() const override;
};

class RangeProgressBar : public BaseProgressBar {
public:
    // The bar starts at `minimum` showing `text`.
    RangeProgressBar(const PMString& text, int32_t minimum, int32_t maximum, bool visible = true,
                     bool cancellable = false, IProgressBarControl* control = nullptr, bool showImmediately = true,
                     IRangeProgressCallback* callback = nullptr);
    ~RangeProgressBar() override;

    void SetTaskText(const PMString& text, bool redraw = true);

    std::wstring Describe() const override;
};

// Every call made on a bar, in order, as UTF-8 lines: the bar's kind, the
// call and its arguments, for example
//   RangeProgressBar open "(1/5) Descargando" 1..5 untranslated
//   RangeProgressBar SetPosition 3
//   TaskProgressBar close
std::vector<std::string> HostProgressLog();
void HostProgressClearLog();

// The bars open now, oldest first.
std::vector<const BaseProgressBar*> HostOpenProgressBars();

// Shows the progress line on `stream` after every change (null: nowhere, the
// default). On a terminal the line is redrawn in place.
void HostProgressSetDisplay(std::FILE* stream);

// Called after every change of the open bars, on the thread that made it
// (null: nobody).
void HostProgressSetListener(void (*listener)());
