#pragma once

// The INI dialect of the configuration files ("ArdoClient.cfg",
// "ArdoMachine.cfg" and the older preferences file): one byte per character
// (ISO 8859-1, no BOM), lines ending in CR LF, "[section]" headers and
// "key=value" lines, read and written through Boost.PropertyTree's INI
// parser. A key is addressed by its section and its name; either may hold
// any character, dots included.

#include <boost/filesystem/path.hpp>
#include <boost/property_tree/ptree.hpp>

#include <string>

using ArdoIniTree = boost::property_tree::wptree;

// Reads the file into the tree. A malformed file raises Boost.PropertyTree's
// ini_parser_error with the parser's message, the file name and the line; a
// file that cannot be opened raises it with "cannot open file". The tree is
// changed only when the whole file was read.
void ArdoReadIniFile(const boost::filesystem::path& file, ArdoIniTree& tree);

// Writes the whole tree, readable and writable by the owner only (0600).
// The new text replaces the file only once it is completely written, so a
// failure leaves the earlier file as it was. A file that cannot be written
// raises ini_parser_error ("cannot open file", or "write error").
void ArdoWriteIniFile(const boost::filesystem::path& file, const ArdoIniTree& tree);

// The path of a key in the tree.
ArdoIniTree::path_type ArdoIniKey(const std::wstring& section, const std::wstring& key);

// Values, with the default for a missing key. Integers are plain decimal in
// the "C" conventions (leading white space and a sign allowed, nothing but
// white space after); booleans are a number 0 or 1, or "true" or "false".
// Anything else reads as the default.
std::wstring ArdoIniGetText(const ArdoIniTree& tree, const ArdoIniTree::path_type& key, const std::wstring& fallback);
int ArdoIniGetInt(const ArdoIniTree& tree, const ArdoIniTree::path_type& key, int fallback);
bool ArdoIniGetBool(const ArdoIniTree& tree, const ArdoIniTree::path_type& key, bool fallback);

// Puts a value: replaced in place when the key exists, otherwise appended at
// the end of its section (a missing section at the end of the tree).
// Integers are written in plain decimal, booleans as "true" or "false".
void ArdoIniPutText(ArdoIniTree& tree, const ArdoIniTree::path_type& key, const std::wstring& value);
void ArdoIniPutInt(ArdoIniTree& tree, const ArdoIniTree::path_type& key, int value);
void ArdoIniPutBool(ArdoIniTree& tree, const ArdoIniTree::path_type& key, bool value);

// Whether a text can be stored as a value (a name) and read back unchanged:
// only characters of ISO 8859-1, no line breaks (and for a name: not empty,
// no "]", no leading "[", ";" or "#", no "=" and no surrounding white space).
bool ArdoIniCanHoldValue(const std::wstring& value);
bool ArdoIniCanHoldName(const std::wstring& name);
