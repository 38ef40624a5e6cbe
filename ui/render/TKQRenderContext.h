#pragma once

#include "ui/render/SingleQuadRender.h"
#include "ui/render/TKQGLBindingSaver.h"
#include "ui/render/TKQGPUReleasable.h"
#include "ui/render/TKQRenderTarget.h"

#include <deque>
#include <memory>
#include <vector>

// Owns the quad renderer, the stack of render targets and every GPU object the layers create, and
// deletes dropped objects once per frame, when the outermost target is popped. Render thread only.
class TKQRenderContext
{
public:
    // Needs the OpenGL context current: compiles the quad program.
    void initialise();

    // Binds the target's framebuffer and viewport (a null target is recorded and binds nothing).
    void pushRenderTarget(TKQRenderTarget* target);
    // Binds the target below again; popping the last restores the bindings saved at the first push and
    // releases the objects marked for release.
    void popRenderTarget();
    // The OpenGL context is closing: releases every object and the quad's buffers.
    void releaseAll();

    void addObject(std::shared_ptr<TKQGPUReleasable> object) { gpuObjects.push_back(std::move(object)); }
    TKQRenderTarget* currentTarget() const { return targetStack.empty() ? nullptr : targetStack.back(); }

    std::shared_ptr<SingleQuadRender> quad;
    std::deque<TKQRenderTarget*> targetStack;
    std::vector<std::shared_ptr<TKQGPUReleasable>> gpuObjects;
    TKQGLBindingSaver bindingSaver;
    float displayScale = 1.0f;
    float uiScale = 1.0f;

private:
    void bind(const TKQRenderTarget& target);
    void releaseMarked();
};
