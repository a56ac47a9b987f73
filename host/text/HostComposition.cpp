// Composition: the lines each frame column shows, as the text setting
// breaks them (HostTextSetting.h).

#include "HostLayoutInternal.h"
#include "HostTextSetting.h"
#include "ILayout.h"
#include "IStyles.h"
#include "ITextModel.h"
#include "ImplementationRegistry.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <utility>

namespace {

class ComposedLinesImpl final : public CPMUnknown<IComposedLines> {
public:
    using CPMUnknown::CPMUnknown;

    // The range is half-open, and a line that overlaps it even by one character is returned whole,
    // so the result can reach past both ends. Lines follow the order of the frame list.
    std::vector<ComposedLine> GetLines(int32_t start, int32_t end) const override
    {
        std::vector<ComposedLine> lines;
        InterfacePtr<ITextModel> text(this, IID_ITEXTMODEL);
        InterfacePtr<IFrameList> frames(this, IID_IFRAMELIST);
        if (!text || !frames || start >= end)
            return lines;
        HostTextSetter setter(*text);
        IDataBase* db = ::GetDataBase(this);
        for (int32_t i = 0; i < frames->GetFrameCount(); ++i) {
            const int32_t from = frames->GetTextStart(i);
            const int32_t span = frames->GetTextSpan(i);
            // Frames are skipped before setting, since setting is the costly step. An overset or
            // empty frame has no span and gives no lines.
            if (span <= 0 || from + span <= start || from >= end)
                continue;
            const UID column = frames->GetNthFrameUID(i);
            // The frame's full span is set even when the request touches a part of it, so the
            // breaks do not depend on the range asked for.
            for (const HostSetLine& set : setter.Set(from, from + span, HostColumnTextArea(db, column))) {
                // Inclusive index: a line at 10 with 5 characters ends at 14, so a request from 15
                // on leaves it out.
                const int32_t last = set.start + set.count - 1;
                if (set.count <= 0 || last < start || set.start >= end)
                    continue;
                ComposedLine line{set.start, set.count, column, set.hyphenated, 0};
                // Only a line that ends in a paragraph return gets a break kind from the text; the
                // others keep 0.
                if (text->GetChar(last) == kTextChar_CR)
                    line.breakKind = StartPosition(last);
                lines.push_back(line);
            }
        }
        return lines;
    }

private:
    // Reads the attribute over the single character at the index. Without a scanner or the
    // attribute the result is 0.
    int32_t StartPosition(int32_t index) const
    {
        InterfacePtr<IComposeScanner> scanner(this, IID_ICOMPOSESCANNER);
        InterfacePtr<ITextAttrInt32> start(static_cast<ITextAttrInt32*>(
            scanner ? scanner->QueryAttributeAt(index, index + 1, HostTextAttr::kStartParagraph, IID_ITEXTATTRINT)
                    : nullptr));
        return start ? start->Get() : 0;
    }
};

enum : uint32_t {
    kComposedLinesImpl = 0x7F0AB0,
};

const ImplementationRecord kRecords[] = {
    MakeImplementationRecord<ComposedLinesImpl, ImplKind::kPlain>(kComposedLinesImpl, "ComposedLinesImpl"),
};

const PluginResources& Resources()
{
    static const PluginResources resources{
        kHostPluginID,
        "ArdoHost",
        {},
        {{kTextStoryBoss, {{IID_ICOMPOSEDLINES, ImplementationID(kComposedLinesImpl)}}}}};
    return resources;
}

}  // namespace

void RegisterHostComposition(HostObjectModel& model)
{
    RegisterHostPart(model, Resources(), kRecords, std::size(kRecords));
}
