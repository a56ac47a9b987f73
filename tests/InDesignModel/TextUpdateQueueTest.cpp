// The text update queue in a program without ArdoModel's resources, so
// without tag utilities: a flush that cannot write keeps what it took.

#include "OxTestDocument.h"

#include "IDataBase.h"
#include "OxPageItem.h"
#include "TwDLTextUpdateManager.h"

#include <gtest/gtest.h>

namespace {

TEST(TextUpdateManager, WithoutTheTagUtilitiesAFlushKeepsTheQueue)
{
    OxTestDocument plain;  // a session without tag utilities
    TwDLTextUpdateManager& manager = TwDLTextUpdateManager::GetInstance();
    manager.TakeQueued();
    const UIDRef story = TwGetStoryRef(plain.AddTextFrame(L"Text"));
    TwDLTextUpdateEntry entry;
    entry.tagIndex = 4;
    entry.rootUID = story.GetDataBase()->GetRootUID();
    entry.storyUID = story.GetUID();
    entry.story = story;
    manager.Add(entry);
    manager.FlushNow();
    EXPECT_EQ(manager.TakeQueued().size(), 1u);
}

}  // namespace
