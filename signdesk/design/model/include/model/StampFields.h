#pragma once
// The fields an object folds into its stamp as a step is recorded (its StoreStamp): hashed into
// the stamp, and kept as bytes, so that the object marks itself changed when any of them
// differs from the last step's, whoever set it.

#include <cstddef>
#include <vector>

#include "mfc/CString.h"
#include "win32/base.h"

class CSignObj;
class PathMember;

class StampFields {
public:
    explicit StampFields(DWORD seed);
    StampFields(const StampFields&) = delete;
    StampFields& operator=(const StampFields&) = delete;

    // Hashed and kept.
    void Add(const void* data, DWORD length);
    // Its bytes hashed; its length and bytes kept.
    void AddText(const CString& text);
    // As HashPathMember folds it.
    void AddMember(const PathMember& pm);
    // Kept only.
    void Keep(const void* data, std::size_t length);
    void KeepText(const CString& text);

    // The stamp into obj.m_nSavedStamp, the object marked changed when the kept bytes differ
    // from its last step's (which it keeps instead); → the stamp.
    DWORD StoreInto(CSignObj& obj);

private:
    DWORD m_nHash;
    // One buffer per thread, reused: a step builds one object's fields at a time.
    std::vector<BYTE>& m_bytes;
};
