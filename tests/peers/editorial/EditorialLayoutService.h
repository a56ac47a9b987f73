#pragma once

// The stand-in server as the editorial system's layout service: it keeps
// the engines that register with it (SCRegisterEngine 102: mode 0 an engine
// listening on its own address, mode 1 a client engine whose registering
// connection stays open; SCUnregisterEngine 103), and sends them engine
// requests ("ide:EngineExecCommand" of "urn:desk-loom-engine"): create
// document pages (202), apply document pages (208), make the PDFs of pages
// (101), make a document's PDF (236), place entities (272), make and merge
// back a related editor document (282, 285) and paste boxes (293). What the engine puts back through
// its own server commands lands in the store; each answer is kept here and
// written, one text file per request, into the results folder.

#include "EditorialPeer.h"

#include <condition_variable>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace ardopeer {

// A page as the layout service asks for it: the page, the server id of its
// template document (0 none), its order number (0 leave it) and whether the
// template is applied.
struct LayoutPage {
    int pageId = 0;
    int templateDocumentId = 0;
    int order = 0;
    bool applyTemplate = true;
};

// What came back for one engine request.
struct EngineAnswer {
    int status = -1;               // the SOAP status of the exchange (-1: no engine)
    std::string fault;             // the fault's text, when the engine answered with one
    bool hasReply = false;         // false: answered without response data
    int commandType = 0;
    int runStatus = 0;
    int errorCode = 0;             // 0: no error list
    std::wstring errorText;
    std::vector<std::pair<int, std::wstring>> infos;
    std::vector<std::string> results;  // the reply's data items, as text
    std::filesystem::path file;        // where the answer was written
};

class EditorialLayoutService {
public:
    // `resultsFolder` receives one file per answer.
    explicit EditorialLayoutService(std::filesystem::path resultsFolder);
    ~EditorialLayoutService();
    EditorialLayoutService(const EditorialLayoutService&) = delete;
    EditorialLayoutService& operator=(const EditorialLayoutService&) = delete;

    // Answers 102 and 103 on the peer.
    void Install(EditorialPeer& peer);

    // Waits until an engine is registered (false on time-out).
    bool WaitForEngine(int timeoutMs = 30000) const;
    // The registered engine's id; 0 without one.
    int EngineId() const;
    // "host:port" of a listening engine, "client" for a client engine, empty
    // without one.
    std::string EngineAddress() const;
    // How many engines have unregistered.
    int Unregistrations() const;

    // The requests, each sent to the engine registered last, which answers
    // once it has run the command.
    EngineAnswer CreateDocumentPages(int documentId, const std::vector<LayoutPage>& pages);
    EngineAnswer ApplyDocumentPages(const std::vector<LayoutPage>& pages);
    EngineAnswer MakePdf(const std::vector<int>& pageIds);
    // The document merged with its editor document (the server's file name)
    // and its PDF made for the user.
    EngineAnswer MakeDocumentPdf(int documentId, int userId, const std::wstring& editorDocument = L"");
    // Entities placed again (272): each pair the entity whose content is
    // placed, the placed one and the kind of document.
    EngineAnswer PlaceEntities(const std::vector<std::pair<int, int>>& pairs, int documentKind = 1);
    // The editor document related to a document made (282).
    EngineAnswer MakeRelatedEditor(int documentId);
    // The editor document (the server's file name) merged back into its
    // document, which goes back to the server (285), with its PDF when
    // asked.
    EngineAnswer MergeRelatedEditor(int documentId, const std::wstring& editorDocument, int userId, bool makePdf);
    // The boxes of the source document's pages (`sourcePages` of them)
    // pasted onto the target's pages from the first listed on (293).
    EngineAnswer PasteBoxes(int sourceDocumentId, int targetDocumentId, const std::vector<int>& targetPageIds,
                            int sourcePages);
    // Any request: the code and its parameter slots (taken).
    EngineAnswer Send(int commandCode, tws__array* params, bool compressedAnswer = false);

    std::vector<EngineAnswer> Answers() const;

private:
    struct Engine;
    struct Channel;
    std::shared_ptr<Engine> Current() const;
    EngineAnswer Keep(int commandCode, EngineAnswer answer);

    std::filesystem::path fResults;
    mutable std::mutex fLock;
    mutable std::condition_variable fChanged;
    std::shared_ptr<Engine> fEngine;
    int fNextId = 1;
    int fUnregistrations = 0;
    std::vector<EngineAnswer> fAnswers;
};

// Its text, for a person: "NNN-CODE.txt" content.
std::string EngineAnswerText(const EngineAnswer& answer);

}  // namespace ardopeer
