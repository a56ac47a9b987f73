/*
 * Compares two trees of styles by full path and records the outcome as name marks in the open
 * document. Compare opens the styles document, takes old marks off, walks the server's tree for
 * styles defined differently, then looks up the document's own styles for those the server lacks,
 * and renames last. The two name tables and the phase flag are shared state: Compare sets them
 * before each walk, and they decide where the helpers look and which result list they fill.
 * UpdateDocumentStyles runs an import command first and then goes through the same comparison.
 */
#include "DLDocStylesCompare.h"

#include "AttributeBossList.h"
#include "DLDocument.h"
#include "HostLayoutIDs.h"
#include "ICommand.h"
#include "ICommandData.h"
#include "IStyles.h"
#include "ITextEdits.h"
#include "ITextModel.h"
#include "InterfacePtr.h"
#include "TwUTF8Conv.h"

#include <cmath>

namespace {

constexpr ClassID kRenameStyleCmdBoss{0xCA97};
constexpr ClassID kImportStylesCmdBoss{0x2BE};
constexpr PMIID IID_IIMPORTSTYLESOPTION{0xCA03};
// Taken out of the effective attributes, so a difference in it alone never makes a style count as
// modified.
constexpr ClassID kTagTextAttribute{0xC1A09};
// Stands between the parts of a full path; GetReport replaces it with something readable.
constexpr wchar_t kPathSeparator = 0xE00B;
// Both marks must stay three characters long: HasMark compares, and RenameWithMark cuts, exactly
// three.
const std::wstring kObsoleteMark = L"***";
const std::wstring kModifiedMark = L"!!!";

// Null when the document has no such table; callers test it before use.
InterfacePtr<IStyleNameTable> Table(const UIDRef& document, bool paragraph)
{
    return InterfacePtr<IStyleNameTable>(document, paragraph ? IID_IPARASTYLENAMETABLE : IID_ICHARSTYLENAMETABLE);
}

// A name shorter than three characters is no error: compare clips to its length and finds it
// different from both marks.
bool HasMark(const std::wstring& name)
{
    return name.compare(0, 3, kObsoleteMark) == 0 || name.compare(0, 3, kModifiedMark) == 0;
}

// One undo step around the renames of a comparison.
class RenameSequence {
public:
    RenameSequence() : fSequence(CmdUtils::BeginCommandSequence())
    {
        if (fSequence)
            fSequence->SetName(PMString("Mark document styles"));
    }
    // Ending the sequence in the destructor covers early returns too, such as the one in
    // UpdateDocumentStyles when there is no character table.
    ~RenameSequence()
    {
        if (fSequence)
            CmdUtils::EndCommandSequence(fSequence);
    }
    // A copy would end the same sequence a second time.
    RenameSequence(const RenameSequence&) = delete;
    RenameSequence& operator=(const RenameSequence&) = delete;

private:
    ICommandSequence* fSequence;
};

}  // namespace

DLDocStylesCompare::DLDocStylesCompare(const UIDRef& document) : fDocument(document) {}

DLDocStylesCompare::~DLDocStylesCompare() = default;

// Walks depth first, so the styles of a group land where the group stands among its siblings. The
// vector is appended to and not cleared, which the recursion depends on; callers reusing a vector
// must empty it themselves.
void DLDocStylesCompare::CollectStyles(IDataBase* db, UID node, std::vector<UID>& styles)
{
    InterfacePtr<IStyleGroupHierarchy> hierarchy(db, node, IID_ISTYLEGROUPHIERARCHY);
    for (int32_t i = 0; hierarchy && i < hierarchy->GetChildCount(); ++i) {
        const UID child = hierarchy->GetChildUID(i);
        InterfacePtr<IStyleGroupHierarchy> childNode(db, child, IID_ISTYLEGROUPHIERARCHY);
        if (!childNode)
            continue;
        if (childNode->GetNodeKind() == IStyleGroupHierarchy::kGroup)
            CollectStyles(db, child, styles);
        else if (childNode->GetNodeKind() == IStyleGroupHierarchy::kStyle)
            styles.push_back(child);
    }
}

// A UID without a hierarchy node gives an empty path.
std::wstring DLDocStylesCompare::FullPath(IDataBase* db, UID style) const
{
    InterfacePtr<IStyleGroupHierarchy> node(db, style, IID_ISTYLEGROUPHIERARCHY);
    return node ? node->GetFullPath().GetWideString() : std::wstring();
}

bool DLDocStylesCompare::Compare(const std::wstring& stylesPath, bool closeQuietly)
{
    // Cleared before anything can fail, so that after a false result GetReport shows nothing of an
    // earlier comparison.
    fHasObsolete = fHasModified = false;
    fObsoleteParagraph.clear();
    fModifiedParagraph.clear();
    fObsoleteCharacter.clear();
    fModifiedCharacter.clear();
    DLDocument styles;
    // A path that leads to the very document being compared is refused as well, since it would be
    // measured against itself.
    if (!styles.Open(stylesPath, false) || styles.GetUIDRef() == fDocument)
        return false;
    fStylesDocument = styles.GetUIDRef();
    IDataBase* db = fDocument.GetDataBase();
    InterfacePtr<IStyleNameTable> documentParagraph = Table(fDocument, true);
    InterfacePtr<IStyleNameTable> documentCharacter = Table(fDocument, false);
    InterfacePtr<IStyleNameTable> serverParagraph = Table(fStylesDocument, true);
    InterfacePtr<IStyleNameTable> serverCharacter = Table(fStylesDocument, false);
    // All four tables are required before the first rename, so an incomplete pair leaves the
    // document untouched.
    const bool complete = documentParagraph && documentCharacter && serverParagraph && serverCharacter;
    if (complete) {
        // The sequence lives for this block only, so the undo step is finished before the styles
        // document is closed below.
        RenameSequence sequence;
        fCharacterPhase = false;
        // Borrowed pointers: the InterfacePtrs of this function own the tables, hence the reset to
        // null further down.
        fDocumentManager = documentParagraph.get();
        fServerManager = serverParagraph.get();
        std::vector<UID> paragraphStyles;
        std::vector<UID> characterStyles;
        // Marks come off before any lookup, because a style still named "***Body" would not be
        // found under the server's "Body". The UIDs gathered here are used again by
        // FindObsoleteStyles after the renames; only names change.
        CollectStyles(db, documentParagraph->GetStyleGroupManagerRef().GetUID(), paragraphStyles);
        UnmarkStyles(paragraphStyles);
        CollectStyles(db, documentCharacter->GetStyleGroupManagerRef().GetUID(), characterStyles);
        UnmarkStyles(characterStyles);
        CompareHierarchy(serverParagraph->GetStyleGroupManagerRef().GetUID());
        FindObsoleteStyles(paragraphStyles);
        // From here on the Add methods fill the character lists, and lookups go to the character
        // tables.
        fCharacterPhase = true;
        fDocumentManager = documentCharacter.get();
        fServerManager = serverCharacter.get();
        CompareHierarchy(serverCharacter->GetStyleGroupManagerRef().GetUID());
        FindObsoleteStyles(characterStyles);
        // Marking waits until both phases are done. StylesEqual compares base and next styles by
        // full path, so a base already renamed to "!!!Base" would make the styles built on it look
        // different.
        MarkStyles();
    }
    fServerManager = nullptr;
    fDocumentManager = nullptr;
    if (closeQuietly)
        styles.CloseSilently();
    else
        styles.Close();
    fStylesDocument = UIDRef();
    return complete;
}

// Looks for styles present on both sides but defined differently. A style that only the server has
// is passed over without a record.
void DLDocStylesCompare::CompareHierarchy(UID serverNode)
{
    IDataBase* serverDb = fStylesDocument.GetDataBase();
    InterfacePtr<IStyleGroupHierarchy> node(serverDb, serverNode, IID_ISTYLEGROUPHIERARCHY);
    for (int32_t i = 0; node && i < node->GetChildCount(); ++i) {
        const UID child = node->GetChildUID(i);
        // The server's default style is left out of the comparison.
        if (child == fServerManager->GetDefaultStyleUID())
            continue;
        InterfacePtr<IStyleGroupHierarchy> childNode(serverDb, child, IID_ISTYLEGROUPHIERARCHY);
        if (!childNode)
            continue;
        const UID found = fDocumentManager->FindByFullPath(childNode->GetFullPath());
        if (childNode->GetNodeKind() == IStyleGroupHierarchy::kGroup) {
            // A group the document lacks is not descended: the paths of its styles contain the
            // group, so they would have no counterpart either.
            if (found != kInvalidUID)
                CompareHierarchy(child);
        } else if (childNode->GetNodeKind() == IStyleGroupHierarchy::kStyle && found != kInvalidUID &&
                   !StylesEqual(child, found)) {
            // AddModifiedStyle leaves the flag alone, unlike AddObsoleteStyle, so it is set here.
            fHasModified = true;
            AddModifiedStyle(found);
        }
    }
}

// Gathers what a style amounts to with its ancestors, so that two styles compare by result and not
// by which level sets a value. The chain is collected from the style upwards and applied in
// reverse, the root first: with a base size of 10 and an own size of 12, the 12 is applied last.
AttributeBossList DLDocStylesCompare::GetEffectiveAttributes(IDataBase* db, UID style)
{
    std::vector<UID> chain;
    // The limit of 64 ends the walk if the based-on links form a circle; ancestors beyond it are
    // not applied.
    for (UID current = style; current != kInvalidUID && chain.size() < 64;) {
        InterfacePtr<IStyleInfo> info(db, current, IID_ISTYLEINFO);
        if (!info)
            break;
        chain.push_back(current);
        current = info->GetBasedOn();
    }
    AttributeBossList result;
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        InterfacePtr<ITextAttributes> own(db, *it, IID_ITEXTATTRIBUTES);
        if (own)
            result.ApplyAttributes(own->GetAttributes());
    }
    result.ClearOverride(kTagTextAttribute);
    return result;
}

// Compares references first, then the set of attribute classes, then the values one by one. UIDs
// mean something only inside their own database, so references to other styles are compared by
// full path. A style without style info on either side counts as different.
bool DLDocStylesCompare::StylesEqual(UID serverStyle, UID documentStyle) const
{
    IDataBase* serverDb = fStylesDocument.GetDataBase();
    IDataBase* db = fDocument.GetDataBase();
    InterfacePtr<IStyleInfo> serverInfo(serverDb, serverStyle, IID_ISTYLEINFO);
    InterfacePtr<IStyleInfo> documentInfo(db, documentStyle, IID_ISTYLEINFO);
    if (!serverInfo || !documentInfo)
        return false;
    // The same style by full path in its own document (both none, or both
    // named alike).
    auto sameReference = [&](UID serverUID, UID documentUID) {
        // Two absent references are equal; an absent one against a present one is not.
        if (serverUID == kInvalidUID || documentUID == kInvalidUID)
            return serverUID == documentUID;
        return FullPath(serverDb, serverUID) == FullPath(db, documentUID);
    };
    if (!sameReference(serverInfo->GetBasedOn(), documentInfo->GetBasedOn()))
        return false;
    // The next style matters only for kind 1, the paragraph styles.
    if (serverInfo->GetStyleKind() == 1 && !sameReference(serverInfo->GetNextStyle(), documentInfo->GetNextStyle()))
        return false;
    const AttributeBossList serverList = GetEffectiveAttributes(serverDb, serverStyle);
    const AttributeBossList documentList = GetEffectiveAttributes(db, documentStyle);
    // With equal counts, finding each server class in the document's list is enough to match the
    // two sets, as long as a class occurs once per list; no pass in the other direction is made.
    if (serverList.CountBosses() != documentList.CountBosses())
        return false;
    for (int32_t i = 0; i < serverList.CountBosses(); ++i) {
        const ClassID attributeClass = serverList.GetClassN(i);
        if (!documentList.ContainsClass(attributeClass))
            return false;
        // The server's value is read by position and the document's by class, because the two
        // lists need not have the same order. The value interfaces are then tried in turn, and the
        // first one that settles the attribute ends its turn with continue.
        auto serverValue = [&](PMIID iid) { return InterfacePtr<IPMUnknown>(serverList.QueryBossN(i, iid)); };
        auto documentValue = [&](PMIID iid) {
            return InterfacePtr<IPMUnknown>(documentList.QueryByClassID(attributeClass, iid));
        };
        InterfacePtr<IPMUnknown> a = serverValue(IID_ITEXTATTRPAIR);
        InterfacePtr<IPMUnknown> b = documentValue(IID_ITEXTATTRPAIR);
        // A pair held on one side only is a difference.
        if (a || b) {
            auto* first = static_cast<ITextAttrPair*>(a.get());
            auto* second = static_cast<ITextAttrPair*>(b.get());
            if (!first || !second || first->GetFirst() != second->GetFirst() || first->GetSecond() != second->GetSecond())
                return false;
            continue;
        }
        if (InterfacePtr<IPMUnknown> reference = serverValue(IID_ITEXTATTRUID)) {
            const UID uid = static_cast<ITextAttrUID*>(reference.get())->Get();
            if (uid != kInvalidUID && InterfacePtr<IPMUnknown>(serverDb, uid, IID_ISWATCHNAME))
                continue;  // colours of the styles document are not compared
        }
        a = serverValue(IID_ITEXTATTRREAL);
        b = documentValue(IID_ITEXTATTRREAL);
        if (a || b) {
            // Written as a negated less-than so that a NaN counts as different. 12 against
            // 12.000000001 differs by 1e-9 and is equal; 12 against 12.001 is not.
            if (!a || !b ||
                !(std::fabs(static_cast<ITextAttrRealNumber*>(a.get())->Get() -
                            static_cast<ITextAttrRealNumber*>(b.get())->Get()) < 1e-8))
                return false;
            continue;
        }
        a = serverValue(IID_ITEXTATTRINT);
        b = documentValue(IID_ITEXTATTRINT);
        if (a || b) {
            if (!a || !b || static_cast<ITextAttrInt32*>(a.get())->Get() != static_cast<ITextAttrInt32*>(b.get())->Get())
                return false;
            continue;
        }
        // The value types the host has no description for: compared as
        // themselves.
        a = serverValue(IID_ITEXTATTRBOOL);
        b = documentValue(IID_ITEXTATTRBOOL);
        // From here on both sides must hold the type for it to be compared; otherwise the next
        // type is tried.
        if (a && b) {
            if (static_cast<ITextAttrBoolean*>(a.get())->Get() != static_cast<ITextAttrBoolean*>(b.get())->Get())
                return false;
            continue;
        }
        a = serverValue(IID_ITEXTATTRINT16);
        b = documentValue(IID_ITEXTATTRINT16);
        if (a && b) {
            if (static_cast<ITextAttrInt16*>(a.get())->Get() != static_cast<ITextAttrInt16*>(b.get())->Get())
                return false;
            continue;
        }
        a = serverValue(IID_ITEXTATTRSTRING);
        b = documentValue(IID_ITEXTATTRSTRING);
        if (a && b && static_cast<ITextAttrString*>(a.get())->Get().GetWideString() !=
                          static_cast<ITextAttrString*>(b.get())->Get().GetWideString())
            return false;
    }
    return true;
}

// The path is stored now, before MarkStyles renames anything, so the report shows names without
// marks.
void DLDocStylesCompare::AddObsoleteStyle(UID style)
{
    fHasObsolete = true;
    (fCharacterPhase ? fObsoleteCharacter : fObsoleteParagraph)
        .push_back({style, FullPath(fDocument.GetDataBase(), style)});
}

void DLDocStylesCompare::AddModifiedStyle(UID style)
{
    (fCharacterPhase ? fModifiedCharacter : fModifiedParagraph)
        .push_back({style, FullPath(fDocument.GetDataBase(), style)});
}

// Needs the server table of the current phase in fServerManager, and a list of the same kind of
// styles.
void DLDocStylesCompare::FindObsoleteStyles(const std::vector<UID>& styles)
{
    for (const UID style : styles) {
        if (fServerManager->FindByFullPath(PMString(FullPath(fDocument.GetDataBase(), style))) == kInvalidUID)
            AddObsoleteStyle(style);
    }
}

void DLDocStylesCompare::RenameWithMark(UID style, const std::wstring& mark)
{
    IDataBase* db = fDocument.GetDataBase();
    InterfacePtr<IStyleGroupHierarchy> node(db, style, IID_ISTYLEGROUPHIERARCHY);
    if (!node)
        return;
    const std::wstring name = node->GetName().GetWideString();
    if (name == L"NormalParagraphStyle")
        return;
    // At most one old mark is removed, so marks replace each other and do not pile up: "***Body"
    // with "!!!" becomes "!!!Body", and with an empty mark "Body".
    std::wstring newName = HasMark(name) ? name.substr(3) : name;
    newName = mark + newName;
    // Skips a rename that would change nothing, and one that would leave no name, as when a style
    // called just "***" is unmarked.
    if (newName == name || newName.empty())
        return;
    // Only siblings are checked, since the same name may stand in another group. With "Body"
    // beside it, "***Body" keeps its mark.
    InterfacePtr<IStyleGroupHierarchy> parent(db, node->GetParentUID(), IID_ISTYLEGROUPHIERARCHY);
    if (parent && parent->FindChildByName(PMString(newName)) != kInvalidUID)
        return;
    InterfacePtr<ICommand> rename(CmdUtils::CreateCommand(kRenameStyleCmdBoss));
    InterfacePtr<IStringData> data(rename, IID_ISTRINGDATA);
    if (!rename || !data)
        return;
    data->Set(newName);
    rename->SetItemList(UIDList(UIDRef(db, style)));
    CmdUtils::ProcessCommand(rename);
}

void DLDocStylesCompare::UnmarkStyles(const std::vector<UID>& styles)
{
    for (const UID style : styles)
        RenameWithMark(style, std::wstring());
}

// Runs inside the undo step that Compare has open.
void DLDocStylesCompare::MarkStyles()
{
    const std::pair<const std::vector<StyleEntry>*, const std::wstring*> marks[] = {
        {&fObsoleteParagraph, &kObsoleteMark},
        {&fModifiedParagraph, &kModifiedMark},
        {&fObsoleteCharacter, &kObsoleteMark},
        {&fModifiedCharacter, &kModifiedMark},
    };
    for (const auto& [entries, mark] : marks)
        for (const StyleEntry& entry : *entries)
            RenameWithMark(entry.uid, *mark);
}

std::wstring DLDocStylesCompare::GetReport() const
{
    const std::pair<const wchar_t*, const std::vector<StyleEntry>*> sections[] = {
        {L"Obsolete paragraph styles:\n", &fObsoleteParagraph},
        {L"Obsolete character styles:\n", &fObsoleteCharacter},
        {L"Modifyed paragraph styles:\n", &fModifiedParagraph},
        {L"Modifyed character styles:\n", &fModifiedCharacter},
    };
    std::wstring report;
    // Sections without entries are dropped with their heading, so the report is empty when no
    // differences were recorded.
    for (const auto& [heading, entries] : sections) {
        if (entries->empty())
            continue;
        report += heading;
        for (const StyleEntry& entry : *entries) {
            std::wstring path;
            // A style "Body" in a group "Text" comes out as "    Text | Body".
            for (const wchar_t c : entry.fullPath)
                path += c == kPathSeparator ? std::wstring(L" | ") : std::wstring(1, c);
            report += L"    " + path + L"\n";
        }
    }
    return report;
}

bool DLDocStylesCompare::UpdateDocumentStyles(const std::wstring& stylesPath, bool closeQuietly)
{
    IDataBase* db = fDocument.GetDataBase();
    InterfacePtr<IStyleNameTable> paragraph = Table(fDocument, true);
    if (!paragraph)
        return false;
    {
        // Marks come off before the import, since "***Body" would not share its name with an
        // incoming "Body". The block closes this undo step before the import command runs; Compare
        // opens one of its own.
        RenameSequence sequence;
        std::vector<UID> styles;
        CollectStyles(db, paragraph->GetStyleGroupManagerRef().GetUID(), styles);
        UnmarkStyles(styles);
        InterfacePtr<IStyleNameTable> character = Table(fDocument, false);
        if (!character)
            return false;
        // CollectStyles appends, so the paragraph styles must go first.
        styles.clear();
        CollectStyles(db, character->GetStyleGroupManagerRef().GetUID(), styles);
        UnmarkStyles(styles);
    }
    InterfacePtr<ICommand> import(CmdUtils::CreateCommand(kImportStylesCmdBoss));
    InterfacePtr<IBoolData> load(import, IID_IBOOLDATA);
    InterfacePtr<ISysFileData> file(import, IID_ISYSFILEDATA);
    InterfacePtr<IIntData> which(import, IID_IINTDATA);
    InterfacePtr<IIntData> option(import, IID_IIMPORTSTYLESOPTION);
    // The command is run only when each of its data interfaces is there to be filled.
    if (!import || !load || !file || !which || !option)
        return false;
    load->Set(true);
    file->Set(TwUTF8Conv::Narrow(stylesPath));
    which->Set(2);
    option->Set(0);
    import->SetItemList(UIDList(fDocument));
    if (CmdUtils::ProcessCommand(import) != kSuccess)
        return false;
    // Compare collects the styles afresh, so it also sees those the import brought in.
    return Compare(stylesPath, closeQuietly);
}
