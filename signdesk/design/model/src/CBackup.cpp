/*
 * Keeps undo records for the document and for each design object. TakeSnapshot serialises state
 * through a caller's callback into a scratch file and copies the bytes into a malloc'd block.
 * SnapshotDiffers serialises again and compares the bytes, and ReadSnapshot plays the block back.
 * Object records also keep plain attributes, their tree position as parent and previous-sibling
 * serials, and acquired references to shared content and fills. IsChanged tries stamps and
 * attributes before any byte comparison, and FindBackup locates a record by serial. Global
 * counters total the bytes, snapshots and records examined.
 */
#include "model/CBackup.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>

#include "mfc/CMemFile.h"
#include "model/CFillObj.h"
#include "model/CObjTreeIterator.h"
#include "model/CSignObj.h"
#include "model/UndoList.h"

IMPLEMENT_DYNAMIC(CBackup, CObject)
IMPLEMENT_DYNAMIC(CDocumentBackup, CBackup)
IMPLEMENT_DYNAMIC(CSignObjBackup, CBackup)

namespace {
// These are running totals across all records. The Set functions overwrite them, while
// CountRecordsLookedAt only adds.
std::uint64_t g_serialisedBytes = 0;
std::uint64_t g_serialisedObjects = 0;
std::uint64_t g_recordsLookedAt = 0;
} // namespace

std::uint64_t CBackup::GetSerialisedBytes() {
    return g_serialisedBytes;
}

void CBackup::SetSerialisedBytes(std::uint64_t bytes) {
    g_serialisedBytes = bytes;
}

std::uint64_t CBackup::GetSerialisedObjects() {
    return g_serialisedObjects;
}

void CBackup::SetSerialisedObjects(std::uint64_t objects) {
    g_serialisedObjects = objects;
}

std::uint64_t CBackup::GetRecordsLookedAt() {
    return g_recordsLookedAt;
}

void CBackup::CountRecordsLookedAt(std::uint64_t records) {
    g_recordsLookedAt += records;
}

CBackup::~CBackup() {
    std::free(m_pData);
}

DWORD CBackup::GetMemSize() {
    return m_nSize + 21;
}

void CBackup::TakeSnapshot(CFile* pFile, const std::function<void(CArchive&)>& serialize) {
    // The scratch file is emptied and rewound so one file can serve every snapshot in turn.
    pFile->SetLength(0);
    pFile->SeekToBegin();
    {
        // The archive's buffer on the stack: a step of many objects takes one snapshot each,
        // and a heap block apiece cost more than the serialising.
        BYTE buffer[4096];
        CArchive ar(pFile, CArchive::store, int(sizeof buffer), buffer);
        serialize(ar);
        ar.Close();
    }
    // The length is read only after the archive has closed at the end of the block above, so its
    // buffered bytes have reached the file.
    const std::uint64_t length = pFile->GetLength();
    g_serialisedBytes += length;
    ++g_serialisedObjects;
    m_nSize = DWORD(length);
    // An empty snapshot allocates nothing, and m_nSize stays 0.
    if (m_nSize == 0) return;
    m_pData = static_cast<BYTE*>(std::malloc(m_nSize));
    // The size is zeroed before throwing, so the record never claims bytes it does not hold.
    if (m_pData == nullptr) {
        m_nSize = 0;
        throw std::bad_alloc();
    }
    // The file is rewound so the bytes just written can be copied back out.
    pFile->SeekToBegin();
    pFile->Read(m_pData, m_nSize);
}

void CBackup::ReadSnapshot(const std::function<void(CArchive&)>& serialize) const {
    // A record with no snapshot bytes restores nothing and leaves the serialised state as it is.
    if (m_pData == nullptr) return;
    // The file reads the record's buffer in place and never frees it.
    CMemFile file(m_pData, m_nSize, 0);
    BYTE buffer[4096];
    CArchive ar(&file, CArchive::load, int(sizeof buffer), buffer);
    serialize(ar);
    ar.Close();
}

bool CBackup::SnapshotDiffers(CFile* pFile, const std::function<void(CArchive&)>& serialize) const {
    pFile->SetLength(0);
    pFile->SeekToBegin();
    {
        // The archive's buffer on the stack: a step of many objects takes one snapshot each,
        // and a heap block apiece cost more than the serialising.
        BYTE buffer[4096];
        CArchive ar(pFile, CArchive::store, int(sizeof buffer), buffer);
        serialize(ar);
        ar.Close();
    }
    // This counts as a snapshot, because the object is serialised in full.
    g_serialisedBytes += pFile->GetLength();
    ++g_serialisedObjects;
    // A length mismatch settles the answer without reading anything back.
    if (pFile->GetLength() != m_nSize) return true;
    pFile->SeekToBegin();
    BYTE chunk[4096];
    // The bytes are compared in 4096-byte chunks against the stored block; for example, 10000
    // bytes take chunks of 4096, 4096 and 1808. A short read also counts as a difference.
    for (DWORD at = 0; at < m_nSize;) {
        const UINT n = UINT(std::min<DWORD>(sizeof chunk, m_nSize - at));
        if (pFile->Read(chunk, n) != n || std::memcmp(chunk, m_pData + at, n) != 0) return true;
        at += n;
    }
    return false;
}

// ---- document record

CDocumentBackup::CDocumentBackup(UndoList* pDoc, CFile* pFile) {
    // Serial 0 marks the document record. Without a file only the hash is kept, so IsChanged can
    // then detect only a hash difference.
    m_nSerial = 0;
    m_nStamp = pDoc->GetUndoStateHash();
    if (pFile != nullptr)
        TakeSnapshot(pFile, [pDoc](CArchive& ar) { pDoc->SerializeUndoSettings(ar); });
}

BOOL CDocumentBackup::IsChanged(UndoList* pDoc, CFile* pScratch) {
    // The hash check costs no serialising. If the hashes are equal and there is no scratch file,
    // the record is taken as unchanged.
    if (m_nStamp != pDoc->GetUndoStateHash()) return 1;
    if (pScratch == nullptr) return 0;
    const bool differs =
        SnapshotDiffers(pScratch, [pDoc](CArchive& ar) { pDoc->SerializeUndoSettings(ar); });
    return differs ? 1 : 0;
}

void CDocumentBackup::Restore(UndoList* pDoc) {
    ReadSnapshot([pDoc](CArchive& ar) { pDoc->SerializeUndoSettings(ar); });
}

// ---- object record

CSignObjBackup::CSignObjBackup(CSignObj* pObj, CObjTreeIterator& it, UndoList* pDoc, CFile* pFile)
    : m_pClass(pObj->GetRuntimeClass()) {
    // The parent and previous-sibling serials record where the object sits, for AttributesDiffer
    // and for moving it back in Restore.
    m_nSerial = pObj->m_nSerial;
    m_nStamp = pObj->m_nSavedStamp;
    it.GetPosition(&m_nParentSerial, &m_nPrevSerial, nullptr);
    m_bSelected = pObj->m_bSelected;
    m_bLocked = pObj->m_bLocked;
    m_nLayer = pObj->GetLayerWord();
    m_clrColor = pObj->GetColor();
    m_fOutlineWidth = pObj->m_fOutlineWidth;
    m_clrOutline = pObj->m_clrOutline;
    m_bFixedOutlineWidth = pObj->m_bFixedOutlineWidth;
    m_bFlag1 = pObj->m_bFlag1;
    m_bFlag2 = pObj->m_bFlag2;
    m_fTransparency = pObj->m_fTransparency;
    m_pContent = pObj->GetSharedContent();
    // Each shared item is acquired here and released in the destructor, so the record holds its
    // own reference while it lives.
    AcquireShared(m_pContent);
    m_pFill = pObj->m_pFill;
    AcquireShared(m_pFill);
    m_pTransparencyFill = pObj->m_pTransparencyFill;
    AcquireShared(m_pTransparencyFill);
    if (pFile != nullptr) {
        CSignDoc* pSignDoc = pDoc ? pDoc->GetUndoDoc() : nullptr;
        TakeSnapshot(pFile, [pObj, pSignDoc](CArchive& ar) { pObj->SerializeState(ar, pSignDoc); });
    }
}

CSignObjBackup::~CSignObjBackup() {
    ReleaseShared(m_pContent);
    ReleaseShared(m_pFill);
    ReleaseShared(m_pTransparencyFill);
}

DWORD CSignObjBackup::GetMemSize() {
    // The size is the snapshot length plus a fixed amount, plus whatever sizes the referenced
    // shared content and fills report.
    DWORD size = m_nSize + 88;
    if (m_pContent) size += m_pContent->GetMemSize();
    if (m_pFill) size += m_pFill->GetMemSize();
    if (m_pTransparencyFill) size += m_pTransparencyFill->GetMemSize();
    return size;
}

namespace {

// Floats compare as stored: -0.0 and +0.0 are different bytes in the design, and a NaN that is
// kept is no change.
bool SameBits(float a, float b) {
    return std::bit_cast<std::uint32_t>(a) == std::bit_cast<std::uint32_t>(b);
}

} // namespace

BOOL CSignObjBackup::IsContentChanged(CSignObj* pObj, UndoList* pDoc, CFile* pScratch) {
    // A changed stamp answers at once. An equal stamp is confirmed by serialising and comparing
    // only when a scratch file is given.
    if (m_nStamp != pObj->m_nSavedStamp) return 1;
    if (pScratch == nullptr) return 0;
    CSignDoc* pSignDoc = pDoc ? pDoc->GetUndoDoc() : nullptr;
    const bool differs = SnapshotDiffers(
        pScratch, [pObj, pSignDoc](CArchive& ar) { pObj->SerializeState(ar, pSignDoc); });
    return differs ? 1 : 0;
}

BOOL CSignObjBackup::IsChanged(CSignObj* pObj, CObjTreeIterator& it, UndoList* pDoc,
                               CFile* pScratch) {
    // Selection and the cheap attribute checks come first, and content is compared only if they
    // all match.
    const bool same = m_bSelected == pObj->m_bSelected && !AttributesDiffer(pObj, it);
    return same ? IsContentChanged(pObj, pDoc, pScratch) : 1;
}

bool CSignObjBackup::AttributesDiffer(CSignObj* pObj, CObjTreeIterator& it) {
    DWORD parent, prev;
    it.GetPosition(&parent, &prev, nullptr);
    // Shared content and fills compare by pointer rather than by value, and floats compare by
    // their bits.
    const bool same =
        parent == m_nParentSerial && prev == m_nPrevSerial && m_bLocked == pObj->m_bLocked &&
        m_nLayer == pObj->GetLayerWord() && m_clrColor == pObj->GetColor() &&
        SameBits(m_fOutlineWidth, pObj->m_fOutlineWidth) && m_clrOutline == pObj->m_clrOutline &&
        m_bFixedOutlineWidth == pObj->m_bFixedOutlineWidth && m_bFlag1 == pObj->m_bFlag1 &&
        m_bFlag2 == pObj->m_bFlag2 && m_pContent == pObj->GetSharedContent() &&
        m_pFill == pObj->m_pFill && SameBits(m_fTransparency, pObj->m_fTransparency) &&
        m_pTransparencyFill == pObj->m_pTransparencyFill;
    return !same;
}

void CSignObjBackup::SwapAttributes(CSignObjBackup& other) {
    // Only attributes pass between the two records; serial, stamp, class and snapshot stay put.
    // Shared references move with their pointers, so each record still releases just what it
    // holds.
    std::swap(m_nParentSerial, other.m_nParentSerial);
    std::swap(m_nPrevSerial, other.m_nPrevSerial);
    std::swap(m_clrColor, other.m_clrColor);
    std::swap(m_nLayer, other.m_nLayer);
    std::swap(m_bSelected, other.m_bSelected);
    std::swap(m_bLocked, other.m_bLocked);
    std::swap(m_clrOutline, other.m_clrOutline);
    std::swap(m_fOutlineWidth, other.m_fOutlineWidth);
    std::swap(m_bFixedOutlineWidth, other.m_bFixedOutlineWidth);
    std::swap(m_bFlag1, other.m_bFlag1);
    std::swap(m_bFlag2, other.m_bFlag2);
    std::swap(m_pContent, other.m_pContent);
    std::swap(m_pFill, other.m_pFill);
    std::swap(m_pTransparencyFill, other.m_pTransparencyFill);
    std::swap(m_fTransparency, other.m_fTransparency);
}

CSignObj* CSignObjBackup::Restore(CSignObj* pObj, CObjTreeIterator& it, UndoList* pDoc) {
    // A missing object is rebuilt from the stored runtime class. A class that cannot be created,
    // or is not a CSignObj, gives null, and the stray object is deleted.
    if (pObj == nullptr) {
        CObject* pNew = m_pClass ? m_pClass->CreateObject() : nullptr;
        if (pNew == nullptr) return nullptr;
        if (!pNew->IsKindOf(RUNTIME_CLASS(CSignObj))) {
            delete pNew;
            return nullptr;
        }
        pObj = static_cast<CSignObj*>(pNew);
        pObj->m_nSerial = m_nSerial;
        // The new object is placed first at the top level and the iterator is restarted onto it,
        // so the position step below finds it at index 0 and moves it if needed.
        it.FindChildArray(0)->InsertAt(0, pObj);
        it.First();
    }
    pObj->m_bSelected = m_bSelected;
    pObj->m_bLocked = m_bLocked;
    pObj->m_fOutlineWidth = m_fOutlineWidth;
    pObj->m_clrOutline = m_clrOutline;
    pObj->m_bFixedOutlineWidth = m_bFixedOutlineWidth;
    pObj->m_bFlag1 = m_bFlag1;
    pObj->m_bFlag2 = m_bFlag2;
    pObj->m_fTransparency = m_fTransparency;
    pObj->m_nSavedStamp = m_nStamp;
    CSignDoc* pSignDoc = pDoc ? pDoc->GetUndoDoc() : nullptr;
    ReadSnapshot([pObj, pSignDoc](CArchive& ar) { pObj->SerializeState(ar, pSignDoc); });
    pObj->SetLayerWord(m_nLayer);
    // A group's colour is that of a member (a text hands one to all its letters): each member
    // brings back its own.
    if (!pObj->IsGroup()) pObj->SetColor(m_clrColor);

    // The iterator stands on the object (found by serial, or restarted onto the new one).
    DWORD parent, prev;
    int index;
    CObArray* pArray;
    it.GetPosition(&parent, &prev, &index, &pArray);
    // The object is moved only if its parent or previous sibling differs and the iterator's array
    // entry at index really is this object.
    if ((parent != m_nParentSerial || prev != m_nPrevSerial) && pArray != nullptr && index >= 0 &&
        index < pArray->GetSize() && pArray->GetAt(index) == pObj) {
        pArray->RemoveAt(index);
        CObjTreeIterator finder;
        finder.SetRoot(it.FindChildArray(0));
        // The parent is looked up from a fresh iterator rooted at the top-level array.
        CObArray* pTarget = finder.FindChildArray(m_nParentSerial);
        // A parent that is gone gives the top level. The object is out of the tree here, so
        // its own subtree is never found as its parent.
        if (pTarget == nullptr) pTarget = it.FindChildArray(0);
        int at = 0;
        // A previous serial of 0 puts the object first. Otherwise it goes right after the sibling
        // with that serial; for example, a sibling at index 2 gives position 3.
        if (m_nPrevSerial != 0) {
            at = pTarget->GetSize(); // the previous sibling is gone: appended
            for (int i = 0; i < pTarget->GetSize(); ++i) {
                auto* pSibling = static_cast<CSignObj*>(pTarget->GetAt(i));
                if (pSibling != nullptr && pSibling->m_nSerial == m_nPrevSerial) {
                    at = i + 1;
                    break;
                }
            }
        }
        pTarget->InsertAt(at, pObj);
        // The iterator is restarted because the removal and insertion changed the arrays it was
        // walking.
        it.First();
    }
    pObj->SetSharedContent(m_pContent);
    pObj->SetFill(m_pFill);
    pObj->SetTransparencyFill(m_pTransparencyFill);
    // The bounding box is refreshed last, once snapshot state, layer, colour and shared items are
    // all back.
    pObj->RefreshBBox();
    return pObj;
}

int FindBackup(CObArray& baseline, DWORD serial, int hint) {
    const int end = baseline.GetSize() - 1; // the document record is not searched
    // Fewer than two records means there are no object records to search.
    if (end < 1) return -1;
    auto matches = [&](int i) {
        CBackup::CountRecordsLookedAt(1);
        return static_cast<CBackup*>(baseline.GetAt(i))->m_nSerial == serial;
    };
    // A hint in range starts the search there and wraps around. With 5 object records and hint 3
    // the order is 3, 4, 0, 1, 2, and with repeated serials the first match in that order wins.
    if (hint >= 0 && hint < end) {
        for (int i = hint; i < end; ++i)
            if (matches(i)) return i;
        for (int i = 0; i < hint; ++i)
            if (matches(i)) return i;
        return -1;
    }
    // A negative or out-of-range hint scans from the start.
    for (int i = 0; i < end; ++i)
        if (matches(i)) return i;
    return -1;
}
