/*
 * Hands out the compiled-in bitmaps through small functions that pass a byte array to JUCE's image
 * cache. The arrays are included inside an unnamed namespace, which keeps them private to this
 * source file. Some functions forward to another one and so share its image, and the item type
 * icons are picked by number.
 */
#include "ArdoIcons.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace {

#include "ArdoIconData.inc"

// N is deduced from the array itself, so the byte count cannot drift from the data; a plain
// pointer would not compile here. The cache recognises an image by the address of its data, and
// the images it returns share their pixels, so drawing into one would change it for other users.
template <size_t N>
juce::Image FromMemory(const unsigned char (&data)[N])
{
    return juce::ImageCache::getFromMemory(data, static_cast<int>(N));
}

}  // namespace

#define ARDO_ICON(Accessor, data) \
    juce::Image Accessor() { return FromMemory(data); }

// clang-format off
ARDO_ICON(ArdoGetIconCheckGreen, check_green_png)
ARDO_ICON(ArdoGetIconCheckRed, check_red_png)
ARDO_ICON(ArdoGetIconArrowLeft, arrow_left_png)
ARDO_ICON(ArdoGetIconArrowLeftOver, arrow_left_over_png)
ARDO_ICON(ArdoGetIconArrowLeftDown, arrow_left_down_png)
ARDO_ICON(ArdoGetIconArrowRight, arrow_right_png)
ARDO_ICON(ArdoGetIconArrowRightOver, arrow_right_over_png)
ARDO_ICON(ArdoGetIconArrowRightDown, arrow_right_down_png)
ARDO_ICON(ArdoGetIconPageGrey, page_grey_png)
ARDO_ICON(ArdoGetIconFirst, first_png)
ARDO_ICON(ArdoGetIconFirstOver, first_over_png)
ARDO_ICON(ArdoGetIconFirstDown, first_down_png)
ARDO_ICON(ArdoGetIconLast, last_png)
ARDO_ICON(ArdoGetIconLastOver, last_over_png)
ARDO_ICON(ArdoGetIconLastDown, last_down_png)
ARDO_ICON(ArdoGetIconNext, next_png)
ARDO_ICON(ArdoGetIconNextOver, next_over_png)
ARDO_ICON(ArdoGetIconNextDown, next_down_png)
ARDO_ICON(ArdoGetIconPrevious, previous_png)
ARDO_ICON(ArdoGetIconPreviousOver, previous_over_png)
ARDO_ICON(ArdoGetIconPreviousDown, previous_down_png)
ARDO_ICON(ArdoGetNoImagePlaceholder, no_image_gif)
ARDO_ICON(ArdoGetIconRefresh, refresh_png)
ARDO_ICON(ArdoGetIconRefreshOver, refresh_over_png)
ARDO_ICON(ArdoGetIconRefreshDown, refresh_down_png)
ARDO_ICON(ArdoGetIconTrash, trash_png)
ARDO_ICON(ArdoGetIconTrashOver, trash_over_png)
ARDO_ICON(ArdoGetIconTrashDown, trash_down_png)
// clang-format on

#undef ARDO_ICON

// The item displays' images are the check boxes (an entity free, or checked
// out), the grey page and the no-image placeholder.
juce::Image ArdoGetEiIcon() { return ArdoGetIconCheckGreen(); }
juce::Image ArdoGetEiCheckedOutIcon() { return ArdoGetIconCheckRed(); }
juce::Image ArdoGetObjFuncAltIcon() { return ArdoGetIconPageGrey(); }
juce::Image ArdoGetPlaceholderImage() { return ArdoGetNoImagePlaceholder(); }

juce::Image ArdoGetItemTypeIcon(uint32_t itemType)
{
    switch (itemType) {
    case 1: return FromMemory(type_publication_png);
    case 2: return FromMemory(type_instance_group_png);
    case 3: return FromMemory(type_instance_png);
    case 4: return FromMemory(type_function_object_png);
    case 12: return FromMemory(type_task_png);
    // Types without a case of their own, 7 for example, get the default page.
    default: return FromMemory(type_default_png);
    }
}
