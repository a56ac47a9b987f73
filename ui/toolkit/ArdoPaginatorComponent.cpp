/*
 * Turns button clicks into item offsets, and an offset and total into button states and the
 * indicator text. The arithmetic is done on item offsets; page numbers are worked out only for
 * display. The setters store their value and call Refresh, which decides from both values what is
 * enabled and shown. A click moves the offset first, then tells the listeners, then refreshes, so
 * a total that a listener sets during the call is already taken into account.
 */
#include "ArdoPaginatorComponent.h"

#include "ArdoIcons.h"
#include "ArdoLoginData.h"

#include <algorithm>

namespace {

// A page size below 1 from the server counts as none.
int PageSize() { return std::max(0, ArdoLoginData::GetInstance().GetPageSize()); }

// The offset of the last page's first item.
int LastPageOffset(int total, int pageSize) { return total - ((total - 1) % pageSize) - 1; }

}  // namespace

ArdoPaginatorComponent::ArdoPaginatorComponent() : fIndicator("lbPageIndicator", "/")
{
    struct ButtonSetup {
        PageButton& button;
        const char* text;
        juce::Image (*normal)();
        juce::Image (*over)();
        juce::Image (*down)();
    };
    const ButtonSetup buttons[] = {
        {fNextButton, "NextPage", ArdoGetIconNext, ArdoGetIconNextOver, ArdoGetIconNextDown},
        {fPreviousButton, "PreviousPage", ArdoGetIconPrevious, ArdoGetIconPreviousOver, ArdoGetIconPreviousDown},
        {fFirstButton, "FirstPage", ArdoGetIconFirst, ArdoGetIconFirstOver, ArdoGetIconFirstDown},
        {fLastButton, "LastPage", ArdoGetIconLast, ArdoGetIconLastOver, ArdoGetIconLastDown},
    };
    const juce::Colour clear = juce::Colours::transparentBlack;
    for (const ButtonSetup& setup : buttons) {
        setup.button.setButtonText(setup.text);
        // The images are scaled to the button with their proportions kept, and the button keeps
        // its own size. The final 0 is the alpha threshold of the hit test: the whole rectangle
        // takes clicks, including the transparent parts of the icon.
        setup.button.setImages(false, true, true, setup.normal(), 1.0f, clear, setup.over(), 1.0f, clear,
                               setup.down(), 1.0f, clear, 0.0f);
        setup.button.setEnabled(true);
        setup.button.addListener(this);
        addAndMakeVisible(setup.button);
    }
    fIndicator.setFont(juce::Font(12.0f, juce::Font::plain));
    fIndicator.setJustificationType(juce::Justification::centred);
    fIndicator.setEditable(false);
    addAndMakeVisible(fIndicator);
    // With offset and total still 0 this disables all four buttons again until the owner hands
    // over a total.
    Refresh();
}

ArdoPaginatorComponent::~ArdoPaginatorComponent() = default;

void ArdoPaginatorComponent::AddListener(ArdoPaginatorListener* listener) { fListeners.Add(listener); }

void ArdoPaginatorComponent::SetCurrentPage(int offset)
{
    fOffset = offset;
    Refresh();
}

void ArdoPaginatorComponent::SetPageCount(int total)
{
    fTotal = total;
    Refresh();
}

void ArdoPaginatorComponent::Refresh()
{
    const int pageSize = PageSize();
    const bool before = fOffset > 0;
    // Widened before adding, so an offset near the top of int cannot overflow. With 45 items and
    // 20 to a page, offset 20 gives 40 < 45 and a next page; offset 40 gives 60 and none.
    const bool after = static_cast<long long>(fOffset) + pageSize < fTotal;
    fFirstButton.setEnabled(before);
    fPreviousButton.setEnabled(before);
    fNextButton.setEnabled(after);
    fLastButton.setEnabled(after);
    // Must come before the divisions below, which would divide by zero.
    if (pageSize == 0) {
        fIndicator.setText("/", juce::dontSendNotification);
        return;
    }
    // Offset 40 of 45 items at 20 to a page gives 40 / 20 + 1 = 3 and 45 / 20 + 1 = 3, so "3/3".
    // An empty list at offset 0 shows "0/0".
    const int page = fOffset / pageSize + (fTotal != 0 ? 1 : 0);
    const int pages = fTotal / pageSize + (fTotal % pageSize != 0 ? 1 : 0);
    fIndicator.setText(juce::String::formatted("%d/%d", page, pages), juce::dontSendNotification);
}

void ArdoPaginatorComponent::resized()
{
    const int w = getWidth();
    const int h = getHeight() - 4;
    fFirstButton.setBounds(10, 2, 16, h);
    fPreviousButton.setBounds(28, 2, 16, h);
    fNextButton.setBounds(w - 44, 2, 16, h);
    fLastButton.setBounds(w - 26, 2, 16, h);
    fIndicator.setBounds(46, 2, w - 92, h);
}

void ArdoPaginatorComponent::buttonClicked(juce::Button* button)
{
    const int pageSize = PageSize();
    if (button == &fNextButton) {
        // Without a page size there is no page to go to.
        if (pageSize > 0) {
            fOffset += pageSize;
            // A step past the end lands on the last page: from 40 to 60 with 45 items gives 45 -
            // (44 % 20) - 1 = 40.
            if (fOffset >= fTotal)
                fOffset = LastPageOffset(fTotal, pageSize);
        }
    } else if (button == &fPreviousButton) {
        // An offset that is not a multiple of the page size can be less than a page from the
        // start: 10 - 20 becomes 0.
        fOffset = std::max(fOffset - pageSize, 0);
    } else if (button == &fFirstButton) {
        fOffset = 0;
    } else if (button == &fLastButton) {
        if (pageSize > 0)
            fOffset = LastPageOffset(fTotal, pageSize);
    } else {
        return;
    }
    // A listener may delete the paginator during the call; the pointer then turns null and Refresh
    // is skipped.
    const juce::Component::SafePointer<ArdoPaginatorComponent> alive(this);
    // Copied so that the listeners are told the same offset even if one of them calls
    // SetCurrentPage.
    const int offset = fOffset;
    fListeners.Call(this, [offset](ArdoPaginatorListener& listener) { listener.PageChanged(offset); });
    if (alive != nullptr)
        Refresh();
}
