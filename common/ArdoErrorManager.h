#pragma once

// The one place through which the plug-ins tell the user about failed server
// work. It composes a message from an error code and a detail text, turns
// the fault of a failed SOAP exchange into text (reported as code 7) and
// reports the error list of a server command's reply.
//
// How a report reaches the user depends on the plug-in: ArdoUI installs a
// presenter (the error dialog, shown on the message thread); ArdoModel, which
// shows nothing, writes each report as one error record to its log. Without
// a presenter a report is logged the same way, so none is lost.

#include "ArdoErrorInfo.h"

#include <string>
#include <vector>

struct soap;

// Shows one composed report: the code, the message (already composed by
// GetErrorText) and the reply's information entries. Called on the thread
// that reports; must not block other threads than the message thread.
// Returns false when it cannot show anything; the report is then logged.
using ArdoErrorPresenter = bool (*)(int code, const std::wstring& message, const std::vector<ArdoErrorInfo>& entries);

class ArdoErrorManager {
public:
    // The process-wide instance, created on first use; never null.
    static ArdoErrorManager* GetInstance();

    // Installs the presenter of this plug-in (null removes it). ArdoModel
    // never uses one: its reports always go to the log.
    static void SetPresenter(ArdoErrorPresenter presenter);
    static ArdoErrorPresenter GetPresenter();

    virtual ~ArdoErrorManager();

    // The translated text of the code (1..68), a line feed and the detail;
    // the detail alone for a code without a text; the text alone for an
    // empty detail.
    std::wstring GetErrorText(int code, const std::wstring& detail) const;

    // Composes the message of the code and `text` and shows it with the
    // entries (in ArdoModel: logs it).
    void ReportError(int code, const std::wstring& text, const std::vector<ArdoErrorInfo>& entries);

    // Reports the current fault of a failed SOAP exchange as code 7; nothing
    // when the context holds no error. A null or uninitialised context is
    // itself reported.
    void ReportSoapFault(struct soap* soap);
    void ReportSoapFaultWithInfo(struct soap* soap, const std::wstring& additional);

    // Reports the error of a server command's reply with the reply's info
    // pairs as entries, when the reply carries an error. `Command` is the
    // server command (SoapCommand) or anything with its reply accessors.
    template <class Command>
    void ReportCommandError(Command* command);

private:
    ArdoErrorManager() = default;
    void LogReport(int code, const std::wstring& message, const std::vector<ArdoErrorInfo>& entries) const;
};

template <class Command>
void ArdoErrorManager::ReportCommandError(Command* command)
{
    if (command == nullptr || !command->HasError())
        return;
    std::vector<ArdoErrorInfo> entries;
    const int count = command->GetInfoCount();
    for (int i = 0; i < count; ++i)
        entries.emplace_back(command->GetInfoCode(i), command->GetInfoText(i));
    ReportError(command->GetErrorCode(), command->GetErrorMessage(), entries);
}
