/*
 * Registers the shared environment during static initialisation, before main; GoogleTest then owns
 * it.
 */
#include "QueryTestServer.h"

[[maybe_unused]] testing::Environment* const gQueryEnvironment =
    testing::AddGlobalTestEnvironment(new querytest::Environment);
