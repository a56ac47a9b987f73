// The update group of a server reply, as the item model applies it: the
// input is what the connection delivers after a command (as for the reply
// target); the reply's update group is turned into items, announced to a
// view that reads every item, and every item must be gone again once
// nobody holds it.

#include "ArdoItemContainer.h"
#include "ArdoItemTypes.h"
#include "ArdoServerCall.h"
#include "FuzzSoapWire.h"
#include "FuzzSupport.h"
#include "SoapCommand.h"
#include "SoapConnection.h"
#include "TwUTF8Conv.h"

#include <cstdio>
#include <cstdlib>
#include <set>

namespace {

// Reads what the views and pages read, and keeps the items it was told of.
class View : public ArdoItemContainer {
public:
    void ItemsModified(const std::vector<ArdoItem*>& items) override { Read(items); }
    void ItemsAdded(const std::vector<ArdoItem*>& items) override { Read(items); }
    void ItemsDeleted(const std::vector<ArdoItem*>& items) override { Read(items); }

    std::set<std::pair<int, int>> seen;

private:
    void Read(const std::vector<ArdoItem*>& items)
    {
        for (ArdoItem* item : items) {
            (void)item->GetName();
            (void)item->GetText();
            (void)item->GetCEId();
            (void)item->GetTypeKey();
            (void)item->GetChannels().size();
            if (ArdoItem* related = item->GetRelatedItem()) {
                (void)related->GetName();
                related->Release();
            }
            if (auto* page = ArdoItemPage::FromItem(item))
                (void)page->GetParentName();
            seen.insert({item->GetId(), item->GetType()});
        }
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    ardofuzz::Init();
    ardofuzz::Input input(data, size);
    const int code = input.Byte();
    View view;
    {
        ArdoServerCall call;
        ardofuzz::AttachWire(call.GetConnection(), input.Rest());
        ArdoSetMaxXmlMessage(call.GetConnection(), uint64_t(16) << 20);
        SoapCommand command(code);
        command.SetIntParam(0, 1);
        call.Execute(command, nullptr, false);
        ArdoUpdateManager::GetInstance().ProcessUpdateGroup(command.GetUpdateGroup());
    }
    // Nobody holds an item now: none may be left in the cache.
    for (const auto& [id, type] : view.seen) {
        if (ArdoItem* left = ArdoCacheItems::GetInstance().Find(id, type)) {
            std::fprintf(stderr, "item %d of type %d outlived the update group\n", id, type);
            left->Release();
            std::abort();
        }
    }
    return 0;
}
