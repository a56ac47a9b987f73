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
#include "IStyles.h"
#include "ITextModel.h"
#include "OxPageItem.h"
#include "TwAttrValues.h"
#include "TwOxColors.h"
#include "TwUCSConv.h"
#include "TwZip.h"

#include <boost/filesystem.hpp>
#include <boost/lexical_cast.hpp>

#include <xercesc/util/PlatformUtils.hpp>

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
