/*
 * Finds a character style by cutting its path into names and walking down the style hierarchy of
 * the document's workspace, one group level for each name. A missing document, workspace or name
 * table gives the same kInvalidUID as a style that isn't there, so callers can't tell these apart.
 */
#include "ArdoFindCharStyle.h"

#include "IDataBase.h"
#include "IDocument.h"
#include "IStyles.h"
#include "InterfacePtr.h"

#include <boost/algorithm/string/predicate.hpp>

#include <cwchar>
#include <locale>

namespace {

// Three characters: a hash, one backslash (escaped here) and a hash.
const std::wstring kGroupSeparator = L"#\\#";

// A name up to its first NUL.
std::wstring NameOf(const PMString& name)
{
    const std::wstring wide = name.GetWideString();
    return wide.substr(0, std::wcslen(wide.c_str()));
}

bool SameName(const PMString& name, const std::wstring& part)
{
    // The part is cut at its first NUL just as the name is, so both sides compare alike. Case
    // folding follows the program's global locale.
    return boost::algorithm::iequals(NameOf(name), part.substr(0, std::wcslen(part.c_str())), std::locale());
}

}  // namespace

std::vector<std::wstring> ArdoSplitGroupPath(const std::wstring& path)
{
    std::vector<std::wstring> parts;
    size_t at = 0;
    // The search resumes after the whole separator, so matches never overlap: "#\#\#" gives an
    // empty part and "\#". An empty path still gives one empty part.
    for (size_t next = path.find(kGroupSeparator); next != std::wstring::npos;
         next = path.find(kGroupSeparator, at)) {
        parts.push_back(path.substr(at, next - at));
        at = next + kGroupSeparator.size();
    }
    parts.push_back(path.substr(at));
    return parts;
}

UID ArdoFindStyleInGroup(IStyleGroupHierarchy* node, const std::vector<std::wstring>& parts, size_t depth)
{
    if (node == nullptr || depth >= parts.size())
        return kInvalidUID;
    IDataBase* db = ::GetDataBase(node);
    if (db == nullptr)
        return kInvalidUID;
    const std::wstring& part = parts[depth];
    const bool last = depth + 1 == parts.size();
    for (int32_t i = 0; i < node->GetChildCount(); ++i) {
        const UID uid = node->GetChildUID(i);
        InterfacePtr<IStyleGroupHierarchy> child(node->QueryChild(i));
        if (!child)
            continue;
        switch (child->GetNodeKind()) {
        case IStyleGroupHierarchy::kStyle: {
            // A style met while group names remain can't be the target, even if its name matches.
            if (!last)
                break;
            InterfacePtr<IStyleInfo> style(db, uid, IID_ISTYLEINFO);
            if (!style)
                return kInvalidUID;  // this node's scan ends here
            if (SameName(style->GetName(), part))
                return uid;
            break;
        }
        case IStyleGroupHierarchy::kGroup: {
            InterfacePtr<IStyleGroupInfo> group(child, IID_ISTYLEGROUPINFO);
            if (!group)
                return kInvalidUID;
            if (SameName(group->GetName(), part)) {
                // A miss inside a matching group doesn't end the scan, so a later sibling group of
                // the same name is tried too. If the last part matches a group, the call returns
                // kInvalidUID at once because depth has reached the number of parts.
                const UID found = ArdoFindStyleInGroup(child.get(), parts, depth + 1);
                if (found != kInvalidUID)
                    return found;
            }
            break;
        }
        default:
            break;
        }
    }
    return kInvalidUID;
}

UID ArdoFindCharStyleByPath(IDocument* document, const std::wstring& path)
{
    if (document == nullptr)
        return kInvalidUID;
    const UIDRef workspace = document->GetDocWorkSpace();
    if (workspace.GetDataBase() == nullptr)
        return kInvalidUID;
    InterfacePtr<IStyleNameTable> styles(workspace, IID_ICHARSTYLENAMETABLE);
    if (!styles)
        return kInvalidUID;
    InterfacePtr<IStyleGroupHierarchy> root(styles->QueryRootHierarchy());
    if (!root)
        return kInvalidUID;
    return ArdoFindStyleInGroup(root.get(), ArdoSplitGroupPath(path), 0);
}
