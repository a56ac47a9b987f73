#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include "HostX11.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace {

::Display* OpenedDisplay() { return juce::XWindowSystem::getInstance()->getDisplay(); }

int Shift(unsigned long mask)
{
    int shift = 0;
    while (mask != 0 && (mask & 1) == 0) {
        mask >>= 1;
        ++shift;
    }
    return shift;
}

}  // namespace

bool HostX11Click(uintptr_t window, int x, int y)
{
    ::Display* display = OpenedDisplay();
    if (display == nullptr || window == 0)
        return false;
    juce::XWindowSystemUtilities::ScopedXLock lock;
    auto* x11 = juce::X11Symbols::getInstance();
    // Down to the deepest child at the point.
    ::Window target = static_cast<::Window>(window);
    int targetX = x, targetY = y;
    for (;;) {
        ::Window child = 0;
        int childX = 0, childY = 0;
        if (x11->xTranslateCoordinates(display, target, target, targetX, targetY, &childX, &childY, &child) == 0 ||
            child == 0)
            break;
        int inChildX = 0, inChildY = 0;
        ::Window ignored = 0;
        x11->xTranslateCoordinates(display, target, child, targetX, targetY, &inChildX, &inChildY, &ignored);
        target = child;
        targetX = inChildX;
        targetY = inChildY;
    }
    ::Window root = 0, ignored = 0;
    int rootX = 0, rootY = 0;
    root = x11->xRootWindow(display, x11->xDefaultScreen(display));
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
        event.xbutton.state = type == ButtonPress ? 0 : Button1Mask;
        event.xbutton.button = Button1;
        event.xbutton.same_screen = True;
        x11->xSendEvent(display, target, True, type == ButtonPress ? ButtonPressMask : ButtonReleaseMask, &event);
    }
    x11->xFlush(display);
    return true;
}

juce::Image HostX11Grab(uintptr_t window, juce::Rectangle<int> area)
{
    ::Display* display = OpenedDisplay();
    if (display == nullptr || window == 0 || area.isEmpty())
        return {};
    juce::XWindowSystemUtilities::ScopedXLock lock;
    auto* x11 = juce::X11Symbols::getInstance();
    x11->xSync(display, False);
    XImage* pixels = x11->xGetImage(display, static_cast<::Window>(window), area.getX(), area.getY(),
                                    static_cast<unsigned>(area.getWidth()), static_cast<unsigned>(area.getHeight()),
                                    AllPlanes, ZPixmap);
    if (pixels == nullptr)
        return {};
    juce::Image image(juce::Image::RGB, area.getWidth(), area.getHeight(), false, juce::SoftwareImageType());
    const int red = Shift(pixels->red_mask), green = Shift(pixels->green_mask), blue = Shift(pixels->blue_mask);
    for (int y = 0; y < area.getHeight(); ++y)
        for (int x = 0; x < area.getWidth(); ++x) {
            const unsigned long pixel = XGetPixel(pixels, x, y);
            image.setPixelAt(x, y,
                             juce::Colour(static_cast<juce::uint8>((pixel & pixels->red_mask) >> red),
                                          static_cast<juce::uint8>((pixel & pixels->green_mask) >> green),
                                          static_cast<juce::uint8>((pixel & pixels->blue_mask) >> blue)));
        }
    x11->xDestroyImage(pixels);
    return image;
}
