/*
 * Builds an object's stamp, which is a running hash seeded by the caller plus a byte record of the
 * same fields. Add hashes the data and keeps its raw bytes. AddText and AddMember hash the content
 * but keep a length prefix or a fixed layout. KeepText keeps bytes without hashing. StoreInto
 * saves the hash and hands the bytes over.
 */
#include "model/StampFields.h"

#include <cstring>

#include "model/CPathObj.h"
#include "model/CSignObj.h"
#include "model/HashBytes.h"
#include "pathkit/PathMember.h"

namespace {
std::vector<BYTE>& Buffer() {
    thread_local std::vector<BYTE> buffer;
    return buffer;
}
} // namespace

StampFields::StampFields(DWORD seed) : m_nHash(seed), m_bytes(Buffer()) {
    m_bytes.clear();
}

void StampFields::Add(const void* data, DWORD length) {
    HashBytes(data, length, &m_nHash);
    Keep(data, length);
}

void StampFields::AddText(const CString& text) {
    const DWORD length = DWORD(text.GetLength());
    HashBytes(static_cast<const char*>(text), length, &m_nHash);
    Keep(&length, sizeof length);
    Keep(static_cast<const char*>(text), length);
}

void StampFields::AddMember(const PathMember& pm) {
    HashPathMember(pm, &m_nHash);
    // PM_CHANGED is dropped, so a member that differs only in that flag keeps equal bytes and does
    // not mark the object changed.
    const WORD flags = WORD(pm.flags & ~PM_CHANGED);
    Keep(&flags, sizeof flags);
    const float ends[4] = {pm.start.x, pm.start.y, pm.end.x, pm.end.y};
    Keep(ends, sizeof ends);
    // Control points are kept only for curves: 18 bytes per line member, 34 per curve.
    if (pm.flags & PM_CURVE) {
        const float ctrls[4] = {pm.ctrl1.x, pm.ctrl1.y, pm.ctrl2.x, pm.ctrl2.y};
        Keep(ctrls, sizeof ctrls);
    }
}

void StampFields::Keep(const void* data, std::size_t length) {
    const auto* bytes = static_cast<const BYTE*>(data);
    m_bytes.insert(m_bytes.end(), bytes, bytes + length);
}

void StampFields::KeepText(const CString& text) {
    const DWORD length = DWORD(text.GetLength());
    Keep(&length, sizeof length);
    Keep(static_cast<const char*>(text), length);
}

DWORD StampFields::StoreInto(CSignObj& obj) {
    obj.m_nSavedStamp = m_nHash;
    if (obj.m_stampFields != m_bytes) {
        obj.m_stampFields.swap(m_bytes);
        obj.MarkChanged();
    }
    return m_nHash;
}
