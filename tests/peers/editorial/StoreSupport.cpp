/*
 * Splits manifest lines, hands out a command's parameters so that callers need no null check, and
 * builds failure replies.
 */
#include "StoreSupport.h"

#include "PeerReplies.h"

#include <sstream>

namespace ardopeer {

std::vector<std::string> SplitFields(const std::string& line)
{
    std::vector<std::string> fields;
    std::stringstream stream(line);
    std::string field;
    while (std::getline(stream, field, '|'))
        fields.push_back(field);
    // getline yields nothing after a final separator: for "a|b|" the loop gives a and b, and the
    // empty third field is added here.
    if (!line.empty() && line.back() == '|')
        fields.emplace_back();
    return fields;
}

const tws__array* Params(const RecordedRequest& request)
{
    static const tws__array kNone;
    return request.command && request.command->mParams != nullptr ? request.command->mParams : &kNone;
}

CannedReply Refuse(int commandType, int code, const std::wstring& message)
{
    auto reply = Reply(commandType);
    SetError(*reply, code, message);
    return CannedReply{reply};
}

}  // namespace ardopeer
