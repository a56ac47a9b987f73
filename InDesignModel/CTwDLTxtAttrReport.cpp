#include "CTwDLTxtAttrReport.h"

#include "ITwDLDataTagTextAttr.h"
#include "ImplementationRegistry.h"
#include "InterfacePtr.h"
#include "TwModelIDs.h"
#include "TwTranslate.h"

void CTwDLTxtAttrReport::AddAdornment(ITextAdornmentStyle* style)
{
    InterfacePtr<ITwDLDataTagTextAttr> tag(this, IID_ITWDLDATATAGTEXTATTR);
    if (style != nullptr && tag && tag->GetTagIndex() > 0)
        style->AddTextAdornment(kArdoTagAdornmentBoss, kTwDLTagAttrBoss, nullptr);
}

void CTwDLTxtAttrReport::AppendDescription(PMString& description) const
{
    // The key's text comes from the catalogue; without an entry (English)
    // the user reads a plain name rather than the key.
    static constexpr const wchar_t* kKey = L"0x186200kDLAttrDescrStringKey";
    const std::wstring text = TwTranslate(kKey);
    description.Append(text == kKey ? std::wstring(L"Content tag") : text);
}

CREATE_PMINTERFACE(CTwDLTxtAttrReport, kTwDLTxtAttrReportImpl.Get());
