/*
 * Keeps the bound framebuffer, the viewport and the quad renderer's origin and size in step while
 * layers are composited into nested targets. A push binds its target and a pop binds the one
 * beneath, both through bind. The pop that empties the stack deletes marked objects, so pushes and
 * pops must pair up.
 */
#include "ui/render/TKQRenderContext.h"
#include "base/TKQRenderTiming.h"

#include <algorithm>

using namespace juce::gl;

void TKQRenderContext::initialise()
{
    targetStack.clear();
    gpuObjects.clear();
    bindingSaver.clear();
    displayScale = 1.0f;
    uiScale = 1.0f;
    quad = std::make_shared<SingleQuadRender>();
}

void TKQRenderContext::bind(const TKQRenderTarget& target)
{
    TKQRenderTiming::Scope timing(TKQRenderTiming::driver);
    const GLsizei width = GLsizei(target.size[0]), height = GLsizei(target.size[1]);
    glBindFramebuffer(GL_FRAMEBUFFER, target.fbo);
    glViewport(0, 0, width, height);
    if (quad)
    {
        quad->origin[0] = target.origin[0];
        quad->origin[1] = target.origin[1];
        quad->viewportWidth = uint32_t(width);
        quad->viewportHeight = uint32_t(height);
    }
}

void TKQRenderContext::pushRenderTarget(TKQRenderTarget* target)
{
    if (targetStack.empty())
        bindingSaver.save({ GL_VERTEX_ARRAY_BINDING, GL_TEXTURE_BINDING_2D });
    if (target != nullptr)
        bind(*target);
    // A null target is stacked too, so that the matching pop removes its own entry and not the one
    // below.
    targetStack.push_back(target);
}

void TKQRenderContext::popRenderTarget()
{
    if (targetStack.empty())
        return;
    targetStack.pop_back();
    if (!targetStack.empty())
    {
        if (targetStack.back() != nullptr)
            bind(*targetStack.back());
        return;
    }
    bindingSaver.restore();
    bindingSaver.clear();
    releaseMarked();
}

void TKQRenderContext::releaseMarked()
{
    // The test also does the release: remove_if asks once per object, so a marked one is released
    // once and then erased.
    const auto marked = [](const std::shared_ptr<TKQGPUReleasable>& object) {
        if (!object->isMarkedForRelease())
            return false;
        object->release();
        return true;
    };
    gpuObjects.erase(std::remove_if(gpuObjects.begin(), gpuObjects.end(), marked), gpuObjects.end());
}

void TKQRenderContext::releaseAll()
{
    for (const auto& object : gpuObjects)
        object->release();
    gpuObjects.clear();
    if (quad)
    {
        if (quad->vertexArray != 0)
            glDeleteVertexArrays(1, &quad->vertexArray);
        if (quad->vertexBuffer != 0)
            glDeleteBuffers(1, &quad->vertexBuffer);
        if (quad->indexBuffer != 0)
            glDeleteBuffers(1, &quad->indexBuffer);
        // Zeroed names make a second call skip the deletes.
        quad->vertexArray = quad->vertexBuffer = quad->indexBuffer = 0;
    }
}
