/*
 * Implements the test owner's two stateful slots: IsAborted counts polls and latches the abort
 * flag once abortAtPoll is reached, and Tell records messages and replays scripted answers.
 */
#include "TestPlotter.h"

#include <win32/user.h>

int TestPlotter::IsAborted() {
    ++polls;
    if (onPoll) onPoll();
    if (abortAtPoll > 0 && polls >= abortAtPoll) aborted = 1;
    return aborted;
}

int TestPlotter::Tell(UINT cause, const char* text, UINT style) {
    if (!takesMessages) return 0;
    told.push_back({cause, text ? text : "", style});
    if (answers.empty()) return IDOK;
    int answer = answers.front();
    answers.pop_front();
    return answer;
}
