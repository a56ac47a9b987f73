/*
 * Serves two script properties of a text range, the insertion-point id and the tag. Reading either
 * one looks up an attribute on the range's first character through QueryAttribute. Setting the
 * insertion point applies a new attribute to the whole range by a command. Setting the tag leaves
 * the text alone: it checks the five texts and stores them in the provider's own fields, where the
 * next valid set replaces them.
 */
#include "TwDLScriptProvider.h"

#include "ArdoScriptAccess.h"
#include "HostGeometry.h"
#include "IArdoInsPointDataAttr.h"
#include "IArdoTagUtils.h"
#include "ICommand.h"
#include "ITextModel.h"
#include "ITwDLDataTagTextAttr.h"
#include "ImplementationRegistry.h"
#include "InterfacePtr.h"
#include "TwModelIDs.h"
#include "TwOxHostUtils.h"

#include <sstream>

namespace {

// The attribute of the class on the target's first character, referenced.
IPMUnknown* QueryAttribute(const ScriptTarget& target, ClassID attributeClass, PMIID interfaceId)
{
    InterfacePtr<ITextModel> text(target.object, IID_ITEXTMODEL);
    // The start must lie on an existing character: in a text of length 10, 9 is accepted and 10 is
    // not.
    if (!text || target.textStart < 0 || target.textStart >= text->TotalLength())
        return nullptr;
    InterfacePtr<IAttributeStrand> strand(text->QueryStrand(kCharAttrStrandBoss));
    if (!strand)
        return nullptr;
    // Looks at the local overrides of that position alone. The callers cast the result to the
    // interface they named, so interfaceId and the cast type must agree, and they own the
    // reference.
    return strand->GetLocalOverrides(target.textStart).QueryByClassID(attributeClass, interfaceId);
}

std::wstring Decimal(int32_t value) { return std::to_wstring(value); }

}  // namespace

void TwDLScriptProvider::GetScriptElements(std::vector<ScriptElement>& elements) const
{
    elements.push_back({ScriptObjectKind::kText, MakeScriptID("Twav")});
    elements.push_back({ScriptObjectKind::kText, MakeScriptID("Twtg")});
}

ErrorCode TwDLScriptProvider::AccessProperty(ScriptRequest& request)
{
    if (request.GetProperty() == MakeScriptID("Twav"))
        return AccessInsPoint(request);
    // Any property other than 'Twav' is treated as the tag, so a further element in
    // GetScriptElements needs its own branch above this line.
    return AccessTag(request);
}

ErrorCode TwDLScriptProvider::AccessInsPoint(ScriptRequest& request)
{
    const ScriptTarget& target = request.GetTarget();
    if (request.IsGet()) {
        InterfacePtr<IArdoInsPointDataAttr> attr(static_cast<IArdoInsPointDataAttr*>(
            QueryAttribute(target, kArdoInsPointAttrBoss, IID_IARDOINSPOINTDATAATTR)));
        // Text without the attribute reports no target rather than an id of 0.
        if (!attr)
            return kArdoScriptNoTarget;
        request.SetReturnData(ScriptData::Int32(attr->GetId()));
        return kSuccess;
    }
    if (!request.IsSet())
        return kArdoScriptNotGetOrSet;
    int32_t id = 0;
    if (!request.GetValue().GetInt32(id))
        return kArdoScriptWrongParameter;
    InterfacePtr<ITextModelCmds> commands(target.object, IID_ITEXTMODELCMDS);
    if (!commands)
        return kArdoScriptNoTarget;
    InterfacePtr<ITextModel> text(target.object, IID_ITEXTMODEL);
    // The range needs at least one character and must end within the text: with a length of 10,
    // start 8 and length 2 pass, while length 3 is refused.
    if (!text || target.textStart < 0 || target.textLength < 1
        || target.textStart + target.textLength > text->TotalLength())
        return kArdoScriptTargetRefuses;
    InterfacePtr<IArdoTagUtils> tags(TwQuerySessionInterface<IArdoTagUtils>());
    InterfacePtr<IArdoInsPointDataAttr> attr(tags ? tags->CreateInsPoint(id) : nullptr);
    if (!attr)
        return kFailure;
    // The attribute goes into a list because ApplyCmd takes one; the command then covers the whole
    // range, whereas reading looks at its first character only.
    AttributeBossList list;
    list.ApplyAttribute(attr);
    InterfacePtr<ICommand> apply(commands->ApplyCmd(target.textStart, target.textLength, list, kCharAttrStrandBoss));
    return apply ? CmdUtils::ProcessCommand(apply) : kArdoScriptTargetRefuses;
}

ErrorCode TwDLScriptProvider::AccessTag(ScriptRequest& request)
{
    if (request.IsGet()) {
        InterfacePtr<ITwDLDataTagTextAttr> tag(static_cast<ITwDLDataTagTextAttr*>(
            QueryAttribute(request.GetTarget(), kTwDLTagAttrBoss, IID_ITWDLDATATAGTEXTATTR)));
        if (!tag)
            return kArdoScriptNoTarget;
        std::vector<ScriptData> list;
        // The order is the one a set expects back, so a script can read the list and pass it on
        // unchanged. The last text is constant.
        for (const std::wstring& text : {tag->GetName().GetWideString(), Decimal(tag->GetObjectType()),
                                         Decimal(tag->GetObjectId()), Decimal(tag->GetTagIndex()),
                                         std::wstring(L"0")})
            list.push_back(ScriptData::Text(PMString(text, PMString::kDontTranslateDuringCall)));
        request.SetReturnData(ScriptData::List(list));
        return kSuccess;
    }
    if (!request.IsSet())
        return kArdoScriptNotGetOrSet;
    const ScriptData& value = request.GetValue();
    // An empty value is reported as missing; a value of the wrong shape falls through to the
    // wrong-parameter error below.
    if (value.IsEmpty())
        return ArdoScriptParameterError(request, true);
    std::vector<ScriptData> list;
    std::vector<std::wstring> texts;
    if (value.GetList(list) && list.size() == 5) {
        for (const ScriptData& item : list) {
            PMString text;
            // Stopping early leaves fewer than five texts, so the one count test below catches a
            // wrong list, a wrong length and an entry that is not text.
            if (!item.GetText(text))
                break;
            texts.push_back(text.GetWideString());
        }
    }
    if (texts.size() != 5)
        return ArdoScriptParameterError(request, false);
    fText = texts[0];
    for (int i = 0; i < 4; ++i) {
        // Texts 1 to 4 go to values 0 to 3. The list "Title", "3", "17", "2", "0" stores 3, 17, 2
        // and 0 beside the text "Title". A text that does not start with a number stores 0.
        std::wistringstream in(texts[static_cast<size_t>(i) + 1]);
        int32_t number = 0;
        in >> number;
        fValues[i] = number;
    }
    return kSuccess;
}

// Sets the message and returns the matching code together, so a caller can return the result
// directly and the two cannot disagree.
ErrorCode ArdoScriptParameterError(ScriptRequest& request, bool missing)
{
    request.SetErrorString(PMString(missing ? "Missing parameter" : "Wrong parameter",
                                    PMString::kDontTranslateDuringCall));
    return missing ? kArdoScriptMissingParameter : kArdoScriptWrongParameter;
}

CREATE_PMINTERFACE(TwDLScriptProvider, kTwDLScriptProviderImpl.Get());
