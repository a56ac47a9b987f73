#pragma once

// The XML text of a display state as the server gives it back
// (ArdoDisplayStatusManager.h), parsed for the component that saved it,
// within bounds the toolkit's parser does not keep: it expands the
// entities a document type declaration defines, each inside the others,
// without end, loops for ever on a processing instruction followed by text
// inside an element, and reads nested elements by recursion. A state a
// component writes is a few lines of elements, with at most an XML
// declaration before them, so a text that declares a document type, has a
// processing instruction after its start, is longer than kArdoMaxStateText
// or nests elements deeper than kArdoMaxStateNesting is refused unread.

#include <juce_core/juce_core.h>

#include <cstddef>
#include <memory>
#include <string>

constexpr size_t kArdoMaxStateText = 256 * 1024;
constexpr size_t kArdoMaxStateNesting = 64;

// The text's element; null when the text is no XML or is refused.
std::unique_ptr<juce::XmlElement> ArdoParseStateXml(const std::wstring& text);

// An element read from a state written again as text, for a part of the
// toolkit that takes its state as text. Not the toolkit's one-line form:
// that one fails on an element whose text is followed by a child element.
juce::String ArdoStateXmlText(const juce::XmlElement& element);
