#pragma once

// The set-up the host shell's tests on one page document share: the
// stand-in editorial server's store (publication 1 with issue 10) and its
// sessions on the peer, the shell's home folder, and the test document
// saved as a page document of the store with its page and a text frame.

#include "DLDocument.h"
#include "EditorialPeer.h"
#include "EditorialSessions.h"
#include "EditorialStore.h"
#include "HostLayout.h"
#include "HostLayoutEdit.h"
#include "IDataBase.h"
#include "IDocument.h"
#include "OxPage.h"
#include "OxTestDocument.h"
#include "ShellProcess.h"
#include "TestSupport.h"
#include "TwOxDocData.h"
#include "TwOxPageData.h"
#include "TwUTF8Conv.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace ardotest {

class PageStoreShellFixture : public testing::Test {
protected:
    // `tag` names the test's folders.
    explicit PageStoreShellFixture(const std::string& tag)
        : fFixtures(tag + "-fixtures"), fStoreWork(tag + "-store"), fPeerDir(tag + "-peer"), fHome(tag + "-home")
    {
    }

    // The store and the sessions with the user, installed on the peer (not
    // started yet).
    void InstallStore(const ardopeer::PeerUser& user)
    {
        WriteFile(fFixtures / "store.txt", "publication|1|Daily Courier\nissue|10|1|Monday edition\n");
        fStore = std::make_unique<ardopeer::EditorialStore>(fFixtures.Path(), fStoreWork.Path());
        fSessions.AddUser(user);
        fSessions.Install(fPeer);
        fStore->Install(fPeer);
    }

    // The test document as page document `documentId` (version 1 of
    // "Courier-88.indd" in issue 10) with page `pageId`, a text frame
    // holding the text on its spread, saved to the file.
    void PutPageDocument(int documentId, int pageId, const std::wstring& frameText, const std::string& file)
    {
        DLDocument editorial(fDocument.document);
        editorial.GetDocData()->SetDocumentId(documentId);
        editorial.GetDocData()->SetDocumentType(1);
        editorial.SaveData();
        IDataBase* db = fDocument.document.GetDataBase();
        TwOxPageData(OxDocument(fDocument.document).GetPage(0).GetUIDRef()).SetPageId(pageId);
        db->BeginTransaction();
        HostLayout::NewTextFrame(db, HostLayout::GetSpreadLayer(db, fDocument.spread.GetUID(), kInvalidUID),
                                 PMRect(10, 10, 200, 60), 1, frameText);
        db->EndTransaction();
        ASSERT_EQ(fDocument.Files()->SaveAs(fDocument.document, file), kSuccess);
        fStore->PutDocument(documentId, 1, L"Courier-88.indd", file);
        fStore->PutPage(pageId, 10, 1, documentId);
    }

    TempDir fFixtures;
    TempDir fStoreWork;
    TempDir fPeerDir;
    TempDir fHome;
    ardopeer::EditorialSessions fSessions;
    ardopeer::EditorialPeer fPeer{TwUTF8Conv::Wide(fPeerDir.Path())};
    std::unique_ptr<ardopeer::EditorialStore> fStore;
    OxTestDocument fDocument;
};

}  // namespace ardotest
