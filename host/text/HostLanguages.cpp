// Languages of the application and of documents, and the add-language
// command.

#include "HostLayoutInternal.h"
#include "ICommand.h"
#include "ILanguages.h"
#include "ImplementationRegistry.h"

using namespace HostInternal;

namespace {

// The class of each language object; the add command and AddKnown both make their objects from it.
inline constexpr ClassID kLanguageBoss{0x7F0A10};

// Registered twice below: persistent as the stored language object, and plain on the add command,
// where it only carries the id and name to be added.
class LanguageImpl final : public CPMUnknown<ILanguage> {
public:
    using CPMUnknown::CPMUnknown;
    int16_t GetLanguageID() const override { return fId; }
    PMString GetName() const override { return fName; }
    void Set(int16_t id, const PMString& name) override
    {
        // Called ahead of the writes, the order that AddLanguage keeps as well.
        PreDirty();
        fId = id;
        fName = name;
    }
    // The same calls read and write, so their order, id and then name, is the stored layout.
    // Swapping them would make data already stored read back wrongly.
    void ReadWrite(IPMStream* stream, ImplementationID)
    {
        XferValue(stream, fId);
        fName.ReadWrite(stream);
    }

private:
    int16_t fId = 0;
    PMString fName;
};

// Holds only the UIDs of the languages. The id and name live in the language objects, which Find
// opens one by one.
class LanguageListImpl final : public CPMUnknown<ILanguageList> {
public:
    using CPMUnknown::CPMUnknown;
    int32_t GetLanguageCount() const override { return static_cast<int32_t>(fLanguages.size()); }
    UID GetNthLanguageUID(int32_t index) const override
    {
        // The test for a negative index comes before the cast, which would turn -1 into a huge
        // position. An index outside the list gives kInvalidUID.
        return index >= 0 && index < GetLanguageCount() ? fLanguages[static_cast<size_t>(index)] : kInvalidUID;
    }
    UID FindByID(int16_t id) const override
    {
        return Find([id](const ILanguage& language) { return language.GetLanguageID() == id; });
    }
    UID FindByName(const PMString& name) const override
    {
        return Find([&name](const ILanguage& language) { return language.GetName() == name; });
    }
    // Appends without looking for a duplicate; AddLanguageCmd checks the id before it gets here.
    void AddLanguage(UID language) override
    {
        PreDirty();
        fLanguages.push_back(language);
    }
    void ReadWrite(IPMStream* stream, ImplementationID) { XferUIDVector(stream, fLanguages); }

private:
    template <class Match>
    UID Find(Match match) const
    {
        // Opens each language in the database that holds the list. Objects without the interface
        // are passed over, and the first match in list order wins.
        for (UID uid : fLanguages) {
            InterfacePtr<ILanguage> language(::GetDataBase(this), uid, IID_ILANGUAGE);
            if (language && match(*language))
                return uid;
        }
        return kInvalidUID;
    }
    std::vector<UID> fLanguages;
};

// The first item names the object that carries the language list, and the command's own ILanguage
// holds the id and name. HostAddLanguage fills in both before processing.
class AddLanguageCmd final : public Command {
public:
    using Command::Command;
    void Do() override
    {
        InterfacePtr<ILanguage> data(this, IID_ILANGUAGE);
        IDataBase* db = GetItemList().GetDataBase();
        // An empty item list cannot be indexed, so the invalid UID is used in its place.
        InterfacePtr<ILanguageList> list(db, GetItemList().IsEmpty() ? kInvalidUID : GetItemList()[0],
                                         IID_ILANGUAGELIST);
        if (!data || !list) {
            Fail("adding a language needs its data and a language list");
            return;
        }
        // A known id ends the command without a failure, so the caller can still look up the
        // language. Only the id counts: a different name under the same id is not taken over.
        if (list->FindByID(data->GetLanguageID()) != kInvalidUID)
            return;
        // The object is made and filled before it is listed, so a search through the list does not
        // meet a language still without its id.
        const UID language = db->NewUID(kLanguageBoss);
        InterfacePtr<ILanguage>(db, language, IID_ILANGUAGE)->Set(data->GetLanguageID(), data->GetName());
        list->AddLanguage(language);
    }
};

// The names count up from the first value, so kLanguageDataImpl is 0x7F0A93. A name put in the
// middle would renumber those after it.
enum : uint32_t {
    kLanguageImpl = 0x7F0A90,
    kLanguageListImpl,
    kAddLanguageCmdImpl,
    kLanguageDataImpl,
};

// LanguageImpl stands here under two ids because the two uses differ in kind: the language object
// is stored, the command's data is not.
const ImplementationRecord kRecords[] = {
    MakeImplementationRecord<LanguageImpl, ImplKind::kPersistent>(kLanguageImpl, "LanguageImpl"),
    MakeImplementationRecord<LanguageListImpl, ImplKind::kPersistent>(kLanguageListImpl, "LanguageListImpl"),
    MakeImplementationRecord<AddLanguageCmd, ImplKind::kPlain>(kAddLanguageCmdImpl, "AddLanguageCmd"),
    MakeImplementationRecord<LanguageImpl, ImplKind::kPlain>(kLanguageDataImpl, "LanguageDataImpl"),
};

BossInterface I(PMIID iid, uint32_t impl) { return {iid, ImplementationID(impl)}; }

// Built on the first call and kept from then on. It defines the language and command bosses, and
// adds the language list to the document and workspace bosses.
const PluginResources& Resources()
{
    static const PluginResources resources{
        kHostPluginID,
        "ArdoHost",
        {
            {kLanguageBoss, kInvalidClass, {I(IID_ILANGUAGE, kLanguageImpl)}, "kLanguageBoss"},
            {kAddLanguageCmdBoss,
             kInvalidClass,
             {I(IID_ICOMMAND, kAddLanguageCmdImpl), I(IID_ILANGUAGE, kLanguageDataImpl)},
             "kAddLanguageCmdBoss"},
        },
        {
            {kDocBoss, {I(IID_ILANGUAGELIST, kLanguageListImpl)}},
            {kWorkspaceBoss, {I(IID_ILANGUAGELIST, kLanguageListImpl)}},
        }};
    return resources;
}

// The languages the application knows.
struct KnownLanguage {
    int16_t id;
    const char* name;
};
// The order matters for the first two entries: SetUpDocumentLanguages takes them by position.
const KnownLanguage kKnownLanguages[] = {
    {0x0000, "[No Language]"},      {0x010D, "English: USA"},      {0x020D, "English: Canadian"},
    {0x040D, "English: UK"},        {0x0112, "French"},            {0x0312, "French: Canadian"},
    {0x0007, "Catalan"},            {0x0113, "German: 2006 Reform"}, {0x0120, "Portuguese"},
    {0x0220, "Portuguese: Brazilian"}, {0x0126, "Spanish"},         {0x0115, "Italian"},
};

// Works on the database directly, without a command, and checks for no duplicate. Running a set-up
// function twice on one database would list its languages twice.
void AddKnown(IDataBase* db, const KnownLanguage& known)
{
    // The list is looked for on the root object, so the database needs a root whose boss carries
    // it.
    InterfacePtr<ILanguageList> list(db, db->GetRootUID(), IID_ILANGUAGELIST);
    const UID language = db->NewUID(kLanguageBoss);
    InterfacePtr<ILanguage>(db, language, IID_ILANGUAGE)
        ->Set(known.id, PMString(known.name, PMString::kDontTranslateDuringCall));
    list->AddLanguage(language);
}

}  // namespace

namespace HostInternal {

void SetUpApplicationLanguages(IDataBase* workspace)
{
    for (const KnownLanguage& known : kKnownLanguages)
        AddKnown(workspace, known);
}

// A new document knows no language and US English.
void SetUpDocumentLanguages(IDataBase* db)
{
    AddKnown(db, kKnownLanguages[0]);
    AddKnown(db, kKnownLanguages[1]);
}

}  // namespace HostInternal

// Adds a copy of the language's id and name through the command. The result is the UID in the
// document's list, also when the id was there already, and kInvalidUID on failure.
UID HostAddLanguage(ILanguageList* documentList, const ILanguage* language)
{
    if (documentList == nullptr || language == nullptr)
        return kInvalidUID;
    InterfacePtr<ICommand> command(CmdUtils::CreateCommand(kAddLanguageCmdBoss));
    InterfacePtr<ILanguage> data(command.get(), IID_ILANGUAGE);
    if (!command || !data)
        return kInvalidUID;
    data->Set(language->GetLanguageID(), language->GetName());
    // The reference leads to the object carrying the list, from which the command queries the list
    // again.
    command->SetItemList(UIDList(::GetUIDRef(documentList)));
    if (CmdUtils::ProcessCommand(command.get()) != kSuccess)
        return kInvalidUID;
    // The command does not hand back the new UID, so it is found by id, which works for a new and
    // for an existing language alike.
    return documentList->FindByID(language->GetLanguageID());
}

void RegisterHostLanguages(HostObjectModel& model)
{
    RegisterHostPart(model, Resources(), kRecords, std::size(kRecords));
}
