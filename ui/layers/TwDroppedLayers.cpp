#include "TwDroppedLayers.h"

#include "ArdoAutotagLayer.h"
#include "CAlert.h"
#include "IArdoSpreadAutotagData.h"
#include "IDataBase.h"
#include "IDocument.h"
#include "IDocumentStructure.h"
#include "ISession.h"
#include "ILayout.h"
#include "ITwAnnotDataPersist.h"
#include "InterfacePtr.h"
#include "TwAnnotLayer.h"
#include "TwOxHostUtils.h"
#include "TwTranslate.h"

#include <juce_events/juce_events.h>

#include <set>
#include <utility>

namespace {

bool AnnotationsDropped(const UIDRef& spread)
{
    InterfacePtr<ITwAnnotDataPersist> holder(spread, IID_ITWANNOTDATAPERSIST);
    TwAnnotLayer* layer = holder ? holder->GetLayer() : nullptr;
    return layer != nullptr && layer->WasDropped();
}

bool RegionsDropped(const UIDRef& spread)
{
    InterfacePtr<IArdoSpreadAutotagData> holder(spread, IID_IARDOSPREADAUTOTAGDATA);
    ArdoAutotagLayer* layer = holder ? holder->GetLayer() : nullptr;
    return layer != nullptr && layer->WasDropped();
}

}  // namespace

std::wstring TwDroppedLayersText(const UIDRef& document)
{
    std::wstring lines;
    const auto add = [&lines](const wchar_t* what, const wchar_t* where, size_t index) {
        lines += L"\n- " + TwTranslate(what) + L" " + TwTranslate(where) + L" " + std::to_wstring(index + 1);
    };
    const std::vector<UIDRef> spreads = TwListedRefs<ISpreadList>(document);
    for (size_t i = 0; i < spreads.size(); ++i) {
        if (AnnotationsDropped(spreads[i]))
            add(L"the annotations of", L"spread", i);
        if (RegionsDropped(spreads[i]))
            add(L"the autotag regions of", L"spread", i);
    }
    InterfacePtr<IMasterSpreadList> masters(document, IID_IMASTERSPREADLIST);
    for (int32_t i = 0; masters && i < masters->GetMasterSpreadCount(); ++i) {
        if (RegionsDropped(UIDRef(document.GetDataBase(), masters->GetNthMasterSpreadUID(i))))
            add(L"the autotag regions of", L"master spread", static_cast<size_t>(i));
    }
    if (lines.empty())
        return lines;
    return TwTranslate(L"Part of this document could not be read and was left out; the rest opened as it is:") +
           lines;
}

void TwReportDroppedLayers(const UIDRef& document)
{
    // The host's alert: shown in its windows, recorded where it has none
    // (a document opened by a script waits for no one).
    const std::wstring text = TwDroppedLayersText(document);
    if (!text.empty())
        CAlert::ModalAlert(PMString(text, PMString::kDontTranslateDuringCall), PMString("OK"), PMString(),
                           PMString(), 1, 1);
}

namespace {

bool IsOpen(IDataBase* db)
{
    ISession* session = GetExecutionContextSession();
    InterfacePtr<IApplication> app(session != nullptr ? session->QueryApplication() : nullptr);
    InterfacePtr<IDocumentList> documents(app ? app->QueryDocumentList() : nullptr);
    for (int32_t i = 0; documents && i < documents->GetDocCount(); ++i)
        if (::GetDataBase(documents->GetNthDoc(i)) == db)
            return true;
    return false;
}

}  // namespace

void TwNoteDroppedLayer(const UIDRef& document)
{
    // By the database and the file it came from: a database of a closed
    // document may come again at the same address.
    static std::set<std::pair<IDataBase*, std::string>> noted;
    IDataBase* db = document.GetDataBase();
    if (db == nullptr || !noted.emplace(db, db->GetSysFile()).second)
        return;
    juce::MessageManager::callAsync([db] {
        if (IsOpen(db))
            TwReportDroppedLayers(UIDRef(db, db->GetRootUID()));
    });
}
