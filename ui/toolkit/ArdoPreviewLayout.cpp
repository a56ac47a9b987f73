/*
 * Converts the bar layout number to and from its one-element XML text, leaving the bounds on the
 * input to ArdoParseStateXml.
 */
#include "ArdoPreviewLayout.h"

#include "ArdoStateXml.h"

#include <juce_core/juce_core.h>

#include <memory>

namespace ArdoPreviewLayout {

Parse Read(const std::wstring& text, int& barLayout)
{
    const std::unique_ptr<juce::XmlElement> root = ArdoParseStateXml(text);
    if (root == nullptr || !root->hasTagName("PREVIEWLAYOUT"))
        return Parse::kOther;
    if (!root->hasAttribute("BarLayout"))
        return Parse::kNoAttribute;
    // The only place that writes `barLayout`; with the other two results the caller's value stays
    // as it was.
    barLayout = root->getIntAttribute("BarLayout", 0);
    return Parse::kLayout;
}

std::wstring Write(int barLayout)
{
    juce::XmlElement root("PREVIEWLAYOUT");
    root.setAttribute("BarLayout", barLayout);
    juce::XmlElement::TextFormat format;
    format.addDefaultHeader = false;
    // A null line ending selects the single-line form of the text.
    format.newLineChars = nullptr;
    format.customEncoding = "UTF-8";
    format.lineWrapLength = 60;
    return root.toString(format).toWideCharPointer();
}

}  // namespace ArdoPreviewLayout

