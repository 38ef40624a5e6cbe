/*
 * Tests the renderer's OpenGL objects in a live context, mostly by drawing and reading pixels or
 * GL state back. Render targets form a stack in the context: a push binds a target and sets the
 * viewport, a pop goes back to the one below, and the outermost pop also releases objects marked
 * for it. Each push here therefore has its pop, and textures and targets not handed to the context
 * are released by hand.
 */
#include "GLRenderFixture.h"

#include "ui/render/MultisampleGLFunctions.h"
#include "ui/sk/GrDirectContext.h"
#include "ui/sk/SkSurface.h"

using namespace juce::gl;

namespace
{
constexpr uint32_t red = 0xFFFF0000, blue = 0xFF0000FF;

// A 4 x 4 texture whose top row is red and the rest blue.
std::shared_ptr<TKQTexture> topRowRedTexture()
{
    std::vector<uint32_t> pixels(16, blue);
    for (int x = 0; x < 4; ++x)
        pixels[size_t(x)] = red;
    auto texture = std::make_shared<TKQTexture>(4, 4);
    texture->upload(pixels.data(), 0, 0);
    return texture;
}

using GPUObjects = GLRenderFixture;

// Uploaded rows show top row first; a texture rendered through a framebuffer (flipY) shows upright too.
TEST_F(GPUObjects, TexturesShowUprightWithAndWithoutFlipY)
{
    const auto texture = topRowRedTexture();
    auto layer = TKQRenderTarget::createOwned(0, 0, 4, 4);
    layer->allocateTexture();
    // OpenGL counts a framebuffer's rows from the bottom, so what is drawn into one would come out
    // upside down if sampled like uploaded data; flipY makes up for that.
    ASSERT_TRUE(layer->texture->flipY);

    context.pushRenderTarget(screen.get());
    glClearColor(0, 0, 0, 0);
    glClear(GL_COLOR_BUFFER_BIT);
    // Without blending the texels land unchanged and can be compared exactly.
    glDisable(GL_BLEND);
    context.quad->drawTexture(*texture);
    // The same texture drawn into a framebuffer, that framebuffer's texture drawn at (10, 0).
    context.pushRenderTarget(layer.get());
    context.quad->drawTexture(*texture);
    context.popRenderTarget();
    layer->texture->offset[0] = 10;
    context.quad->drawTexture(*layer->texture);
    context.popRenderTarget();

    const auto pixels = screenPixels();
    for (const int x0 : { 0, 10 })
    {
        EXPECT_EQ(pixels[size_t(x0 + 1)], red) << x0;
        EXPECT_EQ(pixels[size_t(screenWidth + x0 + 1)], blue) << x0;
        // A texture shown upside down would have its red row here.
        EXPECT_EQ(pixels[size_t(3 * screenWidth + x0 + 1)], blue) << x0;
    }
    layer->release();
    texture->release();
}

// Premultiplied texel times the extra alpha, blended with (one, one minus source alpha).
TEST_F(GPUObjects, ExtraAlphaHalfOverOpaqueIsPremultipliedHalf)
{
    const std::vector<uint32_t> opaqueRed(16, red);
    TKQTexture texture(4, 4);
    texture.upload(opaqueRed.data(), 2, 2);
    texture.alpha = 0.5f;
    context.pushRenderTarget(screen.get());
    glClearColor(0, 0, 1, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glEnable(GL_BLEND);
    glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    context.quad->drawTexture(texture);
    context.popRenderTarget();
    const auto pixels = screenPixels();
    // Red times 0.5 is (0.5, 0, 0, 0.5), and half of the opaque blue below adds (0, 0, 0.5, 0.5).
    // That makes alpha 255 and red and blue about 127.5, hence the tolerance of 1. The texture
    // sits at (2, 2), so column 3 is inside it and column 7 is not.
    const uint32_t mixed = pixels[size_t(3 * screenWidth + 3)];
    EXPECT_EQ(mixed >> 24, 0xFFu);
    EXPECT_NEAR(int((mixed >> 16) & 0xff), 128, 1);
    EXPECT_EQ((mixed >> 8) & 0xff, 0u);
    EXPECT_NEAR(int(mixed & 0xff), 128, 1);
    EXPECT_EQ(pixels[size_t(3 * screenWidth + 7)], blue);
    texture.release();
}

TEST_F(GPUObjects, FractionalTargetSizeIsTruncated)
{
    auto target = TKQRenderTarget::createOwned(0, 0, 10.7f, 5.9f);
    target->allocateTexture();
    EXPECT_EQ(target->texture->width, 10);
    EXPECT_EQ(target->texture->height, 5);
    context.pushRenderTarget(target.get());
    // The viewport has to drop the fraction just as the texture does, 10.7 to 10 and 5.9 to 5, or
    // drawing would not match the texture's pixels.
    GLint viewport[4] {};
    glGetIntegerv(GL_VIEWPORT, viewport);
    EXPECT_EQ(viewport[2], 10);
    EXPECT_EQ(viewport[3], 5);
    EXPECT_EQ(context.quad->viewportWidth, 10u);
    context.popRenderTarget();
    target->release();
}

TEST_F(GPUObjects, NullTargetLeavesTheBindingInPlace)
{
    context.pushRenderTarget(screen.get());
    // A null target binds nothing but still takes a place on the stack, so it needs its own pop.
    context.pushRenderTarget(nullptr);
    GLint bound = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &bound);
    EXPECT_EQ(GLuint(bound), screen->fbo);
    auto other = TKQRenderTarget::createOwned(0, 0, 8, 8);
    other->allocateTexture();
    context.pushRenderTarget(other.get());
    context.popRenderTarget();
    // Popping back to the null entry binds nothing: the inner target stays bound.
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &bound);
    EXPECT_EQ(GLuint(bound), other->fbo);
    // Removes the null entry, which leaves screen on top to be bound again.
    context.popRenderTarget();
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &bound);
    EXPECT_EQ(GLuint(bound), screen->fbo);
    context.popRenderTarget();
    other->release();
}

struct CountingReleasable : TKQGPUReleasable
{
    void release() override { ++releases; }
    int releases = 0;
};

// Dropped mid-frame, an object is only marked; the outermost pop releases it, once.
TEST_F(GPUObjects, MarkedObjectsAreReleasedOnceAtTheOutermostPop)
{
    auto marked = std::make_shared<CountingReleasable>(), kept = std::make_shared<CountingReleasable>();
    context.addObject(marked);
    context.addObject(kept);
    // Only there to nest one push in another, so it gets no texture.
    auto inner = TKQRenderTarget::createOwned(0, 0, 8, 8);
    context.pushRenderTarget(screen.get());
    context.pushRenderTarget(inner.get());
    marked->markForRelease();
    context.popRenderTarget();
    EXPECT_EQ(marked->releases, 0);
    context.popRenderTarget();
    EXPECT_EQ(marked->releases, 1);
    EXPECT_EQ(kept->releases, 0);
    // One more frame shows that the object is not released a second time.
    context.pushRenderTarget(screen.get());
    context.popRenderTarget();
    EXPECT_EQ(marked->releases, 1);
    ASSERT_EQ(context.gpuObjects.size(), 1u);
    EXPECT_EQ(context.gpuObjects[0], kept);
    inner->release();
}

TEST_F(GPUObjects, GpuModeSurfaceUploadsTheSamePixelsAsRaster)
{
    ASSERT_NE(GrDirectContext::MakeGL(), nullptr);
    GrDirectContext::setMakeGLFailsForTesting(true);
    EXPECT_EQ(GrDirectContext::MakeGL(), nullptr);
    // The switch is static and would outlast this test, so it is set back before the next MakeGL.
    GrDirectContext::setMakeGLFailsForTesting(false);
    const auto gpu = GrDirectContext::MakeGL();

    const auto scene = [](SkCanvas* c) {
        c->clear(0xFFF8F9FB);
        SkPaint p;
        p.setAntiAlias(true);
        // The translucent colour and the curved edge bring in blending and antialiasing, where the
        // two surfaces could differ.
        p.setColor(0xC01E6FA8);
        c->drawCircle(16, 12, 9.3f, p);
        p.setStyle(SkPaint::kStroke_Style);
        p.setStrokeWidth(2);
        p.setColor(0xFFD03030);
        c->drawLine(2, 20, 30, 3, p);
    };
    TKQTexture texture(32, 24);
    // The surface draws into the existing texture through its id, so texture has to outlive the
    // drawing.
    auto surface = SkSurface::MakeFromBackendTexture(gpu.get(), GrBackendTexture(32, 24, GrMipmapped::kNo, { GL_TEXTURE_2D, texture.id, GL_RGBA8 }),
                                                     kTopLeft_GrSurfaceOrigin, 1, kRGBA_8888_SkColorType, nullptr, nullptr);
    ASSERT_NE(surface, nullptr);
    EXPECT_EQ(surface->getCanvas()->recordingContext(), gpu.get());
    scene(surface->getCanvas());
    // Flushed before the readback, as the drawing may reach the texture only then.
    surface->getCanvas()->flush();
    const auto uploaded = GLTestContext::readTexture(texture.id, 32, 24);

    std::vector<uint32_t> raster(32 * 24);
    auto direct = SkSurface::MakeRasterDirect(SkImageInfo::MakeN32Premul(32, 24), raster.data(), 32 * 4);
    scene(direct->getCanvas());
    direct->flush();
    EXPECT_EQ(uploaded, raster);
    texture.release();
}

TEST_F(GPUObjects, MultisampleFunctionsFallBackToJucesWhenTheLookupFails)
{
    MultisampleGLFunctions failed;
    loadMultisampleGLFunctions(failed, [](const char*) -> void* { return nullptr; });
    // Checked as well because two null pointers would pass the comparison below.
    EXPECT_NE(failed.glBlitFramebuffer, nullptr);
    EXPECT_EQ(failed.glBlitFramebuffer, juce::gl::glBlitFramebuffer);
    EXPECT_EQ(failed.glTexImage2DMultisample, juce::gl::glTexImage2DMultisample);

    MultisampleGLFunctions found;
    // Uses the default lookup; the pointers must be set whether it finds them or falls back.
    loadMultisampleGLFunctions(found);
    EXPECT_NE(found.glBlitFramebuffer, nullptr);
    EXPECT_NE(found.glTexImage2DMultisample, nullptr);
}
}
