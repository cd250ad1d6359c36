#include "model/HashBytes.h"

void HashBytes(const void* data, DWORD length, DWORD* hash) {
    const auto* bytes = static_cast<const BYTE*>(data);
    DWORD h = *hash;
    // The shift is (position + 1) % 23, kept as a counter rather than divided out per byte.
    DWORD shift = 1;
    for (DWORD i = 0; i < length; ++i) {
        const DWORD b = DWORD(bytes[i]) + 17;
        h += b;
        h ^= b << shift;
        if (++shift == 23) shift = 0;
    }
    *hash = h;
}
