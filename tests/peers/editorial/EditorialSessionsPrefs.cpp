// A user's preference stored by the test itself (a display state a client
// saved in an earlier run).

#include "EditorialSessions.h"

#include "ArdoServerObjects.h"

namespace ardopeer {

void EditorialSessions::PutUserPreference(int userId, int type, const std::wstring& key, const std::wstring& text)
{
    auto kept = std::make_shared<SOAuxData>();
    kept->SetDefinitionId(type);
    kept->SetKind(SOAuxData::kText);
    kept->SetTextKey(key);
    kept->SetValue(text);
    (void)kept->GetPreparedArray();
    std::lock_guard<std::mutex> guard(fLock);
    fUserPreferences[PreferenceKey(userId, type, 0, 0, key)] = kept;
}

}  // namespace ardopeer
