#pragma once

#include "ui/sk/GrTypes.h"

#include <cstddef>

// The "GPU mode" context. Drawing still rasterises on the CPU; surfaces made with this context
// upload their pixels into their OpenGL texture at flush(), so both modes give the same pixels.
// Render thread only, with an OpenGL context current.
class GrDirectContext : public GrRecordingContext
{
public:
    // Null unless an OpenGL context is current on the calling thread. Creates nothing in OpenGL.
    static sk_sp<GrDirectContext> MakeGL();

    size_t getResourceCacheLimit() const { return cacheLimit; }
    void setResourceCacheLimit(size_t bytes) { cacheLimit = bytes; }
    // Nothing is cached from OpenGL state, so there is nothing to forget.
    void resetContext(uint32_t state = kAll_GrBackendState) {}

    // Tests: makes MakeGL fail as it does without a current context.
    static void setMakeGLFailsForTesting(bool fail);

private:
    GrDirectContext() = default;

    size_t cacheLimit = size_t(256) << 20;
};
