/*
 * Creates, fills and deletes the framebuffer that a group of layers is composited into.
 * createOwned only generates the framebuffer, so allocateTexture must follow before it can be
 * drawn into, and must run again when the size changes.
 */
#include "ui/render/TKQRenderTarget.h"
#include "ui/render/TKQGLBindingSaver.h"
#include "base/TKQRenderTiming.h"

using namespace juce::gl;

TKQRenderTarget::TKQRenderTarget(GLuint framebuffer, bool owns, float originX, float originY, float width, float height)
    : fbo(framebuffer), ownsFbo(owns), origin { originX, originY }, size { width, height }
{
}

std::shared_ptr<TKQRenderTarget> TKQRenderTarget::createOwned(float originX, float originY, float width, float height)
{
    GLuint framebuffer = 0;
    TKQRenderTiming::Scope timing(TKQRenderTiming::driver);
    glGenFramebuffers(1, &framebuffer);
    return std::make_shared<TKQRenderTarget>(framebuffer, true, originX, originY, width, height);
}

void TKQRenderTarget::allocateTexture()
{
    if (fbo == 0)
        return;
    TKQRenderTiming::Scope timing(TKQRenderTiming::driver);
    TKQGLBindingSaver saver { GL_FRAMEBUFFER_BINDING };
    if (texture)
    {
        // This texture is not in the context's object list, so the target releases it itself.
        texture->release();
        texture.reset();
    }
    texture = std::make_shared<TKQTexture>(int(size[0]), int(size[1]));
    texture->offset[0] = origin[0];
    texture->offset[1] = origin[1];
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture->id, 0);
    // A framebuffer's first row is its bottom one, while layer offsets count from the top.
    texture->flipY = true;
}

void TKQRenderTarget::release()
{
    TKQRenderTiming::Scope timing(TKQRenderTiming::driver);
    // A wrapped framebuffer is left to its owner.
    if (ownsFbo && fbo != 0)
    {
        glDeleteFramebuffers(1, &fbo);
        fbo = 0;
    }
    if (texture)
    {
        texture->release();
        texture.reset();
    }
}
