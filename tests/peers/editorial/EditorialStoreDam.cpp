// The stand-in server's stored binary queries (82): the "list|82|*|i:ID|s:NAME"
// records of store.txt answered as one flat list of pairs (id, name), as
// the asset panel's query selector reads them. (The queries' runs are the
// "list|267|ID|..." records, see EditorialStoreQueries.cpp.)

#include "EditorialStore.h"
#include "PeerReplies.h"
#include "StoreSupport.h"

#include "TwUTF8Conv.h"

namespace ardopeer {

CannedReply EditorialStore::BinaryQueries(const RecordedRequest&)
{
    constexpr int kGetQueriesBinaryData = 82;
    auto reply = Reply(kGetQueriesBinaryData);
    reply->mData = new tws__array;
    const auto found = fLists.find({kGetQueriesBinaryData, kAnyKey});
    if (found == fLists.end())
        return CannedReply{reply};
    for (const auto& fields : found->second.list) {
        if (fields.size() < 2 || fields[0].rfind("i:", 0) != 0 || fields[1].rfind("s:", 0) != 0)
            continue;
        Append(*reply->mData, Int(std::stoi(fields[0].substr(2))));
        Append(*reply->mData, Text(TwUTF8Conv::Wide(fields[1].substr(2))));
    }
    return CannedReply{reply};
}

}  // namespace ardopeer
