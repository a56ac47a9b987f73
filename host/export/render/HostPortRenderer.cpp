/*
 * Replays the operations recorded in a HostGraphicsPort on a JUCE graphics context. HostPaintPort
 * feeds them in order to a Painter, which keeps the current colour, line width, font and path in a
 * PaintState and turns the painting operations into JUCE calls. HostRenderPort prepares an image
 * and its transform before calling HostPaintPort, and HostRenderPortToPng writes that image to a
 * file. Operations depend on the state left by earlier ones, so they must be replayed in recorded
 * order.
 */
#include "HostPortRenderer.h"

#include "HostFontManager.h"
#include "HostGraphicsPort.h"

#include <juce_events/juce_events.h>

#include <map>
#include <vector>

namespace {

using Op = HostGraphicsPort::Op;

// What gsave copies and grestore brings back as a whole, including the path under construction.
// The initial values are opaque black, line width 1 and no font.
struct PaintState {
    double red = 0, green = 0, blue = 0, opacity = 1;
    double lineWidth = 1;
    // Borrowed from the recorded operation, so the font must stay alive until painting ends.
    const HostFont* font = nullptr;
    double fontSize = 0;
    juce::Path path;
    bool hasCurrentPoint = false;
};

// Keeps references to the graphics and the options, so both must outlive it.
class Painter {
public:
    Painter(juce::Graphics& graphics, const HostRenderOptions& options) : fGraphics(graphics), fOptions(options) {}

    void Paint(const HostGraphicsPort::Operation& operation)
    {
        const auto& v = operation.values;
        // The count is not checked here: an operation must carry at least as many values as its
        // case reads.
        auto at = [&v](size_t i) { return static_cast<float>(v[i]); };
        switch (operation.op) {
        case Op::gsave: fSaved.push_back(fState); break;
        case Op::grestore:
            // A grestore without a matching gsave leaves the state as it is.
            if (!fSaved.empty()) {
                fState = fSaved.back();
                fSaved.pop_back();
            }
            break;
        case Op::setrgbcolor:
            fState.red = v[0];
            fState.green = v[1];
            fState.blue = v[2];
            break;
        case Op::setopacity: fState.opacity = v[0]; break;
        case Op::setlinewidth: fState.lineWidth = v[0]; break;
        // Uses a path of its own, so a current path under construction survives the rectangle.
        case Op::rectstroke: {
            juce::Path outline;
            outline.addRectangle(at(0), at(1), at(2), at(3));
            Stroke(outline);
            break;
        }
        case Op::rectfill:
            SetColour();
            fGraphics.fillRect(juce::Rectangle<float>(at(0), at(1), at(2), at(3)));
            break;
        case Op::newpath:
            fState.path.clear();
            fState.hasCurrentPoint = false;
            break;
        case Op::moveto:
            fState.path.startNewSubPath(at(0), at(1));
            fState.hasCurrentPoint = true;
            break;
        case Op::lineto:
            // Ignored before a moveto, since JUCE would otherwise start the line at the origin.
            if (fState.hasCurrentPoint)
                fState.path.lineTo(at(0), at(1));
            break;
        case Op::closepath:
            if (fState.hasCurrentPoint)
                fState.path.closeSubPath();
            break;
        case Op::curveto:
            // Without a current point there is nothing to continue.
            if (!fState.hasCurrentPoint)
                break;
            // Four values are one control point and the end point; otherwise six are read, two
            // control points and the end point.
            if (v.size() == 4)
                fState.path.quadraticTo(at(0), at(1), at(2), at(3));
            else
                fState.path.cubicTo(at(0), at(1), at(2), at(3), at(4), at(5));
            break;
        case Op::fill:
            SetColour();
            fGraphics.fillPath(fState.path);
            // Painting consumes the path, so the next shape needs a new moveto. Stroke does the
            // same.
            fState.path.clear();
            fState.hasCurrentPoint = false;
            break;
        case Op::stroke:
            Stroke(fState.path);
            fState.path.clear();
            fState.hasCurrentPoint = false;
            break;
        case Op::selectfont:
            fState.font = operation.font;
            fState.fontSize = v[0];
            break;
        case Op::show: Show(operation.text, at(0), at(1)); break;
        }
    }

private:
    void SetColour()
    {
        fGraphics.setColour(juce::Colour::fromFloatRGBA(static_cast<float>(fState.red), static_cast<float>(fState.green),
                                                        static_cast<float>(fState.blue),
                                                        static_cast<float>(fState.opacity)));
    }

    // The width is in user units and is scaled with the graphics. At scale 2, width 0 becomes 0.5
    // units, which the transform turns into one pixel.
    void Stroke(const juce::Path& path)
    {
        SetColour();
        // Width 0 is the thinnest line the device shows: one pixel.
        const double width = fState.lineWidth > 0 ? fState.lineWidth : 1 / fOptions.scale;
        fGraphics.strokePath(path, juce::PathStrokeType(static_cast<float>(width)));
    }

    // Loads a font file once per Painter and keeps the result under its path. A null for a file
    // that could not be read is kept as well, so it is not read again for each piece of text.
    juce::Typeface::Ptr Typeface(const HostFont& font)
    {
        auto found = fTypefaces.find(font.GetFilePath());
        if (found != fTypefaces.end())
            return found->second;
        juce::Typeface::Ptr typeface;
        juce::MemoryBlock data;
        if (juce::File(font.GetFilePath()).loadFileAsData(data))
            typeface = juce::Typeface::createSystemTypefaceFor(data.getData(), data.getSize());
        fTypefaces[font.GetFilePath()] = typeface;
        return typeface;
    }

    // Places the text with x at its left edge and y on the baseline. Without a font, a positive
    // size or a loadable typeface it draws nothing.
    void Show(const std::u16string& text, float x, float y)
    {
        if (fState.font == nullptr || fState.fontSize <= 0)
            return;
        juce::Typeface::Ptr typeface = Typeface(*fState.font);
        if (typeface == nullptr)
            return;
        // JUCE's font height spans ascent and descent.
        const double height = fState.font->GetAscent(fState.fontSize) + fState.font->GetDescent(fState.fontSize);
        const juce::Font font = juce::Font(typeface).withHeight(static_cast<float>(height));
        juce::GlyphArrangement glyphs;
        glyphs.addLineOfText(font, juce::String(HostWideFromUTF16(text).c_str()), x, y);
        SetColour();
        glyphs.draw(fGraphics);
    }

    juce::Graphics& fGraphics;
    const HostRenderOptions& fOptions;
    PaintState fState;
    std::vector<PaintState> fSaved;
    std::map<std::string, juce::Typeface::Ptr> fTypefaces;
};

}  // namespace

juce::Image HostRenderPort(const HostGraphicsPort& port, const HostRenderOptions& options)
{
    juce::ScopedJuceInitialiser_GUI juce;
    // Sizes below 1 are raised to 1, so the image is never empty.
    juce::Image image(juce::Image::ARGB, std::max(options.width, 1), std::max(options.height, 1), true,
                      juce::SoftwareImageType());
    {
        // The inner block destroys the graphics context before the image is returned, so drawing
        // has finished by then.
        juce::Graphics graphics(image);
        graphics.fillAll(options.background);
        // Moves the origin first and scales afterwards. With origin (100, 50) and scale 2, the
        // point (110, 60) becomes (10, 10) and then pixel (20, 20).
        graphics.addTransform(juce::AffineTransform::translation(static_cast<float>(-options.originX),
                                                                 static_cast<float>(-options.originY))
                                  .scaled(static_cast<float>(options.scale)));
        HostPaintPort(port, graphics, options.scale);
    }
    return image;
}

// The scale does not transform anything here; it must match the one already set on the graphics,
// because it only sizes the thinnest line.
void HostPaintPort(const HostGraphicsPort& port, juce::Graphics& graphics, double scale)
{
    HostRenderOptions options;
    options.scale = scale;
    // Gives the caller's graphics its own state back when painting ends.
    juce::Graphics::ScopedSaveState state(graphics);
    Painter painter(graphics, options);
    for (const auto& operation : port.GetOperations())
        painter.Paint(operation);
}

bool HostRenderPortToPng(const HostGraphicsPort& port, const std::string& path, const HostRenderOptions& options)
{
    const juce::Image image = HostRenderPort(port, options);
    juce::ScopedJuceInitialiser_GUI juce;
    const juce::File file = juce::File::getCurrentWorkingDirectory().getChildFile(juce::String::fromUTF8(path.c_str()));
    // JUCE's file stream appends to an existing file, so the old one must go first; otherwise the
    // new image would land behind the old bytes.
    if (file.existsAsFile() && !file.deleteFile())
        return false;
    juce::FileOutputStream stream(file);
    if (!stream.openedOk())
        return false;
    juce::PNGImageFormat png;
    // The stream buffers its writes, so it is flushed before its status is read; a failure on the
    // last write would otherwise go unnoticed.
    return png.writeImageToStream(image, stream) && (stream.flush(), stream.getStatus().wasOk());
}
