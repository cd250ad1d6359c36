#pragma once
// The serial numbers of one design's objects, kept by its document: the last number drawn,
// the numbers loaded objects kept ahead of it, and whether a load keeps stored numbers.
//
// An object draws its number when it is made, from the counter of the innermost SerialScope
// open on its thread; outside every scope from a counter of the thread's own. A document
// opens its scope around what makes objects for it (reading and writing its file, its
// views' messages and commands), so two documents open at once never share numbers.

#include <unordered_set>

#include "win32/base.h"

class SerialCounter {
public:
    SerialCounter() = default;
    SerialCounter(const SerialCounter&) = default;
    SerialCounter& operator=(const SerialCounter&) = default;
    // A counter that goes while it is current (its document closed by one of its own
    // commands) leaves the thread's own counter current until its scope closes.
    ~SerialCounter();

    // The next number; 0 never names an object, and a reserved number is stepped over.
    DWORD Next();
    DWORD Last() const { return m_last; }
    // A number a loaded object kept: when it lies ahead of the counter, later objects never
    // draw it.
    void Keep(DWORD serial);

    // While set, loaded objects keep the serial number stored in their record.
    BOOL keepStored = FALSE;

    static SerialCounter& Current();

private:
    DWORD m_last = 0;
    std::unordered_set<DWORD> m_reserved;
};

class SerialScope {
public:
    explicit SerialScope(SerialCounter& counter);
    ~SerialScope();
    SerialScope(const SerialScope&) = delete;
    SerialScope& operator=(const SerialScope&) = delete;

private:
    SerialCounter* m_pOuter;
};
