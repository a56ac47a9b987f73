/*
 * Shows a preview of one server item, a bitmap or the pages of a PDF, with zoom, scrolling,
 * panning and a movable button bar. SetItem notes the item and marks it pending; DownloadPreview
 * looks after the local copy, and Reload or ApplyPdf hands it to the image view and ends the
 * pending state on success. Zoom changes pass through ApplyZoom, which keeps component, view and
 * PDF engine at one scale. The outer resized() places the view, whose scroll bars report the
 * offsets that paint subtracts. The bar layout is the one setting remembered between runs.
 */
#include "ArdoImagePreviewComponent.h"

#include "ArdoLoginData.h"
#include "ArdoServerCall.h"
#include "ArdoServerCommands.h"
#include "ArdoServerObjects.h"
#include "DLRepositorioLocal.h"
#include "TwFileUtils.h"
#include "TwLocalFolder.h"
#include "TwModalDialog.h"
#include "TwTranslate.h"

#include <algorithm>
#include <cmath>
#include <filesystem>

namespace {

constexpr int kMargin = 40;
constexpr int kSideBarWidth = 75;
constexpr int kTopBarHeight = 25;
constexpr float kZoomStep = 0.1f;
constexpr double kMinZoom = 0.1;
constexpr double kMaxZoom = 5.0;
// Items of this type take the PDF route with page sides; Reload loads other types as a bitmap.
constexpr int kTemplateDocument = 7;

juce::String Translated(const char* text)
{
    return juce::String(TwTranslate(juce::String(text).toWideCharPointer()).c_str());
}

bool IsRegularFile(const std::wstring& path)
{
    std::error_code error;
    return !path.empty() && std::filesystem::is_regular_file(std::filesystem::path(path), error);
}

std::wstring Join(const std::wstring& folder, const std::wstring& name)
{
    return (std::filesystem::path(folder) / std::filesystem::path(name)).wstring();
}

// Runs `work` on the message thread, blocking; at once when called there.
template <class Work>
bool OnMessageThread(Work work)
{
    // The calling thread waits until the work has run, so the Call record and whatever the work
    // captures by reference may live on the caller's stack. The caller must not hold something the
    // message thread is waiting for, or both stop. If the work cannot be posted, the result stays
    // false.
    auto* manager = juce::MessageManager::getInstance();
    if (manager->isThisTheMessageThread())
        return work();
    struct Call {
        Work* work;
        bool result = false;
    } call{&work};
    manager->callFunctionOnMessageThread(
        [](void* data) -> void* {
            auto* c = static_cast<Call*>(data);
            c->result = (*c->work)();
            return nullptr;
        },
        &call);
    return call.result;
}

}  // namespace

// ---- the preview ----

ArdoImagePreviewComponent::ArdoImagePreviewComponent() : ArdoComponentStatus(static_cast<juce::Component&>(*this))
{
    // This ID is the last part of the status key, so changing it would lose sight of the layouts
    // already stored.
    setComponentID("ImagePreview");
    addAndMakeVisible(fBar);
    fBar.setEnabled(false);
    addAndMakeVisible(fImageView);
    setWantsKeyboardFocus(true);
}

ArdoImagePreviewComponent::~ArdoImagePreviewComponent()
{
    // Saving has to happen in this destructor: SaveStatus calls the virtual GetStatusKey and
    // GetStatus, which no longer reach this class once its base classes are being destroyed.
    if (fRemembering) {
        ArdoDisplayStatusManager::GetInstance().SaveStatus(this);
        ArdoDisplayStatusManager::GetInstance().RemoveComponent(this);
    }
}

void ArdoImagePreviewComponent::SetItem(ArdoItem* item, bool loadNow)
{
    if (item == nullptr) {
        fItemType = 0;
        fItemId = 0;
        fName.clear();
        OnMessageThread([this] {
            Clear();
            return true;
        });
        return;
    }
    if (item->GetType() == kTemplateDocument && item->GetId() == fItemId)
        return;
    fPending = true;
    fItemId = item->GetId();
    fItemType = item->GetType();
    auto* document = dynamic_cast<ArdoItemDocument*>(item);
    if (document == nullptr)
        return;
    fName = document->GetFileName();
    fVersion = document->GetVersion();
    fPath = Join(GetPreviewFolder(), fName);
    if (loadNow) {
        DownloadPreview();
        LoadPdfOnMessageThread(fPath, false, fPageSides);
    }
}

std::wstring ArdoImagePreviewComponent::GetPreviewFolder() const
{
    return DLRepositorioLocal(TwGetLocalFolder(ArdoLoginData::GetInstance().GetUserName())).GetPreviewPath();
}

// Fetches the page sides of a template document, checks the version if a local copy exists, then
// transfers the file. It reports no result; the loading code tests whether fPath names a file. A
// failed transfer leaves fPath as it was, so a copy already there can still be shown.
void ArdoImagePreviewComponent::DownloadPreview()
{
    ArdoServerCall call;
    fPageSides.clear();
    if (fItemType == kTemplateDocument) {
        SCGetObjectPages pages;
        SDObject object;
        object.SetId(fItemId);
        object.SetObjectType(fItemType);
        pages.AddObject(object);
        if (call.Execute(pages, nullptr, true)) {
            for (int i = 0; i < pages.GetSOPageCount(); ++i) {
                SOPage record;
                if (!pages.GetSOPage(i, record))
                    continue;
                ArdoItem* item = ArdoItem::FromServerItem(record, false);
                if (const auto* page = dynamic_cast<const ArdoItemPage*>(item))
                    fPageSides.emplace_back(page->GetPagesInDoc(), page->GetSideCode());
                if (item != nullptr)
                    item->Release();
            }
        }
    }
    if (IsRegularFile(fPath)) {
        SCGetObjectVersion version;
        version.SetObjectId(fItemId);
        version.SetObjectType(fItemType);
        // With fVersion 3 and 3 on the server, the local copy stands and nothing is transferred;
        // with 4 on the server, the new number is noted and the file is fetched. If the version
        // call itself fails, the file is fetched as well.
        if (call.Execute(version, nullptr, false)) {
            if (version.GetVersion() == fVersion)
                return;
            fVersion = version.GetVersion();
        }
    }
    const DLRepositorioLocal repository(TwGetLocalFolder(ArdoLoginData::GetInstance().GetUserName()));
    SoapUserContext files(repository.GetTempPath());
    SCDownloadPreview download;
    download.SetObjectId(fItemId);
    download.SetObjectType(fItemType);
    download.SetPreviewKind(fName);
    if (!call.Execute(download, &files, false))
        return;
    // Only the last component of either name counts: the files stay in
    // their folders whatever the server sends.
    const std::wstring target =
        Join(repository.GetPreviewPath(), std::filesystem::path(download.GetPreviewFile()).filename().wstring());
    // The file is moved out of the temp folder after the call has succeeded, so a failed call does
    // not replace the earlier copy in the preview folder.
    const std::wstring source =
        Join(repository.GetTempPath(), std::filesystem::path(download.GetSecondFileName()).filename().wstring());
    TwRenameFile(source, target, true);
    fPath = target;
}

void ArdoImagePreviewComponent::Reload()
{
    if (!fPending)
        return;
    if (fItemType != 0)
        DownloadPreview();
    if (fItemType == kTemplateDocument) {
        LoadPdfOnMessageThread(fPath, false, fPageSides);
        return;
    }
    fImageView.contentWidth = 0;
    fImageView.contentHeight = 0;
    fImageView.engine.Close();
    bool done = false;
    if (IsRegularFile(fPath)) {
        fImageView.image = juce::ImageFileFormat::loadFrom(juce::File(juce::String(fPath.c_str())));
        if (fImageView.image.isValid()) {
            fImageView.resized();
            fImageView.repaint();
            done = true;
        }
    }
    if (done) {
        fPending = false;
        fBar.setEnabled(true);
        resized();
    } else {
        fBar.setEnabled(false);
    }
}

bool ArdoImagePreviewComponent::LoadPdfOnMessageThread(const std::wstring& path, bool openOption,
                                                       const PageSides& pageSides)
{
    return OnMessageThread([&] { return ApplyPdf(path, openOption, pageSides); });
}

bool ArdoImagePreviewComponent::ApplyPdf(const std::wstring& path, bool openOption, const PageSides& pageSides)
{
    // A failed load leaves fPending and fPath alone, so a later Reload tries again.
    if (!fImageView.LoadPdf(path, openOption, pageSides)) {
        fBar.setEnabled(false);
        return false;
    }
    fPending = false;
    fPath = path;
    fBar.setEnabled(true);
    resized();
    return true;
}

void ArdoImagePreviewComponent::Clear()
{
    // paint draws the image, else the pages, else a text, so both sources must be emptied for the
    // text to appear.
    fImageView.image = juce::Image();
    fImageView.contentWidth = 0;
    fImageView.contentHeight = 0;
    fImageView.engine.Close();
    fImageView.repaint();
    fBar.setEnabled(false);
}

void ArdoImagePreviewComponent::ApplyZoom(float zoom)
{
    // The scale is held in three places, for the zoom limits, for the view's scrolling and
    // painting, and for the engine's page sizes, and they must change together. No limit is
    // applied here, so fitting may go below 0.1 or above 5. The view's resized() is called
    // directly; this component's own would come back here in fit mode.
    fZoom = zoom;
    fImageView.zoom = zoom;
    fImageView.engine.SetScale(zoom, zoom);
    fImageView.resized();
    fImageView.repaint();
}

void ArdoImagePreviewComponent::UpdateButtons(bool oneToOneAlways)
{
    fBar.zoomIn.setEnabled(fZoom < kMaxZoom);
    fBar.oneToOne.setEnabled(oneToOneAlways || fZoom != 1.0f || fFit);
    fBar.zoomOut.setEnabled(fZoom > kMinZoom);
    fBar.fit.setEnabled(!fFit);
}

void ArdoImagePreviewComponent::ZoomBy(float step)
{
    // Each direction tests its own limit: at 4.95 a step up would give 5.05 and is refused, while
    // a fitted zoom of 6 can still step down to 5.9. A refused step leaves fit mode on.
    const double sum = static_cast<double>(fZoom) + static_cast<double>(step);
    if ((step < 0 && !(sum > kMinZoom)) || (step > 0 && !(sum < kMaxZoom)))
        return;
    // Fit mode has to end first, or the resized() below would compute the fitted zoom again and
    // undo the step.
    fFit = false;
    ApplyZoom(fZoom + step);
    UpdateButtons(false);
    resized();
}

void ArdoImagePreviewComponent::FitSize()
{
    // This sets the mode; the zoom itself comes from resized(), which works it out again at later
    // size changes until a zoom step or 1:1 ends the mode.
    fFit = true;
    UpdateButtons(true);
    resized();
}

void ArdoImagePreviewComponent::OriginSize()
{
    fFit = false;
    ApplyZoom(1.0f);
    UpdateButtons(false);
    resized();
}

void ArdoImagePreviewComponent::resized()
{
    const int w = getWidth();
    const int h = getHeight();
    const auto [cw, ch] = fImageView.ContentSize();
    // ContentSize is unzoomed and includes the margins, and the smaller ratio makes both
    // directions fit. An 800 by 600 image counts as 880 by 680; in a 515 by 400 component with the
    // bar on the left, 440 / 880 = 0.5 and 400 / 680 = 0.59, so the zoom is 0.5. Testing for sizes
    // above zero avoids dividing by zero when nothing is loaded.
    if (fFit && cw > 0 && ch > 0) {
        const bool side = fBarLayout == kBarLeft || fBarLayout == kBarRight;
        const bool topOrBottom = fBarLayout == kBarTop || fBarLayout == kBarBottom;
        const float availableWidth = static_cast<float>(side ? w - kSideBarWidth : w);
        const float availableHeight = static_cast<float>(topOrBottom ? h - kTopBarHeight : h);
        ApplyZoom(std::min(availableWidth / static_cast<float>(cw), availableHeight / static_cast<float>(ch)));
    }
    switch (fBarLayout) {
    case kBarLeft:
        fImageView.setBounds(kSideBarWidth, 0, w - kSideBarWidth, h);
        fBar.setBounds(0, 0, kSideBarWidth, h);
        break;
    case kBarTop:
        fImageView.setBounds(0, kTopBarHeight, w, h - kTopBarHeight);
        fBar.setBounds(0, 0, w, kTopBarHeight);
        break;
    case kBarRight:
        fImageView.setBounds(0, 0, w - kSideBarWidth, h);
        fBar.setBounds(w - kSideBarWidth, 0, kSideBarWidth, h);
        break;
    case kBarBottom:
        fImageView.setBounds(0, 0, w, h - kTopBarHeight);
        fBar.setBounds(0, h - kTopBarHeight, w, kTopBarHeight);
        break;
    default:
        fImageView.setBounds(0, 0, w, h);
        fBar.setBounds(0, 0, 0, 0);
        break;
    }
}

void ArdoImagePreviewComponent::mouseDown(const juce::MouseEvent& event)
{
    if (event.mods.isRightButtonDown())
        ShowPopupMenu();
}

bool ArdoImagePreviewComponent::keyPressed(const juce::KeyPress& key)
{
    // Returning false lets JUCE offer the key to the parent component; '+' and '-' count as used
    // even when the zoom step is refused.
    if (!fImageView.HasContent())
        return false;
    if (key.getTextCharacter() == '+') {
        ZoomBy(kZoomStep);
        return true;
    }
    if (key.getTextCharacter() == '-') {
        ZoomBy(-kZoomStep);
        return true;
    }
    return false;
}

void ArdoImagePreviewComponent::ShowBar(int layout)
{
    fBarLayout = layout;
    fBar.setVisible(layout != kBarNone);
    resized();
}

void ArdoImagePreviewComponent::ChooseBarLayout(int layout) { ShowBar(layout); }

void ArdoImagePreviewComponent::ShowPopupMenu()
{
    juce::PopupMenu menu;
    menu.addItem(1, Translated("Zoom In"), fZoom < kMaxZoom);
    menu.addItem(2, Translated("Zoom Out"), fZoom > kMinZoom);
    menu.addItem(3, Translated("Origin Size"), fZoom != 1.0f);
    menu.addItem(4, Translated("Fit to Width"), !fFit);
    menu.addSeparator();
    juce::PopupMenu bar;
    // The position in this list is the layout value, and IDs 5 to 9 carry it: choice 7 gives
    // ShowBar(2), the third name. The order must therefore match the kBar constants.
    const char* names[] = {"None", "Left", "Top", "Righ", "Bottom"};
    for (int i = 0; i < 5; ++i)
        bar.addItem(5 + i, Translated(names[i]), true, fBarLayout == i);
    menu.addSubMenu(Translated("Show Bar"), bar, true);
    const int choice = TwRunPopupMenu(menu);
    switch (choice) {
    case 1:
        ZoomBy(kZoomStep);
        break;
    case 2:
        ZoomBy(-kZoomStep);
        break;
    case 3:
        OriginSize();
        break;
    case 4:
        FitSize();
        break;
    case 5:
    case 6:
    case 7:
    case 8:
    case 9:
        ShowBar(choice - 5);
        break;
    default:
        break;
    }
}

// ---- display state ----

std::wstring ArdoImagePreviewComponent::GetStatusKey() const { return ArdoStatusKeyUnder(*this, fStatusParent); }

std::wstring ArdoImagePreviewComponent::GetStatus() { return ArdoPreviewLayout::Write(fBarLayout); }

void ArdoImagePreviewComponent::SetStatus(const std::wstring& status)
{
    int layout = 0;
    // Without a layout in the text the present one stays. A value that is none of the four bar
    // positions ends in the default case of resized(), which gives the bar no area.
    switch (ArdoPreviewLayout::Read(status, layout)) {
    case ArdoPreviewLayout::Parse::kLayout:
        fBarLayout = layout;
        fBar.setVisible(layout != kBarNone);
        resized();
        break;
    case ArdoPreviewLayout::Parse::kNoAttribute:
        resized();
        break;
    case ArdoPreviewLayout::Parse::kOther:
        break;
    }
}

void ArdoImagePreviewComponent::SetStatusEnabled(bool on)
{
    // The component and fStatusParent must be in place before switching on, since LoadStatus
    // builds the key at once. Switching off unregisters without saving, and the destructor then
    // skips saving too.
    fRemembering = on;
    auto& manager = ArdoDisplayStatusManager::GetInstance();
    if (on) {
        manager.AddComponent(this);
        manager.LoadStatus(this);
    } else {
        manager.RemoveComponent(this);
    }
}

// ---- item notifications ----

void ArdoImagePreviewComponent::ItemsDeleted(const std::vector<ArdoItem*>& items)
{
    // Type 0 marks that no item is held, so a later Reload will not try to download the deleted
    // one.
    for (ArdoItem* item : items)
        if (item != nullptr && item->GetType() == fItemType && item->GetId() == fItemId && !fPending) {
            fItemType = 0;
            OnMessageThread([this] {
                Clear();
                return true;
            });
        }
}

void ArdoImagePreviewComponent::ItemsModified(const std::vector<ArdoItem*>& items)
{
    for (ArdoItem* item : items) {
        if (item == nullptr || item->GetType() != fItemType || item->GetId() != fItemId || fPending)
            continue;
        if (const auto* document = dynamic_cast<const ArdoItemDocument*>(item)) {
            if (document->GetVersion() != fVersion) {
                fPending = true;
                Reload();
                // fVersion changes after Reload because DownloadPreview compares it with the
                // server's version: with 3 held and 4 announced, the difference makes it fetch the
                // file. Setting 4 first would look like a match and keep the old copy.
                fVersion = document->GetVersion();
            }
        } else {
            fPending = true;
            Reload();
        }
    }
}

// ---- the image view ----

ArdoImagePreviewComponent::ImageComponent::ImageComponent()
    : fBarThickness(getLookAndFeel().getDefaultScrollbarWidth())
{
    for (juce::ScrollBar* bar : {&horizontalBar, &verticalBar}) {
        bar->setColour(juce::ScrollBar::thumbColourId, juce::Colour(0xFFD3D3D3u));
        bar->setSingleStepSize(8);
        bar->addListener(this);
        addAndMakeVisible(*bar);
    }
}

ArdoImagePreviewComponent::ImageComponent::~ImageComponent() = default;

std::pair<int, int> ArdoImagePreviewComponent::ImageComponent::ContentSize() const
{
    if (image.isValid())
        return {image.getWidth() + 2 * kMargin, image.getHeight() + 2 * kMargin};
    return {contentWidth, contentHeight};
}

std::vector<ArdoImagePreviewComponent::ImageComponent::Slot>
ArdoImagePreviewComponent::ImageComponent::PageGrid(int pageCount) const
{
    // n counts the cells of a grid two wide, and a cell is skipped when a page would fall in the
    // wrong column: side 2 belongs on the left, side 3 on the right. Code 0 takes the side from
    // the page number, odd left and even right. Sides 3, 2, 3 put page 1 in column 1 of row 0,
    // page 2 in column 0 of row 1 and page 3 in column 1 of row 1.
    std::vector<Slot> slots;
    int columns = 2;
    int n = 0;
    for (int p = 1; p <= pageCount; ++p) {
        const auto pair = std::find_if(fPageSides.begin(), fPageSides.end(),
                                       [p](const std::pair<int, int>& side) { return side.first == p; });
        // A page with code 1 or without an entry switches to a single column, also for the pages
        // after it, as columns is not set back to 2. Without entries, pages 1, 2 and 3 get rows 0,
        // 1 and 2.
        if (pair == fPageSides.end() || pair->second == 1) {
            columns = 1;
        } else {
            const int side = pair->second == 0 ? (p % 2 == 1 ? 2 : 3) : pair->second;
            if ((side == 2 && n % 2 == 1) || (side == 3 && n % 2 == 0))
                ++n;
        }
        slots.push_back({n % columns, n / columns});
        ++n;
    }
    return slots;
}

bool ArdoImagePreviewComponent::ImageComponent::LoadPdf(const std::wstring& path, bool openOption,
                                                        const PageSides& pageSides)
{
    // The image goes first because ContentSize and paint prefer a valid image to the pages.
    image = juce::Image();
    fPageSides = pageSides;
    if (!IsRegularFile(path))
        return false;
    const std::filesystem::path file(path);
    engine.SetFolder(file.parent_path().wstring());
    engine.Open(file.filename().wstring(), openOption);
    const int count = engine.GetPageCount();
    const std::vector<Slot> slots = PageGrid(count);
    double right = 0, bottom = 0, lastWidth = 0, lastHeight = 0;
    for (int p = 1; p <= count; ++p) {
        double w = 0, h = 0;
        engine.GetPageSize(p, w, h);
        const Slot& slot = slots[static_cast<size_t>(p - 1)];
        // right and bottom hold the furthest left and top page edges, so a page size and a margin
        // are added at the end. Two 600 by 800 pages side by side give a width of 640 + 600 + 40 =
        // 1280 and a height of 40 + 800 + 40 = 880. Columns touch, while rows are a margin apart.
        right = std::max(right, kMargin + slot.column * w);
        bottom = std::max(bottom, kMargin + slot.row * (h + kMargin));
        lastWidth = w;
        lastHeight = h;
    }
    contentWidth = count == 0 ? kMargin : static_cast<int>(right + lastWidth + kMargin);
    contentHeight = count == 0 ? kMargin : static_cast<int>(bottom + lastHeight + kMargin);
    engine.SetScale(zoom, zoom);
    resized();
    repaint();
    return true;
}

void ArdoImagePreviewComponent::ImageComponent::resized()
{
    const int w = getWidth();
    const int h = getHeight();
    const int t = fBarThickness;
    const auto [cw, ch] = ContentSize();
    const int sw = static_cast<int>(static_cast<float>(cw) * zoom);
    const int sh = static_cast<int>(static_cast<float>(ch) * zoom);
    horizontalBar.setBounds(0, h - t, w - t, t);
    verticalBar.setBounds(w - t, 0, t, h - t);
    if (sw != 0 && sh != 0) {
        horizontalBar.setRangeLimits(0, sw, juce::dontSendNotification);
        horizontalBar.setCurrentRange(scrollX, std::max(scrollX + w, scrollX) - scrollX, juce::sendNotificationAsync);
        // The offset is pulled back when the zoomed content has become too small for it: with
        // content 880 wide, a view 500 wide and scrollX 600, it becomes 880 - 500 = 380. Content
        // narrower than the view gives 0.
        if (scrollX + w > sw)
            scrollX = std::max(0.0, static_cast<double>(sw - w));
        verticalBar.setRangeLimits(0, sh, juce::dontSendNotification);
        verticalBar.setCurrentRange(scrollY, std::max(scrollY + h, scrollY) - scrollY, juce::sendNotificationAsync);
        if (scrollY + h > sh)
            scrollY = std::max(0.0, static_cast<double>(sh - h));
    } else {
        for (juce::ScrollBar* bar : {&horizontalBar, &verticalBar}) {
            bar->setRangeLimits(0, 0, juce::dontSendNotification);
            bar->setCurrentRange(0, 0, juce::sendNotificationAsync);
        }
    }
}

// Wheel, panning and thumb drags move the bars, and the new start arrives here as the offset in
// zoomed pixels that paint uses.
void ArdoImagePreviewComponent::ImageComponent::scrollBarMoved(juce::ScrollBar* bar, double newRangeStart)
{
    (bar == &horizontalBar ? scrollX : scrollY) = newRangeStart;
    repaint();
}

void ArdoImagePreviewComponent::ImageComponent::paint(juce::Graphics& g)
{
    const juce::Rectangle<int> clip = g.getClipBounds();
    const float z = zoom;
    const int m = static_cast<int>(kMargin * z);
    if (image.isValid()) {
        // Scaling comes before the shift, so margin and offset are zoomed pixels: at zoom 0.5 with
        // scrollX 15, the left edge lies at 20 - 15 = 5.
        const auto transform = juce::AffineTransform::scale(z).translated(static_cast<float>(m - scrollX),
                                                                          static_cast<float>(m - scrollY));
        g.setOpacity(1.0f);
        g.drawImageTransformed(image, transform);
        float x0 = 0, y0 = 0, x1 = static_cast<float>(image.getWidth()), y1 = static_cast<float>(image.getHeight());
        transform.transformPoints(x0, y0, x1, y1);
        g.setColour(juce::Colours::black);
        g.drawRect(static_cast<int>(x0), static_cast<int>(y0), static_cast<int>(x1) - static_cast<int>(x0),
                   static_cast<int>(y1) - static_cast<int>(y0), 1);
        return;
    }
    const int count = engine.GetPageCount();
    if (count > 0) {
        const std::vector<Slot> slots = PageGrid(count);
        for (int p = 1; p <= count; ++p) {
            double w = 0, h = 0;
            engine.GetScaledPageSize(p, w, h);
            const Slot& slot = slots[static_cast<size_t>(p - 1)];
            // w and h are already scaled. At zoom 0.5 and without scrolling, a 600 by 800 page in
            // column 1 of row 1 lies at x 300 + 20 = 320 and y 400 + 20 + 20 = 440. The slots come
            // from the same PageGrid that LoadPdf measured with, so drawing and scroll range
            // follow one arrangement.
            const juce::Rectangle<int> page(static_cast<int>(slot.column * w + kMargin * z - scrollX),
                                            static_cast<int>(slot.row * h + kMargin * z + slot.row * m - scrollY),
                                            static_cast<int>(w), static_cast<int>(h));
            // A page outside the clip area is not handed to the engine, which saves rendering in
            // long documents.
            const juce::Rectangle<int> visible = page.getIntersection(clip);
            if (visible.getWidth() > 0 && visible.getHeight() > 0)
                engine.RenderPage(g, page.getX(), page.getY(), visible, p);
            g.setColour(juce::Colours::black);
            g.drawRect(page, 1);
        }
        return;
    }
    g.drawFittedText(Translated("Nothing to preview."), getLocalBounds(), juce::Justification(36), 1, 1.0f);
}

void ArdoImagePreviewComponent::ImageComponent::mouseDown(const juce::MouseEvent& event)
{
    // Alt is tested first, so Alt with the right button pans instead of opening the menu.
    if (event.mods.isAltDown()) {
        fPanning = true;
        fPanOriginX = static_cast<int>(horizontalBar.getCurrentRangeStart());
        fPanOriginY = static_cast<int>(verticalBar.getCurrentRangeStart());
    } else if (event.mods.isRightButtonDown()) {
        if (auto* preview = findParentComponentOfClass<ArdoImagePreviewComponent>())
            preview->ShowPopupMenu();
    }
}

void ArdoImagePreviewComponent::ImageComponent::mouseDrag(const juce::MouseEvent& event)
{
    if (!fPanning)
        return;
    // The distance is counted from the press, so it is taken off the start noted then: 200 and a
    // drag of 30 to the right give 170, and the content follows the pointer.
    horizontalBar.setCurrentRangeStart(fPanOriginX - event.getDistanceFromDragStartX(), juce::sendNotificationAsync);
    verticalBar.setCurrentRangeStart(fPanOriginY - event.getDistanceFromDragStartY(), juce::sendNotificationAsync);
}

void ArdoImagePreviewComponent::ImageComponent::mouseUp(const juce::MouseEvent&) { fPanning = false; }

void ArdoImagePreviewComponent::ImageComponent::mouseWheelMove(const juce::MouseEvent& event,
                                                               const juce::MouseWheelDetails& wheel)
{
    // Each bar follows its own wheel axis. JUCE hides a bar whose whole range is in view, and a
    // hidden one gets no wheel.
    if (horizontalBar.isVisible())
        horizontalBar.mouseWheelMove(event, wheel);
    if (verticalBar.isVisible())
        verticalBar.mouseWheelMove(event, wheel);
}

// ---- the bar ----

ArdoImagePreviewComponent::PreviewBar::PreviewBar()
{
    struct Setup {
        juce::TextButton& button;
        const char* name;
        const char* text;
    };
    for (const Setup& setup : {Setup{zoomIn, "btZoomIn", "Zoom In"}, Setup{zoomOut, "btZoomOut", "Zoom Out"},
                               Setup{fit, "btZoomFit", "Fit Size"}, Setup{oneToOne, "btSized", "1:1"}}) {
        setup.button.setName(setup.name);
        setup.button.setButtonText(Translated(setup.text));
        setup.button.addListener(this);
        addAndMakeVisible(setup.button);
    }
}

ArdoImagePreviewComponent::PreviewBar::~PreviewBar() = default;

void ArdoImagePreviewComponent::PreviewBar::resized()
{
    auto* preview = dynamic_cast<ArdoImagePreviewComponent*>(getParentComponent());
    if (preview == nullptr)
        return;
    const int layout = preview->GetBarLayout();
    // The offsets centre the group: four buttons 60 wide at a pitch of 80 take 3 * 80 + 60 = 300,
    // and four 20 high at a pitch of 40 take 3 * 40 + 20 = 140. In a bar 500 wide they start at
    // 100, 180, 260 and 340.
    juce::TextButton* order[] = {&zoomIn, &oneToOne, &fit, &zoomOut};
    for (int i = 0; i < 4; ++i) {
        if (layout == kBarTop || layout == kBarBottom)
            order[i]->setBounds((getWidth() - 300) / 2 + 80 * i, (getHeight() - 20) / 2, 60, 20);
        else if (layout == kBarLeft || layout == kBarRight)
            order[i]->setBounds((getWidth() - 60) / 2, (getHeight() - 140) / 2 + 40 * i, 60, 20);
    }
}

void ArdoImagePreviewComponent::PreviewBar::buttonClicked(juce::Button* button)
{
    auto* preview = findParentComponentOfClass<ArdoImagePreviewComponent>();
    if (preview == nullptr)
        return;
    // The buttons are told apart by address, so their names and translated texts can change
    // without effect here.
    if (button == &zoomOut)
        preview->ZoomBy(-kZoomStep);
    else if (button == &zoomIn)
        preview->ZoomBy(kZoomStep);
    else if (button == &fit)
        preview->FitSize();
    else if (button == &oneToOne)
        preview->OriginSize();
}
