/*
 * Turns a list of page factories into a map from item type code to page and answers lookups from
 * it. The first GetInstance call runs the constructor, which makes the pages one after another;
 * other threads calling meanwhile wait until it is done. The map is not changed here afterwards,
 * so GetPage only reads.
 */
#include "ArdoObjectPropertyMgr.h"

#include "ArdoObjectPropertyPages.h"

#include <boost/thread/once.hpp>

#include <functional>

namespace {

// The pages in the order they are made (the searchable ones ask the server
// for their definitions in this order).
const std::function<std::unique_ptr<ArdoObjectProperty>()> kPageMakers[] = {
    [] { return std::make_unique<ArdoObjectPropertyLibrary>(); },
    [] { return std::make_unique<ArdoObjectPropertyDocument>(); },
    [] { return std::make_unique<ArdoObjectPropertyPublication>(); },
    [] { return std::make_unique<ArdoObjectPropertyGroupInstance>(); },
    [] { return std::make_unique<ArdoObjectPropertyPublicationInstance>(); },
    [] { return std::make_unique<ArdoObjectPropertyRealFunctionObject>(); },
    [] { return std::make_unique<ArdoObjectPropertyPage>(); },
    [] { return std::make_unique<ArdoObjectPropertyEI>(); },
    [] { return std::make_unique<ArdoObjectPropertyAd>(); },
    [] { return std::make_unique<ArdoObjectPropertyFolder>(); },
    [] { return std::make_unique<ArdoObjectPropertyTask>(); },
    [] { return std::make_unique<ArdoObjectPropertyUser>(); },
    [] { return std::make_unique<ArdoObjectPropertyDepartment>(); },
    [] { return std::make_unique<ArdoObjectPropertyBinary>(); },
    [] { return std::make_unique<ArdoObjectPropertySketch>(); },
};

boost::once_flag gOnce = BOOST_ONCE_INIT;
ArdoObjectPropertyMgr* gInstance = nullptr;

}  // namespace

ArdoObjectPropertyMgr& ArdoObjectPropertyMgr::GetInstance()
{
    // If making the pages throws, the flag stays unset and the next call tries again. gInstance is
    // set last, so it never points to a half-made registry.
    boost::call_once(gOnce, [] {
        static ArdoObjectPropertyMgr instance;
        gInstance = &instance;
    });
    return *gInstance;
}

ArdoObjectPropertyMgr::ArdoObjectPropertyMgr()
{
    for (const auto& make : kPageMakers) {
        std::unique_ptr<ArdoObjectProperty> page = make();
        // The type must be read before the move, which leaves page null. Each page needs a type
        // code of its own, since a second page with the same code would replace the first.
        const int type = page->GetItemType();
        fPages[type] = std::move(page);
    }
}

ArdoObjectPropertyMgr::~ArdoObjectPropertyMgr() = default;

ArdoObjectProperty* ArdoObjectPropertyMgr::GetPage(int objectType) const
{
    const auto found = fPages.find(objectType);
    return found != fPages.end() ? found->second.get() : nullptr;
}
