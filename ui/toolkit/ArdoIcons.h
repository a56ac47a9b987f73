#pragma once

// The bitmaps the user interface draws: row icons of item lists, the normal,
// mouse-over and pressed images of image buttons, and the placeholder of
// binaries without a thumbnail. Each is compiled in as encoded image data
// and decoded once per process by JUCE's image cache; null only when the
// data cannot be decoded.

#include <juce_graphics/juce_graphics.h>

#include <cstdint>

juce::Image ArdoGetIconCheckGreen();
juce::Image ArdoGetIconCheckRed();
juce::Image ArdoGetIconArrowLeft();
juce::Image ArdoGetIconArrowLeftOver();
juce::Image ArdoGetIconArrowLeftDown();
juce::Image ArdoGetIconArrowRight();
juce::Image ArdoGetIconArrowRightOver();
juce::Image ArdoGetIconArrowRightDown();
juce::Image ArdoGetIconPageGrey();
juce::Image ArdoGetIconFirst();
juce::Image ArdoGetIconFirstOver();
juce::Image ArdoGetIconFirstDown();
juce::Image ArdoGetIconLast();
juce::Image ArdoGetIconLastOver();
juce::Image ArdoGetIconLastDown();
juce::Image ArdoGetIconNext();
juce::Image ArdoGetIconNextOver();
juce::Image ArdoGetIconNextDown();
juce::Image ArdoGetIconPrevious();
juce::Image ArdoGetIconPreviousOver();
juce::Image ArdoGetIconPreviousDown();
juce::Image ArdoGetNoImagePlaceholder();
juce::Image ArdoGetIconRefresh();
juce::Image ArdoGetIconRefreshOver();
juce::Image ArdoGetIconRefreshDown();
juce::Image ArdoGetIconTrash();
juce::Image ArdoGetIconTrashOver();
juce::Image ArdoGetIconTrashDown();

// The row icon of an item type (1 publication, 2 instance group, 3
// publication instance, 4 function object, 12 task; any other type the
// default page).
juce::Image ArdoGetItemTypeIcon(uint32_t itemType);

// The row icons of information entities (nobody has it checked out: the
// green check box; its layout or content is checked out: the red one) and
// the alternative icon of a function object (the grey page).
juce::Image ArdoGetEiIcon();
juce::Image ArdoGetEiCheckedOutIcon();
juce::Image ArdoGetObjFuncAltIcon();

// The image shown for a binary whose thumbnail or preview file is missing or
// being written (the no-image placeholder).
juce::Image ArdoGetPlaceholderImage();
