// The fill of a page item.

#include "OxPageItem.h"

#include "HostUtils.h"
#include "IColorCommands.h"
#include "ICommand.h"
#include "ICommandData.h"
#include "ILayout.h"
#include "ILayoutUtils.h"
#include "InterfacePtr.h"
#include "TwOxColors.h"

// The colour becomes a swatch looked up against the database's root, and ApplyFillSwatch does the
// rest. An item without a database is left as it is.
void OxPageItem::SetFillColor(int32_t rgb)
{
    IDataBase* db = fRef.GetDataBase();
    if (db == nullptr)
        return;
    ApplyFillSwatch(TwSwatchForRGB(UIDRef(db, db->GetRootUID()), rgb));
}

// The command takes a rendering object, not a swatch UID, so the swatch is resolved first. Each
// failing step returns silently and leaves the fill alone.
void OxPageItem::ApplyFillSwatch(UID swatch)
{
    IDataBase* db = fRef.GetDataBase();
    Utils<ISwatchUtils> swatches;
    const UIDRef rendering = db != nullptr && swatches ? swatches->GetRenderingObject(db, swatch) : UIDRef::gNull;
    if (rendering == UIDRef::gNull)
        return;
    InterfacePtr<ICommand> fill(CmdUtils::CreateCommand(kApplyFillCmdBoss));
    InterfacePtr<IUIDData> data(fill, IID_IRENDERINGOBJECTDATA);
    if (!fill || !data)
        return;
    data->Set(rendering);
    fill->SetItemList(UIDList(fRef));
    CmdUtils::ProcessCommand(fill);
}

// Returns kInvalidUID both when the item has no graphic attributes and when the host cannot tell
// its fill colour.
UID OxPageItem::GetFillColorUID() const
{
    InterfacePtr<IGraphicAttributes> attributes(fRef, IID_IGRAPHICATTRIBUTES);
    Utils<IPageItemUtils> utils;
    UID color = kInvalidUID;
    if (!attributes || !utils || utils->GetFillColorUID(attributes, color) != kSuccess)
        return kInvalidUID;
    return color;
}
