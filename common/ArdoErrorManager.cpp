/*
 * Turns an error code or a gSOAP fault into one translated message and passes it to the presenter,
 * or writes it to the log when the plug-in is the Model kind, no presenter is set or the presenter
 * answers false. A fault is first described as text and then takes the same way through
 * ReportError. The presenter is kept in an atomic of its own, apart from the instance.
 */
#include "ArdoErrorManager.h"

#include "ArdoErrorTexts.h"
#include "ArdoLog.h"
#include "ArdoPluginKind.h"
#include "TwException.h"
#include "TwTranslate.h"
#include "TwUTF8Conv.h"

#include <stdsoap2.h>

#include <boost/format.hpp>
#include <boost/thread/once.hpp>

#include <atomic>
#include <memory>

namespace {

// Narrow fault texts arrive in the server's code page.
constexpr int kFaultTextMode = 4;  // WINDOWS-1252

std::atomic<ArdoErrorPresenter> gPresenter{nullptr};

std::wstring FaultText(const char* text, const wchar_t* absent)
{
    if (text == nullptr)
        return absent != nullptr ? TwTranslate(absent) : std::wstring();
    return TwUTF8Conv::Wide(text, kFaultTextMode);
}

// gSOAP hands out the address of a fault field; both that address and the field may be null.
const char* SlotValue(const char** slot) { return slot != nullptr ? *slot : nullptr; }

// The three-line description of the context's fault. The format is a
// translatable text; a translation that does not take the six values falls
// back to the English format.
std::wstring DescribeFault(struct soap* soap)
{
    const char* code = SlotValue(soap_faultcode(soap));
    if (code == nullptr) {
        // A context can carry an error number with no fault filled in yet. soap_set_fault derives
        // the fault from that number, reason included, so it runs before the other fields are
        // read.
        soap_set_fault(soap);
        code = SlotValue(soap_faultcode(soap));
    }
    // Subcodes exist only in SOAP 1.2; otherwise the text says there is none.
    const char* subcode = soap->version == 2 ? SlotValue(soap_faultsubcode(soap)) : nullptr;
    const char* reason = SlotValue(soap_faultstring(soap));
    const char* detail = SlotValue(soap_faultdetail(soap));

    const std::wstring codeText = FaultText(code, nullptr);
    const std::wstring subcodeText = FaultText(subcode, L"no subcode");
    const std::wstring reasonText = FaultText(reason, L"[no reason]");
    const std::wstring detailText = FaultText(detail, L"[no detail]");

    std::wstring head;
    int number = 0;
    // Version 2 gives "SOAP 1." and 2, read as "SOAP 1.2 fault". With version 0 the error number
    // stands in, so error 404 reads "Error 404 fault" when untranslated.
    if (soap->version != 0) {
        head = L"SOAP 1.";
        number = soap->version;
    } else {
        head = TwTranslate(L"Error ");
        number = soap->error;
    }

    static const wchar_t* const kFormat = L"%s%d fault: %s [%s]\n\"%s\"\nDetail: %s\n";
    const std::wstring translated = TwTranslate(kFormat);
    for (const std::wstring& format : {translated, std::wstring(kFormat)}) {
        try {
            return (boost::wformat(format) % head % number % codeText % subcodeText % reasonText % detailText).str();
        } catch (const boost::io::format_error&) {
            ARDO_LOG(error) << L"Unusable fault text format: " << format;
        }
    }
    return std::wstring();
}

}  // namespace

namespace {
std::unique_ptr<ArdoErrorManager> gInstance;
boost::once_flag gInstanceOnce = BOOST_ONCE_INIT;
}  // namespace

ArdoErrorManager* ArdoErrorManager::GetInstance()
{
    boost::call_once(gInstanceOnce, [] { gInstance.reset(new ArdoErrorManager()); });
    return gInstance.get();
}

void ArdoErrorManager::SetPresenter(ArdoErrorPresenter presenter) { gPresenter.store(presenter); }

ArdoErrorPresenter ArdoErrorManager::GetPresenter() { return gPresenter.load(); }

ArdoErrorManager::~ArdoErrorManager() = default;

std::wstring ArdoErrorManager::GetErrorText(int code, const std::wstring& detail) const
{
    std::wstring text;
    // Code 0, negative codes and codes past the table add no text, so the result is the detail
    // alone.
    if (code >= 1 && code < kArdoErrorTextCount) {
        text = TwTranslate(ArdoErrorTexts[code].c_str());
        // Codes without a text of their own give the detail alone.
        if (!text.empty() && !detail.empty())
            text += L'\n';
    }
    text += detail;
    return text;
}

void ArdoErrorManager::ReportError(int code, const std::wstring& text, const std::vector<ArdoErrorInfo>& entries)
{
    const std::wstring message = GetErrorText(code, text);
    const ArdoErrorPresenter presenter = gPresenter.load();
    // The pointer was loaded once, so the null test and the call use the same presenter even if
    // another is set meanwhile. The Model kind never asks it.
    if (ArdoGetPluginKind() == ArdoPluginKind::Model || presenter == nullptr || !presenter(code, message, entries))
        LogReport(code, message, entries);
}

void ArdoErrorManager::LogReport(int /*code*/, const std::wstring& message,
                                 const std::vector<ArdoErrorInfo>& entries) const
{
    std::wstring record = TwTranslate(L"Error: ") + message;
    for (const ArdoErrorInfo& entry : entries)
        record += L"\n\n" + entry.GetText();
    ARDO_LOG(error) << record;
}

void ArdoErrorManager::ReportSoapFault(struct soap* soap) { ReportSoapFaultWithInfo(soap, std::wstring()); }

void ArdoErrorManager::ReportSoapFaultWithInfo(struct soap* soap, const std::wstring& additional)
{
    std::wstring text;
    // The state mark is checked first, because the other fields mean nothing in a context gSOAP
    // has not initialised.
    if (soap == nullptr || (soap->state != SOAP_INIT && soap->state != SOAP_COPY)) {
        text = TwTranslate(L"Error: soap structure not initialized.");
    } else {
        // No error means no report, even when additional text was given.
        if (soap->error == SOAP_OK)
            return;
        text = DescribeFault(soap);
    }
    if (!additional.empty())
        text += TwTranslate(L"Additional Information: \n") + additional;
    // The description goes in as the detail, so it lands below the code's own text if there is
    // one.
    ReportError(SCErrSoapConnection, text, {});
}
