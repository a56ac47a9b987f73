/*
 * Starts a host session with the plug-in's implementations and builds in it the small document
 * that tests store their data on. The constructor works in a fixed order: session, registration,
 * document, then the objects, since each step uses what the one before left. Pages, items and
 * frames added later go on the document's first spread. The black-box and page-data methods pass
 * raw bytes as strings, which Bytes and Hex turn from and into readable digits.
 */
#include "OxTestDocument.h"

#include "HostLayout.h"
#include "HostLayoutEdit.h"
#include "HostUtils.h"
#include "IClipboard.h"
#include "IBlackBoxData.h"
#include "IDocument.h"
#include "IDocumentStructure.h"
#include "ISession.h"
#include "ITwPageData.h"
#include "ImplementationRegistry.h"
#include "InterfacePtr.h"

#include <gtest/gtest.h>

OxTestDocument::OxTestDocument() : fSession(std::make_unique<HostSession>())
{
    std::string error;
    // A constructor cannot use the ASSERT macros, which return from the function, so a failed
    // registration is reported with its error text and construction goes on.
    EXPECT_TRUE(fSession->RegisterModule(GetModuleResources(), GetModuleImplementationList(), error)) << error;
    document = Files()->NewDocument(PMString("Ox"));
    IDataBase* db = document.GetDataBase();
    InterfacePtr<ISpreadList> spreads(document, IID_ISPREADLIST);
    InterfacePtr<IPageList> pages(document, IID_IPAGELIST);
    spread = UIDRef(db, spreads->GetNth(0));
    page = UIDRef(db, pages->GetNth(0));
    // AddItem reads the document and spread members, so both must be set by now.
    item = AddItem();
    story = UIDRef(db, HostLayout::NewStory(db));
}

OxTestDocument::~OxTestDocument() = default;

// The InterfacePtr releases its reference on return, so the caller gets a borrowed pointer and
// must not release it.
IDocFileHandler* OxTestDocument::Files() const
{
    InterfacePtr<IApplication> app(GetExecutionContextSession()->QueryApplication());
    InterfacePtr<IDocFileHandler> files(app, IID_IDOCFILEHANDLER);
    return files.get();  // the application keeps it
}

IUndoFacility* OxTestDocument::Undo() const
{
    InterfacePtr<IApplication> app(GetExecutionContextSession()->QueryApplication());
    InterfacePtr<IUndoFacility> undo(app, IID_IUNDOFACILITY);
    return undo.get();
}

UIDRef OxTestDocument::AddPage()
{
    return UIDRef(document.GetDataBase(), HostLayout::NewPage(document.GetDataBase(), spread.GetUID()));
}

UIDRef OxTestDocument::AddItem()
{
    return UIDRef(document.GetDataBase(), HostLayout::NewPageItem(document.GetDataBase(), spread.GetUID()));
}

UIDRef OxTestDocument::AddTextFrame(const std::wstring& text, const PMRect& bounds)
{
    IDataBase* db = document.GetDataBase();
    const UID layer = HostLayout::GetSpreadLayer(db, spread.GetUID(), kInvalidUID);
    return UIDRef(db, HostLayout::NewTextFrame(db, layer, bounds, 1, text));
}

std::string OxTestDocument::BlackBox(const UIDRef& object, uint32_t key) const
{
    InterfacePtr<IBlackBoxData> blackBox(object, IID_IBLACKBOXDATA);
    // The length is asked for first, so the string has exactly the entry's size, zero bytes inside
    // it included.
    std::string bytes(static_cast<size_t>(blackBox->GetDataLength(BlackBoxKey(key))), '\0');
    blackBox->Read(BlackBoxKey(key), bytes.data(), static_cast<int32_t>(bytes.size()));
    return bytes;
}

void OxTestDocument::PutBlackBox(const UIDRef& object, uint32_t key, const std::string& bytes) const
{
    InterfacePtr<IBlackBoxData> blackBox(object, IID_IBLACKBOXDATA);
    object.GetDataBase()->BeginTransaction();
    blackBox->Write(BlackBoxKey(key), bytes.data(), static_cast<int32_t>(bytes.size()));
    object.GetDataBase()->EndTransaction();
}

std::string OxTestDocument::PageData(const UIDRef& pageRef) const
{
    InterfacePtr<ITwPageData> data(pageRef, IID_ITWPAGEDATA);
    std::string bytes(4096, '\0');
    // GetData is told the buffer's 4096 bytes as its limit, and the string is then cut to the
    // length it answers.
    bytes.resize(static_cast<size_t>(data->GetData(bytes.data(), static_cast<int32_t>(bytes.size()))));
    return bytes;
}

// Digits are paired after the spaces are dropped, so "0 a f f" and "0aff" both give the bytes 0A
// and FF. A single digit left at the end gives no byte.
std::string Bytes(const std::string& hex)
{
    std::string digits;
    for (char c : hex) {
        if (c != ' ')
            digits.push_back(c);
    }
    std::string bytes;
    for (size_t i = 0; i + 1 < digits.size(); i += 2)
        bytes.push_back(static_cast<char>(std::stoi(digits.substr(i, 2), nullptr, 16)));
    return bytes;
}

std::string Hex(const std::string& bytes)
{
    static const char kDigits[] = "0123456789abcdef";
    std::string hex;
    // Read as unsigned, since a negative char would index before the digit table: FF must give 15
    // and 15.
    for (unsigned char c : bytes) {
        hex.push_back(kDigits[c >> 4]);
        hex.push_back(kDigits[c & 0xF]);
    }
    return hex;
}

void SelectItems(IDataBase* db, std::initializer_list<UIDRef> items)
{
    ISelectionManager* selection = Utils<ISelectionUtils>()->GetActiveSelection();
    // Only the UIDs are kept, so the items must all belong to db.
    UIDList list(db);
    for (const UIDRef& item : items)
        list.Append(item.GetUID());
    if (list.IsEmpty())
        selection->DeselectAll();
    else
        selection->SelectPageItems(list);
}
