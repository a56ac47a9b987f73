/*
 * Makes menu actions through one registered function, answering null until one is set.
 */
#include "ArdoMenuAction.h"

namespace {

ArdoMenuAction::Maker gMaker = nullptr;

}  // namespace

void ArdoMenuAction::SetMaker(Maker maker) { gMaker = maker; }

std::unique_ptr<ArdoMenuAction> ArdoMenuAction::Make(int typeCode)
{
    return gMaker != nullptr ? gMaker(typeCode) : nullptr;
}
