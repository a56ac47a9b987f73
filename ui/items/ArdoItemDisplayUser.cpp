/*
 * Sets up user items with the shared name and id columns and gives each the type 13 icon.
 */
#include "ArdoItemDisplayUser.h"
#include "ArdoIcons.h"

ArdoItemDisplayUser::ArdoItemDisplayUser() : ArdoItemDisplayColumns(kArdoNameIdColumns<ArdoItemUser>) {}

juce::Image ArdoItemDisplayUser::GetTypeIcon(ArdoItem*) const { return ArdoGetItemTypeIcon(13); }
