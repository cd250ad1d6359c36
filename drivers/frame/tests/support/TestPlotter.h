#pragma once
// The plot library's binding as driver tests need it: the driver contract's owner with the
// slots answered plainly. IsAborted counts its polls, can turn the aborted flag on at a given
// poll, and calls the test back at each (what a cutter does while a driver waits on it). Driver
// messages are left to the driver's own box unless the test has the owner take them: it then
// records each and gives the scripted answers in turn (IDOK when none). Each section a setup
// reports saving under a new name is recorded, and each output a driver opened.

#include <deque>
#include <functional>
#include <string>
#include <vector>

#include <plotterdriver/DriverOwner.h>

class TestPlotter : public DriverOwner {
public:
    struct Told {
        UINT cause;
        std::string text;
        UINT style;
    };

    int IsAborted() override;
    float MMToUnit(float mm) override { return mm; }
    float UnitToMM(float value) override { return value; }
    const char* UnitName() override { return "mm"; }
    void GetPlotSize(float& width, float& height) override { width = height = 1000; }
    int Tell(UINT cause, const char* text, UINT style) override;
    void SavedAs(const char* deviceName) override { savedAs.emplace_back(deviceName); }
    void OutputOpened(DriverOutput kind, const char* place) override {
        outputs.push_back({kind, place ? place : ""});
    }

    int polls = 0;
    int abortAtPoll = 0; // 0: never
    std::function<void()> onPoll;
    bool takesMessages = false;
    std::deque<int> answers;
    std::vector<Told> told;
    std::vector<std::string> savedAs;
    struct Output {
        DriverOutput kind;
        std::string place;
        bool operator==(const Output&) const = default;
    };
    std::vector<Output> outputs;
};
