// The module's entry points: the parameters' constructor and the manager.

#include "outline/OutlineManager.h"

#include <cmath>
#include <cstdio>
#include <new>

#include "OutlineEngine.h"
#include "pathkit/BezRecordFile.h"
#include "pathkit/Exceptions.h"
#include "pathkit/Path.h"

namespace {

constexpr float DefaultLimitAngle = 60;
constexpr float DefaultAccuracy = 0.01f;

// Creates or truncates the file; false when it cannot be.
bool Truncate(const char* fileName) {
    // Opening with "wb" creates the file or cuts it to zero length; a failed close also counts as
    // failure.
    std::FILE* f = std::fopen(fileName, "wb");
    if (!f) return false;
    return std::fclose(f) == 0;
}

class OutlineManager final : public TAbsOutlineManager {
public:
    int GetVersion() override { return OutlineInterfaceVersion; }

    // Returns 0 on success, 1 for missing input or parameters or a bad distance, 2 when the
    // computation raises a runtime error or runs out of memory, and 3 when the output cannot be
    // emptied or written.
    int Outline(const char* inputFile, const char* outputFile, TBaseOutlineParams* params,
                void* /*reserved*/) override {
        // The output holds no records until the result is complete.
        if (!outputFile || !Truncate(outputFile)) return 3;
        if (!inputFile || !params) return 1;
        float distance = params->distance;
        if (!std::isfinite(distance) || distance < 0 || distance > OutlineEngine::MaxDistance)
            return 1;

        OutlineSettings settings;
        // A nonzero side makes the distance negative, so the area shrinks; for example, distance 2
        // with side 1 runs the engine at -2.
        settings.distance = params->side ? -double(distance) : double(distance);
        settings.mode = params->mode;
        // Passed on unchecked: the engine replaces any angle outside (0, 180) with 60.
        settings.limitAngle = params->limitAngle;
        // A zero, negative, NaN or infinite accuracy falls back to 0.01 mm.
        settings.accuracy = params->accuracy > 0 && std::isfinite(params->accuracy)
                                ? params->accuracy
                                : DefaultAccuracy;
        try {
            Path source(settings.accuracy);
            ReadBezFile(inputFile, source, 1, 1);
            Path result(settings.accuracy);
            OutlineEngine(settings).Run(source, result);
            if (WriteBezFile(outputFile, result, 1, 1) != 0) {
                // Emptied again, so a partial write leaves no records behind.
                Truncate(outputFile);
                return 3;
            }
        } catch (const AbortedError&) {
            throw; // stopped by the abort handler: the caller's to tell
        } catch (const RuntimeError&) {
            return 2;
        } catch (const std::bad_alloc&) {
            return 2;
        }
        return 0;
    }
};

// The one instance that every call to GetOutlineManager returns.
OutlineManager theManager;

} // namespace

TBaseOutlineParams::TBaseOutlineParams()
    : reserved(0), mode(OUTLINE_ROUND), side(0), distance(0), limitAngle(DefaultLimitAngle),
      accuracy(DefaultAccuracy) {}

TAbsOutlineManager* GetOutlineManager() {
    return &theManager;
}
