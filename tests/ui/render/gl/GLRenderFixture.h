#pragma once

#include "ui/render/gl/GLTestContext.h"

#include "ui/render/TKQRenderContext.h"
#include "ui/render/TKQSkiaComponent.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

// A painter that runs a function and counts its runs.
struct FunctionPainter : juce::TKQSkiaComponent::PainterBase
{
    explicit FunctionPainter(std::function<void(SkCanvas*)> f) : draw(std::move(f)) {}
    void paint(SkCanvas* canvas) override
    {
        ++paints;
        draw(canvas);
    }
    std::function<void(SkCanvas*)> draw;
    int paints = 0;
};

// A GL context, a render context and an offscreen "window" framebuffer that frames are composited into,
// as the editor does with its default framebuffer.
struct GLRenderFixture : ::testing::Test
{
    static constexpr int screenWidth = 80;
    static constexpr int screenHeight = 60;

    void SetUp() override
    {
        QVN_REQUIRE_GL(gl);
        context.initialise();
        screen = TKQRenderTarget::createOwned(0, 0, screenWidth, screenHeight);
        screen->allocateTexture();
    }

    void TearDown() override
    {
        if (!gl.isValid())
            return;
        context.releaseAll();
        screen->release();
    }

    // One editor frame over the nodes of root's Skia components.
    void frame(juce::Component& root)
    {
        using namespace juce::gl;
        std::vector<juce::TKQRenderNode> nodes;
        juce::collectRenderNodes(nodes, root, {});
        context.pushRenderTarget(screen.get());
        glClearColor(0, 0, 0, 0);
        glClear(GL_COLOR_BUFFER_BIT);
        juce::renderFrame(nodes, context);
        context.popRenderTarget();
    }

    std::vector<uint32_t> screenPixels() const
    {
        return GLTestContext::readFramebuffer(screen->fbo, screenWidth, screenHeight);
    }

    juce::ScopedJuceInitialiser_GUI gui;
    GLTestContext gl;
    TKQRenderContext context;
    std::shared_ptr<TKQRenderTarget> screen;
};
