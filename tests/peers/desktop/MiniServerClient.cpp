/*
 * Turns one typed command line into a SOAP request, sends it to a server on this machine and
 * flattens the reply into a MiniAnswer. SendMiniCommand splits the line, finds a builder by the
 * first word and lets it fill a request allocated in the proxy's soap context. Builders report bad
 * input through a shared problem string, and a request with a problem is dropped before anything
 * is sent. The reply's runtime type then decides which fields of the answer are filled.
 */
#include "MiniServerClient.h"

#include "TwUTF8Conv.h"

#include "soapDLMiniSSvrProxy.h"

#include <cstdlib>
#include <functional>
#include <map>
#include <sstream>

namespace ardopeer {

namespace {

// Accepts a decimal number only when it takes up the whole text, so "12x" and "" fail. The range
// is symmetric, from -2147483647 to 2147483647, and value is left untouched on failure.
bool ParseInt(const std::string& text, int& value)
{
    if (text.empty())
        return false;
    char* end = nullptr;
    const long parsed = std::strtol(text.c_str(), &end, 10);
    if (*end != '\0' || parsed < -0x7FFFFFFFL || parsed > 0x7FFFFFFFL)
        return false;
    value = static_cast<int>(parsed);
    return true;
}

// Appends to values rather than replacing them, and numbers read before a bad part stay in the
// list. "12,13" gives 12 and 13; "12,,13" fails on its empty middle part.
bool ParseInts(const std::string& text, char separator, std::vector<int>& values)
{
    std::stringstream parts(text);
    for (std::string part; std::getline(parts, part, separator);) {
        int value = 0;
        if (!ParseInt(part, value))
            return false;
        values.push_back(value);
    }
    return !values.empty();
}

// "key=value" words and flags of a command, after its leading words.
struct Words {
    std::map<std::string, std::vector<std::string>> values;
    std::vector<std::string> flags;
    std::vector<std::string> plain;

    // The test for '=' comes first, so "local=700:a.indd" is stored under "local" although it
    // holds a colon. "700:3" goes to plain and "layout" to flags. Only the first '=' splits, and a
    // repeated key collects its values in order.
    explicit Words(const std::vector<std::string>& words, size_t from)
    {
        for (size_t i = from; i < words.size(); ++i) {
            const auto equals = words[i].find('=');
            if (equals != std::string::npos)
                values[words[i].substr(0, equals)].push_back(words[i].substr(equals + 1));
            else if (words[i].find(':') != std::string::npos)
                plain.push_back(words[i]);
            else
                flags.push_back(words[i]);
        }
    }
    bool Flag(const std::string& name) const
    {
        for (const auto& flag : flags)
            if (flag == name)
                return true;
        return false;
    }
    // A missing key gives an empty list and is no problem. Repeated keys add up: "pages=1,2
    // pages=3" gives 1, 2, 3. Bad text sets problem but does not stop the loop, so the last bad
    // value is the one reported.
    std::vector<int> Ints(const std::string& key, std::string& problem) const
    {
        std::vector<int> ints;
        const auto found = values.find(key);
        if (found == values.end())
            return ints;
        for (const auto& value : found->second)
            if (!ParseInts(value, ',', ints))
                problem = "bad numbers for " + key + ": " + value;
        return ints;
    }
    // Takes the first number when several are given: "stage=2,3" yields 2. The fallback also comes
    // back for bad text, with problem set.
    int Int(const std::string& key, int fallback, std::string& problem) const
    {
        const auto ints = Ints(key, problem);
        return ints.empty() ? fallback : ints.front();
    }
};

// Copies a vector into memory owned by the soap context and sets the matching size field through
// the reference. An empty vector gives null and size 0. The memory is raw and no constructors run,
// so T must be a plain type such as the int and pointer types used here.
template <class T>
T* NewArray(soap* context, const std::vector<T>& values, int& size)
{
    size = static_cast<int>(values.size());
    if (values.empty())
        return nullptr;
    T* array = static_cast<T*>(soap_malloc(context, sizeof(T) * values.size()));
    for (size_t i = 0; i < values.size(); ++i)
        array[i] = values[i];
    return array;
}

using Builder = std::function<mdl__Command_Request*(soap*, const std::vector<std::string>&, std::string&)>;

mdl__Command_Request* CheckOut(soap* context, const std::vector<std::string>& words, std::string& problem)
{
    // Starts at 1 to skip the command word itself; builders that take a name in words[1] start at
    // 2.
    const Words w(words, 1);
    auto* request = soap_new_mdl__RetirarPagina_Request(context);
    request->m_SoloLectura = w.Flag("read-only");
    request->m_CheckoutLayout = w.Flag("layout");
    request->m_CheckoutContent = w.Flag("content");
    request->m_AllEis = w.Flag("all-eis");
    request->m_StageId = w.Int("stage", 0, problem);
    // The size member is passed by reference, so the pointer and its count are set together and
    // cannot drift apart.
    request->m_Paginas = NewArray(context, w.Ints("pages", problem), request->__sizem_Paginas);
    request->m_Eis = NewArray(context, w.Ints("eis", problem), request->__sizem_Eis);
    return request;
}

mdl__Command_Request* CheckIn(soap* context, const std::vector<std::string>& words, std::string& problem)
{
    const Words w(words, 1);
    auto* request = soap_new_mdl__DepositarPagina_Request(context);
    // Without a "page" word the id is -1, which keeps a missing page distinct from page 0.
    request->m_IDPag = w.Int("page", -1, problem);
    request->m_Revision = w.Flag("revision");
    request->m_CheckoutLayout = w.Flag("layout");
    request->m_CheckoutContent = w.Flag("content");
    request->m_Paginas = NewArray(context, w.Ints("pages", problem), request->__sizem_Paginas);
    return request;
}

mdl__Command_Request* DocStyles(soap* context, const std::vector<std::string>& words, std::string& problem)
{
    const Words w(words, 1);
    auto* request = soap_new_mdl__CheckoutDocStyles_Request(context);
    request->m_SoloLectura = w.Flag("read-only");
    request->m_Documents = NewArray(context, w.Ints("documents", problem), request->__sizem_Documents);
    return request;
}

mdl__Command_Request* Import(soap* context, const std::vector<std::string>& words, std::string& problem)
{
    if (words.size() < 2) {
        problem = "import needs the document's name";
        return nullptr;
    }
    const Words w(words, 2);
    auto* request = soap_new_mdl__ImportDocument_Request(context);
    request->m_NombreDoc = TwUTF8Conv::Wide(words[1]);
    request->m_idInstPub = w.Int("instpub", 0, problem);
    request->mIdObjFunc = w.Int("objfunc", 0, problem);
    request->m_asTemplate = w.Flag("template");
    request->m_createArdoEditorDocument = w.Flag("editor");
    const auto pages = w.values.find("page");
    if (pages != w.values.end()) {
        // Sized from the number of "page" words before they are parsed, so entry i belongs to word
        // i. A bad word leaves its entry unfilled, which does no harm because problem then stops
        // the request from being sent.
        request->ResizeInfoImportDoc(static_cast<int>(pages->second.size()));
        for (size_t i = 0; i < pages->second.size(); ++i) {
            std::vector<int> fields;
            // "page=3:120:1" gives the fields 3, 120 and 1: page number, page id and insert
            // position.
            if (!ParseInts(pages->second[i], ':', fields) || fields.size() != 3) {
                problem = "a page is NUMBER:ID:POSITION, not " + pages->second[i];
                continue;
            }
            mdl__InfoImportDoc* entry = request->m_InfoImportDoc[i];
            entry->m_NumPagDoc = fields[0];
            entry->m_idPagina = fields[1];
            entry->m_PosInsert = fields[2];
        }
    }
    return request;
}

mdl__Command_Request* Versions(soap* context, const std::vector<std::string>& words, std::string& problem)
{
    const Words w(words, 1);
    struct Entry {
        int document = 0;
        int version = 0;
        bool local = false;
        std::string file;
    };
    // Both word forms are gathered here first, because the request's array is sized once from the
    // total. Plain versions come before the local ones, whatever their order on the line.
    std::vector<Entry> entries;
    for (const auto& word : w.plain) {
        std::vector<int> fields;
        if (!ParseInts(word, ':', fields) || fields.size() != 2)
            problem = "a version is DOCUMENT:VERSION, not " + word;
        else
            entries.push_back({fields[0], fields[1], false, ""});
    }
    const auto locals = w.values.find("local");
    if (locals != w.values.end())
        for (const auto& value : locals->second) {
            // Splits at the first colon only, so the file part may hold more of them:
            // "700:C:/a.indd" gives document 700 and file "C:/a.indd". A local entry carries
            // version 0.
            const auto colon = value.find(':');
            int document = 0;
            if (colon == std::string::npos || !ParseInt(value.substr(0, colon), document))
                problem = "a local version is DOCUMENT:FILE, not " + value;
            else
                entries.push_back({document, 0, true, value.substr(colon + 1)});
        }
    auto* request = soap_new_mdl__ShowDocumentVersion_Request(context);
    request->ResizeInfoShowVersionDoc(static_cast<int>(entries.size()));
    for (size_t i = 0; i < entries.size(); ++i) {
        mdl__InfoShowVersionDoc* entry = request->m_InfoShowVersionDoc[i];
        entry->m_IdDocumento = entries[i].document;
        entry->m_VersionDocumento = entries[i].version;
        entry->m_LocalDocumento = entries[i].local;
        entry->m_filename = TwUTF8Conv::Wide(entries[i].file);
    }
    return request;
}

mdl__Command_Request* Book(soap* context, const std::vector<std::string>& words, std::string& problem)
{
    if (words.size() < 2) {
        problem = "book needs the book's name";
        return nullptr;
    }
    const Words w(words, 2);
    auto* request = soap_new_mdl__BookInDesign_Request(context);
    request->m_filename = TwUTF8Conv::Wide(words[1]);
    std::vector<mdl__InfoBookInDesign*> entries;
    for (const auto& word : w.plain) {
        // Words puts a word in plain only if it holds a colon, so the search succeeds. "700:1,2"
        // gives document 700 with pages 1 and 2.
        const auto colon = word.find(':');
        int document = 0;
        std::vector<int> pages;
        if (!ParseInt(word.substr(0, colon), document) || !ParseInts(word.substr(colon + 1), ',', pages)) {
            problem = "a document is DOCUMENT:PAGE,PAGE..., not " + word;
            continue;
        }
        auto* entry = soap_new_mdl__InfoBookInDesign(context);
        entry->m_DocumentId = document;
        entry->m_Pages = NewArray(context, pages, entry->__sizem_Pages);
        entries.push_back(entry);
    }
    // Copies only the pointers; the entries they point to live in the same soap context as the
    // array.
    request->m_InfoBookInDesign = NewArray(context, entries, request->__sizem_InfoBookInDesign);
    return request;
}

const std::map<std::string, Builder>& Builders()
{
    // Built once, on the first call. The three lambdas ignore their words, so extra words after
    // "ready", "info" or "close-session" are accepted without a problem. A new command needs its
    // entry here to be reachable.
    static const std::map<std::string, Builder> builders{
        {"ready", [](soap* c, const auto&, auto&) { return soap_new_mdl__AreYouReady_Request(c); }},
        {"info", [](soap* c, const auto&, auto&) { return soap_new_mdl__GetInfoCurDoc_Request(c); }},
        {"close-session", [](soap* c, const auto&, auto&) { return soap_new_mdl__ClientCloseSession_Request(c); }},
        {"checkout", &CheckOut},
        {"checkin", &CheckIn},
        {"docstyles", &DocStyles},
        {"import", &Import},
        {"versions", &Versions},
        {"book", &Book},
    };
    return builders;
}

}  // namespace

// Quotes are dropped and only switch the treatment of blanks, so they may open in the middle of a
// word: page="1 2" is the single word page=1 2. There is no escape for a quote, and an unclosed
// one runs to the end of the line.
std::vector<std::string> SplitCommandLine(const std::string& line)
{
    std::vector<std::string> words;
    std::string word;
    bool quoted = false;
    bool any = false;
    for (char c : line) {
        if (c == '"') {
            quoted = !quoted;
            // Marks a word as begun even if it has no characters, so "" yields an empty word while
            // a run of blanks yields none.
            any = true;
        } else if (!quoted && (c == ' ' || c == '\t' || c == '\r' || c == '\n')) {
            if (any)
                words.push_back(word);
            word.clear();
            any = false;
        } else {
            word += c;
            any = true;
        }
    }
    if (any)
        words.push_back(word);
    return words;
}

// The first match wins, so a failure to get an answer outranks the answer's error, and that error
// outranks any data that came with it.
std::string MiniAnswer::Describe() const
{
    if (!fault.empty())
        return "failed: " + fault;
    if (hasError)
        return "error " + std::to_string(errorCode) + ": " + TwUTF8Conv::Narrow(errorText);
    if (ready)
        return "ready (window " + std::to_string(hwnd) + ")";
    if (!documentName.empty())
        return "document \"" + TwUTF8Conv::Narrow(documentName) + "\", " + std::to_string(pageCount) + " pages";
    return "ok";
}

MiniAnswer SendMiniCommand(int port, const std::string& line, int timeoutSeconds)
{
    MiniAnswer answer;
    const std::vector<std::string> words = SplitCommandLine(line);
    if (words.empty()) {
        answer.fault = "no command";
        return answer;
    }
    const auto builder = Builders().find(words[0]);
    if (builder == Builders().end()) {
        answer.fault = "unknown command " + words[0];
        return answer;
    }
    const std::string endpoint = "http://127.0.0.1:" + std::to_string(port);
    // The proxy is also the soap context that owns the request and the response, so whatever the
    // caller needs is copied into answer before this goes out of scope.
    DLMiniSSvrProxy proxy(endpoint.c_str());
    // gSOAP counts these in seconds. Connecting has its own fixed limit; the caller's timeout
    // covers sending and receiving.
    proxy.connect_timeout = 10;
    proxy.recv_timeout = timeoutSeconds;
    proxy.send_timeout = timeoutSeconds;
    std::string problem;
    mdl__Command_Request* request = builder->second(&proxy, words, problem);
    // A builder may return a request and still have set problem, so both are checked.
    if (request == nullptr || !problem.empty()) {
        answer.fault = problem.empty() ? "bad command" : problem;
        return answer;
    }
    mdl__Response response{};
    // A successful call without a response object also counts as failed; it has no fault to print,
    // so it gets the text "empty answer" below.
    if (proxy.Command(request, response) != SOAP_OK || response.response == nullptr) {
        std::ostringstream text;
        proxy.soap_stream_fault(text);
        answer.fault = response.response == nullptr && proxy.error == SOAP_OK ? "empty answer" : text.str();
        return answer;
    }
    // Set for an answer that carries an error too; sent tells only that a reply arrived.
    answer.sent = true;
    mdl__Command_Response* base = response.response;
    if (base->m_Error != nullptr) {
        answer.hasError = true;
        answer.errorCode = base->m_Error->m_Codigo;
        answer.errorText = base->m_Error->m_Descripcion;
    }
    // The cast is valid only after the runtime type has matched. Other replies leave the data
    // fields at their defaults, and Describe then prints "ok" unless there is an error.
    if (base->soap_type() == SOAP_TYPE_mdl__AreYouReady_Response) {
        auto* ready = static_cast<mdl__AreYouReady_Response*>(base);
        answer.ready = ready->m_bReady;
        answer.hwnd = ready->m_Hwnd;
    } else if (base->soap_type() == SOAP_TYPE_mdl__GetInfoCurDoc_Response) {
        auto* info = static_cast<mdl__GetInfoCurDoc_Response*>(base);
        answer.documentName = info->m_NombreDoc;
        answer.pageCount = info->m_NumPaginas;
    }
    return answer;
}

}  // namespace ardopeer
