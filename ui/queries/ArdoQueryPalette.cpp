/*
 * Shows a selector of stored queries above a list of found items and a status line. Choosing or
 * refreshing a query leads to RunQuery, which empties the list and hands the panel to an executer
 * as listener; the items come back through ItemFound and are retained until the next run or the
 * destructor.
 */
#include "ArdoQueryPalette.h"

#include "ArdoItem.h"
#include "ArdoLog.h"
#include "ArdoLoginData.h"
#include "ImplementationRegistry.h"
#include "TwPostInitManager.h"
#include "TwQueryIDs.h"
#include "TwTranslate.h"

namespace {
// The content panel's queries: information entities, then function objects.
const std::vector<int> kQueryObjectTypes{6, 4};
constexpr int kSelectorHeight = 25;
constexpr int kStatusHeight = 20;
}  // namespace

ArdoQueryPalette::ArdoQueryPalette()
    : fSelector(std::make_unique<QuerySelectorComp>()),
      fList(std::make_unique<juce::ListBox>("Items", this)),
      fStatus(std::make_unique<juce::Label>("Status"))
{
    // An opaque component must cover its whole area itself, which paint does by filling the
    // background.
    setOpaque(true);
    fSelector->AddListener(this);
    addAndMakeVisible(*fSelector);
    fList->setRowHeight(20);
    addAndMakeVisible(*fList);
    addAndMakeVisible(*fStatus);
    // When registration is refused the queries are filled at once; otherwise that is left to
    // PostInit.
    if (!TwPostInitManager::GetInstance().Register(this))
        FillQueries();
}

ArdoQueryPalette::~ArdoQueryPalette()
{
    TwPostInitManager::GetInstance().Unregister(this);
    // The list box has this panel as its model and draws from fItems, so it goes before the items
    // are released.
    fList.reset();
    ReleaseItems();
}

void ArdoQueryPalette::ReleaseItems()
{
    // Gives back the references taken in ItemFound; the clear must follow, so that no pointer is
    // used or released again.
    ArdoReleaseItems(fItems);
    fItems.clear();
}

void ArdoQueryPalette::FillQueries()
{
    const int userId = ArdoLoginData::GetInstance().GetUserId();
    if (userId == 0)
        return;
    ArdoQueryExecuter(userId).FillQueryCombo(fSelector->GetComboBox(), kQueryObjectTypes);
}

void ArdoQueryPalette::RunQuery(int queryId)
{
    if (queryId == 0)
        return;
    ReleaseItems();
    fPages = 0;
    ArdoQueryExecuter executer(ArdoLoginData::GetInstance().GetUserId());
    const int pages = executer.Execute(queryId, *this, -1, false);
    ARDO_LOG(info) << L"Query " << queryId << L" found " << fItems.size() << L" items in " << pages << L" pages";
    fPages = pages;
    // The list box does not watch fItems, so it must be told to ask for the row count again.
    fList->updateContent();
    fList->repaint();
    fStatus->setText(juce::String(fItems.size()) + " " + juce::String(TwTranslate(L"items").c_str()),
                     juce::dontSendNotification);
}

void ArdoQueryPalette::ItemFound(ArdoItem* item)
{
    item->Retain();
    fItems.push_back(item);
}

void ArdoQueryPalette::QueryDone() {}

void ArdoQueryPalette::paintListBoxItem(int row, juce::Graphics& g, int width, int height, bool selected)
{
    if (row < 0 || row >= getNumRows())
        return;
    if (selected)
        g.fillAll(juce::Colour(0xFFD3D3D3));
    const ArdoItem& item = *fItems[static_cast<size_t>(row)];
    g.setColour(juce::Colours::black);
    g.drawText(juce::String(item.GetName().c_str()) + " (" + juce::String(item.GetId()) + ")", 4, 0, width - 8,
               height, juce::Justification::centredLeft, true);
}

std::pair<int32_t, int32_t> ArdoQueryPalette::ConstrainSize(int32_t width, int32_t height)
{
    return {std::max(width, 160), std::max(height, 80)};
}

void ArdoQueryPalette::resized()
{
    const int w = getWidth();
    const int h = getHeight();
    fSelector->setBounds(4, 4, std::max(0, w - 8), kSelectorHeight);
    // With a height of 200 the list starts at 33 and is 139 high, ending at 172; the status line
    // runs from 176 to 196. The max calls stop negative sizes in a tiny panel.
    fList->setBounds(4, 8 + kSelectorHeight, std::max(0, w - 8), std::max(0, h - 16 - kSelectorHeight - kStatusHeight));
    fStatus->setBounds(4, h - 4 - kStatusHeight, std::max(0, w - 8), kStatusHeight);
}

void ArdoQueryPalette::paint(juce::Graphics& g)
{
    g.fillAll(getLookAndFeel().findColour(juce::ResizableWindow::backgroundColourId));
}

CREATE_PERSIST_PMINTERFACE(ArdoQueryView, kArdoQueryViewImpl.Get());
