// The annotations of a document in the stand-in host with ArdoModel's
// implementations: the edit permission and the local login with the users a
// document keeps, the annotation defaults in the session's preferences, and
// the document's annotation file. No display: message boxes are logged and
// dialogs end as closed.

#include "AnnotTestSession.h"
#include "LayerRecordBytes.h"
#include "ArdoLoginData.h"
#include "HostLayout.h"
#include "IDocument.h"
#include "ITwAnnotDataPersist.h"
#include "ITwDLPreferences.h"
#include "InterfacePtr.h"
#include "OxDocument.h"
#include "OxTestDocument.h"
#include "TestSupport.h"
#include "TwAnnotBezier.h"
#include "TwAnnotDefaultValues.h"
#include "TwAnnotDoc.h"
#include "TwAnnotLayer.h"
#include "TwAnnotTextShape.h"
#include "TwLocalLoginDialog.h"
#include "TwLocalLoginUtils.h"
#include "TwMemSerializer.h"
#include "TwModelIDs.h"
#include "TwOxHostUtils.h"
#include "TwUTF8Conv.h"

#include <gtest/gtest.h>

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

namespace {

// Adds access to the three things these tests vary or inspect: the login mode, the layer of a
// spread and the raw bytes of the users stored in the document.
class AnnotDocument : public AnnotTestSession {
protected:
    // Local mode is the login data's "not logged in" state. In it a shape's author name and
    // password decide who may edit, not the user id.
    void SetLocalMode(bool local) { ArdoLoginData::GetInstance().SetNotLoggedIn(local); }

    TwAnnotLayer& Layer(const UIDRef& spread)
    {
        InterfacePtr<ITwAnnotDataPersist> holder(spread, IID_ITWANNOTDATAPERSIST);
        return *holder->GetLayer();  // the spread keeps it
    }

    // Read as raw bytes, so the tests pin the stored format and not just a round trip through the
    // same class.
    std::string LocalUsersBlob() { return fDoc.BlackBox(fDoc.document, kTwLocalUsersKey.Get()); }

};

// Builds the expected stored form of a string: a 4-byte length, then two bytes per character, low
// byte first. L"ana" becomes the length 6 and the bytes 61 00 6E 00 61 00.
std::string Wide(const std::wstring& text)
{
    std::string bytes;
    // The length counts bytes, not characters, at two per character even where wchar_t is four
    // bytes wide.
    const int32_t count = static_cast<int32_t>(text.size() * 2);
    bytes.append(reinterpret_cast<const char*>(&count), 4);
    for (wchar_t c : text) {
        bytes.push_back(static_cast<char>(c & 0xFF));
        bytes.push_back(static_cast<char>((c >> 8) & 0xFF));
    }
    return bytes;
}

// Copies the value in the machine's own byte order.
std::string U32(uint32_t value) { return std::string(reinterpret_cast<const char*>(&value), 4); }

TEST_F(AnnotDocument, WhoMayEditAnAnnotation)
{
    // With a session only the user id counts, so the second row fails although its author name is
    // the login name. In local mode the id is ignored: author 0 passes in the third row and kUser
    // fails in the next two. The last two rows share an empty shape password, which matches as
    // long as nothing has been entered and stops matching once "pw" is.
    const struct {
        const char* name;
        bool local;
        int32_t author;
        std::wstring authorName;
        std::wstring shapePassword;
        std::wstring entered;
        bool canEdit;
    } cases[] = {
        {"the author, by user id", false, kUser, L"someone", L"x", L"", true},
        {"another user id, whatever the names", false, 8, L"ana", L"", L"", false},
        {"local: the login name and the entered password", true, 0, L"ana", L"pw", L"pw", true},
        {"local: another password", true, kUser, L"ana", L"pw", L"other", false},
        {"local: another author name", true, kUser, L"bea", L"pw", L"pw", false},
        {"local: made with a session, before any local login", true, 8, L"ana", L"", L"", true},
        {"local: made with a session, after a local login", true, kUser, L"ana", L"", L"pw", false},
    };
    for (const auto& c : cases) {
        // CanEdit is given nothing but the shape; the mode and the entered password come from
        // singletons, so both are set anew for each row.
        SetLocalMode(c.local);
        TwLocalLoginUtils::GetInstance().SetEnteredPassword(c.entered);
        TwAnnotTextShape note(0, 0, 10, 10);
        note.SetAuthor(c.author, c.authorName, c.shapePassword);
        EXPECT_EQ(TwAnnotShape::CanEdit(note), c.canEdit) << c.name;
    }
}

TEST_F(AnnotDocument, AFirstLoginRegistersItsPasswordAndTheDocumentKeepsTheUsers)
{
    TwLocalLoginUtils& utils = TwLocalLoginUtils::GetInstance();
    // An unknown name is accepted and its password stored, so the second call is a real
    // comparison. The failed third call must not replace the stored password, which the saved
    // bytes below confirm.
    EXPECT_TRUE(utils.CheckPassword(L"ana", L"pw"));
    EXPECT_TRUE(utils.CheckPassword(L"ana", L"pw"));
    EXPECT_FALSE(utils.CheckPassword(L"ana", L"other"));
    EXPECT_TRUE(utils.CheckPassword(L"bea", L"b"));

    utils.SaveDocUsers(fDoc.document);
    // The user count, then name and password for each user. Here that is 4 + 10 + 8 + 10 + 6 = 38
    // bytes, and the blob puts a 1 and this size in front.
    const std::string payload = U32(2) + Wide(L"ana") + Wide(L"pw") + Wide(L"bea") + Wide(L"b");
    EXPECT_EQ(Hex(LocalUsersBlob()), Hex(U32(1) + U32(static_cast<uint32_t>(payload.size())) + payload));

    // A record cut short keeps the users before the cut.
    const std::string cut = U32(3) + Wide(L"cid") + Wide(L"c") + Wide(L"dan");
    // The size in front matches the shortened payload, so the shortage appears only while reading
    // users: three are announced, "cid" is complete and "dan" has no password. Reading ends there
    // and "dan" is dropped.
    fDoc.PutBlackBox(fDoc.document, kTwLocalUsersKey.Get(), U32(1) + U32(static_cast<uint32_t>(cut.size())) + cut);
    TwLocalLoginDocData data(fDoc.document);
    EXPECT_EQ(data.GetUsers(), (TwLocalUsers{{L"cid", L"c"}}));
}

// When a document and the running program disagree about a password, the document wins: its users
// are taken over, and a login made with the old password ends.
TEST_F(AnnotDocument, ADocumentKnowingTheLoginNameUnderAnotherPasswordLogsTheUserOut)
{
    SetLocalMode(true);
    TwLocalLoginUtils& utils = TwLocalLoginUtils::GetInstance();
    // Registers "ana" with "pw", which sets up the conflict with the document.
    utils.CheckPassword(L"ana", L"pw");
    utils.SetEnteredPassword(L"pw");
    utils.SetLoggedIn(true);
    {
        TwLocalLoginDocData data(fDoc.document);
        data.SetUsers({{L"ana", L"other"}, {L"bea", L"b"}});
    }
    utils.CheckDocumentUser(fDoc.document);
    EXPECT_FALSE(utils.IsLocalUserLoggedIn());
    // The entry for "ana" is overwritten and "bea" is added, so later checks go by the document's
    // passwords.
    EXPECT_EQ(utils.GetUsers(), (TwLocalUsers{{L"ana", L"other"}, {L"bea", L"b"}}));

    // The same password keeps the login.
    utils.SetEnteredPassword(L"other");
    utils.SetLoggedIn(true);
    utils.CheckDocumentUser(fDoc.document);
    EXPECT_TRUE(utils.IsLocalUserLoggedIn());
}

// Children are found by the order they were added. JUCE returns null for an index out of range,
// and a dynamic_cast of that stays null.
juce::Component* Child(juce::Component& parent, int index) { return parent.getChildComponent(index); }

// Works the dialog without a display by calling its click handler directly: first the layout and
// labels, then a refused, an accepted and a wrong login.
TEST_F(AnnotDocument, TheLoginDialogChecksItsFieldsAndLogsIn)
{
    SetLocalMode(true);
    TwLocalLoginDialog dialog;
    dialog.resized();
    EXPECT_EQ(dialog.getWidth(), 270);
    // An assertion that ends the test, because the lookups below depend on this exact order: label
    // and field for the name, label and field for the password, OK, Cancel.
    ASSERT_EQ(dialog.getNumChildComponents(), 6);
    auto* userLabel = dynamic_cast<juce::Label*>(Child(dialog, 0));
    auto* user = dynamic_cast<juce::TextEditor*>(Child(dialog, 1));
    auto* passwordLabel = dynamic_cast<juce::Label*>(Child(dialog, 2));
    auto* password = dynamic_cast<juce::TextEditor*>(Child(dialog, 3));
    auto* ok = dynamic_cast<juce::TextButton*>(Child(dialog, 4));
    auto* cancel = dynamic_cast<juce::TextButton*>(Child(dialog, 5));
    ASSERT_TRUE(userLabel && user && passwordLabel && password && ok && cancel);
    EXPECT_EQ(userLabel->getName(), "Username");
    EXPECT_EQ(userLabel->getText(), "Username:");
    EXPECT_EQ(passwordLabel->getText(), "Password:");
    EXPECT_EQ(user->getText(), "ana") << "the session's login name";
    EXPECT_EQ(password->getPasswordCharacter(), juce::juce_wchar('*'));
    EXPECT_EQ(ok->getName(), "loginButton");
    EXPECT_EQ(ok->getButtonText(), "OK");
    EXPECT_EQ(cancel->getName(), "exitButton");
    EXPECT_EQ(cancel->getButtonText(), "Cancel");
    EXPECT_EQ(ok->getBounds(), juce::Rectangle<int>(90, 86, 80, 24));
    // The result is "cancelled" before any click, so a dialog that is merely closed counts as no
    // login.
    EXPECT_EQ(dialog.GetCloseResult(), TwLocalLoginDialog::kCancelled);

    TwLocalLoginUtils& utils = TwLocalLoginUtils::GetInstance();
    // An empty password is refused and leaves the login state as it was.
    dialog.buttonClicked(ok);  // no password
    EXPECT_FALSE(dialog.HasLoggedIn());
    EXPECT_FALSE(utils.IsLocalUserLoggedIn());

    // The false suppresses the change notification; the dialog reads the fields when the button is
    // clicked.
    user->setText("bea", false);
    password->setText("secret", false);
    // "bea" is not registered yet, so this login stores her password and also makes her the
    // session's login name.
    dialog.buttonClicked(ok);
    EXPECT_TRUE(dialog.HasLoggedIn());
    EXPECT_TRUE(utils.IsLocalUserLoggedIn());
    EXPECT_EQ(ArdoLoginData::GetInstance().GetUserName(), L"bea");
    EXPECT_EQ(utils.GetEnteredPassword(), L"secret");

    // The new dialog takes its user name from the session, which is now "bea". That matters here:
    // an unregistered name would be accepted with whatever password is typed.
    TwLocalLoginDialog again;
    auto* otherPassword = dynamic_cast<juce::TextEditor*>(Child(again, 3));
    otherPassword->setText("wrong", false);
    again.buttonClicked(dynamic_cast<juce::Button*>(Child(again, 4)));
    EXPECT_FALSE(again.HasLoggedIn()) << "Invalid password.";
}

// Requesting a login and running it are separate steps, and the dialog appears in the second. As
// it closes without a click, no password is checked and so no user is registered.
TEST_F(AnnotDocument, APendingLoginIsAskedForOnceAndACancelledOneLogsNobodyIn)
{
    SetLocalMode(true);
    TwLocalLoginUtils& utils = TwLocalLoginUtils::GetInstance();
    utils.RequestLogin();
    utils.RunPendingLogin();  // the dialog ends as closed: no login
    EXPECT_FALSE(utils.IsLocalUserLoggedIn());
    EXPECT_TRUE(utils.GetUsers().empty());
}

TEST_F(AnnotDocument, DefaultsAreSavedThroughTheSessionPreferencesCommand)
{
    InterfacePtr<ITwDLPreferences> preferences(TwQuerySessionInterface<ITwDLPreferences>());
    ASSERT_TRUE(preferences);
    // Must come before the first use of the defaults, which is when they load the preferences.
    preferences->SetAnnotFontSize(20);
    TwAnnotDefaultValues& defaults = TwAnnotDefaultValues::GetInstance();
    EXPECT_EQ(defaults.GetFontSize(), 20) << "loaded from the preferences on first use";
    EXPECT_EQ(defaults.GetLineWidth(), preferences->GetAnnotLineWidth());

    // Without saving, only the defaults change.
    defaults.SetLineColour(0x80FF0000u, false);
    // The packed value is alpha, red, green, blue: 0x80 is 128 of 255 and 0xFF is a full 1.
    const TwAnnotDefaultValues::Colour red{1, 0, 0, 128 / 255.0};
    EXPECT_EQ(defaults.GetLineColour(), red);
    double r = 0, g = 0, b = 0, a = 0;
    preferences->GetAnnotColour1(r, g, b, a);
    // The preferences still hold their old red, so the unsaved change has not reached them.
    EXPECT_EQ(r, 0);

    defaults.SetBackgroundColour(0.5, 0.5, 0.5, 1, false);
    // 0.5 * 255 is 127.5, cut to 127 or 0x7F, while the alpha of 1 gives 0xFF.
    EXPECT_EQ(defaults.GetPackedBackgroundColour(), 0xFF7F7F7Fu) << "truncated, not rounded";

    // Saving writes all five values at once.
    defaults.SetLineWidth(3, true);
    EXPECT_EQ(preferences->GetAnnotLineWidth(), 3);
    EXPECT_EQ(preferences->GetAnnotFontSize(), 20);
    // Both colours were set without saving and arrive now, along with the line width. The
    // background comes back as exactly 0.5, so it is stored as components and not in the truncated
    // packed form.
    preferences->GetAnnotColour1(r, g, b, a);
    EXPECT_EQ((TwAnnotDefaultValues::Colour{r, g, b, a}), red);
    preferences->GetAnnotColour2(r, g, b, a);
    EXPECT_EQ(r, 0.5);
}

// Adds a folder for the saved document and an interface on it that lasts as long as the test.
class AnnotFile : public AnnotDocument {
protected:
    // The caller gets a plain pointer; the member holds the reference behind it, so the pointer is
    // good until the fixture goes or this is called again.
    IPMUnknown* DocumentBoss()
    {
        fDocument = InterfacePtr<IDocument>(fDoc.document, IID_IDOCUMENT);
        return fDocument.get();
    }
    InterfacePtr<IDocument> fDocument;
    ardotest::TempDir fFolder{"annot-file"};
};

TEST_F(AnnotFile, TheFileHoldsEverySpreadsLayerBesideTheDocument)
{
    TwAnnotDoc annotations(DocumentBoss());
    // Without a saved document there is no path, so writing and reading both fail and the path is
    // empty.
    EXPECT_FALSE(annotations.WriteFile()) << "never saved";
    EXPECT_FALSE(annotations.ReadFile());
    std::wstring path;
    annotations.GetFilePath(path);
    EXPECT_EQ(path, L"");

    IDataBase* db = fDoc.document.GetDataBase();
    // This spread gets no shapes; it shows that an empty layer is written too.
    const UIDRef second(db, HostLayout::NewSpread(db));
    auto stroke = std::make_unique<TwAnnotBezier>(10, 20);
    stroke->AddPoint(30, 40);
    // Taken before the stroke moves into the layer, while the test still owns it.
    const std::string strokeRecord = Written(*stroke);
    Layer(fDoc.spread).AddShape(std::move(stroke));
    const std::string document = fFolder / "page.indd";
    ASSERT_TRUE(OxDocument(fDoc.document).SaveAs(TwUTF8Conv::Wide(document)));

    annotations.GetFilePath(path);
    // The same object now returns a path, so it is worked out per call: the document's own path
    // with the extension replaced.
    EXPECT_EQ(path, TwUTF8Conv::Wide(fFolder / "page.xal"));
    ASSERT_TRUE(annotations.WriteFile());
    // A leading 1, the spread count 2, then for each spread its UID and its layer. A layer is a 1,
    // the number of shapes, their records and a closing 0, so the empty second one reads 1, 0, 0.
    const std::string expected = U32(1) + U32(2) + U32(fDoc.spread.GetUID().Get()) + U32(1) + U32(1) + strokeRecord +
        U32(0) + U32(second.GetUID().Get()) + U32(1) + U32(0) + U32(0);
    EXPECT_EQ(Hex(FileBytes(fFolder / "page.xal")), Hex(expected));

    // Read back into the same document: appended, not replaced.
    ASSERT_TRUE(annotations.ReadFile());
    std::vector<TwAnnotShape*> shapes;
    annotations.CollectShapes(shapes);
    // The original stroke plus the copy from the file: reading again into a filled document
    // doubles its shapes.
    EXPECT_EQ(shapes.size(), 2u);
    annotations.DeleteAll();
    shapes.clear();
    annotations.CollectShapes(shapes);
    EXPECT_TRUE(shapes.empty());
}

TEST_F(AnnotFile, ReadingStopsAtAUIDThatIsNoSpreadAndKeepsWhatItRead)
{
    TwAnnotDoc annotations(DocumentBoss());
    TwAnnotBezier stroke(1, 2);
    const std::string layer = U32(1) + U32(1) + Written(stroke) + U32(0);
    // Starts at the spread count, without the leading 1 of the file. It promises three layers, but
    // the second UID is that of the document's item and the third is no spread either, so one
    // shape arrives and the read still reports success.
    const std::string content =
        U32(3) + U32(fDoc.spread.GetUID().Get()) + layer + U32(fDoc.item.GetUID().Get()) + layer + U32(99999) + layer;
    std::string bytes = content;
    TwMemSerializer in(bytes.data(), bytes.size(), false);
    EXPECT_TRUE(annotations.ReadContent(in));
    std::vector<TwAnnotShape*> shapes;
    annotations.CollectShapes(shapes);
    EXPECT_EQ(shapes.size(), 1u);

    std::string empty;
    TwMemSerializer nothing(empty.data(), 0, false);
    // With no bytes at all not even the count can be read, and that is a failure.
    EXPECT_FALSE(annotations.ReadContent(nothing));
}

TEST_F(AnnotFile, SelectionAcrossSpreadsAndWhetherTheUserMayEditIt)
{
    TwAnnotDoc annotations(DocumentBoss());
    // An empty selection contains no shape that forbids editing.
    EXPECT_TRUE(annotations.CanEditSelection()) << "nothing selected";
    auto mine = std::make_unique<TwAnnotTextShape>(0, 0, 10, 10);
    mine->SetAuthor(kUser, L"ana", L"");
    auto theirs = std::make_unique<TwAnnotTextShape>(0, 0, 10, 10);
    theirs->SetAuthor(8, L"bea", L"");
    // Plain pointers kept for selecting later, since the layer takes over both shapes below.
    TwAnnotShape* first = mine.get();
    TwAnnotShape* second = theirs.get();
    Layer(fDoc.spread).AddShape(std::move(mine));
    Layer(fDoc.spread).AddShape(std::move(theirs));
    Layer(fDoc.spread).SelectShape(first);
    EXPECT_TRUE(annotations.CanEditSelection());
    // Selecting adds to the selection and does not replace it, so one shape by another author
    // makes the whole selection uneditable.
    Layer(fDoc.spread).SelectShape(second);
    EXPECT_FALSE(annotations.CanEditSelection());
    std::vector<TwAnnotShape*> selected;
    annotations.GetSelection(selected);
    EXPECT_EQ(selected.size(), 2u);

    annotations.DeleteSelected();
    std::vector<TwAnnotShape*> shapes, removed;
    annotations.CollectShapes(shapes);
    // Deleted shapes leave the normal list but stay reachable as removed ones, so both change
    // lists.
    annotations.CollectRemovedShapes(removed);
    EXPECT_TRUE(shapes.empty());
    EXPECT_EQ(removed.size(), 2u);
}

}  // namespace
