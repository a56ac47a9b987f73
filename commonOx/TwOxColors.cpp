/*
 * Compares a document's colours as text: a swatch's components are converted to RGB where needed,
 * formatted, and matched as whole strings. Finding or creating a swatch tries the system's names
 * first, then the colour of each plain colour swatch, and only then makes a new one. Making one
 * takes two host commands in order, the first creating the swatch and the second adding it to the
 * document's swatch list. An integer colour is formatted first and then takes the same path.
 */
#include "TwOxColors.h"

#include "HostUtils.h"
#include "ICommand.h"
#include "ICommandData.h"
#include "IColorCommands.h"
#include "IStyles.h"
#include "InterfacePtr.h"
#include "TwDateUtils.h"
#include "TwOxHostUtils.h"
#include "TwUTF8Conv.h"

#include <cstdio>

namespace {

// Stands in for a colour that cannot be read, so callers get text in the usual form and need no
// separate error case.
constexpr const wchar_t* kUnreadable = L"#000000";

InterfacePtr<ISwatchList> SwatchListOf(const UIDRef& document)
{
    if (document.GetDataBase() == nullptr || document.GetUID() == kInvalidUID)
        return InterfacePtr<ISwatchList>();
    return InterfacePtr<ISwatchList>(document, IID_ISWATCHLIST);
}

std::wstring FormatColor(double red, double green, double blue)
{
    // The cast to int cuts the fraction off: 0.5 × 255 is 127.5, which becomes 127 and prints as
    // 7F.
    wchar_t text[16];
    std::swprintf(text, std::size(text), L"#%02X%02X%02X", static_cast<unsigned>(static_cast<int>(red * 255.0)),
                  static_cast<unsigned>(static_cast<int>(green * 255.0)),
                  static_cast<unsigned>(static_cast<int>(blue * 255.0)));
    return text;
}

std::wstring SystemSwatchName(const std::wstring& colorName, int counter)
{
    return counter == 0 ? L"Tarnwell " + colorName : L"Tarnwell " + colorName + L" (" + std::to_wstring(counter) + L")";
}

UID FindByName(const ISwatchList* swatches, const std::wstring& name)
{
    return swatches->FindSwatch(PMString(name, PMString::kDontTranslateDuringCall)).GetUID();
}

}  // namespace

std::wstring TwColorValuesToName(const IColorData* color, const UIDRef& document)
{
    if (color == nullptr)
        return kUnreadable;
    const int32_t space = color->GetColorSpace();
    std::vector<PMReal> components = color->GetColorData();
    // These three spaces go through the host's conversion, RGB components are used as they are,
    // and any other space counts as unreadable.
    if (space == IColorData::kCMYK || space == IColorData::kLab || space == IColorData::kGray) {
        Utils<IColorConversionUtils> conversion;
        std::vector<PMReal> converted;
        if (!conversion || !conversion->Convert(space, components, IColorData::kRGB, converted, document))
            return kUnreadable;
        components = converted;
    } else if (space != IColorData::kRGB) {
        return kUnreadable;
    }
    // Guards the three indexed reads below, for converted and stored components alike.
    if (components.size() < 3)
        return kUnreadable;
    return FormatColor(components[0], components[1], components[2]);
}

std::wstring TwColorToName(UID color, const UIDRef& document)
{
    InterfacePtr<IColorData> data(document.GetDataBase(), color, IID_ICOLORDATA);
    if (color == kInvalidUID || !data)
        return kUnreadable;
    return TwColorValuesToName(data, document);
}

UID TwFindSwatchByColor(const UIDRef& document, const std::wstring& colorName)
{
    InterfacePtr<ISwatchList> swatches(SwatchListOf(document));
    IDataBase* db = document.GetDataBase();
    for (int32_t i = 0; swatches && i < swatches->GetNumSwatches(); ++i) {
        const UIDRef swatch = swatches->GetNthSwatch(i);
        if (db->GetClass(swatch.GetUID()) != kPMColorBoss)
            continue;
        InterfacePtr<IColorData> color(swatch, IID_ICOLORDATA);
        if (TwColorValuesToName(color, document) == colorName)
            return swatch.GetUID();
    }
    return kInvalidUID;
}

UID TwAddSwatch(const std::wstring& name, double red, double green, double blue, const UIDRef& document)
{
    InterfacePtr<ISwatchList> swatches(SwatchListOf(document));
    if (!swatches)
        return kInvalidUID;
    // Checked before any command runs, so asking twice for one name does not make a second swatch.
    const UID existing = FindByName(swatches, name);
    if (existing != kInvalidUID)
        return existing;

    InterfacePtr<ICommand> create(CmdUtils::CreateCommand(kNewColorSwatchCmdBoss));
    InterfacePtr<IUIDData> list(create, IID_IUIDDATA);
    InterfacePtr<ISwatchName> swatchName(create, IID_ISWATCHNAME);
    InterfacePtr<IColorData> color(create, IID_ICOLORDATA);
    InterfacePtr<IIntData> kind(create, IID_ISWATCHKINDDATA);
    if (!create || !list || !swatchName || !color || !kind)
        return kInvalidUID;
    list->Set(::GetUIDRef(swatches));
    swatchName->SetSwatchName(PMString(name, PMString::kDontTranslateDuringCall));
    color->SetColor(IColorData::kRGB, {red, green, blue});
    kind->Set(0);
    if (CmdUtils::ProcessCommand(create) != kSuccess || create->GetItemList().IsEmpty())
        return kInvalidUID;
    // The create command leaves the new swatch in its item list, and that UID is the input of the
    // add command.
    const UID created = create->GetItemList()[0];

    InterfacePtr<ICommand> add(CmdUtils::CreateCommand(kAddSwatchCmdBoss));
    InterfacePtr<IUIDData> addList(add, IID_IUIDDATA);
    // The swatch already exists at this point, so its UID is returned even though it could not be
    // added to the list.
    if (!add || !addList)
        return created;
    add->SetName(PMString("Add Swatch", PMString::kDontTranslateDuringCall));
    addList->Set(::GetUIDRef(swatches));
    add->SetItemList(UIDList(UIDRef(document.GetDataBase(), created)));
    if (CmdUtils::ProcessCommand(add) != kSuccess) {
        // When adding fails, a swatch the list now holds under that name is preferred to the one
        // just created.
        const UID found = FindByName(swatches, name);
        return found != kInvalidUID ? found : created;
    }
    return created;
}

UID TwFindOrCreateSwatch(const UIDRef& document, const std::wstring& colorName)
{
    InterfacePtr<ISwatchList> swatches(SwatchListOf(document));
    if (!swatches)
        return kInvalidUID;
    std::wstring candidate = SystemSwatchName(colorName, 0);
    // Stops at the first free name. If "Tarnwell #FF0000" belongs to a blue swatch, "Tarnwell
    // #FF0000 (1)" is tried next. The candidate left after the loop is unused, so TwAddSwatch will
    // not hand back a swatch of another colour under it.
    for (int counter = 1;; ++counter) {
        const UID named = FindByName(swatches, candidate);
        if (named == kInvalidUID)
            break;
        if (TwColorToName(named, document) == colorName)
            return named;
        candidate = SystemSwatchName(colorName, counter);
    }
    // Runs after the names, so the system's own swatch wins over another of the same colour that
    // stands earlier in the list.
    const UID sameColor = TwFindSwatchByColor(document, colorName);
    if (sameColor != kInvalidUID)
        return sameColor;
    // Text that is not seven characters starting with # keeps these values and gives a white
    // swatch.
    double components[3] = {1.0, 1.0, 1.0};
    if (colorName.size() == 7 && colorName[0] == L'#') {
        for (int i = 0; i < 3; ++i) {
            const std::string pair = TwUTF8Conv::Narrow(colorName.substr(1 + 2 * i, 2));
            // The pairs start at characters 1, 3 and 5. The mask keeps the parsed number within 0
            // to 255, and so the component within 0 to 1.
            components[i] = (TwParseNumber(pair) & 0xFF) / 255.0;
        }
    }
    return TwAddSwatch(candidate, components[0], components[1], components[2], document);
}

UID TwSwatchForRGB(const UIDRef& document, int32_t rgb)
{
    wchar_t text[16];
    // The masks drop everything above the low 24 bits, so the text has seven characters for any
    // integer: 0xFF8000 gives "#FF8000".
    std::swprintf(text, std::size(text), L"#%02X%02X%02X", (rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF);
    return TwFindOrCreateSwatch(document, text);
}
