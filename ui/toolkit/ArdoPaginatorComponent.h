#pragma once

// The navigation bar under a list the server delivers page by page: first,
// previous, next and last page buttons around a "page/pages" indicator. It
// counts in items: its state is the offset of the first item on display and
// the total number of items; the page size is the user's server preference,
// read again at every refresh and click. A click moves the offset and tells
// the listeners, last registered first; the owner then runs its query for
// that offset and hands the paginator the new total.

#include "TwListenerList.h"

#include <juce_gui_basics/juce_gui_basics.h>

class ArdoPaginatorListener {
public:
    virtual ~ArdoPaginatorListener() = default;
    virtual void PageChanged(int newOffset) { (void)newOffset; }
};

class ArdoPaginatorComponent : public juce::Component, public juce::Button::Listener {
public:
    class PageButton : public juce::ImageButton {
    public:
        using juce::ImageButton::ImageButton;
    };

    ArdoPaginatorComponent();
    ~ArdoPaginatorComponent() override;

    // Not owned; null or an already registered listener is ignored.
    void AddListener(ArdoPaginatorListener* listener);
    int GetCurrentPage() const { return fOffset; }
    // Stores the offset as given and refreshes; listeners are not told.
    void SetCurrentPage(int offset);
    // Stores the total number of items (not pages) and refreshes; listeners
    // are not told.
    void SetPageCount(int total);

    void resized() override;
    void buttonClicked(juce::Button* button) override;

private:
    void Refresh();

    PageButton fNextButton;
    PageButton fPreviousButton;
    PageButton fFirstButton;
    PageButton fLastButton;
    juce::Label fIndicator;
    TwListenerList<ArdoPaginatorListener> fListeners;
    int fOffset = 0;
    int fTotal = 0;

    JUCE_DECLARE_NON_COPYABLE(ArdoPaginatorComponent)
};
