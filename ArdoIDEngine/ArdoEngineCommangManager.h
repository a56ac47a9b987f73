#pragma once

// The engine command queue: request threads append the commands they made,
// the engine idle task takes the oldest on the main thread. The queue does
// not own the commands (each belongs to the thread that waits for it).

#include <deque>
#include <mutex>
#include <string>

class SoapCommandEng;

class ArdoEngineCommangManager {
public:
    static ArdoEngineCommangManager& GetInstance();
    virtual ~ArdoEngineCommangManager() = default;

    // TwSoapException 36 once the queue is closed.
    void Push(SoapCommandEng* command);
    // The oldest command, taken out of the queue; null when it is empty.
    SoapCommandEng* Pop();
    // At shutdown, once no idle pass runs any more: every queued command is
    // answered with the internal error and the text and its thread woken,
    // and the queue takes no more commands.
    void Close(const std::wstring& text);

private:
    std::mutex fLock;
    std::deque<SoapCommandEng*> fCommands;
    bool fClosed = false;
    std::wstring fClosedText;
};
