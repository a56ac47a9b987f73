// The stand-in's renderer of snapshots: page items drawn into RGB pixels.
// It paints what a page item and the items below it show, in stacking
// order: fills (their swatch's colour at its tint), placed graphics (their
// pixels scaled into their bounds, over what is below by their alpha), the
// text of text frames' columns and of text on a path, and then the item's
// stroke. What a frame holds shows inside the frame's bounds only. Fills
// and graphics are axis-aligned (a rotated item fills its bounding box);
// strokes follow the item's rectangle through its transform. Text is set
// as the host's text setting sets it (HostTextSetting.h) and drawn in the
// font it was measured with, at its point size, in each character's fill
// colour; a table shows its cells' outlines and text at its anchor's line.
// On screen the text adornments go with the text. Strokes, text and
// adornments are rasterised by MuPDF.

#include "HostItemRenderer.h"

#include "HostGraphicsPort.h"
#include "HostImages.h"
#include "HostFontManager.h"
#include "HostTextAdornments.h"
#include "HostTextSetting.h"
#include "HostLayoutInternal.h"
#include "ILayout.h"
#include "IStyles.h"
#include "ITableModel.h"
#include "ITextEdits.h"
#include "ITextModel.h"

#include <mupdf/fitz.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <map>

using namespace HostInternal;

namespace {

struct Canvas {
    PMRect area;       // spread coordinates shown
    double xScale;     // pixels per point
    double yScale;
    int32_t width;
    int32_t height;
    std::vector<uint8_t>& pixels;  // RGB rows

    // The pixel range [x0, x1) × [y0, y1) a spread rectangle covers, inside
    // the clip and the canvas.
    bool Span(const PMRect& rect, const PMRect& clip, int32_t& x0, int32_t& y0, int32_t& x1, int32_t& y1) const
    {
        const double left = std::max(rect.Left(), clip.Left());
        const double top = std::max(rect.Top(), clip.Top());
        const double right = std::min(rect.Right(), clip.Right());
        const double bottom = std::min(rect.Bottom(), clip.Bottom());
        x0 = std::clamp(static_cast<int32_t>(std::floor((left - area.Left()) * xScale + 0.5)), 0, width);
        y0 = std::clamp(static_cast<int32_t>(std::floor((top - area.Top()) * yScale + 0.5)), 0, height);
        x1 = std::clamp(static_cast<int32_t>(std::floor((right - area.Left()) * xScale + 0.5)), 0, width);
        y1 = std::clamp(static_cast<int32_t>(std::floor((bottom - area.Top()) * yScale + 0.5)), 0, height);
        return x0 < x1 && y0 < y1;
    }
    void Blend(int32_t x, int32_t y, const uint8_t rgb[3], uint8_t alpha)
    {
        uint8_t* p = &pixels[(size_t(y) * width + x) * 3];
        for (int i = 0; i < 3; ++i)
            p[i] = static_cast<uint8_t>((rgb[i] * alpha + p[i] * (255 - alpha) + 127) / 255);
    }
};

using Color = std::array<float, 3>;  // RGB, 0 to 1

// One character of a line: its font (null: none is installed) and size,
// and its colour.
struct Glyph {
    PMPoint origin;  // baseline start, spread coordinates
    int unicode;
    Color color;
    const HostFont* font;
    double size;
};

// Strokes and text, rasterised by MuPDF straight into the canvas' pixels.
// Nothing is drawn when MuPDF cannot be set up.
class Pen {
public:
    explicit Pen(Canvas& canvas)
    {
        fContext = fz_new_context(nullptr, nullptr, FZ_STORE_DEFAULT);
        if (fContext == nullptr)
            return;
        const fz_matrix toPixels{static_cast<float>(canvas.xScale), 0, 0, static_cast<float>(canvas.yScale),
                                 static_cast<float>(-canvas.area.Left() * canvas.xScale),
                                 static_cast<float>(-canvas.area.Top() * canvas.yScale)};
        fToPixels = toPixels;
        if (!Open(canvas))
            Close();
    }
    ~Pen() { Close(); }
    Pen(const Pen&) = delete;
    Pen& operator=(const Pen&) = delete;

    // The closed outline through the corners, centred on it.
    void Stroke(const std::vector<PMPoint>& corners, double weight, const Color& color, const PMRect& clip)
    {
        if (corners.size() < 2 || weight <= 0)
            return;
        Clipped(clip, [&] {
            fPath = fz_new_path(fContext);
            fz_moveto(fContext, fPath, static_cast<float>(corners[0].X()), static_cast<float>(corners[0].Y()));
            for (size_t i = 1; i < corners.size(); ++i)
                fz_lineto(fContext, fPath, static_cast<float>(corners[i].X()), static_cast<float>(corners[i].Y()));
            fz_closepath(fContext, fPath);
            fz_stroke_state stroke = fz_default_stroke_state;
            stroke.linewidth = static_cast<float>(weight);
            stroke.linejoin = FZ_LINEJOIN_MITER;
            fz_stroke_path(fContext, fDevice, fPath, &stroke, fToPixels, fz_device_rgb(fContext), color.data(), 1.0f,
                           fz_default_color_params);
        });
    }

    // Characters, each in its font, size and colour: one text object per
    // run of one colour.
    void Text(const std::vector<Glyph>& glyphs, const PMRect& clip)
    {
        if (glyphs.empty())
            return;
        Clipped(clip, [&] {
            for (size_t i = 0; i < glyphs.size();) {
                fText = fz_new_text(fContext);
                size_t end = i;
                for (; end < glyphs.size() && glyphs[end].color == glyphs[i].color; ++end) {
                    fz_font* font = FontOf(glyphs[end].font);
                    // Without the measured font, Courier (0.6 em) at the
                    // half-em advance the setting gave.
                    const auto size = static_cast<float>(font == fCourier ? glyphs[end].size * 5 / 6 : glyphs[end].size);
                    const fz_matrix place{size, 0, 0, -size, static_cast<float>(glyphs[end].origin.X()),
                                          static_cast<float>(glyphs[end].origin.Y())};
                    fz_show_glyph(fContext, fText, font, place, fz_encode_character(fContext, font, glyphs[end].unicode),
                                  glyphs[end].unicode, 0, 0, FZ_BIDI_LTR, FZ_LANG_UNSET);
                }
                fz_fill_text(fContext, fDevice, fText, fToPixels, fz_device_rgb(fContext), glyphs[i].color.data(), 1.0f,
                             fz_default_color_params);
                fz_drop_text(fContext, fText);
                fText = nullptr;
                i = end;
            }
        });
    }

    // What the port recorded: paths, rectangles, colours, opacity and line
    // widths (the port's text is not painted).
    void Paint(const HostGraphicsPort& port, const PMRect& clip)
    {
        if (port.GetOperations().empty())
            return;
        std::vector<PortState> saved;
        PortState state;
        Clipped(clip, [&] {
            for (const HostGraphicsPort::Operation& operation : port.GetOperations())
                PaintOperation(operation, state, saved);
        });
    }

private:
    struct PortState {
        Color color{0, 0, 0};
        float opacity = 1;
        float lineWidth = 1;
    };

    void PaintOperation(const HostGraphicsPort::Operation& operation, PortState& state, std::vector<PortState>& saved)
    {
        using Op = HostGraphicsPort::Op;
        const auto& v = operation.values;
        auto at = [&v](size_t i) { return static_cast<float>(v[i]); };
        switch (operation.op) {
        case Op::gsave: saved.push_back(state); break;
        case Op::grestore:
            if (!saved.empty()) {
                state = saved.back();
                saved.pop_back();
            }
            break;
        case Op::setrgbcolor: state.color = {at(0), at(1), at(2)}; break;
        case Op::setopacity: state.opacity = at(0); break;
        case Op::setlinewidth: state.lineWidth = at(0); break;
        case Op::rectstroke:
        case Op::rectfill: {
            fz_path* rectangle = RectanglePath(PMRect(std::min(v[0], v[0] + v[2]), std::min(v[1], v[1] + v[3]),
                                                      std::max(v[0], v[0] + v[2]), std::max(v[1], v[1] + v[3])));
            std::swap(rectangle, fPath);
            fz_drop_path(fContext, rectangle);
            operation.op == Op::rectfill ? FillPath(state) : StrokePath(state);
            break;
        }
        case Op::newpath:
            fz_drop_path(fContext, fPath);
            fPath = nullptr;
            break;
        case Op::moveto:
            if (fPath == nullptr)
                fPath = fz_new_path(fContext);
            fz_moveto(fContext, fPath, at(0), at(1));
            break;
        case Op::lineto:
            if (fPath != nullptr)
                fz_lineto(fContext, fPath, at(0), at(1));
            break;
        case Op::curveto:
            if (fPath == nullptr)
                break;
            if (v.size() == 4)
                fz_quadto(fContext, fPath, at(0), at(1), at(2), at(3));
            else
                fz_curveto(fContext, fPath, at(0), at(1), at(2), at(3), at(4), at(5));
            break;
        case Op::closepath:
            if (fPath != nullptr)
                fz_closepath(fContext, fPath);
            break;
        case Op::fill: FillPath(state); break;
        case Op::stroke: StrokePath(state); break;
        case Op::selectfont:
        case Op::show: break;
        }
    }
    // The current path filled or stroked, then dropped.
    void FillPath(const PortState& state)
    {
        if (fPath != nullptr)
            fz_fill_path(fContext, fDevice, fPath, 0, fToPixels, fz_device_rgb(fContext), state.color.data(),
                         state.opacity, fz_default_color_params);
        fz_drop_path(fContext, fPath);
        fPath = nullptr;
    }
    void StrokePath(const PortState& state)
    {
        if (fPath != nullptr) {
            fz_stroke_state stroke = fz_default_stroke_state;
            // Width 0 is the thinnest line the device shows: one pixel.
            stroke.linewidth = state.lineWidth > 0 ? state.lineWidth : static_cast<float>(1 / fToPixels.a);
            fz_stroke_path(fContext, fDevice, fPath, &stroke, fToPixels, fz_device_rgb(fContext), state.color.data(),
                           state.opacity, fz_default_color_params);
        }
        fz_drop_path(fContext, fPath);
        fPath = nullptr;
    }

    bool Open(Canvas& canvas)
    {
        volatile bool opened = false;
        fz_try(fContext)
        {
            fPixmap = fz_new_pixmap_with_data(fContext, fz_device_rgb(fContext), canvas.width, canvas.height, nullptr,
                                              0, canvas.width * 3, canvas.pixels.data());
            fDevice = fz_new_draw_device(fContext, fz_identity, fPixmap);
            fCourier = fz_new_base14_font(fContext, "Courier");
            opened = true;
        }
        fz_catch(fContext) {}
        return opened;
    }
    void Close()
    {
        if (fContext == nullptr)
            return;
        fz_try(fContext)
        {
            if (fDevice != nullptr)
                fz_close_device(fContext, fDevice);
        }
        fz_catch(fContext) {}
        fz_drop_device(fContext, fDevice);
        for (auto& [key, font] : fFonts)
            fz_drop_font(fContext, font);
        fFonts.clear();
        fz_drop_font(fContext, fCourier);
        fz_drop_pixmap(fContext, fPixmap);
        fz_drop_context(fContext);
        fDevice = nullptr;
        fCourier = nullptr;
        fPixmap = nullptr;
        fContext = nullptr;
    }
    // Runs `draw` (MuPDF calls, which may keep what they make in fPath and
    // fText) inside the clip rectangle. A failure stops the pen, since the
    // clip may be left pushed.
    template <class Draw>
    void Clipped(const PMRect& clip, Draw draw)
    {
        if (fDevice == nullptr)
            return;
        fz_path* clipPath = nullptr;
        fz_var(clipPath);
        fz_try(fContext)
        {
            clipPath = RectanglePath(clip);
            fz_clip_path(fContext, fDevice, clipPath, 0, fToPixels, fz_infinite_rect);
            draw();
            fz_pop_clip(fContext, fDevice);
        }
        fz_always(fContext)
        {
            fz_drop_path(fContext, clipPath);
            fz_drop_path(fContext, fPath);
            fz_drop_text(fContext, fText);
            fPath = nullptr;
            fText = nullptr;
        }
        fz_catch(fContext) { Close(); }
    }
    // The font's face, loaded from its file once (Courier when it cannot
    // be); called inside a drawing, whose failure handling covers it.
    fz_font* FontOf(const HostFont* font)
    {
        if (font == nullptr)
            return fCourier;
        const auto key = std::make_pair(font->GetFilePath(), font->GetFaceIndex());
        auto found = fFonts.find(key);
        if (found == fFonts.end()) {
            fz_font* loaded = nullptr;
            fz_var(loaded);
            fz_try(fContext) { loaded = fz_new_font_from_file(fContext, nullptr, key.first.c_str(), static_cast<int>(key.second), 0); }
            fz_catch(fContext) { loaded = nullptr; }
            found = fFonts.emplace(key, loaded).first;
        }
        return found->second != nullptr ? found->second : fCourier;
    }
    fz_path* RectanglePath(const PMRect& r)
    {
        fz_path* path = fz_new_path(fContext);
        fz_rectto(fContext, path, static_cast<float>(r.Left()), static_cast<float>(r.Top()),
                  static_cast<float>(r.Right()), static_cast<float>(r.Bottom()));
        return path;
    }

    fz_context* fContext = nullptr;
    fz_pixmap* fPixmap = nullptr;
    fz_device* fDevice = nullptr;
    fz_font* fCourier = nullptr;
    std::map<std::pair<std::string, long>, fz_font*> fFonts;  // by file and face
    fz_matrix fToPixels = fz_identity;
    fz_path* fPath = nullptr;  // made by a drawing, dropped after it
    fz_text* fText = nullptr;
};

// The RGB of a swatch at a tint (percent); false when it has no colour.
bool SwatchColor(IDataBase* db, UID swatch, PMReal tintPercent, Color& color)
{
    InterfacePtr<IColorData> data(db, swatch, IID_ICOLORDATA);
    PMReal rgb[3] = {0, 0, 0};
    if (!data || !data->GetRGB(rgb[0], rgb[1], rgb[2]))
        return false;
    const double tint = std::clamp<double>(tintPercent, 0, 100) / 100;
    for (int i = 0; i < 3; ++i)
        color[static_cast<size_t>(i)] = static_cast<float>(std::clamp<double>(1 - tint * (1 - rgb[i]), 0, 1));
    return true;
}

PMRect SpreadBoundsOf(IDataBase* db, UID uid)
{
    InterfacePtr<IGeometry> geometry(db, uid, IID_IGEOMETRY);
    return geometry ? InnerToSpreadMatrix(geometry).Transform(geometry->GetPathBoundingBox()) : PMRect();
}

void PaintFill(Canvas& canvas, IDataBase* db, UID item, const PMRect& clip)
{
    InterfacePtr<IGraphicAttributes> attributes(db, item, IID_IGRAPHICATTRIBUTES);
    Color color;
    if (!attributes || !SwatchColor(db, attributes->GetFillSwatch(), attributes->GetFillTint(), color))
        return;
    uint8_t value[3];
    for (size_t i = 0; i < 3; ++i)
        value[i] = static_cast<uint8_t>(std::lround(color[i] * 255));
    int32_t x0, y0, x1, y1;
    if (!canvas.Span(SpreadBoundsOf(db, item), clip, x0, y0, x1, y1))
        return;
    for (int32_t y = y0; y < y1; ++y)
        for (int32_t x = x0; x < x1; ++x)
            canvas.Blend(x, y, value, 255);
}

// The item's rectangle outlined in its stroke swatch's colour, the weight
// centred on the edge.
void PaintStroke(Pen& pen, IDataBase* db, UID item, const PMRect& clip)
{
    InterfacePtr<IGraphicAttributes> attributes(db, item, IID_IGRAPHICATTRIBUTES);
    InterfacePtr<IGeometry> geometry(db, item, IID_IGEOMETRY);
    Color color;
    if (!attributes || !geometry || !SwatchColor(db, attributes->GetStrokeSwatch(), 100, color))
        return;
    const PMRect bounds = geometry->GetPathBoundingBox();
    const PMMatrix toSpread = InnerToSpreadMatrix(geometry);
    std::vector<PMPoint> corners;
    for (const PMPoint& corner : {PMPoint(bounds.Left(), bounds.Top()), PMPoint(bounds.Right(), bounds.Top()),
                                  PMPoint(bounds.Right(), bounds.Bottom()), PMPoint(bounds.Left(), bounds.Bottom())})
        corners.push_back(toSpread.Transform(corner));
    pen.Stroke(corners, attributes->GetStrokeWeight(), color, clip);
}

// The fill colour of the character at the index (black when none is set).
Color CharacterColor(IDataBase* db, const IAttributeStrand* characters, int32_t index)
{
    Color color{0, 0, 0};
    if (characters == nullptr)
        return color;
    InterfacePtr<ITextAttrUID> swatch(static_cast<ITextAttrUID*>(
        characters->QueryAttributeAt(index, HostTextAttr::kFillColor, IID_ITEXTATTRUID)));
    InterfacePtr<ITextAttrRealNumber> tint(static_cast<ITextAttrRealNumber*>(
        characters->QueryAttributeAt(index, HostTextAttr::kFillTint, IID_ITEXTATTRREAL)));
    if (swatch)
        SwatchColor(db, swatch->Get(), tint ? tint->Get() : 100, color);
    return color;
}

// A line's glyphs in the setter's fonts and sizes, in the characters'
// colours; a hyphen where the line breaks at a discretionary hyphen.
void LineGlyphs(IDataBase* db, HostTextSetter& setter, const IAttributeStrand* characters, const std::wstring& text,
                int32_t textStart, const HostSetLine& line, std::vector<Glyph>& glyphs)
{
    for (int32_t i = line.start; i < line.start + line.count; ++i) {
        const wchar_t c = text[static_cast<size_t>(i - textStart)];
        const size_t at = static_cast<size_t>(i - line.start);
        if (HostTextSetter::Draws(c))
            glyphs.push_back({PMPoint(line.x[at], line.baseline), static_cast<int>(c),
                              CharacterColor(db, characters, i), setter.FontAt(i), setter.SizeAt(i)});
    }
    if (line.hyphenated && line.count > 0) {
        const int32_t last = line.start + line.count - 1;
        const size_t at = static_cast<size_t>(line.count - 1);
        glyphs.push_back({PMPoint(line.x[at] + line.width[at], line.baseline), '-', CharacterColor(db, characters, last),
                          setter.FontAt(last), setter.SizeAt(last)});
    }
}

void PaintTable(Pen& pen, IDataBase* db, UID tableFrame, const PMPoint& topLeft, const PMRect& clip);

// The characters a column (of a text frame, or text on a path) shows, set
// in lines from the top of its text area; its tables; on screen, with the
// text adornments of its runs behind and over them.
void PaintColumnText(Pen& pen, IDataBase* db, UID column, const PMRect& clip, bool screen)
{
    InterfacePtr<ITextFrameColumn> data(db, column, IID_ITEXTFRAMECOLUMN);
    InterfacePtr<ITextModel> text(data ? data->QueryTextModel() : nullptr);
    if (!text)
        return;
    const int32_t start = data->TextStart();
    const std::wstring shown = text->CopyRange(start, data->TextSpan());
    InterfacePtr<IAttributeStrand> characters(text->QueryStrand(kCharAttrStrandBoss));
    HostTextSetter setter(*text);
    std::vector<Glyph> glyphs;
    std::vector<const HostSetLine*> tables;
    const std::vector<HostSetLine> lines = setter.Set(start, start + static_cast<int32_t>(shown.size()),
                                                      HostColumnTextArea(db, column));
    for (const HostSetLine& line : lines) {
        if (!line.shown)
            break;
        if (line.table != kInvalidUID)
            tables.push_back(&line);
        else
            LineGlyphs(db, setter, characters, shown, start, line, glyphs);
    }
    HostGraphicsPort behind;
    HostGraphicsPort front;
    if (screen)
        HostDrawColumnAdornments(db, column, behind, front, 0);
    pen.Paint(behind, clip);
    pen.Text(glyphs, clip);
    for (const HostSetLine* line : tables)
        PaintTable(pen, db, line->table, PMPoint(line->x.front(), line->top), clip);
    pen.Paint(front, clip);
}

// A table at its anchor's line: each cell's outline and its text.
void PaintTable(Pen& pen, IDataBase* db, UID tableFrame, const PMPoint& topLeft, const PMRect& clip)
{
    const HostSetTable table(db, tableFrame, topLeft);
    if (table.text == nullptr)
        return;
    InterfacePtr<IAttributeStrand> characters(table.text->QueryStrand(kCharAttrStrandBoss));
    std::vector<Glyph> glyphs;
    for (const HostSetTable::Cell& cell : table.cells) {
        const PMRect& box = cell.box;
        pen.Stroke({PMPoint(box.Left(), box.Top()), PMPoint(box.Right(), box.Top()), PMPoint(box.Right(), box.Bottom()),
                    PMPoint(box.Left(), box.Bottom())},
                   0.5, Color{0, 0, 0}, clip);
        for (const HostSetLine& line : cell.lines)
            LineGlyphs(db, *table.setter, characters, table.characters, 0, line, glyphs);
    }
    pen.Text(glyphs, clip);
}

void PaintPixels(Canvas& canvas, IDataBase* db, UID graphic, const PMRect& clip)
{
    std::vector<uint8_t> rgba;
    uint32_t width = 0, height = 0;
    if (!HostGetRGBPixels(db, graphic, true, rgba, width, height) || width == 0 || height == 0)
        return;
    const PMRect bounds = SpreadBoundsOf(db, graphic);
    int32_t x0, y0, x1, y1;
    if (bounds.Width() <= 0 || bounds.Height() <= 0 || !canvas.Span(bounds, clip, x0, y0, x1, y1))
        return;
    for (int32_t y = y0; y < y1; ++y) {
        // The image pixel under the canvas pixel's centre.
        const double spreadY = canvas.area.Top() + (y + 0.5) / canvas.yScale;
        const auto row = static_cast<uint32_t>(
            std::clamp((spreadY - bounds.Top()) / bounds.Height() * height, 0.0, height - 1.0));
        for (int32_t x = x0; x < x1; ++x) {
            const double spreadX = canvas.area.Left() + (x + 0.5) / canvas.xScale;
            const auto column = static_cast<uint32_t>(
                std::clamp((spreadX - bounds.Left()) / bounds.Width() * width, 0.0, width - 1.0));
            const uint8_t* p = &rgba[(size_t(row) * width + column) * 4];
            canvas.Blend(x, y, p, p[3]);
        }
    }
}

void PaintTree(Canvas& canvas, Pen& pen, IDataBase* db, UID item, const PMRect& clip, bool screen)
{
    InterfacePtr<IItemVisibility> visibility(db, item, IID_IITEMVISIBILITY);
    if (visibility && visibility->IsHidden())
        return;
    PaintFill(canvas, db, item, clip);
    PaintPixels(canvas, db, item, clip);
    if (db->GetClass(item) == kFrameItemBoss)
        PaintColumnText(pen, db, item, clip, screen);
    // What a frame holds shows inside the frame only.
    PMRect inner = clip;
    if (InterfacePtr<IGraphicFrameData>(db, item, IID_IGRAPHICFRAMEDATA)) {
        const PMRect frame = SpreadBoundsOf(db, item);
        inner = PMRect(std::max(clip.Left(), frame.Left()), std::max(clip.Top(), frame.Top()),
                       std::min(clip.Right(), frame.Right()), std::min(clip.Bottom(), frame.Bottom()));
    }
    for (UID child : Children(db, item))
        PaintTree(canvas, pen, db, child, inner, screen);
    InterfacePtr<ISecondTextContainer> second(db, item, IID_ISECONDTEXTCONTAINER);
    if (second && second->GetTextFrameColumnUID() != kInvalidUID)
        PaintColumnText(pen, db, second->GetTextFrameColumnUID(), clip, screen);
    PaintStroke(pen, db, item, clip);
}

}  // namespace

void HostRenderItem(const UIDRef& object, const PMRect& area, double xScale, double yScale, int32_t width,
                    int32_t height, std::vector<uint8_t>& pixels, bool screen)
{
    pixels.assign(size_t(width) * height * 3, 0xFF);
    IDataBase* db = object.GetDataBase();
    if (db == nullptr || width <= 0 || height <= 0)
        return;
    Canvas canvas{area, xScale, yScale, width, height, pixels};
    Pen pen(canvas);
    PaintTree(canvas, pen, db, object.GetUID(), area, screen);
}
