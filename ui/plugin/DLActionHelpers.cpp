#include "DLActionHelpers.h"

#include "ArdoErrorManager.h"
#include "ArdoLog.h"
#include "ArdoLoginData.h"
#include "DLDocument.h"
#include "DLONotAvailable.h"
#include "DLOrden.h"
#include "DLPage.h"
#include "DLRepositorioLocal.h"
#include "TwLocalFolder.h"
#include "TwMessageBox.h"
#include "TwOxPageData.h"
#include "TwTranslate.h"

#include <boost/filesystem.hpp>

#include <set>

namespace {

constexpr int kWarningIcon = 2;

DLUIPrompts& Prompts()
{
    static DLUIPrompts prompts;
    return prompts;
}

DLCheckInRunner& CheckInRunner()
{
    static DLCheckInRunner runner;
    return runner;
}

// The check-in order is not part of this client yet: the check-in is
// refused as an order result, shown like any other.
void RefuseCheckIn(DLDocument& /*document*/, const DLCheckInRequest& request)
{
    DLONotAvailable order(kDLODepositarPagina, L"Checking pages in", false);
    for (int ei : request.eiIds)
        order.AddEi(ei);
    for (int page : request.pageIds)
        order.AddPage(page);
    order.Ejecutar();
    DLShowOrderResult(order);
}

}  // namespace

const DLUIPrompts& GetDLUIPrompts() { return Prompts(); }

void SetDLUIPrompts(const DLUIPrompts& prompts) { Prompts() = prompts; }

int DLAskYesNo(int icon, const std::wstring& title, const std::wstring& text)
{
    if (Prompts().askYesNo)
        return Prompts().askYesNo(icon, title, text);
    return TwAskYesNo(icon, juce::String(title.c_str()), juce::String(text.c_str()));
}

void DLShowMessage(int icon, const std::wstring& title, const std::wstring& text)
{
    if (Prompts().showMessage) {
        Prompts().showMessage(icon, title, text);
        return;
    }
    TwShowMessage(icon, juce::String(title.c_str()), juce::String(text.c_str()));
}

void DLShowOrderResult(const DLOrden& order)
{
    if (!order.HasResult())
        return;
    DLShowMessage(kWarningIcon, L"Ardo",
                  ArdoErrorManager::GetInstance()->GetErrorText(order.GetResultCode(), order.GetResultMessage()));
}

void ArdoReportErrorCode(int code, const std::wstring& text)
{
    ArdoErrorManager::GetInstance()->ReportError(code, text, {});
}

std::wstring DLGetLocalPageFilePath(int id, const std::wstring& extension)
{
    const DLRepositorioLocal repository(TwGetLocalFolder(ArdoLoginData::GetInstance().GetUserName()));
    const boost::filesystem::path folder(repository.GetTempPath());
    boost::filesystem::create_directories(folder);
    const std::wstring name = L"p" + std::to_wstring(id) + L"(00000)." + extension;
    return (folder / name).wstring();
}

void SetDLCheckInRunner(DLCheckInRunner runner) { CheckInRunner() = std::move(runner); }

void DLCheckInWithOptions(DLDocument& document, bool revision, bool layout, bool content)
{
    DLCheckInRequest request;
    request.revision = revision;
    request.layout = layout;
    request.content = content;
    std::set<int32_t> eis;
    document.GetEiIdsWithFlagEditable(eis);
    document.GetEiIdsWithFlagEditable2(eis);
    if (eis.empty())
        return;
    request.eiIds.assign(eis.begin(), eis.end());
    std::vector<DLPage> pages;
    document.GetPagesOfEis(eis, pages);
    for (const DLPage& page : pages) {
        const TwOxPageData data(page.GetUIDRef());
        if (data.GetPageId() != 0)
            request.pageIds.push_back(data.GetPageId());
    }
    if (CheckInRunner())
        CheckInRunner()(document, request);
    else
        RefuseCheckIn(document, request);
}
