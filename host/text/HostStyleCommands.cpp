// Commands on a document's styles: renaming a style or style group (class
// 0xCA97, the new name in its string data) and loading the paragraph and
// character styles of another document file (class 0x2BE: the file in its
// file data, the settings 1 and 2 in its switch and number data and the
// option 0 in 0xCA03; the item list is the target document's workspace).
// A loaded style replaces the definition of the style of the same full path
// (its attributes and based-on style) or is added with its groups.

#include "HostLayoutInternal.h"
#include "HostUtils.h"
#include "ICommandData.h"
#include "IDocument.h"
#include "IStyles.h"
#include "ITextEdits.h"
#include "ImplementationRegistry.h"
#include "ISession.h"

using namespace HostInternal;

namespace HostInternal {
// Declared here by hand; the boss table at the end calls it to fill the data interfaces of the
// import command.
ImplementationID DataImplementation(PMIID iid);
}
ImplementationID HostStringDataImplementation();

namespace {

inline constexpr ClassID kRenameStyleCmdBoss{0xCA97};
inline constexpr ClassID kImportStylesCmdBoss{0x2BE};
inline constexpr PMIID IID_IIMPORTSTYLESOPTION{0xCA03};

// Gives one style or style group a new name. The checks run before the name is written, so a
// refused rename leaves the item as it was. The group tree links its nodes by UID, so no parent or
// child entry changes; the full paths, which are built from the names on demand, follow by
// themselves, also for the styles below a renamed group.
class RenameStyleCmd final : public Command {
public:
    using Command::Command;
    void Do() override
    {
        InterfacePtr<IStringData> name(this, IID_ISTRINGDATA);
        IDataBase* db = GetItemList().GetDataBase();
        // The list must hold exactly one item, since just item 0 is read below.
        if (!name || name->Get().empty() || db == nullptr || GetItemList().Length() != 1) {
            Fail("a rename needs one style and a name");
            return;
        }
        const UID item = GetItemList()[0];
        InterfacePtr<IStyleGroupHierarchy> node(db, item, IID_ISTYLEGROUPHIERARCHY);
        InterfacePtr<IStyleGroupHierarchy> parent(db, node ? node->GetParentUID() : kInvalidUID,
                                                  IID_ISTYLEGROUPHIERARCHY);
        const PMString newName(name->Get());
        // The search covers the direct children of the parent, the item itself among them, so its
        // present name is refused too. The same name in another group is no clash.
        if (parent && parent->FindChildByName(newName) != kInvalidUID) {
            Fail("a style of that name exists");
            return;
        }
        // A style boss carries IStyleInfo and a group boss IStyleGroupInfo, neither carries both.
        // The root of the tree has neither of the two and ends in the failure below.
        if (InterfacePtr<IStyleInfo> style(db, item, IID_ISTYLEINFO); style) {
            style->SetName(newName);
        } else if (InterfacePtr<IStyleGroupInfo> group(db, item, IID_ISTYLEGROUPINFO); group) {
            group->SetName(newName);
        } else {
            Fail("not a style");
        }
    }
};

// Kind 1 is the paragraph table and any other value the character table; the import below passes
// just 1 and 0.
PMIID TableIID(int32_t kind) { return kind == 1 ? IID_IPARASTYLENAMETABLE : IID_ICHARSTYLENAMETABLE; }

// Walks the tree depth first in sibling order and adds styles but not groups. For the children A,
// group (B, C), D the result is A, B, C, D.
void CollectStyleUIDs(IDataBase* db, UID node, std::vector<UID>& styles)
{
    InterfacePtr<IStyleGroupHierarchy> hierarchy(db, node, IID_ISTYLEGROUPHIERARCHY);
    for (int32_t i = 0; hierarchy && i < hierarchy->GetChildCount(); ++i) {
        const UID child = hierarchy->GetChildUID(i);
        InterfacePtr<IStyleGroupHierarchy> childNode(db, child, IID_ISTYLEGROUPHIERARCHY);
        if (!childNode)
            continue;
        if (childNode->GetNodeKind() == IStyleGroupHierarchy::kStyle)
            styles.push_back(child);
        else
            CollectStyleUIDs(db, child, styles);
    }
}

// Goes through the source's styles and sorts them by full path: one that the target lacks is
// copied by the resolver, one that it has gets its attributes and based-on style overwritten in
// place. Overwriting keeps the UID of the target's style, so references to it in the target stay
// valid.
class ImportStylesCmd final : public Command {
public:
    using Command::Command;
    void Do() override
    {
        InterfacePtr<ISysFileData> file(this, IID_ISYSFILEDATA);
        InterfacePtr<IBoolData> load(this, IID_IBOOLDATA);
        InterfacePtr<IIntData> which(this, IID_IINTDATA);
        IDataBase* target = GetItemList().GetDataBase();
        if (!file || !load || !which || target == nullptr) {
            Fail("an import of styles needs a file and a document");
            return;
        }
        InterfacePtr<IApplication> app(GetExecutionContextSession()->QueryApplication());
        InterfacePtr<IDocFileHandler> files(app, IID_IDOCFILEHANDLER);
        const UIDRef source = files ? files->Open(file->GetSysFile(), IDocFileHandler::kOpenCopy) : UIDRef::gNull;
        // A null database means that nothing was opened. The target itself is refused as a source,
        // since each style would then only meet itself.
        if (source.GetDataBase() == nullptr || source.GetDataBase() == target) {
            Fail("the styles file does not open");
            return;
        }
        CopyResolver resolver;
        resolver.source = source.GetDataBase();
        resolver.target = target;
        // One resolver serves both kinds, so pairs recorded while paragraph styles are handled are
        // still known for the character styles.
        for (int32_t kind : {1, 0}) {
            InterfacePtr<IStyleNameTable> from(source, TableIID(kind));
            InterfacePtr<IStyleNameTable> to(UIDRef(target, target->GetRootUID()), TableIID(kind));
            if (!from || !to)
                continue;
            std::vector<UID> styles;
            CollectStyleUIDs(resolver.source, from->GetStyleGroupManagerRef().GetUID(), styles);
            for (UID style : styles) {
                InterfacePtr<IStyleGroupHierarchy> node(resolver.source, style, IID_ISTYLEGROUPHIERARCHY);
                const UID existing = to->FindByFullPath(node->GetFullPath());
                // The result is not needed: the call is made for the style that it adds to the
                // target.
                if (existing == kInvalidUID) {
                    resolver.Resolve(style);
                    continue;
                }
                // Recorded before the references are resolved, so that a style which refers to
                // this one, or to itself, is led to the target's existing style.
                resolver.copies[style] = existing;
                InterfacePtr<IStyleInfo> info(resolver.source, style, IID_ISTYLEINFO);
                InterfacePtr<ITextAttributes> attributes(resolver.source, style, IID_ITEXTATTRIBUTES);
                InterfacePtr<IStyleInfo> targetInfo(target, existing, IID_ISTYLEINFO);
                InterfacePtr<ITextAttributes> targetAttributes(target, existing, IID_ITEXTATTRIBUTES);
                if (!info || !attributes || !targetInfo || !targetAttributes)
                    continue;
                // A local copy of the list, still with UIDs of the source. A UID has a meaning
                // only in its own database, so they are mapped to the target's before the list is
                // stored there.
                AttributeBossList list = attributes->GetAttributes();
                list.RemapUIDs([&resolver](UID uid) { return resolver.Resolve(uid); });
                targetAttributes->SetAttributes(list);
                // No based-on style stays none and is not resolved. The name, kind, next style and
                // place in the groups of the existing style are left alone.
                targetInfo->SetBasedOn(info->GetBasedOn() == kInvalidUID ? kInvalidUID
                                                                         : resolver.Resolve(info->GetBasedOn()));
            }
        }
        // Closed only after both kinds are done, as the resolver reads from the source up to then.
        // The interface pointers made in the loop have ended with their scopes by now.
        files->Close(source);
    }
};

// The second id follows from the first (0x7F06E1). The range must stay apart from those of other
// parts, such as 0x7F02A0 onwards for the styles.
enum : uint32_t {
    kRenameStyleCmdImpl = 0x7F06E0,
    kImportStylesCmdImpl,
};

template <class Impl>
constexpr ImplementationRecord Record(uint32_t id, const char* name)
{
    return MakeImplementationRecord<Impl, ImplKind::kPlain>(id, name);
}

const ImplementationRecord kRecords[] = {
    Record<RenameStyleCmd>(kRenameStyleCmdImpl, "RenameStyleCmd"),
    Record<ImportStylesCmd>(kImportStylesCmdImpl, "ImportStylesCmd"),
};

BossInterface I(PMIID iid, uint32_t impl) { return {iid, ImplementationID(impl)}; }

const PluginResources& Resources()
{
    // Built at the first call and kept from then on. The last, empty list means that no interfaces
    // are added to existing bosses. The option 0xCA03 is a plain integer under an IID of its own,
    // so it can sit beside IID_IINTDATA on the same boss.
    static const PluginResources resources{
        kHostPluginID,
        "ArdoHost",
        {
            {kRenameStyleCmdBoss,
             kInvalidClass,
             {I(IID_ICOMMAND, kRenameStyleCmdImpl), {IID_ISTRINGDATA, HostStringDataImplementation()}},
             "kRenameStyleCmdBoss"},
            {kImportStylesCmdBoss,
             kInvalidClass,
             {I(IID_ICOMMAND, kImportStylesCmdImpl),
              {IID_ISYSFILEDATA, DataImplementation(IID_ISYSFILEDATA)},
              {IID_IBOOLDATA, DataImplementation(IID_IBOOLDATA)},
              {IID_IINTDATA, DataImplementation(IID_IINTDATA)},
              {IID_IIMPORTSTYLESOPTION, DataImplementation(IID_IINTDATA)}},
             "kImportStylesCmdBoss"},
        },
        {}};
    return resources;
}

}  // namespace

void RegisterHostStyleCommands(HostObjectModel& model)
{
    RegisterHostPart(model, Resources(), kRecords, std::size(kRecords));
}
