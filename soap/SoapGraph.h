#pragma once

// Bounds on the values a peer sends. A SOAP-encoded message may share one
// value between places (SOAP-ENC:id and SOAP-ENC:ref, or href), so what the
// runtime reads is a graph, not a tree: an array may hold itself, directly
// or further down, or hold one array twice at each of many levels. A walk
// that copies, reads or frees values as a tree would then go round forever,
// or make more copies than memory holds.
//
// Values are sound when no array holds itself at any depth, arrays nest at
// most kArdoMaxValueNesting deep, and the values counted as a tree (a shared
// value counts at each place it appears) are at most kArdoMaxValueCount.
// A received reply is refused unless its values are sound, and a copy of
// values that are not fails (tws__array::Clone answers null), so the walks
// over values only ever meet trees of bounded depth and size.

#include <cstdint>
#include <string>

class xsd__anyType;
class tws__CResponseData;

constexpr int kArdoMaxValueNesting = 256;
constexpr uint64_t kArdoMaxValueCount = uint64_t(1) << 22;

// Empty when the values below `root` are sound, else why not (for a log or a
// fault). Null is sound.
std::string ArdoCheckValues(const xsd__anyType* root);

// The same over every array of a reply, counted together.
std::string ArdoCheckReplyValues(const tws__CResponseData& reply);
