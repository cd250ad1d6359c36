#include "distort/DistortTools.h"

#include "distort/EnvSphereMode.h"
#include "distort/EnvelopeMode.h"
#include "distort/PerspectiveMode.h"
#include "distort/SphereMode.h"

void RegisterDistortTools(const SelectToolRegistrar& registrar) {
    using namespace DistortToolIds;
    registrar(Distortion, RUNTIME_CLASS(DistortionMode), [] { return new PerspectiveMode; });
    registrar(Perspective, RUNTIME_CLASS(PerspectiveMode), [] { return new PerspectiveMode; });
    registrar(Envelope, RUNTIME_CLASS(EnvelopeMode), [] { return new EnvelopeMode; });
    registrar(Sphere, RUNTIME_CLASS(SphereMode), [] { return new SphereMode; });
    registrar(EnvSphere, RUNTIME_CLASS(EnvSphereMode), [] { return new EnvSphereMode; });
}
