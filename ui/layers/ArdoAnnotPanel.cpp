/*
 * Carries edits from the panel's content to the selected shapes. Each change callback first calls
 * DropGoneShapes, so that it works only on shapes still in the front document. It then sets the
 * value, calls Touch and hands the shape to RefreshShape, which redraws it, marks the document
 * modified and updates the content's info. The selection is a list of borrowed pointers that
 * SetSelection replaces as a whole, and gPanel lets the selection-cleared hook reach the open
 * panel.
 */
#include "ArdoAnnotPanel.h"

#include "IDataBase.h"
#include "ITwAnnotDoc.h"
#include "ImplementationRegistry.h"
#include "InterfacePtr.h"
#include "OxDocument.h"
#include "TwLayerIDs.h"
#include "TwAnnotDoc.h"
#include "TwAnnotShape.h"
#include "TwAnnotTextShape.h"

#include <algorithm>

namespace {

// Set by the constructor and nulled by the destructor. SelectionCleared takes no argument, so this
// is its only way to the panel.
ArdoAnnotPanel* gPanel = nullptr;

void SelectionCleared()
{
    if (gPanel != nullptr)
        gPanel->SetSelection({}, false);
}

// JUCE's float getters give 0 to 1, so opaque red, 0xFFFF0000, becomes {1, 0, 0, 1}.
TwAnnotShape::Colour Components(juce::Colour colour)
{
    return {colour.getFloatRed(), colour.getFloatGreen(), colour.getFloatBlue(), colour.getFloatAlpha()};
}

}  // namespace

ArdoAnnotPanel::ArdoAnnotPanel()
{
    setOpaque(true);
    setName("AnnotationPanel");
    gPanel = this;
    gTwAnnotSelectionCleared = &SelectionCleared;
    fMain = std::make_unique<TwAnnotMainComp>();
    fMain->AddListener(this);
    addAndMakeVisible(*fMain, -1);
}

ArdoAnnotPanel::~ArdoAnnotPanel()
{
    fMain.reset();
    gTwAnnotSelectionCleared = nullptr;
    gPanel = nullptr;
}

ArdoAnnotPanel* ArdoAnnotPanel::GetInstance() { return gPanel; }

void ArdoAnnotPanel::SetSelection(const std::vector<TwAnnotShape*>& shapes, bool focus)
{
    fShapes = shapes;
    fMain->SetSelection(shapes, focus);
}

void ArdoAnnotPanel::RefreshShape(TwAnnotShape* shape)
{
    OxDocument front;
    if (!front.AttachToFrontDocument())
        return;
    InterfacePtr<ITwAnnotDoc> annotations(front.GetUIDRef(), IID_ITWANNOTDOC);
    if (annotations)
        annotations->InvalidateShape(shape);
    if (IDataBase* db = front.GetUIDRef().GetDataBase())
        db->SetModified(true);
    fMain->UpdateInfo();
}

void ArdoAnnotPanel::DropGoneShapes()
{
    OxDocument front;
    // The null reference leaves the pointer empty, so a missing front document and one without
    // ITwAnnotDoc take the same exit below.
    InterfacePtr<ITwAnnotDoc> annotations(front.AttachToFrontDocument() ? front.GetUIDRef() : UIDRef::gNull,
                                          IID_ITWANNOTDOC);
    if (!annotations)
        return;  // without a front document the shapes are changed all the same
    std::vector<TwAnnotShape*> held;
    annotations->CollectShapes(held);
    // Only addresses are compared, so a pointer to a destroyed shape is dropped without being
    // followed. With A and B selected and B and C held, B stays.
    std::erase_if(fShapes,
                  [&held](TwAnnotShape* shape) { return std::find(held.begin(), held.end(), shape) == held.end(); });
}

template <class Work>
void ArdoAnnotPanel::ForEachNote(Work work)
{
    // Runs over a copy, because RefreshShape calls into the content, and a SetSelection arriving
    // from there would replace fShapes under the loop.
    for (TwAnnotShape* shape : std::vector<TwAnnotShape*>(fShapes)) {
        // This test is what makes the static_cast below valid.
        if (shape->GetKind() != TwAnnotShape::kTextNote)
            continue;
        work(static_cast<TwAnnotTextShape&>(*shape));
        shape->Touch();
        RefreshShape(shape);
    }
}

void ArdoAnnotPanel::TextChanged(const juce::String& text)
{
    DropGoneShapes();
    // Text goes to a single note only, since with two selected both would end up with the same
    // words. The size is tested first because front() needs an element.
    if (fShapes.size() != 1 || fShapes.front()->GetKind() != TwAnnotShape::kTextNote)
        return;
    ForEachNote([&text](TwAnnotTextShape& note) { note.SetText(text.toWideCharPointer()); });
}

void ArdoAnnotPanel::LineColourChanged(juce::Colour colour)
{
    DropGoneShapes();
    // Unlike the note-only setters, this reaches shapes of every kind.
    for (TwAnnotShape* shape : std::vector<TwAnnotShape*>(fShapes)) {
        shape->SetColour(Components(colour));
        shape->Touch();
        RefreshShape(shape);
    }
}

void ArdoAnnotPanel::BackgroundColourChanged(juce::Colour colour)
{
    DropGoneShapes();
    ForEachNote([colour](TwAnnotTextShape& note) { note.SetBackgroundColour(Components(colour)); });
}

void ArdoAnnotPanel::TextColourChanged(juce::Colour colour)
{
    DropGoneShapes();
    ForEachNote([colour](TwAnnotTextShape& note) { note.SetTextColour(Components(colour)); });
}

void ArdoAnnotPanel::LineWidthChanged(double value)
{
    DropGoneShapes();
    // The shape is refreshed before and after the change, as its painted area depends on the line
    // width: going from 10 to 2, the new area alone would not cover the old outline.
    for (TwAnnotShape* shape : std::vector<TwAnnotShape*>(fShapes)) {
        RefreshShape(shape);  // where it was
        shape->SetLineWidth(value);
        shape->Touch();
        RefreshShape(shape);
    }
}

void ArdoAnnotPanel::TextSizeChanged(double value)
{
    DropGoneShapes();
    ForEachNote([value](TwAnnotTextShape& note) { note.SetFontSize(value); });
}

std::pair<int32_t, int32_t> ArdoAnnotPanel::ConstrainSize(int32_t width, int32_t height)
{
    // Each side is raised on its own and has no upper limit: 300 by 600 becomes 390 by 600.
    return {std::max(width, 390), std::max(height, 250)};
}

void ArdoAnnotPanel::paint(juce::Graphics& g) { g.fillAll(juce::Colour(0xFFF0F0F0)); }

void ArdoAnnotPanel::resized() { fMain->setBounds(getLocalBounds()); }

CREATE_PERSIST_PMINTERFACE(TwAnnotView, kTwAnnotViewImpl.Get());
