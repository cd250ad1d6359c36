// A cut session's plotter speaks the session's own unit to its driver; sessions share nothing.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include <settings/CUnit.h>

#include "plot/CutSession.h"

TEST(CutSession, ThePlotterSpeaksTheSessionsUnit) {
    CUnit inch;
    inch.unit = CUnit::INCH;
    struct Case {
        const char* what;
        int builtIn; // -1: the custom unit below
        float mm;
        float inUnit;
        std::string name;
    };
    const Case cases[] = {
        {"inch", CUnit::INCH, 25.4f, 1.0f, inch.GetName()},
        {"unknown index: millimetres", 99, 12.5f, 12.5f, CUnit().GetName()},
        {"custom, its name copied", -1, 5.0f, 2.0f, "step"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CutSession session;
        if (c.builtIn >= 0) {
            session.SetUnit(c.builtIn);
        } else {
            // The host's record and its name go before the session is used.
            auto name = std::make_unique<std::string>("step");
            CUnit custom;
            custom.unit = CUnit::CUSTOM;
            custom.mmPerUnit = 2.5f;
            custom.customName = name->c_str();
            session.SetUnit(&custom);
        }
        EXPECT_FLOAT_EQ(session.plotter.MMToUnit(c.mm), c.inUnit);
        EXPECT_FLOAT_EQ(session.plotter.UnitToMM(c.inUnit), c.mm);
        EXPECT_EQ(std::string(session.plotter.UnitName()), c.name);
    }
}

TEST(CutSession, TwoSessionsKeepTheirOwnUnitAndOptions) {
    CutSession first, second;
    first.SetUnit(CUnit::INCH);
    first.overCut = 2;
    first.optimization = 0;
    EXPECT_EQ(std::string(second.plotter.UnitName()), CUnit().GetName());
    EXPECT_FLOAT_EQ(second.plotter.MMToUnit(10), 10);
    EXPECT_EQ(second.overCut, 0);
    EXPECT_EQ(second.optimization, 1);
    // A plotter outside any session speaks millimetres.
    Plotter plain;
    EXPECT_FLOAT_EQ(plain.MMToUnit(10), 10);
}
