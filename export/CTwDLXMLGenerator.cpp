#include "CTwDLXMLGenerator.h"

#include "CvMemBufFormatTarget.h"
#include "DLPageItem.h"
#include "HostUtils.h"
#include "IClipboard.h"
#include "IDocument.h"
#include "IDocumentStructure.h"
#include "ILayout.h"
#include "ILayoutUtils.h"
#include "InterfacePtr.h"
#include "TwAttrValues.h"
#include "TwUCSConv.h"
#include "TwZip.h"

#include <boost/filesystem.hpp>
#include <boost/lexical_cast.hpp>

#include <xercesc/util/PlatformUtils.hpp>

#include <cstdio>
#include <locale>
#include <sstream>

XERCES_CPP_NAMESPACE_USE

std::wstring TwUIntToWString(uint32_t value, const char* localeName)
{
    std::wostringstream stream;
    stream.imbue(std::locale(localeName));
    stream << std::fixed << value;
    if (!stream)
        throw boost::bad_lexical_cast(typeid(uint32_t), typeid(std::wstring));
    return stream.str();
}

namespace {

std::wstring Id(UID uid) { return TwUIntToWString(static_cast<uint32_t>(uid.Get()), "C"); }
std::wstring Flag(bool value) { return value ? L"1" : L"0"; }

void Set(DOMElement* element, const wchar_t* name, const std::wstring& value)
{
    element->setAttribute(TwUCSConv(name).GetText(), TwUCSConv(value).GetText());
}

// The layer colour as "#RRGGBB".
std::wstring ColourName(int32_t rgb)
{
    wchar_t text[8];
    std::swprintf(text, 8, L"#%06X", static_cast<unsigned>(rgb) & 0xFFFFFFu);
    return text;
}

template <class T>
InterfacePtr<T> Query(IDataBase* db, UID uid)
{
    return InterfacePtr<T>(db, uid, T::kDefaultIID);
}

// The item's bounds in the coordinates of its spread.
PMRect SpreadBounds(IDataBase* db, UID item)
{
    auto geometry = Query<IGeometry>(db, item);
    if (!geometry)
        return PMRect();
    return InnerToSpreadMatrix(geometry).Transform(geometry->GetPathBoundingBox());
}

}  // namespace

CTwDLXMLGenerator::CTwDLXMLGenerator(DOMDocument* document)
{
    IActiveContext* context = GetActiveContext();
    IPMUnknown* front = context != nullptr ? context->GetContextDocument() : nullptr;
    fDoc = document;
    Init(front != nullptr ? ::GetUIDRef(front) : UIDRef());
}

CTwDLXMLGenerator::CTwDLXMLGenerator(DOMDocument* document, const UIDRef& hostDocument)
{
    fDoc = document;
    Init(hostDocument);
}

void CTwDLXMLGenerator::Init(const UIDRef& hostDocument)
{
    fImpl = DOMImplementationRegistry::getDOMImplementation(TwUCSConv("Core").GetText());
    if (fDoc == nullptr) {
        fDoc = fImpl->createDocument(nullptr, TwUCSConv("CorvelDoc").GetText(), nullptr);
        fOwnsDoc = true;
        DOMElement* root = fDoc->getDocumentElement();
        Set(root, L"version", L"1");
        for (const wchar_t* name : {L"CONTENT", L"LAYOUT", L"INTERACTIVE", L"ENTITY"})
            Append(root, name);
    }
    fDocument = hostDocument;
    fWrittenStories = UIDList(fDocument.GetDataBase());
    fPdfHiddenItems = UIDList(fDocument.GetDataBase());
}

CTwDLXMLGenerator::~CTwDLXMLGenerator()
{
    if (fOwnsDoc)
        fDoc->release();
}

DOMElement* CTwDLXMLGenerator::Append(DOMElement* parent, const wchar_t* name)
{
    DOMElement* element = fDoc->createElement(TwUCSConv(name).GetText());
    parent->appendChild(element);
    return element;
}

DOMElement* CTwDLXMLGenerator::RootChild(const wchar_t* name) const
{
    DOMElement* root = fDoc != nullptr ? fDoc->getDocumentElement() : nullptr;
    if (root == nullptr)
        return nullptr;
    const TwUCSConv wanted(name);
    for (DOMElement* child = root->getFirstElementChild(); child != nullptr; child = child->getNextElementSibling()) {
        if (XMLString::equals(child->getTagName(), wanted.GetText()))
            return child;
    }
    return nullptr;
}

void CTwDLXMLGenerator::WriteStories()
{
    IDataBase* db = fDocument.GetDataBase();
    fWrittenStories = UIDList(db);
    fPdfHiddenItems = UIDList(db);
    if (db == nullptr)
        return;
    auto stories = Query<IStoryList>(db, db->GetRootUID());
    if (!stories)
        return;
    for (int32_t i = 0; i < stories->Count(); ++i)
        fWrittenStories.Append(stories->GetNth(i));
}

void CTwDLXMLGenerator::WriteLayout(const std::wstring& pdfFileName)
{
    IDataBase* db = fDocument.GetDataBase();
    DOMElement* layout = RootChild(L"LAYOUT");
    if (fDoc == nullptr || db == nullptr || layout == nullptr)
        return;
    Set(Append(layout, L"PDFPREVIEW"), L"src", pdfFileName);
    WritePageSetting(layout);
    if (!Query<IStoryList>(db, db->GetRootUID()))
        return;
    // The stand-in host keeps no baseline-grid, text or unit preferences:
    // BASELINEGRID and TEXTOPTIONS are left out as for a missing set.
    WriteSections(layout);
    WriteSpreads(layout);
}

void CTwDLXMLGenerator::WritePageSetting(DOMElement* layout)
{
    IDataBase* db = fDocument.GetDataBase();
    auto setup = Query<IPageSetupPrefs>(db, db->GetRootUID());
    auto spreads = Query<ISpreadList>(db, db->GetRootUID());
    auto pages = Query<IPageList>(db, db->GetRootUID());
    if (!setup || !spreads || !pages || spreads->Count() == 0 || pages->Count() == 0)
        return;
    // Margins and columns are those of the first page, shuffling that of the
    // first spread: the stand-in host keeps them there, not as preferences.
    auto margins = Query<IMargins>(db, pages->GetNth(0));
    auto firstSpread = Query<ISpread>(db, spreads->GetNth(0));
    if (!margins || !firstSpread)
        return;
    PMReal left = 0, top = 0, right = 0, bottom = 0;
    margins->GetMargins(&left, &top, &right, &bottom);
    const PMRect spreadBounds = SpreadBounds(db, spreads->GetNth(0));

    DOMElement* setting = Append(layout, L"PAGESETTING");
    Set(setting, L"width", TwRealText(setup->GetWidth()));
    Set(setting, L"height", TwRealText(setup->GetHeight()));
    Set(setting, L"facingpages", Flag(setup->GetFacingPages()));
    Set(setting, L"columns", L"1");
    Set(setting, L"gutter", TwRealText(0));
    Set(setting, L"topmargin", TwRealText(top));
    Set(setting, L"bottommargin", TwRealText(bottom));
    Set(setting, L"leftmargin", TwRealText(left));
    Set(setting, L"rightmargin", TwRealText(right));
    Set(setting, L"spreadwidth", TwRealText(spreadBounds.Width()));
    Set(setting, L"spreadheight", TwRealText(spreadBounds.Height()));
    Set(setting, L"spreadcount", TwIntText(spreads->Count()));
    Set(setting, L"shuffle", Flag(firstSpread->GetAllowPageShuffle()));
}

void CTwDLXMLGenerator::WriteSections(DOMElement* layout)
{
    IDataBase* db = fDocument.GetDataBase();
    auto sections = Query<ISectionList>(db, db->GetRootUID());
    if (!sections)
        return;
    for (int32_t i = 0; i < sections->GetSectionCount(); ++i) {
        const ISectionList::Section section = sections->GetNthSection(i);
        DOMElement* element = Append(layout, L"SECTION");
        // Sections of the stand-in host are records without UIDs, names or
        // markers: the id is the section's index.
        Set(element, L"id", TwIntText(i));
        Set(element, L"name", L"");
        Set(element, L"marker", L"");
        Set(element, L"startpageid", section.startPage == kInvalidUID ? L"-1" : Id(section.startPage));
        Set(element, L"startpagenumber", TwIntText(section.startNumber));
        Set(element, L"default", Flag(i == 0));
        Set(element, L"continueprev", L"0");
        Set(element, L"pageincprefix", Flag(section.includePrefix));
    }
}

void CTwDLXMLGenerator::WriteSpreads(DOMElement* layout)
{
    IDataBase* db = fDocument.GetDataBase();
    auto spreads = Query<ISpreadList>(db, db->GetRootUID());
    auto layers = Query<ILayerList>(db, db->GetRootUID());
    Utils<ILayerUtils> layerUtils;
    if (!spreads || !layers)
        return;
    const UID activeLayer = layerUtils ? layerUtils->GetActiveLayerUID(db) : layers->GetActiveLayerUID();
    for (int32_t z = 0; z < spreads->Count(); ++z) {
        const UID spreadUID = spreads->GetNth(z);
        auto spread = Query<ISpread>(db, spreadUID);
        if (!spread)
            continue;
        DOMElement* element = Append(layout, L"SPREAD");
        Set(element, L"id", Id(spreadUID));
        Set(element, L"ActiveLayer", Id(activeLayer));
        Set(element, L"zorder", TwIntText(z));

        if (auto pagesLayer = Query<IHierarchy>(db, spread->GetPagesLayerUID())) {
            for (int32_t i = 0; i < pagesLayer->GetChildCount(); ++i)
                WritePage(element, pagesLayer->GetChildUID(i), spreadUID);
        }
        // The stand-in host lists only content layers (its pages layer is
        // no document layer), so every entry gets a spread layer.
        for (int32_t l = 0; l < layers->GetCount(); ++l) {
            const UID docLayerUID = layers->GetNthLayerUID(l);
            const UID spreadLayerUID = spread->GetSpreadLayerUID(docLayerUID, false);
            InterfacePtr<IDocumentLayer> docLayer(layers->QueryLayer(l));
            auto children = Query<IHierarchy>(db, spreadLayerUID);
            if (!docLayer || !children)
                continue;
            DOMElement* layer = Append(element, L"SPREADLAYER");
            Set(layer, L"id", Id(spreadLayerUID));
            Set(layer, L"Name", docLayer->GetName().GetWideString());
            Set(layer, L"Locked", Flag(docLayer->IsLocked()));
            Set(layer, L"IgnoreTextWrap", Flag(docLayer->IgnoresTextWrap()));
            Set(layer, L"PrintableLayer", Flag(docLayer->IsPrintable()));
            // The stand-in host has one guide setting per layer: it gives
            // both guide flags.
            Set(layer, L"GuideLockedLayer", Flag(docLayer->IsLocked()));
            Set(layer, L"GuideVisibleLayer", Flag(docLayer->AreGuidesVisible()));
            Set(layer, L"DocLayer", Id(docLayerUID));
            Set(layer, L"colour", ColourName(docLayer->GetColor()));
            for (int32_t i = 0; i < children->GetChildCount(); ++i) {
                const UID child = children->GetChildUID(i);
                if (docLayer->IsVisible()) {
                    WritePageItem(layer, child);
                } else {
                    CollectHiddenFrame(child);
                }
            }
        }
    }
}

void CTwDLXMLGenerator::WritePage(DOMElement* parent, UID page, UID spread)
{
    IDataBase* db = fDocument.GetDataBase();
    const PMRect bounds = SpreadBounds(db, page);
    DOMElement* element = Append(parent, L"PAGE");
    Set(element, L"id", Id(page));
    Set(element, L"x", TwRealText(bounds.Left()));
    Set(element, L"y", TwRealText(bounds.Top()));
    Set(element, L"spread", Id(spread));
    VisitChildren(element, page);
}

void CTwDLXMLGenerator::VisitChildren(DOMElement* parent, UID item)
{
    auto hierarchy = Query<IHierarchy>(fDocument.GetDataBase(), item);
    if (!hierarchy)
        return;
    for (int32_t i = 0; i < hierarchy->GetChildCount(); ++i)
        WritePageItem(parent, hierarchy->GetChildUID(i));
}

void CTwDLXMLGenerator::WritePageItem(DOMElement* parent, UID item)
{
    IDataBase* db = fDocument.GetDataBase();
    const UIDRef ref(db, item);
    Utils<IPageItemTypeUtils> types;
    Utils<IPageUtils> pageUtils;
    auto frame = Query<IGraphicFrameData>(db, item);
    const bool group = types && types->IsGroup(ref);
    if (!group && !frame) {
        VisitChildren(parent, item);
        return;
    }
    static const wchar_t* const kFrameElements[] = {L"PAGEITEMBOX", L"GRAPHICITEMBOX", L"FRAMEITEMBOX",
                                                    L"GRAPHICFRAMEITEM"};
    const wchar_t* name = L"GROUPBOX";
    if (!group) {
        const int32_t kind = static_cast<int32_t>(frame->GetFrameKind());
        name = kind >= 0 && kind < 4 ? kFrameElements[kind] : L"TEXTBOX";
    }
    const PMRect bounds = SpreadBounds(db, item);
    auto hierarchy = Query<IHierarchy>(db, item);
    const UID ownerPage = pageUtils && hierarchy ? pageUtils->GetOwnerPageUID(hierarchy) : kInvalidUID;
    const DLPageItem pageItem(ref);

    DOMElement* box = Append(parent, name);
    Set(box, L"uuid", pageItem.GetUUID());
    Set(box, L"id", Id(item));
    Set(box, L"height", TwRealText(bounds.Height()));
    Set(box, L"width", TwRealText(bounds.Width()));
    Set(box, L"x", TwRealText(bounds.Left()));
    Set(box, L"y", TwRealText(bounds.Top()));
    Set(box, L"ownerpage", Id(ownerPage));
    Set(box, L"drawingpage", Id(ownerPage));
    if (!group) {
        if (DOMElement* entities = RootChild(L"ENTITY")) {
            DOMElement* entity = Append(entities, L"EIITEM");
            Set(entity, L"id", Id(item));
            Set(entity, L"ei", TwIntText(pageItem.GetEiId()));
            Set(entity, L"box", Id(item));
            Set(entity, L"automatic", Flag(pageItem.IsEiAutomatic()));
            Set(entity, L"type", TwIntText(pageItem.GetEiType()));
        }
    }
    VisitChildren(box, item);
}

void CTwDLXMLGenerator::AddHidden(UID item)
{
    if (!fPdfHiddenItems.Contains(item))
        fPdfHiddenItems.Append(item);
}

void CTwDLXMLGenerator::CollectHiddenFrame(UID item)
{
    IDataBase* db = fDocument.GetDataBase();
    if (Query<IGraphicFrameData>(db, item))
        AddHidden(item);
    auto hierarchy = Query<IHierarchy>(db, item);
    if (!hierarchy)
        return;
    for (int32_t i = 0; i < hierarchy->GetChildCount(); ++i)
        CollectHiddenFrame(hierarchy->GetChildUID(i));
}

bool CTwDLXMLGenerator::WritePackage(const std::wstring& packagePath, const std::wstring& pdfPath, std::string* error)
{
    auto fail = [error](const char* reason) {
        if (error != nullptr)
            *error = reason;
        return false;
    };
    if (fDoc == nullptr)
        return fail("no XML document to write");

    std::vector<uint8_t> content;
    {
        CvMemBufFormatTarget target(1023, XMLPlatformUtils::fgMemoryManager);
        DOMLSSerializer* serializer = fImpl->createLSSerializer();
        DOMLSOutput* output = fImpl->createLSOutput();
        output->setEncoding(TwUCSConv("UTF-8").GetText());
        output->setByteStream(&target);
        const bool written = serializer->write(fDoc, output);
        output->release();
        serializer->release();
        if (!written)
            return fail("the document XML could not be serialised");
        content.assign(target.getRawBuffer(), target.getRawBuffer() + target.getLen());
    }

    try {
        TwZip zip(packagePath, true);
        // No styles writer is part of this package yet: the styles members
        // are written empty, as when their XML cannot be built.
        bool added = zip.AddBuffer(L"character.xml", {}) && zip.AddBuffer(L"paragraph.xml", {}) &&
                     zip.AddBuffer(L"content.xml", content);
        boost::system::error_code ec;
        if (added && !pdfPath.empty() && boost::filesystem::is_regular_file(boost::filesystem::path(pdfPath), ec))
            added = zip.AddFile(pdfPath, L"content.pdf");
        if (!added) {
            zip.Close();
            boost::filesystem::remove(boost::filesystem::path(packagePath), ec);
            return fail("a member could not be added to the package");
        }
        if (!zip.Close())
            return fail("the package could not be written");
    } catch (const std::exception&) {
        return fail("the package file could not be replaced");
    }
    return true;
}
