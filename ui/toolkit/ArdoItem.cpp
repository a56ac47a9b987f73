/*
 * Turns server records into client item objects, copying the needed fields out of the record, and
 * keeps the shared list that each item container joins on construction and leaves on destruction.
 */
#include "ArdoItem.h"

#include "ArdoServerObjects.h"

#include <algorithm>

namespace {

std::vector<ArdoItemContainer*>& Containers()
{
    // Created on first use, so a container with static storage can register during start-up and
    // the list still outlives it.
    static std::vector<ArdoItemContainer*> containers;
    return containers;
}

// The page record's fields the page items read.
constexpr uint64_t kPagesInDocField = 19;
constexpr uint64_t kSideCodeField = 9;
// The template document record's.
constexpr uint64_t kDocumentNameField = 5;
constexpr uint64_t kDocumentVersionField = 6;

}  // namespace

std::shared_ptr<ArdoItem> ArdoItem::FromServerItem(const SOBase* record, bool)
{
    if (record == nullptr)
        return nullptr;
    switch (record->GetObjectType()) {
    case kArdoObjectPage:
        return std::make_shared<ArdoItemPage>(record->GetId(), record->GetIntField(kPagesInDocField),
                                              record->GetIntField(kSideCodeField));
    case kArdoObjectDocument:
        return std::make_shared<ArdoItemDocument>(record->GetId(), record->GetStringField(kDocumentNameField),
                                                  record->GetIntField(kDocumentVersionField));
    default:
        // Other types still give an item, which carries just the type code and id.
        return std::make_shared<ArdoItem>(record->GetObjectType(), record->GetId());
    }
}

ArdoItemContainer::ArdoItemContainer() { Containers().push_back(this); }

ArdoItemContainer::~ArdoItemContainer()
{
    auto& containers = Containers();
    containers.erase(std::remove(containers.begin(), containers.end(), this), containers.end());
}

// This is the live list, so creating or destroying a container while looping over it can
// invalidate the loop's iterators.
const std::vector<ArdoItemContainer*>& ArdoItemContainer::GetContainers() { return Containers(); }
