/*
 * Turns a query id and its parameter text into one XML element and back, using the JUCE XML
 * classes, so that what one function writes the other can read.
 */
#include "ArdoQueryData.h"

#include "ArdoStateXml.h"

#include <juce_core/juce_core.h>

std::wstring ArdoWriteQueryData(int queryId, const std::wstring& parameterText)
{
    juce::XmlElement element("QUERYDATA");
    element.setAttribute("queryId", queryId);
    // JUCE escapes the text; an empty one adds no child and reads back as empty.
    if (!parameterText.empty())
        element.addTextElement(juce::String(parameterText.c_str()));
    return element.toString(juce::XmlElement::TextFormat().singleLine().withoutHeader()).toWideCharPointer();
}

bool ArdoReadQueryData(const std::wstring& text, int& queryId, std::wstring& parameterText)
{
    if (text.empty())
        return false;
    const std::unique_ptr<juce::XmlElement> element = ArdoParseStateXml(text);
    if (element == nullptr || !element->hasTagName("QUERYDATA"))
        return false;
    queryId = element->getIntAttribute("queryId", 0);
    parameterText = element->getAllSubText().toWideCharPointer();
    return true;
}
