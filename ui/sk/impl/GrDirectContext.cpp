/*
 * Makes a context object when the calling thread has a current OpenGL context, unless an atomic
 * test switch forbids it.
 */
#include "ui/sk/GrDirectContext.h"
#include "ui/sk/impl/GLTextureUpload.h"

#include <atomic>

namespace
{
std::atomic<bool> makeGLFails { false };
}

sk_sp<GrDirectContext> GrDirectContext::MakeGL()
{
    if (makeGLFails.load() || !hasCurrentGLContext())
        return nullptr;
    return sk_sp<GrDirectContext>(new GrDirectContext());
}

void GrDirectContext::setMakeGLFailsForTesting(bool fail) { makeGLFails.store(fail); }
