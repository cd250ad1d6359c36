/*
 * Holds a design: an array of top-level objects plus per-layer counts and visibility flags, the
 * extent of all objects and the box of the selection. Layers run from −127 to 127 and are stored
 * at index layer + 128. Drawing and export walk the shown, non-empty layers from lowest to highest
 * and ask every object for its part on each layer. HitTest walks from the top layer and the last
 * object downwards. Selection commands change the array in place and then refresh the counts and
 * boxes derived by UpdateSelection, RefreshBounds and CountLayerObjects. A load builds a separate
 * array and moves its objects in only after reading succeeds.
 */
#include "model/CSign.h"

#include <cmath>
#include <cstring>
#include <memory>
#include <unordered_set>
#include <vector>

#include "ObjectLeaves.h"
#include "mfc/CArchive.h"
#include "model/CGroupObj.h"
#include "model/CObjIterator.h"
#include "model/CObjTreeIterator.h"
#include "model/CPathObj.h"
#include "model/FillPainting.h"
#include "model/FiniteGeometry.h"
#include "model/Gradient.h"
#include "pathkit/ColorWPFReader.h"

// The class writes schema 0 and reads any.
IMPLEMENT_SERIAL(CSign, CObArray, VERSIONABLE_SCHEMA | 0)

CSign::CSign() {
    // Every layer starts empty and shown.
    std::memset(m_nLayerCount, 0, sizeof m_nLayerCount);
    std::memset(m_bLayerVisible, 1, sizeof m_bLayerVisible);
}

CSign::~CSign() {
    DeleteAll();
}

void CSign::DeleteAll() {
    ObArrayTruncate(*this, 0);
}

namespace {

// Undo tells a design's objects apart by their serial numbers. Every kept (stored) number
// stays with the first object that holds it; objects that drew theirs while loading (parts
// whose records store none) and later repeats of a kept number draw numbers the design does
// not use, so storing and loading again gives the same numbers.
void MakeSerialsUnique(CObArray& objects) {
    std::unordered_set<DWORD> used;
    CObjTreeIterator it(&objects);
    for (it.First(); !it.IsDone(); it.Next())
        if (CSignObj* pObj = it.Current(); pObj != nullptr && pObj->m_bSerialKept)
            used.insert(pObj->m_nSerial);
    // Example: A kept 5, B kept 5 and C not kept but holding 5. A keeps 5, while B and C each draw
    // new numbers. Each drawn number also enters used, so no later object can repeat it.
    std::unordered_set<DWORD> kept;
    for (it.First(); !it.IsDone(); it.Next()) {
        CSignObj* pObj = it.Current();
        if (pObj == nullptr) continue;
        const bool wasKept = pObj->m_bSerialKept;
        pObj->m_bSerialKept = false;
        if (wasKept ? kept.insert(pObj->m_nSerial).second : used.insert(pObj->m_nSerial).second)
            continue;
        do {
            pObj->TakeNewSerial();
        } while (!used.insert(pObj->m_nSerial).second);
    }
}

} // namespace

void CSign::Serialize(CArchive& ar) {
    if (ar.IsStoring()) {
        CObArray::Serialize(ar);
        return;
    }
    COwnedObArray loaded;
    // Objects are read into a separate array, so a load that throws leaves the current design as
    // it was.
    LoadSignObjArray(ar, loaded);
    if (CSignObj::GetKeepSerials()) MakeSerialsUnique(loaded);
    DeleteAll();
    for (int i = 0; i < loaded.GetSize(); ++i)
        Add(loaded.GetAt(i));
    // The pointers now belong to the design; emptying the temporary array stops it from listing
    // them too.
    loaded.RemoveAll();
}

template <class F> void CSign::ForEachDrawnLayer(F&& f) {
    for (int layer = -127; layer <= 127; ++layer) {
        // Index 0 of the layer tables is never visited.
        if (m_nLayerCount[layer + 128] == 0 || !m_bLayerVisible[layer + 128]) continue;
        f(layer);
    }
}

void CSign::RefreshBounds(int all) {
    // When all is 0, only the selected objects' boxes are refreshed, but the extent is still
    // rebuilt from every object. Objects without a box are left out, and an empty design gets a
    // default box.
    m_bbExtent = floatBBox();
    bool first = true;
    for (int i = 0; i < GetSize(); ++i) {
        CSignObj* pObj = GetObj(i);
        if (all || pObj->m_bSelected) pObj->RefreshBBox();
        const floatBBox* pBox = pObj->GetBBox();
        if (pBox == nullptr) continue;
        if (first) {
            m_bbExtent = *pBox;
            first = false;
        } else {
            m_bbExtent += *pBox;
        }
    }
}

DWORD CSign::UpdateSelection() {
    m_nFirstSelected = -1;
    m_nSelected = 0;
    m_nSelectedPaths = 0;
    m_bbSelection = floatBBox();
    for (int i = 0; i < GetSize(); ++i) {
        CSignObj* pObj = GetObj(i);
        if (!pObj->m_bSelected) continue;
        const floatBBox* pBox = pObj->GetBBox();
        if (pBox != nullptr) {
            if (m_nSelected == 0) {
                m_bbSelection = *pBox;
            } else {
                m_bbSelection += *pBox;
            }
            ++m_nSelected;
            // IsKindOf also counts classes derived from CPathObj, such as shapes.
            if (pObj->IsKindOf(RUNTIME_CLASS(CPathObj))) ++m_nSelectedPaths;
        }
        // Only objects with a box are counted; m_nFirstSelected is the index of the first counted
        // one.
        if (m_nSelected == 1 && m_nFirstSelected < 0) m_nFirstSelected = i;
    }
    return m_nSelected;
}

void CSign::UnselectAll() {
    for (int i = 0; i < GetSize(); ++i) {
        CSignObj* pObj = GetObj(i);
        // Locked objects keep their selection; the counters are reset without recounting.
        if (!pObj->m_bLocked) pObj->Unselect();
    }
    m_nFirstSelected = -1;
    m_nSelected = 0;
}

namespace {

// An object lies on a shown layer; a group when one of its leaves does.
bool OnShownLayer(CSign& sign, CSignObj* pObj) {
    bool shown = false;
    ForEachLeaf(pObj, [&](CSignObj* pLeaf) {
        if (!shown && sign.IsLayerVisible(pLeaf->GetLayer())) shown = true;
    });
    return shown;
}

bool Pickable(CSign& sign, CSignObj* pObj) {
    return !pObj->m_bLocked && OnShownLayer(sign, pObj);
}

bool WhollyInside(const floatBBox& inner, const floatBBox& outer) {
    // Top is the larger y value here. Example: a box from 2 to 4 on both axes inside one from 0 to
    // 10 passes; any edge outside fails.
    return inner.left >= outer.left && inner.right <= outer.right && inner.bottom >= outer.bottom &&
           inner.top <= outer.top;
}

// The path objects among the leaves of a selected top-level object.
template <class F> void ForEachSelectedPath(CSign& sign, F&& f) {
    for (int i = 0; i < sign.GetSize(); ++i) {
        CSignObj* pObj = sign.GetObj(i);
        if (!pObj->m_bSelected) continue;
        ForEachLeaf(pObj, [&](CSignObj* pLeaf) {
            if (pLeaf->IsKindOf(RUNTIME_CLASS(CPathObj))) f(i, static_cast<CPathObj*>(pLeaf));
        });
    }
}

} // namespace

void CSign::SelectAll() {
    for (int i = 0; i < GetSize(); ++i) {
        CSignObj* pObj = GetObj(i);
        if (Pickable(*this, pObj)) pObj->Select();
    }
}

void CSign::SelectInBox(const floatBBox* box, BOOL toggle) {
    if (box == nullptr) return;
    for (int i = 0; i < GetSize(); ++i) {
        CSignObj* pObj = GetObj(i);
        const floatBBox* pBox = pObj->GetBBox();
        // Only unlocked objects on a shown layer whose whole box lies within the given box are
        // picked.
        if (pBox == nullptr || !Pickable(*this, pObj) || !WhollyInside(*pBox, *box)) continue;
        if (toggle) {
            pObj->ToggleSelect();
        } else {
            pObj->Select();
        }
    }
}

void CSign::CombineSelection() {
    auto pCombined = std::make_unique<CPathObj>();
    std::vector<char> gave(std::size_t(GetSize()), 0);
    int first = -1;
    bool any = false;
    signed char layer = 0;
    COLORREF color = 0;
    // Every selected path leaf, including leaves inside groups, is closed and appended to the new
    // path.
    ForEachSelectedPath(*this, [&](int index, CPathObj* pPath) {
        Path copy(pPath->m_path);
        copy.ClosePath();
        pCombined->m_path.Concat(copy);
        gave[std::size_t(index)] = 1;
        if (first < 0) first = index;
        // Layer and colour come from the path on the lowest layer; on a tie, the first one met
        // keeps them.
        if (!any || pPath->GetLayer() < layer) {
            layer = pPath->GetLayer();
            color = pPath->GetColor();
        }
        any = true;
    });
    // With no selected path nothing changes, and the unused new object is freed.
    if (!any) return;
    pCombined->SetLayer(char(layer), 0);
    pCombined->SetColor(color);
    pCombined->m_path.Invalidate(SP_ALL_INVALID);
    pCombined->m_path.Prepare();
    pCombined->RefreshBBox();
    pCombined->UpdateStamp();
    // Selected objects without a path (nothing of them went into the new one) stay.
    for (int i = GetSize() - 1; i >= first; --i)
        if (gave[std::size_t(i)]) ObArrayDeleteAt(*this, i, 1);
    for (int i = 0; i < GetSize(); ++i)
        GetObj(i)->Unselect();
    pCombined->Select();
    // A top-level group was deleted whole once any of its leaves gave a path. Deletions happened
    // only at or after first, so inserting at first puts the new path where the first contributing
    // object stood.
    InsertAt(first, pCombined.release());
    RefreshBounds(1);
    CountLayerObjects();
    UpdateSelection();
}

void CSign::SimplifySelection() {
    struct Split {
        CPathObj* pOld;
        bool selected;
    };
    // Splits are gathered first and applied afterwards, so replacing objects does not disturb the
    // walk over the selection.
    std::vector<Split> splits;
    ForEachSelectedPath(*this, [&](int index, CPathObj* pPath) {
        // The group is selected only when the split path is itself top-level; a path inside a
        // group keeps its parent's selection.
        if (pPath->m_path.subPaths.Filled() > 1) splits.push_back({pPath, GetObj(index) == pPath});
    });
    for (const Split& s : splits) {
        auto pGroup = std::make_unique<CGroupObj>();
        for (const SubPath& sp : s.pOld->m_path.subPaths) {
            auto* pPiece = new CPathObj;
            pGroup->m_children.Add(pPiece);
            SubPath copy(sp);
            pPiece->m_path.AddSubPath(copy);
            pPiece->m_path.Invalidate(SP_ALL_INVALID);
            pPiece->m_path.Prepare();
            pPiece->SetColor(s.pOld->GetColor());
            pPiece->SetLayer(char(s.pOld->GetLayer()), 0);
            pPiece->RefreshBBox();
            pPiece->UpdateStamp();
        }
        pGroup->RefreshBBox();
        if (s.selected) pGroup->Select();
        // ReplaceObject finds the old path at any depth, puts the group in its slot and deletes
        // the old path.
        ReplaceObject(s.pOld, pGroup.release());
    }
    UpdateSelection();
}

void CSign::SelectByColor(COLORREF color) {
    for (int i = 0; i < GetSize(); ++i) {
        CSignObj* pObj = GetObj(i);
        // The layer check uses the object's own layer, not its leaves'.
        if (pObj->m_bLocked || !IsLayerVisible(pObj->GetLayer())) continue;
        if (pObj->GetColor() == color) pObj->Select();
    }
}

void CSign::DeleteSelected() {
    // Walking backwards keeps the indices of objects still to be checked valid after each
    // deletion.
    for (int i = GetSize() - 1; i >= 0; --i) {
        if (GetObj(i)->m_bSelected) ObArrayDeleteAt(*this, i, 1);
    }
    RefreshBounds(1);
}

void CSign::DuplicateSelection() {
    COwnedObArray copies;
    // Copies are collected first, so the loop never meets the copies it adds; they go at the end
    // of the array, after every original.
    for (int i = 0; i < GetSize(); ++i) {
        CSignObj* pObj = GetObj(i);
        if (!pObj->m_bSelected) continue;
        copies.Add(pObj->Duplicate());
        pObj->Unselect();
    }
    for (int i = 0; i < copies.GetSize(); ++i) {
        auto* pCopy = static_cast<CSignObj*>(copies.GetAt(i));
        pCopy->Select();
        pCopy->RefreshBBox();
        Add(pCopy);
        // The design now holds the copy; its slot in the temporary array is cleared so that array
        // no longer lists it.
        copies.SetAt(i, nullptr);
    }
    UpdateSelection();
}

void CSign::GroupSelection() {
    // The new group adds one level to what it takes in: refused when the walkers could no
    // longer reach the deepest object.
    int height = 1;
    for (int i = 0; i < GetSize(); ++i) {
        CSignObj* pObj = GetObj(i);
        if (pObj->m_bSelected) height = std::max(height, TreeHeight(pObj));
    }
    // Example: selecting only ungrouped objects gives height 1, and the new group has height 2.
    if (height + 1 > MaxTreeLevels) return;

    auto* pGroup = new CGroupObj;
    // i advances only when nothing was removed, since RemoveAt shifts the next object into slot i.
    // The group goes to the end of the array.
    for (int i = 0; i < GetSize();) {
        CSignObj* pObj = GetObj(i);
        if (pObj->m_bSelected) {
            pGroup->m_children.Add(pObj);
            RemoveAt(i);
        } else {
            ++i;
        }
    }
    pGroup->RefreshBBox();
    pGroup->Select();
    Add(pGroup);
    UpdateSelection();
}

void CSign::UngroupSelection() {
    for (int i = 0; i < GetSize(); ++i) {
        CSignObj* pObj = GetObj(i);
        if (!pObj->m_bSelected || !pObj->IsGroup() || !pObj->CanUngroup()) continue;
        auto* pGroup = static_cast<CGroupObj*>(pObj);
        RemoveAt(i);
        const int count = pGroup->m_children.GetSize();
        for (int c = 0; c < count; ++c) {
            CSignObj* pChild = pGroup->GetChild(c);
            pChild->Select();
            InsertAt(i + c, pChild);
        }
        // The children now belong to the design, so the group's list is emptied before the group
        // is deleted.
        pGroup->m_children.RemoveAll();
        delete pGroup;
        // Skips the inserted children so they are not ungrouped in the same pass. A group at 2
        // with three children fills slots 2 to 4, and the loop goes on at 5. An empty group steps
        // back one, so the object moved into slot i is still checked.
        i += count - 1;
    }
    UpdateSelection();
}

void CSign::BreakApartSelection() {
    for (int i = 0; i < GetSize(); ++i) {
        CSignObj* pObj = GetObj(i);
        // Only top-level path objects, shapes included, are broken apart; each sub-path becomes
        // its own selected path object with the old colour, layer and attributes.
        if (!pObj->m_bSelected || !pObj->IsKindOf(RUNTIME_CLASS(CPathObj))) continue;
        auto* pPathObj = static_cast<CPathObj*>(pObj);
        COwnedObArray pieces;
        for (const SubPath& sp : pPathObj->m_path.subPaths) {
            auto* pPiece = new CPathObj;
            pieces.Add(pPiece);
            SubPath copy(sp);
            pPiece->m_path.AddSubPath(copy);
            pPiece->m_path.Invalidate(SP_ALL_INVALID);
            pPiece->m_path.Prepare();
            pPiece->SetColor(pPathObj->GetColor());
            pPiece->SetLayer(char(pPathObj->GetLayer()), 0);
            pPiece->CopyAttributes(pPathObj);
            pPiece->UpdateStamp();
            pPiece->Select();
        }
        RemoveAt(i);
        delete pPathObj;
        const int count = pieces.GetSize();
        for (int k = 0; k < count; ++k) {
            InsertAt(i + k, pieces.GetAt(k));
            pieces.SetAt(k, nullptr);
        }
        // Skips past the inserted pieces, as in UngroupSelection.
        i += count - 1;
    }
    UpdateSelection();
}

BOOL CSign::AcceptsTransform(const floatTMatrix& m) {
    // A matrix with either diagonal entry zero is refused, e.g. a quarter turn (0, 1, −1, 0).
    if (m.m11 == 0 || m.m22 == 0) return 0;
    // A matrix with an infinite or undefined entry would store NaN in every object it touched.
    if (!IsFiniteMatrix(m)) return 0;
    for (int i = 0; i < GetSize(); ++i) {
        CSignObj* pObj = GetObj(i);
        if (!pObj->m_bSelected) continue;
        // Every selected object must accept the matrix and stay finite under it; a single refusal
        // refuses the whole transform.
        if (!pObj->AcceptsTransform(m) || !pObj->StaysFiniteUnder(m)) return 0;
    }
    return 1;
}

void CSign::TransformObjects(const floatTMatrix& m, int selectedOnly) {
    // No acceptance test is made here; an identity matrix changes nothing and is skipped.
    if (m.IsIdentMatrix()) return;
    for (int i = 0; i < GetSize(); ++i) {
        CSignObj* pObj = GetObj(i);
        if (!selectedOnly || pObj->m_bSelected) pObj->Transform(m);
    }
}

BOOL CSign::CanDistortSelection() {
    // An empty design cannot be distorted; with nothing selected, the answer is yes.
    if (IsEmpty()) return 0;
    for (int i = 0; i < GetSize(); ++i) {
        CSignObj* pObj = GetObj(i);
        if (pObj->m_bSelected && !pObj->CanDistort()) return 0;
    }
    return 1;
}

void CSign::DistortSelection(NonLinearTrans* pTrans, int flag, int rasterCells) {
    // A zero flag or a missing transform does nothing.
    if (!flag || pTrans == nullptr) return;
    for (int i = 0; i < GetSize(); ++i) {
        CSignObj* pObj = GetObj(i);
        if (pObj->m_bSelected && pObj->CanDistort()) pObj->Distort(*pTrans, rasterCells);
    }
}

void CSign::ReplaceSelectionByEditablePaths() {
    // Walks backwards so that RemoveAt below does not shift objects still to be visited.
    for (int i = GetSize() - 1; i >= 0; --i) {
        CSignObj* pObj = GetObj(i);
        if (!pObj->m_bSelected) continue;
        CSignObj* pEditable = pObj->GetEditablePath();
        if (pEditable != nullptr && pEditable != pObj) {
            pEditable->Select();
            pEditable->RefreshBBox();
            SetAt(i, pEditable);
            delete pObj;
            pObj = pEditable;
        }
        // Only what this pass touched is tidied: an empty object elsewhere stays.
        CObArray one;
        one.Add(pObj);
        RemoveEmptyObjects(one);
        // If the tidy removed the object from the one-element array, its slot in the design is
        // dropped too.
        if (one.IsEmpty()) RemoveAt(i);
    }
    UpdateSelection();
}

CSignObj* CSign::HitTest(floatPoint& p, float tolerance, int mode, int arg) {
    // A point outside the extent, widened by the tolerance, misses at once.
    if (!m_bbExtent.IsInside(p, tolerance)) return nullptr;
    // Tests the top layer first and, within a layer, the last object first, so what is drawn on
    // top is hit first. The object's own answer is returned, which may be a part of it.
    for (int layer = 127; layer >= -127; --layer) {
        if (m_nLayerCount[layer + 128] == 0 || !m_bLayerVisible[layer + 128]) continue;
        for (int i = GetSize() - 1; i >= 0; --i) {
            CSignObj* pHit = GetObj(i)->HitTest(p, layer, tolerance, mode, arg);
            if (pHit != nullptr) return pHit;
        }
    }
    return nullptr;
}

BOOL CSign::CanExportTo(const char* format, int selectedOnly) {
    for (int i = 0; i < GetSize(); ++i) {
        CSignObj* pObj = GetObj(i);
        if ((!selectedOnly || pObj->m_bSelected) && !pObj->CanExportTo(format)) return 0;
    }
    return 1;
}

BOOL CSign::WriteColorPaths(ColorWPFWriter& writer, const floatTMatrix& m, int selectedOnly,
                            int flags) {
    BOOL result = 1;
    ForEachDrawnLayer([&](int layer) {
        for (int i = 0; i < GetSize(); ++i) {
            CSignObj* pObj = GetObj(i);
            if (selectedOnly && !pObj->m_bSelected) continue;
            // A failure marks the result, but the remaining objects are still written.
            if (!pObj->BuildColorPath(writer, m, layer, flags)) result = 0;
        }
    });
    return result;
}

void CSign::DrawGdiPaths(CDC* pDC, int selectedOnly, int mode, float scale) {
    // Objects get either the selection box or the whole extent as their reference box.
    const floatBBox* pBox = selectedOnly ? &m_bbSelection : &m_bbExtent;
    ForEachDrawnLayer([&](int layer) {
        for (int i = 0; i < GetSize(); ++i) {
            CSignObj* pObj = GetObj(i);
            if (!selectedOnly || pObj->m_bSelected)
                pObj->DrawGdiPath(pDC, pBox, layer, mode, scale);
        }
    });
}

void CSign::Draw(CDC* pDC, const floatTMatrix& m, int selectedOnly) {
    ForEachDrawnLayer([&](int layer) {
        for (int i = 0; i < GetSize(); ++i) {
            CSignObj* pObj = GetObj(i);
            if (!selectedOnly || pObj->m_bSelected) pObj->Draw(pDC, m, layer);
        }
    });
}

void CSign::WriteIllustrator(AIWriter& writer, int selectedOnly) {
    ForEachDrawnLayer([&](int layer) {
        for (int i = 0; i < GetSize(); ++i) {
            CSignObj* pObj = GetObj(i);
            if (!selectedOnly || pObj->m_bSelected) pObj->WriteIllustrator(writer, layer);
        }
    });
}

void CSign::ReplaceObject(CSignObj* pOld, CSignObj* pNew) {
    if (pOld == pNew || pOld == nullptr) return;
    CObjTreeIterator it(this);
    it.First();
    // An old object that is not in the tree changes nothing.
    if (FindObjectBySerial(pOld->m_nSerial, it) != pOld) return;
    CObArray* pArray;
    int index;
    // The walker now stands on the old object; its array and index say where, so objects inside
    // groups are replaced within their group.
    it.GetPosition(nullptr, nullptr, &index, &pArray);
    pArray->RemoveAt(index);
    // A null pNew just removes the old object.
    if (pNew != nullptr) pArray->InsertAt(index, pNew);
    delete pOld;
}

void CSign::LockSelection() {
    CObjTreeIterator it(this);
    for (it.First(); !it.IsDone(); it.Next()) {
        // Walks the whole tree, so selected objects inside groups are locked too; locking clears
        // their selection.
        CSignObj* pObj = it.Current();
        if (pObj != nullptr && pObj->m_bSelected) {
            pObj->m_bLocked = 1;
            pObj->m_bSelected = 0;
        }
    }
}

void CSign::UnlockAll() {
    CObjTreeIterator it(this);
    for (it.First(); !it.IsDone(); it.Next()) {
        if (CSignObj* pObj = it.Current()) pObj->m_bLocked = 0;
    }
}

void CSign::SetSelectionFill(CFillObj* pFill) {
    CObjTreeIterator it(this);
    for (it.First(); !it.IsDone(); it.Next()) {
        CSignObj* pObj = it.Current();
        // Any selected object at any depth gets the fill, whereas SetSelectionTransparency below
        // reaches only top-level objects.
        if (pObj != nullptr && pObj->m_bSelected) pObj->SetFill(pFill);
    }
}

void CSign::SetSelectionTransparency(CFillObj* pFill) {
    for (int i = 0; i < GetSize(); ++i) {
        CSignObj* pObj = GetObj(i);
        if (pObj->m_bSelected) pObj->SetTransparencyFill(pFill);
    }
}

void CSign::CountLayerObjects() {
    std::memset(m_nLayerCount, 0, sizeof m_nLayerCount);
    CObjIterator it(this);
    // The table is cleared first; then each object the iterator yields adds one at index layer +
    // 128.
    for (it.First(); CSignObj* pObj = it.Current(); it.Next())
        ++m_nLayerCount[pObj->GetLayer() + 128];
}

int CSign::GetObjectOrdinal(DWORD serial) {
    // Serial 0 is never looked up; −1 means not found.
    if (serial == 0) return -1;
    CObjTreeIterator it(this);
    for (it.First(); !it.IsDone(); it.Next()) {
        CSignObj* pObj = it.Current();
        if (pObj != nullptr && pObj->m_nSerial == serial) return it.GetOrdinal();
    }
    return -1;
}

// Transparency needs raster printing on every printer; texture fills and, when asked,
// bitmap objects on printers without PostScript pass-through.
BOOL CSign::NeedsRasterPrinting(CDC* pDC, int bitmapFlag) {
    const BOOL passThrough = Gradient::IsPostScriptDevice(pDC);
    // The bitmap class is looked up by name; if it is not registered, the bitmap test is skipped.
    const CRuntimeClass* pBitmapClass = CRuntimeClass::FromName("CBitmapObj");
    CObjTreeIterator it(this);
    for (it.First(); !it.IsDone(); it.Next()) {
        CSignObj* pObj = it.Current();
        if (pObj == nullptr) continue;
        if (pObj->m_fTransparency > 0 || pObj->m_pTransparencyFill != nullptr) return 1;
        // On a pass-through device only transparency forces raster printing.
        if (passThrough) continue;
        if (IsTextureFill(pObj->m_pFill)) return 1;
        if (bitmapFlag >= 1 && pBitmapClass != nullptr && pObj->IsKindOf(pBitmapClass)) return 1;
    }
    return 0;
}

void RemoveEmptyObjects(CObArray& array) {
    // Walks backwards so deletions do not shift unvisited entries. Groups are first emptied of
    // empty children and removed if nothing is left. Editable paths with no sub-path are removed,
    // while non-editable paths and other objects stay.
    for (int i = array.GetSize() - 1; i >= 0; --i) {
        auto* pObj = static_cast<CSignObj*>(array.GetAt(i));
        if (pObj == nullptr) continue;
        if (pObj->IsGroup()) {
            auto* pGroup = static_cast<CGroupObj*>(pObj);
            RemoveEmptyObjects(pGroup->m_children);
            if (pGroup->m_children.IsEmpty()) ObArrayDeleteAt(array, i, 1);
        } else if (pObj->IsKindOf(RUNTIME_CLASS(CPathObj))) {
            auto* pPathObj = static_cast<CPathObj*>(pObj);
            if (pPathObj->IsEditable() && pPathObj->m_path.subPaths.Filled() == 0)
                ObArrayDeleteAt(array, i, 1);
        }
    }
}

void ReadWPFObjects(ColorWPFReader& reader, CObArray& out) {
    auto pGroup = std::make_unique<CGroupObj>();
    for (;;) {
        ColorPath read;
        // Reading ends at the first failed read; paths left empty after closing are skipped.
        if (!reader.Read(read)) break;
        read.ClosePath();
        if (read.subPaths.Filled() == 0) continue;
        read.subPaths.Compact();
        read.Prepare();
        auto* pObj = new CPathObj;
        pGroup->m_children.Add(pObj);
        static_cast<Path&>(pObj->m_path) = Path(read);
        pObj->m_path.colour = read.colour;
        pObj->m_path.layer = read.layer;
        pObj->m_path.pathFlags = read.pathFlags;
        // A frame colour of −1 leaves the path's outline settings untouched.
        if (reader.frameColor != -1) {
            pObj->m_clrOutline = COLORREF(reader.frameColor);
            pObj->m_fOutlineWidth = reader.frameWidth;
        }
        pObj->RefreshBBox();
        pObj->UpdateStamp();
    }
    const int count = pGroup->m_children.GetSize();
    // Several paths come out as one group, a single path comes out on its own, and none adds
    // nothing; the unused group is freed.
    if (count > 1) {
        pGroup->RefreshBBox();
        out.Add(pGroup.get());
        pGroup.release();
    } else if (count == 1) {
        out.Add(pGroup->m_children.GetAt(0));
        pGroup->m_children.RemoveAll();
    }
}
