#pragma once

// Serving requests on a context whose answers may be compressed.
//
// The runtime keeps one zlib stream per context, for the message it reads as
// for the one it sends. A compressed request (announced in its HTTP header,
// or a message that starts as a gzip stream) holds an inflate state on that
// stream until its end is read or the connection closes. An answer sent
// before then, the fault for a request that could not be read, starts its
// deflate on the same stream when answers are compressed, and the runtime
// drops the inflate state without freeing it. So the request's stream is
// ended before such an answer.

#include <string>

struct soap;

// Ends the inflate stream of a request read only in part; nothing when the
// context is not inflating.
void ArdoEndRequestStream(struct soap* soap);

// As the runtime's soap_begin_serve: begins the next request and reads it up
// to its body. A request that cannot be read is answered with a fault (when
// the connection still takes one) once its stream is ended, and the
// connection is closed; answers the error then.
int ArdoBeginServe(struct soap* soap);

// The local port of a socket (a listening or a connected one); 0 when it
// has none.
int ArdoSocketPort(int socket);

// The runtime's rendering of the context's fault, as one log record carries
// it (line ends at its end dropped, bounded as outside text).
std::wstring ArdoSoapFaultText(struct soap* soap);
