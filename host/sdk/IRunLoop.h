#pragma once

// The host's run loop, offered to plug-ins (interface on the session). A
// plug-in that runs a toolkit of its own hands the host the file
// descriptors its toolkit waits on; the host calls back on its main thread
// whenever one is readable, from whichever loop drives it (the windows' or
// the headless idle loop). Callbacks must not block.
//
// The plug-in's own modal windows (a dialog or an alert its toolkit runs in
// a loop of its own, a popup or a menu) are the front windows of the
// application while they are up: the plug-in tells the host which are up,
// so that the host's input (keys, clicks) and its pictures reach them.
// While the plug-in runs a modal loop of its own it calls ServeHost often
// (each pass of its loop), so the host's own windows, input and timers go
// on; the host's idle tasks wait until the loop ends.
//
// A plug-in that holds the main thread in a long wait of its own (a call to
// a peer, a download) calls ServeWhileBusy on each slice of its wait, so the
// host's windows are drawn and a request to quit is taken meanwhile, and
// ends the wait once IsQuitting answers true.

#include "IPMUnknown.h"
#include "PMString.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

inline constexpr PMIID IID_IRUNLOOP{0x7F0D10};
inline constexpr PMIID IID_IPLUGINPICTURES{0x7F0D12};

class IRunLoop : public IPMUnknown {
public:
    static constexpr PMIID kDefaultIID = IID_IRUNLOOP;
    using Callback = std::function<void(int fd)>;
    // Calls back while the descriptor is readable; watching it again
    // replaces the callback.
    virtual void WatchFd(int fd, Callback callback) = 0;
    // Stops watching; nothing for a descriptor not watched.
    virtual void UnwatchFd(int fd) = 0;

    // A window of the plug-in's toolkit: its native (X) window and title,
    // and an alert's buttons in their order (where each lies in the
    // window), so that the host's input can answer one as a click does.
    struct Area {
        int x = 0;
        int y = 0;
        int width = 0;
        int height = 0;
    };
    struct ModalWindow {
        uintptr_t window = 0;
        PMString title;
        std::vector<Area> buttons;
    };
    // The plug-in's modal windows now, the front one last; none when the
    // list is empty.
    virtual void SetModalWindows(const std::vector<ModalWindow>& windows) = 0;
    // From the plug-in's own modal loop: serves once, without waiting, what
    // the host has pending.
    virtual void ServeHost() = 0;

    // From a long wait on the main thread: serves once, without waiting,
    // what the host must go on doing meanwhile: its windows are drawn, its
    // progress bars follow, and a request to quit (the main window closed,
    // File > Quit, an interruption) is taken. Input to the windows, the
    // idle tasks and the plug-ins' own descriptors wait until the wait ends.
    virtual void ServeWhileBusy() = 0;
    // True once the application has been asked to quit: a wait in progress
    // ends as soon as it can. Any thread may ask.
    virtual bool IsQuitting() const = 0;
};

// Pictures of the plug-in's own dialogs for the host's screenshot
// (interface on the session). A plug-in adds a taker at start-up and takes
// it away at shutdown; the host's pictures call each taker with the folder,
// and the taker writes its PNG files there and answers their paths.
class IPluginPictures : public IPMUnknown {
public:
    static constexpr PMIID kDefaultIID = IID_IPLUGINPICTURES;
    using Taker = std::function<std::vector<std::string>(const std::string& folder)>;
    // Replaces the plug-in's taker (an empty one takes it away).
    virtual void SetTaker(const std::string& plugin, Taker taker) = 0;
    // Told when the host's pictures begin (true) and end (false). What the
    // host shows for them and takes away again (the panels it opens) is no
    // change of the user's: the plug-in keeps nothing of it meanwhile.
    using Watcher = std::function<void(bool taking)>;
    // Replaces the plug-in's watcher (an empty one takes it away).
    virtual void SetWatcher(const std::string& plugin, Watcher watcher) = 0;
};
