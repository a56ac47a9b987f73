#pragma once

// Paints what a recording graphics port holds into a JUCE image with JUCE's
// software renderer, so that what the plug-ins drew can be looked at. Text is
// drawn with the font file of each selected font. Needs no display.

#include <juce_graphics/juce_graphics.h>

#include <string>

class HostGraphicsPort;

struct HostRenderOptions {
    int width = 200;   // the image's size in pixels
    int height = 200;
    double scale = 1;  // pixels per drawing unit
    double originX = 0;  // the drawing point at the image's top left corner
    double originY = 0;
    juce::Colour background = juce::Colours::white;
};

// The recorded operations painted over the background.
juce::Image HostRenderPort(const HostGraphicsPort& port, const HostRenderOptions& options = {});

// The recorded operations painted through the graphics context as it
// stands (its transform maps drawing units to pixels; `scale` is its
// pixels per drawing unit, for the thinnest lines).
void HostPaintPort(const HostGraphicsPort& port, juce::Graphics& graphics, double scale);

// The same written as a PNG file; false when the file cannot be written.
bool HostRenderPortToPng(const HostGraphicsPort& port, const std::string& path,
                         const HostRenderOptions& options = {});
