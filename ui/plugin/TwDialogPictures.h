#pragma once

// The pictures of ArdoUI's dialogs that the shell's screenshot writes
// ("dialog-NAME.png"): ArdoUI hands the host its picture taker at start-up
// and takes it back at shutdown.

class IPMUnknown;

void TwInstallDialogPictures(IPMUnknown* session);
void TwRemoveDialogPictures(IPMUnknown* session);
