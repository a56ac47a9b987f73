/*
 * Defines the destructor out of line, for derived managers to link against.
 */
#include "TwDialogManager.h"

TwDialogManager::~TwDialogManager() = default;
