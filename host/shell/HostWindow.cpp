#include "HostWindow.h"

#include "HostLinksPanel.h"

#include "HostGraphicsPort.h"
#include "HostInputLines.h"
#include "HostItemRenderer.h"
#include "HostLayoutInternal.h"
#include "HostPortRenderer.h"
#include "HostProgress.h"
#include "HostExtensionEvents.h"
#include "HostRunLoop.h"
#include "HostSession.h"
#include "HostStructure.h"
#include "HostDataBase.h"
#include "HostUI.h"
#include "HostX11.h"
#include "IClipboard.h"
#include "IDataBase.h"
#include "IDocument.h"
#include "IDocumentStructure.h"
#include "ILayout.h"
#include "ISession.h"
#include "ITool.h"
#include "InterfacePtr.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <dlfcn.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <cstdio>
#include <cctype>
#include <cstring>
#include <deque>
#include <mutex>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <set>
#include <sstream>
#include <thread>

using namespace HostInternal;

namespace {

// Whether the X server answers; then, as under an X server without a window
// manager Xlib's own handler ends the process on harmless errors (JUCE sets
// its handler only inside its application class), errors are ignored.
bool OpenDisplay()
{
    using Handler = int (*)(void*, void*);
    void* x11 = dlopen("libX11.so.6", RTLD_NOW);
    if (x11 == nullptr)
        return false;
    auto open = reinterpret_cast<void* (*)(const char*)>(dlsym(x11, "XOpenDisplay"));
    auto close = reinterpret_cast<int (*)(void*)>(dlsym(x11, "XCloseDisplay"));
    void* display = open != nullptr && close != nullptr ? open(nullptr) : nullptr;
    if (display == nullptr)
        return false;
    close(display);
    if (auto set = reinterpret_cast<Handler (*)(Handler)>(dlsym(x11, "XSetErrorHandler")))
        set([](void*, void*) { return 0; });
    return true;
}

void Say(const std::string& text)
{
    std::printf("ardo-host: %s\n", text.c_str());
    std::fflush(stdout);
}

juce::String Text(const std::string& utf8) { return juce::String::fromUTF8(utf8.c_str()); }

std::string WithoutMarks(std::string text)
{
    std::erase(text, '&');
    return text;
}

// The menu path's parts after "Main", without their '&' marks.
std::vector<std::string> MenuParts(const std::string& path)
{
    std::vector<std::string> parts;
    std::stringstream in(path);
    for (std::string part; std::getline(in, part, ':');)
        parts.push_back(WithoutMarks(part));
    if (!parts.empty() && parts.front() == "Main")
        parts.erase(parts.begin());
    return parts;
}

// The spread's pages, in spread coordinates.
PMRect PagesBounds(const UIDRef& spread)
{
    IDataBase* db = spread.GetDataBase();
    PMRect bounds;
    bool first = true;
    for (UID part : Children(db, spread.GetUID())) {
        InterfacePtr<ISpreadLayer> layer(db, part, IID_ISPREADLAYER);
        if (!layer || !layer->IsPagesLayer())
            continue;
        for (UID page : Children(db, part)) {
            InterfacePtr<IGeometry> geometry(db, page, IID_IGEOMETRY);
            if (!geometry)
                continue;
            const PMRect pageBounds = geometry->GetStrokeBoundingBox(ToSpread(db, page));
            bounds = first ? pageBounds : bounds.Union(pageBounds);
            first = false;
        }
    }
    return first ? PMRect(0, 0, 612, 792) : bounds;
}

// ---- The layout view ----

class LayoutView final : public juce::Component {
public:
    LayoutView() { setWantsKeyboardFocus(true); }

    // Draws the front spread again when another one became the front one
    // or its document changed since (scripts, the plug-ins' orders and
    // idle tasks change documents without a gesture in the view).
    void RepaintWhenChanged()
    {
        const UIDRef front = HostUI::FrontSpread();
        const auto* db = dynamic_cast<const HostDataBase*>(front.GetDataBase());
        const uint64_t changes = db != nullptr ? db->GetChangeCount() : 0;
        if (front == fShownFront && changes == fShownChanges)
            return;
        fShownFront = front;
        fShownChanges = changes;
        repaint();
    }

    // Spread coordinates ↔ the view's pixels for the spread shown now.
    void Recompute()
    {
        const UIDRef front = HostUI::FrontSpread();
        if (front != fSpread && front != UIDRef::gNull && fSpread != UIDRef::gNull &&
            front.GetDataBase() == fSpread.GetDataBase()) {
            // Another spread of the document became the front one (a click
            // on it): the view goes on showing the same pasteboard area.
            InterfacePtr<IPMUnknown> object(front, IID_IHIERARCHY);
            const PMPoint corner = InnerToPasteboardMatrix(object.get()).Inverse().Transform(
                fSpreadToPasteboard.Transform(PMPoint(fArea.Left(), fArea.Top())));
            const PMRect pages = PagesBounds(front);
            fScroll = PMPoint(corner.X() - pages.Left() + 36, corner.Y() - pages.Top() + 36);
        }
        fSpread = front;
        if (fSpread == UIDRef::gNull)
            return;
        const PMRect pages = PagesBounds(fSpread);
        fArea = PMRect(pages.Left() - 36 + fScroll.X(), pages.Top() - 36 + fScroll.Y(), pages.Right() + 36 + fScroll.X(),
                       pages.Bottom() + 36 + fScroll.Y());
        const double fit = std::min(getWidth() / fArea.Width(), getHeight() / fArea.Height());
        fScale = std::max(0.05, std::min(fit, 2.0));
        fOffsetX = (getWidth() - fArea.Width() * fScale) / 2;
        fOffsetY = (getHeight() - fArea.Height() * fScale) / 2;
        InterfacePtr<IPMUnknown> spreadObject(fSpread, IID_IHIERARCHY);
        fSpreadToPasteboard = InnerToPasteboardMatrix(spreadObject.get());
    }

    PMPoint ToPasteboard(juce::Point<float> pixel) const
    {
        const PMPoint spread((pixel.x - fOffsetX) / fScale + fArea.Left(), (pixel.y - fOffsetY) / fScale + fArea.Top());
        return fSpreadToPasteboard.Transform(spread);
    }

    juce::Point<float> ToPixel(const PMPoint& pasteboard) const
    {
        PMMatrix toSpread = fSpreadToPasteboard;
        toSpread.Invert();
        const PMPoint spread = toSpread.Transform(pasteboard);
        return {static_cast<float>((spread.X() - fArea.Left()) * fScale + fOffsetX),
                static_cast<float>((spread.Y() - fArea.Top()) * fScale + fOffsetY)};
    }

    void paint(juce::Graphics& g) override
    {
        Recompute();
        g.fillAll(juce::Colour(0xFFD8D8D8));
        if (fSpread == UIDRef::gNull) {
            g.setColour(juce::Colours::black);
            g.drawText("No document is open", getLocalBounds(), juce::Justification::centred);
            return;
        }
        // What the items show, as the renderer draws it on screen (with the
        // text adornments).
        const int width = std::max(1, static_cast<int>(std::lround(fArea.Width() * fScale)));
        const int height = std::max(1, static_cast<int>(std::lround(fArea.Height() * fScale)));
        std::vector<uint8_t> pixels;
        HostRenderItem(fSpread, fArea, fScale, fScale, width, height, pixels, true);
        juce::Image image(juce::Image::RGB, width, height, false, juce::SoftwareImageType());
        {
            juce::Image::BitmapData data(image, juce::Image::BitmapData::writeOnly);
            for (int y = 0; y < height; ++y)
                for (int x = 0; x < width; ++x) {
                    const uint8_t* p = &pixels[(size_t(y) * width + x) * 3];
                    data.setPixelColour(x, y, juce::Colour(p[0], p[1], p[2]));
                }
        }
        g.drawImageAt(image, static_cast<int>(fOffsetX), static_cast<int>(fOffsetY));

        // Page outlines, frame edges and what the plug-ins draw, around the
        // draw events.
        HostGraphicsPort port;
        HostUI::DrawSpread(fSpread, port, 0);
        juce::Graphics::ScopedSaveState state(g);
        g.addTransform(juce::AffineTransform::translation(static_cast<float>(-fArea.Left()),
                                                          static_cast<float>(-fArea.Top()))
                           .scaled(static_cast<float>(fScale))
                           .translated(static_cast<float>(fOffsetX), static_cast<float>(fOffsetY)));
        HostPaintPort(port, g, fScale);
        PaintSelection(g);
        PaintSprites(g);
    }

    // The pasteboard area shown.
    PMRect VisibleArea() const
    {
        const PMPoint a = ToPasteboard({0, 0});
        const PMPoint b = ToPasteboard({static_cast<float>(getWidth()), static_cast<float>(getHeight())});
        return PMRect(std::min(a.X(), b.X()), std::min(a.Y(), b.Y()), std::max(a.X(), b.X()), std::max(a.Y(), b.Y()));
    }

    // Moves what the view shows by the pasteboard distance (as far as a
    // spread's width or height beyond the pages); answers how far it went.
    PMPoint Scroll(const PMPoint& delta)
    {
        if (fSpread == UIDRef::gNull)
            return PMPoint();
        const PMRect pages = PagesBounds(fSpread);
        const PMPoint before = fScroll;
        fScroll = PMPoint(std::clamp(fScroll.X() + delta.X(), -pages.Width(), pages.Width()),
                          std::clamp(fScroll.Y() + delta.Y(), -pages.Height(), pages.Height()));
        Recompute();
        repaint();
        return PMPoint(fScroll.X() - before.X(), fScroll.Y() - before.Y());
    }

    void mouseDown(const juce::MouseEvent& event) override
    {
        grabKeyboardFocus();
        Modifiers(event);
        HostUI::MouseDown(ToPasteboard(event.position));
        repaint();
    }
    void mouseDrag(const juce::MouseEvent& event) override
    {
        Modifiers(event);
        HostUI::MouseDrag(ToPasteboard(event.position));
        repaint();
    }
    void mouseUp(const juce::MouseEvent& event) override
    {
        Modifiers(event);
        HostUI::MouseUp(ToPasteboard(event.position));
        repaint();
    }
    void resized() override { Recompute(); }
    // A modifier or the space bar pressed or released while tracking.
    void modifierKeysChanged(const juce::ModifierKeys& mods) override
    {
        HostUI::Modifiers modifiers;
        modifiers.shift = mods.isShiftDown();
        modifiers.option = mods.isAltDown();
        modifiers.command = mods.isCommandDown();
        modifiers.space = fSpaceDown || juce::KeyPress::isKeyCurrentlyDown(juce::KeyPress::spaceKey);
        HostUI::ModifiersChanged(modifiers);
    }
    bool keyStateChanged(bool) override
    {
        modifierKeysChanged(juce::ModifierKeys::currentModifiers);
        return false;
    }

    void SetSpaceDown(bool down) { fSpaceDown = down; }

private:
    void Modifiers(const juce::MouseEvent& event)
    {
        HostUI::Modifiers modifiers;
        modifiers.shift = event.mods.isShiftDown();
        modifiers.option = event.mods.isAltDown();
        modifiers.command = event.mods.isCommandDown();
        modifiers.space = fSpaceDown || juce::KeyPress::isKeyCurrentlyDown(juce::KeyPress::spaceKey);
        HostUI::SetModifiers(modifiers);
    }

    // The selected items' bounds with their handles.
    void PaintSelection(juce::Graphics& g)
    {
        IActiveContext* context = GetActiveContext();
        ISelectionManager* selection = context != nullptr ? context->GetContextSelection() : nullptr;
        InterfacePtr<ILayoutTarget> target(selection, IID_ILAYOUTTARGET);
        if (!target)
            return;
        const UIDList items = target->GetUIDList();
        IDataBase* db = items.GetDataBase();
        g.setColour(juce::Colour(0xFF1A73E8));
        for (UID item : items) {
            InterfacePtr<IGeometry> geometry(db, item, IID_IGEOMETRY);
            if (!geometry || db != fSpread.GetDataBase())
                continue;
            const PMRect b = geometry->GetStrokeBoundingBox(ToSpread(db, item));
            const float handle = static_cast<float>(4 / fScale);
            g.drawRect(juce::Rectangle<float>(static_cast<float>(b.Left()), static_cast<float>(b.Top()),
                                              static_cast<float>(b.Width()), static_cast<float>(b.Height())),
                       static_cast<float>(1 / fScale));
            for (double x : {b.Left(), (b.Left() + b.Right()) / 2, b.Right()})
                for (double y : {b.Top(), (b.Top() + b.Bottom()) / 2, b.Bottom()})
                    g.fillRect(juce::Rectangle<float>(static_cast<float>(x) - handle / 2,
                                                      static_cast<float>(y) - handle / 2, handle, handle));
        }
    }

    // What the shown sprites draw (pasteboard coordinates), over the page.
    void PaintSprites(juce::Graphics& g)
    {
        const HostGraphicsPort& sprites = HostUI::GetSpritePort();
        if (sprites.GetOperations().empty())
            return;
        const PMMatrix toSpread = fSpreadToPasteboard.Inverse();
        juce::Graphics::ScopedSaveState state(g);
        g.addTransform(juce::AffineTransform(static_cast<float>(toSpread.A()), static_cast<float>(toSpread.C()),
                                             static_cast<float>(toSpread.Tx()), static_cast<float>(toSpread.B()),
                                             static_cast<float>(toSpread.D()), static_cast<float>(toSpread.Ty())));
        HostPaintPort(sprites, g, fScale);
    }

    UIDRef fSpread = UIDRef::gNull;
    UIDRef fShownFront = UIDRef::gNull;  // what RepaintWhenChanged saw last
    uint64_t fShownChanges = 0;
    PMPoint fScroll;  // pasteboard units the view was scrolled by
    PMRect fArea;
    double fScale = 1;
    double fOffsetX = 0;
    double fOffsetY = 0;
    PMMatrix fSpreadToPasteboard;
    bool fSpaceDown = false;
};

// ---- Panels ----

// Shows a view of a panel or dialog: sets its frame in its window's pixels
// and paints what it draws through the host's port.
class ViewHost final : public juce::Component {
public:
    explicit ViewHost(IControlView* view) : fView(view) { setOpaque(true); }

    void paint(juce::Graphics& g) override
    {
        g.fillAll(juce::Colours::white);
        if (fView == nullptr)
            return;
        HostGraphicsPort port;
        fView->Draw(&port);
        HostPaintPort(port, g, 1);
    }
    void resized() override { UpdateFrame(); }
    void moved() override { UpdateFrame(); }
    void parentHierarchyChanged() override
    {
        UpdateFrame();
        if (fView != nullptr)
            fView->WindowChanged();
    }
    // In the pixels of the native window the view is shown in: its own as a
    // palette's content, else its top-level window's.
    void UpdateFrame()
    {
        if (fView == nullptr)
            return;
        juce::Component* top = getTopLevelComponent();
        const juce::Rectangle<int> r = top != nullptr && top != this && !isOnDesktop()
                                           ? top->getLocalArea(this, getLocalBounds())
                                           : getLocalBounds();
        fView->SetFrame(PMRect(r.getX(), r.getY(), r.getRight(), r.getBottom()), false);
    }

private:
    IControlView* fView;
};

// A palette's native window, a child of the main window below the panel's
// title: its first child is a thin edge across its top, the next one the
// view's own window, in which a plug-in puts the window of its toolkit.
class PaletteWindow final : public juce::Component {
public:
    explicit PaletteWindow(IControlView* view) : fHost(view)
    {
        setOpaque(true);
        fEdge.setOpaque(true);
    }
    ~PaletteWindow() override
    {
        fHost.removeFromDesktop();
        fEdge.removeFromDesktop();
        removeFromDesktop();
    }
    void paint(juce::Graphics& g) override { g.fillAll(juce::Colours::white); }

    // Puts the windows in place, inside the main window's native window.
    void Place(juce::Component& mainWindow, juce::Rectangle<int> area)
    {
        juce::ComponentPeer* main = mainWindow.getPeer();
        if (main == nullptr)
            return;
        setBounds(area);
        if (!isOnDesktop()) {
            setVisible(true);
            addToDesktop(0, main->getNativeHandle());
            void* palette = getPeer() != nullptr ? getPeer()->getNativeHandle() : nullptr;
            for (juce::Component* child : {static_cast<juce::Component*>(&fEdge), static_cast<juce::Component*>(&fHost)}) {
                child->setVisible(true);
                child->addToDesktop(0, palette);
            }
            // JUCE takes desktop windows listed after the main window for
            // windows over it (the palette's, at their parent-relative
            // places), which would take its clicks: the main window goes
            // last again.
            mainWindow.toFront(false);
        }
        fEdge.setBounds(0, 0, area.getWidth(), kEdge);
        fHost.setBounds(0, kEdge, area.getWidth(), std::max(0, area.getHeight() - kEdge));
        fHost.repaint();
    }
    uintptr_t GetHandle() const
    {
        juce::ComponentPeer* peer = getPeer();
        return peer != nullptr ? reinterpret_cast<uintptr_t>(peer->getNativeHandle()) : 0;
    }
    ViewHost& GetHost() { return fHost; }

    static constexpr int kEdge = 2;

private:
    struct Edge final : juce::Component {
        void paint(juce::Graphics& g) override { g.fillAll(juce::Colour(0xFF909090)); }
    } fEdge;
    ViewHost fHost;
};

class PanelFrame final : public juce::Component {
public:
    PanelFrame(const HostUI::PanelInfo& info, IControlView* view) : fInfo(info), fPalette(view)
    {
        fTitle.setText(Text(info.name), juce::dontSendNotification);
        fTitle.setColour(juce::Label::backgroundColourId, juce::Colour(0xFF505050));
        fTitle.setColour(juce::Label::textColourId, juce::Colours::white);
        addAndMakeVisible(fTitle);
    }
    void resized() override
    {
        auto area = getLocalBounds();
        fTitle.setBounds(area.removeFromTop(20));
        if (juce::Component* top = getTopLevelComponent(); top != nullptr && top != this)
            fPalette.Place(*top, top->getLocalArea(this, area));
    }
    WidgetID GetWidget() const { return fInfo.widget; }
    int PreferredHeight() const { return fInfo.height + 20; }
    ViewHost& GetHost() { return fPalette.GetHost(); }
    uintptr_t GetPaletteHandle() const { return fPalette.GetHandle(); }
    // A point of the view, in the frame's pixels.
    juce::Point<int> FromView(juce::Point<int> point) const { return point + juce::Point<int>(0, 20 + PaletteWindow::kEdge); }

private:
    HostUI::PanelInfo fInfo;
    juce::Label fTitle;
    PaletteWindow fPalette;
};

// A panel undocked: its frame in a window of its own, over the main
// window.
class FloatingPalette final : public juce::DocumentWindow {
public:
    FloatingPalette(const HostUI::PanelInfo& info, IControlView* view, juce::Point<int> at)
        : juce::DocumentWindow(Text(info.name), juce::Colours::lightgrey, 0), fFrame(info, view)
    {
        setUsingNativeTitleBar(false);
        fFrame.setSize(std::max(info.width, 200), fFrame.PreferredHeight());
        setContentNonOwned(&fFrame, true);
        setTopLeftPosition(at.x, at.y);
        setVisible(true);
        // The palette's native windows go in once the window has its own.
        fFrame.resized();
    }
    PanelFrame& GetFrame() { return fFrame; }

private:
    PanelFrame fFrame;
};

// The host's Links panel: the front document's links (the file each
// placed graphic shows, "(missing)" when it is not there), one row each;
// the rows the user selects (shift and control add) are the selection the
// utilities' ILinksPanelUtils answers. The rows follow the document.
class LinksPanel final : public juce::Component, private juce::ListBoxModel, private juce::Timer {
public:
    LinksPanel()
    {
        fList.setModel(this);
        fList.setMultipleSelectionEnabled(true);
        fList.setRowHeight(20);
        addAndMakeVisible(fList);
        setSize(240, 220);
        Refresh();
        startTimer(250);
    }
    ~LinksPanel() override { HostSetLinksPanelSelection(nullptr, {}); }

    void resized() override { fList.setBounds(getLocalBounds().reduced(4)); }
    void paint(juce::Graphics& g) override { g.fillAll(juce::Colour(0xFFEDEDED)); }

    // The rows as shown: "NAME" with ", selected" for the selected ones.
    std::vector<std::string> Rows()
    {
        Refresh();
        std::vector<std::string> lines;
        for (int i = 0; i < static_cast<int>(fRows.size()); ++i)
            lines.push_back(Label(fRows[static_cast<size_t>(i)]) + (fList.isRowSelected(i) ? ", selected" : ""));
        return lines;
    }

private:
    static std::string Label(const HostLinkRow& row) { return row.fileName + (row.missing ? " (missing)" : ""); }
    static IDataBase* FrontDataBase()
    {
        IActiveContext* context = GetActiveContext();
        IPMUnknown* document = context != nullptr ? context->GetContextDocument() : nullptr;
        return document != nullptr ? ::GetDataBase(document) : nullptr;
    }
    // The rows of the front document anew; the selected links stay
    // selected where they still are.
    void Refresh()
    {
        IDataBase* front = FrontDataBase();
        std::vector<HostLinkRow> rows = HostListDocumentLinks(front);
        const bool same = front == fDocument && rows.size() == fRows.size() &&
                          std::equal(rows.begin(), rows.end(), fRows.begin(), [](const auto& a, const auto& b) {
                              return a.link == b.link && a.fileName == b.fileName && a.missing == b.missing;
                          });
        if (same)
            return;
        const std::vector<UID> selected = front == fDocument ? HostGetLinksPanelSelection(front) : std::vector<UID>();
        fDocument = front;
        fRows = std::move(rows);
        fList.updateContent();
        juce::SparseSet<int> keep;
        for (int i = 0; i < static_cast<int>(fRows.size()); ++i)
            if (std::find(selected.begin(), selected.end(), fRows[static_cast<size_t>(i)].link) != selected.end())
                keep.addRange({i, i + 1});
        fList.setSelectedRows(keep, juce::dontSendNotification);
        Publish();
        fList.repaint();
    }
    void Publish()
    {
        std::vector<UID> links;
        for (int i = 0; i < static_cast<int>(fRows.size()); ++i)
            if (fList.isRowSelected(i))
                links.push_back(fRows[static_cast<size_t>(i)].link);
        HostSetLinksPanelSelection(fDocument, links);
    }

    int getNumRows() override { return static_cast<int>(fRows.size()); }
    void paintListBoxItem(int row, juce::Graphics& g, int width, int height, bool selected) override
    {
        if (row < 0 || row >= static_cast<int>(fRows.size()))
            return;
        if (selected)
            g.fillAll(juce::Colour(0xFFADD8E6));
        const HostLinkRow& link = fRows[static_cast<size_t>(row)];
        g.setColour(link.missing ? juce::Colours::darkred : juce::Colours::black);
        g.setFont(13.0f);
        g.drawText(Text(Label(link)), 6, 0, width - 12, height, juce::Justification::centredLeft, true);
    }
    void selectedRowsChanged(int) override { Publish(); }
    void timerCallback() override { Refresh(); }

    juce::ListBox fList{"links"};
    IDataBase* fDocument = nullptr;
    std::vector<HostLinkRow> fRows;
};

class LinksWindow final : public juce::DocumentWindow {
public:
    explicit LinksWindow(juce::Point<int> at) : juce::DocumentWindow("Links", juce::Colours::lightgrey, 0)
    {
        setUsingNativeTitleBar(false);
        setContentNonOwned(&fPanel, true);
        setTopLeftPosition(at.x, at.y);
        setVisible(true);
    }
    LinksPanel& GetPanel() { return fPanel; }

private:
    LinksPanel fPanel;
};

// ---- The main window ----

class MainComponent;

// True while a plug-in's long wait holds the message thread and the shell
// serves it (message thread only): the windows are drawn, but only a
// request to quit is taken.
bool gBusy = false;

class MenuModel final : public juce::MenuBarModel {
public:
    explicit MenuModel(MainComponent& owner) : fOwner(owner) {}

    juce::StringArray getMenuBarNames() override
    {
        Refresh();
        juce::StringArray names;
        for (const auto& menu : fMenus)
            names.add(Text(menu));
        return names;
    }

    juce::PopupMenu getMenuForIndex(int index, const juce::String&) override;
    void menuItemSelected(int itemId, int) override;

    // Picks an item by "Menu:Item" (or "Menu:Sub:Item") as a click would;
    // false when there is none or it is disabled.
    bool Pick(const std::string& path)
    {
        Refresh();
        for (size_t i = 0; i < fItems.size(); ++i) {
            if (Path(fItems[i]) == path) {
                if (!fItems[i].enabled)
                    return false;
                menuItemSelected(static_cast<int>(i) + 1, 0);
                return true;
            }
        }
        const auto panels = HostUI::GetPanels();
        for (size_t i = 0; i < panels.size(); ++i) {
            if ("Window:" + panels[i].name == path) {
                menuItemSelected(kPanelItems + static_cast<int>(i), 0);
                return true;
            }
        }
        if (path == "Window:Links") {
            menuItemSelected(kLinksItem, 0);
            return true;
        }
        return false;
    }

    // The items of the menu as the bar shows it now, one line each:
    // "MENU:[SUB:]ITEM: enabled|disabled[, checked]".
    std::vector<std::string> States(const std::string& menuName)
    {
        std::vector<std::string> lines;
        const juce::StringArray names = getMenuBarNames();
        const int index = names.indexOf(Text(menuName));
        if (index < 0)
            return lines;
        const std::function<void(const juce::PopupMenu&, const std::string&)> walk =
            [&](const juce::PopupMenu& menu, const std::string& prefix) {
                for (juce::PopupMenu::MenuItemIterator it(menu); it.next();) {
                    const juce::PopupMenu::Item& item = it.getItem();
                    const std::string text = item.text.toStdString();
                    if (item.subMenu != nullptr)
                        walk(*item.subMenu, prefix + text + ":");
                    else if (!item.isSeparator)
                        lines.push_back(prefix + text + (item.isEnabled ? ": enabled" : ": disabled") +
                                        (item.isTicked ? ", checked" : ""));
                }
            };
        walk(getMenuForIndex(index, names[index]), menuName + ":");
        return lines;
    }

    static bool IsQuit(const HostUI::MenuItem& item) { return Path(item) == "File:Quit"; }

    static std::string Path(const HostUI::MenuItem& item)
    {
        std::string path;
        for (const auto& part : MenuParts(item.menuPath))
            path += part + ":";
        return path + WithoutMarks(item.name);
    }

private:
    static constexpr int kPanelItems = 100000;
    static constexpr int kLinksItem = kPanelItems - 1;

    void Refresh()
    {
        // During a long wait only Quit can be chosen, and the plug-ins are
        // not asked for their states (they are in the middle of the wait).
        if (!gBusy || fItems.empty())
            fItems = HostUI::GetMenuItems();
        if (gBusy)
            for (auto& item : fItems)
                item.enabled = item.enabled && IsQuit(item);
        fMenus.clear();
        for (const auto& item : fItems) {
            const auto parts = MenuParts(item.menuPath);
            if (!parts.empty() && std::find(fMenus.begin(), fMenus.end(), parts.front()) == fMenus.end())
                fMenus.push_back(parts.front());
        }
        fMenus.push_back("Window");
    }

    MainComponent& fOwner;
    std::vector<HostUI::MenuItem> fItems;
    std::vector<std::string> fMenus;
};

// A tool's label on its button: its name, or for a name that is a plug-in
// string key ("0x186200kAnnotSelectToolStringKey"; the stand-in host does
// not translate keys) the words of the key between its "k" and "Tool...":
// "Annot Select". The plug-ins' own prefix "Ardo" is left out.
std::string ToolLabel(const std::string& name)
{
    std::string key = name;
    if (key.rfind("0x", 0) == 0) {
        const size_t k = key.find('k');
        key = k == std::string::npos ? key : key.substr(k + 1);
    }
    for (const char* suffix : {"ToolStringKey", "StringKey"}) {
        const size_t at = key.rfind(suffix);
        if (at != std::string::npos && at > 0 && at + std::strlen(suffix) == key.size()) {
            key.resize(at);
            break;
        }
    }
    if (key == name)
        return name;
    if (key.rfind("Ardo", 0) == 0 && key.size() > 4 && std::isupper(static_cast<unsigned char>(key[4])))
        key = key.substr(4);
    std::string label;
    for (size_t i = 0; i < key.size(); ++i) {
        if (i > 0 && std::isupper(static_cast<unsigned char>(key[i])) && std::islower(static_cast<unsigned char>(key[i - 1])))
            label += ' ';
        label += key[i];
    }
    return label.empty() ? name : label;
}

// The tool buttons' text, all in one size.
class ToolLook final : public juce::LookAndFeel_V4 {
public:
    juce::Font getTextButtonFont(juce::TextButton&, int) override { return juce::Font(13.0f); }
};

class ToolBox final : public juce::Component {
public:
    ToolBox() { setLookAndFeel(&fLook); }
    ~ToolBox() override { setLookAndFeel(nullptr); }

    // Marks the active tool; the buttons are made again only when the
    // tools changed (a button's own click may be what changed the tool).
    void Rebuild()
    {
        const auto tools = HostUI::GetTools();
        if (tools.size() == fButtons.size() && !fButtons.empty()) {
            for (size_t i = 0; i < tools.size(); ++i)
                fButtons[i]->setToggleState(tools[i] == HostUI::GetActiveTool(), juce::dontSendNotification);
            return;
        }
        fButtons.clear();
        ITool* active = HostUI::GetActiveTool();
        for (ITool* tool : HostUI::GetTools()) {
            const std::string name = tool->GetName().GetUTF8String();
            auto button = std::make_unique<juce::TextButton>(Text(ToolLabel(name)));
            button->setTooltip(Text(name));
            button->setClickingTogglesState(false);
            button->setToggleState(tool == active, juce::dontSendNotification);
            button->setColour(juce::TextButton::buttonOnColourId, juce::Colour(0xFF1A73E8));
            button->onClick = [name] { HostUI::SelectToolByName(name); };
            addAndMakeVisible(*button);
            fButtons.push_back(std::move(button));
        }
        resized();
    }
    void resized() override
    {
        int y = 4;
        for (auto& button : fButtons) {
            button->setBounds(4, y, getWidth() - 8, 24);
            y += 28;
        }
    }
    void paint(juce::Graphics& g) override { g.fillAll(juce::Colour(0xFFEDEDED)); }

private:
    ToolLook fLook;  // outlives the buttons
    std::vector<std::unique_ptr<juce::TextButton>> fButtons;
};

class MainComponent final : public juce::Component {
public:
    static constexpr int kDockWidth = 260;

    MainComponent() : fMenuModel(*this), fMenuBar(&fMenuModel)
    {
        addAndMakeVisible(fMenuBar);
        addAndMakeVisible(fToolBox);
        addAndMakeVisible(fLayout);
        fToolBox.Rebuild();
        setWantsKeyboardFocus(true);
        setSize(1100, 800);
    }
    ~MainComponent() override { fMenuBar.setModel(nullptr); }

    void resized() override
    {
        auto area = getLocalBounds();
        fMenuBar.setBounds(area.removeFromTop(24));
        fToolBox.setBounds(area.removeFromLeft(110));
        if (!fPanels.empty()) {
            auto dock = area.removeFromRight(kDockWidth);
            for (auto& panel : fPanels)
                panel->setBounds(dock.removeFromTop(std::min(panel->PreferredHeight(), dock.getHeight())));
        }
        fLayout.setBounds(area);
    }

    bool keyPressed(const juce::KeyPress& key) override
    {
        if (gBusy)
            return true;  // taken once the long wait ends: not at all
        VirtualKey virtualKey = kVirtualNullKey;
        const int code = key.getKeyCode();
        if (code == juce::KeyPress::backspaceKey)
            virtualKey = kVirtualBackspaceKey;
        else if (code == juce::KeyPress::deleteKey)
            virtualKey = kVirtualDeleteKey;
        else if (code == juce::KeyPress::escapeKey)
            virtualKey = kVirtualEscapeKey;
        else if (code == juce::KeyPress::returnKey)
            virtualKey = kVirtualEnterKey;
        else if (code == juce::KeyPress::tabKey)
            virtualKey = kVirtualTabKey;
        HostUI::Modifiers modifiers = HostUI::GetModifiers();
        modifiers.shift = key.getModifiers().isShiftDown();
        modifiers.option = key.getModifiers().isAltDown();
        modifiers.command = key.getModifiers().isCommandDown();
        HostUI::SetModifiers(modifiers);
        const bool handled = HostUI::KeyDown(static_cast<char16_t>(key.getTextCharacter()), virtualKey);
        fLayout.repaint();
        return handled;
    }

    void PanelsChanged()
    {
        for (const auto& info : HostUI::GetPanels()) {
            const bool shown = HostUI::IsPanelShown(info.widget);
            const bool floating = IsFloating(info.widget);
            auto found = std::find_if(fPanels.begin(), fPanels.end(),
                                      [&info](const auto& panel) { return panel->GetWidget() == info.widget; });
            auto window = std::find_if(fFloatingWindows.begin(), fFloatingWindows.end(), [&info](const auto& each) {
                return each->GetFrame().GetWidget() == info.widget;
            });
            if (found != fPanels.end() && (!shown || floating))
                fPanels.erase(found), found = fPanels.end();
            if (window != fFloatingWindows.end() && (!shown || !floating))
                fFloatingWindows.erase(window), window = fFloatingWindows.end();
            if (shown && floating && window == fFloatingWindows.end()) {
                // Beside the main window, one below the other.
                const auto at = localPointToGlobal(
                    juce::Point<int>(getWidth() + 20, 20 + 40 * static_cast<int>(fFloatingWindows.size())));
                fFloatingWindows.push_back(
                    std::make_unique<FloatingPalette>(info, HostUI::GetPanelContent(info.widget), at));
            } else if (shown && !floating && found == fPanels.end()) {
                fPanels.push_back(std::make_unique<PanelFrame>(info, HostUI::GetPanelContent(info.widget)));
                addAndMakeVisible(*fPanels.back());
            }
        }
        resized();
        for (auto& panel : fPanels)
            panel->GetHost().repaint();
    }

    PanelFrame* GetPanel(WidgetID widget)
    {
        for (auto& panel : fPanels)
            if (panel->GetWidget() == widget)
                return panel.get();
        for (auto& window : fFloatingWindows)
            if (window->GetFrame().GetWidget() == widget)
                return &window->GetFrame();
        return nullptr;
    }

    // Undocks the panel into a window of its own, or docks it back. A
    // shown panel is shown again: its view gets the new window.
    void SetFloating(WidgetID widget, bool floating)
    {
        if (IsFloating(widget) == floating)
            return;
        const bool shown = HostUI::IsPanelShown(widget);
        if (shown)
            HostUI::ShowPanel(widget, false);
        if (floating)
            fFloating.push_back(widget);
        else
            std::erase(fFloating, widget);
        HostUI::ShowPanel(widget, true);
        if (!HostUI::IsPanelShown(widget))
            PanelsChanged();
    }
    bool IsFloating(WidgetID widget) const
    {
        return std::find(fFloating.begin(), fFloating.end(), widget) != fFloating.end();
    }

    // The native windows of the floating panels, in the order they opened.
    std::vector<uintptr_t> FloatingWindows() const
    {
        std::vector<uintptr_t> windows;
        for (const auto& window : fFloatingWindows)
            if (juce::ComponentPeer* peer = window->getPeer())
                windows.push_back(reinterpret_cast<uintptr_t>(peer->getNativeHandle()));
        return windows;
    }

    // The host's Links panel, in a window of its own beside the main one.
    void ShowLinks(bool shown)
    {
        if (!shown) {
            fLinks.reset();
        } else if (!fLinks) {
            fLinks = std::make_unique<LinksWindow>(localPointToGlobal(juce::Point<int>(getWidth() + 20, 420)));
        }
        fMenuModel.menuItemsChanged();
    }
    bool IsLinksShown() const { return fLinks != nullptr; }
    LinksWindow* GetLinks() { return fLinks.get(); }
    // During a long wait the tool box, the page and the panels take no
    // clicks; the menu bar stays (Quit).
    void SetBusy(bool busy)
    {
        fToolBox.setInterceptsMouseClicks(!busy, !busy);
        fLayout.setInterceptsMouseClicks(!busy, !busy);
        for (auto& panel : fPanels)
            panel->setInterceptsMouseClicks(!busy, !busy);
    }

    LayoutView& GetLayout() { return fLayout; }
    ToolBox& GetToolBox() { return fToolBox; }
    MenuModel& GetMenuModel() { return fMenuModel; }
    void MenusChanged() { fMenuModel.menuItemsChanged(); }

private:
    MenuModel fMenuModel;
    juce::MenuBarComponent fMenuBar;
    ToolBox fToolBox;
    LayoutView fLayout;
    std::vector<std::unique_ptr<PanelFrame>> fPanels;
    std::vector<WidgetID> fFloating;
    std::vector<std::unique_ptr<FloatingPalette>> fFloatingWindows;
    std::unique_ptr<LinksWindow> fLinks;
};

juce::PopupMenu MenuModel::getMenuForIndex(int index, const juce::String&)
{
    Refresh();
    juce::PopupMenu menu;
    if (index < 0 || static_cast<size_t>(index) >= fMenus.size())
        return menu;
    const std::string& name = fMenus[static_cast<size_t>(index)];
    if (name == "Window" && static_cast<size_t>(index) == fMenus.size() - 1) {
        const auto panels = HostUI::GetPanels();
        for (size_t i = 0; i < panels.size(); ++i)
            menu.addItem(kPanelItems + static_cast<int>(i), Text(panels[i].name), true,
                         HostUI::IsPanelShown(panels[i].widget));
        menu.addItem(kLinksItem, "Links", true, fOwner.IsLinksShown());
        return menu;
    }
    // Items of deeper paths go in sub-menus, in the order they come.
    std::vector<std::pair<std::string, juce::PopupMenu>> subMenus;
    for (size_t i = 0; i < fItems.size(); ++i) {
        const auto parts = MenuParts(fItems[i].menuPath);
        if (parts.empty() || parts.front() != name)
            continue;
        const int id = static_cast<int>(i) + 1;
        const juce::String text = Text(WithoutMarks(fItems[i].name));
        if (parts.size() == 1) {
            menu.addItem(id, text, fItems[i].enabled, fItems[i].checked);
            continue;
        }
        auto found = std::find_if(subMenus.begin(), subMenus.end(),
                                  [&parts](const auto& sub) { return sub.first == parts[1]; });
        if (found == subMenus.end()) {
            subMenus.emplace_back(parts[1], juce::PopupMenu());
            found = subMenus.end() - 1;
        }
        found->second.addItem(id, text, fItems[i].enabled, fItems[i].checked);
    }
    for (auto& [subName, sub] : subMenus)
        menu.addSubMenu(Text(subName), sub);
    return menu;
}

void MenuModel::menuItemSelected(int itemId, int)
{
    if (itemId == kLinksItem) {
        fOwner.ShowLinks(!fOwner.IsLinksShown());
        return;
    }
    // A menu opened before a long wait began is chosen from during it.
    if (gBusy && !(itemId >= 1 && static_cast<size_t>(itemId) <= fItems.size() &&
                   IsQuit(fItems[static_cast<size_t>(itemId) - 1])))
        return;
    if (itemId >= kPanelItems) {
        const auto panels = HostUI::GetPanels();
        const size_t index = static_cast<size_t>(itemId - kPanelItems);
        if (index < panels.size())
            HostUI::ShowPanel(panels[index].widget, !HostUI::IsPanelShown(panels[index].widget));
        return;
    }
    if (itemId >= 1 && static_cast<size_t>(itemId) <= fItems.size())
        HostUI::PerformAction(fItems[static_cast<size_t>(itemId) - 1].action);
    fOwner.GetLayout().repaint();
    menuItemsChanged();
}

class MainWindow final : public juce::DocumentWindow {
public:
    explicit MainWindow(std::function<void()> onClose)
        : juce::DocumentWindow("Ardo host", juce::Colours::lightgrey, juce::DocumentWindow::allButtons),
          fOnClose(std::move(onClose))
    {
        setUsingNativeTitleBar(false);
        setContentNonOwned(&fContent, true);
        setResizable(true, false);
        setTopLeftPosition(20, 20);
        setVisible(true);
    }
    void closeButtonPressed() override { fOnClose(); }
    MainComponent& GetContent() { return fContent; }

private:
    MainComponent fContent;
    std::function<void()> fOnClose;
};

// A modal window around a dialog's view with OK and Cancel.
class DialogContent final : public juce::Component {
public:
    DialogContent(IControlView* view, int width, int height) : fHost(view)
    {
        addAndMakeVisible(fHost);
        for (auto* button : {&fOK, &fCancel})
            addAndMakeVisible(*button);
        fOK.onClick = [this] { End(IDialogMgr::kOK); };
        fCancel.onClick = [this] { End(IDialogMgr::kCancelled); };
        setSize(width, height + 40);
    }
    void resized() override
    {
        auto area = getLocalBounds();
        auto buttons = area.removeFromBottom(40).reduced(8);
        fCancel.setBounds(buttons.removeFromRight(80));
        buttons.removeFromRight(8);
        fOK.setBounds(buttons.removeFromRight(80));
        fHost.setBounds(area);
    }
    void End(int result)
    {
        if (auto* window = findParentComponentOfClass<juce::DialogWindow>())
            window->exitModalState(result);
    }

private:
    ViewHost fHost;
    juce::TextButton fOK{"OK"};
    juce::TextButton fCancel{"Cancel"};
};

// The open progress bars (those not suppressed), a line of text and a bar
// each, in a window of their own while there are any.
class ProgressContent final : public juce::Component {
public:
    struct Bar {
        std::string text;
        double fraction;
    };
    void SetBars(std::vector<Bar> bars)
    {
        fBars = std::move(bars);
        setSize(360, std::max<int>(1, static_cast<int>(fBars.size())) * kRow + 8);
        repaint();
    }
    void paint(juce::Graphics& g) override
    {
        g.fillAll(juce::Colour(0xFFF2F2F2));
        int y = 8;
        for (const Bar& bar : fBars) {
            g.setColour(juce::Colours::black);
            g.drawText(Text(bar.text), 10, y, getWidth() - 20, 18, juce::Justification::centredLeft);
            const juce::Rectangle<float> track(10, static_cast<float>(y + 22), static_cast<float>(getWidth() - 20), 10);
            g.setColour(juce::Colour(0xFFC8C8C8));
            g.fillRect(track);
            g.setColour(juce::Colour(0xFF1A73E8));
            g.fillRect(track.withWidth(track.getWidth() * static_cast<float>(std::clamp(bar.fraction, 0.0, 1.0))));
            y += kRow;
        }
    }

private:
    static constexpr int kRow = 44;
    std::vector<Bar> fBars;
};

class ProgressWindow final : public juce::DocumentWindow {
public:
    ProgressWindow() : juce::DocumentWindow("Progress", juce::Colours::lightgrey, 0)
    {
        setUsingNativeTitleBar(false);
        setContentNonOwned(&fContent, true);
        // Beside the main window (a window over it would hide part of the
        // main window's picture).
        setTopLeftPosition(1140, 520);
    }
    // Shows the open bars; false when there are none (the window hides).
    bool Update()
    {
        std::vector<ProgressContent::Bar> bars;
        for (const BaseProgressBar* bar : HostOpenProgressBars()) {
            if (!bar->IsDisplayed())
                continue;
            const double range = bar->GetMaximum() - bar->GetMinimum();
            bars.push_back({HostUTF8FromWide(bar->Describe()),
                            range > 0 ? (bar->GetPosition() - bar->GetMinimum()) / range : 1.0});
        }
        fLine.clear();
        for (const auto& bar : bars)
            fLine += (fLine.empty() ? "" : " | ") + bar.text;
        fContent.SetBars(bars);
        setVisible(!bars.empty());
        if (!bars.empty())
            toFront(false);
        return !bars.empty();
    }
    const std::string& Line() const { return fLine; }
    juce::Component& GetContent() { return fContent; }

private:
    ProgressContent fContent;
    std::string fLine;
};

juce::Image Snapshot(juce::Component& component)
{
    return component.createComponentSnapshot(component.getLocalBounds(), true, 1.0f);
}

bool WritePng(const juce::Image& image, const std::string& path)
{
    // A panel the docked column has no room for is empty: no picture (the
    // image library refuses an empty one by ending the process).
    if (!image.isValid() || image.getWidth() <= 0 || image.getHeight() <= 0)
        return false;
    juce::File file(Text(path));
    file.deleteFile();
    juce::FileOutputStream out(file);
    juce::PNGImageFormat png;
    return out.openedOk() && png.writeImageToStream(image, out) && (out.flush(), out.getStatus().wasOk());
}

std::string FileNameOf(const std::string& name)
{
    std::string file;
    for (char c : name)
        file += std::isalnum(static_cast<unsigned char>(c)) ? static_cast<char>(std::tolower(c)) : '-';
    return file;
}

// The cursors trackers ask for by id; an id plus 5000 is the same cursor
// while the option key is down (a copy of what is dragged).
struct HostCursor {
    int32_t id;
    juce::MouseCursor::StandardCursorType shape;
    const char* name;
};

const HostCursor& CursorFor(int32_t id)
{
    static const HostCursor kCursors[] = {
        {0, juce::MouseCursor::NormalCursor, "arrow"},
        {309, juce::MouseCursor::CrosshairCursor, "crosshair"},
        {277, juce::MouseCursor::UpDownResizeCursor, "resize up-down"},
        {278, juce::MouseCursor::LeftRightResizeCursor, "resize left-right"},
        {279, juce::MouseCursor::TopRightCornerResizeCursor, "resize rising diagonal"},
        {280, juce::MouseCursor::TopLeftCornerResizeCursor, "resize falling diagonal"},
        {5309, juce::MouseCursor::CopyingCursor, "crosshair copying"},
        {5277, juce::MouseCursor::UpDownResizeCursor, "resize up-down copying"},
        {5278, juce::MouseCursor::LeftRightResizeCursor, "resize left-right copying"},
        {5279, juce::MouseCursor::TopRightCornerResizeCursor, "resize rising diagonal copying"},
        {5280, juce::MouseCursor::TopLeftCornerResizeCursor, "resize falling diagonal copying"},
    };
    for (const HostCursor& cursor : kCursors)
        if (cursor.id == id)
            return cursor;
    // Ids the host does not know show the arrow.
    return kCursors[0];
}

// How deep the shell serves a plug-in's modal loop (message thread only).
int gServingPluginLoop = 0;

// Readable for good once the shell quits, so that the message loop wakes
// and ends. Its wait for the next event does not look at the quit: when a
// nested loop took the quit message in, it would wait on, and after a quit
// no message can be posted to wake it.
int gQuitWake = -1;

// The descriptors plug-ins watch are served by the windows' event loop;
// while a plug-in's own modal loop runs, that loop serves them and asks the
// shell to serve its own.
class RunLoopDriver final : public HostRunLoopDriver {
public:
    RunLoopDriver(std::function<void(const std::vector<IRunLoop::ModalWindow>&)> changed,
                  std::function<void()> served, std::function<void()> busy)
        : fChanged(std::move(changed)), fServed(std::move(served)), fBusy(std::move(busy))
    {
    }
    void Watch(int fd) override
    {
        juce::LinuxEventLoop::registerFdCallback(fd, [](int readable) {
            if (gServingPluginLoop == 0)
                HostRunLoopDispatch(readable);
        });
    }
    void Unwatch(int fd) override { juce::LinuxEventLoop::unregisterFdCallback(fd); }
    void ModalWindowsChanged(const std::vector<IRunLoop::ModalWindow>& before) override { fChanged(before); }
    // One pass, which must end: the plug-in's loop goes on only once it
    // returns. The toolkit's pass runs every message in the queue, those
    // posted meanwhile too, so whatever could keep posting (the input's
    // lines) waits for the pass's own step instead.
    void Serve() override
    {
        ++gServingPluginLoop;
        juce::MessageManager::getInstance()->runDispatchLoopUntil(0);
        fServed();
        --gServingPluginLoop;
    }
    void ServeBusy() override { fBusy(); }

private:
    std::function<void(const std::vector<IRunLoop::ModalWindow>&)> fChanged;
    std::function<void()> fServed;
    std::function<void()> fBusy;
};

class Shell;
// The shell whose window shows the progress bars (set and read on the
// message thread).
Shell* gProgressShell = nullptr;

// The windows and what drives them.
class Shell final : public HostUIPresenter, private juce::Timer {
public:
    Shell(HostSession& session, const HostWindowOptions& options, const volatile int& interrupted)
        : fRunLoop([](const std::vector<IRunLoop::ModalWindow>& before) { PluginWindowsChanged(before); },
                   [this] { RunLineOfPass(); }, [this] { ServeBusy(); }),
          fSession(session), fOptions(options), fInterrupted(interrupted), fWindow([this] { Quit(); })
    {
        HostRunLoopSetDriver(&fRunLoop);
        HostUI::SetPresenter(this);
        fWindow.GetContent().PanelsChanged();
        // Idle passes at the headless loop's modest rate: input and drawing
        // come as events, and an idle window costs next to no processor time.
        startTimer(100);
        if (!options.input.empty())
            fReader = std::thread([this] { ReadInput(); });
        gProgressShell = this;
        HostProgressSetListener(&ProgressChanged);
    }
    ~Shell() override
    {
        HostProgressSetListener(nullptr);
        gProgressShell = nullptr;
        stopTimer();
        fStop = true;
        if (fReader.joinable())
            fReader.join();
        HostUI::SetPresenter(nullptr);
        HostUI::PanelWindowsClosed();
        HostRunLoopSetDriver(nullptr);
    }

    // ---- HostUIPresenter ----
    PMPoint PasteboardToGlobal(const PMPoint& pasteboard) const override
    {
        LayoutView& view = fWindow.GetContent().GetLayout();
        const auto local = view.ToPixel(pasteboard);
        const auto global = view.localPointToGlobal(local);
        return PMPoint(global.x, global.y);
    }
    PMPoint GlobalToPasteboard(const PMPoint& global) const override
    {
        LayoutView& view = fWindow.GetContent().GetLayout();
        const auto local = view.getLocalPoint(nullptr, juce::Point<float>(static_cast<float>(global.X()),
                                                                          static_cast<float>(global.Y())));
        return view.ToPasteboard(local);
    }
    void InvalidateLayout() override
    {
        fWindow.GetContent().GetLayout().repaint();
        fWindow.GetContent().MenusChanged();
    }
    void SetCursor(int32_t cursorId) override
    {
        const HostCursor& cursor = CursorFor(cursorId);
        fWindow.GetContent().GetLayout().setMouseCursor(cursor.shape);
        if (cursorId != fCursor)
            Say("cursor " + std::to_string(cursorId) + ": " + cursor.name);
        fCursor = cursorId;
    }
    void PanelVisibilityChanged(WidgetID) override { fWindow.GetContent().PanelsChanged(); }
    uintptr_t GetPanelWindow(WidgetID panel) const override
    {
        PanelFrame* frame = fWindow.GetContent().GetPanel(panel);
        return frame != nullptr ? frame->GetPaletteHandle() : 0;
    }
    IDialogMgr::Result RunDialog(WidgetID dialog, IControlView* view) override
    {
        for (const auto& info : HostUI::GetDialogs()) {
            if (info.widget != dialog)
                continue;
            juce::DialogWindow::LaunchOptions launch;
            auto* content = new DialogContent(view, info.width, info.height);
            launch.content.setOwned(content);
            launch.dialogTitle = Text(info.name);
            launch.useNativeTitleBar = false;
            launch.resizable = false;
            launch.escapeKeyTriggersCloseButton = true;
            Say("dialog shown: " + info.name);
            const int result = launch.runModal();
            return result == IDialogMgr::kOK ? IDialogMgr::kOK : IDialogMgr::kCancelled;
        }
        return IDialogMgr::kCancelled;
    }
    void ToolChanged() override
    {
        fWindow.GetContent().GetToolBox().Rebuild();
        // Whoever changed it (the user, a plug-in), the shell says so.
        InterfacePtr<IToolBoxUtils> tools(GetExecutionContextSession(), IID_ITOOLBOXUTILS);
        InterfacePtr<ITool> active(tools ? tools->QueryActiveTool() : nullptr);
        Say("active tool: " + (active ? active->GetName().GetUTF8String() : std::string("none")));
    }
    int16_t ModalAlert(const std::string& text, const std::vector<std::string>& buttons,
                       int16_t defaultButton) override
    {
        juce::AlertWindow alert("Ardo host", Text(text), juce::MessageBoxIconType::NoIcon);
        for (size_t i = 0; i < buttons.size(); ++i)
            alert.addButton(Text(buttons[i]), static_cast<int>(i) + 1);
        if (buttons.empty())
            alert.addButton("OK", 1);
        Say("alert shown: " + text);
        const int result = alert.runModalLoop();
        return result > 0 ? static_cast<int16_t>(result) : defaultButton;
    }
    void Quit() override
    {
        fQuit = true;
        HostRunLoopRequestQuit();  // a plug-in's long wait ends
        juce::MessageManager::getInstance()->stopDispatchLoop();
        const uint64_t one = 1;
        if (gQuitWake >= 0 && write(gQuitWake, &one, sizeof one) != sizeof one)
            std::perror("ardo-host: quit wake");
    }

    bool QuitAsked() const { return fQuit; }

    // A bar opened, moved or closed: the progress window follows at once
    // (drawn now: the operation holds the message thread meanwhile).
    static void ProgressChanged()
    {
        if (!juce::MessageManager::existsAndIsCurrentThread()) {
            juce::MessageManager::callAsync([] { ProgressChanged(); });
            return;
        }
        if (gProgressShell == nullptr)
            return;
        ProgressWindow& window = gProgressShell->fProgress;
        const bool was = window.isVisible();
        const bool now = window.Update();
        if (!was && now)
            Say("progress window shown: " + window.Line());
        else if (was && !now)
            Say("progress window closed");
        if (juce::ComponentPeer* peer = now ? window.getPeer() : nullptr)
            peer->performAnyPendingRepaintsNow();
    }

    // A plug-in's modal window opened or closed.
    static void PluginWindowsChanged(const std::vector<IRunLoop::ModalWindow>& before)
    {
        const auto& now = HostRunLoopModalWindows();
        auto listed = [](const std::vector<IRunLoop::ModalWindow>& windows, uintptr_t window) {
            return std::any_of(windows.begin(), windows.end(),
                               [window](const IRunLoop::ModalWindow& each) { return each.window == window; });
        };
        for (const auto& window : before)
            if (!listed(now, window.window))
                Say("plug-in window closed: " + window.title.GetUTF8String());
        for (const auto& window : now)
            if (!listed(before, window.window)) {
                const auto area = HostX11WindowArea(window.window);
                Say("plug-in window shown: " + window.title.GetUTF8String() + " (" + std::to_string(area.getWidth()) +
                    "x" + std::to_string(area.getHeight()) + ")");
            }
    }

    PMMatrix PasteboardToWindow() const override
    {
        LayoutView& view = fWindow.GetContent().GetLayout();
        auto inWindow = [&](double x, double y) {
            return fWindow.getLocalPoint(&view, view.ToPixel(PMPoint(x, y)));
        };
        const auto origin = inWindow(0, 0);
        const auto xAxis = inWindow(1, 0) - origin;
        const auto yAxis = inWindow(0, 1) - origin;
        return PMMatrix(xAxis.x, xAxis.y, yAxis.x, yAxis.y, origin.x, origin.y);
    }
    PMMatrix WindowToGlobal() const override
    {
        const auto corner = fWindow.localPointToGlobal(juce::Point<int>());
        return PMMatrix(1, 0, 0, 1, corner.x, corner.y);
    }
    PMRect VisibleArea() const override { return fWindow.GetContent().GetLayout().VisibleArea(); }
    PMPoint ScrollLayout(const PMPoint& delta) override
    {
        const PMPoint scrolled = fWindow.GetContent().GetLayout().Scroll(delta);
        Say("layout scrolled by " + std::to_string(std::lround(scrolled.X())) + " " +
            std::to_string(std::lround(scrolled.Y())));
        return scrolled;
    }
    void InvalidateWindowRect(const PMRect& rect, bool immediate) override
    {
        LayoutView& view = fWindow.GetContent().GetLayout();
        const auto area = view.getLocalArea(&fWindow, juce::Rectangle<double>(rect.Left(), rect.Top(), rect.Width(),
                                                                               rect.Height())
                                                           .getSmallestIntegerContainer());
        view.repaint(area.expanded(1));
        if (juce::ComponentPeer* peer = immediate ? fWindow.getPeer() : nullptr)
            peer->performAnyPendingRepaintsNow();
    }
    void SpritesChanged() override { fWindow.GetContent().GetLayout().repaint(); }
    // A panel's widget took the keys: the plug-in's window in the panel
    // gets the window system's focus, as a click in it would give it.
    void KeyFocusChanged(IControlView* view) override
    {
        if (view == nullptr)
            return;
        for (const auto& panel : HostUI::GetPanels()) {
            if (view != HostUI::GetPanelContent(panel.widget) && view != HostUI::GetPanelView(panel.widget))
                continue;
            PanelFrame* frame = fWindow.GetContent().GetPanel(panel.widget);
            const uintptr_t palette = frame != nullptr ? frame->GetPaletteHandle() : 0;
            if (palette == 0)
                return;
            // A view the shell draws itself takes the keys through the
            // host's focus alone.
            juce::ComponentPeer* host = frame->GetHost().getPeer();
            const uintptr_t own = host != nullptr ? reinterpret_cast<uintptr_t>(host->getNativeHandle()) : 0;
            const auto area = HostX11WindowArea(palette);
            const uintptr_t inside = HostX11WindowAt(palette, area.getWidth() / 2, area.getHeight() / 2);
            if (inside == 0 || inside == own || inside == palette)
                return;
            HostX11SetFocus(inside);
            Say("key focus: the panel " + panel.name);
            return;
        }
    }

private:
    void timerCallback() override
    {
        HostX11DispatchQueued();
        if (fInPictures)
            return;
        if (fInterrupted != 0) {
            Say("interrupted, shutting down");
            Quit();
            return;
        }
        // A plug-in's modal loop holds the message thread: the idle tasks
        // wait until it ends.
        if (gServingPluginLoop > 0)
            return;
        fSession.RunIdlePass();
        fWindow.GetContent().GetLayout().RepaintWhenChanged();
        if (fOptions.afterIdle)
            fOptions.afterIdle();
        if (!fOptions.screenshotDir.empty() && !fPicturesTaken && ++fTicks > 5) {
            fPicturesTaken = true;
            TakePictures(fOptions.screenshotDir);
            Quit();
        }
    }

    // The lines that came, in order. Lines wait while the pictures are
    // taken (their loop runs messages) and while a plug-in's modal loop
    // runs (each of its passes runs one, RunLineOfPass).
    void RunLines()
    {
        while (!fInPictures && gServingPluginLoop == 0 && RunNextLine()) {
        }
    }

    // The step of a plug-in's modal loop's pass: one line, so that the
    // plug-in takes in what the line sent it before the next one comes.
    // The lines left go on once the loop ends.
    void RunLineOfPass()
    {
        if (!fInPictures)
            RunNextLine();
        if (LinesWait())
            juce::MessageManager::callAsync([this] { RunLines(); });
    }

    // A plug-in's long wait holds the message thread: the windows are drawn
    // and the progress window follows, but the only input taken is a
    // request to quit (the window's close button, File > Quit, a "quit"
    // line at the front of the input, an interruption); the idle tasks and
    // the input's other lines wait until the wait ends.
    void ServeBusy()
    {
        if (gBusy || fInPictures)
            return;
        if (fInterrupted != 0 && !fQuit) {
            Say("interrupted, shutting down");
            Quit();
        }
        bool quitLine = false;
        {
            const std::lock_guard<std::mutex> lock(fLinesMutex);
            if (!fLines.empty() && fLines.front() == "quit") {
                fLines.pop_front();
                quitLine = true;
            }
        }
        if (quitLine) {
            Say("input: quit");
            Quit();
        }
        if (fQuit)
            return;
        ++gServingPluginLoop;
        gBusy = true;
        fWindow.GetContent().SetBusy(true);
        juce::MessageManager::getInstance()->runDispatchLoopUntil(0);
        fWindow.GetContent().SetBusy(false);
        gBusy = false;
        --gServingPluginLoop;
        // Lines that came during the wait were put off: they go on once it
        // has ended (a pass of a wait still going puts them off again).
        if (LinesWait())
            juce::MessageManager::callAsync([this] { RunLines(); });
    }

    // False when no line waited.
    bool RunNextLine()
    {
        std::string line;
        {
            const std::lock_guard<std::mutex> lock(fLinesMutex);
            if (fLines.empty())
                return false;
            line = std::move(fLines.front());
            fLines.pop_front();
        }
        Run(line);
        HostX11DispatchQueued();
        return true;
    }

    bool LinesWait()
    {
        const std::lock_guard<std::mutex> lock(fLinesMutex);
        return !fLines.empty();
    }

    // One line of input, on the message thread.
    void Run(const std::string& line)
    {
        std::string command, rest;
        if (!HostSplitInputLine(line, command, rest))
            return;
        if (!HostIsUtf8(line)) {
            Say("input line dropped: not UTF-8");
            return;
        }
        Say("input: " + line);
        MainComponent& main = fWindow.GetContent();
        auto numbers = [&rest](size_t count, std::vector<double>& values) {
            return HostInputNumbers(rest, count, values);
        };
        std::vector<double> v;
        int steps = 0;
        if (command == "menu") {
            Say(std::string(main.GetMenuModel().Pick(rest) ? "menu picked: " : "menu item not available: ") + rest);
        } else if (command == "menu-states") {
            for (const std::string& state : main.GetMenuModel().States(rest))
                Say("menu state: " + state);
            Say("menu states end: " + rest);
        } else if (command == "tool") {
            Say(std::string(HostUI::SelectToolByName(rest) ? "tool selected: " : "no such tool: ") + rest);
        } else if (command == "modifiers") {
            HostUI::Modifiers modifiers;
            modifiers.shift = rest.find("shift") != std::string::npos;
            modifiers.option = rest.find("option") != std::string::npos;
            modifiers.command = rest.find("command") != std::string::npos;
            modifiers.space = rest.find("space") != std::string::npos;
            fModifiers = modifiers;
            main.GetLayout().SetSpaceDown(modifiers.space);
            HostUI::ModifiersChanged(modifiers);
        } else if ((command == "mouse-down" || command == "mouse-move" || command == "mouse-up") && numbers(2, v)) {
            Mouse(command == "mouse-down" ? 1 : command == "mouse-move" ? 2 : 3, PMPoint(v[0], v[1]));
        } else if (command == "drag" && HostDragLine(rest, v, steps)) {
            Mouse(1, PMPoint(v[0], v[1]));
            for (int i = 1; i <= steps; ++i)
                Mouse(2, PMPoint(v[0] + (v[2] - v[0]) * i / steps, v[1] + (v[3] - v[1]) * i / steps));
            Mouse(3, PMPoint(v[2], v[3]));
        } else if (command == "drag") {
            Say("bad drag (X Y TO-X TO-Y [STEPS], at most " + std::to_string(kHostMaxDragSteps) + " steps): " + rest);
        } else if (command == "select-text" && numbers(4, v)) {
            // select-text X Y START LENGTH: the range of the text of the
            // frame at the pasteboard point, as the type tool selects it.
            const bool selected = HostUI::SelectTextAt(PMPoint(v[0], v[1]), static_cast<int32_t>(v[2]),
                                                       static_cast<int32_t>(v[3]));
            Say(selected ? "text selected" : "no text frame there");
        } else if (command == "click-panel") {
            // click-panel [right] [ctrl] X Y NAME: through the X server, to
            // whichever window is at the panel view's point (a plug-in's own
            // window too).
            std::istringstream args(rest);
            int x = 0, y = 0;
            std::string name;
            const int button = TakeButton(args);
            const bool control = TakeWord(args, "ctrl");
            const bool read = static_cast<bool>(args >> x >> y);
            std::getline(args >> std::ws, name);
            if (!read || std::abs(x) > kHostMaxInputNumber || std::abs(y) > kHostMaxInputNumber) {
                Say("bad click-panel ([right] [ctrl] X Y NAME): " + rest);
                return;
            }
            bool sent = false;
            // The host's own Links panel.
            if (LinksWindow* links = name == "Links" ? main.GetLinks() : nullptr) {
                LinksPanel& panel = links->GetPanel();
                if (juce::ComponentPeer* peer = links->getPeer()) {
                    const auto at = links->getLocalPoint(&panel, juce::Point<int>(x, y));
                    const auto window = reinterpret_cast<uintptr_t>(peer->getNativeHandle());
                    sent = HostX11Click(window, at.x, at.y, button, control);
                }
            }
            for (const auto& panel : HostUI::GetPanels()) {
                PanelFrame* frame = panel.name == name ? main.GetPanel(panel.widget) : nullptr;
                juce::Component* top = frame != nullptr ? frame->getTopLevelComponent() : nullptr;
                if (juce::ComponentPeer* peer = top != nullptr ? top->getPeer() : nullptr) {
                    const auto at = top->getLocalPoint(frame, frame->FromView({x, y}));
                    const auto window = reinterpret_cast<uintptr_t>(peer->getNativeHandle());
                    // A press in a plug-in's window inside the panel gives that
                    // window the keyboard first, as a click-to-focus window
                    // manager does: its toolkit takes the focus for the
                    // pressed component only while its window has it.
                    if (const uintptr_t under = HostX11WindowAt(window, at.x, at.y);
                        HostX11IsInside(under, frame->GetPaletteHandle()))
                        HostX11SetFocus(under);
                    sent = HostX11Click(window, at.x, at.y, button, control);
                }
            }
            Say(std::string(sent ? "clicked in " : "cannot click in ") + name);
        } else if (command == "click-dialog") {
            // click-dialog [right] X Y: at the point of the plug-in's front
            // modal window.
            std::istringstream args(rest);
            const int button = TakeButton(args);
            int x = 0, y = 0;
            args >> x >> y;
            const auto& windows = HostRunLoopModalWindows();
            if (!args || std::abs(x) > kHostMaxInputNumber || std::abs(y) > kHostMaxInputNumber) {
                Say("bad click-dialog ([right] X Y): " + rest);
            } else if (windows.empty()) {
                Say("no plug-in window is shown");
            } else {
                ClickPluginWindow(windows.back(), x, y, button);
            }
        } else if (command == "type") {
            // type TEXT: each character as a key.
            const juce::String text = juce::String::fromUTF8(rest.c_str());
            for (int i = 0; i < text.length(); ++i)
                Key(juce::String::charToString(text[i]).toStdString());
        } else if (command == "key") {
            KeyWithModifiers(rest);
        } else if ((command == "show-panel" || command == "hide-panel") && rest == "Links") {
            main.ShowLinks(command == "show-panel");
            Say("panel " + command.substr(0, 4) + "n: " + rest);
        } else if (command == "structure") {
            // What --structure prints of the front document, line by line.
            IActiveContext* context = GetActiveContext();
            IPMUnknown* document = context != nullptr ? context->GetContextDocument() : nullptr;
            std::istringstream lines(HostDescribeStructure(document != nullptr ? ::GetDataBase(document) : nullptr));
            for (std::string line; std::getline(lines, line);)
                Say("structure: " + line);
            Say("structure end");
        } else if (command == "links") {
            // The Links panel's rows as shown.
            if (LinksWindow* links = main.GetLinks())
                for (const std::string& row : links->GetPanel().Rows())
                    Say("link: " + row);
            Say("links listed");
        } else if (command == "show-panel" || command == "hide-panel") {
            bool found = false;
            for (const auto& panel : HostUI::GetPanels())
                if (panel.name == rest) {
                    HostUI::ShowPanel(panel.widget, command == "show-panel");
                    found = true;
                }
            Say(std::string(found ? "panel " : "no such panel: ") + (found ? command.substr(0, 4) + "n: " : "") + rest);
        } else if (command == "float-panel" || command == "dock-panel") {
            bool found = false;
            for (const auto& panel : HostUI::GetPanels())
                if (panel.name == rest) {
                    main.SetFloating(panel.widget, command == "float-panel");
                    found = true;
                }
            Say(std::string(found ? (command == "float-panel" ? "panel floating: " : "panel docked: ")
                                  : "no such panel: ") +
                rest);
        } else if (command == "drag-panel") {
            // drag-panel X Y TO-X TO-Y NAME
            std::istringstream args(rest);
            std::string skipped, name;
            for (int i = 0; i < 4; ++i)
                args >> skipped;
            std::getline(args >> std::ws, name);
            if (!numbers(4, v)) {
                Say("bad drag-panel (X Y TO-X TO-Y NAME): " + rest);
                return;
            }
            for (const auto& panel : HostUI::GetPanels())
                if (panel.name == name) {
                    // The pointer at the point the drag starts from, as a
                    // person's is (a panel may look for what is under it).
                    PanelFrame* frame = main.GetPanel(panel.widget);
                    juce::Component* top = frame != nullptr ? frame->getTopLevelComponent() : nullptr;
                    if (juce::ComponentPeer* peer = top != nullptr ? top->getPeer() : nullptr) {
                        const auto at = top->getLocalPoint(
                            frame, frame->FromView({static_cast<int>(v[0]), static_cast<int>(v[1])}));
                        if (HostX11MovePointer(reinterpret_cast<uintptr_t>(peer->getNativeHandle()), at.x, at.y))
                            HostX11DispatchQueued();
                    }
                    Say("drag from " + name + ": " +
                        HostUI::DragFromPanel(panel.widget, PMPoint(v[0], v[1]), PMPoint(v[2], v[3])));
                }
        } else if (command == "alert-button" && !HostRunLoopModalWindows().empty()) {
            // A plug-in's alert (its toolkit's own): a click on the button,
            // counted from the left, as a person answers it.
            const IRunLoop::ModalWindow& alert = HostRunLoopModalWindows().back();
            const size_t count = alert.buttons.size();
            if (!numbers(1, v) || v[0] < 1 || v[0] > static_cast<double>(count)) {
                Say("the window " + std::string(alert.title.GetUTF8String()) + " has " + std::to_string(count) +
                    " buttons: no button " + rest);
            } else {
                const IRunLoop::Area& area = alert.buttons[static_cast<size_t>(v[0]) - 1];
                ClickPluginWindow(alert, area.x + area.width / 2, area.y + area.height / 2, 1);
            }
        } else if (command == "dialog-ok" || command == "dialog-cancel" || command == "alert-button") {
            const int result = command == "dialog-ok"       ? 1
                               : command == "dialog-cancel" ? 0
                               : numbers(1, v)              ? static_cast<int>(v[0])
                                                            : 0;
            if (juce::Component* modal = juce::Component::getCurrentlyModalComponent())
                modal->exitModalState(result);
            else
                Say("nothing modal is shown");
        } else if (command == "dialog") {
            for (const auto& dialog : HostUI::GetDialogs())
                if (dialog.name == rest) {
                    InterfacePtr<IDialogMgr> dialogs(InterfacePtr<IApplication>(
                                                         GetExecutionContextSession()->QueryApplication())
                                                         .get(),
                                                     IID_IDIALOGMGR);
                    const auto result = dialogs->RunModalDialog(dialog.widget);
                    Say("dialog " + rest + (result == IDialogMgr::kOK ? ": OK" : ": cancelled"));
                }
        } else if (command == "picture") {
            // The main window as a person sees it, with the floating panels
            // beside it and the plug-ins' windows over it (their dialogs,
            // alerts and menus).
            std::vector<uintptr_t> windows;
            if (juce::ComponentPeer* peer = fWindow.getPeer())
                windows.push_back(reinterpret_cast<uintptr_t>(peer->getNativeHandle()));
            for (uintptr_t floating : main.FloatingWindows())
                windows.push_back(floating);
            for (const auto& window : HostRunLoopModalWindows())
                windows.push_back(window.window);
            fWindow.GetContent().GetLayout().RepaintWhenChanged();
            if (HostRunLoopModalWindows().empty())
                WaitForStillScreen();
            if (!std::filesystem::path(rest).parent_path().empty())
                std::filesystem::create_directories(std::filesystem::path(rest).parent_path());
            const juce::Image image = HostX11GrabAround(windows);
            Say(std::string(image.isValid() && WritePng(image, rest) ? "picture written: " : "cannot write ") + rest);
        } else if (command == "screenshot") {
            TakePictures(rest);
            std::set<std::string> named;
            for (const auto& window : HostRunLoopModalWindows()) {
                std::string name = FileNameOf(window.title.GetUTF8String());
                while (!named.insert(name).second)
                    name += "-";
                const std::string path = (std::filesystem::path(rest) / ("dialog-" + name + ".png")).string();
                const juce::Image image = HostX11Grab(window.window, HostX11WindowArea(window.window));
                Say(std::string(image.isValid() && WritePng(image, path) ? "picture written: " : "cannot write ") +
                    path);
            }
        } else if (command == "send-event") {
            // send-event TYPE EXTENSION [DATA]: as the extension panel sends it.
            std::istringstream args(rest);
            ExtensionEvent event;
            event.appId = "IDSN";
            std::string data;
            args >> event.type >> event.extensionId;
            std::getline(args >> std::ws, data);
            event.data = HostExtensionEventData(data);
            Say(std::string(HostExtensionEventsDispatch(event) ? "event sent: " : "event not sent: ") + event.type);
        } else if (command == "idle") {
            fSession.RunIdlePass();
        } else if (command == "draw") {
            main.GetLayout().repaint();
        } else if (command == "quit") {
            Quit();
        } else {
            Say("unknown input: " + line);
        }
        // What the line changed is drawn before the next one.
        if (juce::ComponentPeer* peer = fWindow.getPeer())
            peer->performAnyPendingRepaintsNow();
    }

    // The keys the input holds down.
    juce::ModifierKeys HeldModifiers() const
    {
        int flags = 0;
        flags |= fModifiers.shift ? juce::ModifierKeys::shiftModifier : 0;
        flags |= fModifiers.option ? juce::ModifierKeys::altModifier : 0;
        flags |= fModifiers.command ? juce::ModifierKeys::commandModifier : 0;
        return juce::ModifierKeys(flags);
    }

    // Through the window's peer, as the X server's events come in.
    void Mouse(int kind, const PMPoint& pasteboard)
    {
        LayoutView& view = fWindow.GetContent().GetLayout();
        juce::ComponentPeer* peer = fWindow.getPeer();
        if (peer == nullptr)
            return;
        view.Recompute();
        // A press on the page takes the keyboard back from a plug-in's window.
        if (kind == 1 && PluginFocus() != 0)
            HostX11SetFocus(reinterpret_cast<uintptr_t>(peer->getNativeHandle()));
        const auto inPeer = peer->getComponent().getLocalPoint(&view, view.ToPixel(pasteboard));
        juce::ModifierKeys modifiers = HeldModifiers();
        if (kind != 3)
            modifiers = modifiers.withFlags(juce::ModifierKeys::leftButtonModifier);
        // JUCE's mouse events take the keys held from its current state.
        juce::ModifierKeys::currentModifiers = modifiers.withoutMouseButtons();
        if (kind == 1)  // the mouse comes to the point first
            peer->handleMouseEvent(juce::MouseInputSource::InputSourceType::mouse, inPeer,
                                   modifiers.withoutMouseButtons(), juce::MouseInputSource::defaultPressure,
                                   juce::MouseInputSource::defaultOrientation, juce::Time::currentTimeMillis());
        peer->handleMouseEvent(juce::MouseInputSource::InputSourceType::mouse, inPeer, modifiers,
                               juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                               juce::Time::currentTimeMillis());
    }

    // A click at the point of the plug-in's window. The window has the
    // keyboard before the press reaches it, as a click-to-focus window
    // manager gives it: a field clicked takes the focus only while its
    // window has it.
    void ClickPluginWindow(const IRunLoop::ModalWindow& shown, int x, int y, int button)
    {
        const uintptr_t window = shown.window;
        const uintptr_t focus = HostX11Focus();
        if (focus != window && !HostX11IsInside(focus, window))
            HostX11SetFocus(window);
        Say(std::string(HostX11Click(window, x, y, button) ? "clicked in " : "cannot click in ") +
            shown.title.GetUTF8String());
    }

    // "[shift] [option] [command] NAME": the key with those held too, to
    // whatever has the keyboard focus.
    void KeyWithModifiers(const std::string& line)
    {
        std::istringstream words(line);
        const HostUI::Modifiers held = fModifiers;
        std::string word, name;
        while (words >> word) {
            if (word == "shift" && !(words >> std::ws).eof())
                fModifiers.shift = true;
            else if (word == "option" && !(words >> std::ws).eof())
                fModifiers.option = true;
            else if (word == "command" && !(words >> std::ws).eof())
                fModifiers.command = true;
            else
                name = word;
        }
        IControlView* focus = HostUI::GetKeyFocusView();
        std::string to = focus != nullptr ? "a panel's widget" : "the layout view";
        if (juce::Component::getCurrentlyModalComponent() != nullptr)
            to = "the modal window";
        for (const auto& panel : HostUI::GetPanels())
            if (focus != nullptr && focus == HostUI::GetPanelContent(panel.widget))
                to = "the panel " + panel.name;
        if (!HostRunLoopModalWindows().empty())
            to = "the plug-in window " + HostRunLoopModalWindows().back().title.GetUTF8String();
        else if (PluginFocus() != 0)
            to = "the plug-in's focused window";
        Say("key to " + to);
        Key(name);
        fModifiers = held;
    }

    // The window of a plug-in's toolkit that has the keyboard focus (a
    // component inside a panel), 0 when the focus is the shell's or none.
    uintptr_t PluginFocus() const
    {
        const uintptr_t focus = HostX11Focus();
        if (focus == 0)
            return 0;
        MainComponent& main = fWindow.GetContent();
        for (const auto& panel : HostUI::GetPanels()) {
            const PanelFrame* frame = main.GetPanel(panel.widget);
            if (frame != nullptr && HostX11IsInside(focus, frame->GetPaletteHandle()))
                return focus;
        }
        return 0;
    }

    // "right" before the point: the right button; else the left.
    static int TakeButton(std::istringstream& args) { return TakeWord(args, "right") ? 3 : 1; }

    // Whether the next word is `word` (taken when it is).
    static bool TakeWord(std::istringstream& args, const std::string& word)
    {
        const auto start = args.tellg();
        std::string next;
        if (args >> next && next == word)
            return true;
        args.clear();
        args.seekg(start);
        return false;
    }

    void Key(const std::string& name)
    {
        static const std::vector<std::pair<std::string, int>> named{
            {"backspace", juce::KeyPress::backspaceKey}, {"delete", juce::KeyPress::deleteKey},
            {"escape", juce::KeyPress::escapeKey},       {"return", juce::KeyPress::returnKey},
            {"tab", juce::KeyPress::tabKey},             {"space", juce::KeyPress::spaceKey},
            {"up", juce::KeyPress::upKey},               {"down", juce::KeyPress::downKey},
            {"left", juce::KeyPress::leftKey},           {"right", juce::KeyPress::rightKey},
            {"home", juce::KeyPress::homeKey},           {"end", juce::KeyPress::endKey},
            {"pageup", juce::KeyPress::pageUpKey},       {"pagedown", juce::KeyPress::pageDownKey}};
        int code = 0;
        juce::juce_wchar character = 0;
        for (const auto& [keyName, keyCode] : named)
            if (keyName == name)
                code = keyCode;
        if (code == 0 && !name.empty()) {
            character = juce::String::fromUTF8(name.c_str())[0];
            code = static_cast<int>(character);
        }
        // A plug-in's own window takes it through the X server: its front
        // modal window, else its window that has the focus.
        uintptr_t pluginWindow =
            HostRunLoopModalWindows().empty() ? PluginFocus() : HostRunLoopModalWindows().back().window;
        if (pluginWindow != 0) {
            // The front modal window keeps the keyboard, as a window
            // manager keeps it on a modal dialog.
            const uintptr_t focus = HostX11Focus();
            if (!HostRunLoopModalWindows().empty() && focus != pluginWindow && !HostX11IsInside(focus, pluginWindow))
                HostX11SetFocus(pluginWindow);
            const bool sent = HostX11Key(pluginWindow, name, fModifiers.shift, fModifiers.command, fModifiers.option);
            Say("key " + name + (sent ? "" : " (no such key)"));
            return;
        }
        juce::ModifierKeys modifiers = HeldModifiers();
        const juce::KeyPress key(code, modifiers, character);
        // While a dialog or a popup is modal, the key is its own, as the
        // window manager would give it.
        if (juce::Component* modal = juce::Component::getCurrentlyModalComponent()) {
            juce::Component* top = modal->getTopLevelComponent();
            const bool taken = top->getPeer() != nullptr && top->getPeer()->handleKeyPress(key);
            Say("key " + name + (taken ? "" : " (not taken by the modal window)"));
            return;
        }
        MainComponent& main = fWindow.GetContent();
        main.grabKeyboardFocus();
        if (juce::ComponentPeer* peer = fWindow.getPeer())
            peer->handleKeyPress(key);
        Say("key " + name + (main.hasKeyboardFocus(true) ? "" : " (window without focus)"));
    }

    void TakePictures(const std::string& folder)
    {
        std::filesystem::create_directories(folder);
        // The plug-ins keep nothing of the panels shown for the pictures.
        HostPluginPicturesUnderway(true);
        struct Ended {
            ~Ended() { HostPluginPicturesUnderway(false); }
        } ended;
        MainComponent& main = fWindow.GetContent();
        // Every panel shown for the pictures, then as before; while a
        // plug-in's modal window is up, only those shown (the window stays
        // the front one).
        std::vector<WidgetID> hidden;
        const bool pluginModal = !HostRunLoopModalWindows().empty();
        for (const auto& panel : HostUI::GetPanels())
            if (!pluginModal && !HostUI::IsPanelShown(panel.widget)) {
                hidden.push_back(panel.widget);
                HostUI::ShowPanel(panel.widget, true);
            }
        if (!pluginModal)
            WaitForStillScreen();
        const std::string mainPath = (std::filesystem::path(folder) / "main-window.png").string();
        Say(std::string(WritePng(OnScreen(fWindow), mainPath) ? "picture written: " : "cannot write ") + mainPath);
        for (const auto& panel : HostUI::GetPanels()) {
            if (pluginModal && !HostUI::IsPanelShown(panel.widget))
                continue;
            PanelFrame* frame = main.GetPanel(panel.widget);
            const std::string path =
                (std::filesystem::path(folder) / ("panel-" + FileNameOf(panel.name) + ".png")).string();
            // A docked panel the column has no room for is pictured in a
            // window of its own, then docked again.
            const bool noRoom = !pluginModal && frame != nullptr && frame->getHeight() <= 0 &&
                                !main.IsFloating(panel.widget);
            if (noRoom) {
                main.SetFloating(panel.widget, true);
                frame = main.GetPanel(panel.widget);
                if (frame != nullptr)
                    WaitForStillScreen(frame);
            }
            // A floating panel's window may lie under the main window,
            // which docking others for their pictures raised; a view that
            // a plug-in draws in its own window may come later than the
            // main window's.
            if (frame != nullptr && !noRoom && main.IsFloating(panel.widget) && !pluginModal) {
                frame->getTopLevelComponent()->toFront(false);
                WaitForStillScreen(frame);
            }
            if (frame != nullptr)
                Say(std::string(WritePng(OnScreen(*frame), path) ? "picture written: " : "cannot write ") + path);
            if (noRoom)
                main.SetFloating(panel.widget, false);
        }
        if (LinksWindow* links = main.GetLinks()) {
            links->toFront(false);
            WaitForStillScreen(links);
            const std::string path = (std::filesystem::path(folder) / "panel-links.png").string();
            Say(std::string(WritePng(OnScreen(links->GetPanel()), path) ? "picture written: " : "cannot write ") +
                path);
        }
        const std::string toolsPath = (std::filesystem::path(folder) / "panel-tools.png").string();
        Say(std::string(WritePng(OnScreen(main.GetToolBox()), toolsPath) ? "picture written: " : "cannot write ") +
            toolsPath);
        if (fProgress.isVisible()) {
            const std::string path = (std::filesystem::path(folder) / "progress.png").string();
            Say(std::string(WritePng(OnScreen(fProgress), path) ? "picture written: " : "cannot write ") + path);
        }
        for (const auto& dialog : HostUI::GetDialogs()) {
            DialogContent content(HostUI::GetDialogContent(dialog.widget), dialog.width, dialog.height);
            const std::string path =
                (std::filesystem::path(folder) / ("dialog-" + FileNameOf(dialog.name) + ".png")).string();
            Say(std::string(WritePng(Snapshot(content), path) ? "picture written: " : "cannot write ") + path);
        }
        for (const std::string& path : HostPluginPicturesTake(folder))
            Say("picture written: " + path);
        for (WidgetID widget : hidden)
            HostUI::ShowPanel(widget, false);
    }

    // The component as the screen shows it (the plug-ins' own windows in
    // the panels included), else as it paints itself.
    juce::Image OnScreen(juce::Component& component) const
    {
        juce::Component* top = component.getTopLevelComponent();
        juce::ComponentPeer* peer = top != nullptr ? top->getPeer() : nullptr;
        if (peer != nullptr) {
            const auto area = top->getLocalArea(&component, component.getLocalBounds());
            juce::Image image = HostX11Grab(reinterpret_cast<uintptr_t>(peer->getNativeHandle()), area);
            if (image.isValid())
                return image;
        }
        return Snapshot(component);
    }

    // The windows (the plug-ins' included, which paint when their loop
    // gets to it) are drawn: the main window, or the one watched, stays the
    // same on screen for a while, at most a few seconds.
    void WaitForStillScreen(juce::Component* watched = nullptr)
    {
        juce::Component& shown = watched != nullptr ? *watched : fWindow;
        juce::ComponentPeer* peer = shown.getPeer();
        if (peer == nullptr)
            return;
        fInPictures = true;
        peer->performAnyPendingRepaintsNow();
        juce::Image last;
        int still = 0;
        for (int round = 0; round < 40 && still < 3; ++round) {
            juce::MessageManager::getInstance()->runDispatchLoopUntil(100);
            juce::Image now = OnScreen(shown);
            HostX11DispatchQueued();
            still = last.isValid() && now.isValid() && SameImage(last, now) ? still + 1 : 0;
            last = now;
        }
        // Lines that came meanwhile run once the line that took the
        // pictures is done (RunLines goes on with them).
        fInPictures = false;
    }

    static bool SameImage(const juce::Image& a, const juce::Image& b)
    {
        if (a.getBounds() != b.getBounds())
            return false;
        const juce::Image::BitmapData one(a, juce::Image::BitmapData::readOnly);
        const juce::Image::BitmapData two(b, juce::Image::BitmapData::readOnly);
        for (int y = 0; y < a.getHeight(); ++y)
            if (std::memcmp(one.getLinePointer(y), two.getLinePointer(y),
                            static_cast<size_t>(a.getWidth() * one.pixelStride)) != 0)
                return false;
        return true;
    }

    // On a thread of its own: each line is handed to the message thread in
    // order; the thread stops at the end of the input or when the shell
    // quits.
    void ReadInput()
    {
        const int fd = fOptions.input == "-" ? dup(0) : open(fOptions.input.c_str(), O_RDONLY | O_NONBLOCK);
        if (fd < 0) {
            std::fprintf(stderr, "ardo-host: cannot read the input %s\n", fOptions.input.c_str());
            return;
        }
        HostInputLines lines;
        const auto take = [this](std::string line) {
            {
                const std::lock_guard<std::mutex> lock(fLinesMutex);
                fLines.push_back(std::move(line));
            }
            juce::MessageManager::callAsync([this] { RunLines(); });
        };
        const auto drop = [](size_t bytes) {
            Say("input line dropped: " + std::to_string(bytes) + " bytes, longer than " +
                std::to_string(kHostMaxInputLine));
        };
        char buffer[4096];
        while (!fStop) {
            pollfd polled{fd, POLLIN, 0};
            if (poll(&polled, 1, 100) <= 0)
                continue;
            const ssize_t count = read(fd, buffer, sizeof buffer);
            if (count < 0 && errno == EAGAIN)
                continue;
            if (count <= 0)
                break;
            lines.Add(buffer, static_cast<size_t>(count), take, drop);
        }
        close(fd);
    }

    RunLoopDriver fRunLoop;
    HostSession& fSession;
    HostWindowOptions fOptions;
    const volatile int& fInterrupted;
    mutable MainWindow fWindow;
    ProgressWindow fProgress;
    HostUI::Modifiers fModifiers;
    std::thread fReader;
    std::atomic<bool> fStop{false};
    bool fQuit = false;
    bool fPicturesTaken = false;
    bool fInPictures = false;
    std::mutex fLinesMutex;
    std::deque<std::string> fLines;
    int fTicks = 0;
    int32_t fCursor = 0;
};

}  // namespace

const char* HostWindowInputHelp()
{
    return "Input lines of the windowed shell (--input FILE, a FIFO or - for the standard input):\n"
           "  menu MENU:ITEM           pick a menu item (\"File:New\", \"Window:PANEL\")\n"
           "  menu-states MENU         print each item of the menu as the bar shows it:\n"
           "                           \"menu state: MENU:ITEM: enabled|disabled[, checked]\"\n"
           "  tool NAME                make the tool active (the shell prints \"active tool: NAME\"\n"
           "                           whenever the active tool changes)\n"
           "  modifiers [shift] [option] [command] [space]   keys held from now on\n"
           "  mouse-down X Y | mouse-move X Y | mouse-up X Y   the mouse in the layout view,\n"
           "                           at pasteboard points\n"
           "  drag X1 Y1 X2 Y2 [STEPS] press at the first point, move, release at the second\n"
           "  key [shift] [option] [command] NAME   a key (a character, backspace, delete,\n"
           "                           escape, return, tab, space, up, down, left, right, home,\n"
           "                           end, pageup, pagedown) to the plug-in's front modal\n"
           "                           window, else to what has the keyboard focus\n"
           "  type TEXT                each character of the text as a key\n"
           "  select-text X Y START LENGTH   select that range of the text of the text\n"
           "                           frame at the pasteboard point (as the type tool does)\n"
           "  click-panel [right] [ctrl] X Y NAME   a click at the panel view's point, sent\n"
           "                           through the X server to the window there (a plug-in's\n"
           "                           own too), with the control key held when asked\n"
           "  click-dialog [right] X Y a click at the point of the plug-in's front modal window\n"
           "                           (its dialog, alert or popup; \"plug-in window shown:\n"
           "                           TITLE (WxH)\" says when one opens)\n"
           "  show-panel NAME | hide-panel NAME   (\"Links\": the host's Links panel, whose\n"
           "                           rows click-panel X Y Links selects)\n"
           "  links                    print the Links panel's rows: \"link: FILE[, selected]\"\n"
           "  structure                print the front document's structure as --structure\n"
           "                           does, each line as \"structure: LINE\", then \"structure end\"\n"
           "  float-panel NAME | dock-panel NAME   the panel in a window of its own, or\n"
           "                           docked at the main window's side again\n"
           "  drag-panel X Y TO-X TO-Y NAME   drag from the panel's view point (the pointer\n"
           "                           moved there) onto the page item at the pasteboard\n"
           "                           point and drop\n"
           "  dialog NAME              run the dialog; dialog-ok, dialog-cancel end it;\n"
           "                           while a dialog is modal, keys go to it\n"
           "  alert-button N           answer the alert shown with its button N (a plug-in's\n"
           "                           alert: a click on its Nth button from the left)\n"
           "  screenshot DIR           write the pictures (as --screenshot does), and the\n"
           "                           plug-in's modal windows that are up\n"
           "  picture FILE             write a PNG picture of the main window as the screen\n"
           "                           shows it, with the floating panels beside it and the\n"
           "                           plug-in's modal windows over it\n"
           "  send-event TYPE EXTENSION [DATA]   dispatch an extension event (scope 1,\n"
           "                           application IDSN) as that extension panel does; the\n"
           "                           data's \\\\, \\n, \\r, \\t, \\xHH are bytes (every event\n"
           "                           dispatched is printed: \"extension event: TYPE SCOPE\n"
           "                           APP EXTENSION DATA\")\n"
           "  idle                     one idle pass\n"
           "  draw                     draw the page now\n"
           "  quit\n";
}

bool RunHostWindow(HostSession& session, const HostWindowOptions& options, const volatile int& interrupted)
{
    const char* display = std::getenv("DISPLAY");
    if (display == nullptr || *display == '\0') {
        std::fprintf(stderr, "ardo-host: no display for the windows (DISPLAY is not set)\n");
        return false;
    }
    if (!OpenDisplay()) {
        std::fprintf(stderr, "ardo-host: cannot open the display %s\n", display);
        return false;
    }
    juce::ScopedJuceInitialiser_GUI juce;
    gQuitWake = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (gQuitWake >= 0)
        juce::LinuxEventLoop::registerFdCallback(gQuitWake, [](int) {});  // left readable
    {
        Shell shell(session, options, interrupted);
        Say("windows open");
        juce::MessageManager::getInstance()->runDispatchLoop();
    }
    // Let the windows' last messages run out.
    juce::MessageManager::getInstance()->runDispatchLoopUntil(20);
    if (gQuitWake >= 0) {
        juce::LinuxEventLoop::unregisterFdCallback(gQuitWake);
        close(gQuitWake);
        gQuitWake = -1;
    }
    Say("windows closed");
    return true;
}
