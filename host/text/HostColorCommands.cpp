// Making and listing colour swatches, converting colours, and filling page
// items with a swatch.

#include "HostLayoutInternal.h"
#include "HostUtils.h"
#include "IColorCommands.h"
#include "ICommandData.h"
#include "ILayout.h"
#include "IStyles.h"
#include "ImplementationRegistry.h"

using namespace HostInternal;

namespace HostInternal {
// Gives the implementation that stores plain data for an interface; Resources() uses it for the
// commands' parameters.
ImplementationID DataImplementation(PMIID iid);
}
// The style part's implementations of a swatch's name and colour.
ImplementationID HostSwatchNameImplementation();
ImplementationID HostColorDataImplementation();

namespace {

inline constexpr ClassID kColorValueBoss{0x7F0193};  // a colour outside any document

// Makes a colour swatch from the name and colour set on the command's own interfaces, in the
// database of the given swatch list. The list is only checked and used to find the database;
// entering the swatch in it is AddSwatchCmd's work.
class NewColorSwatchCmd final : public Command {
public:
    using Command::Command;
    void Do() override
    {
        InterfacePtr<IUIDData> list(this, IID_IUIDDATA);
        InterfacePtr<ISwatchName> name(this, IID_ISWATCHNAME);
        InterfacePtr<IColorData> color(this, IID_ICOLORDATA);
        IDataBase* db = list ? list->GetRef().GetDataBase() : nullptr;
        // Everything is checked before NewUID, so a refused command leaves no half-made object in
        // the database.
        if (!name || !color || db == nullptr || !InterfacePtr<ISwatchList>(list->GetRef(), IID_ISWATCHLIST) ||
            name->GetSwatchName().IsEmpty()) {
            Fail("a swatch needs a swatch list, a name and a colour");
            return;
        }
        const UID swatch = db->NewUID(kPMColorBoss);
        InterfacePtr<ISwatchName>(db, swatch, IID_ISWATCHNAME)->SetSwatchName(name->GetSwatchName());
        InterfacePtr<IColorData>(db, swatch, IID_ICOLORDATA)->SetColor(color->GetColorSpace(), color->GetColorData());
        // The new swatch is handed back as the command's item list, the same place where
        // AddSwatchCmd looks for its swatches.
        SetItemList(UIDList(UIDRef(db, swatch)));
    }
};

// Enters the swatches of the item list in a swatch list. Each name is checked against the list
// before the first swatch is added, so a name the list already holds stops the command with the
// list unchanged.
class AddSwatchCmd final : public Command {
public:
    using Command::Command;
    void Do() override
    {
        InterfacePtr<IUIDData> listRef(this, IID_IUIDDATA);
        InterfacePtr<ISwatchList> list(listRef ? listRef->GetRef() : UIDRef::gNull, IID_ISWATCHLIST);
        IDataBase* db = GetItemList().GetDataBase();
        // AddSwatch receives a bare UID, which has a meaning only within one database, so swatches
        // and list must share it.
        if (!list || db != listRef->GetRef().GetDataBase()) {
            Fail("no swatch list");
            return;
        }
        for (UID swatch : GetItemList()) {
            InterfacePtr<ISwatchName> name(db, swatch, IID_ISWATCHNAME);
            if (!name || list->FindSwatch(name->GetSwatchName()) != UIDRef::gNull) {
                Fail("the swatch list holds that name already");
                return;
            }
        }
        for (UID swatch : GetItemList())
            list->AddSwatch(swatch);
    }
};

// Sets the fill of each item to one swatch, passed as the command's rendering object.
class ApplyFillCmd final : public Command {
public:
    using Command::Command;
    void Do() override
    {
        InterfacePtr<IUIDData> rendering(this, IID_IRENDERINGOBJECTDATA);
        IDataBase* db = GetItemList().GetDataBase();
        // The item keeps only the swatch's UID, so the swatch must live in the items' database;
        // having a swatch name is what marks the object as a swatch.
        if (!rendering || rendering->GetRef().GetDataBase() != db ||
            !InterfacePtr<ISwatchName>(rendering->GetRef(), IID_ISWATCHNAME)) {
            Fail("no swatch to fill with");
            return;
        }
        for (UID item : GetItemList()) {
            InterfacePtr<IGraphicAttributes> attributes(db, item, IID_IGRAPHICATTRIBUTES);
            if (!attributes) {
                Fail("the item has no fill");
                return;
            }
            attributes->SetFillSwatch(rendering->GetUID());
        }
    }
};

// Converts by giving the colour to a temporary object and reading it back as RGB, so the
// arithmetic stays in the IColorData implementation and no document is touched. RGB is the only
// target it accepts.
class ColorConversionUtilsImpl final : public CPMUnknown<IColorConversionUtils> {
public:
    using CPMUnknown::CPMUnknown;
    bool Convert(int32_t fromSpace, const std::vector<PMReal>& components, int32_t toSpace,
                 std::vector<PMReal>& result, const UIDRef&) const override
    {
        InterfacePtr<IColorData> color(CreateObject2<IColorData>(kColorValueBoss));
        PMReal red = 0, green = 0, blue = 0;
        if (!color || toSpace != IColorData::kRGB)
            return false;
        color->SetColor(fromSpace, components);
        if (!color->GetRGB(red, green, blue))
            return false;
        // Written only on success, in the order red, green, blue; after a false return the
        // caller's vector is as it was.
        result = {red, green, blue};
        return true;
    }
};

class SwatchUtilsImpl final : public CPMUnknown<ISwatchUtils> {
public:
    using CPMUnknown::CPMUnknown;
    UIDRef GetRenderingObject(IDataBase* document, UID swatch) const override
    {
        if (document == nullptr || swatch == kInvalidUID)
            return UIDRef::gNull;
        // Looks the swatch up in the list at the document's root, so a UID that exists but is not
        // in that list gives gNull. A missing list ends the loop at once, with the same result.
        InterfacePtr<ISwatchList> list(RootRef(document), IID_ISWATCHLIST);
        for (int32_t i = 0; list && i < list->GetNumSwatches(); ++i) {
            if (list->GetNthSwatch(i).GetUID() == swatch)
                return UIDRef(document, swatch);
        }
        return UIDRef::gNull;
    }
};

// The numbers run on from the first, from 0x7F06D0 to 0x7F06D4. A new entry belongs at the end, as
// one put in between would renumber those after it.
enum : uint32_t {
    kNewColorSwatchCmdImpl = 0x7F06D0,
    kAddSwatchCmdImpl,
    kApplyFillCmdImpl,
    kColorConversionUtilsImpl,
    kSwatchUtilsImpl,
};

template <class Impl>
constexpr ImplementationRecord Record(uint32_t id, const char* name)
{
    return MakeImplementationRecord<Impl, ImplKind::kPlain>(id, name);
}

// Ties each number above to its class. An implementation named through I() in Resources() needs
// its record here.
const ImplementationRecord kRecords[] = {
    Record<NewColorSwatchCmd>(kNewColorSwatchCmdImpl, "NewColorSwatchCmd"),
    Record<AddSwatchCmd>(kAddSwatchCmdImpl, "AddSwatchCmd"),
    Record<ApplyFillCmd>(kApplyFillCmdImpl, "ApplyFillCmd"),
    Record<ColorConversionUtilsImpl>(kColorConversionUtilsImpl, "ColorConversionUtilsImpl"),
    Record<SwatchUtilsImpl>(kSwatchUtilsImpl, "SwatchUtilsImpl"),
};

// Shorthand for implementations numbered in this enum; those from other parts are written out with
// their own ImplementationID.
BossInterface I(PMIID iid, uint32_t impl) { return {iid, ImplementationID(impl)}; }

const PluginResources& Resources()
{
    const BossInterface uidDatum{IID_IUIDDATA, DataImplementation(IID_IUIDDATA)};
    const BossInterface color{IID_ICOLORDATA, HostColorDataImplementation()};
    // Built once, on the first call. The new-swatch command carries its name and colour under the
    // same interface IDs that its Do() later asks of the swatch. The fill command stores its
    // swatch with the IUIDData implementation under IID_IRENDERINGOBJECTDATA, so Do() must ask for
    // it by that ID.
    static const PluginResources resources{
        kHostPluginID,
        "ArdoHost",
        {
            {kNewColorSwatchCmdBoss,
             kInvalidClass,
             {I(IID_ICOMMAND, kNewColorSwatchCmdImpl), uidDatum, {IID_ISWATCHNAME, HostSwatchNameImplementation()},
              color, {IID_ISWATCHKINDDATA, DataImplementation(IID_IINTDATA)}},
             "kNewColorSwatchCmdBoss"},
            {kAddSwatchCmdBoss, kInvalidClass, {I(IID_ICOMMAND, kAddSwatchCmdImpl), uidDatum}, "kAddSwatchCmdBoss"},
            {kApplyFillCmdBoss,
             kInvalidClass,
             {I(IID_ICOMMAND, kApplyFillCmdImpl), {IID_IRENDERINGOBJECTDATA, DataImplementation(IID_IUIDDATA)}},
             "kApplyFillCmdBoss"},
            {kColorValueBoss, kInvalidClass, {color}, "kColorValueBoss"},
        },
        {
            {kUtilsBoss,
             {I(IID_ICOLORCONVERSIONUTILS, kColorConversionUtilsImpl), I(IID_ISWATCHUTILS, kSwatchUtilsImpl)}},
        }};
    return resources;
}

}  // namespace

void RegisterHostColorCommands(HostObjectModel& model)
{
    RegisterHostPart(model, Resources(), kRecords, std::size(kRecords));
}
