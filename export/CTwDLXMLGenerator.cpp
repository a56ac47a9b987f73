#include "CTwDLXMLGenerator.h"

#include "CvMemBufFormatTarget.h"
#include "ArdoTextModel.h"
#include "DLDocument.h"
#include "DLExportStylesUtil.h"
#include "IArdoTagUtils.h"
#include "IDHyperlink.h"
#include "ITableModel.h"
#include "ITwDLDataTagTextAttr.h"
#include "TwOxHostUtils.h"
#include "DLPageItem.h"
#include "HostUtils.h"
#include "IClipboard.h"
#include "IDocument.h"
#include "IDocumentStructure.h"
#include "ILayout.h"
#include "ILayoutUtils.h"
#include "InterfacePtr.h"
#include "IStyles.h"
#include "ITextModel.h"
#include "ILinks.h"
#include "OxPage.h"
#include "TwDateUtils.h"
#include "OxPageItem.h"
#include "TwAttrValues.h"
#include "TwOxColors.h"
#include "TwUCSConv.h"
#include "TwZip.h"

#include <boost/filesystem.hpp>
#include <boost/lexical_cast.hpp>
#include <boost/uuid/random_generator.hpp>
#include <boost/uuid/uuid_io.hpp>

#include <xercesc/util/PlatformUtils.hpp>

#include <algorithm>
#include <cmath>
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
    const PMRect spreadBounds = GetBoundsInSpread(UIDRef(db, spreads->GetNth(0)));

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

        VisitChildren(element, spread->GetPagesLayerUID(), &CTwDLXMLGenerator::WritePage);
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
            if (docLayer->IsVisible()) {
                VisitChildren(layer, spreadLayerUID, &CTwDLXMLGenerator::WritePageItem);
            } else {
                VisitChildren(layer, spreadLayerUID, &CTwDLXMLGenerator::CollectHiddenFrame);
            }
        }
    }
}

DOMElement* CTwDLXMLGenerator::WritePage(DOMElement* parent, UID page)
{
    const UIDRef ref(fDocument.GetDataBase(), page);
    const PMRect bounds = GetBoundsInSpread(ref);
    Utils<IPageUtils> pageUtils;
    DOMElement* element = Append(parent, L"PAGE");
    Set(element, L"id", Id(page));
    Set(element, L"x", TwRealText(bounds.Left()));
    Set(element, L"y", TwRealText(bounds.Top()));
    Set(element, L"spread", Id(pageUtils ? pageUtils->GetSpreadUID(ref) : kInvalidUID));
    return element;
}

void CTwDLXMLGenerator::VisitChildren(DOMElement* parent, UID item, Writer writer)
{
    auto hierarchy = Query<IHierarchy>(fDocument.GetDataBase(), item);
    if (!hierarchy)
        return;
    for (int32_t i = 0; i < hierarchy->GetChildCount(); ++i) {
        const UID child = hierarchy->GetChildUID(i);
        DOMElement* element = (this->*writer)(parent, child);
        VisitChildren(element, child, writer);
    }
}

DOMElement* CTwDLXMLGenerator::WritePageItem(DOMElement* parent, UID item)
{
    if (parent == nullptr)
        return nullptr;
    const UIDRef ref(fDocument.GetDataBase(), item);
    Utils<IPageItemTypeUtils> types;
    if (!types)
        return nullptr;
    if (types->IsGroup(ref))
        return WriteBox(parent, ref, L"GROUPBOX");
    if (types->IsTextFrame(ref))
        return WriteTextBox(parent, ref);
    if (Query<IGraphicFrameData>(ref.GetDataBase(), item))
        return WriteBox(parent, ref, GetBoxElementName(ref));
    return nullptr;
}

DOMElement* CTwDLXMLGenerator::WriteTextBox(DOMElement* parent, const UIDRef& frame)
{
    IDataBase* db = frame.GetDataBase();
    auto locks = Query<ILockData>(db, frame.GetUID());
    auto frameData = Query<IGraphicFrameData>(db, frame.GetUID());
    const UID textBox = frameData ? frameData->GetTextContentUID() : kInvalidUID;
    auto multi = Query<IMultiColumnTextFrame>(db, textBox);
    if (!locks || !multi || !Query<IHierarchy>(db, textBox))
        return nullptr;
    InterfacePtr<IFrameList> frames(multi->QueryFrameList());
    if (!fWrittenStories.Contains(multi->GetTextModelUID()) || !frames)
        return nullptr;
    AddHidden(frame.GetUID());

    // The text box holding the column at an index of the story's frame list.
    auto boxAt = [&](int32_t index) {
        auto column = Query<IHierarchy>(db, frames->GetNthFrameUID(index));
        return column ? column->GetParentUID() : kInvalidUID;
    };
    const int32_t first = multi->GetFirstFrameIndex();
    const int32_t last = multi->GetLastFrameIndex();
    const UID prev = first > 0 ? boxAt(first - 1) : kInvalidUID;
    const UID next = last >= 0 && last < frames->GetFrameCount() - 1 ? boxAt(last + 1) : kInvalidUID;

    DOMElement* box = fDoc->createElement(TwUCSConv("TEXTBOX").GetText());
    Set(box, L"uuid", DLPageItem(frame).GetUUID());
    Set(box, L"id", Id(textBox));
    Set(box, L"prevbox", Id(prev));
    Set(box, L"nextbox", Id(next));
    WriteIdentity(box, frame, textBox, GetBoundsInSpread(UIDRef(db, textBox)), true);
    WriteTransform(frame, box);
    parent->appendChild(box);
    WriteEntityItem(frame, textBox);
    return box;
}

DOMElement* CTwDLXMLGenerator::WriteBox(DOMElement* parent, const UIDRef& item, const wchar_t* name)
{
    DOMElement* box = fDoc->createElement(TwUCSConv(name).GetText());
    Set(box, L"uuid", DLPageItem(item).GetUUID());
    WriteIdentity(box, item, item.GetUID(), GetBoundsInSpread(item), false);
    const bool group = std::wstring(name) == L"GROUPBOX";
    Utils<IPageItemTypeUtils> types;
    // A frame of placed content: the package shows its preview itself.
    if (!group && types && types->IsGraphicFrame(item) && !types->IsEmptyFrame(item))
        AddHidden(item.GetUID());
    WriteTransform(item, box);
    parent->appendChild(box);
    if (!group)
        WriteEntityItem(item, item.GetUID());
    return box;
}

void CTwDLXMLGenerator::WriteIdentity(DOMElement* box, const UIDRef& item, UID id, const PMRect& bounds,
                                      bool frameLocks)
{
    Utils<IPageUtils> pageUtils;
    auto hierarchy = Query<IHierarchy>(item.GetDataBase(), item.GetUID());
    const UID ownerPage = pageUtils && hierarchy ? pageUtils->GetOwnerPageUID(hierarchy) : kInvalidUID;
    Set(box, L"id", Id(id));
    Set(box, L"height", TwRealText(bounds.Height()));
    Set(box, L"width", TwRealText(bounds.Width()));
    Set(box, L"x", TwRealText(bounds.Left()));
    Set(box, L"y", TwRealText(bounds.Top()));
    Set(box, L"ownerpage", Id(ownerPage));
    Set(box, L"drawingpage", Id(ownerPage));
    if (frameLocks) {
        auto locks = Query<ILockData>(item.GetDataBase(), item.GetUID());
        Set(box, L"InsertLock", Flag(locks && locks->GetInsertLock()));
        Set(box, L"AttributeLock", Flag(locks && locks->GetAttributeLock()));
    }
}

void CTwDLXMLGenerator::WriteTransform(const UIDRef& item, DOMElement* box)
{
    auto transform = Query<ITransform>(item.GetDataBase(), item.GetUID());
    if (!transform)
        return;
    // Scale, skew and rotation of the item's own matrix: the x axis gives
    // the horizontal scale and the rotation, the determinant the vertical
    // scale, the y axis's deviation from the normal the skew.
    const PMMatrix m = transform->GetInnerToParentMatrix();
    const double scaleX = std::hypot(m.A(), m.B());
    const double determinant = m.A() * m.D() - m.B() * m.C();
    const double scaleY = scaleX > 0 ? determinant / scaleX : 0;
    const double skew = scaleX > 0 ? std::atan2(m.A() * m.C() + m.B() * m.D(), determinant) * 180 / M_PI : 0;
    DOMElement* element = Append(box, L"TRANSFORM");
    Set(element, L"ItemScaleX", TwRealText(scaleX));
    Set(element, L"ItemScaleY", TwRealText(scaleY));
    Set(element, L"ItemSkewAngle", TwRealText(skew));
    Set(element, L"ItemRotationAngle", TwRealText(m.GetRotationAngle()));
}

void CTwDLXMLGenerator::WriteEntityItem(const UIDRef& item, UID box)
{
    DOMElement* entities = RootChild(L"ENTITY");
    if (entities == nullptr)
        return;
    const DLPageItem pageItem(item);
    DOMElement* entity = Append(entities, L"EIITEM");
    Set(entity, L"id", Id(box));
    Set(entity, L"ei", TwIntText(pageItem.GetEiId()));
    Set(entity, L"box", Id(box));
    Set(entity, L"automatic", Flag(pageItem.IsEiAutomatic()));
    Set(entity, L"type", TwIntText(pageItem.GetEiType()));
}

void CTwDLXMLGenerator::AddHidden(UID item)
{
    if (!fPdfHiddenItems.Contains(item))
        fPdfHiddenItems.Append(item);
}

DOMElement* CTwDLXMLGenerator::CollectHiddenFrame(DOMElement*, UID item)
{
    if (Query<IGraphicFrameData>(fDocument.GetDataBase(), item))
        AddHidden(item);
    return nullptr;
}

const wchar_t* CTwDLXMLGenerator::GetBoxElementName(const UIDRef& item)
{
    static const wchar_t* const kNames[] = {L"PAGEITEMBOX", L"GRAPHICITEMBOX", L"FRAMEITEMBOX", L"GRAPHICFRAMEITEM"};
    auto frame = Query<IGraphicFrameData>(item.GetDataBase(), item.GetUID());
    const int32_t kind = frame ? static_cast<int32_t>(frame->GetFrameKind()) : -1;
    return kind >= 0 && kind < 4 ? kNames[kind] : L"TEXTBOX";
}

PMRect CTwDLXMLGenerator::GetBoundsInSpread(const UIDRef& item)
{
    auto geometry = Query<IGeometry>(item.GetDataBase(), item.GetUID());
    auto hierarchy = Query<IHierarchy>(item.GetDataBase(), item.GetUID());
    if (!geometry || !hierarchy)
        return PMRect();
    return InnerToSpreadMatrix(geometry).Transform(geometry->GetPathBoundingBox());
}

PMMatrix CTwDLXMLGenerator::GetSpreadMatrix(const UIDRef& item)
{
    auto geometry = Query<IGeometry>(item.GetDataBase(), item.GetUID());
    auto hierarchy = Query<IHierarchy>(item.GetDataBase(), item.GetUID());
    return geometry && hierarchy ? InnerToSpreadMatrix(geometry) : PMMatrix();
}

std::wstring CTwDLXMLGenerator::GetSwatchText(IDataBase* db, UID swatch, std::wstring* gradient) const
{
    if (gradient != nullptr)
        gradient->clear();
    if (db == nullptr || swatch == kInvalidUID)
        return L"#FFFFFF";
    auto swatches = Query<ISwatchList>(db, db->GetRootUID());
    if (swatches && swatch == swatches->GetNoneSwatchUID())
        return L"None";
    // The stand-in host has plain colour swatches only (no gradients).
    if (auto colour = Query<IColorData>(db, swatch))
        return TwColorValuesToName(colour, fDocument);
    return L"#FFFFFF";
}

double CTwDLXMLGenerator::GradientAngle(double gradientAngle, const PMMatrix& itemToSpread)
{
    return TwAddAngles(-itemToSpread.GetRotationAngle(), gradientAngle);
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
    if (!fErrors.empty())
        return fail(fErrors.front().c_str());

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

    // The document's styles; a member whose XML cannot be built stays
    // empty.
    std::vector<unsigned char> characterStyles;
    std::vector<unsigned char> paragraphStyles;
    {
        DLExportStylesUtil styles(fDocument);
        styles.ExportStyles(DLExportStylesUtil::kCharacterStyles, characterStyles);
        styles.ExportStyles(DLExportStylesUtil::kParagraphStyles, paragraphStyles);
    }

    try {
        TwZip zip(packagePath, true);
        bool added = zip.AddBuffer(L"character.xml", characterStyles) &&
                     zip.AddBuffer(L"paragraph.xml", paragraphStyles) && zip.AddBuffer(L"content.xml", content);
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

// ---- Stories ----

namespace {

// Characters written as an instruction of their own (empty data).
struct SpecialChar {
    wchar_t character;
    const wchar_t* target;
};
constexpr SpecialChar kSpecialChars[] = {
    {0x0000, L"TEXTCHARNULL"},     {0x0003, L"BREAKRUNINSTYLE"},   {0x0007, L"INDENTTOHERE"},
    {0x0008, L"RIGHTALIGNEDTAB"},  {0x0018, L"PAGENUMBER"},        {0x0019, L"SECTIONNAME"},
    {0x001A, L"NONROMANSPECIALGLYPH"}, {0x00AD, L"DISCHYPHEN"},    {0x2001, L"FLURSPACE"},
    {0x2002, L"ENSPACE"},          {0x2003, L"EMSPACE"},           {0x2004, L"THIRDSPACE"},
    {0x2005, L"QUARTERSPACE"},     {0x2006, L"SIXTHSPACE"},        {0x2007, L"FIGURESPACE"},
    {0x2008, L"PUNCTUATIONSPACE"}, {0x2009, L"THINSPACE"},         {0x200A, L"HAIRSPACE"},
    {0x200B, L"BREAKSPACE"},       {0xE00B, L"BREAKCOLUMN"},       {0xE00C, L"BREAKPAGE"},
    {0xE00D, L"BREAKFRAME"},       {0xE00E, L"BREAKFRAME"},        {0xE00F, L"BREAKEVENPAGE"},
};
// A paragraph end by the paragraph's start position (others stay text).
constexpr const wchar_t* kParagraphBreaks[] = {nullptr, L"BREAKCOLUMN", L"BREAKPAGE", L"BREAKFRAME", L"BREAKFRAME",
                                               L"BREAKEVENPAGE"};

// ":" in a name would end its field: written as "%3A".
std::wstring EscapeColons(const std::wstring& text)
{
    std::wstring escaped;
    for (wchar_t c : text) {
        if (c == L':')
            escaped += L"%3A";
        else
            escaped += c;
    }
    return escaped;
}

// A new random (version 4) UUID in its 36-character lower-case form.
std::wstring NewUUIDText() { return boost::uuids::to_wstring(boost::uuids::random_generator()()); }

}  // namespace

void CTwDLXMLGenerator::Instruction(DOMElement* element, const wchar_t* target, const std::wstring& data)
{
    element->appendChild(fDoc->createProcessingInstruction(TwUCSConv(target).GetText(), TwUCSConv(data).GetText()));
}

void CTwDLXMLGenerator::Flush(std::wstring& pending, DOMElement* element)
{
    if (pending.empty())
        return;
    WriteTextRun(pending, false, false, element);
    pending.clear();
}

int32_t CTwDLXMLGenerator::DocumentId() const
{
    return fDocument.GetDataBase() != nullptr ? DLDocument(fDocument).GetDocumentId() : 0;
}

void CTwDLXMLGenerator::WriteStories()
{
    IDataBase* db = fDocument.GetDataBase();
    fWrittenStories = UIDList(db);
    fPdfHiddenItems = UIDList(db);
    if (db == nullptr)
        return;
    auto stories = Query<IStoryList>(db, db->GetRootUID());
    for (int32_t i = stories ? stories->Count() : 0; i-- > 0;)
        WriteDocumentStory(UIDRef(db, stories->GetNth(i)));
}

void CTwDLXMLGenerator::WriteDocumentStory(const UIDRef& story)
{
    IDataBase* db = story.GetDataBase();
    auto text = Query<ITextModel>(db, story.GetUID());
    InterfacePtr<IFrameList> frames(text ? text->QueryFrameList() : nullptr);
    if (frames && frames->GetFrameCount() > 0) {
        auto column = Query<IHierarchy>(db, frames->GetNthFrameUID(0));
        const UID textBox = column ? column->GetParentUID() : kInvalidUID;
        auto textBoxHierarchy = Query<IHierarchy>(db, textBox);
        if (!textBoxHierarchy)
            return;
        Utils<ILayerUtils> layers;
        Utils<IPageUtils> pages;
        const UID spreadLayer = layers ? layers->GetSpreadLayerUID(textBoxHierarchy) : kInvalidUID;
        if (spreadLayer == kInvalidUID)
            return;
        const UID page = pages ? pages->GetOwnerPageUID(textBoxHierarchy) : kInvalidUID;
        if (page != kInvalidUID && db->GetClass(page) != kInvalidClass && pages->IsMasterPage(UIDRef(db, page)))
            return;
        auto layer = Query<ISpreadLayer>(db, spreadLayer);
        InterfacePtr<IDocumentLayer> docLayer(layer ? layer->QueryDocLayer() : nullptr);
        if (!layer || (docLayer && !docLayer->IsVisible()))
            return;
    }
    WriteStory(story, static_cast<int32_t>(story.GetUID().Get()));
}

DOMElement* CTwDLXMLGenerator::WriteStory(const UIDRef& story, int32_t id)
{
    DOMElement* content = RootChild(L"CONTENT");
    if (story.GetDataBase() == nullptr || content == nullptr)
        return nullptr;
    DOMElement* element = content;
    if (id != -1) {
        element = Append(content, L"STORY");
        Set(element, L"id", TwUIntToWString(static_cast<uint32_t>(id), "C"));
    }
    auto text = Query<ITextModel>(story.GetDataBase(), story.GetUID());
    if (!text)
        return element;
    const int32_t end = text->GetPrimaryStoryThreadSpan();
    WriteStoryStart(element, text, 0);
    WriteStoryText(element, text, 0, end - 1);
    fWrittenStories.Append(story.GetUID());
    return element;
}

void CTwDLXMLGenerator::WriteStoryText(DOMElement* element, ITextModel* text, int32_t index, int32_t count)
{
    if (count <= 0)
        return;
    InterfacePtr<IArdoTagUtils> tags(TwQuerySessionInterface<IArdoTagUtils>());
    const std::wstring characters = text->CopyRange(index, count);
    std::wstring pending;
    InterfacePtr<ITwDLDataTagTextAttr> lastTag;
    for (int32_t i = 0; i < count && i < static_cast<int32_t>(characters.size()); ++i) {
        const int32_t at = index + i;
        InterfacePtr<ITwDLDataTagTextAttr> tag;
        if (tags) {
            TwRangeData range;
            tag.reset(tags->QueryTagAt(text, at, range));
        }
        fObjectType = tag ? tag->GetObjectType() : 0;
        fObjectId = tag ? tag->GetObjectId() : 0;
        const wchar_t c = characters[static_cast<size_t>(i)];
        switch (c) {
        case 0x0004:  // a footnote's marker: the stand-in host has no footnotes
        case 0x0017:
            break;
        case 0x0016:
            Flush(pending, element);
            WriteTable(element, text, at);
            break;
        case 0xFEFF:
            // The program's insertion point: its attribute is read by the
            // tag utilities, which do not give it yet.
            Flush(pending, element);
            break;
        default:
            // The stand-in host keeps no paragraph start position: break
            // kind 0 (a paragraph end stays in the text).
            WriteSpecialChar(pending, c, element, 0, text, at);
            break;
        }
        lastTag = std::move(tag);
    }
    Flush(pending, element);
    if (lastTag)
        WriteTagMark(element, L"LABELFINISH", lastTag);
}

void CTwDLXMLGenerator::WriteSpecialChar(std::wstring& pending, wchar_t character, DOMElement* element,
                                         int32_t breakKind, ITextModel* text, int32_t index)
{
    const wchar_t* target = nullptr;
    if (character == 0x0D) {
        target = breakKind > 0 && breakKind < 6 ? kParagraphBreaks[breakKind] : nullptr;
    } else if (character == 0xFFFC) {
        Flush(pending, element);
        const UID owned = text->GetOwnedItemAt(index);
        if (owned != kInvalidUID && text && ::GetDataBase(text)->GetClass(owned) == kInlineBoss)
            Instruction(element, L"OBJECTREPLACEMENTCHAR",
                        TwIntText(DocumentId()) + L"_" + TwUIntToWString(static_cast<uint32_t>(owned.Get()), "C"));
        return;
    } else {
        for (const SpecialChar& special : kSpecialChars) {
            if (special.character == character)
                target = special.target;
        }
        if (target == nullptr && ((character < 0x20 && character != 0x09 && character != 0x0A) || character == 0xFEFF))
            target = L"UNKNOWNCHAR";
    }
    if (target == nullptr) {
        pending += character;
        return;
    }
    Flush(pending, element);
    Instruction(element, target, std::wstring());
}

void CTwDLXMLGenerator::WriteTable(DOMElement* element, ITextModel* text, int32_t index)
{
    IDataBase* db = ::GetDataBase(text);
    auto frame = Query<ITableFrame>(db, text->GetOwnedItemAt(index));
    InterfacePtr<ITableModel> table(frame ? frame->QueryModel() : nullptr);
    if (!table)
        return;
    DOMElement* graphic = Append(element, L"TABLEGRAPHIC");
    Set(graphic, L"isinline", L"true");
    const std::wstring preview = L"table_" + NewUUIDText() + L".png";
    Set(graphic, L"preview", preview);
    DLDocument(fDocument).SetTablePreviewInfo(UIDRef(db, ::GetUID(frame)), preview, fObjectId, fObjectType);
    WriteTableContent(element, table);
}

void CTwDLXMLGenerator::WriteTableContent(DOMElement* element, ITableModel* table)
{
    IDataBase* db = ::GetDataBase(table);
    auto textRef = Query<ITableTextModelRef>(db, ::GetUID(table));
    const UID textUID = textRef ? textRef->GetTextModelUID() : kInvalidUID;
    auto text = Query<ITextModel>(db, textUID);
    auto container = Query<ITableTextContainer>(db, ::GetUID(table));
    if (!text || !container)
        return;
    const uint32_t tableUID = static_cast<uint32_t>(::GetUID(table).Get());
    const int32_t header = table->GetHeaderRowCount();
    const int32_t footer = table->GetFooterRowCount();
    Instruction(element, L"TABLE",
                L"on:" + TwUIntToWString(tableUID, "C") + L":" + TwIntText(table->GetTotalRows() - header - footer) +
                    L":" + TwIntText(table->GetTotalCols()) + L":" + TwIntText(header) + L":" + TwIntText(footer));
    // The table and cell formatting is written by the text style, which is
    // not part of the package writer yet: each closes with its marker.
    Instruction(element, L"TATTR", L"off:table");
    ArdoTextModel flowIds(UIDRef(db, textUID));
    bool rowOpen = false;
    int32_t lastRow = -1;
    for (const GridAddress& cell : table->GetCellAnchors()) {
        if (!rowOpen || cell.row > lastRow) {
            if (rowOpen)
                Instruction(element, L"TABLEROW", L"off");
            Instruction(element, L"TABLEROW", L"on:" + TwIntText(cell.row));
            rowOpen = true;
            lastRow = cell.row;
        }
        const GridSpan span = table->GetCellSpan(cell);
        std::wstring data = L"on:" + TwIntText(cell.row) + L":" + TwIntText(cell.col) + L":" + TwIntText(span.rows) +
                            L":" + TwIntText(span.cols);
        const bool textCell = table->GetCellContentKind(cell) == kTextCellContentBoss;
        if (textCell)
            data += L":" + TwIntText(flowIds.GetTextFlowId(tableUID, static_cast<uint32_t>(cell.row),
                                                           static_cast<uint32_t>(cell.col)));
        Instruction(element, L"TABLECELL", data);
        Instruction(element, L"TATTR", L"off:cell");
        int32_t start = 0, end = 0;
        if (textCell && container->GetCellTextRange(cell, start, end))
            WriteStoryText(element, text, start, end - start - 1);
        Instruction(element, L"TABLECELL", L"off");
    }
    if (rowOpen)
        Instruction(element, L"TABLEROW", L"off");
    Instruction(element, L"TABLE", L"off:" + TwUIntToWString(tableUID, "C"));
}

// ---- Marks ----

void CTwDLXMLGenerator::WriteTextRun(const std::wstring& run, bool lineEnd, bool hyphen, DOMElement* element)
{
    if (fDoc == nullptr || element == nullptr)
        return;
    element->appendChild(fDoc->createTextNode(TwUCSConv(run).GetText()));
    if (hyphen)
        Instruction(element, L"HYPHEN", std::wstring());
    if (lineEnd)
        Instruction(element, L"NEWLINE", std::wstring());
}

void CTwDLXMLGenerator::WriteBoxMarks(const UIDRef& textBox, DOMElement* element)
{
    if (fDoc == nullptr || element == nullptr)
        return;
    Instruction(element, L"TEXTINBOX", TwUIntToWString(static_cast<uint32_t>(textBox.GetUID().Get()), "C"));
    IDataBase* db = textBox.GetDataBase();
    for (UID item = textBox.GetUID(); item != kInvalidUID;) {
        if (Query<IGraphicFrameData>(db, item)) {
            Instruction(element, L"TEXTINFRAME", TwUIntToWString(static_cast<uint32_t>(item.Get()), "C"));
            return;
        }
        auto hierarchy = Query<IHierarchy>(db, item);
        item = hierarchy ? hierarchy->GetParentUID() : kInvalidUID;
    }
}

void CTwDLXMLGenerator::WriteStoryStart(DOMElement* story, ITextModel* text, int32_t index)
{
    InterfacePtr<IFrameList> frames(text ? text->QueryFrameList() : nullptr);
    if (!frames || frames->GetFrameCount() == 0)
        return;
    IDataBase* db = ::GetDataBase(text);
    UID column = kInvalidUID;
    for (int32_t i = 0; i < frames->GetFrameCount() && column == kInvalidUID; ++i) {
        const int32_t start = frames->GetTextStart(i);
        if (index >= start && index < start + frames->GetTextSpan(i))
            column = frames->GetNthFrameUID(i);
    }
    if (column == kInvalidUID)
        column = frames->GetNthFrameUID(0);
    auto columnHierarchy = Query<IHierarchy>(db, column);
    const UID textBox = columnHierarchy ? columnHierarchy->GetParentUID() : kInvalidUID;
    WriteBoxMarks(UIDRef(db, textBox), story);
    if (index == 0) {
        auto boxHierarchy = Query<IHierarchy>(db, textBox);
        if (boxHierarchy)
            Set(story, L"uuid", DLPageItem(UIDRef(db, boxHierarchy->GetParentUID())).GetUUID());
    }
}

void CTwDLXMLGenerator::WriteHyperlinkMark(DOMElement* element, std::shared_ptr<IDHyperlink> hyperlink, int32_t kind)
{
    if (fDoc == nullptr || !hyperlink || (kind != 0 && kind != 1))
        return;
    int32_t documentId = 0;
    try {
        documentId = hyperlink->GetDocumentId();
    } catch (const std::exception& e) {
        fErrors.push_back(e.what());
        return;
    }
    const std::wstring link = TwIntText(documentId) + L"_" + Id(hyperlink->GetUID());
    std::wstring data;
    if (kind == 1) {
        data = L"off:" + link;
    } else if (hyperlink->IsURLDestination()) {
        data = L"on:" + link + L":1:" + EscapeColons(hyperlink->GetDestinationURL());
    } else {
        data = L"on:" + link + L":2:" + TwIntText(documentId) + L"_" + Id(hyperlink->GetDestinationUID()) + L":" +
               EscapeColons(hyperlink->GetDestinationName()) + L":" + TwIntText(documentId);
    }
    Instruction(element, L"HYPERLINK", data);
}

void CTwDLXMLGenerator::WriteAnchorMark(int32_t documentId, DOMElement* element,
                                        const std::shared_ptr<IDHyperlinkDestination>& destination)
{
    if (fDoc == nullptr || !destination)
        return;
    Instruction(element, L"ANCHOR",
                TwIntText(documentId) + L"_" + Id(destination->GetUID()) + L":" +
                    EscapeColons(destination->HasReferrer() ? destination->GetLinkedName() : destination->GetName()) +
                    L":" + (destination->HasReferrer() ? L"true" : L"false"));
}

void CTwDLXMLGenerator::WriteTagMark(DOMElement* element, const wchar_t* target, const ITwDLDataTagTextAttr* tag)
{
    if (fDoc == nullptr || tag == nullptr)
        return;
    Instruction(element, target,
                TwIntText(tag->GetObjectId()) + L":0:" + TwIntText(tag->GetTagIndex()) + L":" +
                    TwIntText(tag->GetObjectType()) + L":" + tag->GetName().GetWideString());
}

void CTwDLXMLGenerator::AddListener(Listener* listener)
{
    fListeners.erase(std::remove(fListeners.begin(), fListeners.end(), listener), fListeners.end());
    fListeners.push_back(listener);
}

namespace {

// "file://" and the path of the file linked to the frame's only child;
// empty otherwise.
std::wstring LinkedSource(const UIDRef& item)
{
    auto hierarchy = Query<IHierarchy>(item.GetDataBase(), item.GetUID());
    if (!hierarchy || hierarchy->GetChildCount() != 1)
        return std::wstring();
    Utils<ILinkFileUtils> files;
    IDFile file;
    if (!files || !files->GetFileOfLink(UIDRef(item.GetDataBase(), hierarchy->GetChildUID(0)), file) ||
        file.IsEmpty())
        return std::wstring();
    return L"file://" + file.GrabWString();
}

int32_t ParentNodeId(const DOMElement* parent)
{
    const std::wstring text = TwUCSConv::ToWString(parent->getAttribute(TwUCSConv("nodeid").GetText()));
    try {
        return text.empty() ? 0 : std::stoi(text);
    } catch (const std::exception&) {
        return 0;
    }
}

}  // namespace

DOMElement* CTwDLXMLGenerator::WriteGraphic(const UIDRef& item, DOMElement* parent, int32_t documentId,
                                            int32_t objectType, int32_t objectId, bool inlineFlag)
{
    if (fDoc == nullptr || parent == nullptr)
        return nullptr;
    const std::wstring source = LinkedSource(item);
    DOMElement* graphic = fDoc->createElement(TwUCSConv("GRAPHIC").GetText());
    DLPageItem frame(item);
    std::wstring preview;
    if (frame.IsInFrame()) {
        Set(graphic, L"isinline", L"true");
        preview = frame.GetPreviewName();
        if (preview.rfind(L"inl_", 0) != 0)
            preview = L"inl_" + NewUUIDText() + L".png";
    } else {
        preview = L"prev_" + std::to_wstring(objectId) + L"_" + std::to_wstring(ParentNodeId(parent)) + L".png";
    }
    double pageWidth = 0.0;
    double pageHeight = 0.0;
    OxPage page;
    if (frame.GetPage(page))
        page.GetBoundsSize(pageWidth, pageHeight);
    Set(graphic, L"src", source);
    Set(graphic, L"preview", preview);
    Set(graphic, L"docid", std::to_wstring(documentId));
    Set(graphic, L"boxid", Id(item.GetUID()));
    Set(graphic, L"pagewidth", TwDoubleToString(pageWidth, "C"));
    Set(graphic, L"backgroundcolor", TwColorToName(frame.GetFillColorUID(), fDocument));
    Set(graphic, L"binaryId", std::to_wstring(frame.GetBinaryId()));
    const std::wstring url = frame.GetHyperlinkURL();
    if (!url.empty())
        Set(graphic, L"HYPERLINK", url);
    Set(graphic, L"ismath", frame.IsMath() ? L"true" : L"false");
    if (inlineFlag && parent->getFirstChild() != nullptr)
        parent->insertBefore(graphic, parent->getFirstChild());
    else
        parent->appendChild(graphic);
    frame.SetHasPreview(true);
    frame.SetPreviewName(preview);
    frame.SetTagObjectType(objectType);
    frame.SetTagObjectId(objectId);
    frame.SetPreviewChanged(true);
    for (Listener* listener : fListeners)
        listener->GraphicWritten(item, graphic);
    return graphic;
}

void CTwDLXMLGenerator::WriteTextRange(const UIDRef& story, int32_t start, int32_t end, DOMElement* element,
                                       int32_t objectType, int32_t objectId)
{
    fObjectType = objectType;
    fObjectId = objectId;
    auto text = Query<ITextModel>(story.GetDataBase(), story.GetUID());
    if (!text || fDoc == nullptr || element == nullptr)
        return;
    const int32_t last = std::min(end, text->TotalLength());
    WriteStoryText(element, text.get(), start, last - start);
}
