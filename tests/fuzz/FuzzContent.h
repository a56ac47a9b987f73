#pragma once

// What the content targets share: the XML library, started once, and a
// client configuration whose server refuses at once (a saved content file
// of the old kind asks the server about its object).

namespace ardofuzz {

void InitContent();

}  // namespace ardofuzz
