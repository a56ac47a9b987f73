/*
 * Builds the XML description of a layout document and packs it into a zip with the document's
 * styles and, if there is one, its PDF. WriteStories fills CONTENT with text and processing
 * instructions; WriteLayout fills LAYOUT with spreads, layers and boxes, and boxes other than
 * groups also get an entry under ENTITY. Stories must be written first, because a text frame is
 * written only when its story is in fWrittenStories. Text writers share fStyleText and fStyle for
 * the formatting, and fObjectType and fObjectId for the tag that graphics in the text receive. An
 * error kept in fErrors makes WritePackage refuse to write.
 */
#include "CTwDLXMLGenerator.h"

#include "ArdoTextModel.h"
#include "DLDocument.h"
#include "DLExportStylesUtil.h"
#include "IArdoInsPointDataAttr.h"
#include "IArdoTagUtils.h"
#include "IDHyperlink.h"
#include "ITableModel.h"
#include "ITwDLDataTagTextAttr.h"
#include "TwOxHostUtils.h"
#include "DLPageItem.h"
#include "HostFontManager.h"
#include "HostUtils.h"
#include "IClipboard.h"
#include "IDocument.h"
#include "IDocumentStructure.h"
#include "ILayout.h"
#include "ILayoutUtils.h"
#include "InterfacePtr.h"
#include "IStyles.h"
#include "ITextModel.h"
#include "ITextStoryThread.h"
#include "ILinks.h"
#include "OxPage.h"
#include "TwDateUtils.h"
#include "TwDomBuild.h"
#include "TwDomWriter.h"
#include "OxPageItem.h"
#include "TwAttrValues.h"
#include "TwOxColors.h"
#include "TwDateUtils.h"
#include "TwTextStyle.h"
#include "TwXmlLimits.h"
#include "IImageData.h"
#include "ILinks.h"
#include "OxPage.h"
#include "TwUCSConv.h"
#include "TwZip.h"

#include <boost/filesystem.hpp>
#include <boost/lexical_cast.hpp>
#include <boost/uuid/random_generator.hpp>
#include <boost/uuid/uuid_io.hpp>

#include <xercesc/framework/MemBufInputSource.hpp>
#include <xercesc/parsers/XercesDOMParser.hpp>
#include <xercesc/sax/HandlerBase.hpp>
#include <xercesc/util/PlatformUtils.hpp>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <locale>
#include <optional>
#include <sstream>

XERCES_CPP_NAMESPACE_USE

namespace {

// kInvalidUID gets no special form here. A caller that needs a marker for "no item" tests first,
// as WriteSections does with "-1".
std::wstring Id(UID uid) { return TwUIntToWString(static_cast<uint32_t>(uid.Get()), "C"); }
std::wstring Flag(bool value) { return value ? L"1" : L"0"; }

void Set(DOMElement* element, const wchar_t* name, const std::wstring& value)
{
    TwDomBuild::SetAttribute(element, TwUCSConv(name).GetText(), TwUCSConv(value).GetText());
}

// Numbers go to the attribute as the same text, without a string of their
// own (the layout writes thousands).
void SetReal(DOMElement* element, const wchar_t* name, double value)
{
    char digits[kTwNumberDigits];
    TwRealDigits(value, digits);
    TwDomBuild::SetAttribute(element, TwUCSConv(name).GetText(), TwUCSConv(digits).GetText());
}

void SetInt(DOMElement* element, const wchar_t* name, int32_t value)
{
    char digits[kTwNumberDigits];
    TwIntDigits(value, digits);
    TwDomBuild::SetAttribute(element, TwUCSConv(name).GetText(), TwUCSConv(digits).GetText());
}

// The layer colour as "#RRGGBB".
std::wstring ColourName(int32_t rgb)
{
    // Eight characters hold "#", six digits and the terminator. The mask drops everything above 24
    // bits so that the text always fits: 255 gives "#0000FF" and -1 gives "#FFFFFF".
    wchar_t text[8];
    std::swprintf(text, 8, L"#%06X", static_cast<unsigned>(rgb) & 0xFFFFFFu);
    return text;
}

// Callers pass kInvalidUID on and test the result for empty, which lets a chain of lookups be
// checked once at its end.
template <class T>
InterfacePtr<T> Query(IDataBase* db, UID uid)
{
    return InterfacePtr<T>(db, uid, T::kDefaultIID);
}

}  // namespace

// Without a front document the reference stays empty. The layout and story writers then find no
// database and return without writing.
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

// Shared by both constructors, which must set fDoc before calling it. A document passed in is used
// as it is: it needs its own CONTENT, LAYOUT and ENTITY elements below the root, since the writers
// look these up by name and write nothing into a section they do not find.
void CTwDLXMLGenerator::Init(const UIDRef& hostDocument)
{
    fImpl = DOMImplementationRegistry::getDOMImplementation(TwUCSConv("Core").GetText());
    if (fDoc == nullptr) {
        fDoc = fImpl->createDocument(nullptr, TwUCSConv("CorvelDoc").GetText(), nullptr);
        // Ownership is decided here once. The destructor releases only a document made here; one
        // passed in stays the caller's.
        fOwnsDoc = true;
        DOMElement* root = fDoc->getDocumentElement();
        Set(root, L"version", L"1");
        for (const wchar_t* name : {L"CONTENT", L"LAYOUT", L"INTERACTIVE", L"ENTITY"})
            Append(root, name);
    }
    fDocument = hostDocument;
    fWrittenStories = UIDList(fDocument.GetDataBase());
    fPdfHiddenItems = UIDList(fDocument.GetDataBase());
    if (IDataBase* db = fDocument.GetDataBase())
        fHostDocument.reset(static_cast<IDocument*>(db->Instantiate(db->GetRootUID(), IID_IDOCUMENT)));
    // Made also without a host document, with a null pointer, so that the text writers can use
    // fStyle without testing it.
    fStyle = std::make_unique<TwTextStyle>(fHostDocument.get());
}

CTwDLXMLGenerator::~CTwDLXMLGenerator()
{
    if (fOwnsDoc)
        fDoc->release();
}

// The element is attached at once, so a caller must make its checks before calling. Writers that
// build a box first and attach it later call createElement themselves.
DOMElement* CTwDLXMLGenerator::Append(DOMElement* parent, const wchar_t* name)
{
    DOMElement* element = fDoc->createElement(TwUCSConv(name).GetText());
    TwDomBuild::AppendNew(parent, element);
    return element;
}

// Looks at direct children of the root only, compares names with case, and returns the first
// match. Null stands both for a missing section and for a document without a root.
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
    // A database without a story list still gets the preview and page settings written above; the
    // remaining sections are left out.
    if (!Query<IStoryList>(db, db->GetRootUID()))
        return;
    WriteBaselineGrid(layout);
    WriteTextOptions(layout);
    WriteViews(layout);
    WriteSections(layout);
    // This also fills fPdfHiddenItems, through the text boxes, the frames of placed content and
    // the frames on hidden layers. The list is complete only after this call.
    WriteSpreads(layout);
    WriteFonts(layout);
}

void CTwDLXMLGenerator::WriteBaselineGrid(DOMElement* layout)
{
    IDataBase* db = fDocument.GetDataBase();
    auto grid = Query<IBaselineGridPrefs>(db, db->GetRootUID());
    if (!grid)
        return;
    const BaselineGridPrefs prefs = grid->Get();
    DOMElement* element = Append(layout, L"BASELINEGRID");
    SetReal(element, L"start", prefs.start);
    SetInt(element, L"relativeto", prefs.relativeTo);
    SetReal(element, L"increament", prefs.increment);
}

void CTwDLXMLGenerator::WriteTextOptions(DOMElement* layout)
{
    IDataBase* db = fDocument.GetDataBase();
    auto text = Query<ITextPrefs>(db, db->GetRootUID());
    auto wrap = Query<ITextWrapPrefs>(db, db->GetRootUID());
    // Both preference sets are needed for the element. The units further down are optional:
    // without them the element stays, with "ppi", "huom" and "vuom" missing.
    if (!text || !wrap)
        return;
    const TextPrefs prefs = text->Get();
    const TextWrapPrefs wrapPrefs = wrap->Get();
    DOMElement* element = Append(layout, L"TEXTOPTIONS");
    SetReal(element, L"scsize", prefs.smallCapsSize);
    SetReal(element, L"supersize", prefs.superscriptSize);
    SetReal(element, L"subsize", prefs.subscriptSize);
    SetReal(element, L"subpos", prefs.subscriptPosition);
    SetReal(element, L"superpos", prefs.superscriptPosition);
    Set(element, L"JustifyTextWrap", Flag(wrapPrefs.justifyNextToObject));
    Set(element, L"ZOrderTextWrap", Flag(wrapPrefs.onlyTextBeneath));
    Set(element, L"LeadingTextWrap", Flag(wrapPrefs.skipByLeading));
    auto units = Query<IUnitPrefs>(db, db->GetRootUID());
    if (!units || HostMeasurementUnitCount() == 0)
        return;
    const UnitPrefs unitPrefs = units->Get();
    SetReal(element, L"ppi", unitPrefs.pointsPerInch);
    Set(element, L"huom", HostMeasurementUnitName(unitPrefs.horizontalUnit).GetWideString());
    Set(element, L"vuom", HostMeasurementUnitName(unitPrefs.verticalUnit).GetWideString());
}

void CTwDLXMLGenerator::WriteViews(DOMElement* layout)
{
    IDataBase* db = fDocument.GetDataBase();
    auto grid = Query<IBaselineGridPrefs>(db, db->GetRootUID());
    auto views = Query<IViewPrefs>(db, db->GetRootUID());
    // Without either preference set there is nothing to tell.
    if (!grid || !views)
        return;
    const ViewPrefs prefs = views->Get();
    DOMElement* element = Append(layout, L"VIEWS");
    Set(element, L"baselinegrid", Flag(grid->Get().shown));
    // The preference is compared with 0, so a stored 0 gives "1" and every other value "0".
    Set(element, L"frameedges", Flag(prefs.frameEdges == 0));
    Set(element, L"guide", Flag(prefs.guidesShown));
    Set(element, L"documentgrid", Flag(prefs.documentGridShown));
    Set(element, L"showpdfbackground", L"1");
}

void CTwDLXMLGenerator::WriteFonts(DOMElement* layout)
{
    IDataBase* db = fDocument.GetDataBase();
    auto used = Query<IUsedFontList>(db, db->GetRootUID());
    if (!used || used->GetUsedFontCount() == 0)
        return;
    // Created before the font manager is looked at, so FONTS can be present but empty when there
    // is no manager or no face is found.
    DOMElement* fonts = Append(layout, L"FONTS");
    HostFontManager* manager = HostSessionFontManager();
    // The stand-in host lists the families in use, not their styles: each
    // family gives its regular face.
    for (int32_t i = 0; manager != nullptr && i < used->GetUsedFontCount(); ++i) {
        HostFont* face = manager->QueryFont(used->GetNthUsedFontName(i));
        if (face == nullptr)
            continue;
        DOMElement* font = Append(fonts, L"FONT");
        Set(font, L"fontname", face->GetFamilyName());
        Set(font, L"fontface", face->GetStyleName());
        Set(font, L"fontpsname", face->GetPostScriptName());
        // QueryFont hands over a reference, which is given back once the three names are written.
        // A face that was not found has none to give back and is skipped above.
        face->Release();
    }
}

void CTwDLXMLGenerator::WritePageSetting(DOMElement* layout)
{
    IDataBase* db = fDocument.GetDataBase();
    auto setup = Query<IPageSetupPrefs>(db, db->GetRootUID());
    auto spreads = Query<ISpreadList>(db, db->GetRootUID());
    auto pages = Query<IPageList>(db, db->GetRootUID());
    // Index 0 of both lists is read below, so an empty list must stop here. No PAGESETTING element
    // is written in that case.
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
    SetReal(setting, L"width", setup->GetWidth());
    SetReal(setting, L"height", setup->GetHeight());
    Set(setting, L"facingpages", Flag(setup->GetFacingPages()));
    Set(setting, L"columns", L"1");
    SetReal(setting, L"gutter", 0);
    SetReal(setting, L"topmargin", top);
    SetReal(setting, L"bottommargin", bottom);
    SetReal(setting, L"leftmargin", left);
    SetReal(setting, L"rightmargin", right);
    SetReal(setting, L"spreadwidth", spreadBounds.Width());
    SetReal(setting, L"spreadheight", spreadBounds.Height());
    SetInt(setting, L"spreadcount", spreads->Count());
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
        SetInt(element, L"id", i);
        Set(element, L"name", L"");
        Set(element, L"marker", L"");
        // A section without a start page gets "-1" in place of the number of kInvalidUID.
        Set(element, L"startpageid", section.startPage == kInvalidUID ? L"-1" : Id(section.startPage));
        SetInt(element, L"startpagenumber", section.startNumber);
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
    // One active layer holds for the whole document, so each SPREAD element repeats the same
    // value.
    const UID activeLayer = layerUtils ? layerUtils->GetActiveLayerUID(db) : layers->GetActiveLayerUID();
    // "zorder" is the position in the spread list. A spread that cannot be opened is skipped but
    // still counts, so the numbers can have gaps.
    for (int32_t z = 0; z < spreads->Count(); ++z) {
        const UID spreadUID = spreads->GetNth(z);
        auto spread = Query<ISpread>(db, spreadUID);
        if (!spread)
            continue;
        DOMElement* element = Append(layout, L"SPREAD");
        Set(element, L"id", Id(spreadUID));
        Set(element, L"ActiveLayer", Id(activeLayer));
        SetInt(element, L"zorder", z);

        VisitChildren(element, spread->GetPagesLayerUID(), &CTwDLXMLGenerator::WritePage);
        // The stand-in host lists only content layers (its pages layer is
        // no document layer), so every entry gets a spread layer.
        for (int32_t l = 0; l < layers->GetCount(); ++l) {
            const UID docLayerUID = layers->GetNthLayerUID(l);
            const UID spreadLayerUID = spread->GetSpreadLayerUID(docLayerUID, false);
            InterfacePtr<IDocumentLayer> docLayer(layers->QueryLayer(l));
            auto children = Query<IHierarchy>(db, spreadLayerUID);
            // A document layer with no counterpart on this spread has no hierarchy to open and is
            // left out of the spread.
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
            // A hidden layer keeps its element and attributes, but its items are not written. They
            // are walked all the same, so that CollectHiddenFrame can add its frames to
            // fPdfHiddenItems.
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
    SetReal(element, L"x", bounds.Left());
    SetReal(element, L"y", bounds.Top());
    Set(element, L"spread", Id(pageUtils ? pageUtils->GetSpreadUID(ref) : kInvalidUID));
    return element;
}

// Goes depth first: the writer handles a child, and the element it returns becomes the parent for
// the items below. The walk also continues after a null result, so a writer that can return null
// must accept a null parent. WritePageItem answers null to a null parent, which leaves out
// everything below an item that was not written; CollectHiddenFrame ignores the parent and still
// sees nested frames.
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

// The order of the tests matters. A text frame also carries IGraphicFrameData, so it must be
// recognised before the general frame test, which would write it as a plain box. An item that is
// none of the three gives null, and nothing below it is written either.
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

// Two objects are involved: the frame, and the text box inside it that holds the columns. The
// element's "id", bounds, columns, inset and baseline come from the text box; its "uuid", locks,
// wrap, paths, transform and graphic attributes come from the frame.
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
    // A story that WriteDocumentStory passed over, for example because its first frame is on a
    // hidden layer, is not in the list. Its frames are then left out here, so that no box refers
    // to a story the package does not hold.
    if (!fWrittenStories.Contains(multi->GetTextModelUID()) || !frames)
        return nullptr;
    AddHidden(frame.GetUID());

    // The text box holding the column at an index of the story's frame list.
    auto boxAt = [&](int32_t index) {
        auto column = Query<IHierarchy>(db, frames->GetNthFrameUID(index));
        return column ? column->GetParentUID() : kInvalidUID;
    };
    // These are positions in the list of columns of the whole story. If this box holds columns 2
    // and 3 of six, the previous box is the parent of column 1 and the next one the parent of
    // column 4. The first and last boxes of a chain get kInvalidUID on their open side.
    const int32_t first = multi->GetFirstFrameIndex();
    const int32_t last = multi->GetLastFrameIndex();
    const UID prev = first > 0 ? boxAt(first - 1) : kInvalidUID;
    const UID next = last >= 0 && last < frames->GetFrameCount() - 1 ? boxAt(last + 1) : kInvalidUID;

    DOMElement* box = fDoc->createElement(TwUCSConv("TEXTBOX").GetText());
    Set(box, L"uuid", DLPageItem(frame).GetUUID());
    Set(box, L"id", Id(textBox));
    Set(box, L"prevbox", Id(prev));
    Set(box, L"nextbox", Id(next));
    const UIDRef textBoxRef(db, textBox);
    WriteIdentity(box, frame, textBox, GetBoundsInSpread(textBoxRef), true);
    WriteTextWrap(frame, box, L"TEXTWRAP");
    WriteColumns(textBoxRef, box);
    WriteInset(textBoxRef, box);
    WriteBaseline(textBoxRef, box);
    WriteVerticalAlignment(textBoxRef, box);
    // An anchored text frame: its anchoring is the frame's (the text box
    // inside it is never anchored itself).
    WriteInline(frame, box);
    WritePathGeometry(frame, box);
    WriteTransform(frame, box);
    WriteGraphicsAttr(frame, box);
    parent->appendChild(box);
    // The entity entry carries the same id as the TEXTBOX element, so the two can be matched,
    // while the entity data is read from the frame.
    WriteEntityItem(frame, textBox);
    // Anchored items are added after the box is attached and under the same parent, so they become
    // its later siblings and not its children.
    WriteStoryInlines(parent, frame);
    return box;
}

DOMElement* CTwDLXMLGenerator::WriteBox(DOMElement* parent, const UIDRef& item, const wchar_t* name)
{
    DOMElement* box = fDoc->createElement(TwUCSConv(name).GetText());
    Set(box, L"uuid", DLPageItem(item).GetUUID());
    WriteIdentity(box, item, item.GetUID(), GetBoundsInSpread(item), false);
    // The names are compared as strings, since comparing the two pointers would not compare their
    // text. Groups are neither noted as hidden nor given an entry under ENTITY.
    const bool group = std::wstring(name) == L"GROUPBOX";
    Utils<IPageItemTypeUtils> types;
    // A frame of placed content: the package shows its preview itself.
    if (!group && types && types->IsGraphicFrame(item) && !types->IsEmptyFrame(item))
        AddHidden(item.GetUID());
    WriteTextWrap(item, box, L"TEXTWRAP");
    WritePathGeometry(item, box);
    WriteTransform(item, box);
    WriteGraphicsAttr(item, box);
    WriteInline(item, box);
    parent->appendChild(box);
    if (!group)
        WriteEntityItem(item, item.GetUID());
    return box;
}

// For a text box, "id" and "bounds" belong to the inner text box while "item" is its frame. For
// other boxes all three describe the same item. The owner page is looked up from "item" and
// written to both page attributes.
void CTwDLXMLGenerator::WriteIdentity(DOMElement* box, const UIDRef& item, UID id, const PMRect& bounds,
                                      bool frameLocks)
{
    Utils<IPageUtils> pageUtils;
    auto hierarchy = Query<IHierarchy>(item.GetDataBase(), item.GetUID());
    const UID ownerPage = pageUtils && hierarchy ? pageUtils->GetOwnerPageUID(hierarchy) : kInvalidUID;
    Set(box, L"id", Id(id));
    SetReal(box, L"height", bounds.Height());
    SetReal(box, L"width", bounds.Width());
    SetReal(box, L"x", bounds.Left());
    SetReal(box, L"y", bounds.Top());
    Set(box, L"ownerpage", Id(ownerPage));
    Set(box, L"drawingpage", Id(ownerPage));
    // Lock attributes are written for text boxes only; other boxes carry none.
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
    // With A=0, B=2, C=-3, D=0, a quarter turn with scales 2 and 3, scaleX is 2, the determinant
    // is 0*0 - 2*(-3) = 6, scaleY is 6/2 = 3, and the skew is atan2(0, 6) = 0.
    const double scaleX = std::hypot(m.A(), m.B());
    const double determinant = m.A() * m.D() - m.B() * m.C();
    // A matrix that collapses the x axis has scaleX 0. Both derived values then become 0, which
    // avoids the division.
    const double scaleY = scaleX > 0 ? determinant / scaleX : 0;
    const double skew = scaleX > 0 ? std::atan2(m.A() * m.C() + m.B() * m.D(), determinant) * 180 / M_PI : 0;
    DOMElement* element = Append(box, L"TRANSFORM");
    SetReal(element, L"ItemScaleX", scaleX);
    SetReal(element, L"ItemScaleY", scaleY);
    SetReal(element, L"ItemSkewAngle", skew);
    SetReal(element, L"ItemRotationAngle", m.GetRotationAngle());
}

void CTwDLXMLGenerator::WriteColumns(const UIDRef& textBox, DOMElement* box)
{
    IDataBase* db = textBox.GetDataBase();
    auto sizer = Query<ITextColumnSizer>(db, textBox.GetUID());
    auto columns = Query<IHierarchy>(db, textBox.GetUID());
    // The width below is taken from the first column, so a text box without columns gets no
    // COLUMNS element.
    if (!sizer || !columns || columns->GetChildCount() == 0)
        return;
    auto first = Query<IGeometry>(db, columns->GetChildUID(0));
    DOMElement* element = Append(box, L"COLUMNS");
    // The stand-in host keeps no column mode: the number of columns is
    // never fixed.
    Set(element, L"fixed", L"0");
    SetInt(element, L"number", sizer->GetNumberOfColumns());
    SetReal(element, L"gutter", sizer->GetGutter());
    SetReal(element, L"width", first ? first->GetPathBoundingBox().Width() : PMReal(0));
}

namespace {

// Shared by the three writers below. An empty result makes each of them leave out its element, so
// a box without options has no INSET, BASELINE or VALIGNMENT.
std::optional<TextFrameOptions> FrameOptions(const UIDRef& textBox)
{
    auto options = Query<ITextFrameOptions>(textBox.GetDataBase(), textBox.GetUID());
    return options ? std::optional<TextFrameOptions>(options->Get()) : std::nullopt;
}

}  // namespace

void CTwDLXMLGenerator::WriteInset(const UIDRef& textBox, DOMElement* box)
{
    const std::optional<TextFrameOptions> o = FrameOptions(textBox);
    if (!o)
        return;
    DOMElement* element = Append(box, L"INSET");
    SetReal(element, L"bottominset", o->insetBottom);
    SetReal(element, L"leftinset", o->insetLeft);
    SetReal(element, L"rightinset", o->insetRight);
    SetReal(element, L"topinset", o->insetTop);
}

void CTwDLXMLGenerator::WriteBaseline(const UIDRef& textBox, DOMElement* box)
{
    const std::optional<TextFrameOptions> o = FrameOptions(textBox);
    if (!o)
        return;
    DOMElement* element = Append(box, L"BASELINE");
    SetInt(element, L"offset", o->firstBaseline);
    SetReal(element, L"minimum", o->firstBaselineMinimum);
    SetReal(element, L"start", o->gridStart);
    SetInt(element, L"relativeto", o->gridRelativeTo);
    SetReal(element, L"increament", o->gridIncrement);
    Set(element, L"use", Flag(o->useBaselineGrid));
}

void CTwDLXMLGenerator::WriteVerticalAlignment(const UIDRef& textBox, DOMElement* box)
{
    const std::optional<TextFrameOptions> o = FrameOptions(textBox);
    if (!o)
        return;
    static const wchar_t* const kAlignments[] = {L"top", L"center", L"bottom", L"justify"};
    DOMElement* element = Append(box, L"VALIGNMENT");
    SetReal(element, L"paraspacing", o->paragraphSpacingLimit);
    const int32_t v = o->verticalJustification;
    // Values 1 to 3 pick from the table. 0 and everything outside the range give "top", so an
    // unknown value cannot read past the table.
    Set(element, L"valign", v > 0 && v < 4 ? kAlignments[v] : kAlignments[0]);
}

void CTwDLXMLGenerator::WriteInline(const UIDRef& item, DOMElement* box)
{
    IDataBase* db = item.GetDataBase();
    Utils<IPageItemTypeUtils> types;
    if (!types || !types->IsAnchored(item))
        return;
    auto hierarchy = Query<IHierarchy>(db, item.GetUID());
    // The anchor data hangs on the inline object, which is the direct parent of the anchored item,
    // and not on the item itself.
    const UID inlineObject = hierarchy ? hierarchy->GetParentUID() : kInvalidUID;
    auto anchored = Query<IAnchoredObjectData>(db, inlineObject);
    auto settings = Query<IAnchorSettings>(db, inlineObject);
    auto owned = Query<IOwnedItem>(db, inlineObject);
    auto column = Query<IAnchorColumn>(db, inlineObject);
    auto columnHierarchy = Query<IHierarchy>(db, column ? column->GetAnchorColumnUID() : kInvalidUID);
    // INLINE is written whole or not at all. An item whose inline object names no column that can
    // be opened gets none.
    if (!anchored || !settings || !owned || !columnHierarchy)
        return;
    const AnchorSettings a = settings->Get();
    const PMPoint offset = anchored->GetOffset();
    DOMElement* element = Append(box, L"INLINE");
    SetInt(element, L"position", anchored->GetPosition());
    SetReal(element, L"xoffset", offset.X());
    SetReal(element, L"yoffset", offset.Y());
    SetReal(element, L"yabove", a.spaceAbove);
    SetInt(element, L"spine", a.relativeToSpine ? 1 : 0);
    SetInt(element, L"typehor", a.horizontalReference);
    SetInt(element, L"typever", a.verticalReference);
    SetInt(element, L"objhor", a.objectHorizontal);
    SetInt(element, L"objver", a.objectVertical);
    SetInt(element, L"pthor", a.anchorHorizontal);
    SetInt(element, L"ptver", a.anchorVertical);
    SetInt(element, L"pin", a.keepWithinColumn ? 1 : 0);
    SetInt(element, L"lock", a.lockPosition ? 1 : 0);
    // The parent of the anchor column is the text box that holds it, so "owner" has the same form
    // as the "id" of a TEXTBOX element.
    Set(element, L"owner", Id(columnHierarchy->GetParentUID()));
    SetInt(element, L"textindex", owned->GetTextIndex());
}

void CTwDLXMLGenerator::WritePathGeometry(const UIDRef& item, DOMElement* box)
{
    auto paths = Query<IPathGeometry>(item.GetDataBase(), item.GetUID());
    if (!paths || !Query<IGeometry>(item.GetDataBase(), item.GetUID()))
        return;
    WritePaths(box, item, item, paths->GetPaths());
}

namespace {

// A path point's names by the host's anchor and segment kinds.
constexpr const wchar_t* kPathTypes[] = {L"point",     L"line",  L"square", L"rectangle",   L"circle",
                                         L"oval",      L"poly",  L"path",   L"compoundpath"};
constexpr const wchar_t* kPointTypes[] = {L"CS", L"CK", L"L"};
constexpr const wchar_t* kSegmentTypes[] = {L"line", L"curve", L"nosegment"};

// The position in a table is the host's numeric kind, so entries must keep their order. The
// table's length comes from its type, which keeps the bounds test right when an entry is added.
template <size_t N>
const wchar_t* NameOf(const wchar_t* const (&names)[N], int32_t value, const wchar_t* other)
{
    return value >= 0 && static_cast<size_t>(value) < N ? names[value] : other;
}

}  // namespace

void CTwDLXMLGenerator::WritePaths(DOMElement* parent, const UIDRef& owner, const UIDRef& item,
                                   const std::vector<HostPath>& paths)
{
    // Two references are needed because they can differ. The points are in the coordinates of
    // "owner", whose matrix brings them to the spread, while the centre is that of "item". For the
    // wrap contour of placed content, "owner" is the content and "item" its frame.
    const PMMatrix toSpread = GetSpreadMatrix(owner);
    const PMRect bounds = GetBoundsInSpread(item);
    const PMPoint centre((bounds.Left() + bounds.Right()) / 2, (bounds.Top() + bounds.Bottom()) / 2);
    // Each point as the centre minus the point on the spread.
    auto point = [&](DOMElement* element, const PathPoint& p) {
        Set(element, L"type", NameOf(kPointTypes, p.type, L""));
        // Names and points are matched by position: left direction point, right direction point,
        // anchor. Changing one array without the other would swap coordinates.
        const wchar_t* const names[3][2] = {{L"ldx", L"ldy"}, {L"rdx", L"rdy"}, {L"adx", L"ady"}};
        const PMPoint points[3] = {p.left, p.right, p.anchor};
        for (int i = 0; i < 3; ++i) {
            const PMPoint mapped = toSpread.Transform(points[i]);
            // The difference is centre minus point: with the centre at (100, 50) and the point at
            // (80, 60), the attributes get 20 and -10.
            SetReal(element, names[i][0], centre.X() - mapped.X());
            SetReal(element, names[i][1], centre.Y() - mapped.Y());
        }
    };
    DOMElement* geometry = Append(parent, L"PATHGEOMETRY");
    Set(geometry, L"type", NameOf(kPathTypes, HostClassifyPaths(paths), L"unknown"));
    for (const HostPath& path : paths) {
        DOMElement* element = Append(geometry, L"PATH");
        SetInt(element, L"points", static_cast<int32_t>(path.points.size()));
        Set(element, L"isclosed", Flag(path.closed));
        for (const PathPoint& p : path.points)
            point(Append(element, L"PATHPOINT"), p);
        // The same path is told a second time, by segment: each PATHSEGMENTS element holds the
        // points of one segment, so a point shared by two segments can appear in both.
        for (int32_t s = 0; s < HostPathSegmentCount(path); ++s) {
            DOMElement* segment = Append(element, L"PATHSEGMENTS");
            Set(segment, L"type", NameOf(kSegmentTypes, HostPathSegmentKind(path, s), L""));
            for (const PathPoint& p : HostPathSegmentPoints(path, s))
                point(Append(segment, L"PATHSEGMENT"), p);
        }
    }
}

// The result is the item or its only child. An empty reference stands for no link, for a link held
// elsewhere and for an item with several children, and WrapSource recognises it by its missing
// database.
UIDRef CTwDLXMLGenerator::GetGraphicFrameData(const UIDRef& item)
{
    Utils<ILinkFileUtils> links;
    if (!links || item.GetDataBase() == nullptr)
        return UIDRef();
    // The host answers the item itself or its first child, whichever holds
    // the link.
    const UID holder = links->GetLinkOfItem(item);
    if (holder == item.GetUID())
        return item;
    auto hierarchy = Query<IHierarchy>(item.GetDataBase(), item.GetUID());
    if (holder != kInvalidUID && hierarchy && hierarchy->GetChildCount() == 1 && hierarchy->GetChildUID(0) == holder)
        return UIDRef(item.GetDataBase(), holder);
    return UIDRef();
}

namespace {

// The item whose text wrap counts: the placed content of a frame of placed
// content (when it carries the link), else the item.
UIDRef WrapSource(const UIDRef& item)
{
    Utils<IPageItemTypeUtils> types;
    if (Query<IGraphicFrameData>(item.GetDataBase(), item.GetUID()) && types && types->IsGraphicFrame(item) &&
        !types->IsEmptyFrame(item)) {
        const UIDRef content = CTwDLXMLGenerator::GetGraphicFrameData(item);
        if (content.GetDataBase() != nullptr)
            return content;
    }
    return item;
}

}  // namespace

void CTwDLXMLGenerator::WriteTextWrap(const UIDRef& item, DOMElement* parent, const wchar_t* name)
{
    IDataBase* db = item.GetDataBase();
    const UIDRef source = WrapSource(item);
    auto wrap = Query<ITextWrapData>(db, source.GetUID());
    if (!wrap || parent == nullptr)
        return;
    const TextWrapSettings settings = wrap->Get();
    DOMElement* element = fDoc->createElement(TwUCSConv(name).GetText());
    // The "ignore" flag belongs to the text box inside the frame and not to the wrap source, so it
    // is read from "item". Items without frame data, such as groups without it, get no "ignore"
    // attribute.
    if (auto frame = Query<IGraphicFrameData>(db, item.GetUID())) {
        auto options = Query<ITextFrameOptions>(db, frame->GetTextContentUID());
        Set(element, L"ignore", Flag(options && options->Get().ignoreTextWrap));
    }
    SetInt(element, L"type", settings.mode);
    SetReal(element, L"topoffset", settings.top);
    SetReal(element, L"bottomoffset", settings.bottom);
    SetReal(element, L"leftoffset", settings.left);
    SetReal(element, L"rightoffset", settings.right);
    SetInt(element, L"side", settings.side);
    Set(element, L"invert", Flag(settings.invert));
    parent->appendChild(element);
    // Done after the attributes, with the original item and not the source, because the contour is
    // measured from the centre of the frame.
    WriteTextWrapPath(element, item);
}

void CTwDLXMLGenerator::WriteTextWrapPath(DOMElement* wrap, const UIDRef& item)
{
    const UIDRef source = WrapSource(item);
    auto data = Query<ITextWrapData>(source.GetDataBase(), source.GetUID());
    if (!data || wrap == nullptr)
        return;
    // An empty contour writes nothing, so the wrap element then has no PATHGEOMETRY child.
    const std::vector<HostPath> contour = data->Get().contour;
    if (!contour.empty())
        WritePaths(wrap, source, item, contour);
}

namespace {

// Graphic attribute values as the writer reads them: a value of another
// kind is a failed read.
template <class T>
bool ReadAttr(const UIDRef& item, ClassID attribute, T& out)
{
    // "out" is changed only on success. Callers that ignore the result therefore keep the value
    // they started with.
    GraphicAttrValue value;
    if (!HostGetGraphicAttribute(item, attribute, value) || !std::holds_alternative<T>(value))
        return false;
    out = std::get<T>(value);
    return true;
}

// A feather value: a value of the wrong kind counts as 0.
PMReal RealAttr(const UIDRef& item, ClassID attribute)
{
    PMReal real = 0;
    return ReadAttr(item, attribute, real) ? real : 0;
}

}  // namespace

void CTwDLXMLGenerator::WriteGraphicsAttr(const UIDRef& item, DOMElement* box)
{
    using namespace HostGraphicAttr;
    IDataBase* db = item.GetDataBase();
    // fDocument is tested as well because GetSwatchText passes it on when it turns a colour into
    // text.
    if (!Query<IGraphicAttributes>(db, item.GetUID()) || fDocument.GetDataBase() == nullptr)
        return;
    // strokeProbe is read only to see that the read succeeds. The stroke swatch that is used is
    // strokeSwatch, read near the end of the chain.
    UID strokeProbe, gapSwatch, strokeSwatch, fillSwatch;
    PMReal weight = 0, strokeTint = 0, fillTint = 0, miter = 0, cornerSize = 0, gapTint = 0;
    int32_t alignment = 0, cap = 0, join = 0, cornerEffect = 0, lineEnd = 0, lineStart = 0, lineType = 0;
    bool gapOverprint = false;
    // In the host's order; any failed read leaves the element out.
    const bool read = ReadAttr(item, kStrokeSwatch, strokeProbe) && ReadAttr(item, kStrokeWeight, weight) &&
                      ReadAttr(item, kStrokeTint, strokeTint) && ReadAttr(item, kStrokeAlignment, alignment) &&
                      ReadAttr(item, kFillTint, fillTint) && ReadAttr(item, kEndCap, cap) &&
                      ReadAttr(item, kMiterLimit, miter) && ReadAttr(item, kJoin, join) &&
                      ReadAttr(item, kCornerSize, cornerSize) && ReadAttr(item, kGapTint, gapTint) &&
                      ReadAttr(item, kGapOverprint, gapOverprint) && ReadAttr(item, kCornerEffect, cornerEffect) &&
                      ReadAttr(item, kLineEnd, lineEnd) && ReadAttr(item, kLineStart, lineStart) &&
                      ReadAttr(item, kStrokeType, lineType) && ReadAttr(item, kGapSwatch, gapSwatch) &&
                      ReadAttr(item, kStrokeSwatch, strokeSwatch) && ReadAttr(item, kFillSwatch, fillSwatch);
    if (!read)
        return;
    // A gradient swatch gives the colour "None" and puts its list of stops in the second string. A
    // plain colour leaves the second string empty.
    std::wstring strokeGradient, gapGradient, fillGradient;
    const std::wstring strokeColour = GetColourText(db, strokeSwatch, &strokeGradient);
    const std::wstring gapColour = GetColourText(db, gapSwatch, &gapGradient);
    const std::wstring fillColour = GetColourText(db, fillSwatch, &fillGradient);

    // The gradient geometry of a gradient fill or stroke, on the spread.
    const PMMatrix toSpread = GetSpreadMatrix(item);
    // These defaults are what a fill or stroke without a gradient writes.
    struct Gradient {
        std::wstring angle = L"0", length = L"0", centre = L"0:0", radius = L"0";
    };
    auto gradientOf = [&](UID swatch, ClassID angleId, ClassID lengthId, ClassID centreId, ClassID radiusId,
                          Gradient& out) {
        // Nothing to read counts as success, so a plain colour does not make the item lose its
        // GRAPHICSATTR element.
        if (db->GetClass(swatch) != kGradientBoss)
            return true;
        auto data = Query<IGradientData>(db, swatch);
        PMReal angle = 0, length = 0, radius = 0;
        PMPoint centre;
        if (!data || !ReadAttr(item, angleId, angle) || !ReadAttr(item, lengthId, length) ||
            !ReadAttr(item, centreId, centre))
            return false;
        // Type 2 is treated as radial. Only then is the radius required; otherwise "0" is written
        // for it.
        const bool radial = data->Get().type == 2;
        if (radial && !ReadAttr(item, radiusId, radius))
            return false;
        const PMPoint mapped = toSpread.Transform(centre);
        out.angle = TwRealText(GradientAngle(angle, toSpread));
        out.length = TwRealText(length);
        out.centre = TwRealText(mapped.X()) + L":" + TwRealText(mapped.Y());
        out.radius = radial ? TwRealText(radius) : L"0";
        return true;
    };
    Gradient fill, stroke;
    if (!gradientOf(fillSwatch, kFillGradientAngle, kFillGradientLength, kFillGradientCenter, kFillGradientRadius,
                    fill) ||
        !gradientOf(strokeSwatch, kStrokeGradientAngle, kStrokeGradientLength, kStrokeGradientCenter,
                    kStrokeGradientRadius, stroke))
        return;

    // Appended only now that all reads have succeeded, so a failed read leaves no half-filled
    // element in the box.
    DOMElement* element = Append(box, L"GRAPHICSATTR");
    const std::pair<const wchar_t*, std::wstring> values[] = {
        {L"StrokeWeight", TwRealText(weight)},
        {L"StrokeColour", strokeColour},
        {L"StrokeColourGradient", strokeGradient},
        {L"StrokeAlignment", TwIntText(alignment)},
        {L"StrokeTint", TwRealText(strokeTint)},
        {L"StrokeCap", TwIntText(cap)},
        {L"StrokeMiterLimit", TwRealText(miter)},
        {L"StrokeJoin", TwIntText(join)},
        {L"StrokeLineType", TwIntText(lineType)},
        {L"StrokeLineStart", TwIntText(lineStart)},
        {L"StrokeLineEnd", TwIntText(lineEnd)},
        {L"StrokeGapColour", gapColour},
        {L"StrokeGapColourGradient", gapGradient},
        {L"StrokeGapTint", TwRealText(gapTint)},
        {L"StrokeGapOverprint", Flag(gapOverprint)},
        {L"CornerEffect", TwIntText(cornerEffect)},
        {L"CornerSize", TwRealText(cornerSize)},
        {L"FillColour", fillColour},
        {L"FillColourGradient", fillGradient},
        {L"FillTint", TwRealText(fillTint)},
        {L"FillColourNone", Flag(fillColour != L"None")},
        {L"StrokeColourNone", Flag(strokeColour != L"None")},
        {L"GradientAngle", fill.angle},
        {L"GradientStrokeAngle", stroke.angle},
        {L"GradientLength", fill.length},
        {L"GradientStrokeLength", stroke.length},
        {L"GradientGradCenter", fill.centre},
        {L"GradientStrokeGradCenter", stroke.centre},
        {L"GradientStrokeRadius", stroke.radius},
        {L"GradientRadius", fill.radius},
        {L"GradientFeatherEffect", GetFeatherText(item, toSpread)},
    };
    for (const auto& [name, value] : values)
        Set(element, name, value);
}

std::wstring CTwDLXMLGenerator::GetFeatherText(const UIDRef& item, const PMMatrix& itemToSpread)
{
    using namespace HostGraphicAttr;
    bool on = false;
    // A feather that is off, or whose switch cannot be read, gives an empty attribute. Past this
    // point a failed read no longer stops the text: numbers count as 0 and the type as -1, which
    // keeps the number of fields fixed.
    if (!ReadAttr(item, kFeatherOn, on) || !on)
        return std::wstring();
    PMPoint centre;
    ReadAttr(item, kFeatherCenter, centre);
    const PMPoint mapped = itemToSpread.Transform(centre);
    int32_t type = -1;
    if (!ReadAttr(item, kFeatherType, type))
        type = -1;
    // Fields are separated by ":" in a fixed order: angle, length, centre x, centre y, highlight
    // angle, highlight length, opacity, type, then four values per stop. Counted from 0, stop n
    // begins at field 8 + 4n, so two stops give 16 fields.
    std::wstring text = TwRealText(GradientAngle(RealAttr(item, kFeatherAngle), itemToSpread));
    text += L":" + TwRealText(RealAttr(item, kFeatherLength));
    text += L":" + TwRealText(mapped.X()) + L":" + TwRealText(mapped.Y());
    for (ClassID attribute : {kFeatherHiliteAngle, kFeatherHiliteLength, kFeatherOpacity})
        text += L":" + TwRealText(RealAttr(item, attribute));
    text += L":" + TwIntText(type);
    std::vector<FeatherStop> ramp;
    ReadAttr(item, kFeatherRamp, ramp);
    for (const FeatherStop& stop : ramp) {
        for (PMReal value : {stop.location, stop.midpoint, stop.opacity, stop.density})
            text += L":" + TwRealText(value);
    }
    return text;
}

// The entries form one flat list under ENTITY, whatever the nesting of the boxes in the layout.
// The caller gives the id its box element carries, which for text is not the id of "item".
void CTwDLXMLGenerator::WriteEntityItem(const UIDRef& item, UID box)
{
    DOMElement* entities = RootChild(L"ENTITY");
    if (entities == nullptr)
        return;
    const DLPageItem pageItem(item);
    DOMElement* entity = Append(entities, L"EIITEM");
    Set(entity, L"id", Id(box));
    SetInt(entity, L"ei", pageItem.GetEiId());
    Set(entity, L"box", Id(box));
    Set(entity, L"automatic", Flag(pageItem.IsEiAutomatic()));
    SetInt(entity, L"type", pageItem.GetEiType());
}

// Keeps the list free of duplicates, so callers may report an item more than once.
void CTwDLXMLGenerator::AddHidden(UID item)
{
    if (!fPdfHiddenItems.Contains(item))
        fPdfHiddenItems.Append(item);
}

// Has the signature of a VisitChildren writer but uses only the item. Returning null does no harm,
// as the next level ignores its parent too.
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
    // The table is indexed by the host's frame kind, so its order must follow those values. An
    // item without frame data has kind -1 and falls back to "TEXTBOX".
    return kind >= 0 && kind < 4 ? kNames[kind] : L"TEXTBOX";
}

// The path's bounding box, taken in the item's own coordinates, is carried over to the spread. For
// a turned item this is the upright box on the spread, not the item's own width and height.
// Without geometry or hierarchy a default rectangle is returned.
PMRect CTwDLXMLGenerator::GetBoundsInSpread(const UIDRef& item)
{
    auto geometry = Query<IGeometry>(item.GetDataBase(), item.GetUID());
    auto hierarchy = Query<IHierarchy>(item.GetDataBase(), item.GetUID());
    if (!geometry || !hierarchy)
        return PMRect();
    return InnerToSpreadMatrix(geometry).Transform(geometry->GetPathBoundingBox());
}

// Used for points and angles where GetBoundsInSpread serves rectangles. The conditions are the
// same, with a default matrix when one of the interfaces is missing.
PMMatrix CTwDLXMLGenerator::GetSpreadMatrix(const UIDRef& item)
{
    auto geometry = Query<IGeometry>(item.GetDataBase(), item.GetUID());
    auto hierarchy = Query<IHierarchy>(item.GetDataBase(), item.GetUID());
    return geometry && hierarchy ? InnerToSpreadMatrix(geometry) : PMMatrix();
}

std::wstring CTwDLXMLGenerator::GetSwatchText(IDataBase* db, UID swatch, std::wstring* gradient) const
{
    // Cleared before the first return, so a caller that passes the same string again does not see
    // the gradient of an earlier swatch.
    if (gradient != nullptr)
        gradient->clear();
    if (db == nullptr || swatch == kInvalidUID)
        return L"#FFFFFF";
    auto swatches = Query<ISwatchList>(db, db->GetRootUID());
    // Tested before the colour and gradient data, so the None swatch gives "None" whatever data it
    // carries.
    if (swatches && swatch == swatches->GetNoneSwatchUID())
        return L"None";
    if (auto colour = Query<IColorData>(db, swatch))
        return TwColorValuesToName(colour, fDocument);
    if (auto data = Query<IGradientData>(db, swatch)) {
        // The text is the type, then location, midpoint, opacity and colour for each stop, so a
        // gradient with two stops has 1 + 2 * 4 = 9 fields separated by ":".
        const GradientSettings ramp = data->Get();
        std::wstring text = TwIntText(ramp.type);
        for (const GradientStop& stop : ramp.stops) {
            text += L":" + TwRealText(stop.location) + L":" + TwRealText(stop.midpoint) + L":" +
                    TwRealText(stop.opacity);
            // A stop of another gradient (there are none in a sound
            // document) is not followed further.
            const std::wstring colour = db->GetClass(stop.colour) == kGradientBoss
                                            ? std::wstring(L"#FFFFFF")
                                            : GetColourText(db, stop.colour, nullptr);
            text += L":" + colour;
        }
        if (gradient != nullptr)
            *gradient = text;
        // The returned colour is "None" for a gradient too; a caller that needs to tell the two
        // apart must pass "gradient" and see whether it was filled.
        return L"None";
    }
    return L"#FFFFFF";
}

std::wstring CTwDLXMLGenerator::GetColourText(IDataBase* db, UID colour, std::wstring* gradient) const
{
    if (gradient != nullptr)
        gradient->clear();
    // An id whose object no longer exists has the class kInvalidClass and gives white, like an
    // invalid id.
    if (db == nullptr || colour == kInvalidUID || db->GetClass(colour) == kInvalidClass)
        return L"#FFFFFF";
    // Through the colour's swatch when it has one; the stand-in host's
    // colours are their swatches, so both ways end in the same text.
    auto name = Query<ISwatchName>(db, colour);
    auto swatches = Query<ISwatchList>(db, db->GetRootUID());
    const UID swatch = name && swatches ? swatches->FindSwatch(name->GetSwatchName()).GetUID() : kInvalidUID;
    // When no swatch of that name is found, the colour's own id is used. GetSwatchText calls back
    // here for the stops of a gradient, and its test for gradient stops ends that recursion.
    return GetSwatchText(db, swatch != kInvalidUID ? swatch : colour, gradient);
}

// The item's rotation is negated before it is added: with a rotation of 30 and a gradient angle of
// 45, the two values combined are -30 and 45.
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
    // Errors gathered while the marks were written stop the package here, before anything at
    // packagePath is touched. Only the first one is reported.
    if (!fErrors.empty())
        return fail(fErrors.front().c_str());

    std::vector<uint8_t> content;
    // The bytes of the XML and of the styles are made before the archive is opened, so a document
    // that cannot be serialised leaves an existing package as it was.
    if (!TwDomWriter::Write(fDoc, content))
        return fail("the document XML could not be serialised");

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
        // The chain stops at the first member that fails. The members are added from memory; only
        // the PDF further down is read from disk.
        bool added = zip.AddBuffer(L"character.xml", characterStyles) &&
                     zip.AddBuffer(L"paragraph.xml", paragraphStyles) && zip.AddBuffer(L"content.xml", content);
        boost::system::error_code ec;
        // The PDF is optional: an empty path or one that is not a regular file is passed over
        // without an error. The error code argument keeps the test from throwing.
        if (added && !pdfPath.empty() && boost::filesystem::is_regular_file(boost::filesystem::path(pdfPath), ec))
            added = zip.AddFile(pdfPath, L"content.pdf");
        if (!added) {
            // Closed before it is removed, because Windows does not delete a file that is still
            // open in the usual way. No partial package is left behind when a member fails.
            zip.Close();
            boost::filesystem::remove(boost::filesystem::path(packagePath), ec);
            return fail("a member could not be added to the package");
        }
        // The result of closing counts as well: a package is reported as written only when the
        // archive was completed.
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
// WriteSpecialChar looks a character up here after it has dealt with 0x0D and 0xFFFC, which
// therefore have no entry. Two codes may share a target, as 0xE00D and 0xE00E do, but a code
// should appear once, since the last match wins.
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

// The instruction is appended straight away. Text still waiting in a caller's "pending" string
// must be flushed first, or the mark would land in front of characters it should follow.
void CTwDLXMLGenerator::Instruction(DOMElement* element, const wchar_t* target, const std::wstring& data)
{
    TwDomBuild::AppendNew(element,
                          fDoc->createProcessingInstruction(TwUCSConv(target).GetText(), TwUCSConv(data).GetText()));
}

// Does nothing for an empty string, so no empty text nodes are made. Clearing the string
// afterwards is what keeps the text from being written a second time by the next flush.
void CTwDLXMLGenerator::Flush(std::wstring& pending, DOMElement* element)
{
    if (pending.empty())
        return;
    WriteTextRun(pending, false, false, element);
    pending.clear();
}

// An item from another database gets the id of its own document. A null database means fDocument,
// and 0 is returned when there is none.
int32_t CTwDLXMLGenerator::DocumentId(IDataBase* db) const
{
    if (db != nullptr && db != fDocument.GetDataBase())
        return DLDocument(UIDRef(db, db->GetRootUID())).GetDocumentId();
    return fDocument.GetDataBase() != nullptr ? DLDocument(fDocument).GetDocumentId() : 0;
}

// fStyleText and the host object of fStyle must change together: WriteFormatting tests the one and
// reads through the other. Returning to an outer text is done without a reset.
void CTwDLXMLGenerator::SetStyleText(ITextModel* text, bool reset)
{
    fStyleText = text;
    fStyle->SetHostObject(text);
    if (reset)
        fStyle->Reset();
}

int32_t CTwDLXMLGenerator::StartPosition(ITextModel* text, int32_t index)
{
    InterfacePtr<IComposeScanner> scanner(text, IID_ICOMPOSESCANNER);
    InterfacePtr<ITextAttrInt32> start(static_cast<ITextAttrInt32*>(
        scanner ? scanner->QueryAttributeAt(index, index + 1, HostTextAttr::kStartParagraph, IID_ITEXTATTRINT)
                : nullptr));
    // 0 stands for a missing scanner or attribute as well. WriteSpecialChar has no break for 0, so
    // such a paragraph end stays ordinary text.
    return start ? start->Get() : 0;
}

void CTwDLXMLGenerator::WriteFormatting(std::wstring& pending, DOMElement* element, int32_t index, bool paragraph)
{
    if (fStyleText == nullptr)
        return;
    // The formatting is first written into a detached element, which is kept for later calls. That
    // way it can be seen whether anything changed before the running text is split. The element
    // comes from fDoc, so its children can be moved over without an import.
    if (fScratch == nullptr)
        fScratch = fDoc->createElement(TwUCSConv("FORMATTING").GetText());
    // Paragraph formatting goes before character formatting, so the two always stand in this order
    // in the output.
    if (paragraph)
        fStyle->WriteParagraph(index, fDoc, fScratch);
    fStyle->WriteCharacter(index, fDoc, fScratch);
    fStyle->WriteCPI(index, fDoc, fScratch);
    // With nothing changed, "pending" is left alone and the text continues in the same node across
    // the boundary.
    if (fScratch->getFirstChild() == nullptr)
        return;
    // What changed applies from this index on: the text before it goes
    // first.
    Flush(pending, element);
    // Moving, and not copying, leaves the scratch element empty, which the test above relies on at
    // the next call.
    TwDomBuild::MoveChildren(fScratch, element);
}

void CTwDLXMLGenerator::WriteStories()
{
    IDataBase* db = fDocument.GetDataBase();
    // Both lists begin anew with each call. Since WriteLayout adds to fPdfHiddenItems and reads
    // fWrittenStories, calling this after the layout would discard what the layout collected.
    fWrittenStories = UIDList(db);
    fPdfHiddenItems = UIDList(db);
    if (db == nullptr)
        return;
    auto stories = Query<IStoryList>(db, db->GetRootUID());
    // Runs from the last story to the first: the test uses the old value and the body the lowered
    // one, so a count of 3 visits 2, 1 and 0.
    for (int32_t i = stories ? stories->Count() : 0; i-- > 0;)
        WriteDocumentStory(UIDRef(db, stories->GetNth(i)));
}

void CTwDLXMLGenerator::WriteDocumentStory(const UIDRef& story)
{
    IDataBase* db = story.GetDataBase();
    auto text = Query<ITextModel>(db, story.GetUID());
    InterfacePtr<IFrameList> frames(text ? text->QueryFrameList() : nullptr);
    // The first column of a story decides for the whole of it, even if later frames lie on other
    // layers or pages. A story without frames skips these tests and is written.
    if (frames && frames->GetFrameCount() > 0) {
        auto column = Query<IHierarchy>(db, frames->GetNthFrameUID(0));
        const UID textBox = column ? column->GetParentUID() : kInvalidUID;
        auto textBoxHierarchy = Query<IHierarchy>(db, textBox);
        if (!textBoxHierarchy)
            return;
        Utils<ILayerUtils> layers;
        Utils<IPageUtils> pages;
        const UID spreadLayer = layers ? layers->GetSpreadLayerUID(textBoxHierarchy) : kInvalidUID;
        // A text box that is on no spread layer has no layer to judge by, and its story is left
        // out.
        if (spreadLayer == kInvalidUID)
            return;
        const UID page = pages ? pages->GetOwnerPageUID(textBoxHierarchy) : kInvalidUID;
        // Stories on master pages are left out. "page" is valid only when the page utilities
        // exist, so "pages" can be used here without another test.
        if (page != kInvalidUID && db->GetClass(page) != kInvalidClass && pages->IsMasterPage(UIDRef(db, page)))
            return;
        auto layer = Query<ISpreadLayer>(db, spreadLayer);
        InterfacePtr<IDocumentLayer> docLayer(layer ? layer->QueryDocLayer() : nullptr);
        if (!layer || (docLayer && !docLayer->IsVisible()))
            return;
    }
    WriteStory(story, static_cast<int32_t>(story.GetUID().Get()));
}

// With id -1 no STORY element is made and the text goes directly into CONTENT. Null is returned
// only without a database or a CONTENT element; a story without a text model still returns its
// empty element.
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
    SetStyleText(text, true);
    const int32_t end = text->GetPrimaryStoryThreadSpan();
    WriteStoryStart(element, text, 0);
    // The last character of the main text is left out: a span of 11 writes ten characters, 0 to 9.
    WriteStoryText(element, text, 0, end - 1);
    // This entry is what lets WriteTextBox write the frames of the story later.
    fWrittenStories.Append(story.GetUID());
    return element;
}

// Serves whole stories and table cells alike, and can be entered again through WriteTable when a
// cell holds a table. "pending" collects plain characters, and each mark is preceded by a flush so
// that text and marks keep the order of the story.
void CTwDLXMLGenerator::WriteStoryText(DOMElement* element, ITextModel* text, int32_t index, int32_t count)
{
    if (count <= 0)
        return;
    InterfacePtr<IArdoTagUtils> tags(TwQuerySessionInterface<IArdoTagUtils>());
    InterfacePtr<IComposeScanner> scanner(text, IID_ICOMPOSESCANNER);
    const std::wstring characters = text->CopyRange(index, count);
    std::wstring pending;
    InterfacePtr<ITwDLDataTagTextAttr> lastTag;
    int32_t chunkEnd = index;  // the first index after the run of equal formatting
    for (int32_t i = 0; i < count && i < static_cast<int32_t>(characters.size()); ++i) {
        const int32_t at = index + i;
        // The first character of the range counts as a paragraph start even in the middle of a
        // paragraph, so that the range begins with its paragraph formatting.
        const bool paragraphStart = i == 0 || characters[static_cast<size_t>(i - 1)] == kTextChar_CR;
        if (at >= chunkEnd) {
            Flush(pending, element);
            // Formatting is looked up once per run and not once per character. A run of 5
            // beginning at 10 gives 15 as the next lookup. The minimum of 1 keeps the boundary
            // moving when the run length is 0, and without a scanner the range counts as one run.
            chunkEnd = at + std::max(scanner ? scanner->GetRunLength(at) : count, 1);
            WriteFormatting(pending, element, at, paragraphStart);
        } else if (paragraphStart) {
            WriteFormatting(pending, element, at, true);
        }
        InterfacePtr<ITwDLDataTagTextAttr> tag;
        if (tags) {
            TwRangeData range;
            tag.reset(tags->FindTag(text, at, &range));
        }
        // Set for each character because WriteTable and WriteInlineGraphic, reached from the
        // switch, hand these values to the graphics they write. Untagged text sets both to 0,
        // which also undoes what a nested cell text left behind.
        fObjectType = tag ? tag->GetObjectType() : 0;
        fObjectId = tag ? tag->GetObjectId() : 0;
        const wchar_t c = characters[static_cast<size_t>(i)];
        switch (c) {
        case 0x0004:
            WriteFootnote(pending, text, at, c, element);
            break;
        // This character is dropped here: it gives neither text nor a mark.
        case 0x0017:
            break;
        case kTextChar_Table:
            Flush(pending, element);
            WriteTable(element, text, at);
            break;
        case kTextChar_ZeroSpaceNoBreak:
            Flush(pending, element);
            WriteInsertionPoint(element, text, at);
            break;
        case kTextChar_CR:
            // Only a paragraph end passes on a start position, which can turn it into a column,
            // page or frame break. Other characters pass 0.
            WriteSpecialChar(pending, c, element, StartPosition(text, at), text, at);
            break;
        default:
            WriteSpecialChar(pending, c, element, 0, text, at);
            break;
        }
        // Holds the tag of the character just handled, and is empty if that one was untagged. The
        // closing mark after the loop is therefore written only when the range ends inside a tag.
        lastTag = std::move(tag);
    }
    Flush(pending, element);
    if (lastTag)
        WriteTagMark(element, L"LABELFINISH", lastTag);
}

// True means the character was written as a mark. WriteTextRange relies on this and passes the
// character to WriteSpecialChar when the answer is false.
bool CTwDLXMLGenerator::WriteFootnote(std::wstring& pending, ITextModel* text, int32_t index, wchar_t character,
                                      DOMElement* element)
{
    if (character != 0x0004 || text == nullptr)
        return false;
    IDataBase* db = ::GetDataBase(text);
    if (db == nullptr)
        return false;
    // The owned item tells the two uses of the character apart: a footnote reference object at
    // this position means the story's own text, anything else is tried as the marker inside a
    // footnote.
    const UID owned = text->GetOwnedItemAt(index);
    InterfacePtr<IFootnoteReference> footnote;
    UID uid;
    const wchar_t* target = nullptr;
    int32_t kind = IFootnoteReference::kReferenceMarker;
    if (owned != kInvalidUID && db->GetClass(owned) == kFootnoteReferenceBoss) {
        // The reference in the story's own text.
        footnote = Query<IFootnoteReference>(db, owned);
        uid = owned;
        target = L"FOOTNOTEMARKER";
    } else {
        // The marker inside a footnote's text: the footnote is the thread
        // holding it.
        InterfacePtr<ITextStoryThreadDictHier> hier(text, IID_ITEXTSTORYTHREADDICTHIER);
        InterfacePtr<ITextStoryThread> thread(hier ? hier->QueryThreadAt(index) : nullptr);
        footnote = InterfacePtr<IFootnoteReference>(thread, IID_IFOOTNOTEREFERENCE);
        uid = footnote ? ::GetUID(footnote.get()) : kInvalidUID;
        target = L"FOOTNOTE";
        kind = IFootnoteReference::kFootnoteMarker;
    }
    if (!footnote)
        return false;
    // The longest prefix is 27 characters, with two numbers of up to 11 characters including a
    // minus sign, so 48 is enough.
    char prefix[48];
    std::snprintf(prefix, sizeof prefix, "fn-%d-%d:", static_cast<int>(DocumentId(db)), static_cast<int>(uid.Get()));
    // Flushed only after the footnote was found, so a false result leaves the text run whole.
    Flush(pending, element);
    Instruction(element, target,
                std::wstring(prefix, prefix + std::strlen(prefix)) + footnote->GetMarkerText(kind).GetWideString());
    return true;
}

void CTwDLXMLGenerator::WriteTextRange(const UIDRef& story, int32_t start, int32_t end, DOMElement* element,
                                       int32_t objectType, int32_t objectId)
{
    // Fixed for the range from the caller's values, where WriteStoryText takes them from the tag
    // at each character.
    fObjectType = objectType;
    fObjectId = objectId;
    IDataBase* db = story.GetDataBase();
    auto text = Query<ITextModel>(db, story.GetUID());
    auto composed = Query<IComposedLines>(db, story.GetUID());
    if (fDoc == nullptr || element == nullptr || !text || !composed)
        return;
    const DLDocument document(UIDRef(db, db->GetRootUID()));
    // Hyperlinks and their destinations are fetched once for the story; the loop below then
    // searches these arrays at each character.
    const ArrayPtrIDHyperlink hyperlinks = document.GetHyperlinks(story.GetUID());
    const ArrayPtrIDHyperlinkDestination destinations = document.GetHyperlinkDestinations(story.GetUID());
    const int32_t documentId = DocumentId(db);
    auto parentOf = [db](UID item) {
        auto hierarchy = Query<IHierarchy>(db, item);
        return hierarchy ? hierarchy->GetParentUID() : kInvalidUID;
    };
    InterfacePtr<IFrameList> frames(text->QueryFrameList());
    // If the story's first frame lies inside an inline object, the element gets a reference to
    // that object.
    if (frames && frames->GetFrameCount() > 0) {
        const UID textBox = parentOf(frames->GetNthFrameUID(0));
        if (textBox != kInvalidUID)
            WriteInlineRef(element, UIDRef(db, textBox));
    }
    // Remembered so that the formatting of an enclosing text can go on after this range. It is
    // null when no text was being written.
    ITextModel* const outer = fStyleText;
    SetStyleText(text, true);
    InterfacePtr<IComposeScanner> scanner(text, IID_ICOMPOSESCANNER);

    std::wstring pending;
    UID lastBox = kInvalidUID;
    for (const ComposedLine& line : composed->GetLines(start, end)) {
        // A line is cut to the range asked for. For a line at 40 to 60 and a range from 45 to 100,
        // the characters 45 to 59 are written.
        const int32_t first = std::max(line.start, start);
        const int32_t last = std::min(line.start + line.count, end);  // after the line's last character
        // Paragraph formatting is written where the range begins and at lines that open a
        // paragraph; other lines only get character formatting.
        if (first == start || text->GetParagraphStart(first) == first)
            WriteFormatting(pending, element, first, true);
        // A line names its column, and the column's parent is the text box. Marks are written when
        // the box changes, so a text running through two boxes has them at each change, but
        // several columns of one box do not repeat them.
        const UID box = parentOf(line.column);
        if (box != lastBox) {
            Flush(pending, element);
            WriteBoxMarks(UIDRef(db, box), element);
            lastBox = box;
        }
        bool wrote = false;
        for (int32_t j = first; j < last; ++j) {
            // The run length counts from the position asked about. A length of 1 at the previous
            // character means its run ended there and a new one begins at j.
            if (j == first || (scanner && scanner->GetRunLength(j - 1) == 1)) {
                Flush(pending, element);
                WriteFormatting(pending, element, j, false);
            }
            int32_t kind = -1;
            const std::shared_ptr<IDHyperlink> hyperlink = FindHyperlinkAt(hyperlinks, story.GetUID(), j, &kind);
            const std::shared_ptr<IDHyperlinkDestination> destination =
                FindHyperlinkDestinationAt(destinations, story.GetUID(), j);
            // Both marks go in front of the character at which they were found, so the text before
            // it is flushed first.
            if (hyperlink || destination) {
                Flush(pending, element);
                WriteHyperlinkMark(element, hyperlink, kind);
                WriteAnchorMark(documentId, element, destination);
            }
            const wchar_t c = text->GetChar(j);
            if (!WriteFootnote(pending, text, j, c, element))
                WriteSpecialChar(pending, c, element, line.breakKind, text, j);
            if (c == kTextChar_Table) {
                WriteTable(element, text, j);
            } else if (c == kTextChar_ZeroSpaceNoBreak) {
                Flush(pending, element);
                WriteInsertionPoint(element, text, j);
            }
            wrote = true;
        }
        const bool lineEnd = last < end;
        if (!pending.empty()) {
            WriteTextRun(pending, lineEnd, line.hyphenated, element);
            pending.clear();
        } else if (wrote) {
            // A line that ends in an instruction still ends.
            if (line.hyphenated)
                Instruction(element, L"HYPHEN", std::wstring());
            if (lineEnd)
                Instruction(element, L"NEWLINE", std::wstring());
        }
    }
    // Gives the enclosing text back to the style writer without a reset.
    if (outer != nullptr)
        SetStyleText(outer, false);
}

void CTwDLXMLGenerator::WriteInlineRef(DOMElement* element, const UIDRef& item)
{
    IDataBase* db = item.GetDataBase();
    if (element == nullptr || db == nullptr)
        return;
    // Up the hierarchy to an inline object that a story owns.
    for (UID uid = item.GetUID(); uid != kInvalidUID;) {
        if (db->GetClass(uid) == kInlineBoss) {
            auto owned = Query<IOwnedItem>(db, uid);
            auto story = owned ? Query<ITextModel>(db, owned->GetTextModelUID()) : InterfacePtr<ITextModel>();
            // The class alone is not enough: the story must hold this very object at the index the
            // object names. If it does not, the climb goes on to an outer inline object.
            if (story && owned->GetTextIndex() >= 0 && story->GetOwnedItemAt(owned->GetTextIndex()) == uid) {
                Set(element, L"inlineref", TwIntText(DocumentId(db)) + L"_" + Id(uid));
                return;
            }
        }
        auto hierarchy = Query<IHierarchy>(db, uid);
        uid = hierarchy ? hierarchy->GetParentUID() : kInvalidUID;
    }
}

void CTwDLXMLGenerator::WriteSpecialChar(std::wstring& pending, wchar_t character, DOMElement* element,
                                         int32_t breakKind, ITextModel* text, int32_t index)
{
    if (character >= 0x20 && character < 0xAD) {  // (no mark among them: most of a story's text)
        pending += character;
        return;
    }
    const wchar_t* target = nullptr;
    if (character == 0x0D) {
        // Values 1 to 5 select a break. For 0 and values out of range the target stays null and
        // the paragraph end is added to the text as it is.
        target = breakKind > 0 && breakKind < 6 ? kParagraphBreaks[breakKind] : nullptr;
    } else if (character == 0xFFFC) {
        // Flushed before the object is looked at, since both the mark and the graphic must follow
        // the text in front of them. The character itself is never added to the text.
        Flush(pending, element);
        const UID owned = text->GetOwnedItemAt(index);
        if (owned != kInvalidUID && text && ::GetDataBase(text)->GetClass(owned) == kInlineBoss)
            Instruction(element, L"OBJECTREPLACEMENTCHAR",
                        TwIntText(DocumentId()) + L"_" + TwUIntToWString(static_cast<uint32_t>(owned.Get()), "C"));
        WriteInlineGraphic(text, index, element);
        return;
    } else {
        for (const SpecialChar& special : kSpecialChars) {
            if (special.character == character)
                target = special.target;
        }
        // XML 1.0 does not allow control characters below 0x20 in text, apart from tab, line feed
        // and carriage return. Those without an entry in the table therefore become a mark, and so
        // does 0xFEFF.
        if (target == nullptr && ((character < 0x20 && character != 0x09 && character != 0x0A) || character == 0xFEFF))
            target = L"UNKNOWNCHAR";
    }
    if (target == nullptr) {
        // Everything without a target is ordinary text, for example 0x00E9, while 0x2003 has been
        // turned into an EMSPACE mark.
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
    // The name is new with each export, unlike those of inline graphics, which are kept once
    // given.
    const std::wstring preview = L"table_" + NewUUIDText() + L".png";
    Set(graphic, L"preview", preview);
    // Must come before the table's content. The cells go through WriteStoryText, which overwrites
    // fObjectId and fObjectType, and the preview has to be filed under the tag that applied at the
    // table's own position.
    DLDocument(fDocument).SetTablePreviewInfo(UIDRef(db, ::GetUID(frame)), preview, fObjectId, fObjectType);
    WriteTableContent(element, table);
}

void CTwDLXMLGenerator::WriteInsertionPoint(DOMElement* element, ITextModel* text, int32_t index)
{
    InterfacePtr<IArdoTagUtils> tags(TwQuerySessionInterface<IArdoTagUtils>());
    InterfacePtr<IArdoInsPointDataAttr> point(tags ? tags->FindInsPoint(text, index) : nullptr);
    // A character without insertion point data leaves no trace here. With data, the mark holds
    // "1:" and the point's id.
    if (point)
        Instruction(element, L"ArdoINSPOINT", L"1:" + TwIntText(point->GetId()));
}

void CTwDLXMLGenerator::WriteTableContent(DOMElement* element, ITableModel* table)
{
    IDataBase* db = ::GetDataBase(table);
    auto textRef = Query<ITableTextModelRef>(db, ::GetUID(table));
    const UID textUID = textRef ? textRef->GetTextModelUID() : kInvalidUID;
    auto text = Query<ITextModel>(db, textUID);
    auto container = Query<ITableTextContainer>(db, ::GetUID(table));
    // Without text or container no mark at all is written, so an opening TABLE mark always gets
    // its closing one.
    if (!text || !container)
        return;
    const uint32_t tableUID = static_cast<uint32_t>(::GetUID(table).Get());
    const int32_t header = table->GetHeaderRowCount();
    const int32_t footer = table->GetFooterRowCount();
    // The body rows are the total less header and footer. A table with uid 500, ten rows, three
    // columns and one header and one footer row gives "on:500:8:3:1:1".
    Instruction(element, L"TABLE",
                L"on:" + TwUIntToWString(tableUID, "C") + L":" + TwIntText(table->GetTotalRows() - header - footer) +
                    L":" + TwIntText(table->GetTotalCols()) + L":" + TwIntText(header) + L":" + TwIntText(footer));
    fStyle->WriteTable(table, fDoc, element);
    fStyle->Reset();
    // The cell texts are formatted from the table's text.
    ITextModel* const outer = fStyleText;
    SetStyleText(text, false);
    ArdoTextModel flowIds(UIDRef(db, textUID));
    bool rowOpen = false;
    int32_t lastRow = -1;
    // Only anchor cells are listed, so cells covered by a merged one are not written; the anchor's
    // span tells how far it reaches.
    for (const GridAddress& cell : table->GetCellAnchors()) {
        // A new row begins when the row number rises, which relies on the anchors coming row by
        // row. A row fully covered by cells from above has no anchor and gets no TABLEROW mark.
        if (!rowOpen || cell.row > lastRow) {
            if (rowOpen)
                Instruction(element, L"TABLEROW", L"off");
            Instruction(element, L"TABLEROW", L"on:" + TwIntText(cell.row));
            rowOpen = true;
            lastRow = cell.row;
        }
        const GridSpan span = table->GetCellSpan(cell);
        // A text cell in row 2, column 0 that spans three columns begins with "on:2:0:1:3",
        // followed by its text flow id. Cells of other kinds end after the spans.
        std::wstring data = L"on:" + TwIntText(cell.row) + L":" + TwIntText(cell.col) + L":" + TwIntText(span.rows) +
                            L":" + TwIntText(span.cols);
        const bool textCell = table->GetCellContentKind(cell) == kTextCellContentBoss;
        if (textCell)
            data += L":" + TwIntText(flowIds.GetTextFlowId(tableUID, static_cast<uint32_t>(cell.row),
                                                           static_cast<uint32_t>(cell.col)));
        Instruction(element, L"TABLECELL", data);
        if (table->GetCellContentKind(cell) == kGraphicCellContentBoss)
            WriteCellGraphic(element, table, cell);
        fStyle->WriteCell(table, cell, fDoc, element);
        int32_t start = 0, end = 0;
        // The last character of the cell's range is left out: a range from 20 to 26 writes 20 to
        // 24. A cell that holds nothing else gives a count of 0, and WriteStoryText returns at
        // once.
        if (textCell && container->GetCellTextRange(cell, start, end))
            WriteStoryText(element, text, start, end - start - 1);
        fStyle->Reset();
        Instruction(element, L"TABLECELL", L"off");
    }
    // Closes the last row; a table without anchors never opened one.
    if (rowOpen)
        Instruction(element, L"TABLEROW", L"off");
    Instruction(element, L"TABLE", L"off:" + TwUIntToWString(tableUID, "C"));
    // Puts back the text around the table, which the calling WriteStoryText or WriteTextRange goes
    // on formatting.
    SetStyleText(outer, false);
}

// ---- Marks ----

void CTwDLXMLGenerator::WriteTextRun(const std::wstring& run, bool lineEnd, bool hyphen, DOMElement* element)
{
    if (fDoc == nullptr || element == nullptr)
        return;
    // The order is fixed: the text, then HYPHEN, then NEWLINE. WriteTextRange writes the same
    // order itself for lines that end in a mark.
    TwDomBuild::AppendNew(element, fDoc->createTextNode(TwUCSConv(run).GetText()));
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
    // Climbs from the text box to the nearest item with frame data and names only that one. A text
    // box outside a frame gets TEXTINBOX alone.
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
    // Looks for the column whose text contains the index, with the end exclusive: a start of 0 and
    // a span of 100 cover 0 to 99.
    for (int32_t i = 0; i < frames->GetFrameCount() && column == kInvalidUID; ++i) {
        const int32_t start = frames->GetTextStart(i);
        if (index >= start && index < start + frames->GetTextSpan(i))
            column = frames->GetNthFrameUID(i);
    }
    // Text that lies in no column, such as text that does not fit its frames, is attributed to the
    // first one.
    if (column == kInvalidUID)
        column = frames->GetNthFrameUID(0);
    auto columnHierarchy = Query<IHierarchy>(db, column);
    const UID textBox = columnHierarchy ? columnHierarchy->GetParentUID() : kInvalidUID;
    WriteBoxMarks(UIDRef(db, textBox), story);
    // Only the beginning of a story gives its element a "uuid". It is that of the frame around the
    // text box, read the same way as the "uuid" in WriteTextBox.
    if (index == 0) {
        auto boxHierarchy = Query<IHierarchy>(db, textBox);
        if (boxHierarchy)
            Set(story, L"uuid", DLPageItem(UIDRef(db, boxHierarchy->GetParentUID())).GetUUID());
    }
}

void CTwDLXMLGenerator::WriteHyperlinkMark(DOMElement* element, std::shared_ptr<IDHyperlink> hyperlink, int32_t kind)
{
    // Kind 0 opens a link and kind 1 closes it. Other values, such as the -1 a caller starts with,
    // write nothing.
    if (fDoc == nullptr || !hyperlink || (kind != 0 && kind != 1))
        return;
    int32_t documentId = 0;
    try {
        documentId = hyperlink->GetDocumentId();
    } catch (const std::exception& e) {
        // The export goes on without this mark, but the kept message makes WritePackage fail
        // later.
        fErrors.push_back(e.what());
        return;
    }
    const std::wstring link = TwIntText(documentId) + L"_" + Id(hyperlink->GetUID());
    std::wstring data;
    // Closing needs only the link's id. Opening adds 1 and the address, or 2 and the destination,
    // as in "on:7_300:2:7_410:Part%3A A:7" for a destination named "Part: A". Names are escaped
    // because ":" separates the fields.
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
    // The fields are the destination's id, its escaped name and whether something refers to it.
    // With a referrer the linked name takes the place of its own.
    Instruction(element, L"ANCHOR",
                TwIntText(documentId) + L"_" + Id(destination->GetUID()) + L":" +
                    EscapeColons(destination->HasReferrer() ? destination->GetLinkedName() : destination->GetName()) +
                    L":" + (destination->HasReferrer() ? L"true" : L"false"));
}

void CTwDLXMLGenerator::WriteTagMark(DOMElement* element, const wchar_t* target, const ITwDLDataTagTextAttr* tag)
{
    if (fDoc == nullptr || tag == nullptr)
        return;
    // An example is "12:0:3:6:title": object id, a fixed 0, tag index, object type and name. The
    // name comes last and is not escaped, so a ":" in it does not shift the other fields.
    Instruction(element, target,
                TwIntText(tag->GetObjectId()) + L":0:" + TwIntText(tag->GetTagIndex()) + L":" +
                    TwIntText(tag->GetObjectType()) + L":" + tag->GetName().GetWideString());
}

// ---- Graphics ----

void CTwDLXMLGenerator::AddListener(Listener* listener)
{
    // Removing the pointer first means a listener added twice is called once, in its latest
    // position. Listeners are not owned and must stay alive as long as graphics can be written.
    std::erase(fListeners, listener);
    fListeners.push_back(listener);
}

void CTwDLXMLGenerator::WriteStoryInlines(DOMElement* parent, const UIDRef& frame)
{
    IDataBase* db = frame.GetDataBase();
    auto frameData = Query<IGraphicFrameData>(db, frame.GetUID());
    auto multi = Query<IMultiColumnTextFrame>(db, frameData ? frameData->GetTextContentUID() : kInvalidUID);
    InterfacePtr<ITextModel> text(multi ? multi->QueryTextModel() : nullptr);
    if (!text)
        return;
    for (const OwnedItemData& owned : text->GetOwnedItems(0, text->TotalLength() - 1)) {
        // The inline object itself has no box. The walk begins with its children, which
        // WritePageItem then treats like items on a layer.
        if (owned.classId == kInlineBoss)
            VisitChildren(parent, owned.uid, &CTwDLXMLGenerator::WritePageItem);
    }
}

void CTwDLXMLGenerator::WriteInlineGraphic(ITextModel* text, int32_t index, DOMElement* element)
{
    IDataBase* db = ::GetDataBase(text);
    const UID owned = text->GetOwnedItemAt(index);
    if (owned == kInvalidUID || db->GetClass(owned) != kInlineBoss)
        return;
    auto inlineData = Query<IInlineData>(db, owned);
    const UIDRef frame(db, inlineData ? inlineData->GetItemUID() : kInvalidUID);
    // Only graphic frames go on from here; an anchored text frame gets no GRAPHIC element in the
    // text.
    if (frame.GetUID() == kInvalidUID || !OxPageItem(frame).IsGraphicFrame())
        return;
    const DLPageItem item(frame);
    const int32_t ei = item.GetEiId();
    // A frame that belongs to another entity is left out: entity 5 inside text tagged with object
    // 7 is skipped. An entity id of 0 means unassigned and passes.
    if (ei != 0 && ei != fObjectId)
        return;
    // "isInline" is false although the item sits in text: the graphic must follow the text already
    // written, while true would put it first in the element and set "inlineref" on it.
    DOMElement* graphic = WriteGraphic(frame, element, DocumentId(db), fObjectType, fObjectId, false);
    if (graphic == nullptr)
        return;
    double left = 0, top = 0, width = 0, height = 0;
    OxPageItem(frame).GetBoundsOnPage(left, top, width, height);
    Set(graphic, L"height", TwDoubleToString(height, "C"));
    Set(graphic, L"width", TwDoubleToString(width, "C"));
    Set(graphic, L"itemid", Id(frame.GetUID()));
    Set(graphic, L"inlineid", Id(owned));
    Set(graphic, L"INDDinlineUID", Id(owned));
    if (item.GetTagIndex() != 0)
        SetInt(graphic, L"relatednodeid", item.GetTagIndex());
}

// Creates the GRAPHIC element and also writes to the page item, which takes on the preview name
// and the tag passed in. Null means nothing was written or changed.
DOMElement* CTwDLXMLGenerator::WriteGraphic(const UIDRef& frame, DOMElement* parent, int32_t documentId,
                                            int32_t objectType, int32_t objectId, bool isInline)
{
    if (fDoc == nullptr || parent == nullptr || frame.GetDataBase() == nullptr)
        return nullptr;
    IDataBase* db = frame.GetDataBase();
    if (isInline)
        WriteInlineRef(parent, frame);
    const OxPageItem item(frame);
    const std::wstring src = LinkedSource(frame);

    DOMElement* graphic = fDoc->createElement(TwUCSConv("GRAPHIC").GetText());
    DLPageItem data(frame);
    std::wstring preview;
    if (item.IsInFrame()) {
        Set(graphic, L"isinline", L"true");
        preview = data.GetPreviewName();
        // A name given by an earlier export is kept, so the item keeps its preview name. A missing
        // name, or one without this prefix, is replaced by a new one.
        if (preview.rfind(L"inl_", 0) != 0)
            preview = L"inl_" + NewUUIDText() + L".png";
    } else {
        // The node id of the element the graphic belongs to (0 without one).
        int32_t nodeId = 0;
        try {
            const std::wstring text = TwUCSConv::ToWString(parent->getAttribute(TwUCSConv("nodeid").GetText()));
            // Text that is not a number, or one too large, makes stoi throw; the node id is then
            // 0, as for an element without the attribute.
            nodeId = text.empty() ? 0 : std::stoi(text);
        } catch (const std::exception&) {
            nodeId = 0;
        }
        wchar_t name[64];
        // The name follows from the two ids alone, so object 12 and node 34 always give
        // "prev_12_34.png". It needs at most 33 characters with the terminator.
        std::swprintf(name, 64, L"prev_%d_%d.png", static_cast<int>(objectId), static_cast<int>(nodeId));
        preview = name;
    }
    const bool math = data.IsMath() || !data.GetMathEquation().empty();
    const std::wstring hyperlink = item.GetHyperlinkURL();

    Set(graphic, L"src", src);
    Set(graphic, L"preview", preview);
    SetInt(graphic, L"docid", documentId);
    Set(graphic, L"boxid", Id(frame.GetUID()));
    Set(graphic, L"pagewidth", PageWidthText(frame));
    Set(graphic, L"backgroundcolor", TwColorToName(item.GetFillColorUID(), UIDRef(db, db->GetRootUID())));
    SetInt(graphic, L"binaryId", data.GetBinaryId());
    if (!hyperlink.empty())
        Set(graphic, L"HYPERLINK", hyperlink);
    Set(graphic, L"ismath", math ? L"true" : L"false");
    // An inline graphic becomes the first child of its parent; every other goes to the end.
    if (isInline && parent->getFirstChild() != nullptr)
        parent->insertBefore(graphic, parent->getFirstChild());
    else
        parent->appendChild(graphic);

    data.SetHasPreview(true);
    // Stored on the item so that the next export finds the "inl_" name and uses it again.
    data.SetPreviewName(preview);
    data.SetTagObjectType(objectType);
    data.SetTagObjectId(objectId);
    data.SetPreviewChanged(true);
    // Called when the element is attached and the item's data is set. The size and id attributes
    // that WriteInlineGraphic adds come later, so a listener does not see them yet.
    for (Listener* listener : fListeners)
        listener->GraphicWritten(frame, graphic);
    // The formula is appended to the same parent as the graphic and not placed inside it.
    if (math)
        WriteMathML(frame, parent);
    return graphic;
}

std::wstring CTwDLXMLGenerator::LinkedSource(const UIDRef& item)
{
    auto hierarchy = Query<IHierarchy>(item.GetDataBase(), item.GetUID());
    Utils<ILinkFileUtils> files;
    IDFile file;
    // The link is looked for on a single child, the placed content. No child, several children or
    // no file give an empty source.
    if (hierarchy && hierarchy->GetChildCount() == 1 && files &&
        files->GetFileOfLink(UIDRef(item.GetDataBase(), hierarchy->GetChildUID(0)), file) && !file.IsEmpty())
        return L"file://" + file.GrabWString();
    return std::wstring();
}

std::wstring CTwDLXMLGenerator::PageWidthText(const UIDRef& item)
{
    OxPage page;
    // An item that is on no page keeps these zeros and gives "0.000000".
    double width = 0, height = 0;
    if (OxPageItem(item).GetPage(page))
        page.GetBoundsSize(width, height);
    wchar_t text[64];
    std::swprintf(text, 64, L"%.6f", width);
    return text;
}

// A separate path from WriteGraphic: the image in a cell gets its placement as a matrix, its
// "boxid" is "0", no tag is stored on the item and listeners are not called.
void CTwDLXMLGenerator::WriteCellGraphic(DOMElement* element, ITableModel* table, const GridAddress& cell)
{
    IDataBase* db = ::GetDataBase(table);
    const UIDRef item(db, table->GetCellGraphic(cell));
    if (item.GetUID() == kInvalidUID)
        return;
    DLPageItem data(item);
    std::wstring preview = data.GetPreviewName();
    if (preview.rfind(L"inl_", 0) != 0)
        preview = L"inl_" + NewUUIDText() + L".png";
    data.SetHasPreview(true);
    data.SetPreviewName(preview);
    data.SetPreviewChanged(true);

    DOMElement* graphic = fDoc->createElement(TwUCSConv("GRAPHIC").GetText());
    Set(graphic, L"src", LinkedSource(item));
    Set(graphic, L"preview", preview);
    SetInt(graphic, L"docid", DocumentId(db));
    Set(graphic, L"boxid", L"0");
    Set(graphic, L"pagewidth", PageWidthText(item));
    const UID fill = OxPageItem(item).GetFillColorUID();
    // An item without a fill gets black here, before the general colour conversion is tried.
    Set(graphic, L"backgroundcolor",
        fill == kInvalidUID ? std::wstring(L"#000000") : TwColorToName(fill, UIDRef(db, db->GetRootUID())));
    SetInt(graphic, L"binaryId", data.GetBinaryId());

    // The image's place in the cell item, turned as on the spread, in
    // pixels of the image.
    const UIDRef image = OxPageItem(item).GetFirstChildRef();
    auto imageTransform = Query<ITransform>(db, image.GetUID());
    auto imageGeometry = Query<IGeometry>(db, image.GetUID());
    auto itemGeometry = Query<IGeometry>(db, item.GetUID());
    if (image.GetUID() != kInvalidUID && imageTransform && imageGeometry && itemGeometry) {
        // The steps build on each other: image to cell item, then shifted so that the item's top
        // left corner is the origin, then turned and scaled as on the spread. With item bounds
        // starting at (10, 20), an image offset of (15, 26) becomes (5, 6).
        PMMatrix matrix = imageTransform->GetInnerToParentMatrix();
        const PMRect bounds = itemGeometry->GetPathBoundingBox();
        matrix.Translate(-bounds.Left(), -bounds.Top());
        const PMMatrix toSpread = InnerToSpreadMatrix(itemGeometry);
        // The last two members are 0, so only rotation, scale and skew are taken from the spread;
        // the cell's position on it does not enter the result.
        matrix = matrix.Concat(PMMatrix(toSpread.A(), toSpread.B(), toSpread.C(), toSpread.D(), 0, 0));
        uint32_t width = 0, height = 0;
        // Resolutions are held with 16 fractional bits, so this is 72 per inch. It applies when
        // the image has no attributes, and then one pixel counts as one point.
        uint32_t xResolution = 72u << 16, yResolution = 72u << 16;
        auto access = Query<IImageDataAccess>(db, image.GetUID());
        auto attributes = Query<IImageAttributes>(db, access ? access->GetImageAttributesUID() : kInvalidUID);
        if (attributes) {
            attributes->GetTag(ImageTag::kWidth, width);
            attributes->GetTag(ImageTag::kHeight, height);
            attributes->GetTag(ImageTag::kXResolution, xResolution);
            attributes->GetTag(ImageTag::kYResolution, yResolution);
        }
        // Gives points per pixel: a resolution of 300 gives 72 / 300 = 0.24. A stored 0 would
        // divide by zero and counts as 72.
        auto perPixel = [](uint32_t resolution) { return resolution == 0 ? 1.0 : 72.0 * 65536.0 / resolution; };
        // Applied before the rest of the matrix, so that the result takes pixel coordinates and
        // not points.
        matrix.PreScale(perPixel(xResolution), perPixel(yResolution));
        const PMReal members[] = {matrix.A(), matrix.B(), matrix.C(), matrix.D(), matrix.Tx(), matrix.Ty()};
        // Names and members are matched by position. The digits are row and column, so B, the
        // share of x in the new y, goes to "mat10" and the offsets form the third column.
        const wchar_t* const names[] = {L"mat00", L"mat10", L"mat01", L"mat11", L"mat02", L"mat12"};
        for (int i = 0; i < 6; ++i)
            SetReal(graphic, names[i], members[i]);
        Set(graphic, L"previewwidth", TwUIntToWString(width, "C"));
        Set(graphic, L"previewheight", TwUIntToWString(height, "C"));
    }
    element->appendChild(graphic);
}

void CTwDLXMLGenerator::WriteMathML(const UIDRef& item, DOMElement* parent)
{
    const std::string equation = DLPageItem(item).GetMathEquation();
    if (fDoc == nullptr || parent == nullptr || equation.empty())
        return;
    XercesDOMParser parser;
    parser.setValidationScheme(XercesDOMParser::Val_Never);
    parser.setDoNamespaces(false);
    parser.setCreateEntityReferenceNodes(false);
    parser.setDisableDefaultEntityResolution(true);
    parser.setLoadExternalDTD(false);
    // Fatal errors throw; other errors are counted.
    HandlerBase errors;
    parser.setErrorHandler(&errors);
    try {
        // The formula came from outside: within the bounds, no document
        // type (nothing loaded or expanded).
        const auto* bytes = reinterpret_cast<const XMLByte*>(equation.data());
        // Checked before the parser sees the bytes. A formula beyond the bounds throws and ends in
        // the handler below.
        TwCheckXmlLimits(bytes, equation.size());
        // The source reads the string in place, so "equation" must stay unchanged until parsing is
        // done.
        MemBufInputSource source(bytes, equation.size(), "dummy");
        parser.parse(source);
    } catch (...) {
        // A formula that cannot be parsed is dropped without an error; the GRAPHIC element written
        // before it stays.
        return;
    }
    DOMDocument* formula = parser.getDocument();
    if (parser.getErrorCount() > 0 || formula == nullptr ||
        formula->getDocumentElement() == nullptr)
        return;
    // The nodes belong to the parser's document, which goes away with the parser, and a DOM
    // document does not accept nodes of another one. A deep copy made by fDoc is attached instead.
    parent->appendChild(fDoc->importNode(formula->getDocumentElement(), true));
}
