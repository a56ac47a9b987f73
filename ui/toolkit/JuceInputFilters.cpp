/*
 * Judges an edit by its outcome: Candidate builds the text the editor would hold, Filter hands it
 * to a number parser, and the two filter classes differ only in which parser they pass.
 */
#include "JuceInputFilters.h"

#include "TwDateUtils.h"

#include <typeinfo>

namespace {

// The editor's text with its highlighted region (the caret when nothing is
// selected) replaced by `newInput`.
std::wstring Candidate(juce::TextEditor& editor, const juce::String& newInput)
{
    // With "12" in the editor and the "2" selected, typing "5" gives the candidate "15".
    const juce::Range<int> region = editor.getHighlightedRegion();
    const juce::String text = editor.getText();
    const juce::String result = text.substring(0, region.getStart()) + newInput + text.substring(region.getEnd());
    return result.toWideCharPointer();
}

template <class Parse>
juce::String Filter(juce::TextEditor& editor, const juce::String& newInput, Parse parse)
{
    // The parser is called only for its exception; the number itself is dropped. An empty return
    // value means none of the new input is inserted.
    try {
        parse(Candidate(editor, newInput), "C");
        return newInput;
    } catch (const std::bad_cast&) {
        return {};
    }
}

}  // namespace

juce::String JuceDecimalFilter::filterNewText(juce::TextEditor& editor, const juce::String& newInput)
{
    return Filter(editor, newInput, &TwStringToDouble);
}

juce::String JuceIntegerFilter::filterNewText(juce::TextEditor& editor, const juce::String& newInput)
{
    return Filter(editor, newInput, &TwStringToInt);
}
