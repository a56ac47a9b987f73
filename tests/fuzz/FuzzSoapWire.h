#pragma once

// A SOAP context's connection without a socket: what the context reads is
// the input, what it sends is dropped. Opening a connection gives a
// descriptor of /dev/null that is never closed, so nothing of the process's
// descriptors is touched. One wire at a time (targets run one input at a
// time on one thread).

#include <cstddef>
#include <string>

struct soap;

namespace ardofuzz {

// Puts the callbacks on the context and the bytes to be read.
void AttachWire(struct soap* soap, const std::string& bytes);
// The bytes the context sent since the last AttachWire.
const std::string& SentBytes();
// The process's descriptor of /dev/null that stands for a connection.
int NullDescriptor();

}  // namespace ardofuzz
