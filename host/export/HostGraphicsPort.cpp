/*
 * Records drawing calls in a list instead of painting them, and can print that list as text. Each
 * call appends one Operation with its numbers, and for some calls a text or a font; Describe walks
 * the list in call order. Fonts in the list are referenced, so entries have to be removed through
 * ClearOperations, which the destructor calls too.
 */
#include "HostGraphicsPort.h"

#include "HostFontManager.h"

#include <sstream>

HostGraphicsPort::~HostGraphicsPort() { ClearOperations(); }

// For operations that carry numbers only; the text stays empty and the font null, which
// ClearOperations relies on.
void HostGraphicsPort::Add(Op op, std::vector<double> values) { fOperations.push_back({op, std::move(values), {}, nullptr}); }

void HostGraphicsPort::gsave() { Add(Op::gsave, {}); }
void HostGraphicsPort::grestore() { Add(Op::grestore, {}); }

void HostGraphicsPort::setrgbcolor(double red, double green, double blue) { Add(Op::setrgbcolor, {red, green, blue}); }
void HostGraphicsPort::setopacity(double opacity) { Add(Op::setopacity, {opacity}); }
void HostGraphicsPort::setlinewidth(double width) { Add(Op::setlinewidth, {width}); }

void HostGraphicsPort::rectstroke(double x, double y, double width, double height)
{
    Add(Op::rectstroke, {x, y, width, height});
}

void HostGraphicsPort::rectfill(double x, double y, double width, double height)
{
    Add(Op::rectfill, {x, y, width, height});
}

void HostGraphicsPort::newpath() { Add(Op::newpath, {}); }
void HostGraphicsPort::moveto(double x, double y) { Add(Op::moveto, {x, y}); }
void HostGraphicsPort::lineto(double x, double y) { Add(Op::lineto, {x, y}); }
void HostGraphicsPort::closepath() { Add(Op::closepath, {}); }
// Both forms of curveto record the same Op; a reader tells them apart by the count of values, four
// here and six below.
void HostGraphicsPort::curveto(double x1, double y1, double x2, double y2) { Add(Op::curveto, {x1, y1, x2, y2}); }

void HostGraphicsPort::curveto(double x1, double y1, double x2, double y2, double x3, double y3)
{
    Add(Op::curveto, {x1, y1, x2, y2, x3, y3});
}

void HostGraphicsPort::fill() { Add(Op::fill, {}); }
void HostGraphicsPort::stroke() { Add(Op::stroke, {}); }

void HostGraphicsPort::selectfont(const HostFont* font, double size)
{
    // The list outlives the call, so it takes its own reference. A null font is recorded as well
    // and has nothing to release.
    if (font != nullptr)
        font->AddRef();
    fOperations.push_back({Op::selectfont, {size}, {}, font});
}

void HostGraphicsPort::show(double x, double y, const std::u16string& text)
{
    fOperations.push_back({Op::show, {x, y}, text, nullptr});
}

void HostGraphicsPort::ClearOperations()
{
    // The references go before the entries, since the list holds plain pointers that release
    // nothing when erased.
    for (const Operation& operation : fOperations)
        if (operation.font != nullptr)
            operation.font->Release();
    fOperations.clear();
}

const char* HostGraphicsPort::OpName(Op op)
{
    switch (op) {
    case Op::gsave: return "gsave";
    case Op::grestore: return "grestore";
    case Op::setrgbcolor: return "setrgbcolor";
    case Op::setopacity: return "setopacity";
    case Op::setlinewidth: return "setlinewidth";
    case Op::rectstroke: return "rectstroke";
    case Op::rectfill: return "rectfill";
    case Op::newpath: return "newpath";
    case Op::moveto: return "moveto";
    case Op::lineto: return "lineto";
    case Op::curveto: return "curveto";
    case Op::closepath: return "closepath";
    case Op::fill: return "fill";
    case Op::stroke: return "stroke";
    case Op::selectfont: return "selectfont";
    case Op::show: return "show";
    }
    // Reached only for a value that is none of the cases above.
    return "?";
}

// One line for each operation: the name, then its values. A font name comes before the size, as in
// selectfont "Name" 12, while shown text follows its position, as in show 10 20 "Hi".
std::string HostGraphicsPort::Describe() const
{
    std::ostringstream out;
    // The classic locale keeps the decimal point and leaves out digit grouping, so the text is the
    // same under any global locale. Numbers have the stream's default six significant digits:
    // 1234.5678 prints as 1234.57.
    out.imbue(std::locale::classic());
    for (const Operation& operation : fOperations) {
        out << OpName(operation.op);
        if (operation.op == Op::selectfont)
            out << " \"" << (operation.font != nullptr ? HostUTF8FromWide(operation.font->GetFamilyName()) : "")
                << "\"";
        for (double value : operation.values)
            out << ' ' << value;
        if (operation.op == Op::show)
            out << " \"" << HostUTF8FromWide(HostWideFromUTF16(operation.text)) << "\"";
        out << '\n';
    }
    return out.str();
}
