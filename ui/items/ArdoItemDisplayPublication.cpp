/*
 * Shows publications with the shared name and id table and one fixed icon.
 */
#include "ArdoItemDisplayPublication.h"
#include "ArdoIcons.h"

ArdoItemDisplayPublication::ArdoItemDisplayPublication() : ArdoItemDisplayColumns(kArdoNameIdColumns<ArdoItemPublication>) {}

juce::Image ArdoItemDisplayPublication::GetTypeIcon(ArdoItem*) const { return ArdoGetItemTypeIcon(1); }
