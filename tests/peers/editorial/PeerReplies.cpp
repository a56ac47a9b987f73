/*
 * Builds replies from the bottom up: the scalar functions wrap a value in a new typed object, List
 * gathers such objects through Append, and the setters hang the lists on a reply. Values and lists
 * are raw heap pointers, so each must go into just one list or reply. The reply itself is held by
 * a shared pointer.
 */
#include "PeerReplies.h"

namespace ardopeer {

namespace {

template <class T, class V>
xsd__anyType* Value(const V& value)
{
    auto* made = new T;
    made->__item = value;
    return made;
}

}  // namespace

void Append(tws__array& list, xsd__anyType* value)
{
    // The old count is the index of the new last slot: with 2 items the list grows to 3 and the
    // value lands at index 2.
    const int count = list.__sizeitem;
    list.Resize(count + 1);
    *list.GetItemSlot(count) = value;
}

xsd__anyType* Int(int value) { return Value<xsd__int_>(value); }
xsd__anyType* Bool(bool value) { return Value<xsd__boolean_>(value); }
xsd__anyType* Double(double value) { return Value<xsd__double_>(value); }
xsd__anyType* Float(float value) { return Value<xsd__float_>(value); }
xsd__anyType* Text(const std::wstring& value) { return Value<xsd__string_>(value); }
xsd__anyType* CText(const std::string& value) { return Value<xsd__cstring_>(value); }
xsd__anyType* Date(const std::string& value) { return Value<xsd__date_>(value); }
xsd__anyType* DateTime(const std::string& value) { return Value<xsd__dateTime_>(value); }
xsd__anyType* Empty() { return new tws__empty; }

tws__array* List(std::initializer_list<xsd__anyType*> values)
{
    auto* list = new tws__array;
    for (xsd__anyType* value : values)
        Append(*list, value);
    return list;
}

std::shared_ptr<tws__CResponseData> Reply(int commandType)
{
    auto reply = std::make_shared<tws__CResponseData>();
    reply->mCommandType = commandType;
    return reply;
}

std::shared_ptr<tws__CResponseData> Reply(int commandType, std::initializer_list<xsd__anyType*> data)
{
    auto reply = Reply(commandType);
    reply->mData = List(data);
    return reply;
}

void SetError(tws__CResponseData& reply, int code, const std::wstring& message)
{
    // An earlier error is freed first, so a second call replaces it.
    delete reply.mError;
    reply.mError = List({Int(code), Text(message)});
}

void AddInfo(tws__CResponseData& reply, int code, const std::wstring& text)
{
    // The pairs lie flat in one list: after two calls it holds code, text, code, text.
    if (reply.mInfo == nullptr)
        reply.mInfo = new tws__array;
    Append(*reply.mInfo, Int(code));
    Append(*reply.mInfo, Text(text));
}

void SetUpdateGroup(tws__CResponseData& reply, tws__array* modified, tws__array* created, tws__array* deleted)
{
    delete reply.mUpdateGroup;
    reply.mUpdateGroup = List({modified, created, deleted});
}

}  // namespace ardopeer
