/*
 * Implements a group sign object: an ordered list of child objects, m_children, kept in stacking
 * order and treated as one object. Most operations are forwarded to each child in turn. The group
 * adds its own bounding box, which RefreshBBox builds from the children's boxes, a transparency
 * path in Paint and DrawMask, and a group bracket in Illustrator export. Loading reads the
 * children through LoadSignObjArray under a LoadNesting guard, which caps how deeply groups may
 * nest in one archive. TreeHeight measures that depth for an object already in memory.
 */
#include "model/CGroupObj.h"

#include <algorithm>
#include <map>

#include "SignObjCount.h"
#include "mfc/CArchive.h"
#include "mfc/CArchiveException.h"
#include "mfc/CDC.h"
#include "mfc/CMenu.h"
#include "mfc/CPropertySheet.h"
#include "mfc/CRect.h"
#include "model/CFillObj.h"
#include "model/CObjIterator.h"
#include "model/FillPainting.h"
#include "model/PaintClip.h"
#include "pathkit/AIWriter.h"
#include "pathkit/OutStream.h"
#include "pathkit/PathDraw.h"
#include "rasterkit/CDibDC.h"
#include "win32/DeviceRange.h"

IMPLEMENT_SERIAL(CGroupObj, CSignObj, VERSIONABLE_SCHEMA | 0)

namespace {

// Groups whose records are being read, counted for each archive in reading on this thread
// (an object may read an archive of its own inside another); loading refuses nesting that
// the tree walkers could not follow.
struct LoadNesting {
    explicit LoadNesting(CArchive& ar) : m_ar(ar) {
        // operator[] adds a zero entry the first time an archive is seen.
        int& depth = Depths()[&ar];
        // A group that would reach MaxTreeLevels levels is refused. The destructor does not run
        // when the constructor throws, so an entry created just now must be erased here or it
        // would stay in the map.
        if (depth + 1 >= MaxTreeLevels) {
            if (depth == 0) Depths().erase(&ar);
            AfxThrowArchiveException(CArchiveException::badIndex, ar.m_strFileName);
        }
        ++depth;
    }
    // Entries are erased at zero, so the map holds only archives that are still being read.
    ~LoadNesting() {
        auto it = Depths().find(&m_ar);
        if (--it->second == 0) Depths().erase(it);
    }
    LoadNesting(const LoadNesting&) = delete;
    LoadNesting& operator=(const LoadNesting&) = delete;

private:
    static std::map<const CArchive*, int>& Depths() {
        // Being thread_local, the map gives readers on different threads separate counts.
        thread_local std::map<const CArchive*, int> depths;
        return depths;
    }
    CArchive& m_ar;
};

} // namespace

void LoadSignObjArray(CArchive& ar, CObArray& array, const CRuntimeClass* pElementClass) {
    if (pElementClass == nullptr) pElementClass = RUNTIME_CLASS(CSignObj);
    // Objects collect in loaded and reach array only after every record has been read, so a throw
    // partway through adds nothing to array.
    COwnedObArray loaded;
    const DWORD count = ar.ReadCount();
    // Every record takes at least two bytes: a count beyond the stream fails before the
    // array is sized for it.
    ar.RequireBytes(std::uint64_t(count) * 2);
    for (DWORD i = 0; i < count; ++i) {
        const std::uint64_t before = SignObjConstructionCount();
        CObject* pObj = ar.ReadObject(pElementClass);
        // A null record is skipped and adds nothing.
        if (pObj == nullptr) continue;
        // A new record constructs its object; a reference back to an object read before
        // (already owned, or a group holding itself) constructs none.
        if (SignObjConstructionCount() == before) {
            AfxThrowArchiveException(CArchiveException::badIndex, ar.m_strFileName);
        }
        loaded.Add(pObj);
    }
    // The pointers are moved over in read order. Then loaded is emptied, so it no longer lists
    // objects that array now holds.
    for (int i = 0; i < loaded.GetSize(); ++i)
        array.Add(loaded.GetAt(i));
    loaded.RemoveAll();
}

int TreeHeight(CSignObj* pObj) {
    // A null or non-group object counts as height 1, and any group, even an empty one, counts as
    // at least 2.
    if (pObj == nullptr || !pObj->IsGroup()) return 1;
    // Iterative over the subtree, so that any depth is measured without recursion.
    struct Frame {
        CObArray* array;
        int index;
    };
    std::vector<Frame> stack{{&static_cast<CGroupObj*>(pObj)->m_children, 0}};
    int height = 2;
    while (!stack.empty()) {
        Frame& top = stack.back();
        if (top.index >= top.array->GetSize()) {
            stack.pop_back();
            continue;
        }
        auto* pChild = static_cast<CSignObj*>(top.array->GetAt(top.index++));
        if (pChild != nullptr && pChild->IsGroup()) {
            stack.push_back({&static_cast<CGroupObj*>(pChild)->m_children, 0});
            // The stack holds one frame per open group below pObj, so a child group's level is the
            // stack size plus one. A group inside a group holding a leaf gives a stack of 2 and a
            // height of 3.
            height = std::max(height, int(stack.size()) + 1);
        }
    }
    return height;
}

CGroupObj::CGroupObj() = default;
CGroupObj::~CGroupObj() = default;

// The children first, then u16 version 2 and the object record (version 1 has none).
void CGroupObj::Serialize(CArchive& ar) {
    if (ar.IsStoring()) {
        m_children.Serialize(ar);
        ar << WORD(Version);
        CSignObj::Serialize(ar);
        return;
    }
    {
        // The guard covers only the children, so this group's level is released before its version
        // word is read.
        LoadNesting nesting(ar);
        // Truncate(0) empties the list before the children are read into it.
        m_children.Truncate(0);
        LoadSignObjArray(ar, m_children);
    }
    WORD version;
    ar >> version;
    if (version > Version) AfxThrowArchiveException(CArchiveException::badSchema, ar.m_strFileName);
    // Only version 2 carries the base object record; any other accepted version leaves the base
    // fields as they are.
    if (version == 2) CSignObj::Serialize(ar);
}

// A group takes no fill of its own, so the call does nothing.
void CGroupObj::SetFill(CFillObj*) {}

void CGroupObj::Select() {
    for (int i = 0; i < m_children.GetSize(); ++i)
        GetChild(i)->Select();
    m_bSelected = 1;
}

void CGroupObj::Unselect() {
    for (int i = 0; i < m_children.GetSize(); ++i)
        GetChild(i)->Unselect();
    m_bSelected = 0;
}

// Each child flips its own state, so children that differ still differ afterwards, each one
// reversed.
BYTE CGroupObj::ToggleSelect() {
    for (int i = 0; i < m_children.GetSize(); ++i)
        GetChild(i)->ToggleSelect();
    m_bSelected = m_bSelected ? 0 : 1;
    return m_bSelected;
}

BOOL CGroupObj::IsGroup() {
    return 1;
}

BOOL CGroupObj::CanUngroup() {
    return 1;
}

// Every child's box is refreshed first. The group box is then the union of the child boxes that
// exist; children without a box are skipped, and with none the box stays at its default.
void CGroupObj::RefreshBBox() {
    m_bbox = floatBBox();
    bool first = true;
    for (int i = 0; i < m_children.GetSize(); ++i) {
        CSignObj* pChild = GetChild(i);
        pChild->RefreshBBox();
        const floatBBox* pBox = pChild->GetBBox();
        if (pBox == nullptr) continue;
        if (first) {
            m_bbox = *pBox;
            first = false;
        } else {
            m_bbox += *pBox;
        }
    }
}

floatBBox* CGroupObj::GetBBox() {
    // Null for an empty group. A group whose children all lack boxes still returns its default
    // box.
    return m_children.IsEmpty() ? nullptr : &m_bbox;
}

CSignObj* CGroupObj::HitTest(floatPoint& p, int layer, float tolerance, int mode, int arg) {
    // The group box rejects distant points before any child is asked.
    if (!m_bbox.IsInside(p, tolerance)) return nullptr;
    // Children are tried last first, which is topmost in stacking order. A child on another layer
    // is skipped unless it has NO_LAYER. With arg nonzero the child's own hit is returned;
    // otherwise the group itself is.
    for (int i = m_children.GetSize() - 1; i >= 0; --i) {
        CSignObj* pChild = GetChild(i);
        const int childLayer = pChild->GetLayer();
        if (childLayer != NO_LAYER && childLayer != layer) continue;
        CSignObj* pHit = pChild->HitTest(p, layer, tolerance, mode, arg);
        if (pHit != nullptr) return arg ? pHit : this;
    }
    return nullptr;
}

COLORREF CGroupObj::GetColor() {
    // The colour comes from the object CObjIterator rests on after Last, or 0 when it gives none.
    CObjIterator it(&m_children);
    it.Last();
    CSignObj* pLeaf = it.Current();
    return pLeaf ? pLeaf->GetColor() : 0;
}

BOOL CGroupObj::HasContentData() {
    return 1;
}

void CGroupObj::DrawOutlineOnLayer(CDC* pDC, const floatTMatrix& m, int layer) {
    for (int i = 0; i < m_children.GetSize(); ++i) {
        // Each child runs between SaveDC and RestoreDC, so a pen, brush or clip region it sets
        // does not reach the next child.
        const int saved = pDC->SaveDC();
        GetChild(i)->DrawOutlineOnLayer(pDC, m, layer);
        pDC->RestoreDC(saved);
    }
}

// Children in stacking order, each with the context's state saved around it; nothing when
// the group's box misses the clip box. The box is grown by one pixel, as path objects grow
// theirs, so a group of only horizontal or vertical lines (a box of zero width or height)
// is still drawn. A transparent group drawn in colour onto a bitmap context is blended
// through DrawTransparent, which paints it again with the flag set.
void CGroupObj::Paint(CDC* pDC, const floatTMatrix& m, int mode, int layer, int flag,
                      const PaintContext& context) {
    CRect clip;
    pDC->GetClipBox(&clip);
    if (PaintBoxMisses(m, m_bbox, clip, true)) return;
    // The flag == 0 test keeps the repeated paint from DrawTransparent from entering this branch
    // again.
    if (mode >= 2 && flag == 0 && pDC->IsKindOf(RUNTIME_CLASS(CDibDC)) &&
        (m_fTransparency > 0 || m_pTransparencyFill != nullptr)) {
        DrawTransparent(static_cast<CDibDC*>(pDC), m, mode, layer);
        return;
    }
    for (int i = 0; i < m_children.GetSize(); ++i) {
        const int saved = pDC->SaveDC();
        GetChild(i)->Paint(pDC, m, mode, layer, 0, context);
        pDC->RestoreDC(saved);
    }
}

// The group's transparency over its whole box: a grey level, or the transparency fill.
void CGroupObj::DrawMask(CDibDC* pMask, const floatTMatrix& m, int mode) {
    if (pMask == nullptr) return;
    // Without a transparency fill the whole mask is one grey level; with one, the fill paints the
    // mask over the group box.
    if (m_pTransparencyFill == nullptr) {
        const BYTE v = TransparencyLevel(m_fTransparency);
        pMask->m_DIB.Fill(v, v, v, 0, 0, 0, 0);
        return;
    }
    m_pTransparencyFill->PaintFill(pMask, m, mode, m_bbox);
}

void CGroupObj::PaintOutline(CDC* pDC, const floatTMatrix& m, int arg) {
    CRect box;
    ::Transform(m, m_bbox, box);
    // A box of zero width or height is not tested against the clip. IntersectRect would report an
    // empty intersection for it, and groups of straight lines would then be skipped.
    if (box.Width() != 0 && box.Height() != 0) {
        CRect clip;
        pDC->GetClipBox(&clip);
        CRect visible;
        if (!visible.IntersectRect(&box, &clip)) return;
    }
    for (int i = 0; i < m_children.GetSize(); ++i)
        GetChild(i)->PaintOutline(pDC, m, arg);
}

BOOL CGroupObj::AcceptsTransform(const floatTMatrix& m) {
    for (int i = 0; i < m_children.GetSize(); ++i) {
        if (!GetChild(i)->AcceptsTransform(m)) return 0;
    }
    return 1;
}

void CGroupObj::Transform(const floatTMatrix& m) {
    // The group's own fill and transparency are transformed before the children.
    TransformFill(m);
    TransformTransparency(m);
    for (int i = 0; i < m_children.GetSize(); ++i)
        GetChild(i)->Transform(m);
}

BOOL CGroupObj::StaysFiniteUnder(const floatTMatrix& m) {
    // The base check runs first, then each child; any child that fails makes the group fail.
    if (!CSignObj::StaysFiniteUnder(m)) return 0;
    for (int i = 0; i < m_children.GetSize(); ++i)
        if (!GetChild(i)->StaysFiniteUnder(m)) return 0;
    return 1;
}

BOOL CGroupObj::CanDistort() {
    for (int i = 0; i < m_children.GetSize(); ++i) {
        if (!GetChild(i)->CanDistort()) return 0;
    }
    return 1;
}

CSignObj* CGroupObj::GetEditablePath() {
    for (int i = 0; i < m_children.GetSize(); ++i) {
        CSignObj* pChild = GetChild(i);
        CSignObj* pEditable = pChild->GetEditablePath();
        // Each child that gives back a different object is replaced by it and then deleted. SetAt
        // comes first, so the list never holds a freed pointer. Children that return themselves or
        // null stay as they are.
        if (pEditable != nullptr && pEditable != pChild) {
            m_children.SetAt(i, pEditable);
            delete pChild;
        }
    }
    return this;
}

void CGroupObj::Distort(NonLinearTrans& t, int rasterCells) {
    for (int i = 0; i < m_children.GetSize(); ++i)
        GetChild(i)->Distort(t, rasterCells);
}

CSignObj* CGroupObj::Duplicate() {
    auto* pCopy = new CGroupObj;
    // Children are duplicated one by one into the copy, and the box is copied rather than
    // recomputed.
    pCopy->CopyAttributes(this);
    for (int i = 0; i < m_children.GetSize(); ++i)
        pCopy->m_children.Add(GetChild(i)->Duplicate());
    pCopy->m_bbox = m_bbox;
    return pCopy;
}

BOOL CGroupObj::CanExportTo(const char* format) {
    if (!CSignObj::CanExportTo(format)) return 0;
    for (int i = 0; i < m_children.GetSize(); ++i) {
        if (!GetChild(i)->CanExportTo(format)) return 0;
    }
    return 1;
}

void CGroupObj::WriteIllustrator(AIWriter& writer, int layer) {
    // u and U open and close a group in Illustrator's format, so the children are written as one
    // group.
    writer.GetStream() << "u\r\n";
    for (int i = 0; i < m_children.GetSize(); ++i)
        GetChild(i)->WriteIllustrator(writer, layer);
    writer.GetStream() << "U\r\n";
}

void CGroupObj::DrawGdiPath(CDC* pDC, const floatBBox* box, int layer, int mode, float scale) {
    for (int i = 0; i < m_children.GetSize(); ++i)
        GetChild(i)->DrawGdiPath(pDC, box, layer, mode, scale);
}

BOOL CGroupObj::BuildColorPath(ColorWPFWriter& writer, const floatTMatrix& m, int layer,
                               int flags) {
    BOOL result = 1;
    for (int i = 0; i < m_children.GetSize(); ++i) {
        // Every child is written even after one fails, and the result is 0 if any child failed.
        if (!GetChild(i)->BuildColorPath(writer, m, layer, flags)) result = 0;
    }
    return result;
}

void CGroupObj::AddToPath(Path& target) {
    for (int i = 0; i < m_children.GetSize(); ++i)
        GetChild(i)->AddToPath(target);
}

int CGroupObj::ApplyBooleanOp(int operation, Path& other) {
    int result = 0;
    for (int i = 0; i < m_children.GetSize(); ++i) {
        int code = GetChild(i)->ApplyBooleanOp(operation, other);
        // All children are processed, and the first nonzero code is kept.
        if (code && !result) result = code;
    }
    return result;
}

void CGroupObj::SetupPropertySheet(CPropertySheet* pSheet, int) {
    if (pSheet == nullptr) return;
    CString title;
    title.LoadString(IDS_GROUP_SHEET_TITLE);
    pSheet->SetTitle(title);
}

// Ungroup, as the main menu words it.
void CGroupObj::ExtendContextMenu(CMenu* pMenu) {
    // The entry's text is read from the menu resource so it matches the main menu. If the menu
    // cannot be loaded or the item has no text, nothing is appended, not even the separator.
    if (pMenu == nullptr) return;
    CMenu menu;
    CString text;
    if (!menu.LoadMenu(IDR_GROUP_MENU_SOURCE) ||
        menu.GetMenuString(ID_GROUP_UNGROUP, text, MF_BYCOMMAND) <= 0)
        return;
    pMenu->AppendMenu(MF_SEPARATOR);
    pMenu->AppendMenu(MF_STRING, ID_GROUP_UNGROUP, text);
}
