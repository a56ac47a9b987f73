#pragma once

// The model plug-in's utilities (IArdoModelUtils on the session's
// workspace), referenced; null when no session runs or the model plug-in is
// not loaded.

class IArdoModelUtils;

IArdoModelUtils* ArdoQueryModelUtils();
