#pragma once

// A stand-in for the user's privileges on the session's workspace, in place
// of ArdoModel's (which loads them from the server): the privileges named
// in TestPrivilegesHeld are held in every context.

#include <cstdint>
#include <set>
#include <string>

class HostSession;

// Registers the stand-in on the session; the held set starts empty.
// Returns false (with the host's reason in `error`) when it cannot.
bool RegisterTestPrivileges(HostSession& session, std::string& error);
std::set<int32_t>& TestPrivilegesHeld();
