#include "TwDialogPictures.h"

#include "ArdoChoiseFilterNameDialog.h"
#include "ArdoColourSelector.h"
#include "ArdoMultiListPropertyComponent.h"

#include "ArdoBinariesToDAM.h"
#include "ArdoChangeStageDialog.h"
#include "ArdoCreateEIComponent.h"
#include "ArdoDAMImageUpdater.h"
#include "ArdoDisplayStatusManager.h"
#include "ArdoLog.h"
#include "ArdoLoginData.h"
#include "ArdoNodeContentDialog.h"
#include "ArdoQueryPramsDlg.h"
#include "DLActionHelpers.h"
#include "DLDocument.h"
#include "TwDAMEditFileDialogs.h"
#include "TwImportBinaryDialog.h"
#include "IRunLoop.h"
#include "InterfacePtr.h"
#include "TwLocalLoginDialog.h"
#include "TwPresetsDialog.h"
#include "TwTranslate.h"
#include "TwUTF8Conv.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <filesystem>
#include <functional>
#include <limits>
#include <memory>
#include <vector>
#include <set>

namespace {

// Whether the dialog's data come from the server (then it is pictured only
// with a server session, whose lists fill it).
enum class Data { kLocal, kServer };

// Two images of a document that the asset store does not hold, the second
// one mandatory.
std::vector<ArdoBinariesToDAM> DemoImageRows()
{
    std::vector<ArdoBinariesToDAM> rows(2);
    rows[0].fileName = L"harbour.jpg";
    rows[0].pageName = L"1";
    rows[1].fileName = L"lighthouse.png";
    rows[1].pageName = L"2";
    rows[1].mandatory = true;
    rows[1].SetChoice(ArdoBinariesToDAM::kInsert);
    return rows;
}

// The query parameters dialog over one editor of each kind, as a query of
// stories would ask them; it owns the editors.
class QueryParametersPicture : public juce::Component {
public:
    QueryParametersPicture()
    {
        auto text = std::make_unique<ArdoQueryParameterString>(TwTranslate(L"Name contains"), 0);
        text->SetValueText(L"harbour");
        auto number = std::make_unique<ArdoQueryParameterInteger>(TwTranslate(L"Pages"), 0, 0, INT_MAX, 1);
        number->SetValueText(L"2");
        auto stage = std::make_unique<ArdoQueryParameterChoice>(TwTranslate(L"Stage"), 0);
        stage->AddChoice(1, L"Writing");
        stage->AddChoice(2, L"Editing");
        stage->SetValueText(L"2");
        auto flag = std::make_unique<ArdoQueryParameterBool>(TwTranslate(L"Checked out"), 0);
        flag->SetValueText(L"1");
        auto width = std::make_unique<ArdoQueryParameterDouble>(TwTranslate(L"Width"), 0, 0,
                                                                std::numeric_limits<double>::max(), 0.5);
        width->SetValueText(L"2.5");
        auto since = std::make_unique<ArdoQueryParameterDate>(TwTranslate(L"Since"), 0);
        since->SetValueText(L"1765756800");
        auto colour = std::make_unique<ArdoQueryParameterColour>(TwTranslate(L"Colour"), 0);
        colour->SetValueText(L"16744448");
        fEditors.push_back(std::move(text));
        fEditors.push_back(std::move(number));
        fEditors.push_back(std::move(stage));
        fEditors.push_back(std::move(width));
        fEditors.push_back(std::move(since));
        fEditors.push_back(std::move(flag));
        fEditors.push_back(std::move(colour));
        std::vector<ArdoQueryParameter*> editors;
        for (const auto& editor : fEditors)
            editors.push_back(editor.get());
        fDialog = std::make_unique<ArdoQueryPramsDlg>(editors);
        addAndMakeVisible(*fDialog);
        setSize(fDialog->getWidth(), fDialog->getHeight());
    }
private:
    std::vector<std::unique_ptr<ArdoQueryParameter>> fEditors;  // outlive the dialog
    std::unique_ptr<ArdoQueryPramsDlg> fDialog;
};

// The change-stage dialog as a check-in of the front page document would
// show it (no rows without one).
std::unique_ptr<juce::Component> FrontDocumentStageDialog()
{
    constexpr int32_t kPageDocument = 1;
    DLDocument document;
    DLCheckInRequest request;
    std::set<int32_t> pages;
    std::set<int32_t> eis;
    if (document.AttachToFrontDocument() && document.GetDocumentType() == kPageDocument)
        DLGetCheckInObjects(document, request, pages, eis);
    return std::make_unique<ArdoChangeStageDialog>(document.GetDocumentId(), pages, eis);
}

struct DialogPicture {
    const char* name;
    Data data;
    std::function<std::unique_ptr<juce::Component>()> make;
};

// One row per dialog: its picture's name, where its data come from and how
// the session makes it.
const DialogPicture kDialogPictures[] = {
    {"local-login", Data::kLocal, [] { return std::make_unique<TwLocalLoginDialog>(); }},
    {"node-content", Data::kLocal, [] { return std::make_unique<ArdoNodeContentDialog>(L"BODY"); }},
    {"create-entity", Data::kServer, [] { return std::make_unique<ArdoCreateEIComponent>(); }},
    {"update-images", Data::kLocal, [] { return std::make_unique<ArdoDAMUpdateDlg>(); }},
    {"insert-images", Data::kServer, [] { return std::make_unique<InsertImagesDialogComp>(DemoImageRows()); }},
    {"filter-name", Data::kLocal, [] { return std::make_unique<ArdoChoiseFilterNameDialog>(L"Adverts"); }},
    {"import-binary", Data::kServer, [] { return std::make_unique<TwImportBinaryDialog>(0, false, -1); }},
    {"edit-binary", Data::kLocal,
     []() -> std::unique_ptr<juce::Component> {
         auto content = std::make_unique<TwEditBinaryMainComp>();
         content->setSize(460, 80);
         content->SetExtension(L"png");
         return content;
     }},
    // The binary id is asked for only by Save.
    {"assign-edit-file", Data::kServer, [] { return std::make_unique<TwDAMAssignEditFileDlg>(1); }},
    {"query-parameter-editors", Data::kLocal, [] { return std::make_unique<QueryParametersPicture>(); }},
    {"change-stage", Data::kServer, &FrontDocumentStageDialog},
    // The entries of the server's list 7, the entry 2 ticked.
    {"multi-list", Data::kServer, [] { return std::make_unique<InternalMultiListDialog>(7, L"2"); }},
    // The server's presets and the host's it does not have.
    {"presets", Data::kServer, [] { return std::make_unique<TwPresetsDialog>(false); }},
    // What a colour swatch of the properties or of the query parameters
    // opens in its call-out box, on an orange.
    {"colour-selector", Data::kLocal,
     []() -> std::unique_ptr<juce::Component> {
         auto selector = std::make_unique<ArdoColourSelector>();
         selector->setSize(300, 400);
         selector->SetColour(juce::Colour(0xFFFF8000), juce::dontSendNotification);
         return selector;
     }},
};

bool HasServerSession()
{
    ArdoLoginData& login = ArdoLoginData::GetInstance();
    return !login.GetServerPref22() && login.GetSessionId() != 0;
}

std::vector<std::string> TakePictures(const std::string& folder)
{
    std::vector<std::string> written;
    const bool server = HasServerSession();
    for (const DialogPicture& picture : kDialogPictures) {
        if (picture.data == Data::kServer && !server)
            continue;
        std::unique_ptr<juce::Component> content = picture.make();
        if (!content)
            continue;
        if (content->getWidth() <= 0 || content->getHeight() <= 0)
            content->setSize(400, 300);
        const juce::Image image = content->createComponentSnapshot(content->getLocalBounds());
        const std::filesystem::path path = std::filesystem::path(folder) / ("dialog-" + std::string(picture.name) + ".png");
        juce::File file(path.string());
        file.deleteFile();
        juce::FileOutputStream out(file);
        juce::PNGImageFormat png;
        if (out.openedOk() && png.writeImageToStream(image, out)) {
            out.flush();
            written.push_back(path.string());
        } else {
            ARDO_LOG(error) << L"Cannot write the picture " << TwUTF8Conv::Wide(path.string());
        }
    }
    return written;
}

}  // namespace

void TwInstallDialogPictures(IPMUnknown* session)
{
    if (InterfacePtr<IPluginPictures> pictures{session, IID_IPLUGINPICTURES}) {
        pictures->SetTaker("ArdoUI", &TakePictures);
        // The panels' display states are not saved meanwhile.
        pictures->SetWatcher("ArdoUI",
                             [](bool taking) { ArdoDisplayStatusManager::GetInstance().SetSavingHeld(taking); });
    }
}

void TwRemoveDialogPictures(IPMUnknown* session)
{
    if (InterfacePtr<IPluginPictures> pictures{session, IID_IPLUGINPICTURES}) {
        pictures->SetTaker("ArdoUI", {});
        pictures->SetWatcher("ArdoUI", {});
    }
}
