// Images of the asset store in a document of the stand-in host: the update
// of placed images from their binaries, the import of the document's own
// images with its choice dialog, the drop of a dragged binary on a frame,
// and the DAM panel's content (its stored state and its layout).

#include "ArdoBinariesToDAM.h"
#include "ArdoDAMImageUpdater.h"
#include "ArdoDAMPanel.h"
#include "ArdoModelUtilsAccess.h"
#include "DLDocument.h"
#include "DLPageItem.h"
#include "DamTestSession.h"
#include "HostLayoutEdit.h"
#include "IArdoModelUtils.h"
#include "IDocument.h"
#include "IDocumentStructure.h"
#include "InterfacePtr.h"
#include "OxDocument.h"
#include "TwDAMImageProcess.h"
#include "TwDAMMainComp.h"
#include "TwOxLinks.h"
#include "TwUTF8Conv.h"

#include <filesystem>

namespace {

namespace fs = std::filesystem;
using namespace damtest;
using uitest::Click;
using uitest::Find;
using uitest::FindButton;
using uitest::WhenModal;

// Request code counted by the tests as the download of a binary's file.
constexpr int kInterchange = 99;
// Request code for asking the server which binary ids it knows.
constexpr int kCheckExist = 100;
// The two elements differ in the last two flags given to SetEiInfo in SetUp: both true for this
// one, both false for the other. Images in the second are not proposed for import.
constexpr int kEditableEi = 610;
constexpr int kLockedEi = 611;

class DamImages : public DamTest {
protected:
    void SetUp() override
    {
        DamTest::SetUp();
        // Both folders must exist before the pictures are written and the document is saved into
        // them.
        fs::create_directories(fElsewhere);
        fs::create_directories(fDocFolder);
        for (const char* name : {"sea.png", "logo.png", "cliff.png"})
            WritePng(fElsewhere / name, 20, 10);
        InterfacePtr<IApplication> app(GetExecutionContextSession()->QueryApplication());
        InterfacePtr<IDocFileHandler> files(app, IID_IDOCFILEHANDLER);
        fDocRef = files->NewDocument(PMString("Images"));
        // Saving gives the document a folder of its own, which is where the updater and the drop
        // put the files they download.
        ASSERT_TRUE(OxDocument(fDocRef).SaveAs(TwUTF8Conv::Wide(fDocFolder / "page.indd")));
        fDocument = DLDocument(fDocRef);
        fDocument.SetEiInfo(kEditableEi, 0, 0, true, true);
        fDocument.SetEiInfo(kLockedEi, 0, 0, false, false);
        // The tests count requests from zero, so those made while setting up are dropped.
        sessiontest::Peer().ClearRequests();
    }
    void TearDown() override
    {
        fDocument = DLDocument();  // lets the document's data go before the host
        DamTest::TearDown();
    }
    IDataBase* Db() const { return fDocRef.GetDataBase(); }
    UID Layer() const
    {
        // Frames go on the layer of the first spread, looked up at each call.
        InterfacePtr<ISpreadList> spreads(fDocRef, IID_ISPREADLIST);
        return HostLayout::GetSpreadLayer(Db(), spreads->GetNth(0), kInvalidUID);
    }
    // A graphic frame showing the file of "elsewhere" (none: empty), with
    // that binary id and element.
    DLPageItem Frame(double y, const char* file, int binaryId, int eiId = 0)
    {
        // Frames are 40 points high, so callers that step y by 50 get frames that do not overlap.
        DLPageItem frame(UIDRef(Db(), HostLayout::NewGraphicFrame(Db(), Layer(), PMRect(0, y, 50, y + 40))));
        if (file != nullptr)
            EXPECT_TRUE(frame.PlaceFile(TwUTF8Conv::Wide(fElsewhere / file), false, false));
        // Written after the file is placed, so that the frame ends up with the id asked for
        // whatever placing does to it.
        frame.SetBinaryId(binaryId);
        if (eiId != 0)
            frame.SetEiId(eiId);
        return frame;
    }
    // Counts since the last ClearRequests, which SetUp calls at its end.
    static size_t Calls(int code) { return sessiontest::Peer().CountRequests(code); }
    std::wstring InDocFolder(const char* name) const { return L"file://" + TwUTF8Conv::Wide(fDocFolder / name); }

    // These initialisers may use fFixture because it belongs to the base class, which is
    // constructed before the members here.
    fs::path fElsewhere = fs::path(fFixture.Path()) / "elsewhere";
    fs::path fDocFolder = fs::path(fFixture.Path()) / "doc";
    UIDRef fDocRef;
    DLDocument fDocument;
};

}  // namespace

// ---- The updater ----

TEST_F(DamImages, TheUpdaterDownloadsEachBinaryOnceAndRelinksEveryFrameOfIt)
{
    // Four situations: a frame whose file matches its binary, one with the same binary but a
    // different picture, an empty frame that still carries an id, and a frame with a picture but
    // no binary.
    DLPageItem first = Frame(0, "logo.png", 701);
    DLPageItem second = Frame(50, "sea.png", 701);
    DLPageItem lost = Frame(100, nullptr, 702);
    DLPageItem own = Frame(150, "cliff.png", 0);

    // The EPS filter leaves the PNG images alone, without a download.
    ArdoDAMImageUpdater(OxDocument(fDocRef)).Update(ArdoDAMUpdateDlg::kAllItems, ArdoDAMUpdateDlg::kEpsImages);
    EXPECT_EQ(Calls(kInterchange), 0u);

    ArdoDAMImageUpdater(OxDocument(fDocRef)).Update(ArdoDAMUpdateDlg::kAllItems, ArdoDAMUpdateDlg::kAllTypes);
    // Binary 701 is fetched once for its two frames. 702 is fetched although its frame is empty,
    // and the frame with id 0 causes no request.
    EXPECT_EQ(Calls(kInterchange), 2u);  // 701 and 702
    EXPECT_EQ(TwGetLinkedFileURI(first), InDocFolder("logo.png"));
    // This frame showed sea.png; it now follows its binary id to the same downloaded file as the
    // first.
    EXPECT_EQ(TwGetLinkedFileURI(second), InDocFolder("logo.png"));
    EXPECT_EQ(first.GetBinaryId(), 701);
    EXPECT_EQ(second.GetBinaryId(), 701);
    EXPECT_EQ(lost.GetBinaryId(), 0) << "an empty frame loses its binary id";
    // Without a binary id the frame is left alone and keeps its link to the original folder.
    EXPECT_NE(TwGetLinkedFileURI(own).find(L"elsewhere"), std::wstring::npos);
    InterfacePtr<IArdoModelUtils> utils(ArdoQueryModelUtils());
    ASSERT_TRUE(utils);
    // The flag that is raised during the update must be down again when it ends.
    EXPECT_FALSE(utils->GetPlacingFiles());
}

TEST_F(DamImages, TheUpdaterRaisesTheKeepIdsFlagOnlyAfterOkAndReportsAFailedRelink)
{
    UITEST_REQUIRE_DISPLAY();
    DLPageItem frame = Frame(0, "sea.png", 702);
    // Binary 702's file is no picture: the relink fails.
    ardotest::WriteFile(fStore->BinaryFile(702).string(), "not a picture");
    InterfacePtr<IArdoModelUtils> utils(ArdoQueryModelUtils());
    ASSERT_TRUE(utils);

    // Starts as true, so that the false expected below proves that the handler ran and read the
    // flag.
    bool raisedWhileAsking = true;
    WhenModal([&](juce::Component& window) {
        raisedWhileAsking = utils->GetPlacingFiles();
        Click(*FindButton(window, "Cancel"));
    });
    ArdoDAMImageUpdater(OxDocument(fDocRef)).Run();
    EXPECT_FALSE(raisedWhileAsking);
    EXPECT_EQ(Calls(kInterchange), 0u) << "a cancelled dialog changes nothing";

    std::string message;
    // Widens the scope from the selected items to the whole document, as nothing here selects the
    // frame, and confirms.
    WhenModal([&](juce::Component& window) {
        Click(*FindButton(window, "Selected items"));
        Click(*FindButton(window, "All document items"));
        // Registered before the Ok below, because the error report appears while that click's
        // update is running.
        WhenModal([&](juce::Component& box) {
            message = box.getDescription().toStdString();
            Click(*FindButton(box, "Ok"));
        });
        Click(*FindButton(window, "Ok"));
    });
    ArdoDAMImageUpdater(OxDocument(fDocRef)).Run();
    EXPECT_EQ(Calls(kInterchange), 1u);
    // The report names the downloaded file in the document's folder, map.png of binary 702, and
    // not the sea.png that the frame showed.
    EXPECT_NE(message.find("Error placing: " + (fDocFolder / "map.png").string() + "\n"), std::string::npos) << message;
    // A failed relink keeps the id, so a later update can find the binary again; the flag is
    // lowered in this case too.
    EXPECT_EQ(frame.GetBinaryId(), 702);
    EXPECT_FALSE(utils->GetPlacingFiles());
}

// ---- The import of the document's images ----

TEST_F(DamImages, TheImportChecksEachIdOnceReusesKnownFilesAndUploadsOncePerFile)
{
    // Seven frames over three files. Two carry an id the server knows, one shows that same file
    // without an id, two share a new file, one has an id the server does not know, and one lies in
    // the locked element.
    DLPageItem known = Frame(0, "logo.png", 701);
    DLPageItem alsoKnown = Frame(50, "logo.png", 701);
    DLPageItem sameFileAsKnown = Frame(100, "logo.png", 0);
    DLPageItem sea = Frame(150, "sea.png", 0);
    DLPageItem seaAgain = Frame(200, "sea.png", 0);
    DLPageItem gone = Frame(250, "cliff.png", 999, kEditableEi);  // not confirmed: proposed again
    DLPageItem locked = Frame(300, "cliff.png", 0, kLockedEi);    // never proposed

    std::vector<ArdoBinariesToDAM> shown;
    // Stands in for the choice dialog: it receives the rows, sets the choices in place and returns
    // 1 to accept or 0 to cancel. The rows are copied first, so `shown` holds them as they were
    // proposed.
    TwDAMImageProcess::SetDialogRunner([&](std::vector<ArdoBinariesToDAM>& rows) {
        shown = rows;
        for (ArdoBinariesToDAM& row : rows) {
            row.SetChoice(row.fileName == L"sea.png" ? ArdoBinariesToDAM::kInsert : ArdoBinariesToDAM::kIgnore);
            row.fileType = kFileType;
        }
        return 1;
    });
    EXPECT_TRUE(TwDAMImageProcess(OxDocument(fDocRef)).Run(false));
    // The runner is set on the class and not on an object, so it would outlast this test, and its
    // lambda refers to local variables. It has to be taken back here.
    TwDAMImageProcess::SetDialogRunner(nullptr);

    // One check, each id once.
    EXPECT_EQ(Calls(kCheckExist), 1u);
    const auto check = LastRequest(kCheckExist);
    ASSERT_TRUE(check.command);
    // The two ids are 701, carried by two frames, and 999; frames with id 0 add nothing to the
    // check.
    EXPECT_EQ(check.command->mParams->GetArray(0)->__sizeitem, 2);
    // One row per file and not per frame: both sea.png frames share a row. The frame showing
    // logo.png without an id gets none, because its file is already known through 701.
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0].fileName, L"sea.png");
    EXPECT_EQ(shown[1].fileName, L"cliff.png");
    EXPECT_EQ(Calls(kImportBinaries), 1u) << "one upload for the two frames of sea.png";
    EXPECT_EQ(sameFileAsKnown.GetBinaryId(), 701);
    // A new id from the server, above those of the assets 701 to 703.
    EXPECT_GT(sea.GetBinaryId(), 703);
    EXPECT_EQ(seaAgain.GetBinaryId(), sea.GetBinaryId());
    // Choosing to ignore an image marks its frame with -1. The locked frame below was never
    // proposed and keeps 0.
    EXPECT_EQ(gone.GetBinaryId(), -1);
    EXPECT_EQ(locked.GetBinaryId(), 0);
    EXPECT_EQ(known.GetBinaryId(), 701);
    EXPECT_EQ(alsoKnown.GetBinaryId(), 701);
}

// Recognising a file through another frame's id does not depend on the dialog, so that id is kept
// even when the dialog is cancelled.
TEST_F(DamImages, CancellingTheImportKeepsOnlyTheKnownFilesIds)
{
    Frame(0, "logo.png", 701);
    DLPageItem sameFile = Frame(50, "logo.png", 0);
    DLPageItem sea = Frame(100, "sea.png", 0);
    TwDAMImageProcess::SetDialogRunner([](std::vector<ArdoBinariesToDAM>& rows) {
        // An ignore choice would mark the frame with -1 if it were applied. The 0 expected for sea
        // below shows that a cancelled dialog's choices are dropped.
        rows[0].SetChoice(ArdoBinariesToDAM::kIgnore);
        return 0;
    });
    EXPECT_FALSE(TwDAMImageProcess(OxDocument(fDocRef)).Run(false));
    TwDAMImageProcess::SetDialogRunner(nullptr);
    EXPECT_EQ(sameFile.GetBinaryId(), 701);
    EXPECT_EQ(sea.GetBinaryId(), 0);
    EXPECT_EQ(Calls(kImportBinaries), 0u);
}

// Id 999 is unknown to the server, yet it is not checked: with no frame lacking an id there is
// nothing to import. No dialog runner is set, as no dialog is expected.
TEST_F(DamImages, ADocumentWhoseFramesAllCarryIdsEndsAtOnce)
{
    Frame(0, "logo.png", 999);
    EXPECT_TRUE(TwDAMImageProcess(OxDocument(fDocRef)).Run(true));
    EXPECT_EQ(Calls(kCheckExist), 0u);
}

TEST_F(DamImages, RecordsOfElementsOtherThanType1AreMandatoryWhenTheDocumentSaysSo)
{
    fDocument.SetEiType(kEditableEi, 5);
    fDocument.SetEiType(kLockedEi, 1);
    struct Case {
        int option, eiId, binaryId;
        bool mandatory;
        int choice;
    };
    // A record is mandatory only with option 1 and an element whose type is not 1; type 1 or no
    // element at all leaves it optional. The choice follows: optional records start with nothing,
    // mandatory ones with insert, or with ignore when the frame already has a binary id such as
    // 777.
    const Case cases[] = {
        {0, kEditableEi, 0, false, ArdoBinariesToDAM::kNothing},
        {1, kEditableEi, 0, true, ArdoBinariesToDAM::kInsert},
        {1, kEditableEi, 777, true, ArdoBinariesToDAM::kIgnore},
        {1, kLockedEi, 0, false, ArdoBinariesToDAM::kNothing},
        {1, 0, 0, false, ArdoBinariesToDAM::kNothing},
    };
    double y = 0;
    for (const Case& c : cases) {
        // Set before the record is made, because FromPageItem reads the option from the document.
        fDocument.SetAssetOption(c.option);
        DLPageItem frame = Frame(y += 50, "sea.png", c.binaryId, c.eiId);
        ArdoBinariesToDAM record;
        ASSERT_TRUE(record.FromPageItem(fDocument, frame));
        EXPECT_EQ(record.mandatory, c.mandatory) << c.option << " " << c.eiId;
        EXPECT_EQ(record.fChoice, c.choice) << c.option << " " << c.eiId;
        EXPECT_EQ(record.fileName, L"sea.png");
        EXPECT_EQ(record.fullPath, TwUTF8Conv::Wide(fElsewhere / "sea.png"));
        EXPECT_EQ(record.pageName, L"1");
    }
    ArdoBinariesToDAM empty;
    // A frame without a placed file gives no record.
    EXPECT_FALSE(empty.FromPageItem(fDocument, Frame(400, nullptr, 0)));
}

// Takes one dialog through its refusals in turn: a mandatory row not inserted, then a row to
// insert without a type. The batch choices move it from one state to the next.
TEST_F(DamImages, TheDialogValidatesMandatoryRowsAndTypesAndAppliesBatchChoices)
{
    UITEST_REQUIRE_DISPLAY();
    std::vector<ArdoBinariesToDAM> rows(3);
    rows[0].fileName = L"must.png";
    rows[0].mandatory = true;
    rows[0].SetChoice(ArdoBinariesToDAM::kIgnore);
    // To be inserted, but with its type set to 0, which counts as none. The mandatory row above
    // keeps the type it was made with and so passes that check.
    rows[1].fileName = L"free.png";
    rows[1].fileType = 0;
    rows[1].SetChoice(ArdoBinariesToDAM::kInsert);
    rows[2].fileName = L"left.png";
    rows[2].fileType = 0;
    InsertImagesDialogComp dialog(rows);
    EXPECT_TRUE(FindButton(dialog, "Batch choice")->isEnabled());
    // A mandatory row takes "Insert" once its choice cell shows; until then
    // it keeps what it came with.
    EXPECT_EQ(dialog.GetRows()[0].fChoice, ArdoBinariesToDAM::kInsert);
    // Puts the forbidden choice back through the dialog's own row, so that Validate has something
    // to refuse.
    dialog.Row(0).SetChoice(ArdoBinariesToDAM::kIgnore);

    // Runs Validate, which must fail, and returns what its message box said. The answer is
    // registered first because Validate waits for the box.
    const auto refusal = [&] {
        std::string title;
        WhenModal([&](juce::Component& box) {
            title = box.getDescription().toStdString();
            Click(*FindButton(box, "Ok"));
        });
        EXPECT_FALSE(dialog.Validate());
        return title;
    };
    const std::string first = refusal();
    EXPECT_NE(first.find("The exchange file name 'must.png' is mandatory and not being inserted."), std::string::npos)
        << first;
    // The refused row is selected, so the user sees which one is meant.
    EXPECT_TRUE(dialog.GetTable().isRowSelected(0));
    dialog.ApplyBatchChoice(2);  // ignore all: the mandatory row keeps insert
    EXPECT_EQ(dialog.GetRows()[0].fChoice, ArdoBinariesToDAM::kInsert);
    EXPECT_EQ(dialog.GetRows()[1].fChoice, ArdoBinariesToDAM::kIgnore);
    // Batch choice 1 inserts every row. Both free.png and left.png now lack a type, and the first
    // of them in row order is the one reported.
    dialog.ApplyBatchChoice(1);
    const std::string second = refusal();
    EXPECT_NE(second.find("The exchange file name 'free.png' does not have the binary type selected."),
              std::string::npos)
        << second;
    EXPECT_TRUE(dialog.GetTable().isRowSelected(1));
    EXPECT_FALSE(dialog.GetTable().isRowSelected(0));
    dialog.ApplyBatchChoice(3);  // nothing: only the mandatory rows need a type, which they have
    EXPECT_TRUE(dialog.Validate());

    auto* all = Find<juce::ComboBox>(dialog, "cbApplyBinaryType");
    ASSERT_NE(all, nullptr);
    // Sent synchronously, so that the type has reached every row before the loop reads them.
    all->setSelectedId(kFileType, juce::sendNotificationSync);
    for (const ArdoBinariesToDAM& row : dialog.GetRows())
        EXPECT_EQ(row.fileType, kFileType);

    std::vector<ArdoBinariesToDAM> mandatoryOnly(1);
    mandatoryOnly[0].mandatory = true;
    InsertImagesDialogComp allMandatory(mandatoryOnly);
    // With mandatory rows only there is no choice to make in a batch, so the button is off.
    EXPECT_FALSE(FindButton(allMandatory, "Batch choice")->isEnabled());
}

// ---- The drop of a dragged binary ----

TEST_F(DamImages, ADropOnAnEmptyGraphicFramePlacesTheBinaryAndStoresItsId)
{
    // The same empty frame takes a failed drop and then a good one, which shows that the failure
    // leaves nothing behind that would hinder the next drop.
    DLPageItem empty = Frame(0, nullptr, 0);
    DLPageItem text(UIDRef(Db(), HostLayout::NewTextFrame(Db(), Layer(), PMRect(100, 0, 200, 50), 1, L"text")));
    InterfacePtr<IPMUnknown> textTarget(text.GetUIDRef(), IID_IHIERARCHY);
    InterfacePtr<IPMUnknown> emptyTarget(empty.GetUIDRef(), IID_IHIERARCHY);
    EXPECT_FALSE(TwDAMAcceptsDrop(textTarget.get()));
    EXPECT_TRUE(TwDAMAcceptsDrop(emptyTarget.get()));

    // No binary has the id 9999: the drop fails and the frame keeps id 0 and no link.
    EXPECT_EQ(TwDAMDropBinary(emptyTarget.get(), 9999), kFailure);
    EXPECT_EQ(empty.GetBinaryId(), 0);
    EXPECT_FALSE(empty.HasLinkResource());

    EXPECT_EQ(TwDAMDropBinary(emptyTarget.get(), 702), kSuccess);
    EXPECT_EQ(empty.GetBinaryId(), 702);
    // The dropped file is linked from the document's folder, as after an update.
    EXPECT_EQ(TwGetLinkedFileURI(empty), InDocFolder("map.png"));
}

// ---- The panel's content ----

TEST_F(DamImages, ThePanelKeepsItsDisplayModeAndColumnLayoutInItsState)
{
    TwDAMMainComp content(0, nullptr);
    content.setSize(400, 300);
    // The table is made anew at each switch.
    const auto header = [&]() -> juce::TableHeaderComponent& { return content.GetList().GetTable()->getHeader(); };
    const int column = header().getColumnIdOfIndex(0, true);
    header().setColumnWidth(column, 150);
    // The box numbers its entries from 1 and the list its modes from 0, so entry 2 is mode 1 and
    // entry 1 is mode 0.
    content.GetDisplayModeBox().setSelectedId(2, juce::sendNotificationSync);
    EXPECT_EQ(content.GetList().GetDisplayMode(), 1);
    content.GetDisplayModeBox().setSelectedId(1, juce::sendNotificationSync);
    EXPECT_EQ(content.GetList().GetDisplayMode(), 0);
    // The column was widened on a table that no longer exists, so the width must have been saved
    // at the switch and given to the new table.
    EXPECT_EQ(header().getColumnWidth(column), 150) << "the table's layout before the switch";

    content.GetDisplayModeBox().setSelectedId(2, juce::sendNotificationSync);
    const std::wstring state = content.GetStatus();
    const auto xml = juce::parseXML(juce::String(state.c_str()));
    ASSERT_NE(xml, nullptr);
    EXPECT_EQ(xml->getTagName(), "DAMMainComponent");
    // The state stores the box's entry, 2, and not the list's mode, 1.
    EXPECT_EQ(xml->getIntAttribute("DisplayModeViews"), 2);
    EXPECT_TRUE(xml->getStringAttribute("ItemsListStatus").isNotEmpty());

    TwDAMMainComp reopened(0, nullptr);
    // A foreign root element, an entry below the first, a missing attribute and text that is no
    // XML: each must leave the panel in its initial mode 0.
    for (const char* ignored : {"<Other DisplayModeViews=\"2\"/>", "<DAMMainComponent DisplayModeViews=\"0\"/>",
                                "<DAMMainComponent/>", "not xml"}) {
        reopened.SetStatus(TwUTF8Conv::Wide(ignored));
        EXPECT_EQ(reopened.GetList().GetDisplayMode(), 0) << ignored;
    }
    reopened.SetStatus(state);
    EXPECT_EQ(reopened.GetList().GetDisplayMode(), 1);
    EXPECT_EQ(reopened.GetDisplayModeBox().getSelectedId(), 2);
    // The table's layout travels with the state, although the reopened panel has shown only the
    // other mode since.
    EXPECT_EQ(reopened.GetSavedListStatus(), content.GetSavedListStatus());
}

// Checks the pure layout function, with no component or window involved.
TEST(DamPanelLayout, ChildrenFollowTheComponentsSize)
{
    const TwDAMMainLayout layout = TwDAMMainCompLayout(390, 300);  // t = 100
    // The selector ends at 275 and the mode box starts 5 further on at 280, ending at 380, which
    // leaves a margin of 10 in the width of 390.
    EXPECT_EQ(layout.querySelector, juce::Rectangle<int>(10, 5, 265, 25));
    EXPECT_EQ(layout.displayMode, juce::Rectangle<int>(280, 5, 100, 25));
    // The list is as wide as the component less 10 on each side, and ends at 40 + 220 = 260, above
    // the bottom row that starts at 275.
    EXPECT_EQ(layout.list, juce::Rectangle<int>(10, 40, 370, 220));
    EXPECT_EQ(layout.importButton, juce::Rectangle<int>(10, 275, 80, 20));
    // Runs from 190 to 390, flush with the right edge and without the margin the list keeps.
    EXPECT_EQ(layout.paginator, juce::Rectangle<int>(190, 275, 200, 20));
}

