// A control's layer on the render thread: a value change repaints (or copies back) and uploads only the part
// it changes, and the layer stays what a whole repaint makes of every frame.

#include "ui/controls/kinds/TKQIndexedControl.h"

#include "product/TKQLanguage.h"
#include "ui/render/gl/GLTestContext.h"
#include "ui/render/TKQRenderContext.h"
#include "ui/render/TKQRenderTarget.h"
#include "ui/render/TKQTexture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

using juce::TKQAudioParameter;

namespace
{
constexpr int windowWidth = 220, windowHeight = 75;

// The Bit Depth control in a window of its own, composited into a screen of its own.
struct ControlWindow
{
    explicit ControlWindow(bool ownRenderTarget)
    {
        window.setBounds(0, 0, windowWidth, windowHeight);
        control.setBounds(3, 5, 211, 65);
        window.addAndMakeVisible(control);
        control.scaffold->forceRenderTarget = ownRenderTarget;
        control.setLanguageAndTheme(static_cast<uint64_t>(2) << 32, 1);
    }

    std::vector<uint32_t> layerPixels() const
    {
        const auto texture = control.scaffold->texture.lock();
        return texture ? GLTestContext::readTexture(texture->id, texture->width, texture->height) : std::vector<uint32_t> {};
    }

    TKQAudioParameter parameter { 1, 2.0f };
    juce::Component window;
    TKQIndexedControl control { &parameter, 1 };
    std::shared_ptr<TKQRenderTarget> screen;
};

struct ControlLayer : ::testing::TestWithParam<std::tuple<float, bool>>
{
    void SetUp() override
    {
        QVN_REQUIRE_GL(gl);
        context.initialise();
        context.displayScale = std::get<0>(GetParam());
        for (ControlWindow* w : { &partial, &whole })
        {
            w->screen = TKQRenderTarget::createOwned(0, 0, windowWidth * 2, windowHeight * 2);
            w->screen->allocateTexture();
        }
    }

    void TearDown() override
    {
        if (!gl.isValid())
            return;
        context.releaseAll();
        partial.screen->release();
        whole.screen->release();
    }

    // The editor's tick (forced: every frame repaints, as under host automation), then the render passes.
    void frame(ControlWindow& w, int32_t focus)
    {
        using namespace juce::gl;
        w.control.updateAnimations(true);
        std::vector<juce::TKQRenderNode> nodes;
        juce::collectRenderNodes(nodes, w.window, {});
        for (juce::TKQRenderNode& node : nodes)
            node.focusState = focus;
        context.pushRenderTarget(w.screen.get());
        glClearColor(0, 0, 0, 0);
        glClear(GL_COLOR_BUFFER_BIT);
        juce::renderFrame(nodes, context);
        context.popRenderTarget();
    }

    // The same input to both windows, then one frame, or frames until the control's animations rest; after
    // each, the partly repainted layer and screen must equal those painted whole.
    void step(const std::function<void(ControlWindow&)>& input, bool untilRest = true)
    {
        if (HasFailure())
            return;
        input(partial);
        input(whole);
        for (int n = 0; n < 60; ++n)
        {
            frame(partial, focus);
            // Forgetting who painted the layer makes its next repaint whole.
            whole.control.scaffold->paintedBy = nullptr;
            frame(whole, focus);
            ++frames;
            const int width = partial.control.scaffold->texture.lock()->width;
            ASSERT_EQ(differences(partial.layerPixels(), whole.layerPixels(), width), "") << "layer, frame " << frames;
            ASSERT_EQ(differences(readScreen(partial), readScreen(whole), windowWidth * 2), "") << "screen, frame " << frames;
            const auto& animations = partial.control.getPainter()->animations;
            if (!untilRest
                || std::none_of(animations.begin(), animations.end(), [](const TKQAnimatedValue& a) { return a.isRunning(); }))
                break;
        }
    }

    // Where two images of rows of width pixels differ, or "" when they are the same.
    static std::string differences(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b, int width)
    {
        if (a.size() != b.size())
            return "sizes differ";
        int count = 0, left = width, top = 1 << 30, right = -1, bottom = -1;
        for (size_t i = 0; i < a.size(); ++i)
            if (a[i] != b[i])
            {
                const int x = static_cast<int>(i) % width, y = static_cast<int>(i) / width;
                ++count;
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
        if (count == 0)
            return "";
        return std::to_string(count) + " pixels differ in x " + std::to_string(left) + ".." + std::to_string(right)
               + ", y " + std::to_string(top) + ".." + std::to_string(bottom);
    }

    static std::vector<uint32_t> readScreen(const ControlWindow& w)
    {
        return GLTestContext::readFramebuffer(w.screen->fbo, windowWidth * 2, windowHeight * 2);
    }

    static juce::MouseEvent mouseAt(juce::Component& component, juce::Point<float> p)
    {
        const juce::Time t = juce::Time::getCurrentTime();
        return juce::MouseEvent(juce::Desktop::getInstance().getMainMouseSource(), p, {}, 1.0f, 0, 0, 0, 0, &component,
                                &component, t, p, t, 1, false);
    }

    // Host automation: a new choice every frame, then frames until the control rests.
    void automate(std::mt19937& random, int count)
    {
        std::uniform_int_distribution<int> choice(0, 6);
        for (int i = 0; i < count; ++i)
        {
            const float value = static_cast<float>(choice(random)) / 6.0f;
            step([value](ControlWindow& w) { w.control.setNormalisedValue(value); }, false);
        }
        step([](ControlWindow&) {});
    }

    juce::ScopedJuceInitialiser_GUI gui;
    GLTestContext gl;
    TKQRenderContext context;
    ControlWindow partial { std::get<1>(GetParam()) }, whole { std::get<1>(GetParam()) };
    int32_t focus = 0;
    int frames = 0;
};
} // namespace

TEST_P(ControlLayer, ValueChangesRepaintedInPartMatchWholeRepaints)
{
    std::mt19937 random(27);
    step([](ControlWindow&) {});
    automate(random, 12);
    // Every choice in turn, "Pass Thru" (the widest drawing) to "8 Bit" and back.
    for (int k : { 6, 0, 6, 5, 4, 3, 2, 1, 0 })
        step([k](ControlWindow& w) { w.control.setNormalisedValue(static_cast<float>(k) / 6.0f); }, false);

    // Hovered over the increment strip: the brackets and the arrow ease in, then the value changes.
    step([](ControlWindow& w) { w.control.mouseMove(mouseAt(w.control, { 200, 30 })); });
    automate(random, 8);
    step([](ControlWindow& w) { w.control.mouseExit(mouseAt(w.control, { 250, 30 })); });

    focus = 1;
    step([](ControlWindow& w) { w.control.focusGained(juce::Component::focusChangedByTabKey); });
    automate(random, 6);
    // A step by key flashes the value box; the host's values go on arriving during the flash.
    step(
        [](ControlWindow& w) {
            w.control.stepUp({});
            w.control.setNormalisedValue(w.parameter.getValue());
        },
        false);
    automate(random, 6);
    focus = 0;
    step([](ControlWindow& w) { w.control.focusLost(juce::Component::focusChangedDirectly); });

    // Dimmed (the whole face through a layer at 40 %), then locked (the hatch across the control).
    step([](ControlWindow& w) {
        w.control.disabledBy[0].store(true);
        w.control.updateDimmedState();
    });
    automate(random, 8);
    step([](ControlWindow& w) { w.control.setLocked(true); });
    automate(random, 6);
    step([](ControlWindow& w) {
        w.control.disabledBy[0].store(false);
        w.control.updateDimmedState();
        w.control.setLocked(false);
    });

    // The dark theme, then French (other drawings and label).
    step([](ControlWindow& w) { w.control.setLanguageAndTheme(static_cast<uint64_t>(1) << 32, 1); });
    automate(random, 8);
    step([](ControlWindow& w) { w.control.setLanguageAndTheme((static_cast<uint64_t>(1) << 32) | TKQLanguage::French, 1); });
    automate(random, 8);
    // A long run, as a host automating for a while: the choices come back again and again.
    automate(random, 40);

    // The value changes were painted in part (the frames after them found nothing to paint), most of them
    // copied back from the pixels kept of their choice; the rest, and every frame of the twin, whole.
    EXPECT_GE(partial.control.scaffold->partialRepaintCount, 60u);
    EXPECT_GE(partial.control.scaffold->keptPartCount, 30u);
    EXPECT_EQ(whole.control.scaffold->partialRepaintCount, 0u);
    EXPECT_EQ(partial.control.scaffold->repaintCount, whole.control.scaffold->repaintCount);
}

INSTANTIATE_TEST_SUITE_P(ScalesAndTargets, ControlLayer,
                         ::testing::Combine(::testing::Values(1.0f, 1.5f, 2.0f), ::testing::Bool()),
                         [](const ::testing::TestParamInfo<std::tuple<float, bool>>& info) {
                             return "scale" + std::to_string(static_cast<int>(std::get<0>(info.param) * 100))
                                    + (std::get<1>(info.param) ? "_ownTarget" : "_direct");
                         });
