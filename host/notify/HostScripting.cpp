// The dispatcher of script requests to the script providers.

#include "HostObjectModel.h"
#include "HostScriptProperties.h"
#include "HostSession.h"
#include "IScriptProvider.h"
#include "ImplementationRegistry.h"
#include "InterfacePtr.h"

#include <algorithm>

namespace {

// Routes a script request to the first provider that names its property for the target's kind.
// ProcessRequest turns away events that are neither get nor set, then asks the provider classes in
// the object model's order, and falls back on HostAccessScriptProperty when none of them answers.
// The two naming helpers put the kind and the property into readable error messages.
const char* KindName(ScriptObjectKind kind)
{
    switch (kind) {
    case ScriptObjectKind::kApplication:
        return "the application";
    case ScriptObjectKind::kDocument:
        return "a document";
    case ScriptObjectKind::kPage:
        return "a page";
    case ScriptObjectKind::kPageItem:
        return "a page item";
    case ScriptObjectKind::kText:
        return "text";
    }
    return "an object";
}

PMString Text(const std::string& text) { return PMString(text.c_str(), PMString::kDontTranslateDuringCall); }

}  // namespace

namespace ScriptUtils {

std::string ScriptIDText(ScriptID id)
{
    std::string text;
    // The bytes are taken from the highest down, so 0x48636E74 gives 'Hcnt'. One byte outside
    // printable ASCII turns the whole ID into a decimal number: 5 gives "5", since its top byte is
    // 0.
    for (int shift = 24; shift >= 0; shift -= 8) {
        const char c = static_cast<char>((id >> shift) & 0xFF);
        if (c < 0x20 || c > 0x7E)
            return std::to_string(id);
        text += c;
    }
    return "'" + text + "'";
}

ErrorCode ProcessRequest(ScriptRequest& request)
{
    if (!request.IsGet() && !request.IsSet()) {
        request.SetErrorString(Text("unknown script event " + ScriptIDText(request.GetEvent())));
        return kFailure;
    }
    const ScriptObjectKind kind = request.GetTarget().kind;
    for (ClassID classId : HostSession::GetObjectModel().GetClassesWith(IID_ISCRIPTPROVIDER)) {
        InterfacePtr<IScriptProvider> provider(CreateObject2<IScriptProvider>(classId, IID_ISCRIPTPROVIDER));
        if (!provider)
            continue;
        std::vector<ScriptElement> elements;
        provider->GetScriptElements(elements);
        const bool answers = std::any_of(elements.begin(), elements.end(), [&](const ScriptElement& element) {
            return element.kind == kind && element.property == request.GetProperty();
        });
        if (!answers)
            continue;
        // The first provider that lists the property decides the outcome: if it fails, neither
        // later providers nor the host's own properties are tried. Its own error text is kept, and
        // the general one is set only when it left none.
        const ErrorCode result = provider->AccessProperty(request);
        if (result != kSuccess && request.GetErrorString().IsEmpty())
            request.SetErrorString(Text("the provider of " + ScriptIDText(request.GetProperty()) + " failed"));
        return result;
    }
    ErrorCode hostResult = kFailure;
    if (HostAccessScriptProperty(request, hostResult))
        return hostResult;
    request.SetErrorString(Text("no script provider answers property " + ScriptIDText(request.GetProperty()) + " of "
                                + KindName(kind)));
    return kFailure;
}

}  // namespace ScriptUtils
