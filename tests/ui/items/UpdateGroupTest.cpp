/*
 * Feeds hand-built update groups to ArdoUpdateManager and checks which items the live containers
 * hear about, in what order and with what contents. Recorder turns an announcement into one string
 * in a log that several recorders can share, so a single comparison covers both the order of kinds
 * and the order of containers. Nothing here registers a container: constructing one is enough to
 * be told, and destroying it ends that. The manager is a singleton, so several tests also check
 * that no item stays cached once its group is done. The last test covers the file times the
 * manager remembers per path.
 */
#include "ArdoItemContainer.h"
#include "ArdoItemTypes.h"
#include "ItemRecords.h"
#include "TwFileUtils.h"

#include <boost/filesystem.hpp>
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

using namespace itemstest;

namespace {

// A container that writes down each announcement as "kind:type/id=name".
class Recorder : public ArdoItemContainer {
public:
    // The log is kept by reference and must outlive the recorder; the tag tells recorders sharing
    // one log apart.
    explicit Recorder(std::vector<std::string>& log, std::string tag = "") : fLog(log), fTag(std::move(tag)) {}

    void ItemsModified(const std::vector<ArdoItem*>& items) override { Note("modified", items); }
    void ItemsAdded(const std::vector<ArdoItem*>& items) override { Note("added", items); }
    void ItemsDeleted(const std::vector<ArdoItem*>& items) override { Note("deleted", items); }

    // Runs inside the announcement, so a test can destroy or create containers, or throw, while
    // the manager is still going through them.
    std::function<void()> onAnnouncement;

private:
    // Every item ends with a space, so a type 5 item with id 8 named "2" gives "added:5/8=2 ". A
    // call with no items would still log its kind and show up in the comparison.
    void Note(const std::string& kind, const std::vector<ArdoItem*>& items)
    {
        std::string line = fTag + kind + ":";
        for (ArdoItem* item : items) {
            // Copying wide characters into a narrow string keeps ASCII names intact, which is all
            // these tests use.
            const std::wstring name = item->GetName();
            line += std::to_string(item->GetType()) + "/" + std::to_string(item->GetId()) + "=" +
                    std::string(name.begin(), name.end()) + " ";
        }
        // Logged before the callback, so the line is there even when the callback throws.
        fLog.push_back(line);
        if (onAnnouncement)
            onAnnouncement();
    }

    std::vector<std::string>& fLog;
    std::string fTag;
};

// An update group: modified, created and deleted object lists.
std::unique_ptr<tws__array> Group(tws__array* modified, tws__array* created, tws__array* deleted)
{
    // The slots run modified, created, deleted, which is not the order of the announcements. A
    // slot may be null.
    return std::unique_ptr<tws__array>(List({modified, created, deleted}));
}

}  // namespace

// One kind goes to both containers, in the order they were constructed, before the next kind
// starts. The empty deleted list produces no line at all.
TEST(UpdateGroups, AreAnnouncedAddedDeletedModifiedInThatOrder)
{
    std::vector<std::string> log;
    Recorder first(log, "1 ");
    Recorder second(log, "2 ");
    // Holding the item keeps it alive, so the modified record must refresh this very object.
    Held shown = Take(Record(6, 3, {{8, Text(L"Shown")}}));

    auto group = Group(List({Fields(6, 3, {{8, Text(L"Edited")}})}),
                       List({Fields(5, 8, {{16, Int(2)}}), Fields(10, 1)}),  // a folder has no item
                       List({}));
    ArdoUpdateManager::GetInstance().ProcessUpdateGroup(group.get());
    EXPECT_EQ(log, (std::vector<std::string>{"1 added:5/8=2 ", "2 added:5/8=2 ", "1 modified:6/3=Edited ",
                                             "2 modified:6/3=Edited "}));
    EXPECT_EQ(shown->GetName(), L"Edited");  // the view's item, refreshed
    // Cached takes the id before the type, the reverse of Fields: this asks for 5/8.
    EXPECT_FALSE(Cached(8, 5));              // nobody kept the new page

    log.clear();
    ArdoUpdateManager::GetInstance().ProcessUpdateGroup(nullptr);
    auto empty = Group(List({}), nullptr, nullptr);
    ArdoUpdateManager::GetInstance().ProcessUpdateGroup(empty.get());
    EXPECT_TRUE(log.empty());
}

// A page record whose aux data is the record itself, as the runtime reads a
// reply that refers back to the record (SOAP-ENC:id and ref): the page's
// item comes without aux data (copying it once recursed until the stack ran
// out, from the update group through the page's fields), and a page beside
// it keeps the aux data it has.
TEST(UpdateGroups, APageRecordHoldingItselfAsItsAuxDataComesWithoutIt)
{
    // The arrays are allocated in this context and released through it at the end, so a record can
    // refer to itself without owning itself.
    struct soap* context = soap_new();
    const auto page = [context](int id) {
        tws__array* record = soap_new_tws__array(context);
        // 38 slots, 0 to 37, make the aux data in slot 37 the last one; slots 0 and 1 hold type
        // and id.
        record->Resize(38);
        record->SetInt(0, 5);
        record->SetInt(1, id);
        record->FillEmpty();
        return record;
    };
    tws__array* holdsItself = page(501);
    *holdsItself->GetItemSlot(37) = holdsItself;
    tws__array* sound = page(502);
    sound->GetOrCreateArray(37)->AppendIntToList(0, 7);
    tws__array* modified = soap_new_tws__array(context);
    modified->Add(holdsItself);
    modified->Add(sound);
    tws__array* group = soap_new_tws__array(context);
    for (tws__array* list : {modified, soap_new_tws__array(context), soap_new_tws__array(context)})
        group->Add(list);

    // Has to exist before the group is processed, as a container hears nothing of earlier
    // announcements.
    class AuxReader : public ArdoItemContainer {
    public:
        void ItemsModified(const std::vector<ArdoItem*>& items) override
        {
            // The aux data is looked at during the call, because an item nobody holds need not
            // outlive the announcement.
            for (ArdoItem* item : items)
                withAux[item->GetId()] = item->GetAuxData() != nullptr;
        }
        void ItemsAdded(const std::vector<ArdoItem*>&) override {}
        void ItemsDeleted(const std::vector<ArdoItem*>&) override {}
        std::map<int, bool> withAux;
    } reader;
    ArdoUpdateManager::GetInstance().ProcessUpdateGroup(group);
    EXPECT_EQ(reader.withAux, (std::map<int, bool>{{501, false}, {502, true}}));
    // gSOAP's order matters: first the objects, then the temporary data, and the context itself
    // last.
    soap_destroy(context);
    soap_end(context);
    soap_free(context);
}

// The held 8/4 is announced as "Adverts" although its record says "Gone", while 8/5, which nobody
// holds, is built from its record and so is named "New".
TEST(UpdateGroups, DeletedObjectsReachViewsAsTheItemsTheyHoldUnchanged)
{
    std::vector<std::string> log;
    Recorder view(log);
    Held shown = Take(Record(8, 4, {{5, Text(L"Adverts")}}));
    auto group = Group(nullptr, nullptr, nullptr);
    group = Group(List({}), List({}), List({Fields(8, 4, {{5, Text(L"Gone")}}), Fields(8, 5, {{5, Text(L"New")}})}));
    ArdoUpdateManager::GetInstance().ProcessUpdateGroup(group.get());
    EXPECT_EQ(log, (std::vector<std::string>{"deleted:8/4=Adverts 8/5=New "}));
    EXPECT_FALSE(Cached(5, 8));
}

TEST(UpdateGroups, AContainerRemovedDuringAnAnnouncementIsSkippedAndANewOneWaits)
{
    std::vector<std::string> log;
    auto first = std::make_unique<Recorder>(log, "1 ");
    auto second = std::make_unique<Recorder>(log, "2 ");
    auto third = std::make_unique<Recorder>(log, "3 ");
    std::unique_ptr<Recorder> late;
    // The first recorder destroys the second while the manager is between them; the third must
    // still be reached, and the late one must not join an announcement already under way.
    first->onAnnouncement = [&] {
        second.reset();
        if (!late)
            late = std::make_unique<Recorder>(log, "late ");
    };
    auto group = Group(nullptr, List({Fields(13, 9, {{4, Text(L"Ana")}})}), nullptr);
    ArdoUpdateManager::GetInstance().ProcessUpdateGroup(group.get());
    EXPECT_EQ(log, (std::vector<std::string>{"1 added:13/9=Ana ", "3 added:13/9=Ana "}));
}

// The exception reaches the caller, and the item created for the announcement is released on the
// way out.
TEST(UpdateGroups, AThrowingContainerLeavesNoItemHeld)
{
    std::vector<std::string> log;
    Recorder view(log);
    view.onAnnouncement = [] { throw std::runtime_error("view failed"); };
    auto group = Group(nullptr, List({Fields(14, 6)}), nullptr);
    EXPECT_THROW(ArdoUpdateManager::GetInstance().ProcessUpdateGroup(group.get()), std::runtime_error);
    EXPECT_FALSE(Cached(6, 14));
}

TEST(UpdateGroups, FileTimesKeepTheLastOnePerPath)
{
    const boost::filesystem::path folder = boost::filesystem::temp_directory_path() / boost::filesystem::unique_path();
    boost::filesystem::create_directories(folder);
    const boost::filesystem::path file = folder / "edited.jpg";
    { std::ofstream(file.string()) << "x"; }
    const std::wstring path = TwPathWide(file);
    auto& manager = ArdoUpdateManager::GetInstance();
    // Setting the times explicitly makes the two differ without waiting for the clock.
    boost::filesystem::last_write_time(file, 1'000'000);
    manager.RememberFileTime(path);
    boost::filesystem::last_write_time(file, 2'000'000);
    manager.RememberFileTime(path);
    EXPECT_EQ(manager.GetRememberedFileTime(path), 2'000'000);
    EXPECT_EQ(ArdoUpdateManager::GetFileTime(path), 2'000'000);

    const std::wstring missing = TwPathWide(folder / "missing.jpg");
    manager.RememberFileTime(missing);
    // A missing file gives 0 from both calls instead of an exception.
    EXPECT_EQ(manager.GetRememberedFileTime(missing), 0);
    EXPECT_EQ(ArdoUpdateManager::GetFileTime(missing), 0);
    boost::filesystem::remove_all(folder);
}
