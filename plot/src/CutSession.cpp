/*
 * Keeps the session's plotter bound to the session's own unit. SetUnit copies a host unit into it,
 * turning a unit outside the built-in range into a custom one by its millimetres per unit. It
 * keeps the unit's name in the session, which customName points to.
 */
#include "plot/CutSession.h"

CutSession::CutSession() {
    plotter.SetUnit(&unit_);
}

CutSession::~CutSession() {
    plotter.Detach();
    plotter.SetUnit(nullptr);
}

void CutSession::SetUnit(const CUnit* unit) {
    if (!unit) return;
    if (unit->unit <= CUnit::CUSTOM) {
        unit_.unit = unit->unit;
        unit_.mmPerUnit = unit->mmPerUnit;
        unitName_ = unit->customName ? unit->customName : "unit";
    } else {
        // A unit of the host's own table: the session knows the built-in units only.
        unit_.unit = CUnit::CUSTOM;
        unit_.mmPerUnit = float(unit->ToMM(1));
        unitName_ = unit->GetName();
    }
    unit_.customName = unitName_.c_str();
}

void CutSession::SetUnit(int builtIn) {
    unit_.unit = std::uint32_t(builtIn >= 0 && builtIn <= CUnit::CUSTOM ? builtIn : CUnit::MM);
}
