#pragma once

// How an abstract selection suite combines the concrete suites of the
// current selection, visited from the last to the first:
// - each: every suite is called;
// - any: true at the first suite that answers true;
// - process: inside one command sequence, the suites are called until one
//   answers an error; the host's global error code is set to every answer,
//   and the answer is the last one (0 without suites).

#include "ICommand.h"

#include <vector>

template <class Suite, class Call>
void TwSuiteEach(const std::vector<Suite*>& suites, Call call)
{
    for (auto it = suites.rbegin(); it != suites.rend(); ++it)
        call(**it);
}

template <class Suite, class Call>
bool TwSuiteAny(const std::vector<Suite*>& suites, Call call)
{
    for (auto it = suites.rbegin(); it != suites.rend(); ++it) {
        if (call(**it))
            return true;
    }
    return false;
}

template <class Suite, class Call>
ErrorCode TwSuiteProcess(const std::vector<Suite*>& suites, Call call)
{
    ICommandSequence* sequence = CmdUtils::BeginCommandSequence();
    ErrorCode answer = kSuccess;
    for (auto it = suites.rbegin(); it != suites.rend(); ++it) {
        answer = static_cast<ErrorCode>(call(**it));
        ErrorUtils::PMSetGlobalErrorCode(answer);
        if (answer != kSuccess)
            break;
    }
    if (sequence != nullptr) {
        // The sequence must not roll back what the suites did: the error is
        // the caller's answer, not a failed command.
        const ErrorCode kept = ErrorUtils::PMGetGlobalErrorCode();
        ErrorUtils::PMSetGlobalErrorCode(kSuccess);
        CmdUtils::EndCommandSequence(sequence);
        ErrorUtils::PMSetGlobalErrorCode(kept);
    }
    return answer;
}
