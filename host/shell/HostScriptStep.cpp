/*
 * Turns one line of text into a script request or a duplicate command and reports how it went.
 * RunScriptStep splits the line into words, has the parsers make a target, a property and a value
 * of them, and passes the request to Finish, which sends it through ScriptUtils::ProcessRequest; a
 * duplicate runs a command instead. Both ways end in Answer, which prints, stores the text and
 * gives back the verdict that becomes the step's result. Whether it prints rests on a thread-local
 * flag that RunScriptStep sets for the length of one call.
 */
#include "HostScriptStep.h"

#include "ICommand.h"
#include "IClipboard.h"
#include "IDocument.h"
#include "IDocumentStructure.h"
#include "IScriptProvider.h"
#include "ISession.h"
#include "ITextModel.h"
#include "InterfacePtr.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <utility>
#include <vector>

namespace {

// Whether the step being run prints its answer.
thread_local bool gPrintAnswers = true;

// The answer's line, printed, and kept for a caller that asks for it.
bool Answer(bool ok, const std::string& message, std::string* answer)
{
    if (gPrintAnswers) {
        std::fprintf(ok ? stdout : stderr, "ardo-host: script: %s\n", message.c_str());
        std::fflush(ok ? stdout : stderr);
    }
    if (answer != nullptr)
        *answer = message;
    // Giving back ok lets a caller print, store and return its verdict in one statement.
    return ok;
}

bool ParseUnsigned(const std::string& text, uint32_t& value)
{
    // Nine digits at most, so the largest value is 999999999, which also fits the int32_t that
    // ParseTarget casts a page number to. Signs and spaces are refused, and value is left alone on
    // failure.
    if (text.empty() || text.size() > 9 || text.find_first_not_of("0123456789") != std::string::npos)
        return false;
    value = static_cast<uint32_t>(std::strtoul(text.c_str(), nullptr, 10));
    return true;
}

bool ParseTarget(const std::string& text, ScriptTarget& target, std::string& error)
{
    // Tested first because it is the only target that needs no open document.
    if (text == "application") {
        target.kind = ScriptObjectKind::kApplication;
        return true;
    }
    const UIDRef document = ShellFrontDocument();
    if (document == UIDRef::gNull) {
        error = "no document is open for the target " + text;
        return false;
    }
    if (text == "document") {
        target = {ScriptObjectKind::kDocument, document, 0, 0};
        return true;
    }
    const auto colon = text.find(':');
    // Without a colon, kind is the whole text; the check below refuses that case before it uses
    // colon + 1.
    const std::string kind = text.substr(0, colon);
    uint32_t number = 0;
    if (colon == std::string::npos || !ParseUnsigned(text.substr(colon + 1), number)) {
        error = "unknown target " + text + " (application, document, page:N, item:UID or text:UID)";
        return false;
    }
    IDataBase* db = document.GetDataBase();
    if (kind == "page") {
        InterfacePtr<IPageList> pages(document, IID_IPAGELIST);
        if (!pages || number < 1 || static_cast<int32_t>(number) > pages->Count()) {
            error = "the front document has no page " + std::to_string(number);
            return false;
        }
        // Pages count from 1 in the step and from 0 in the list, so page:3 takes GetNth(2).
        target = {ScriptObjectKind::kPage, UIDRef(db, pages->GetNth(static_cast<int32_t>(number) - 1)), 0, 0};
        return true;
    }
    if ((kind == "item" || kind == "text") && db->IsValidUID(UID(number))) {
        const UIDRef object(db, UID(number));
        if (kind == "item") {
            target = {ScriptObjectKind::kPageItem, object, 0, 0};
            return true;
        }
        // A valid UID need not be a story: without a text model the code falls through to the
        // error below. Otherwise the target spans the text from 0 to its present length.
        InterfacePtr<ITextModel> text(object, IID_ITEXTMODEL);
        if (text) {
            target = {ScriptObjectKind::kText, object, 0, text->TotalLength()};
            return true;
        }
    }
    error = "the front document has no " + (kind == "text" ? std::string("story ") : kind + " ") + std::to_string(number);
    return false;
}

bool ParseProperty(std::string text, ScriptID& property)
{
    if (text.size() == 6 && text.front() == '\'' && text.back() == '\'')
        text = text.substr(1, 4);
    // The characters are packed with the first in the high byte: Twap becomes 0x54776170. Four
    // characters that start with a digit go to ParseUnsigned, so 1234 is the number 1234.
    if (text.size() == 4 && text.find_first_of("0123456789") != 0) {
        property = 0;
        for (char c : text)
            property = (property << 8) | static_cast<uint8_t>(c);
        return true;
    }
    return ParseUnsigned(text, property);
}

// Tries boolean, integer, real and text in that order: 12 is an integer, 12.5 a real and 12pt a
// text.
ScriptData ParseValue(const std::string& text)
{
    if (text == "true" || text == "false")
        return ScriptData::Boolean(text == "true");
    char* end = nullptr;
    errno = 0;
    const long integer = std::strtol(text.c_str(), &end, 10);
    // The end pointer must reach the closing null, or a number with a tail would be cut short.
    // Where long has 64 bits, 3000000000 fails the range test and goes on to become a real.
    if (!text.empty() && *end == '\0' && errno == 0 && integer >= INT32_MIN && integer <= INT32_MAX)
        return ScriptData::Int32(static_cast<int32_t>(integer));
    const double real = std::strtod(text.c_str(), &end);
    if (!text.empty() && *end == '\0' && errno == 0)
        return ScriptData::Real(real);
    return ScriptData::Text(PMString(text.c_str(), PMString::kDontTranslateDuringCall));
}

// Reads the value with the getter for its type. A list calls this method again for its items, so 1
// and true give [1, true]. Quotes tell the text "12" from the number 12.
std::string Describe(const ScriptData& data)
{
    bool boolean = false;
    int32_t integer = 0;
    double real = 0;
    PMString text;
    UIDRef object;
    switch (data.GetType()) {
    case ScriptData::kBoolean:
        data.GetBoolean(boolean);
        return boolean ? "true" : "false";
    case ScriptData::kInt32:
        data.GetInt32(integer);
        return std::to_string(integer);
    case ScriptData::kReal: {
        data.GetReal(real);
        PMString number;
        number.AppendNumber(real, -1);
        return number.GetUTF8String();
    }
    case ScriptData::kText:
        data.GetText(text);
        return "\"" + text.GetUTF8String() + "\"";
    case ScriptData::kObject:
        data.GetObject(object);
        return "object " + std::to_string(object.GetUID().Get());
    case ScriptData::kStream: {
        std::vector<uint8_t> bytes;
        data.GetStream(bytes);
        return std::to_string(bytes.size()) + " bytes";
    }
    case ScriptData::kList: {
        std::vector<ScriptData> items;
        data.GetList(items);
        std::string listed = "[";
        for (size_t i = 0; i < items.size(); ++i)
            listed += (i > 0 ? ", " : "") + Describe(items[i]);
        return listed + "]";
    }
    case ScriptData::kEmpty:
        break;
    }
    return "nothing";
}

}  // namespace

// A missing session, application, list or document leads to the null reference, as each pointer is
// asked for only if the one before it is there. Nothing is cached, so two calls may give different
// documents.
UIDRef ShellFrontDocument()
{
    ISession* session = GetExecutionContextSession();
    InterfacePtr<IApplication> app(session != nullptr ? session->QueryApplication() : nullptr);
    InterfacePtr<IDocumentList> list(app ? app->QueryDocumentList() : nullptr);
    IDocument* front = list ? list->GetFrontDocument() : nullptr;
    return front != nullptr ? GetUIDRef(front) : UIDRef::gNull;
}

namespace {

// "{Twag: 620, Twah: 103}": the properties and values of a record, in order.
bool ParseRecord(const std::string& text, std::vector<std::pair<ScriptID, ScriptData>>& record)
{
    if (text.size() < 2 || text.front() != '{' || text.back() != '}')
        return false;
    std::istringstream entries(text.substr(1, text.size() - 2));
    std::string entry;
    // Splits at each comma before the values are read, so a value cannot hold a comma. The
    // extraction into property below skips the space that follows one.
    while (std::getline(entries, entry, ',')) {
        const auto colon = entry.find(':');
        if (colon == std::string::npos)
            return false;
        std::istringstream name(entry.substr(0, colon));
        std::string property, value;
        name >> property;
        // Takes a single word as the value, unlike a set of one property, which takes the rest of
        // the line.
        std::istringstream(entry.substr(colon + 1)) >> std::ws >> value;
        ScriptID id = 0;
        // On failure the record may already hold the entries before the bad one; RunScriptStep
        // uses it only after true.
        if (!ParseProperty(property, id) || value.empty())
            return false;
        record.emplace_back(id, ParseValue(value));
    }
    return !record.empty();
}

// A request that succeeded may still leave the host's error (a command a
// provider ran failed): the user is told, and the error is cleared.
bool Finish(ScriptRequest& request, const std::string& what, std::string* answer)
{
    if (ScriptUtils::ProcessRequest(request) != kSuccess)
        return Answer(false, what + " failed: " + request.GetErrorString().GetUTF8String(), answer);
    if (ErrorUtils::PMGetGlobalErrorCode() != kSuccess) {
        const std::string message = ErrorUtils::PMGetGlobalErrorString().GetUTF8String();
        // The message is copied first, then the code is cleared so that the next step does not
        // report this error as its own.
        ErrorUtils::PMSetGlobalErrorCode(kSuccess);
        return Answer(false, what + " failed: " + message, answer);
    }
    return Answer(true, request.IsGet() ? what + " = " + Describe(request.GetReturnData()) : what + " done", answer);
}

// The host's duplicate of a page item: a copy in place, below the same
// parent.
bool Duplicate(const ScriptTarget& target, const std::string& targetText, std::string* answer)
{
    if (target.kind != ScriptObjectKind::kPageItem)
        return Answer(false, "only a page item can be duplicated, not " + targetText, answer);
    InterfacePtr<ICommand> command(CmdUtils::CreateCommand(kCopyPageItemsCmdBoss));
    if (!command)
        return Answer(false, "the host cannot duplicate page items", answer);
    command->SetItemList(UIDList(target.object));
    if (CmdUtils::ProcessCommand(command) != kSuccess) {
        const std::string message = ErrorUtils::PMGetGlobalErrorString().GetUTF8String();
        ErrorUtils::PMSetGlobalErrorCode(kSuccess);
        return Answer(false, "duplicate of " + targetText + " failed: " + message, answer);
    }
    // The item list went in as the originals and is read back as the copies once the command has
    // run; an empty list prints 0.
    const UIDList& copies = command->GetItemList();
    return Answer(true,
                  "duplicate of " + targetText + " = object " + std::to_string(copies.IsEmpty() ? 0u : copies[0].Get()),
                  answer);
}

}  // namespace

bool RunScriptStep(const std::string& step, std::string* answer, bool print)
{
    // Saves the flag when constructed, so it must stand before the assignment below, and restores
    // it on every return path.
    struct Printing {
        bool before = gPrintAnswers;
        ~Printing() { gPrintAnswers = before; }
    } printing;
    gPrintAnswers = print;
    const auto Fail = [answer](const std::string& message) { return Answer(false, message, answer); };
    std::istringstream words(step);
    std::string event, targetText, propertyText;
    words >> event >> targetText;
    // The test for the end of the line refuses extra words; such a line goes on to the usage
    // message below.
    if (event == "duplicate" && !targetText.empty() && (words >> std::ws).eof()) {
        ScriptTarget target;
        std::string error;
        return ParseTarget(targetText, target, error) ? Duplicate(target, targetText, answer) : Fail(error);
    }
    std::string valueText;
    std::getline(words >> std::ws, valueText);
    std::vector<std::pair<ScriptID, ScriptData>> record;
    // The record is tried on all that follows the target, before the split into property and
    // value, which its spaces would upset.
    const bool isRecord = event == "set" && ParseRecord(valueText, record);
    if (event == "set" && !isRecord && valueText.rfind('{', 0) == 0)
        return Fail("bad properties record " + valueText + " (expected {PROPERTY: VALUE, ...})");
    if (!isRecord) {
        std::istringstream rest(valueText);
        rest >> propertyText;
        // Needed because getline leaves the string as it was when the stream is already at its
        // end: in "get document Twap" the old text Twap would otherwise count as a value.
        valueText.clear();
        std::getline(rest >> std::ws, valueText);
    }
    // The last test demands an empty value for get and a value for set; a record still has its
    // whole text here and so passes.
    if ((event != "get" && event != "set") || (!isRecord && propertyText.empty())
        || (event == "get") != valueText.empty())
        return Fail("expected \"get TARGET PROPERTY\", \"set TARGET PROPERTY VALUE\", "
                    "\"set TARGET {PROPERTY: VALUE, ...}\" or \"duplicate item:UID\", not \"" + step + "\"");
    ScriptTarget target;
    std::string error;
    if (!ParseTarget(targetText, target, error))
        return Fail(error);
    if (isRecord) {
        // Sends one request for each property, each carrying the whole record too. The first
        // failure ends the loop, which does not undo the earlier ones. Each answer overwrites the
        // one before, so the caller gets the last.
        for (const auto& [property, value] : record) {
            ScriptRequest request(kSetDataEvent, property, target, value);
            request.SetRecord(record);
            if (!Finish(request, "set " + ScriptUtils::ScriptIDText(property) + " of " + targetText, answer))
                return false;
        }
        return true;
    }
    ScriptID property = 0;
    if (!ParseProperty(propertyText, property))
        return Fail("bad property " + propertyText);
    ScriptRequest request(event == "get" ? kGetDataEvent : kSetDataEvent, property, target,
                          event == "set" ? ParseValue(valueText) : ScriptData());
    return Finish(request, event + " " + ScriptUtils::ScriptIDText(property) + " of " + targetText, answer);
}
