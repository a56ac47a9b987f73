// PDF export: the presets of the session, the export command and the
// writing of the PDF with MuPDF's document writer.

#include "HostDataBase.h"
#include "HostLayoutInternal.h"
#include "HostSession.h"
#include "ICommandData.h"
#include "ILayout.h"
#include "IPDFExport.h"
#include "ITextModel.h"

#include <mupdf/fitz.h>

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>

using namespace HostInternal;

namespace {

int gSuppressed = 0;

class PDFExportPrefsImpl final : public CPMUnknown<IPDFExportPrefs> {
public:
    using CPMUnknown::CPMUnknown;
    PMString GetName() const override { return fName; }
    void SetName(const PMString& name) override { Change([&] { fName = name; }); }
    PMString GetDescription() const override { return fDescription; }
    void SetDescription(const PMString& description) override { Change([&] { fDescription = description; }); }
    std::string GetJobOptions() const override { return fJobOptions; }
    void SetJobOptions(const std::string& bytes) override { Change([&] { fJobOptions = bytes; }); }
    int32_t GetBleedMode() const override { return fBleedMode; }
    void SetBleedMode(int32_t mode) override { Change([&] { fBleedMode = mode; }); }
    int32_t GetCropMarks() const override { return fCropMarks; }
    void SetCropMarks(int32_t marks) override { Change([&] { fCropMarks = marks; }); }
    void CopyPrefs(const IPDFExportPrefs* other) override
    {
        if (other == nullptr)
            return;
        Change([&] {
            fName = other->GetName();
            fDescription = other->GetDescription();
            fJobOptions = other->GetJobOptions();
            fBleedMode = other->GetBleedMode();
            fCropMarks = other->GetCropMarks();
        });
    }
    void ReadWrite(IPMStream* stream, ImplementationID)
    {
        fName.ReadWrite(stream);
        fDescription.ReadWrite(stream);
        std::u16string bytes(fJobOptions.begin(), fJobOptions.end());
        stream->XferUTF16(bytes);
        fJobOptions.assign(bytes.begin(), bytes.end());
        stream->XferInt32(fBleedMode);
        stream->XferInt32(fCropMarks);
    }

private:
    template <class F>
    void Change(F&& change)
    {
        PreDirty();
        change();
    }
    PMString fName;
    PMString fDescription;
    std::string fJobOptions;
    int32_t fBleedMode = 0;
    int32_t fCropMarks = 0;
};

struct DefaultPreset {
    const char* name;
    const char* description;
};

const DefaultPreset kDefaultPresets[] = {
    {"[High Quality Print]", "For quality printing on desktop printers and proofers."},
    {"[Press Quality]", "For high-quality prepress printing."},
    {"[Smallest File Size]", "For on-screen display, e-mail and the Internet."},
    {"[PDF/X-1a:2001]", "For blind exchange of print-ready content."},
    {"[PDF/X-4:2008]", "For print-ready content with live transparency."},
};

// A ".joboptions" file of this host: a header line and key/value lines.
std::string MakeJobOptions(const IPDFExportPrefs* prefs)
{
    std::ostringstream out;
    out << "%ArdoHost PDF export settings\n";
    out << "Name: " << prefs->GetName().GetUTF8String() << "\n";
    out << "Description: " << prefs->GetDescription().GetUTF8String() << "\n";
    out << "BleedMode: " << prefs->GetBleedMode() << "\n";
    out << "CropMarks: " << prefs->GetCropMarks() << "\n";
    return out.str();
}

class PDFExportStyleListImpl final : public CPMUnknown<IPDFExportStyleList> {
public:
    using CPMUnknown::CPMUnknown;
    int32_t GetNumStyles() const override { return static_cast<int32_t>(Styles().size()); }
    UIDRef GetNthStyleRef(int32_t index) const override
    {
        const auto& styles = Styles();
        return index >= 0 && static_cast<size_t>(index) < styles.size()
                   ? UIDRef(::GetDataBase(this), styles[static_cast<size_t>(index)])
                   : UIDRef::gNull;
    }
    PMString GetNthStyleName(int32_t index) const override
    {
        InterfacePtr<IPDFExportPrefs> prefs(GetNthStyleRef(index), IID_IPDFEXPORTPREFS);
        return prefs ? prefs->GetName() : PMString();
    }
    bool IsNthStyleDefault(int32_t index) const override
    {
        const std::wstring name = GetNthStyleName(index).GetWideString();
        return name.size() > 1 && name.front() == L'[' && name.back() == L']';
    }
    bool IsNthStyleReadOnly(int32_t index) const override { return IsNthStyleDefault(index); }
    UIDRef AddStyle(const PMString& name, const IPDFExportPrefs* prefs) override
    {
        if (name.IsEmpty())
            return UIDRef::gNull;
        const int32_t existing = Find(name);
        if (existing >= 0 && IsNthStyleReadOnly(existing))
            return UIDRef::gNull;
        IDataBase* db = ::GetDataBase(this);
        UID uid = existing >= 0 ? fStyles[static_cast<size_t>(existing)] : db->NewUID(kPDFExportStyleBoss);
        InterfacePtr<IPDFExportPrefs> target(db, uid, IID_IPDFEXPORTPREFS);
        if (prefs != nullptr)
            target->CopyPrefs(prefs);
        target->SetName(name);
        if (existing < 0)
            fStyles.push_back(uid);
        return UIDRef(db, uid);
    }
    bool DeleteStyle(const PMString& name) override
    {
        const int32_t index = Find(name);
        if (index < 0 || IsNthStyleReadOnly(index))
            return false;
        ::GetDataBase(this)->DeleteUID(fStyles[static_cast<size_t>(index)]);
        fStyles.erase(fStyles.begin() + index);
        return true;
    }
    UIDRef ImportStyle(const std::string& path) override
    {
        std::ifstream in(path, std::ios::binary);
        if (!in)
            return UIDRef::gNull;
        std::ostringstream bytes;
        bytes << in.rdbuf();
        std::string base = path.substr(path.find_last_of('/') == std::string::npos ? 0 : path.find_last_of('/') + 1);
        if (const auto dot = base.rfind('.'); dot != std::string::npos && dot > 0)
            base.erase(dot);
        PDFExportPrefsData data;
        data.jobOptions = bytes.str();
        std::istringstream lines(data.jobOptions);
        for (std::string line; std::getline(lines, line);) {
            if (line.rfind("Description: ", 0) == 0)
                data.description = line.substr(13);
        }
        const UIDRef ref = AddStyle(PMString(base.c_str(), PMString::kDontTranslateDuringCall), nullptr);
        InterfacePtr<IPDFExportPrefs> prefs(ref, IID_IPDFEXPORTPREFS);
        if (!prefs)
            return UIDRef::gNull;
        prefs->SetJobOptions(data.jobOptions);
        prefs->SetDescription(PMString(data.description.c_str(), PMString::kDontTranslateDuringCall));
        return ref;
    }
    bool ExportStyle(int32_t index, const std::string& path) const override
    {
        InterfacePtr<IPDFExportPrefs> prefs(GetNthStyleRef(index), IID_IPDFEXPORTPREFS);
        if (!prefs)
            return false;
        const std::string bytes = prefs->GetJobOptions().empty() ? MakeJobOptions(prefs) : prefs->GetJobOptions();
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out << bytes;
        return static_cast<bool>(out);
    }

private:
    struct PDFExportPrefsData {
        std::string jobOptions;
        std::string description;
    };
    int32_t Find(const PMString& name) const
    {
        const auto& styles = Styles();
        for (size_t i = 0; i < styles.size(); ++i) {
            if (GetNthStyleName(static_cast<int32_t>(i)) == name)
                return static_cast<int32_t>(i);
        }
        return -1;
    }
    const std::vector<UID>& Styles() const
    {
        if (!fMade) {
            fMade = true;
            IDataBase* db = ::GetDataBase(this);
            for (const auto& preset : kDefaultPresets) {
                const UID uid = db->NewUID(kPDFExportStyleBoss);
                InterfacePtr<IPDFExportPrefs> prefs(db, uid, IID_IPDFEXPORTPREFS);
                prefs->SetName(PMString(preset.name, PMString::kDontTranslateDuringCall));
                prefs->SetDescription(PMString(preset.description, PMString::kDontTranslateDuringCall));
                prefs->SetJobOptions(MakeJobOptions(prefs));
                fStyles.push_back(uid);
            }
        }
        return fStyles;
    }
    mutable bool fMade = false;
    mutable std::vector<UID> fStyles;
};

class OutputPagesImpl final : public CPMUnknown<IOutputPages> {
public:
    using CPMUnknown::CPMUnknown;
    void SetPages(const UIDList& pages) override { fPages = pages; }
    const UIDList& GetPages() const override { return fPages; }
    void SetName(const PMString& name) override { fName = name; }
    PMString GetName() const override { return fName; }

private:
    UIDList fPages;
    PMString fName;
};

// ---- What a page shows ----

struct PdfLine {
    float x = 0, y = 0;
    std::string text;
};

struct PdfPage {
    float width = 0, height = 0;
    std::vector<fz_rect> outlines;
    std::vector<PdfLine> lines;
};

bool IsShown(IDataBase* db, UID uid)
{
    InterfacePtr<IItemVisibility> visibility(db, uid, IID_IITEMVISIBILITY);
    return !visibility || !visibility->IsHidden();
}

PMRect SpreadBounds(IDataBase* db, UID uid)
{
    InterfacePtr<IGeometry> geometry(db, uid, IID_IGEOMETRY);
    if (!geometry || geometry->GetPathBoundingBox().IsEmpty())
        return PMRect();
    return geometry->GetStrokeBoundingBox(InnerToSpreadMatrix(geometry));
}

fz_rect ToPage(const PMRect& r, const PMRect& page)
{
    return fz_make_rect(static_cast<float>(r.Left() - page.Left()), static_cast<float>(r.Top() - page.Top()),
                        static_cast<float>(r.Right() - page.Left()), static_cast<float>(r.Bottom() - page.Top()));
}

// The text of a column set in lines as the composition gives them.
void AddColumnText(IDataBase* db, UID column, const PMRect& page, PdfPage& out)
{
    InterfacePtr<ITextFrameColumn> data(db, column, IID_ITEXTFRAMECOLUMN);
    InterfacePtr<ITextModel> text(data ? data->QueryTextModel() : nullptr);
    if (!text)
        return;
    const PMRect bounds = SpreadBounds(db, column);
    const auto perLine = static_cast<size_t>(std::max(1.0, std::floor(bounds.Width() / 6.0)));
    std::wstring shown = text->CopyRange(data->TextStart(), data->TextSpan());
    std::vector<std::wstring> lines;
    std::wstring line;
    for (wchar_t c : shown) {
        if (c == kTextChar_CR || line.size() >= perLine) {
            lines.push_back(line);
            line.clear();
            if (c == kTextChar_CR)
                continue;
        }
        if (c >= 0x20 && c != kTextChar_ObjectReplacementCharacter && c != kTextChar_ZeroSpaceNoBreak)
            line.push_back(c);
    }
    if (!line.empty())
        lines.push_back(line);
    PMReal baseline = bounds.Top() + 12;
    for (const auto& l : lines) {
        if (baseline > bounds.Bottom())
            break;
        if (!l.empty())
            out.lines.push_back({static_cast<float>(bounds.Left() - page.Left()),
                                 static_cast<float>(baseline - page.Top()), HostUTF8FromWide(l)});
        baseline += 14.4;
    }
}

void AddItem(IDataBase* db, UID item, const PMRect& page, PdfPage& out)
{
    if (!IsShown(db, item))
        return;
    const ClassID classId = db->GetClass(item);
    if (classId == kGuideItemBoss)
        return;
    if (classId == kMultiColumnItemBoss) {
        for (UID column : Children(db, item))
            AddColumnText(db, column, page, out);
        return;
    }
    if (InterfacePtr<IGraphicFrameData>(db, item, IID_IGRAPHICFRAMEDATA)) {
        const PMRect bounds = SpreadBounds(db, item);
        if (!bounds.IsEmpty())
            out.outlines.push_back(ToPage(bounds, page));
    }
    for (UID child : Children(db, item))
        AddItem(db, child, page, out);
}

PdfPage DescribePage(IDataBase* db, UID page)
{
    PdfPage out;
    InterfacePtr<IGeometry> geometry(db, page, IID_IGEOMETRY);
    if (!geometry)
        return out;
    const PMRect inner = geometry->GetPathBoundingBox();
    out.width = static_cast<float>(inner.Width());
    out.height = static_cast<float>(inner.Height());
    const PMRect bounds = InnerToSpreadMatrix(geometry).Transform(inner);
    InterfacePtr<ISpread> spread(db, SpreadOf(db, page), IID_ISPREAD);
    std::vector<UID> items;
    if (spread)
        spread->GetItemsOnPage(spread->GetPageIndex(page), items, false, false, false);
    for (UID item : items) {
        InterfacePtr<ISpreadLayer> layer(db, Parent(db, item), IID_ISPREADLAYER);
        InterfacePtr<IDocumentLayer> docLayer(layer ? layer->QueryDocLayer() : nullptr);
        if (docLayer && (!docLayer->IsVisible() || !docLayer->IsPrintable()))
            continue;
        AddItem(db, item, bounds, out);
    }
    return out;
}

// Writes the pages; false with a message.
bool WritePdf(const std::vector<PdfPage>& pages, const std::string& path, std::string& error)
{
    const std::string temporary = path + ".writing-" + std::to_string(getpid());
    fz_context* ctx = fz_new_context(nullptr, nullptr, FZ_STORE_DEFAULT);
    if (ctx == nullptr) {
        error = "the PDF library cannot start";
        return false;
    }
    fz_document_writer* writer = nullptr;
    fz_font* font = nullptr;
    fz_path* outline = nullptr;
    fz_text* text = nullptr;
    fz_var(writer);
    fz_var(font);
    fz_var(outline);
    fz_var(text);
    volatile bool failed = false;
    fz_try(ctx)
    {
        writer = fz_new_pdf_writer(ctx, temporary.c_str(), "");
        font = fz_new_base14_font(ctx, "Helvetica");
        const float black[3] = {0, 0, 0};
        fz_stroke_state stroke = fz_default_stroke_state;
        stroke.linewidth = 0.5f;
        for (size_t i = 0; i < pages.size(); ++i) {
            const PdfPage& page = pages[i];
            fz_device* device = fz_begin_page(ctx, writer, fz_make_rect(0, 0, page.width, page.height));
            for (size_t r = 0; r < page.outlines.size(); ++r) {
                outline = fz_new_path(ctx);
                fz_rectto(ctx, outline, page.outlines[r].x0, page.outlines[r].y0, page.outlines[r].x1,
                          page.outlines[r].y1);
                fz_stroke_path(ctx, device, outline, &stroke, fz_identity, fz_device_rgb(ctx), black, 1.0f,
                               fz_default_color_params);
                fz_drop_path(ctx, outline);
                outline = nullptr;
            }
            for (size_t l = 0; l < page.lines.size(); ++l) {
                text = fz_new_text(ctx);
                fz_matrix trm = fz_scale(10, -10);
                trm.e = page.lines[l].x;
                trm.f = page.lines[l].y;
                fz_show_string(ctx, text, font, trm, page.lines[l].text.c_str(), 0, 0, FZ_BIDI_LTR, FZ_LANG_UNSET);
                fz_fill_text(ctx, device, text, fz_identity, fz_device_rgb(ctx), black, 1.0f, fz_default_color_params);
                fz_drop_text(ctx, text);
                text = nullptr;
            }
            fz_end_page(ctx, writer);
        }
        fz_close_document_writer(ctx, writer);
    }
    fz_always(ctx)
    {
        fz_drop_text(ctx, text);
        fz_drop_path(ctx, outline);
        fz_drop_font(ctx, font);
        fz_drop_document_writer(ctx, writer);
    }
    fz_catch(ctx)
    {
        failed = true;
    }
    bool ok = !failed;
    if (!ok)
        error = std::string("the PDF could not be written (") + fz_caught_message(ctx) + ")";
    fz_drop_context(ctx);
    if (ok && std::rename(temporary.c_str(), path.c_str()) != 0) {
        ok = false;
        error = "the PDF could not be put in place";
    }
    if (!ok)
        std::remove(temporary.c_str());
    return ok;
}

class PDFExportCmd final : public Command {
public:
    explicit PDFExportCmd(IPMUnknown* boss) : Command(boss) { SetUndoability(kAutoUndo); }
    void Do() override
    {
        InterfacePtr<ISysFileData> file(this, IID_ISYSFILEDATA);
        InterfacePtr<IOutputPages> output(this, IID_IOUTPUTPAGES);
        if (!file || file->GetSysFile().empty()) {
            Fail("the PDF export has no file");
            return;
        }
        UIDList pages = output ? output->GetPages() : UIDList();
        IDataBase* db = pages.GetDataBase() != nullptr ? pages.GetDataBase() : GetItemList().GetDataBase();
        if (pages.IsEmpty() && db != nullptr) {
            InterfacePtr<IPageList> list(RootRef(db), IID_IPAGELIST);
            for (int32_t i = 0; list && i < list->Count(); ++i)
                pages.Append(list->GetNth(i));
        }
        if (db == nullptr || pages.IsEmpty()) {
            Fail("the PDF export has no pages");
            return;
        }
        std::vector<PdfPage> described;
        for (UID page : pages) {
            if (db->GetClass(page) != kPageBoss) {
                Fail("the PDF export was given an object that is not a page");
                return;
            }
            described.push_back(DescribePage(db, page));
        }
        std::string error;
        if (!WritePdf(described, file->GetSysFile(), error))
            Fail("cannot export \"" + file->GetSysFile() + "\": " + error);
    }
};

enum : uint32_t {
    kPDFExportPrefsImpl = 0x7F02E0,
    kPDFExportStyleListImpl,
    kOutputPagesImpl,
    kPDFExportCmdImpl,
};

const ImplementationRecord kRecords[] = {
    MakeImplementationRecord<PDFExportPrefsImpl, ImplKind::kPersistent>(kPDFExportPrefsImpl, "PDFExportPrefsImpl"),
    MakeImplementationRecord<PDFExportStyleListImpl, ImplKind::kPlain>(kPDFExportStyleListImpl,
                                                                      "PDFExportStyleListImpl"),
    MakeImplementationRecord<OutputPagesImpl, ImplKind::kPlain>(kOutputPagesImpl, "OutputPagesImpl"),
    MakeImplementationRecord<PDFExportCmd, ImplKind::kPlain>(kPDFExportCmdImpl, "PDFExportCmd"),
};

BossInterface I(PMIID iid, uint32_t impl) { return {iid, ImplementationID(impl)}; }

}  // namespace

namespace HostInternal {
ImplementationID DataImplementation(PMIID iid);
}

namespace {

const PluginResources& Resources()
{
    static const PluginResources resources{
        kHostPluginID,
        "ArdoHost",
        {
            {kPDFExportStyleBoss, kInvalidClass, {I(IID_IPDFEXPORTPREFS, kPDFExportPrefsImpl)}, "kPDFExportStyleBoss"},
            {kPDFExportCmdBoss,
             kInvalidClass,
             {I(IID_ICOMMAND, kPDFExportCmdImpl), I(IID_IPDFEXPORTPREFS, kPDFExportPrefsImpl),
              {IID_IPDFEXPORTEXTRADATA, DataImplementation(IID_IINTDATA)},
              {IID_IUIFLAGDATA, DataImplementation(IID_IUIFLAGDATA)},
              {IID_ISYSFILEDATA, DataImplementation(IID_ISYSFILEDATA)}, I(IID_IOUTPUTPAGES, kOutputPagesImpl)},
             "kPDFExportCmdBoss"},
        },
        {{kWorkspaceBoss, {I(IID_IPDFEXPORTSTYLELIST, kPDFExportStyleListImpl)}}}};
    return resources;
}

}  // namespace

SuppressProgressBarDisplay::SuppressProgressBarDisplay() { ++gSuppressed; }
SuppressProgressBarDisplay::~SuppressProgressBarDisplay() { --gSuppressed; }
bool SuppressProgressBarDisplay::IsSuppressed() { return gSuppressed > 0; }

void RegisterHostPdfExport(HostObjectModel& model)
{
    RegisterHostPart(model, Resources(), kRecords, std::size(kRecords));
}
