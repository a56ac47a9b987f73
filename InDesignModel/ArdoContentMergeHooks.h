#pragma once

// Connects the content-package merge to the model: a downloaded content
// document merges through the content-package utility, and the utility hands
// each entity's content to the session's content-element manager. Installed
// at the model's start-up, removed at its shutdown.
void ArdoInstallContentMergeHooks();
void ArdoRemoveContentMergeHooks();
