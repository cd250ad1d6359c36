#pragma once
// The fill tools in the program's own view, on a new design: a frame 800 x 600, the
// program's resources, a fake clock and the key state under the test's hand.

#include <initializer_list>

#include <model/CPathObj.h>

#include "EffectViewFixture.h"

namespace filltest {

using effecttest::UpdateProbe;

class FillViewFixture : public effecttest::EffectViewFixture {
protected:
    const char* AppName() const override { return "Fill View Test"; }

    void Drag(CPoint from, CPoint to) {
        SdAdvanceFakeClock(1000);
        sdtest::Drag(view->m_hWnd, from, to);
    }
    void ClickAt(CPoint c, bool right = false) {
        SdAdvanceFakeClock(1000);
        sdtest::Click(view->m_hWnd, c.x, c.y, right);
    }
    // A closed rectangle on layer 2 of the given colour.
    CPathObj* AddBox(float x0, float y0, float x1, float y1, COLORREF color = RGB(0, 0, 255)) {
        auto* box = new CPathObj;
        box->m_path.MoveTo({x0, y0});
        box->m_path.LineTo({x1, y0});
        box->m_path.LineTo({x1, y1});
        box->m_path.LineTo({x0, y1});
        box->m_path.LineTo({x0, y0});
        box->m_path.ClosePath();
        box->m_path.Prepare();
        box->SetLayer(2, 1);
        box->SetColor(color);
        box->RefreshBBox();
        doc->AddObject(box, FALSE, -1);
        doc->m_sheet.CountLayerObjects();
        doc->RecalcBounds();
        return box;
    }
    void SelectOnly(std::initializer_list<CSignObj*> objects) {
        doc->m_sheet.UnselectAll();
        for (CSignObj* obj : objects)
            obj->Select();
        doc->m_sheet.UpdateSelection();
        doc->RecordStep("Test selection");
        view->mode->OnDocumentChanged();
    }
};

} // namespace filltest
