/*
 * Carries a formula between the selected frame and the extension panel. OnSelectionChanged
 * remembers the frame in fMathFrame and sends its formula out; an OK event comes back through the
 * static OnOkClicked to PlaceFormula, which writes the formula into that frame, downloads its
 * picture to a file and places it. The download's callbacks run on another thread and share just
 * fDownloaded and fDownloadEnded with Download, which polls them. Start must have run for OK
 * events to arrive, and Stop undoes it.
 */
#include "ArdoMathManager.h"

#include "ArdoClientConfig.h"
#include "ArdoLog.h"
#include "ArdoLoginData.h"
#include "IArdoModelUtils.h"
#include "IClipboard.h"
#include "IDLItemSuite.h"
#include "ISession.h"
#include "InterfacePtr.h"
#include "OxDocument.h"
#include "TwFileUtils.h"
#include "TwMainThreadWait.h"
#include "TwMessageBox.h"
#include "TwOxHostUtils.h"
#include "TwTranslate.h"
#include "TwUTF8Conv.h"

#include <memory>
#include <mutex>

namespace {

// QueryInterface hands out a reference that must be released; the callers put the result straight
// into an InterfacePtr, which does so.
IExtensionEvents* QueryEvents()
{
    ISession* session = GetExecutionContextSession();
    return session != nullptr ? static_cast<IExtensionEvents*>(session->QueryInterface(IID_IEXTENSIONEVENTS))
                              : nullptr;
}

void Inform(const wchar_t* text)
{
    // The log takes the text untranslated, the message box translated.
    ARDO_LOG(info) << L"Math formula: " << text;
    TwShowMessage(3, juce::String(TwTranslate(L"Ardo").c_str()), juce::String(TwTranslate(text).c_str()));
}

// The model's formula flag is up while a formula is placed.
class PlacingFormula {
public:
    // The interface is fetched once, so the destructor lowers the flag on the same object that the
    // constructor raised it on.
    PlacingFormula() : fUtils(TwQuerySessionInterface<IArdoModelUtils>()) { Set(true); }
    ~PlacingFormula() { Set(false); }
    PlacingFormula(const PlacingFormula&) = delete;
    PlacingFormula& operator=(const PlacingFormula&) = delete;

private:
    void Set(bool placing)
    {
        if (fUtils)
            fUtils->SetPlacingFormula(placing);
    }
    InterfacePtr<IArdoModelUtils> fUtils;
};

}  // namespace

ArdoMathManager& ArdoMathManager::GetInstance()
{
    static std::once_flag once;
    static std::unique_ptr<ArdoMathManager> instance;
    // The constructor is private, hence the plain new instead of make_unique; call_once keeps two
    // simultaneous first calls from making two managers.
    std::call_once(once, [] { instance.reset(new ArdoMathManager()); });
    return *instance;
}

// The receive timeout is read once, in seconds, and held in milliseconds (30 becomes 30000). A
// later change of it has no effect here; SetDownloadLimit replaces the value.
ArdoMathManager::ArdoMathManager()
    : fDownloadLimit(std::chrono::seconds(ArdoClientConfig::GetInstance().GetReceiveTimeout()))
{
}

ArdoMathManager::~ArdoMathManager() = default;

void ArdoMathManager::Start()
{
    InterfacePtr<IExtensionEvents> events(QueryEvents());
    if (!events) {
        ARDO_LOG(warning) << L"No extension events: the math-formula panel is not linked";
        return;
    }
    events->AddEventListener(fOkEventType, &ArdoMathManager::OnOkClicked);
    Send(kInitEvent, TwUTF8Conv::Narrow(ArdoLoginData::GetInstance().GetServerPref82()));
}

void ArdoMathManager::Stop()
{
    // The task goes first, so that its thread no longer calls back into the manager.
    fDownloadTask.reset();
    if (InterfacePtr<IExtensionEvents> events{QueryEvents()})
        events->RemoveEventListener(fOkEventType, &ArdoMathManager::OnOkClicked);
}

void ArdoMathManager::Send(const std::string& type, const std::string& data) const
{
    InterfacePtr<IExtensionEvents> events(QueryEvents());
    if (!events)
        return;
    ExtensionEvent event;
    event.type = type;
    event.scope = 1;
    event.appId = kApplicationId;
    event.extensionId = kExtensionId;
    event.data = data;
    events->DispatchEvent(event);
}

void ArdoMathManager::OnSelectionChanged(ISelectionManager* selection)
{
    // Cleared first: an empty selection, several items or an item that is no graphic frame leave
    // no frame for a later OK.
    fMathFrame = DLPageItem();
    InterfacePtr<IDLItemSuite> items(selection, IID_IDLITEMSUITE);
    if (items && !items->IsSelectionEmpty()) {
        UIDList selected;
        items->GetSelectedItems(selected);
        if (selected.Length() == 1) {
            // A graphic frame without a formula is kept too, since PlaceFormula can turn it into a
            // formula frame.
            const DLPageItem item(UIDRef(selected.GetDataBase(), selected[0]));
            if (item.IsGraphicFrame())
                fMathFrame = item;
        }
    }
    std::string formula;
    // Without a formula frame the panel gets the read-only event with an empty text, which also
    // replaces the formula it was last sent.
    bool readOnly = true;
    if (fMathFrame.IsValid() && fMathFrame.IsMath()) {
        formula = fMathFrame.GetMathEquation();
        readOnly = fMathFrame.GetLockState();
    }
    Send(readOnly ? kReadOnlyMathSelectedEvent : kMathSelectedEvent, formula);
}

void ArdoMathManager::OnOkClicked(const ExtensionEvent& event)
{
    ArdoMathManager& manager = GetInstance();
    if (event.extensionId != kExtensionId || event.type != manager.fOkEventType)
        return;
    manager.PlaceFormula(event.data);
}

void ArdoMathManager::PlaceFormula(const std::string& formula)
{
    OxDocument document;
    if (!document.AttachToFrontDocument() || !fMathFrame.IsValid())
        return;
    // The frame of the last selection, as long as its document is the front
    // one and the frame is still there.
    if (fMathFrame.GetUIDRef().GetDataBase() != document.GetUIDRef().GetDataBase() || !fMathFrame.IsGraphicFrame()) {
        ARDO_LOG(warning) << L"The formula's frame is no longer in the front document; the formula is not placed";
        return;
    }
    // Lives to the end of the method, so the flag stays up during the download and comes down on
    // each return below.
    const PlacingFormula placing;
    fMathFrame.SetMathEquation(formula);
    fMathFrame.SetIsMath(true);
    // A task left from the previous formula ends here, before Download resets the event and the
    // counter both would use.
    fDownloadTask.reset();

    // A fresh name beside the document (in the temporary folder for a
    // document never saved).
    std::wstring documentPath;
    const juce::File folder = document.GetFilePath(documentPath) && !documentPath.empty()
                                  ? juce::File(juce::String(documentPath.c_str())).getParentDirectory()
                                  : juce::File::getSpecialLocation(juce::File::tempDirectory);
    const juce::File image = folder.getChildFile(juce::Uuid().toString() + ".eps");
    // The formula's UTF-8 bytes are escaped as a parameter value, with round brackets left alone:
    // "f(a+b)" goes out as "f(a%2Bb)". A bare plus could be read as a space.
    const std::string address = TwUTF8Conv::Narrow(ArdoLoginData::GetInstance().GetServerPref58()) +
                                juce::URL::addEscapeChars(juce::String::fromUTF8(formula.c_str()), true, true)
                                    .toStdString();
    if (!Download(address, image)) {
        // A broken download can leave part of a file behind.
        image.deleteFile();
        Inform(L"Error downloading image.");
        return;
    }
    const std::wstring path = image.getFullPathName().toWideCharPointer();
    if (!fMathFrame.PlaceFile(path, false, true)) {
        ARDO_LOG(error) << L"The formula's picture could not be placed: " << path;
        Inform(L"Error placing image.");
    }
    // Reached after a failed placing as well, so no picture file stays in the folder.
    TwRemoveFileIfExists(path);
}

bool ArdoMathManager::Download(const std::string& address, const juce::File& file)
{
    const juce::String url = juce::String::fromUTF8(address.c_str());
    // The toolkit speaks plain HTTP only; nothing else is asked for.
    if (!url.startsWithIgnoreCase("http://")) {
        ARDO_LOG(error) << L"The formula image service's address is not an http address: " << url.toWideCharPointer();
        return false;
    }
    // Reset before the start, because a quick download can end before downloadToFile returns;
    // resetting afterwards would wipe out its signal and the loop would wait for the full limit.
    fDownloadEnded.reset();
    fDownloaded = 0;
    // The address is already escaped; createWithoutParsing keeps it as it stands instead of
    // splitting off its parameters.
    fDownloadTask = juce::URL::createWithoutParsing(url).downloadToFile(
        file, juce::URL::DownloadTaskOptions().withListener(this));
    if (!fDownloadTask) {
        ARDO_LOG(error) << L"The formula image service did not answer: " << url.toWideCharPointer();
        return false;
    }
    // The download thread signals its end; the wait goes on while bytes
    // come, in short slices that serve the host.
    using Clock = std::chrono::steady_clock;
    juce::int64 seen = 0;
    Clock::time_point lastProgress = Clock::now();
    // Each turn tests for quitting, then for new bytes, then for the limit. The limit counts from
    // the last progress seen: at 30 seconds, bytes seen at second 29 move the end to second 59.
    while (!fDownloadEnded.wait(100)) {
        TwMainThreadWait::Serve();
        const wchar_t* reason = nullptr;
        if (TwMainThreadWait::Quitting()) {
            reason = L"The formula image service's picture was given up: the application quits: ";
        } else if (const juce::int64 now = fDownloaded.load(); now != seen) {
            seen = now;
            lastProgress = Clock::now();
        } else if (Clock::now() - lastProgress >= fDownloadLimit) {
            reason = L"The formula image service did not send the picture in time: ";
        }
        if (reason != nullptr) {
            // Stops the download and waits for its thread.
            fDownloadTask.reset();
            ARDO_LOG(error) << reason << url.toWideCharPointer();
            return false;
        }
    }
    const int status = fDownloadTask->statusCode();
    // Both tests are needed: the status comes with the headers, so a transfer can still break off
    // after a 200.
    if (status != 200 || fDownloadTask->hadError()) {
        ARDO_LOG(error) << L"The formula image service answered status " << status
                        << (fDownloadTask->hadError() ? L" and the download failed: " : L": ") << url.toWideCharPointer();
        return false;
    }
    return true;
}

// Signals failure as well as success; Download reads the outcome from the task itself.
void ArdoMathManager::finished(juce::URL::DownloadTask*, bool) { fDownloadEnded.signal(); }

void ArdoMathManager::progress(juce::URL::DownloadTask*, juce::int64 downloaded, juce::int64)
{
    // Written on the download thread and read in Download's loop, hence atomic.
    fDownloaded = downloaded;
}
