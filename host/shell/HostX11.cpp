// Talks to the X server over the connection JUCE already holds, to play mouse and key input into
// windows, find and move the keyboard focus, and read pixels back as images. Each public call
// fetches that display, gives up with an empty or false result when there is none, and holds the
// display lock while it uses Xlib. Input is sent as made-up events to a window found by descending
// from the given one, except pointer moves, which the server turns into real motion. Events that
// these calls' round trips read into the queue wait there until HostX11DispatchQueued runs the
// event loop's callback. The macro has to stand before the JUCE include, since it makes that
// header bring in the X11 ones.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include "HostX11.h"

#include <juce_gui_basics/juce_gui_basics.h>
// (needs std::vector, which the JUCE headers bring in)
#include <juce_events/native/juce_linux_EventLoopInternal.h>

#include <X11/keysym.h>

#include <cstdint>
#include <cstring>
#include <utility>
#include <vector>

namespace {

::Display* OpenedDisplay() { return juce::XWindowSystem::getInstance()->getDisplay(); }

// Counts the zero bits below a colour mask, which is how far a masked pixel moves right to become
// a plain channel value: 0xFF0000 gives 16, 0xFF00 gives 8 and 0xFF gives 0. The test for an empty
// mask keeps the loop from running forever.
int Shift(unsigned long mask)
{
    int shift = 0;
    while (mask != 0 && (mask & 1) == 0) {
        mask >>= 1;
        ++shift;
    }
    return shift;
}

// Down from the window to the deepest child at the point (the point
// becomes the child's).
void DeepestAt(::Display* display, ::Window& target, int& targetX, int& targetY)
{
    auto* x11 = juce::X11Symbols::getInstance();
    for (;;) {
        ::Window child = 0;
        int childX = 0, childY = 0;
        // With the same window as source and destination the point stays as it is; the call serves
        // only to learn which child, if any, holds the point. No child means the target is already
        // the deepest, so a point over no child leaves the window and point as they came in.
        if (x11->xTranslateCoordinates(display, target, target, targetX, targetY, &childX, &childY, &child) == 0 ||
            child == 0)
            break;
        int inChildX = 0, inChildY = 0;
        ::Window ignored = 0;
        // The second call puts the point into the child's own coordinates. A point (50, 40) over a
        // borderless child placed at (30, 10) becomes (20, 30), and the next round searches that
        // child from there.
        x11->xTranslateCoordinates(display, target, child, targetX, targetY, &inChildX, &inChildY, &ignored);
        target = child;
        targetX = inChildX;
        targetY = inChildY;
    }
}

}  // namespace

uintptr_t HostX11WindowAt(uintptr_t window, int x, int y)
{
    ::Display* display = OpenedDisplay();
    if (display == nullptr || window == 0)
        return 0;
    juce::XWindowSystemUtilities::ScopedXLock lock;
    ::Window target = static_cast<::Window>(window);
    // Works on the by-value x and y, so the point's translated position is dropped here;
    // HostX11Click keeps it, because its event needs it.
    DeepestAt(display, target, x, y);
    return static_cast<uintptr_t>(target);
}

bool HostX11Click(uintptr_t window, int x, int y, int button, bool control)
{
    ::Display* display = OpenedDisplay();
    if (display == nullptr || window == 0)
        return false;
    juce::XWindowSystemUtilities::ScopedXLock lock;
    auto* x11 = juce::X11Symbols::getInstance();
    ::Window target = static_cast<::Window>(window);
    int targetX = x, targetY = y;
    DeepestAt(display, target, targetX, targetY);
    ::Window root = 0, ignored = 0;
    int rootX = 0, rootY = 0;
    root = x11->xRootWindow(display, x11->xDefaultScreen(display));
    // The event carries the point twice, relative to the target and relative to the root window,
    // and the server does not fill these in for sent events, so both are worked out beforehand.
    x11->xTranslateCoordinates(display, target, root, targetX, targetY, &rootX, &rootY, &ignored);
    for (int type : {ButtonPress, ButtonRelease}) {
        XEvent event{};
        event.xbutton.type = type;
        event.xbutton.display = display;
        event.xbutton.window = target;
        event.xbutton.root = root;
        event.xbutton.subwindow = 0;
        event.xbutton.time = CurrentTime;
        event.xbutton.x = targetX;
        event.xbutton.y = targetY;
        event.xbutton.x_root = rootX;
        event.xbutton.y_root = rootY;
        // In X the state tells what was held just before the event. The press therefore shows no
        // button and the release shows its own: a control-click with button 3 sends ControlMask,
        // then ControlMask with Button3Mask.
        event.xbutton.state = (control ? ControlMask : 0u) |
                              (type == ButtonPress ? 0u : (button == 3 ? Button3Mask : Button1Mask));
        // A button number other than 3 counts as the left button, here and in the state above.
        event.xbutton.button = button == 3 ? Button3 : Button1;
        event.xbutton.same_screen = True;
        // Propagation is on: if no client selected this event on the target, the server passes it
        // up to the nearest ancestor where one did.
        x11->xSendEvent(display, target, True, type == ButtonPress ? ButtonPressMask : ButtonReleaseMask, &event);
    }
    // Pushes the buffered requests out without waiting for an answer, so true means the click was
    // sent, not that a window has acted on it.
    x11->xFlush(display);
    return true;
}

bool HostX11MovePointer(uintptr_t window, int x, int y)
{
    ::Display* display = OpenedDisplay();
    if (display == nullptr || window == 0)
        return false;
    juce::XWindowSystemUtilities::ScopedXLock lock;
    auto* x11 = juce::X11Symbols::getInstance();
    // With no source window the move is unconditional, and x and y count from the top left corner
    // of the destination window.
    x11->xWarpPointer(display, None, static_cast<::Window>(window), 0, 0, 0, 0, x, y);
    // The server's motion events are read into the queue.
    x11->xSync(display, False);
    return true;
}

namespace {

// Looks for a named key first, by exact lower-case spelling, then takes a single character as its
// own symbol. "A" and "a" thus give different symbols (0x41 and 0x61), and the shift key that the
// first may need is settled in HostX11Key. Anything else, the empty string included, gives
// NoSymbol.
KeySym KeySymOf(const std::string& name)
{
    static const std::pair<const char*, KeySym> kNamed[] = {
        {"backspace", XK_BackSpace}, {"delete", XK_Delete}, {"escape", XK_Escape}, {"return", XK_Return},
        {"tab", XK_Tab},             {"space", XK_space},   {"up", XK_Up},         {"down", XK_Down},
        {"left", XK_Left},           {"right", XK_Right},   {"home", XK_Home},     {"end", XK_End},
        {"pageup", XK_Page_Up},      {"pagedown", XK_Page_Down},
    };
    for (const auto& [keyName, sym] : kNamed)
        if (name == keyName)
            return sym;
    // One character of Latin-1 (whose key symbols are its codes).
    const juce::String text = juce::String::fromUTF8(name.c_str());
    if (text.length() == 1 && text[0] >= 0x20 && text[0] <= 0xFF)
        return static_cast<KeySym>(text[0]);
    return NoSymbol;
}

// The X protocol's key event types (JUCE's headers take the names away).
constexpr int kKeyPressEvent = 2;
constexpr int kKeyReleaseEvent = 3;

// Sends one half of a keystroke. The state must hold the modifiers that were down before this
// event, which the caller keeps track of. Like HostX11Click's events it may propagate to an
// ancestor; the caller flushes.
void SendKey(::Display* display, ::Window window, KeySym sym, unsigned state, bool press)
{
    auto* x11 = juce::X11Symbols::getInstance();
    XEvent event{};
    event.xkey.type = press ? kKeyPressEvent : kKeyReleaseEvent;
    event.xkey.display = display;
    event.xkey.window = window;
    event.xkey.root = x11->xRootWindow(display, x11->xDefaultScreen(display));
    event.xkey.subwindow = 0;
    event.xkey.time = CurrentTime;
    event.xkey.state = state;
    event.xkey.keycode = x11->xKeysymToKeycode(display, sym);
    event.xkey.same_screen = True;
    x11->xSendEvent(display, window, True, press ? KeyPressMask : KeyReleaseMask, &event);
}

}  // namespace

bool HostX11Key(uintptr_t window, const std::string& name, bool shift, bool control, bool alt)
{
    ::Display* display = OpenedDisplay();
    const KeySym sym = KeySymOf(name);
    if (display == nullptr || window == 0 || sym == NoSymbol)
        return false;
    juce::XWindowSystemUtilities::ScopedXLock lock;
    auto* x11 = juce::X11Symbols::getInstance();
    const KeyCode code = x11->xKeysymToKeycode(display, sym);
    // Keycode 0 means that no key of the current keyboard mapping produces the symbol, so nothing
    // is sent, not even the modifiers.
    if (code == 0)
        return false;
    // A character that is the key's second symbol needs the shift key.
    if (x11->xkbKeycodeToKeysym(display, code, 0, 0) != sym && x11->xkbKeycodeToKeysym(display, code, 0, 1) == sym)
        shift = true;
    const ::Window target = static_cast<::Window>(window);
    std::vector<std::pair<KeySym, unsigned>> held;
    unsigned state = 0;
    if (shift)
        held.emplace_back(XK_Shift_L, ShiftMask);
    if (control)
        held.emplace_back(XK_Control_L, ControlMask);
    if (alt)
        held.emplace_back(XK_Alt_L, Mod1Mask);
    // Each modifier goes down with the state from before it, then joins the state. With shift and
    // control: shift is sent with 0, control with ShiftMask, and the key itself with both masks.
    for (const auto& [modifier, mask] : held) {
        SendKey(display, target, modifier, state, true);
        state |= mask;
    }
    SendKey(display, target, sym, state, true);
    SendKey(display, target, sym, state, false);
    // Releases run in reverse order, and each still shows its own modifier as held: control goes
    // up with both masks, then shift with ShiftMask alone, which leaves the state at 0.
    for (auto each = held.rbegin(); each != held.rend(); ++each) {
        state &= ~each->second;
        SendKey(display, target, each->first, state | each->second, false);
    }
    x11->xFlush(display);
    return true;
}

uintptr_t HostX11Focus()
{
    ::Display* display = OpenedDisplay();
    if (display == nullptr)
        return 0;
    juce::XWindowSystemUtilities::ScopedXLock lock;
    ::Window focus = 0;
    int revert = 0;
    juce::X11Symbols::getInstance()->xGetInputFocus(display, &focus, &revert);
    // PointerRoot is not a window but the mode in which the focus follows the pointer, so it is
    // reported as none. The server's own value for no focus is 0 already.
    return focus == PointerRoot ? 0 : static_cast<uintptr_t>(focus);
}

// Climbs from the window through its parents. Only parents are compared, so a window does not lie
// inside itself. The ancestor is tested before the root ends the climb, so the root window is
// accepted as an ancestor too.
bool HostX11IsInside(uintptr_t window, uintptr_t ancestor)
{
    ::Display* display = OpenedDisplay();
    if (display == nullptr || window == 0 || ancestor == 0)
        return false;
    juce::XWindowSystemUtilities::ScopedXLock lock;
    auto* x11 = juce::X11Symbols::getInstance();
    ::Window current = static_cast<::Window>(window);
    for (;;) {
        ::Window root = 0, parent = 0;
        ::Window* children = nullptr;
        unsigned count = 0;
        if (x11->xQueryTree(display, current, &root, &parent, &children, &count) == 0)
            return false;
        // Xlib allocates the list of children on every query, and the caller has to free it
        // although only the parent is wanted.
        if (children != nullptr)
            x11->xFree(children);
        if (parent == static_cast<::Window>(ancestor))
            return true;
        if (parent == 0 || parent == root)
            return false;
        current = parent;
    }
}

void HostX11SetFocus(uintptr_t window)
{
    ::Display* display = OpenedDisplay();
    if (display == nullptr || window == 0)
        return;
    juce::XWindowSystemUtilities::ScopedXLock lock;
    juce::X11Symbols::getInstance()->xSetInputFocus(display, static_cast<::Window>(window), RevertToParent,
                                                    CurrentTime);
    // Done once this returns: the plug-in's toolkit, on a connection of its
    // own, asks for the focus right after.
    juce::X11Symbols::getInstance()->xSync(display, False);
}

juce::Rectangle<int> HostX11WindowArea(uintptr_t window)
{
    ::Display* display = OpenedDisplay();
    if (display == nullptr || window == 0)
        return {};
    juce::XWindowSystemUtilities::ScopedXLock lock;
    XWindowAttributes attributes{};
    if (juce::X11Symbols::getInstance()->xGetWindowAttributes(display, static_cast<::Window>(window), &attributes) ==
        0)
        return {};
    // The origin is the window's own corner rather than its place on screen, which matches the
    // coordinates HostX11Grab expects.
    return {0, 0, attributes.width, attributes.height};
}

juce::Image HostX11Grab(uintptr_t window, juce::Rectangle<int> area)
{
    ::Display* display = OpenedDisplay();
    if (display == nullptr || window == 0 || area.isEmpty())
        return {};
    juce::XWindowSystemUtilities::ScopedXLock lock;
    auto* x11 = juce::X11Symbols::getInstance();
    // Lets the server finish the drawing requests already made on this connection, so that the
    // picture includes them.
    x11->xSync(display, False);
    XImage* pixels = x11->xGetImage(display, static_cast<::Window>(window), area.getX(), area.getY(),
                                    static_cast<unsigned>(area.getWidth()), static_cast<unsigned>(area.getHeight()),
                                    AllPlanes, ZPixmap);
    if (pixels == nullptr)
        return {};
    juce::Image image(juce::Image::RGB, area.getWidth(), area.getHeight(), false, juce::SoftwareImageType());
    // Channel positions come from the image's masks, not from an assumed order. With a red mask of
    // 0xFF0000, the pixel 0x336699 gives a red of 0x33.
    const int red = Shift(pixels->red_mask), green = Shift(pixels->green_mask), blue = Shift(pixels->blue_mask);
    // The screen's usual layout (32 bits a pixel in this machine's byte
    // order) is read straight from the rows; any other through Xlib. The
    // tests and the tour take many pictures of the whole window: going
    // through the image once, not once per pixel, keeps that cheap.
    const bool nativeOrder = pixels->byte_order == (juce::ByteOrder::isBigEndian() ? MSBFirst : LSBFirst);
    const bool direct = pixels->format == ZPixmap && pixels->bits_per_pixel == 32 && nativeOrder;
    {
        const juce::Image::BitmapData out(image, juce::Image::BitmapData::writeOnly);
        for (int y = 0; y < area.getHeight(); ++y) {
            // Rows are stepped by bytes_per_line, which can include padding, not by width times
            // four.
            const char* row = pixels->data + static_cast<ptrdiff_t>(y) * pixels->bytes_per_line;
            for (int x = 0; x < area.getWidth(); ++x) {
                unsigned long pixel = 0;
                if (direct) {
                    uint32_t word = 0;
                    std::memcpy(&word, row + static_cast<ptrdiff_t>(x) * 4, sizeof word);
                    pixel = word;
                } else {
                    pixel = XGetPixel(pixels, x, y);
                }
                reinterpret_cast<juce::PixelRGB*>(out.getPixelPointer(x, y))
                    ->setARGB(255, static_cast<juce::uint8>((pixel & pixels->red_mask) >> red),
                              static_cast<juce::uint8>((pixel & pixels->green_mask) >> green),
                              static_cast<juce::uint8>((pixel & pixels->blue_mask) >> blue));
            }
        }
    }
    x11->xDestroyImage(pixels);
    return image;
}

void HostX11DispatchQueued()
{
    ::Display* display = OpenedDisplay();
    if (display == nullptr)
        return;
    int connection = -1;
    {
        juce::XWindowSystemUtilities::ScopedXLock lock;
        auto* x11 = juce::X11Symbols::getInstance();
        // QueuedAlready counts only events already read into the queue and does no reading itself.
        // With none waiting, the connection stays -1 and no callback runs.
        if (x11->xEventsQueued(display, QueuedAlready) > 0)
            connection = x11->xConnectionNumber(display);
    }
    // Called after the block above has let go of the lock, so the window's handlers do not run
    // under it.
    if (connection >= 0)
        juce::LinuxEventLoopInternal::invokeEventLoopCallbackForFd(connection);
}

juce::Image HostX11GrabAround(const std::vector<uintptr_t>& windows)
{
    ::Display* display = OpenedDisplay();
    if (display == nullptr)
        return {};
    ::Window root = 0;
    juce::Rectangle<int> area;
    {
        juce::XWindowSystemUtilities::ScopedXLock lock;
        auto* x11 = juce::X11Symbols::getInstance();
        root = x11->xRootWindow(display, x11->xDefaultScreen(display));
        for (uintptr_t window : windows) {
            XWindowAttributes attributes{};
            ::Window child = 0;
            int x = 0, y = 0;
            // Windows that are 0 or cannot be read are skipped; if none is left, the area stays
            // empty and HostX11Grab returns an invalid image.
            if (window == 0 ||
                x11->xGetWindowAttributes(display, static_cast<::Window>(window), &attributes) == 0 ||
                x11->xTranslateCoordinates(display, static_cast<::Window>(window), root, 0, 0, &x, &y, &child) == 0)
                continue;
            const juce::Rectangle<int> shown(x, y, attributes.width, attributes.height);
            // The first window replaces the empty area, since a union with it would pull in the
            // point (0, 0). After that, 100 by 50 at (10, 10) and 50 by 50 at (200, 40) make 240
            // by 80 at (10, 10).
            area = area.isEmpty() ? shown : area.getUnion(shown);
        }
        XWindowAttributes screen{};
        // The server refuses to read pixels outside the root window, so parts of windows beyond
        // the screen's edge are cut off first.
        if (x11->xGetWindowAttributes(display, root, &screen) != 0)
            area = area.getIntersection({0, 0, screen.width, screen.height});
    }
    return HostX11Grab(static_cast<uintptr_t>(root), area);
}
