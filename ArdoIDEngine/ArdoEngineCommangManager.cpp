/*
 * Passes command pointers from request threads to the main thread under one mutex, first in first
 * out, until closing makes later pushes throw and answers whatever still waits.
 */
#include "ArdoEngineCommangManager.h"

#include "SoapCommand.h"
#include "SoapCommandEng.h"
#include "TwException.h"

ArdoEngineCommangManager& ArdoEngineCommangManager::GetInstance()
{
    static ArdoEngineCommangManager queue;
    return queue;
}

void ArdoEngineCommangManager::Push(SoapCommandEng* command)
{
    std::lock_guard<std::mutex> guard(fLock);
    if (fClosed)
        BOOST_THROW_EXCEPTION(TwSoapException(SCErrInternal, fClosedText));
    fCommands.push_back(command);
}

SoapCommandEng* ArdoEngineCommangManager::Pop()
{
    std::lock_guard<std::mutex> guard(fLock);
    if (fCommands.empty())
        return nullptr;
    SoapCommandEng* command = fCommands.front();
    fCommands.pop_front();
    return command;
}

void ArdoEngineCommangManager::Close(const std::wstring& text)
{
    {
        // A scope of its own, because Pop locks the same non-recursive mutex; with the flag set
        // first, no push can land behind the drain.
        std::lock_guard<std::mutex> guard(fLock);
        fClosed = true;
        fClosedText = text;
    }
    while (SoapCommandEng* command = Pop()) {
        command->GetCommand()->SetError(SCErrInternal, text);
        command->SignalDone();
    }
}
