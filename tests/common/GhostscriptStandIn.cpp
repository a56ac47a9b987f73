// A stand-in for the Ghostscript interpreter library: it exports the five
// entry points the loader resolves, answers the statuses a test sets and
// records every call with its arguments.

#include <string>

namespace {

struct Statuses {
    int newInstance = 0;
    int init = 0;
    int run = -101;
    int exitCode = 0;
};

Statuses gStatuses;
std::string gCalls;
int gInstance = 0;

}  // namespace

#define STAND_IN_EXPORT extern "C" __attribute__((visibility("default")))

STAND_IN_EXPORT void StandInSet(int newInstance, int init, int run, int exitCode)
{
    // Setting the statuses also empties the record, so the calls read afterwards belong to the
    // case just set up.
    gStatuses = Statuses{newInstance, init, run, exitCode};
    gCalls.clear();
}

STAND_IN_EXPORT const char* StandInCalls()
{
    // The pointer leads into gCalls itself: read or copy the text before the next entry point call
    // or StandInSet changes the string.
    return gCalls.c_str();
}

STAND_IN_EXPORT int gsapi_new_instance(void** instance, void* callerHandle)
{
    gCalls += callerHandle == nullptr ? "new(null);" : "new(handle);";
    // A negative status leaves *instance untouched. Otherwise the caller gets the address of
    // gInstance, which the later entry points compare with to record "other" for a foreign
    // pointer.
    if (gStatuses.newInstance >= 0)
        *instance = &gInstance;
    return gStatuses.newInstance;
}

STAND_IN_EXPORT int gsapi_init_with_args(void* instance, int argc, char** argv)
{
    gCalls += instance == &gInstance ? "init(" : "init(other";
    gCalls += std::to_string(argc);
    // The separator goes before each argument, so one that contains spaces still reads as one:
    // "init(2|gs|/tmp/in 1.eps);".
    for (int i = 0; i < argc; ++i)
        gCalls += "|" + std::string(argv[i]);
    gCalls += ");";
    return gStatuses.init;
}

STAND_IN_EXPORT int gsapi_run_string(void* instance, const char* text, int userErrors, int* exitCode)
{
    gCalls += instance == &gInstance ? "run(" : "run(other";
    gCalls += std::string(text) + "|" + std::to_string(userErrors) + ");";
    *exitCode = gStatuses.exitCode;
    return gStatuses.run;
}

#ifndef STAND_IN_WITHOUT_EXIT
// With STAND_IN_WITHOUT_EXIT defined this symbol does not exist, which makes the library
// incomplete.
STAND_IN_EXPORT int gsapi_exit(void* instance)
{
    gCalls += instance == &gInstance ? "exit;" : "exit(other);";
    return 0;
}
#endif

STAND_IN_EXPORT void gsapi_delete_instance(void* instance)
{
    gCalls += instance == &gInstance ? "delete;" : "delete(other);";
}
