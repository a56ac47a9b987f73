// The host's own script properties (see HostScriptProperties.h).

#include "HostScriptProperties.h"

#include "HostLayoutEdit.h"
#include "ICommand.h"
#include "ILayout.h"
#include "ITextModel.h"
#include "InterfacePtr.h"

#include <algorithm>
#include <sstream>

namespace {

// Serves script reads and writes of a story's characters and a page item's position.
// HostAccessScriptProperty looks up the target's kind and the property in a table and calls the
// matching access function, whose error code it passes back. That function fetches the interface
// it needs from the target, then either puts return data in the request or applies the request's
// value through a story command or a layout edit. A refusal leaves its reason in the request's
// error string and returns kFailure.
PMString ScriptText(const std::string& text) { return PMString(text.c_str(), PMString::kDontTranslateDuringCall); }

ErrorCode Refuse(ScriptRequest& request, const std::string& why)
{
    request.SetErrorString(ScriptText(why));
    return kFailure;
}

// The target's characters up to its thread's final return.
int32_t EditableLength(const ITextModel* text, const ScriptTarget& target)
{
    // With textStart 4, textLength 10 and a thread span of 12, the end is min(14, 11) = 11 and the
    // length 7, which keeps the final return out of reads and replacements. A start beyond the end
    // gives 0, not a negative length.
    const int32_t end = std::min(target.textStart + target.textLength, text->GetPrimaryStoryThreadSpan() - 1);
    return std::max(0, end - target.textStart);
}

ErrorCode AccessContents(ScriptRequest& request)
{
    const ScriptTarget& target = request.GetTarget();
    InterfacePtr<ITextModel> text(target.object, IID_ITEXTMODEL);
    if (!text)
        return Refuse(request, "the target is no story");
    const int32_t length = EditableLength(text, target);
    if (request.IsGet()) {
        request.SetReturnData(ScriptData::Text(
            PMString(text->CopyRange(target.textStart, length), PMString::kDontTranslateDuringCall)));
        return kSuccess;
    }
    PMString value;
    if (!request.GetValue().GetText(value))
        return Refuse(request, "the contents of text are text");
    InterfacePtr<ITextModelCmds> commands(text, IID_ITEXTMODELCMDS);
    InterfacePtr<ICommand> replace(commands ? commands->ReplaceCmd(target.textStart, length, value.GetWideString())
                                            : nullptr);
    if (!replace || CmdUtils::ProcessCommand(replace) != kSuccess) {
        // The failure is reported through the request and the returned code, so the global error
        // code is not left set for whatever runs next.
        ErrorUtils::PMSetGlobalErrorCode(kSuccess);
        return Refuse(request, "the story refused the new text");
    }
    return kSuccess;
}

std::string Number(PMReal value)
{
    PMString text;
    text.AppendNumber(value, -1);
    return text.GetUTF8String();
}

ErrorCode AccessPosition(ScriptRequest& request)
{
    const UIDRef& item = request.GetTarget().object;
    InterfacePtr<IGeometry> geometry(item, IID_IGEOMETRY);
    if (!geometry)
        return Refuse(request, "the target has no bounds");
    const PMRect bounds = InnerToParentMatrix(geometry).Transform(geometry->GetPathBoundingBox());
    if (request.IsGet()) {
        request.SetReturnData(ScriptData::Text(ScriptText(Number(bounds.Left()) + " " + Number(bounds.Top()))));
        return kSuccess;
    }
    PMString value;
    request.GetValue().GetText(value);
    std::istringstream words(value.GetUTF8String());
    double x = 0;
    double y = 0;
    // Both numbers must parse and only white space may follow: "12 30 " is taken, "12" and "12 30
    // pt" are refused.
    if (!(words >> x >> y) || !(words >> std::ws).eof())
        return Refuse(request, "a position is two numbers, \"X Y\"");
    // The size comes from the present bounds: an item at (10, 20) to (60, 50) set to "0 5" goes to
    // (0, 5) to (50, 35).
    const PMRect moved(x, y, x + bounds.Width(), y + (bounds.Bottom() - bounds.Top()));
    if (!HostLayout::SetItemBounds(item.GetDataBase(), item.GetUID(), moved))
        return Refuse(request, "the item cannot be moved");
    return kSuccess;
}

struct HostProperty {
    ScriptObjectKind kind;
    ScriptID property;
    ErrorCode (*access)(ScriptRequest&);
};

const HostProperty kHostProperties[] = {
    {ScriptObjectKind::kText, kHostContentsProperty, AccessContents},
    {ScriptObjectKind::kPageItem, kHostPositionProperty, AccessPosition},
};

}  // namespace

bool HostAccessScriptProperty(ScriptRequest& request, ErrorCode& result)
{
    for (const HostProperty& entry : kHostProperties) {
        if (entry.kind == request.GetTarget().kind && entry.property == request.GetProperty()) {
            result = entry.access(request);
            return true;
        }
    }
    // The result is left as the caller had it when no entry matches.
    return false;
}
