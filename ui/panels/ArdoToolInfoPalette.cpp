/*
 * Picks one source for the panel's text at each selection change: the tag of selected text, else
 * the data of selected boxes, else the current page of the front document. OnSelectionChanged
 * builds the dump in a local string and replaces the editor's text once at the end, so a selection
 * with no source leaves the editor empty. The editor is read-only and stays disabled until
 * PostInit runs outside local login mode. The static Clear reaches the open panel through
 * gToolInfoPalette.
 */
#include "ArdoToolInfoPalette.h"

#include "DLPage.h"
#include "DLPageItem.h"
#include "DLTagCajaInfo.h"
#include "DLTagInfo.h"
#include "IClipboard.h"
#include "IDLItemSuite.h"
#include "ITwDLTextSuite.h"
#include "ImplementationRegistry.h"
#include "InterfacePtr.h"
#include "OxDocument.h"
#include "TwLocalLoginUtils.h"
#include "TwPanelIDs.h"
#include "TwPostInitManager.h"

namespace {

ArdoToolInfoPalette* gToolInfoPalette = nullptr;

}  // namespace

ArdoToolInfoPalette::ArdoToolInfoPalette()
{
    setOpaque(true);
    setEnabled(false);
    setName("ToolInfoPalette");
    gToolInfoPalette = this;
    setWantsKeyboardFocus(false);
    fEditor = std::make_unique<juce::TextEditor>("Text Info");
    fEditor->setMultiLine(true, true);
    fEditor->setReturnKeyStartsNewLine(false);
    fEditor->setReadOnly(true);
    fEditor->setScrollbarsShown(true);
    fEditor->setCaretVisible(true);
    fEditor->setPopupMenuEnabled(true);
    addAndMakeVisible(*fEditor);
    fEditor->setEnabled(false);
    // PostInit uses fEditor, so this call has to follow the editor's creation. When Register
    // returns true, the constructor leaves the panel disabled.
    if (!TwPostInitManager::GetInstance().Register(this) && !TwLocalLoginUtils::GetInstance().IsLocalLoginMode())
        PostInit();
}

ArdoToolInfoPalette::~ArdoToolInfoPalette()
{
    TwPostInitManager::GetInstance().Unregister(this);
    fEditor.reset();
    gToolInfoPalette = nullptr;
}

ArdoToolInfoPalette* ArdoToolInfoPalette::GetInstance() { return gToolInfoPalette; }

void ArdoToolInfoPalette::Clear()
{
    if (gToolInfoPalette != nullptr)
        gToolInfoPalette->fEditor->clear();
}

void ArdoToolInfoPalette::OnSelectionChanged(const UIDRef& frontDocument, ISelectionManager* selection)
{
    std::wstring text;
    // HasTextSelection lets at most one of the two suites be asked for. If neither is there, or no
    // box is selected, the page branch below runs.
    InterfacePtr<ITwDLTextSuite> textSuite(selection != nullptr && selection->HasTextSelection() ? selection : nullptr,
                                           IID_ITWDLTEXTSUITE);
    InterfacePtr<IDLItemSuite> items(selection != nullptr && !selection->HasTextSelection() ? selection : nullptr,
                                     IID_IDLITEMSUITE);
    if (textSuite) {
        DLTagInfo tag;
        textSuite->GetTagInfo(tag);
        text = tag.Dump();
    } else if (items && !items->IsSelectionEmpty()) {
        UIDList selected;
        items->GetSelectedItems(selected);
        for (UID item : selected)
            text += DLPageItem(UIDRef(selected.GetDataBase(), item)).Dump();
        DLTagCajaInfo box;
        items->GetItemTag(box);
        // Node id 0 counts as no tag. Otherwise the box's tag is copied into a DLTagInfo, so it is
        // dumped in the same form as a text tag, after the item data.
        if (box.GetNodeId() != 0) {
            DLTagInfo tag;
            tag.SetHasTag(true);
            tag.SetHasMultipleTags(false);
            tag.SetIndex(box.GetNodeId());
            tag.SetName(box.GetName());
            tag.SetObjectType(box.GetObjectType());
            tag.SetObjectId(box.GetObjectId());
            text += tag.Dump();
        }
    } else if (frontDocument != UIDRef::gNull) {
        const OxPage page = OxDocument(frontDocument).GetCurrentPage();
        if (page.IsValid())
            text = DLPage(page).Dump();
    }
    // The false keeps the editor from sending a text change message.
    fEditor->setText(juce::String(text.c_str()), false);
}

juce::String ArdoToolInfoPalette::GetText() const { return fEditor->getText(); }

std::pair<int32_t, int32_t> ArdoToolInfoPalette::ConstrainSize(int32_t width, int32_t height)
{
    return {std::max(width, 140), std::max(height, 50)};
}

void ArdoToolInfoPalette::PostInit()
{
    if (TwLocalLoginUtils::GetInstance().IsLocalLoginMode())
        return;
    setEnabled(true);
    fEditor->setEnabled(true);
}

void ArdoToolInfoPalette::resized() { fEditor->setBounds(5, 5, getWidth() - 10, getHeight() - 10); }

void ArdoToolInfoPalette::paint(juce::Graphics& g)
{
    g.fillAll(getLookAndFeel().findColour(juce::ResizableWindow::backgroundColourId));
}

CREATE_PERSIST_PMINTERFACE(ArdoToolInfoView, kArdoToolInfoViewImpl.Get());
