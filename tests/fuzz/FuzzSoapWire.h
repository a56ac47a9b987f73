#pragma once

// A SOAP context's connection without a peer: what the context reads is
// the input, what it sends is dropped. Opening a connection gives one end of
// a socket pair that is never closed and never carries a byte, so nothing
// of the process's descriptors is touched, and the runtime's look at the
// socket before it sends a fault sees a live connection that takes it, as on
// a real one. One wire at a time (targets run one input at a time on one
// thread).

#include <cstddef>
#include <string>

struct soap;

namespace ardofuzz {

// Puts the callbacks on the context and the bytes to be read.
void AttachWire(struct soap* soap, const std::string& bytes);
// The bytes the context sent since the last AttachWire.
const std::string& SentBytes();
// The process's idle socket that stands for a connection.
int IdleSocket();

// The wide text that a string element of a peer's message gives the
// program, as the runtime reads it: `wire` is the element's content as it
// travels, except that a '<' is text (escaped here, so that the content is
// one text); '&' starts a reference ("&amp;", "&#xD800;") as on the wire.
// False when the runtime refuses the content.
bool ReceivedText(const std::string& wire, std::wstring& text);

}  // namespace ardofuzz
