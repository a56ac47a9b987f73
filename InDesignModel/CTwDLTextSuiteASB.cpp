/*
 * Finds out at each call whether the host's selection is text and, if so, passes the call on to a
 * newly created concrete suite. Concrete() builds the list of targets; yes-or-no questions go
 * through TwSuiteAny and actions through TwSuiteProcess. Nothing is cached, so a selection that
 * changes between two calls needs no handling here.
 */
#include "CTwDLTextSuiteASB.h"

#include "IClipboard.h"
#include "ImplementationRegistry.h"
#include "TwSelectionSuiteForwarding.h"

// `held` owns the references and `list` gives the forwarding helpers plain pointers to the same
// suites. Callers use the result as a temporary, which lives until the whole forwarding call has
// ended, so the pointers stay valid during it. Without a text selection both vectors are empty.
CTwDLTextSuiteASB::Suites CTwDLTextSuiteASB::Concrete() const
{
    Suites suites;
    InterfacePtr<ISelectionManager> selection(this, IID_ISELECTIONMANAGER);
    if (selection && selection->HasTextSelection()) {
        InterfacePtr<ITwDLTextSuite> text(CreateObject2<ITwDLTextSuite>(kCTwDLTextSuiteCSBBoss, IID_ITWDLTEXTSUITE));
        if (text) {
            // Taken before the move below, which leaves `text` empty.
            suites.list.push_back(text.get());
            suites.held.push_back(std::move(text));
        }
    }
    return suites;
}

bool CTwDLTextSuiteASB::IsSelectionTagged()
{
    return TwSuiteAny(Concrete().list, [](ITwDLTextSuite& s) { return s.IsSelectionTagged(); });
}

ErrorCode CTwDLTextSuiteASB::ApplyTag(ITwDLDataTagTextAttr* tag)
{
    return TwSuiteProcess(Concrete().list, [tag](ITwDLTextSuite& s) { return s.ApplyTag(tag); });
}

ErrorCode CTwDLTextSuiteASB::GetTagInfo(DLTagInfo& info)
{
    return TwSuiteProcess(Concrete().list, [&info](ITwDLTextSuite& s) { return s.GetTagInfo(info); });
}

ErrorCode CTwDLTextSuiteASB::RemoveTags()
{
    return TwSuiteProcess(Concrete().list, [](ITwDLTextSuite& s) { return s.RemoveTags(); });
}

ErrorCode CTwDLTextSuiteASB::WriteSelectionXml(xercesc::DOMDocument* document, xercesc::DOMNode* parent,
                                               DLXMLContent& content)
{
    return TwSuiteProcess(Concrete().list,
                          [&](ITwDLTextSuite& s) { return s.WriteSelectionXml(document, parent, content); });
}

bool CTwDLTextSuiteASB::IsSelectionEmpty()
{
    return TwSuiteAny(Concrete().list, [](ITwDLTextSuite& s) { return s.IsSelectionEmpty(); });
}

ErrorCode CTwDLTextSuiteASB::GetSelectionFrame(UIDRef& frame)
{
    return TwSuiteProcess(Concrete().list, [&frame](ITwDLTextSuite& s) { return s.GetSelectionFrame(frame); });
}

bool CTwDLTextSuiteASB::HasTextTarget()
{
    return TwSuiteAny(Concrete().list, [](ITwDLTextSuite& s) { return s.HasTextTarget(); });
}

ErrorCode CTwDLTextSuiteASB::InsertText(std::unique_ptr<std::wstring> text, DLTextXmlImporter& state)
{
    // The first suite visited takes the text; others get a copy.
    return TwSuiteProcess(Concrete().list, [&](ITwDLTextSuite& s) {
        // Each suite visited owns the string it is given, so each gets a fresh one. Null text
        // arrives as an empty string, not as null.
        auto copy = std::make_unique<std::wstring>(text ? *text : std::wstring());
        return s.InsertText(std::move(copy), state);
    });
}

bool CTwDLTextSuiteASB::CanInsertInsPoint()
{
    return TwSuiteAny(Concrete().list, [](ITwDLTextSuite& s) { return s.CanInsertInsPoint(); });
}

ErrorCode CTwDLTextSuiteASB::InsertInsPoint(int32_t id)
{
    return TwSuiteProcess(Concrete().list, [id](ITwDLTextSuite& s) { return s.InsertInsPoint(id); });
}

CREATE_PMINTERFACE(CTwDLTextSuiteASB, kCTwDLTextSuiteASBImpl.Get());
