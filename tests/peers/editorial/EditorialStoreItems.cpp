// The stand-in server's answers to the reordering of list rows and the
// reassignment of tasks (the requests themselves are what tests read):
// - 60, a new contents sequence, and 207, a new page order: accepted;
// - 130, a task given to another user: accepted, except that a task with a
//   "int|130|ID|0|1" line in store.txt is kept (pages of its elements are
//   checked out), which the reply's first result says.

#include "EditorialStore.h"
#include "PeerReplies.h"
#include "StoreSupport.h"

namespace ardopeer {

CannedReply EditorialStore::ModifyContentSequence(const RecordedRequest&) { return CannedReply{Reply(60)}; }

CannedReply EditorialStore::ModifyPageOrder(const RecordedRequest&) { return CannedReply{Reply(207)}; }

CannedReply EditorialStore::AssignTask(const RecordedRequest& request)
{
    const int taskId = Params(request)->GetInt(0);
    return CannedReply{Reply(130, {Bool(fLists.count({130, taskId}) != 0)})};
}

}  // namespace ardopeer
