// Puts the pages of a page document into the server's page order: a spread
// starts at each even-ordered page and after an odd-ordered one, so an even
// page and the odd page after it face each other.

#include "DLDocument.h"

#include "ArdoLog.h"
#include "DLPage.h"
#include "ICommand.h"
#include "ICommandData.h"
#include "IDocumentStructure.h"
#include "ILayout.h"
#include "IPageCommands.h"
#include "InterfacePtr.h"
#include "OxPage.h"
#include "TwException.h"
#include "TwTranslate.h"

#include <boost/throw_exception.hpp>

#include <algorithm>

namespace {

bool IsOdd(int32_t order) { return order % 2 != 0; }

UID LastSpread(const UIDRef& document)
{
    InterfacePtr<ISpreadList> spreads(document, IID_ISPREADLIST);
    return spreads && spreads->Count() > 0 ? spreads->GetNth(spreads->Count() - 1) : kInvalidUID;
}

// Adds one spread of one page at the end of the document; on success the
// spread's pages as it was made.
bool AppendSpread(const UIDRef& document, std::vector<UIDRef>& newPages)
{
    InterfacePtr<ICommand> command(CmdUtils::CreateCommand(kNewSpreadCmdBoss));
    InterfacePtr<INewSpreadCmdData> data(command, IID_INEWSPREADCMDDATA);
    InterfacePtr<IIntData> option(command, IID_INEWSPREADOPTIONDATA);
    InterfacePtr<IPageSetupPrefs> setup(document, IID_IPAGESETUPPREFS);
    if (!command || !data || !option)
        return false;
    INewSpreadCmdData::Values values;
    values.document = document;
    values.spreadCount = 1;
    values.at = -1;
    values.pagesPerSpread = 1;
    values.master = -1;
    if (setup)
        values.pageSize = PMPoint(setup->GetWidth(), setup->GetHeight());
    data->Set(values);
    option->Set(-1);
    command->SetItemList(UIDList(document));
    if (CmdUtils::ProcessCommand(command) != kSuccess)
        return false;
    newPages.clear();
    InterfacePtr<ISpread> spread(document.GetDataBase(), LastSpread(document), IID_ISPREAD);
    for (int32_t i = 0; spread && i < spread->GetNumPages(); ++i)
        newPages.emplace_back(document.GetDataBase(), spread->GetNthPageUID(i));
    return true;
}

bool MovePage(const UIDRef& page, const UIDRef& spread, bool odd)
{
    InterfacePtr<ICommand> command(CmdUtils::CreateCommand(kMovePagesToSpreadCmdBoss));
    InterfacePtr<ITargetSpreadData> target(command, IID_ITARGETSPREADDATA);
    InterfacePtr<IBoolData> flag(command, IID_IBOOLDATA);
    InterfacePtr<IIntData> position(command, IID_IPAGEPOSITIONDATA);
    if (!command || !target || !flag || !position)
        return false;
    command->SetItemList(UIDList(page));
    target->Set(spread, 1, 1, -1);
    flag->Set(false);
    position->Set(odd ? -2 : 0);
    return CmdUtils::ProcessCommand(command) == kSuccess;
}

}  // namespace

void DLDocument::SortPages()
{
    std::vector<DLPage> pages;
    GetPages(pages);
    std::stable_sort(pages.begin(), pages.end(),
                     [](const DLPage& a, const DLPage& b) { return a.GetOrder() < b.GetOrder(); });
    IDataBase* db = fRef.GetDataBase();
    bool previousOdd = true;
    UIDRef target;
    for (const DLPage& page : pages) {
        const bool odd = IsOdd(page.GetOrder());
        std::vector<UIDRef> newPages;
        if (previousOdd || !odd) {
            if (AppendSpread(fRef, newPages))
                target = UIDRef(db, LastSpread(fRef));
        } else {
            target = UIDRef(db, LastSpread(fRef));
        }
        if (!MovePage(page.GetUIDRef(), target, odd)) {
            // The exception carries the failure; later commands must run.
            ErrorUtils::PMSetGlobalErrorCode(kSuccess);
            BOOST_THROW_EXCEPTION(TwSoapException(SCErrInternal, TwTranslate(L"Can't move page")));
        }
        // The page the spread was made with has done its part.
        for (const UIDRef& made : newPages) {
            if (!OxPage(made).SetPageOption()) {
                ARDO_LOG(warning) << L"The page a new spread was made with stays: " << made.GetUID().Get();
                ErrorUtils::PMSetGlobalErrorCode(kSuccess);
            }
        }
        previousOdd = odd;
    }
}
