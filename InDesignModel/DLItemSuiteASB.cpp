/*
 * Answers the page-item suite for the host's selection by passing each call on to the layout
 * suite. Every method builds a fresh list of concrete suites and runs one of three forwarders over
 * it: one visits each suite, one asks whether any says yes, one processes an action and returns
 * its error code. While text is selected the list is empty, so no concrete suite is reached.
 */
#include "DLItemSuiteASB.h"

#include "IClipboard.h"
#include "ImplementationRegistry.h"
#include "TwSelectionSuiteForwarding.h"

DLItemSuiteASB::Suites DLItemSuiteASB::Concrete() const
{
    Suites suites;
    InterfacePtr<ISelectionManager> selection(this, IID_ISELECTIONMANAGER);
    if (selection && !selection->HasTextSelection()) {
        InterfacePtr<IDLItemSuite> layout(CreateObject2<IDLItemSuite>(kDLItemSuiteLayoutCSBBoss, IID_IDLITEMSUITE));
        if (layout) {
            // The raw pointer has to be taken before the move, which leaves `layout` empty. `held`
            // keeps the reference that makes the pointer in `list` valid.
            suites.list.push_back(layout.get());
            suites.held.push_back(std::move(layout));
        }
    }
    return suites;
}

void DLItemSuiteASB::GetSelectedItems(UIDList& items)
{
    // The temporary returned by Concrete() lives until the end of the full statement, so the
    // suites stay held during the call. Storing only its `list` in a variable would leave dangling
    // pointers.
    TwSuiteEach(Concrete().list, [&](IDLItemSuite& s) { s.GetSelectedItems(items); });
}

void DLItemSuiteASB::CheckNoFlaggedItem(bool& ok)
{
    // With no concrete suite nothing writes `ok`, so the caller must set it beforehand.
    TwSuiteEach(Concrete().list, [&](IDLItemSuite& s) { s.CheckNoFlaggedItem(ok); });
}

bool DLItemSuiteASB::IsItemPairInType3Document()
{
    return TwSuiteAny(Concrete().list, [](IDLItemSuite& s) { return s.IsItemPairInType3Document(); });
}

bool DLItemSuiteASB::HasItemWithNumberInType3Document()
{
    return TwSuiteAny(Concrete().list, [](IDLItemSuite& s) { return s.HasItemWithNumberInType3Document(); });
}

bool DLItemSuiteASB::CanTagItem()
{
    return TwSuiteAny(Concrete().list, [](IDLItemSuite& s) { return s.CanTagItem(); });
}

ErrorCode DLItemSuiteASB::TagItem(DLTagCajaInfo& info)
{
    return TwSuiteProcess(Concrete().list, [&](IDLItemSuite& s) { return s.TagItem(info); });
}

void DLItemSuiteASB::GetItemTag(DLTagCajaInfo& info)
{
    TwSuiteEach(Concrete().list, [&](IDLItemSuite& s) { s.GetItemTag(info); });
}

ErrorCode DLItemSuiteASB::WriteItemGraphic(xercesc::DOMDocument* document, xercesc::DOMElement* node,
                                           int32_t documentId, DLXMLContent& content)
{
    return TwSuiteProcess(Concrete().list,
                          [&](IDLItemSuite& s) { return s.WriteItemGraphic(document, node, documentId, content); });
}

ErrorCode DLItemSuiteASB::UntagItem(const UIDRef& item)
{
    return TwSuiteProcess(Concrete().list, [&](IDLItemSuite& s) { return s.UntagItem(item); });
}

ErrorCode DLItemSuiteASB::UntagSelectedItem()
{
    return TwSuiteProcess(Concrete().list, [](IDLItemSuite& s) { return s.UntagSelectedItem(); });
}

bool DLItemSuiteASB::IsSelectionEmpty()
{
    // This asks the layout suite, not the selection manager, so during a text selection there is
    // no suite to answer true.
    return TwSuiteAny(Concrete().list, [](IDLItemSuite& s) { return s.IsSelectionEmpty(); });
}

void DLItemSuiteASB::GetSelectedStories(UIDList& stories)
{
    TwSuiteEach(Concrete().list, [&](IDLItemSuite& s) { s.GetSelectedStories(stories); });
}

void DLItemSuiteASB::ReimportSelectedImages()
{
    TwSuiteEach(Concrete().list, [](IDLItemSuite& s) { s.ReimportSelectedImages(); });
}

CREATE_PMINTERFACE(DLItemSuiteASB, kDLItemSuiteASBImpl.Get());
