#include "DemoPublication.h"

#include "ArdoAutotagRegionShape.h"
#include "ArdoAutotagLayer.h"
#include "AttributeBossList.h"
#include "DLDocument.h"
#include "DLPage.h"
#include "DLPageItem.h"
#include "HostImages.h"
#include "HostLayout.h"
#include "HostLayoutEdit.h"
#include "HostSession.h"
#include "HostUtils.h"
#include "IArdoInsPointDataAttr.h"
#include "IArdoSpreadAutotagData.h"
#include "ICommand.h"
#include "IDrawingData.h"
#include "IDocument.h"
#include "IDocumentStructure.h"
#include "ILayout.h"
#include "ILibrary.h"
#include "ISession.h"
#include "ITableModel.h"
#include "ITextModel.h"
#include "ITwDLDataTagTextAttr.h"
#include "ImplementationRegistry.h"
#include "InterfacePtr.h"
#include "OxDocument.h"
#include "OxLibrary.h"
#include "OxPage.h"
#include "PMString.h"
#include "PageImages.h"
#include "TwBlackBoxSerializer.h"
#include "TwModelIDs.h"
#include "TwOxPageData.h"
#include "TwUTF8Conv.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <functional>
#include <sstream>
#include <stdexcept>

namespace fs = std::filesystem;

namespace ardodemo {

namespace {

constexpr int kPublication = 1;
constexpr int kIssue = 10;
constexpr int kDocument = 500;
constexpr int kStylesDocument = 900;
constexpr int kFirstPage = 101;
constexpr int kSecondPage = 102;
constexpr int kStoryEntity = 601;
constexpr int kTideEntity = 602;
constexpr int kPrintPreset = 41;
constexpr int kWebPreset = 42;
constexpr int kExportGroup = 7;  // the desk's, which Check In > Revision and Open Export exports through
constexpr int kTemplateDocument = kDemoTemplateDocument;  // found by the object property panel's template search
constexpr int32_t kEntityType = 6;  // the object type of entities, in their tags
// The entity types of the page's entities: the story's and the tide
// table's (types up to 100 are the system's own).
// The colours of the entity stages (packed RGB), as lists show them.
constexpr int32_t kWritingColour = 0xF5C26B;
constexpr int32_t kEditingColour = 0x8EC5FF;
constexpr int32_t kReadyColour = 0x9BE39B;
constexpr int32_t kStoryType = 101;
constexpr int32_t kTableType = 103;
constexpr int32_t kParagraphStyleKind = 1;
const char* const kServerName = "Harbour-Times-Monday.indd";

const wchar_t* const kTitle = L"Harbour reopens after the storm";
const wchar_t* const kBody = L"Fishing boats went out again at dawn. The quay was mended overnight.";
const wchar_t* const kCaption = L"The harbour at first light";
const wchar_t* const kTideTitle = L"Tides on Monday";

void Check(bool ok, const std::string& step)
{
    if (!ok)
        throw std::runtime_error("The demo publication could not be made: " + step);
}

void Write(const fs::path& path, const std::string& text)
{
    std::ofstream out(path, std::ios::binary);
    out << text;
    Check(static_cast<bool>(out.flush()), "writing " + path.string());
}

IDocFileHandler* Files()
{
    InterfacePtr<IApplication> app(GetExecutionContextSession()->QueryApplication());
    InterfacePtr<IDocFileHandler> files(app, IID_IDOCFILEHANDLER);
    return files.get();  // the application keeps it
}

// A document with the demo's paragraph styles, which the page document and
// its styles document share.
UIDRef NewStyledDocument(const char* name)
{
    const UIDRef document = Files()->NewDocument(PMString(name));
    for (const char* style : {"Title", "Body"})
        Check(HostLayout::NewStyle(document.GetDataBase(), kParagraphStyleKind, kInvalidUID, PMString(style),
                                   kInvalidUID, AttributeBossList()) != kInvalidUID,
              std::string("the paragraph style ") + style);
    return document;
}

void Save(const UIDRef& document, const fs::path& path)
{
    Check(Files()->SaveAs(document, path.string()) == kSuccess, "saving " + path.string());
    Check(Files()->Close(document) == kSuccess, "closing " + path.string());
}

// A text frame whose text stands 4 points inside it.
UID TextFrame(IDataBase* db, UID layer, const PMRect& bounds, const std::wstring& text)
{
    const UID frame = HostLayout::NewTextFrame(db, layer, bounds, 1, text);
    Check(frame != kInvalidUID, "a text frame");
    InterfacePtr<IHierarchy> hierarchy(db, frame, IID_IHIERARCHY);
    for (int32_t i = 0; hierarchy && i < hierarchy->GetChildCount(); ++i) {
        InterfacePtr<ITextFrameOptions> options(db, hierarchy->GetChildUID(i), IID_ITEXTFRAMEOPTIONS);
        if (!options)
            continue;
        TextFrameOptions inset = options->Get();
        inset.insetTop = inset.insetLeft = inset.insetBottom = inset.insetRight = 4;
        db->BeginTransaction();
        options->Set(inset);
        db->EndTransaction();
    }
    return frame;
}

// A text frame of the entity's content: its whole text tagged as the
// entity's node, the frame marked as the entity's box.
UID TaggedFrame(IDataBase* db, UID layer, const PMRect& bounds, const std::wstring& text, const char* node,
                int32_t nodeId, int32_t entity, int32_t entityType, int32_t box)
{
    const UID frame = TextFrame(db, layer, bounds, text);
    InterfacePtr<ITextModel> story(db, HostLayout::GetStoryOfFrame(db, frame), IID_ITEXTMODEL);
    InterfacePtr<ITwDLDataTagTextAttr> tag(
        CreateObject2<ITwDLDataTagTextAttr>(kTwDLTagAttrBoss, IID_ITWDLDATATAGTEXTATTR));
    Check(story && tag, "the tag of a text");
    tag->Set(PMString(node), nodeId, kEntityType, entity);
    AttributeBossList tags;
    tags.ApplyAttribute(tag);
    InterfacePtr<ITextModelCmds> commands(story, IID_ITEXTMODELCMDS);
    InterfacePtr<ICommand> apply(commands->ApplyCmd(0, story->TotalLength() - 1, tags, kCharAttrStrandBoss));
    Check(apply && CmdUtils::ProcessCommand(apply) == kSuccess, "tagging a text");
    DLPageItem item(UIDRef(db, frame));
    item.SetEiId(entity);
    item.SetEiType(entityType);
    item.SetBoxId(box);
    return frame;
}

// Insertion points at the end of the frame's text (before its last
// return), one per entity id, in that order.
void InsertionPoints(IDataBase* db, UID frame, const std::vector<int32_t>& entities)
{
    InterfacePtr<ITextModel> story(db, HostLayout::GetStoryOfFrame(db, frame), IID_ITEXTMODEL);
    Check(static_cast<bool>(story), "the story of an insertion point");
    InterfacePtr<ITextModelCmds> commands(story, IID_ITEXTMODELCMDS);
    for (int32_t entity : entities) {
        const int32_t at = story->TotalLength() - 1;
        InterfacePtr<ICommand> insert(commands->InsertCmd(at, std::wstring(1, L'\uFEFF')));
        Check(insert && CmdUtils::ProcessCommand(insert) == kSuccess, "an insertion point's character");
        InterfacePtr<IArdoInsPointDataAttr> point(
            CreateObject2<IArdoInsPointDataAttr>(kArdoInsPointAttrBoss, IID_IARDOINSPOINTDATAATTR));
        Check(static_cast<bool>(point), "an insertion point");
        point->SetId(entity);
        AttributeBossList attributes;
        attributes.ApplyAttribute(point);
        InterfacePtr<ICommand> apply(commands->ApplyCmd(at, 1, attributes, kCharAttrStrandBoss));
        Check(apply && CmdUtils::ProcessCommand(apply) == kSuccess, "marking an insertion point");
    }
}

// A photo-like picture: a sky over the sea, kept in the document; its frame.
UID Picture(IDataBase* db, UID layer, const PMRect& bounds, int32_t entity, int32_t entityType, int32_t box)
{
    const UID frame = HostLayout::NewGraphicFrame(db, layer, bounds);
    Check(frame != kInvalidUID, "an image frame");
    HostPixels pixels;
    pixels.width = 96;
    pixels.height = 64;
    pixels.samples.reserve(96 * 64 * 3);
    for (uint32_t y = 0; y < pixels.height; ++y)
        for (uint32_t x = 0; x < pixels.width; ++x) {
            const bool sea = y > 40;
            pixels.samples.push_back(static_cast<uint8_t>(sea ? 20 : 120 + y * 2));
            pixels.samples.push_back(static_cast<uint8_t>(sea ? 60 + x / 3 : 170 + y));
            pixels.samples.push_back(static_cast<uint8_t>(sea ? 140 : 230));
        }
    db->BeginTransaction();
    const UID graphic = db->NewUID(kImageItemBoss);
    db->EndTransaction();
    Check(HostSetPlacedPixels(db, graphic, pixels), "the image's pixels");
    db->BeginTransaction();
    // The picture fills its frame, whose child it is (a placement into the
    // frame later takes it out of the frame by its parent).
    InterfacePtr<IGeometry>(db, graphic, IID_IGEOMETRY)->SetPathBoundingBox(bounds);
    InterfacePtr<IHierarchy>(db, frame, IID_IHIERARCHY)->AddChild(graphic);
    InterfacePtr<IHierarchy>(db, graphic, IID_IHIERARCHY)->SetParentUID(frame);
    db->EndTransaction();
    DLPageItem item(UIDRef(db, frame));
    item.SetEiId(entity);
    item.SetEiType(entityType);
    item.SetBoxId(box);
    return frame;
}

// A table of rows of two cells at the end of the frame's text.
void Table(IDataBase* db, UID frame, const std::vector<std::pair<std::wstring, std::wstring>>& rows)
{
    const UID storyId = HostLayout::GetStoryOfFrame(db, frame);
    InterfacePtr<ITextModel> story(db, storyId, IID_ITEXTMODEL);
    const UID model = HostLayout::NewTable(db, storyId, story->TotalLength() - 1, static_cast<int32_t>(rows.size()), 2,
                                           20, 120);
    Check(model != kInvalidUID, "a table");
    InterfacePtr<ITableTextModelRef> textRef(db, model, IID_ITABLETEXTMODELREF);
    InterfacePtr<ITextModel> cellText(db, textRef->GetTextModelUID(), IID_ITEXTMODEL);
    InterfacePtr<ITableTextContainer> cells(db, model, IID_ITABLETEXTCONTAINER);
    // From the last cell back, so that the earlier cells' ranges hold.
    for (int i = static_cast<int>(rows.size()) * 2 - 1; i >= 0; --i) {
        int32_t start = 0;
        int32_t end = 0;
        Check(cells->GetCellTextRange({i / 2, i % 2}, start, end), "a table cell");
        const auto& row = rows[static_cast<size_t>(i / 2)];
        db->BeginTransaction();
        cellText->Insert(start, i % 2 == 0 ? row.first : row.second);
        db->EndTransaction();
    }
}

// An autotag region around the title and the body, in two rows, first in
// the tagging order, with the document's shape counter at its id.
void AutotagRegion(const UIDRef& document, const OxPage& page, const PMRect& bounds)
{
    constexpr int32_t kShapeId = 1;
    auto region = std::make_unique<ArdoAutotagRegionShape>(bounds.Left(), bounds.Top(), bounds.Width(), bounds.Height());
    region->SetShapeId(kShapeId);
    region->SetOwnerSpread(static_cast<int32_t>(page.GetSpreadRef().GetUID().Get()));
    region->SetCellCount(2);
    InterfacePtr<IArdoSpreadAutotagData> autotag(page.GetSpreadRef(), IID_IARDOSPREADAUTOTAGDATA);
    Check(autotag && autotag->GetLayer() != nullptr, "the spread's autotag layer");
    autotag->GetLayer()->AddShape(std::move(region));
    autotag->GetLayer()->Save();
    TwBlackBoxSerializer counter(document, true, IID_ITWDOCAUTOTAGDATAPERSIST);
    Check(counter.WriteInt32(1) && counter.WriteInt32(kShapeId), "the autotag shape counter");
}

void MakePageDocument(const fs::path& path, DemoFacts& facts, int imageMegabytes)
{
    const UIDRef document = NewStyledDocument("Harbour Times, Monday");
    IDataBase* db = document.GetDataBase();
    OxDocument ox(document);
    HostLayout::NewPage(db, ox.GetPage(0).GetSpreadRef().GetUID());
    Check(ox.GetPageCount() == 2, "the second page");

    double left = 0, top = 0, width = 0, height = 0;
    const OxPage first = ox.GetPage(0);
    first.GetBounds(left, top, width, height);
    UID layer = HostLayout::GetSpreadLayer(db, first.GetSpreadRef().GetUID(), kInvalidUID);
    facts.titleFrame =
        TaggedFrame(db, layer, PMRect(left + 36, top + 36, left + 396, top + 80), kTitle, "TITLE", 2, kStoryEntity, kStoryType, 1)
            .Get();
    const UID body =
        TaggedFrame(db, layer, PMRect(left + 36, top + 100, left + 396, top + 220), kBody, "P", 3, kStoryEntity, kStoryType, 2);
    facts.pictureFrame =
        Picture(db, layer, PMRect(left + 36, top + 240, left + 276, top + 400), kStoryEntity, kStoryType, 3).Get();
    // The photo's caption belongs to no entity yet; where it ends, the
    // insertion points of the issue's two entities.
    const UID caption = TextFrame(db, layer, PMRect(left + 292, top + 240, left + 396, top + 300), kCaption);
    InsertionPoints(db, caption, {kStoryEntity, kTideEntity});
    facts.captionFrame = caption.Get();
    facts.captionStory = HostLayout::GetStoryOfFrame(db, caption).Get();
    facts.bodyFrame = body.Get();
    facts.bodyStory = HostLayout::GetStoryOfFrame(db, body).Get();
    AutotagRegion(document, first, PMRect(left + 30, top + 30, left + 402, top + 226));

    const OxPage second = ox.GetPage(1);
    second.GetBounds(left, top, width, height);
    layer = HostLayout::GetSpreadLayer(db, second.GetSpreadRef().GetUID(), kInvalidUID);
    TaggedFrame(db, layer, PMRect(left + 36, top + 36, left + 396, top + 80), kTideTitle, "TITLE", 2, kTideEntity, kTableType, 1);
    const UID tides =
        TaggedFrame(db, layer, PMRect(left + 36, top + 100, left + 396, top + 260), L"High and low water:", "P", 3,
                    kTideEntity, kTableType, 2);
    Table(db, tides, {{L"High water", L"06:12"}, {L"Low water", L"12:25"}, {L"High water", L"18:40"}});
    facts.tideFrame = tides.Get();
    // The big page: four images below the tide table whose pixels make up
    // the size asked for.
    constexpr int kBigImages = 4;
    const auto side = static_cast<uint32_t>(std::sqrt(imageMegabytes * 1048576.0 / (kBigImages * 3)));
    for (int i = 0; imageMegabytes > 0 && i < kBigImages; ++i) {
        const double x = left + 36 + (i % 2) * 184;
        const double y = top + 280 + (i / 2) * 184;
        Check(AddPageImage(db, layer, PMRect(x, y, x + 176, y + 176), side, i), "a big image");
    }
    // As a client's check-in leaves it on the server: a page document that
    // knows its server id and its pages'.
    {
        DLDocument editorial(document);
        editorial.SetDocumentId(kDocument);
        editorial.SetDocumentType(kTwDocTypePage);
        editorial.SetFirstPageId(kFirstPage);
        editorial.SaveData();
    }
    TwOxPageData(first.GetUIDRef()).SetPageId(kFirstPage);
    TwOxPageData(second.GetUIDRef()).SetPageId(kSecondPage);
    DLPage(first).SetOrder(1);
    DLPage(second).SetOrder(2);
    Save(document, path);
}

// The template document as the server holds it: a front page grid of two
// pages (the masthead, the lead story's frames and a picture's place; the
// second page's columns) that knows its server id and its pages', and its
// preview, a PDF of its pages as the host exports them.
void MakeTemplateDocument(const fs::path& path, const fs::path& preview)
{
    const UIDRef document = NewStyledDocument("Front page grid");
    IDataBase* db = document.GetDataBase();
    OxDocument ox(document);
    HostLayout::NewPage(db, ox.GetPage(0).GetSpreadRef().GetUID());
    Check(ox.GetPageCount() == 2, "the template's second page");
    const struct {
        int page;
        double left, top, right, bottom;
        const wchar_t* text;  // none: a picture's place
    } frames[] = {
        {0, 36, 36, 396, 90, L"HARBOUR TIMES"},
        {0, 36, 100, 396, 140, L"Lead story headline"},
        {0, 36, 150, 210, 400, L"Lead story text"},
        {0, 222, 150, 396, 300, nullptr},
        {0, 222, 310, 396, 400, L"Picture caption"},
        {1, 36, 36, 396, 80, L"Inside page headline"},
        {1, 36, 90, 210, 400, L"First column"},
        {1, 222, 90, 396, 400, L"Second column"},
    };
    for (const auto& frame : frames) {
        double left = 0, top = 0, width = 0, height = 0;
        const OxPage page = ox.GetPage(frame.page);
        page.GetBounds(left, top, width, height);
        const UID layer = HostLayout::GetSpreadLayer(db, page.GetSpreadRef().GetUID(), kInvalidUID);
        const PMRect bounds(left + frame.left, top + frame.top, left + frame.right, top + frame.bottom);
        if (frame.text != nullptr)
            TextFrame(db, layer, bounds, frame.text);
        else
            Check(HostLayout::NewGraphicFrame(db, layer, bounds) != kInvalidUID, "the template's picture frame");
    }
    {
        DLDocument editorial(document);
        editorial.SetDocumentId(kTemplateDocument);
        editorial.SetDocumentType(kTwDocTypePage);
        editorial.SetFirstPageId(kDemoTemplatePages[0]);
        editorial.SaveData();
    }
    for (int i = 0; i < 2; ++i) {
        TwOxPageData(ox.GetPage(i).GetUIDRef()).SetPageId(kDemoTemplatePages[i]);
        DLPage(ox.GetPage(i)).SetOrder(i + 1);
    }
    Check(ox.ExportPdf(TwUTF8Conv::Wide(preview.string()), L"[Smallest File Size]", nullptr),
          "the template's preview");
    Save(document, path);
}

std::string Narrow(const std::wstring& text) { return TwUTF8Conv::Narrow(text); }

// A PNG file of 8-bit RGB pixels (rows from the top), its image data in
// stored deflate blocks: small pictures need no compression library.
void WritePng(const fs::path& path, uint32_t width, uint32_t height,
              const std::function<void(uint32_t x, uint32_t y, uint8_t* rgb)>& pixel)
{
    const auto crc = [](const std::string& bytes) {
        uint32_t c = 0xFFFFFFFFu;
        for (unsigned char byte : bytes) {
            c ^= byte;
            for (int k = 0; k < 8; ++k)
                c = (c >> 1) ^ (0xEDB88320u & (0u - (c & 1u)));
        }
        return c ^ 0xFFFFFFFFu;
    };
    const auto be32 = [](uint32_t v) {
        return std::string{static_cast<char>(v >> 24), static_cast<char>(v >> 16), static_cast<char>(v >> 8),
                           static_cast<char>(v)};
    };
    const auto chunk = [&](const std::string& type, const std::string& data) {
        return be32(static_cast<uint32_t>(data.size())) + type + data + be32(crc(type + data));
    };
    std::string raw;
    for (uint32_t y = 0; y < height; ++y) {
        raw.push_back('\0');  // no filter
        for (uint32_t x = 0; x < width; ++x) {
            uint8_t rgb[3] = {0, 0, 0};
            pixel(x, y, rgb);
            raw.append(reinterpret_cast<const char*>(rgb), 3);
        }
    }
    std::string zlib = "\x78\x01";
    for (size_t at = 0; at < raw.size() || at == 0; at += 65535) {
        const size_t length = std::min<size_t>(65535, raw.size() - at);
        const bool last = at + length >= raw.size();
        zlib.push_back(last ? '\1' : '\0');
        zlib.push_back(static_cast<char>(length & 0xFF));
        zlib.push_back(static_cast<char>(length >> 8));
        zlib.push_back(static_cast<char>(~length & 0xFF));
        zlib.push_back(static_cast<char>((~length >> 8) & 0xFF));
        zlib.append(raw, at, length);
        if (last)
            break;
    }
    uint32_t a = 1, b = 0;
    for (unsigned char byte : raw) {
        a = (a + byte) % 65521u;
        b = (b + a) % 65521u;
    }
    zlib += be32((b << 16) | a);
    const std::string header = be32(width) + be32(height) + std::string("\x08\x02\x00\x00\x00", 5);
    Write(path, std::string("\x89PNG\r\n\x1a\n", 8) + chunk("IHDR", header) + chunk("IDAT", zlib) + chunk("IEND", ""));
}

// The asset store's demo pictures: each binary's file and its thumbnail,
// drawn from one function of the position (0..1 across and down).
struct DemoBinary {
    int id;
    const char* name;
    const char* file;
    const char* thumbnail;
    void (*paint)(double x, double y, uint8_t* rgb);
};

const DemoBinary kDemoBinaries[] = {
    {801, "Harbour at dawn", "harbour-dawn.png", "harbour-dawn-thumb.png",
     [](double x, double y, uint8_t* rgb) {
         const bool sea = y > 0.6;
         rgb[0] = static_cast<uint8_t>(sea ? 30 : 240 - 80 * y);
         rgb[1] = static_cast<uint8_t>(sea ? 70 + 60 * x : 170 + 40 * y);
         rgb[2] = static_cast<uint8_t>(sea ? 140 : 120 + 100 * y);
     }},
    {802, "Lighthouse", "lighthouse.png", "lighthouse-thumb.png",
     [](double x, double y, uint8_t* rgb) {
         const bool tower = x > 0.42 && x < 0.58 && y > 0.2;
         const bool stripe = tower && static_cast<int>(y * 10) % 2 == 0;
         rgb[0] = static_cast<uint8_t>(tower ? (stripe ? 200 : 245) : 90);
         rgb[1] = static_cast<uint8_t>(tower ? (stripe ? 30 : 245) : 150);
         rgb[2] = static_cast<uint8_t>(tower ? (stripe ? 30 : 245) : 210);
     }},
    {803, "Fish market", "fish-market.png", "fish-market-thumb.png",
     [](double x, double y, uint8_t* rgb) {
         const bool stall = static_cast<int>(x * 6) % 2 == 0 && y > 0.5;
         rgb[0] = static_cast<uint8_t>(stall ? 220 : 160 + 60 * y);
         rgb[1] = static_cast<uint8_t>(stall ? 120 : 160);
         rgb[2] = static_cast<uint8_t>(stall ? 40 : 140 - 60 * x);
     }},
};

// The pictures' files and thumbnails in the folder, and their store lines:
// the binaries, the stored binary query that finds them (the "DAM" panel's
// selector lists it) and its run.
std::string DemoBinaries(const fs::path& folder)
{
    constexpr int kQuery = 4;
    std::ostringstream lines;
    // Their file type, "PNG image", and its stages: a picture is checked
    // in at "New" or "Approved".
    constexpr int kFileType = 1;
    constexpr int kStage = 1;
    lines << "list|82|*|i:" << kQuery << "|s:Pictures of the issue\n"
          << "list|154|" << kQuery << "|i:0|i:0|e:|i:16|i:0|i:2|i:16|s:Pictures|e:|e:\n"
          << "list|89|*|e:|e:|e:|e:|e:|e:|e:|e:|e:|e:|i:" << kFileType << "|s:PNG image\n"
          << "list|296|*|i:" << kFileType << "|s:PNG image\n"
          << "list|297|" << kFileType << "|i:" << kStage << "|s:New|i:0|i:0|i:0|b:1|b:0\n"
          << "list|297|" << kFileType << "|i:2|s:Approved|i:0|i:0|i:0|b:0|b:0\n";
    for (const DemoBinary& binary : kDemoBinaries) {
        const auto paint = [&](uint32_t width, uint32_t height) {
            return [&, width, height](uint32_t x, uint32_t y, uint8_t* rgb) {
                binary.paint(static_cast<double>(x) / width, static_cast<double>(y) / height, rgb);
            };
        };
        WritePng(folder / binary.file, 320, 200, paint(320, 200));
        WritePng(folder / binary.thumbnail, 96, 60, paint(96, 60));
        lines << "binary|" << binary.id << "|" << binary.file << "|" << binary.file << "|" << binary.thumbnail << "|"
              << kFileType << "|" << kStage << "\n"
              << "list|267|" << kQuery << "|i:16|i:" << binary.id << "|e:|s:" << binary.name << "|i:0|s:" << binary.file
              << "|s:PNG image|e:|e:|s:thumb-" << binary.id << ".jpg|s:thumb-" << binary.id << ".jpg|e:|e:|e:|i:"
              << kStage << "|i:" << kFileType << "\n";
    }
    return lines.str();
}

// The desk's virtual paths (the import panel lists them for CE 1) and the
// file the server keeps at the harbour chart's path under the registration
// tag "chart-monday": a magenta chart with white grid lines. The charts'
// path gives its files the binary file type "PNG image" (1), which an
// import of the document's images into the asset store takes.
std::string DemoVirtualPaths(const fs::path& folder)
{
    WritePng(folder / "harbour-chart.png", 160, 100, [](uint32_t x, uint32_t y, uint8_t* rgb) {
        const bool grid = x % 40 == 0 || y % 25 == 0;
        rgb[0] = grid ? 255 : 200;
        rgb[1] = grid ? 255 : 0;
        rgb[2] = grid ? 255 : 200;
    });
    return "list|188|1|i:5|s:Harbour charts|i:0|e:|e:|i:1\n"
           "list|188|1|i:6|s:Weather maps|i:0|e:|e:|i:0\n"
           "virtualpath|5|chart-monday|harbour-chart.png|harbour-chart.png\n";
}

// An entity's content: its title and body (text nodes), a photo (an image
// node) and a box (a geometry node) that no frame is tagged to yet.
std::string EntityXml(const std::wstring& title, const std::wstring& body)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<EI nodeid=\"1\" lastid=\"5\" nodeType=\"structure\">"
           "<TITLE nodeid=\"2\" nodeType=\"text\">" +
           Narrow(title) + "</TITLE><P nodeid=\"3\" style=\"Body\" nodeType=\"text\">" + Narrow(body) +
           "</P><PHOTO nodeid=\"4\" nodeType=\"image\"/><BOX nodeid=\"5\" nodeType=\"geometry\"/></EI>\n";
}

// The schema of the entities' content: what each element may hold, its
// attributes, and its kind of node (fixed).
const char* const kSchema = R"(<?xml version="1.0" encoding="UTF-8"?>
<xs:schema xmlns:xs="http://www.w3.org/2001/XMLSchema">
  <xs:element name="EI">
    <xs:complexType>
      <xs:sequence>
        <xs:element name="TITLE">
          <xs:complexType mixed="true">
            <xs:attribute name="nodeid" type="xs:int"/>
            <xs:attribute name="nodeType" type="xs:string" fixed="text"/>
          </xs:complexType>
        </xs:element>
        <xs:element name="P" minOccurs="0" maxOccurs="unbounded">
          <xs:complexType mixed="true">
            <xs:attribute name="nodeid" type="xs:int"/>
            <xs:attribute name="style" type="xs:string" default="Body"/>
            <xs:attribute name="nodeType" type="xs:string" fixed="text"/>
          </xs:complexType>
        </xs:element>
        <xs:element name="PHOTO" minOccurs="0" maxOccurs="unbounded">
          <xs:complexType>
            <xs:attribute name="nodeid" type="xs:int"/>
            <xs:attribute name="nodeType" type="xs:string" fixed="image"/>
          </xs:complexType>
        </xs:element>
        <xs:element name="BOX" minOccurs="0" maxOccurs="unbounded">
          <xs:complexType>
            <xs:attribute name="nodeid" type="xs:int"/>
            <xs:attribute name="nodeType" type="xs:string" fixed="geometry"/>
          </xs:complexType>
        </xs:element>
      </xs:sequence>
      <xs:attribute name="nodeid" type="xs:int"/>
      <xs:attribute name="lastid" type="xs:int"/>
      <xs:attribute name="nodeType" type="xs:string" fixed="structure"/>
    </xs:complexType>
  </xs:element>
</xs:schema>
)";

std::string JobOptions(const std::string& name, const std::string& description)
{
    return "%ArdoHost PDF export settings\nName: " + name + "\nDescription: " + description +
           "\nBleedMode: 0\nCropMarks: 0\nColourConversion: none\n";
}

}  // namespace

DemoFacts MakeDemoPublication(const fs::path& folder, int imageMegabytes)
{
    fs::create_directories(folder);
    DemoFacts facts;
    facts.document = kDocument;
    facts.serverName = kServerName;
    facts.page = kFirstPage;
    facts.entity = kStoryEntity;
    facts.bodyText = Narrow(kBody);
    {
        HostSession session;
        std::string error;
        Check(session.RegisterModule(GetModuleResources(), GetModuleImplementationList(), error), error);
        MakePageDocument(folder / "page-500.indd", facts, imageMegabytes);
        MakeTemplateDocument(folder / "template-710.indd", folder / "template-710.pdf");
        Save(NewStyledDocument("Harbour Times styles"), folder / "styles-900.indd");
        // A library for the object property panel (an empty one).
        UIDRef library;
        const fs::path path = folder / "harbour-ads.indl";
        Check(Utils<ILibraryUtils>()->CreateLibrary(IDFile(TwUTF8Conv::Wide(path.string())), &library) == kSuccess,
              "making " + path.string());
        OxLibrary(library).Close();
    }
    Write(folder / "ei-601.xml", EntityXml(kTitle, kBody));
    Write(folder / "ei-602.xml", EntityXml(kTideTitle, L"High and low water:"));
    Write(folder / "ei.xsd", kSchema);
    Write(folder / "print.joboptions", JobOptions("Demo print", "Pages for the press"));
    Write(folder / "web.joboptions", JobOptions("Demo web", "Pages for the web site"));

    std::ostringstream store;
    store << "# The demo publication (made by demo-publication): kind|id|fields, see EditorialStore.h.\n"
          << "publication|" << kPublication << "|Harbour Times\n"
          << "issue|" << kIssue << "|" << kPublication << "|Monday\n"
          << "preset|" << kPrintPreset << "|Demo print|print.joboptions\n"
          << "preset|" << kWebPreset << "|Demo web|web.joboptions\n"
          << "document|" << kStylesDocument << "|9|Harbour-Times-Styles.indd|styles-900.indd\n"
          << "document|" << kDocument << "|1|" << kServerName << "|page-500.indd|" << kStylesDocument << "\n"
          << "page|" << kFirstPage << "|" << kIssue << "|1|" << kDocument << "|" << kPrintPreset << "," << kWebPreset
          << "\n"
          << "page|" << kSecondPage << "|" << kIssue << "|2|" << kDocument << "|" << kPrintPreset << "\n"
          << "entity|" << kStoryEntity << "|" << kFirstPage << "|" << Narrow(kTitle) << "\n"
          << "entity|" << kTideEntity << "|" << kSecondPage << "|" << Narrow(kTideTitle) << "\n";
    // The entity types a new entity may take (types up to 100 are the
    // system's own) and the schema of stories.
    store << "item|77|*|i:101|s:Story|i:0|b:1|b:0\n"
          << "item|77|*|i:102|s:Caption|i:0|b:1|b:0\n"
          << "item|77|*|i:103|s:Tide table|i:0|b:1|b:0\n"
          << "list|76|101|i:1|s:ei.xsd|i:0|b:0|i:0\nint|76|101|1|1\n"
          << "list|76|102|i:1|s:ei.xsd|i:0|b:0|i:0\nint|76|102|1|1\n"
          << "list|76|103|i:1|s:ei.xsd|i:0|b:0|i:0\nint|76|103|1|1\n";
    // Two stored queries of stories: the issue's, and those whose name
    // holds a text asked in the parameters dialog (the entities' Name field,
    // object type 6 and field 2, which the server matches).
    // (Type and name; the server adds the stage the entity is at, and its
    // colour. No CE: the entities' privileges are the user's own.)
    const auto entityRecord = [](int id, const wchar_t* name) {
        const int type = id == kStoryEntity ? kStoryType : kTableType;
        return "|i:6|i:" + std::to_string(id) + "|e:|i:" + std::to_string(type) + "|i:0|i:0|i:0|i:0|s:" +
               Narrow(name) + "\n";
    };
    store << "list|6|*|i:1|s:Stories of the issue|i:0|i:6|i:0|e:|e:|b:0|b:0|e:\n"
          << "list|6|*|i:2|s:Stories named|i:0|i:6|i:0|e:|e:|b:0|b:0|e:\n"
          << "list|154|1|i:0|i:0|e:|i:6|i:0|i:2|i:6|s:Monday|e:|e:\n"
          << "int|154|2|6|1\nint|154|2|3|6\nlist|154|2|i:1|s:Name contains|i:0|i:6|i:2\n"
          << "list|267|1" << entityRecord(kStoryEntity, kTitle) << "list|267|1" << entityRecord(kTideEntity, kTideTitle)
          << "list|267|2" << entityRecord(kStoryEntity, kTitle) << "list|267|2" << entityRecord(kTideEntity, kTideTitle);
    // The autotag types (id, name, element name) the autotag panel offers.
    store << "list|131|*|i:1|s:Title|s:TITLE\nlist|131|*|i:2|s:Body|s:P\nlist|131|*|i:3|s:Picture|s:IMAGE\n";
    // A third, for the items view: the issue's pages (document 500, CE 1)
    // and its stories, in two tabs.
    const auto pageRecord = [](int id, int number) {
        return "|i:5|i:" + std::to_string(id) + "|e:|e:|e:|e:|e:|i:" + std::to_string(kDocument) +
               "|e:|e:|e:|e:|i:1|e:|e:|e:|i:" + std::to_string(number) + "|e:|s:" + std::to_string(number) + "\n";
    };
    store << "list|6|*|i:3|s:Pages and stories|i:0|i:6|i:0|e:|e:|b:0|b:0|e:\n"
          << "list|154|3|i:0|i:0|e:|i:6|i:0|i:2|i:6|s:Monday|e:|e:\n"
          << "list|267|3" << pageRecord(kFirstPage, 1) << "list|267|3" << pageRecord(kSecondPage, 2)
          << "list|267|3" << entityRecord(kStoryEntity, kTitle) << "list|267|3" << entityRecord(kTideEntity, kTideTitle);
    // The desk's CE with its entity workflow, the entity types and schemas,
    // the entities' auxiliary-data definition, and the entities as the
    // entity search finds them (the content panel shows their properties).
    const auto propertyRecord = [](int id, const wchar_t* name, int type, int stage, int colour, const char* desk) {
        return "list|221|*|i:6|i:" + std::to_string(id) + "|s:Front page|i:" + std::to_string(type) + "|i:" +
               std::to_string(stage) + "|i:" + std::to_string(colour) +
               "|i:0|i:0|s:" + Narrow(name) + "|i:0|i:0|i:1|i:0|i:0|s:Monday|e:|e:|s:Demo User|e:|e:|e:|i:0|i:1|i:0|i:" +
               std::to_string(id - 600) + "|e:|b:0|r:i:1,s:Desk,i:1,b:1,b:1,s:" + desk +
               "|r:i:1,s:Web,b:1;i:2,s:Print,b:1\n";
    };
    store << "list|7|*|i:1|s:Harbour desk|i:0|i:0|i:0|i:0|i:0|i:0|i:0|i:0|i:0|i:0|i:0|i:0|i:0|i:" << kExportGroup
          << "\n"
          << "list|168|1|i:1|s:Writing|i:" << kWritingColour << "|i:1\nlist|168|1|i:2|s:Editing|i:" << kEditingColour
          << "|i:2\nlist|168|1|i:3|s:Ready|i:" << kReadyColour << "|i:3\n"
          << "list|276|1|i:0|i:1|i:1\nlist|276|1|i:0|i:1|i:2\nlist|276|1|i:0|i:2|i:3\n"
          << "item|77|*|i:6|s:Story|i:0|b:1|b:0\nitem|77|*|i:7|s:Table|i:0|b:1|b:0\n"
          << "list|76|-1|i:1|s:ei.xsd|i:2|b:1|i:4\n"
          << "list|222|*|i:1|i:1|s:Desk|i:0|e:|b:1|b:1\n"
          << propertyRecord(kStoryEntity, kTitle, kStoryType, 1, kWritingColour, "Harbour")
          << propertyRecord(kTideEntity, kTideTitle, kTableType, 2, kEditingColour, "Weather");
    // The desk's export group: the link to the issue's export that Check
    // In > Revision and Open Export opens.
    store << "list|27|*|s:URL|e:|s:" << kDemoExportLink << "\n";
    // The issue's page workflow (stages: id, name, colour, order; next
    // stages: field 0, from, to) and where the pages and the entities
    // stand in it and in the entity workflow above (the change-stage
    // dialog of a check-in offers the next ones).
    store << "list|145|1|i:10|s:Layout|i:16711680|i:1\nlist|145|1|i:11|s:Proofs|i:65280|i:2\n"
          << "list|145|1|i:12|s:Press|i:255|i:3\n"
          << "list|275|1|i:0|i:10|i:11\nlist|275|1|i:0|i:11|i:12\n";
    for (int page : {kFirstPage, kSecondPage})
        store << "stage|" << page << "|5|10\n";
    store << "stage|" << kStoryEntity << "|6|1\nstage|" << kTideEntity << "|6|2\n";
    // A library for the object property panel, with the sections it is
    // used in: a multi-list value of the server's list 7.
    store << "library|800|Harbour ads.indl|harbour-ads.indl\n"
          << "list|155|7|i:1|s:Sport\nlist|155|7|i:2|s:Culture\nlist|155|7|i:3|s:Local\n"
          << "libraryaux|800|4|Sections|10|7|2\n";
    // A template document as the template search finds it, with a shown and
    // editable auxiliary-data field "Section".
    store << "list|173|*|i:7|i:" << kTemplateDocument << "|e:|e:|e:|s:Front page grid.indd|i:1|b:0"
          << "|r:i:4,s:Section,i:1,b:1,b:1,s:News\n";
    // Its document and pages, which "Check out" checks out, and its preview
    // with the pages' sides (each page where its number puts it), which the
    // "Preview" tab shows.
    store << "document|" << kTemplateDocument << "|1|Front-page-grid.indd|template-710.indd|" << kStylesDocument
          << "\n";
    for (int i = 0; i < 2; ++i)
        store << "page|" << kDemoTemplatePages[i] << "|" << kIssue << "|" << i + 1 << "|" << kTemplateDocument << "\n"
              << "pageside|" << kTemplateDocument << "|" << i + 1 << "|0\n";
    store << "itempreview|" << kTemplateDocument << "|7|1|Front-page-grid.pdf|template-710.pdf\n";
    store << DemoBinaries(folder);
    store << DemoVirtualPaths(folder);
    Write(folder / "store.txt", store.str());
    Write(folder / "contents.txt",
          "# The demo's entities (see EditorialContents.h): content|type|id|content type|XML|schema|schema name\n"
          "content|6|" + std::to_string(kStoryEntity) + "|0|ei-601.xml|ei.xsd|ei.xsd\n"
          "content|6|" + std::to_string(kTideEntity) + "|0|ei-602.xml|ei.xsd|ei.xsd\n");
    Write(folder / "demo.txt", "document=" + std::to_string(facts.document) + "\nserver-name=" + facts.serverName +
                                   "\npage=" + std::to_string(facts.page) + "\nentity=" +
                                   std::to_string(facts.entity) + "\nbody-story=" + std::to_string(facts.bodyStory) +
                                   "\nbody-frame=" + std::to_string(facts.bodyFrame) + "\nbody-text=" +
                                   facts.bodyText + "\ntitle-frame=" + std::to_string(facts.titleFrame) +
                                   "\npicture-frame=" + std::to_string(facts.pictureFrame) + "\ncaption-frame=" +
                                   std::to_string(facts.captionFrame) + "\ncaption-story=" +
                                   std::to_string(facts.captionStory) + "\ntide-frame=" +
                                   std::to_string(facts.tideFrame) + "\n");
    return facts;
}

}  // namespace ardodemo
