/*
 * Ties the life of a JUCE panel to a host view. The panel is made by SetFrame or WindowChanged,
 * whichever first needs it, but only WindowChanged puts it into a native window and connects it to
 * the drag source. UpdateBounds copies the view's box to the panel after a new frame and after
 * attaching. When the view has no window any more, the panel is disconnected and deleted, and a
 * later window gets a new one.
 */
#include "JuceView.h"

#include "IDragDrop.h"
#include "IMainWindow.h"
#include "ISession.h"
#include "ImplementationRegistry.h"
#include "InterfacePtr.h"
#include "TwIDCCDragDropSource.h"
#include "TwNativeWindow.h"
#include "TwUIToolkitIDs.h"

#include <cmath>

JuceView::JuceView(IPMUnknown* boss) : DVControlView(boss) {}

// The boss is going: its drag source goes with it and is not asked.
JuceView::~JuceView()
{
    // The native window is given up before the component is deleted.
    if (fComponent && fComponent->isOnDesktop())
        fComponent->removeFromDesktop();
    fComponent.reset();
}

void JuceView::SetFrame(const PMRect& frame, bool invalidate)
{
    if (!fComponent)
        fComponent.reset(CreateComponent());
    // The base class takes the frame first, because UpdateBounds reads the view's box afterwards.
    DVControlView::SetFrame(frame, invalidate);
    UpdateBounds();
}

PMPoint JuceView::ConstrainDimensions(const PMPoint& size) const
{
    if (!fComponent)
        return size;
    // The panel works in whole pixels, so fractions are cut off: 200.7 is asked as 200.
    const auto [width, height] =
        fComponent->ConstrainSize(static_cast<int32_t>(std::trunc(size.X())), static_cast<int32_t>(std::trunc(size.Y())));
    return PMPoint(width, height);
}

void JuceView::WindowChanged()
{
    DVControlView::WindowChanged();
    InterfacePtr<IPMUnknown> window(QueryParentFor(IID_IMAINWINDOW));
    // Without a parent that is a main window, the view's own boss is asked for the interface.
    if (!window)
        window = InterfacePtr<IPMUnknown>(this, IID_IMAINWINDOW);
    // Forgetting the window along with the panel lets a later call attach again, even to the same
    // window.
    if (!window) {
        DeleteComponent();
        fAttachedWindow = nullptr;
        return;
    }
    if (window.get() == fAttachedWindow)
        return;

    // The palette's native window, its first child and that child's next
    // sibling, in which the component lives.
    ISession* session = GetExecutionContextSession();
    InterfacePtr<IApplication> app(session != nullptr ? session->QueryApplication() : nullptr);
    InterfacePtr<IPanelMgr> panels(app.get(), IID_IPANELMGR);
    const uintptr_t palette = panels ? panels->GetPaletteWindow(panels->GetPanelContaining(this)) : 0;
    const uintptr_t first = TwFirstChildWindow(palette);
    const uintptr_t parent = TwNextSiblingWindow(first);
    // The attached window is not recorded here, so the next WindowChanged tries again.
    if (palette == 0 || first == 0 || parent == 0)
        return;

    if (!fComponent)
        fComponent.reset(CreateComponent());
    if (!fComponent)
        return;
    if (IsVisible(false))
        fComponent->setVisible(true);
    // Style flags of 0 ask for a plain window without title bar or border, placed inside the given
    // native parent.
    fComponent->addToDesktop(0, reinterpret_cast<void*>(parent));
    UpdateBounds();
    fAttachedWindow = window.get();

    InterfacePtr<IDragDropSource> source(this, IID_IDRAGDROPSOURCE);
    // A drag source of another class is left alone; the view then works without forwarded drags.
    if (auto* forwarding = dynamic_cast<TwIDCCDragDropSource*>(source.get()))
        forwarding->SetDragInterface(fComponent.get());
}

void JuceView::UpdateBounds()
{
    if (!fComponent)
        return;
    const PMRect box = GetBBox();
    fComponent->setBounds(static_cast<int>(box.Left()), static_cast<int>(box.Top()),
                          static_cast<int>(box.Right() - box.Left()), static_cast<int>(box.Bottom() - box.Top()));
}

void JuceView::DeleteComponent()
{
    if (!fComponent)
        return;
    // The drag source never reaches a deleted panel.
    InterfacePtr<IDragDropSource> source(this, IID_IDRAGDROPSOURCE);
    // This has to happen before the reset below, since the source keeps a bare pointer to the
    // panel.
    if (auto* forwarding = dynamic_cast<TwIDCCDragDropSource*>(source.get()))
        forwarding->SetDragInterface(nullptr);
    if (fComponent->isOnDesktop())
        fComponent->removeFromDesktop();
    fComponent.reset();
}

JucePanelView::~JucePanelView() = default;

PMPoint JucePanelView::ConstrainDimensions(const PMPoint& size) const
{
    InterfacePtr<IPanelControlData> children(this, IID_IPANELCONTROLDATA);
    // Only the first child is asked; a panel without children accepts the requested size.
    IControlView* first = children && children->Length() > 0 ? children->GetWidget(0) : nullptr;
    return first != nullptr ? first->ConstrainDimensions(size) : size;
}

CREATE_PERSIST_PMINTERFACE(JucePanelView, kJucePanelViewImpl.Get());
