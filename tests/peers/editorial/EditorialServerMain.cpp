// The stand-in editorial server as a program: serves "urn:desk-loom" on
// 127.0.0.1 until it is interrupted, keeping the files sent to it in the
// upload folder.
//
//     editorial-server [--port N] [--uploads FOLDER]
//                      [--user ID:NAME:PASSWORD[:FULL NAME]]... [--grant ID:PRIVILEGE[,PRIVILEGE...][:CONTEXT]]...
//                      [--preference POSITION=VALUE]... [--store FIXTURE FOLDER [--store-work FOLDER]]
//
// Without users every command gets an empty reply. With users the server
// knows them: logins by id or by name and password open sessions, the
// preferences (--preference: the value at a position of the reply, true,
// false, a number or text) and the users' privileges (--grant: global
// privileges, or within the workflow context CONTEXT, such as a
// publication's CE) are answered, a logout closes the session, and a client of an
// open session may keep a notification connection.
//
// With --store the server keeps a store (tests/peers/editorial/
// EditorialStore.h) loaded from the folder's "store.txt", and the content
// objects of its "contents.txt" when it has one: pages are checked out and
// in for real, every checked-in version kept in the working folder
// (--store-work, by default "store" in the upload folder).
//
// The port defaults to the client configuration's default server port
// ("HOST.Port", 10350); 0 picks a free one. The endpoint is printed first,
// then a line for each request received. On its standard input the server
// takes commands that it sends over every notification connection:
//     test              a connection test ("nsdl:testConnection")
//     checkin ID        a check-in message for document ID
//     kill USERID       disconnects that user
// and, as the layout service, requests to the engine registered last (an
// engine-mode client, or a client engine), each answered on one line and
// kept in the folder "engine-results" of the upload folder:
//     create DOCUMENT PAGE[:TEMPLATE]...  create document pages (DOCUMENT 0: a new one)
//     apply PAGE[:TEMPLATE]...            apply document pages
//     pdf PAGE...                         make the pages' PDFs
//     docpdf DOCUMENT USER EDITOR         make the document's PDF, merged with
//                                         the editor document of that file name

#include "EditorialContents.h"
#include "EditorialLayoutService.h"
#include "EditorialPeer.h"
#include "EditorialSessions.h"
#include "EditorialStore.h"
#include "TwUTF8Conv.h"

#include <poll.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <map>
#include <memory>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

bool ParseInt(const std::string& text, int& value)
{
    char* end = nullptr;
    const long parsed = std::strtol(text.c_str(), &end, 10);
    if (text.empty() || *end != '\0' || parsed < 0 || parsed > 0x7FFFFFFF)
        return false;
    value = static_cast<int>(parsed);
    return true;
}

std::vector<std::string> Split(const std::string& text, char separator, size_t maxParts)
{
    std::vector<std::string> parts;
    size_t start = 0;
    while (parts.size() + 1 < maxParts) {
        const size_t found = text.find(separator, start);
        if (found == std::string::npos)
            break;
        parts.push_back(text.substr(start, found - start));
        start = found + 1;
    }
    parts.push_back(text.substr(start));
    return parts;
}

int Usage()
{
    std::cerr << "usage: editorial-server [--port N] [--uploads FOLDER] [--user ID:NAME:PASSWORD[:FULL NAME]]...\n"
                 "                        [--grant ID:PRIVILEGE[,PRIVILEGE...][:CONTEXT]]... [--preference POSITION=VALUE]...\n"
                 "                        [--store FIXTURE_FOLDER [--store-work FOLDER]]\n";
    return 2;
}

std::mutex gOutput;

void Say(const std::string& line)
{
    std::lock_guard<std::mutex> guard(gOutput);
    std::cout << line << std::endl;
}

// One line for each request, as it is recorded.
void ReportRequests(const ardopeer::EditorialPeer& peer, const std::atomic<bool>& stopping)
{
    size_t reported = 0;
    for (;;) {
        const bool last = stopping;  // the requests up to the stop are reported
        const auto requests = peer.Requests();
        for (; reported < requests.size(); ++reported) {
            const ardopeer::RecordedRequest& request = requests[reported];
            std::ostringstream line;
            line << "request: " << request.operation;
            if (request.command)
                line << " command " << request.command->mCommandType << " session " << request.command->mIdSesion
                     << " user " << request.command->mIdUsuario;
            for (int value : request.ints)
                line << " " << value;
            Say(line.str());
        }
        if (last)
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
}

// "PAGE[:TEMPLATE]" words into pages; false on a word that is neither.
bool LayoutPages(std::istringstream& words, std::vector<ardopeer::LayoutPage>& pages)
{
    std::string word;
    while (words >> word) {
        const auto fields = Split(word, ':', 2);
        ardopeer::LayoutPage page;
        if (!ParseInt(fields[0], page.pageId) || (fields.size() > 1 && !ParseInt(fields[1], page.templateDocumentId)))
            return false;
        page.applyTemplate = page.templateDocumentId != 0;
        pages.push_back(page);
    }
    return !pages.empty();
}

// A layout-service request to the registered engine; false when the line is
// none.
bool SendToEngine(ardopeer::EditorialLayoutService& layout, const std::string& command)
{
    std::istringstream words(command);
    std::string verb;
    words >> verb;
    std::vector<ardopeer::LayoutPage> pages;
    ardopeer::EngineAnswer answer;
    int first = 0, second = 0;
    if (verb == "create" && words >> first && LayoutPages(words, pages)) {
        answer = layout.CreateDocumentPages(first, pages);
    } else if (verb == "apply" && LayoutPages(words, pages)) {
        answer = layout.ApplyDocumentPages(pages);
    } else if (verb == "pdf" && LayoutPages(words, pages)) {
        std::vector<int> ids;
        for (const auto& page : pages)
            ids.push_back(page.pageId);
        answer = layout.MakePdf(ids);
    } else if (verb == "docpdf" && words >> first >> second) {
        std::string editor;
        words >> editor;
        answer = layout.MakeDocumentPdf(first, second, TwUTF8Conv::Wide(editor));
    } else {
        return false;
    }
    std::string text = ardopeer::EngineAnswerText(answer);
    for (char& c : text)
        c = c == '\n' ? ' ' : c;
    Say("engine: " + verb + ": " + text + "(" + answer.file.string() + ")");
    return true;
}

void Notify(ardopeer::EditorialPeer& peer, const std::string& command)
{
    std::istringstream words(command);
    std::string verb;
    int value = 0;
    words >> verb;
    const bool hasValue = static_cast<bool>(words >> value);
    for (int session : peer.NotificationSessions()) {
        ardopeer::NotifyResult result;
        if (verb == "test" && !hasValue)
            result = peer.NotifyTestConnection(session);
        else if (verb == "checkin" && hasValue)
            result = peer.NotifyMessageCheckin(session, value);
        else if (verb == "kill" && hasValue)
            result = peer.NotifyKillUser(session, value);
        else {
            Say("commands: test | checkin ID | kill USERID | create DOCUMENT PAGE[:TEMPLATE]... | "
                "apply PAGE[:TEMPLATE]... | pdf PAGE... | docpdf DOCUMENT USER EDITOR");
            return;
        }
        Say("session " + std::to_string(session) + ": " +
            (result.status == 0 ? "answered" + (verb == "test" ? " " + std::to_string(result.value) : std::string())
                                : "status " + std::to_string(result.status) + " " + result.fault));
    }
}

// A preference's value as written on the command line.
ardopeer::PeerValue PreferenceValue(const std::string& text)
{
    int number = 0;
    if (text == "true" || text == "false")
        return text == "true";
    if (ParseInt(text, number))
        return number;
    return TwUTF8Conv::Wide(text);
}

}  // namespace

int main(int argc, char** argv)
{
    int port = 10350;
    std::string uploads = ".";
    ardopeer::EditorialSessions sessions;
    std::map<int, std::vector<ardopeer::PeerPrivilegeGroup>> grants;  // by user
    bool hasUsers = false;
    std::string storeFixture;
    std::string storeWork;
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        const bool hasValue = i + 1 < argc;
        if (argument == "--port" && hasValue) {
            if (!ParseInt(argv[++i], port))
                return Usage();
        } else if (argument == "--uploads" && hasValue) {
            uploads = argv[++i];
        } else if (argument == "--user" && hasValue) {
            const auto fields = Split(argv[++i], ':', 4);
            int id = 0;
            if (fields.size() < 3 || !ParseInt(fields[0], id) || id == 0)
                return Usage();
            sessions.AddUser(ardopeer::PeerUser(id, TwUTF8Conv::Wide(fields[1]), TwUTF8Conv::Wide(fields[2]),
                                                TwUTF8Conv::Wide(fields.size() > 3 ? fields[3] : fields[1])));
            hasUsers = true;
        } else if (argument == "--store" && hasValue) {
            storeFixture = argv[++i];
        } else if (argument == "--store-work" && hasValue) {
            storeWork = argv[++i];
        } else if (argument == "--preference" && hasValue) {
            const auto fields = Split(argv[++i], '=', 2);
            int position = 0;
            if (fields.size() != 2 || !ParseInt(fields[0], position))
                return Usage();
            sessions.SetPreference(position, PreferenceValue(fields[1]));
        } else if (argument == "--grant" && hasValue) {
            const auto fields = Split(argv[++i], ':', 3);
            int id = 0;
            ardopeer::PeerPrivilegeGroup group;
            if (fields.size() < 2 || !ParseInt(fields[0], id) ||
                (fields.size() == 3 && !ParseInt(fields[2], group.groupId)))
                return Usage();
            for (const std::string& text : Split(fields[1], ',', 1000)) {
                int privilege = 0;
                if (!ParseInt(text, privilege))
                    return Usage();
                group.privileges.emplace_back(privilege, 1);
            }
            grants[id].push_back(std::move(group));
        } else {
            return Usage();
        }
    }
    for (auto& [userId, groups] : grants)
        sessions.SetPrivileges(userId, std::move(groups), {});

    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);

    // Uploads land in that folder: without it every request with a file
    // would be cut off.
    std::error_code folderError;
    std::filesystem::create_directories(uploads, folderError);
    if (folderError) {
        std::cerr << "editorial-server: cannot make the uploads folder " << uploads << ": " << folderError.message() << "\n";
        return 2;
    }
    ardopeer::EditorialPeer peer(TwUTF8Conv::Wide(uploads));
    std::unique_ptr<ardopeer::EditorialStore> store;
    std::unique_ptr<ardopeer::EditorialContents> contents;
    if (!storeFixture.empty()) {
        try {
            store = std::make_unique<ardopeer::EditorialStore>(
                storeFixture, storeWork.empty() ? std::filesystem::path(uploads) / "store" : std::filesystem::path(storeWork));
            if (std::filesystem::exists(std::filesystem::path(storeFixture) / "contents.txt"))
                contents = std::make_unique<ardopeer::EditorialContents>(storeFixture);
        } catch (const std::exception& error) {
            std::cerr << "editorial-server: " << error.what() << "\n";
            return 1;
        }
        store->Install(peer);
        if (contents)
            contents->Install(peer);
        store->SetContents(contents.get());  // the entities it makes get contents
    }
    ardopeer::EditorialLayoutService layout(std::filesystem::path(uploads) / "engine-results");
    layout.Install(peer);
    if (hasUsers) {
        sessions.Install(peer);
        peer.SetClientConnectCheck([&sessions](int session) { return sessions.GetSessions().count(session) != 0; });
    }
    if (!peer.Start(port)) {
        std::cerr << "editorial-server: cannot listen on 127.0.0.1:" << port << "\n";
        return 1;
    }
    Say("editorial-server listening on " + peer.Endpoint());

    std::atomic<bool> stopping{false};
    std::thread reporter([&] { ReportRequests(peer, stopping); });
    // Commands from the standard input, looked for every 200 ms.
    std::thread console([&] {
        std::string pending;
        while (!stopping) {
            pollfd input{STDIN_FILENO, POLLIN, 0};
            if (poll(&input, 1, 200) <= 0)
                continue;
            char buffer[1024];
            const ssize_t count = ::read(STDIN_FILENO, buffer, sizeof(buffer));
            if (count <= 0)
                break;  // no more input
            pending.append(buffer, static_cast<size_t>(count));
            for (size_t end = pending.find('\n'); end != std::string::npos; end = pending.find('\n')) {
                const std::string line = pending.substr(0, end);
                pending.erase(0, end + 1);
                if (!line.empty() && !SendToEngine(layout, line))
                    Notify(peer, line);
            }
        }
    });

    int received = 0;
    sigwait(&signals, &received);
    stopping = true;
    console.join();
    peer.Stop();
    reporter.join();
    Say("editorial-server stopped (" + std::to_string(peer.Requests().size()) + " requests)");
    return 0;
}
