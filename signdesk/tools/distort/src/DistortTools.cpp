/*
 * Registers the five distortion commands with the sign view's tool table, pairing each command
 * with a runtime class to test and a maker that creates the tool.
 */
#include "distort/DistortTools.h"

#include "distort/EnvSphereMode.h"
#include "distort/EnvelopeMode.h"
#include "distort/PerspectiveMode.h"
#include "distort/SphereMode.h"

void RegisterDistortTools(const ToolRegistrar& registrar) {
    using namespace DistortToolIds;
    // Distortion starts the perspective tool unless a distortion tool is current.
    registrar({{Distortion, ToolTest::Kind, ToolEnable::WithSelectionUnlessCurrent},
               RUNTIME_CLASS(DistortionMode),
               MakerOf<PerspectiveMode>()});
    // The Distortion entry above tests the base class, which all four tools derive from, and makes
    // a perspective tool; each entry from here on tests exactly the class it makes.
    registrar({{Perspective, ToolTest::Kind, ToolEnable::WithSelection},
               RUNTIME_CLASS(PerspectiveMode),
               MakerOf<PerspectiveMode>()});
    registrar({{Envelope, ToolTest::Kind, ToolEnable::WithSelection},
               RUNTIME_CLASS(EnvelopeMode),
               MakerOf<EnvelopeMode>()});
    registrar({{Sphere, ToolTest::Kind, ToolEnable::WithSelection},
               RUNTIME_CLASS(SphereMode),
               MakerOf<SphereMode>()});
    registrar({{EnvSphere, ToolTest::Kind, ToolEnable::WithSelection},
               RUNTIME_CLASS(EnvSphereMode),
               MakerOf<EnvSphereMode>()});
}
