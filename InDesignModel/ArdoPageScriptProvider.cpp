#include "ArdoPageScriptProvider.h"

#include "ArdoScriptAccess.h"
#include "IDataBase.h"
#include "ITwPageData.h"
#include "ImplementationRegistry.h"
#include "InterfacePtr.h"
#include "TwModelIDs.h"

#include <cstring>

void ArdoPageScriptProvider::GetScriptElements(std::vector<ScriptElement>& elements) const
{
    elements.push_back({ScriptObjectKind::kPage, MakeScriptID("Twau")});
}

ErrorCode ArdoPageScriptProvider::AccessProperty(ScriptRequest& request)
{
    const UIDRef page = request.GetTarget().object;
    return ArdoAccessProperty(
        request,
        [&page] {
            InterfacePtr<ITwPageData> data(page, IID_ITWPAGEDATA);
            std::vector<uint8_t> blob(8);
            if (!data || data->GetData(blob.data(), 8) < 8)
                return ScriptData::Stream({});
            int32_t length = 0;
            std::memcpy(&length, blob.data() + 4, 4);
            blob.resize(8 + static_cast<size_t>(std::max(length, 0)));
            blob.resize(static_cast<size_t>(data->GetData(blob.data(), static_cast<int32_t>(blob.size()))));
            return ScriptData::Stream(blob);
        },
        [&page](const ScriptData& value) {
            std::vector<uint8_t> bytes;
            if (!value.GetStream(bytes))
                return kArdoScriptWrongParameter;
            InterfacePtr<ITwPageData> data(page, IID_ITWPAGEDATA);
            if (!data)
                return kSuccess;
            page.GetDataBase()->BeginTransaction();
            data->SetData(bytes.data(), static_cast<int32_t>(bytes.size()));
            page.GetDataBase()->EndTransaction();
            return kSuccess;
        });
}

CREATE_PMINTERFACE(ArdoPageScriptProvider, kArdoPageScriptProviderImpl.Get());
