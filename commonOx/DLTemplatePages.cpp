/*
 * Copies pages through one host command and hands them back as page objects. DLCopyTemplatePages
 * wraps that copy in two scope guards and converts the page type on the way in and out. Tag
 * replacement is a separate step that finds its page by id and throws when there is none.
 */
#include "DLTemplatePages.h"

#include "ArdoModelUtilsAccess.h"
#include "ArdoRecords.h"
#include "DLQuietObserver.h"
#include "ICommand.h"
#include "ICommandData.h"
#include "ILayout.h"
#include "IPageCommands.h"
#include "InterfacePtr.h"
#include "TwException.h"
#include "TwTranslate.h"

#include <boost/throw_exception.hpp>

std::vector<OxPage> OxCopyPages(const OxDocument& target, const std::vector<OxPage>& pages)
{
    std::vector<OxPage> copies;
    if (pages.empty() || !target.IsValid())
        return copies;
    InterfacePtr<ICommand> command(CmdUtils::CreateCommand(kCopyPagesCmdBoss));
    InterfacePtr<IUIDData> into(command, IID_ITARGETDOCUMENTDATA);
    if (!command || !into)
        return copies;
    // A UID counts only within its database, so the pages must share the first page's database.
    UIDList items(pages.front().GetUIDRef().GetDataBase());
    for (const OxPage& page : pages)
        items.Append(page.GetUIDRef().GetUID());
    command->SetItemList(items);
    into->Set(target.GetUIDRef());
    if (CmdUtils::ProcessCommand(command) != kSuccess) {
        // A refused copy is reported by the empty result alone; the global error code is cleared
        // so that it does not disturb later commands.
        ErrorUtils::PMSetGlobalErrorCode(kSuccess);
        return copies;
    }
    // After processing, the command's item list holds the new spreads, no longer the pages passed
    // in.
    const UIDList& spreads = command->GetItemList();
    for (UID uid : spreads) {
        InterfacePtr<ISpread> spread(spreads.GetDataBase(), uid, IID_ISPREAD);
        for (int32_t i = 0; spread && i < spread->GetNumPages(); ++i)
            copies.emplace_back(UIDRef(spreads.GetDataBase(), spread->GetNthPageUID(i)));
    }
    return copies;
}

std::vector<DLPage> DLCopyTemplatePages(DLDocument& target, const std::vector<DLPage>& pages)
{
    QuietDocumentObserver quiet(target.GetUIDRef());
    // Both guards last until the function returns, so the copy runs entirely under them.
    const ArdoItemCheckSuspendedScope copying;
    const std::vector<OxPage> copies = OxCopyPages(target, std::vector<OxPage>(pages.begin(), pages.end()));
    std::vector<DLPage> result;
    for (const OxPage& page : copies)
        result.emplace_back(page);
    return result;
}

void DLReplaceTags(const DLDocument& document, const SDApplyDocPage& record)
{
    DLPage page = document.FindPageById(record.GetPageId());
    if (!page.IsValid())
        BOOST_THROW_EXCEPTION(TwSoapException(SCErrInternal, TwTranslate(L"Page not found")));
    page.ApplyReplaceTags(record);
}
