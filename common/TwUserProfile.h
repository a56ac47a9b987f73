#pragma once

#include <string>

// The user's profile folder as UTF-8 text: $HOME on this platform, falling
// back to the password database. Empty when neither names a folder.
std::string TwGetUserProfileFolder();

// The folder of the configuration files: the profile folder.
std::string TwGetConfigFolder();
