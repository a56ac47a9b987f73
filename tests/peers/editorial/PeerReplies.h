#pragma once

// Building the replies of the stand-in editorial server: values, lists and
// records of the generic command envelope, and replies with data, an error,
// information pairs and an update group. Everything is made on the heap and
// belongs to the reply (or the list) it is put into.

#include "soapH.h"

#include <initializer_list>
#include <memory>
#include <string>

namespace ardopeer {

xsd__anyType* Int(int value);
xsd__anyType* Bool(bool value);
xsd__anyType* Double(double value);
xsd__anyType* Float(float value);
xsd__anyType* Text(const std::wstring& value);
xsd__anyType* CText(const std::string& value);
xsd__anyType* Date(const std::string& value);
xsd__anyType* DateTime(const std::string& value);
xsd__anyType* Empty();
// A list (a record, or a list of records) of the values, which it takes;
// a null value leaves its position empty.
tws__array* List(std::initializer_list<xsd__anyType*> values);
// Appends the value (taken) to a heap list.
void Append(tws__array& list, xsd__anyType* value);

// A reply to the command code with nothing in it.
std::shared_ptr<tws__CResponseData> Reply(int commandType);
// A reply whose data are the values.
std::shared_ptr<tws__CResponseData> Reply(int commandType, std::initializer_list<xsd__anyType*> data);

// The reply's error (code, message): the command failed.
void SetError(tws__CResponseData& reply, int code, const std::wstring& message);
// Appends an information pair (code, text).
void AddInfo(tws__CResponseData& reply, int code, const std::wstring& text);
// The objects that the command modified, created and deleted: each a list
// of records (taken).
void SetUpdateGroup(tws__CResponseData& reply, tws__array* modified, tws__array* created, tws__array* deleted);

}  // namespace ardopeer
