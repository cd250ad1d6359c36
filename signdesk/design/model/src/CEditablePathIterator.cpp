/*
 * Provides iterators that step only onto editable, unlocked path objects. A subclass further
 * requires the object to be selected and not on a layer the editor hides. Next and Prev repeat the
 * base step until they reach such an object or the end (null), which lets CurrentPath cast without
 * checking.
 */
#include "model/CEditablePathIterator.h"

#include "model/CNodeEditor.h"
#include "model/CPathObj.h"
#include "model/CSign.h"

CEditablePathIterator::CEditablePathIterator(CObArray* pRoot) : CObjIterator(pRoot) {
    First();
}

BOOL CEditablePathIterator::IsEditablePath(CSignObj* pObj) {
    if (pObj == nullptr || !pObj->IsKindOf(RUNTIME_CLASS(CPathObj))) return 0;
    return static_cast<CPathObj*>(pObj)->IsEditable() && !pObj->m_bLocked;
}

void CEditablePathIterator::Next() {
    // The base step repeats until it reaches the end or an editable, unlocked path object.
    do
        CObjIterator::Next();
    while (Current() != nullptr && !IsEditablePath(Current()));
}

void CEditablePathIterator::Prev() {
    do
        CObjIterator::Prev();
    while (Current() != nullptr && !IsEditablePath(Current()));
}

CPathObj* CEditablePathIterator::CurrentPath() const {
    return static_cast<CPathObj*>(Current());
}

CSelectedPathIterator::CSelectedPathIterator(CNodeEditor* pEditor)
    : CEditablePathIterator(pEditor->GetSign()), m_pEditor(pEditor) {
    // The starting object is checked as well, and the iterator moves on if it fails.
    if (Current() != nullptr && !Qualifies(Current())) Next();
}

BOOL CSelectedPathIterator::Qualifies(CSignObj* pObj) const {
    return pObj->m_bSelected && !m_pEditor->IsOnHiddenLayer(pObj);
}

void CSelectedPathIterator::Next() {
    do
        CEditablePathIterator::Next();
    while (Current() != nullptr && !Qualifies(Current()));
}

void CSelectedPathIterator::Prev() {
    do
        CEditablePathIterator::Prev();
    while (Current() != nullptr && !Qualifies(Current()));
}
