/*
 * Stacks property editors in sections inside a scrolling viewport and passes their changes on to
 * listeners. SetProperties creates the editors and AddProperties moves them into a section, which
 * the holder then owns along with the others. Every change to the sections goes through
 * UpdateLayout, which sizes the holder from the sections' preferred heights. Clear deletes the
 * editors, so pointers obtained from GetPropertyComponents end with it.
 */
#include "ArdoPropertyPanel.h"

#include "TwFileUtils.h"
#include "TwTranslate.h"

#include <algorithm>

// Takes over the editors by swapping, which leaves the caller's array empty. Adding the children
// from last to first puts the first editor frontmost in the z-order.
ArdoPropertyPanel::SectionComponent::SectionComponent(juce::OwnedArray<ArdoPropertyComponent>& editors)
{
    fEditors.swapWith(editors);
    for (int i = fEditors.size(); i > 0; --i)
        addAndMakeVisible(fEditors[i - 1]);
}

int ArdoPropertyPanel::SectionComponent::GetPreferredHeight() const
{
    int height = 0;
    for (const ArdoPropertyComponent* editor : fEditors)
        height += editor->GetPreferredHeight();
    return height;
}

void ArdoPropertyPanel::SectionComponent::resized()
{
    int y = 0;
    for (ArdoPropertyComponent* editor : fEditors) {
        // Leaves one pixel free on each side: in a section 300 wide the editors start at 1 and are
        // 298 wide. The heights must be the ones GetPreferredHeight adds up, or the last editor
        // would be cut off.
        editor->setBounds(1, y, getWidth() - 2, editor->GetPreferredHeight());
        y += editor->GetPreferredHeight();
    }
}

void ArdoPropertyPanel::PropertyHolderComponent::LayOut(int width)
{
    int y = 0;
    for (SectionComponent* section : fSections) {
        const int height = section->GetPreferredHeight();
        section->setBounds(0, y, width, height);
        y += height;
    }
    setSize(width, y);
    repaint();
}

ArdoPropertyPanel::ArdoPropertyPanel()
    : fHolder(new PropertyHolderComponent), fEmptyMessage(TwTranslate(L"(nothing selected)"))
{
    // The true hands ownership to the viewport, so fHolder is a plain pointer that is never
    // deleted here.
    fViewport.setViewedComponent(fHolder, true);
    fViewport.setFocusContainerType(juce::Component::FocusContainerType::keyboardFocusContainer);
    addAndMakeVisible(fViewport);
}

ArdoPropertyPanel::~ArdoPropertyPanel() = default;

void ArdoPropertyPanel::SetProperties(const std::vector<ArdoProperty>& properties)
{
    Clear();
    juce::OwnedArray<ArdoPropertyComponent> editors;
    for (const ArdoProperty& property : properties)
        if (ArdoPropertyComponent* editor = property.CreateEditor(false)) {
            editor->AddListener(this);
            editors.add(editor);
        }
    AddProperties(editors);
}

void ArdoPropertyPanel::AddProperties(juce::OwnedArray<ArdoPropertyComponent>& editors)
{
    // The first section replaces the empty message, which has to be painted over.
    if (fHolder->fSections.isEmpty())
        repaint();
    auto* section = new SectionComponent(editors);
    fHolder->fSections.add(section);
    fHolder->addAndMakeVisible(section);
    UpdateLayout();
}

void ArdoPropertyPanel::Clear()
{
    if (fHolder->fSections.isEmpty())
        return;
    fHolder->fSections.clear();
    UpdateLayout();
    repaint();
}

// Appends in display order without clearing the vector first.
void ArdoPropertyPanel::GetPropertyComponents(std::vector<ArdoPropertyComponent*>& editors) const
{
    for (const SectionComponent* section : fHolder->fSections)
        for (ArdoPropertyComponent* editor : section->GetEditors())
            editors.push_back(editor);
}

// A width of 0 returns to the automatic one. Without relayout the new width is only stored and
// shows at the next layout.
void ArdoPropertyPanel::SetLabelWidth(double width, bool relayout)
{
    fLabelWidth = width;
    if (!relayout)
        return;
    std::vector<ArdoPropertyComponent*> editors;
    GetPropertyComponents(editors);
    // Called directly because the editors' bounds have not changed, so JUCE would not call it by
    // itself.
    for (ArdoPropertyComponent* editor : editors)
        editor->resized();
    fHolder->repaint();
}

double ArdoPropertyPanel::GetLabelWidth() const
{
    if (fLabelWidth != 0.0)
        return fLabelWidth;
    // A third of the panel, at most 200: a panel 450 wide gives 150, one 900 wide gives 200.
    return std::min(getWidth() / 3.0, 200.0);
}

void ArdoPropertyPanel::CommitAll()
{
    std::vector<ArdoPropertyComponent*> editors;
    GetPropertyComponents(editors);
    for (ArdoPropertyComponent* editor : editors)
        editor->CommitIfModified();
}

// Matches by label, ignoring case, and never adds an editor: a property only the further object
// has is ignored. If the first object has "A" and this one "B", the editor is emptied and turned
// light grey.
void ArdoPropertyPanel::MergeProperty(const ArdoProperty& property)
{
    for (const SectionComponent* section : fHolder->fSections)
        for (ArdoPropertyComponent* editor : section->GetEditors()) {
            if (!TwEqualsNoCase(editor->GetProperty().GetLabel(), property.GetLabel()))
                continue;
            if (editor->GetProperty().DiffersFrom(property)) {
                editor->ClearValue();
                editor->setColour(ArdoPropertyComponent::kBackgroundColourId, juce::Colour(0xFFD3D3D3u));
                editor->repaint();
            }
            // Ends the search in this section only; later sections are still looked through.
            break;
        }
}

void ArdoPropertyPanel::AddListener(Listener* listener)
{
    if (listener != nullptr && std::find(fListeners.begin(), fListeners.end(), listener) == fListeners.end())
        fListeners.push_back(listener);
}

void ArdoPropertyPanel::RemoveListener(Listener* listener)
{
    fListeners.erase(std::remove(fListeners.begin(), fListeners.end(), listener), fListeners.end());
}

void ArdoPropertyPanel::PropertyChanged(ArdoPropertyComponent* editor)
{
    // A local copy, so the listeners' argument stays valid even if one of them rebuilds the panel
    // and deletes the editor.
    const ArdoProperty property = editor->GetProperty();
    ArdoCallListeners(fListeners, this, [&](Listener& listener) { listener.PropertyChanged(property); });
}

void ArdoPropertyPanel::UpdateLayout()
{
    const int width = fViewport.getMaximumVisibleWidth();
    fHolder->LayOut(width);
    // The first pass can make the vertical scroll bar appear or vanish, which changes the usable
    // width. If 300 shrinks to 292, a second pass fits the sections to 292; there is no third.
    if (fViewport.getMaximumVisibleWidth() != width)
        fHolder->LayOut(fViewport.getMaximumVisibleWidth());
}

void ArdoPropertyPanel::resized()
{
    // Must come first, since UpdateLayout reads its width from the viewport.
    fViewport.setBounds(getLocalBounds());
    UpdateLayout();
}

void ArdoPropertyPanel::paint(juce::Graphics& g)
{
    g.fillAll(juce::Colour(0xFFFFFFFFu));
    if (!fHolder->fSections.isEmpty())
        return;
    g.setColour(juce::Colours::black.withAlpha(0.5f));
    g.setFont(14.0f);
    g.drawText(juce::String(fEmptyMessage.c_str()), 0, 0, getWidth(), 30, juce::Justification::centred, true);
}
