/*
 * Hands out nonzero serials for each counter. A SerialScope makes its counter the thread's current
 * one and restores the outer one on exit; with no scope open, a thread-local loose counter serves.
 */
#include "model/SerialCounter.h"

namespace {

thread_local SerialCounter* t_pCurrent = nullptr;

// Objects made outside every document's scope (tests, scratch objects of a tool).
SerialCounter& Loose() {
    thread_local SerialCounter counter;
    return counter;
}

} // namespace

SerialCounter::~SerialCounter() {
    if (t_pCurrent == this) t_pCurrent = nullptr;
}

DWORD SerialCounter::Next() {
    do {
        // Zero is skipped after a wrap. Example: last 5 with 7 reserved gives 6, and the next call
        // skips and forgets 7 to give 8.
        if (++m_last == 0) ++m_last;
    } while (!m_reserved.empty() && m_reserved.erase(m_last) != 0);
    return m_last;
}

void SerialCounter::Keep(DWORD serial) {
    if (serial > m_last) m_reserved.insert(serial);
}

SerialCounter& SerialCounter::Current() {
    return t_pCurrent ? *t_pCurrent : Loose();
}

SerialScope::SerialScope(SerialCounter& counter) : m_pOuter(t_pCurrent) {
    t_pCurrent = &counter;
}

SerialScope::~SerialScope() {
    t_pCurrent = m_pOuter;
}
