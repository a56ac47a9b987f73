#pragma once

// The handlers of the mini server's requests: each makes the answer of its
// request's class, turns the request into an order with the request's
// parameters, queues it (DLOrdenManager), waits until the main thread has
// run it and copies its result into the answer. The readiness question is
// answered at once, without an order.
//
// Every field of a request is outside input: names a request carries are
// reduced to plain file names inside their folder by the orders that use
// them.

#include <cstdint>

// Installs the handlers (SetMiniRequestHandlers). Called before the mini
// server serves.
void DLInstallMiniRequestHandlers();

// The application's main window handle, which start-up keeps and the
// readiness answer sends (its lower 32 bits, widened with their sign).
void DLSetMainWindowHandle(intptr_t handle);
intptr_t DLGetMainWindowHandle();
