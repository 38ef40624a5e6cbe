/*
 * Runs whole sketch frames in a real GL context and reads the resulting textures and framebuffer
 * back. A sketch first prepares its canvases for a scale, then draws changed elements into their
 * own backing textures and composites these onto the bound target. Most tests run two set-ups side
 * by side on equal input, such as GPU and raster or partial and whole redraw, and demand identical
 * pixels. The others check resizing, throttling, failing elements and placement. GPU resources are
 * released at the end of each sketch's use, while the context still exists.
 */
#include "SketchTestElements.h"
#include "ui/render/gl/GLTestContext.h"
#include "ui/render/TKQRenderTarget.h"
#include "ui/sk/GrDirectContext.h"
#include "ui/sketch/QVN0093BitScope.h"
#include "ui/sketch/QVN0093TKQSketch.h"
#include "ui/sketch/QVNFreqResp.h"
#include "ui/sketch/SkiaCanvasWithBackingTexture.h"
#include "ui/sketch/TKQSketchAbstract.h"

#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <cmath>
#include <cstring>
#include <limits>
#include <optional>
#include <random>
#include <stdexcept>

namespace
{
// The editor's frame: the sketch composites into the bound framebuffer under its viewport.
struct SketchFrame : ::testing::Test
{
    // The frame's size at scale 1. SetUp() makes the screen twice as large in each direction, 906
    // x 624, to hold frames up to scale 2.
    static constexpr int width = 453, height = 312;

    void SetUp() override
    {
        QVN_REQUIRE_GL(gl);
        screen = TKQRenderTarget::createOwned(0, 0, width * 2, height * 2);
        screen->allocateTexture();
    }

    void TearDown() override
    {
        // The screen is still null when SetUp() ended before creating it, and googletest calls
        // TearDown() in that case too.
        if (screen != nullptr)
            screen->release();
    }

    // Plays one editor frame. With reset the sketch takes up the given scale; without it the scale
    // only sets the viewport here, and the canvases keep their size.
    void frame(TKQSketchAbstract& sketch, float scale, bool reset)
    {
        using namespace juce::gl;
        sketch.prepareFrameOnCurrentContext(scale, reset);
        // Bound after the preparation, which may leave another framebuffer bound, and before
        // renderFrame(), which composites into whatever is bound.
        glBindFramebuffer(GL_FRAMEBUFFER, screen->fbo);
        glViewport(0, 0, int(width * scale), int(height * scale));
        glClearColor(0, 0, 0, 0);
        glClear(GL_COLOR_BUFFER_BIT);
        glEnable(GL_BLEND);
        sketch.renderFrame();
        sketch.advanceFade();
        // Cleared by hand after the frame, so that a refresh request does not carry over and turn
        // later partial redraws into whole ones.
        sketch.refreshAll = false;
    }

    // A clock that stands still: every draw takes no time, so no element passes its render-time budget
    // however loaded the machine is (that is the throttling case's business alone).
    static std::chrono::steady_clock::time_point stoppedClock() { return {}; }

    // Reads the element's own texture, before any compositing or fading, so a comparison covers
    // exactly what the element drew. At least one frame must have created the canvas and its
    // texture.
    static std::vector<uint32_t> texturePixels(const QVNSketch& element)
    {
        const auto& texture = *element.backingCanvas->texture;
        return GLTestContext::readTexture(texture.id, texture.width, texture.height);
    }

    // The declaration order matters: members are destroyed in reverse, so the screen goes before
    // the GL context and the context before JUCE's GUI set-up.
    juce::ScopedJuceInitialiser_GUI gui;
    GLTestContext gl;
    std::shared_ptr<TKQRenderTarget> screen;
};

// An opaque fill below a translucent, antialiased circle at fractional coordinates: partly covered
// edge pixels and blending are where two renderers would differ first.
std::shared_ptr<TestElement> twoLayerElement(int id)
{
    auto element = std::make_shared<TestElement>(id);
    element->install(0, [](SkCanvas* c) { fillWith(c, SkColorSetARGB(255, 30, 60, 90)); });
    element->install(1, [](SkCanvas* c) {
        SkPaint paint;
        paint.setAntiAlias(true);
        paint.setColor(SkColorSetARGB(200, 250, 120, 10));
        c->drawCircle(7.3f, 8.1f, 5.2f, paint);
    });
    return element;
}
}

TEST_F(SketchFrame, GPUAndRasterModesGiveTheSameTextures)
{
    // Indexed by mode (0 raster, 1 GPU), then by element.
    std::vector<uint32_t> pixels[2][2];
    for (const bool gpu : { false, true })
    {
        TKQSketchAbstract sketch({ width, height, gpu });
        sketch.addElement(twoLayerElement(1));
        sketch.addElement(twoLayerElement(2));
        // A fractional scale puts element edges between pixels, a harder case for agreement than a
        // whole scale.
        frame(sketch, 1.5f, true);
        if (gpu)
        {
            ASSERT_NE(sketch.gpuContext, nullptr);
        }
        for (size_t e = 0; e < 2; ++e)
        {
            const auto& element = *sketch.elements[e];
            ASSERT_TRUE(element.backingCanvas->isValid());
            EXPECT_EQ(element.backingCanvas->gpu, gpu);
            EXPECT_FALSE(element.fullRedraw);
            pixels[gpu][e] = texturePixels(element);
        }
        // Must come before the sketch is destroyed at the end of this pass; the pixels were copied
        // out, so the comparison below no longer needs the textures.
        sketch.releaseGPUResources();
    }
    for (size_t e = 0; e < 2; ++e)
    {
        ASSERT_FALSE(pixels[0][e].empty());
        EXPECT_EQ(pixels[0][e], pixels[1][e]) << "element " << e;
        // The top byte is alpha. The opaque bottom layer must reach the first pixel, which rules
        // out two textures that agree only because both are blank.
        EXPECT_EQ(pixels[0][e][0] >> 24, 255u);
    }
}

TEST_F(SketchFrame, AResetWithANewScaleRecreatesTheCanvasesAtTheNewSize)
{
    TKQSketchAbstract sketch({ width, height, false });
    sketch.setClock(stoppedClock);
    auto element = twoLayerElement(2); // 54 x 54 at (395, 69)
    sketch.addElement(element);
    frame(sketch, 1.0f, true);
    EXPECT_EQ(element->backingCanvas->texture->width, 54);
    EXPECT_EQ(element->runs[0], 1);

    frame(sketch, 3.0f, false); // without a reset the scale is not looked at
    EXPECT_EQ(element->backingCanvas->texture->width, 54);
    EXPECT_EQ(element->runs[0], 1);

    // Only the preparation runs here, to look at the state between resizing and drawing: the
    // canvas has its new size, but its content is still to be redrawn.
    sketch.prepareFrameOnCurrentContext(1.5f, true);
    EXPECT_EQ(sketch.pixelScale, 1.5f);
    // The position is rounded down to a whole pixel: 395 * 1.5 = 592.5 becomes 592 and 69 * 1.5 =
    // 103.5 becomes 103. The lost half pixel is added to the size instead, so 54 * 1.5 + 0.5 =
    // 81.5 needs 82 texels.
    EXPECT_EQ(element->backingCanvas->pixelPosition[0], 592.0f);
    EXPECT_EQ(element->backingCanvas->pixelPosition[1], 103.0f);
    EXPECT_EQ(element->backingCanvas->texture->width, 82); // 81 + the fraction 0.5
    EXPECT_TRUE(element->fullRedraw);
    sketch.renderFrame();
    // The draw happens in renderFrame(): the count goes from 1 to 2 only now, not during the
    // preparation.
    EXPECT_EQ(element->runs[0], 2);
    sketch.releaseGPUResources();
}

TEST_F(SketchFrame, ASlowElementSkipsFramesByItsDecayingAverage)
{
    // Each draw takes 5 ms on the sketch's clock.
    TKQSketchAbstract sketch({ width, height, false });
    // Shared by the clock and the draw callback, so that time passes only while the element draws
    // and the measured cost is exactly 5 ms.
    auto now = std::make_shared<std::chrono::steady_clock::time_point>();
    sketch.setClock([now] { return *now; });
    auto element = std::make_shared<TestElement>(2);
    element->install(0, [now](SkCanvas*) { *now += std::chrono::milliseconds(5); });
    // Asks for a redraw in every frame, so a frame without a draw can only be one that the time
    // budget skipped.
    element->layers[0].animationPredicate = [] { return true; };
    sketch.addElement(element);

    int skipped = 0, drawnAfterSkip = 0;
    for (int f = 0; f < 30; ++f)
    {
        const int before = element->runs[0];
        // Taken before the frame, because the decision to skip rests on the average left by the
        // earlier frames.
        const float average = element->averageRenderTime;
        frame(sketch, 1.0f, f == 0);
        if (element->runs[0] == before)
        {
            ++skipped;
            // 4.1667 ms is a quarter of a 60 Hz frame. A skipped frame multiplies the average by
            // 0.7356: from 5 ms it would fall to 3.68 ms, below the budget, so the element may
            // draw again in the next frame.
            EXPECT_GE(average, 4.1666665f);
            EXPECT_EQ(element->averageRenderTime, average * 0.7356422f);
        }
        else if (skipped > 0)
            ++drawnAfterSkip;
    }
    // 5 ms a draw passes the quarter-frame budget within 6 draws, and decays below it again.
    EXPECT_GT(skipped, 0);
    // Guards against an element that, once throttled, stays frozen.
    EXPECT_GT(drawnAfterSkip, 0);
    sketch.releaseGPUResources();
}

TEST_F(SketchFrame, AnElementThatThrowsInGPUModeDisappearsForGood)
{
    TKQSketchAbstract sketch({ width, height, true });
    auto failing = std::make_shared<TestElement>(1);
    // The exception leaves the draw callback in the middle of a frame; the sketch has to catch it
    // and go on to the next element.
    failing->install(0, [](SkCanvas*) { throw std::runtime_error("broken"); });
    auto healthy = twoLayerElement(2);
    sketch.addElement(failing);
    sketch.addElement(healthy);

    frame(sketch, 1.0f, true);
    // The failure is remembered by element id. The healthy element, added after the failing one,
    // still draws in the same frame.
    EXPECT_EQ(sketch.failedElements, std::set<int> { 1 });
    EXPECT_EQ(healthy->runs[0], 1);

    // Neither a reset with a new scale nor a layer marked dirty by hand brings the element back:
    // its run count stays at 1, the attempt that threw.
    frame(sketch, 2.0f, true);
    failing->layers[0].dirtyState = 1;
    frame(sketch, 2.0f, false);
    EXPECT_EQ(failing->runs[0], 1);
    EXPECT_FALSE(failing->visible);
    EXPECT_EQ(sketch.visibleElements.size(), 1u);
    sketch.releaseGPUResources();
}

TEST_F(SketchFrame, WithoutAGPUContextNothingIsDrawn)
{
    // A process-wide switch, so it is turned off again before the checks; otherwise later GPU
    // tests would get no context either.
    GrDirectContext::setMakeGLFailsForTesting(true);
    TKQSketchAbstract sketch({ width, height, true });
    auto element = twoLayerElement(2);
    sketch.addElement(element);
    frame(sketch, 1.0f, true);
    // A second reset gives the sketch another chance to create the context; it must cope with
    // repeated failure and still draw nothing.
    frame(sketch, 1.0f, true);
    GrDirectContext::setMakeGLFailsForTesting(false);
    EXPECT_EQ(sketch.gpuContext, nullptr);
    // The canvas object exists but has no usable backing, so callers must ask isValid() before
    // they touch its texture.
    EXPECT_FALSE(element->backingCanvas->isValid());
    EXPECT_EQ(element->runs[0], 0);
    sketch.releaseGPUResources();
}

// Each element's texture lands on the frame at the element's place (its texels from the first one on).
TEST_F(SketchFrame, ElementsCompositeAtTheirPlaceOnTheFrame)
{
    for (const bool gpu : { false, true })
    {
        TKQSketchAbstract sketch({ width, height, gpu });
        auto element = std::make_shared<TestElement>(1); // 16 x 16 at (191.5, 199)
        element->install(0, [](SkCanvas* c) { fillWith(c, SK_ColorRED); });
        sketch.addElement(element);
        frame(sketch, 1.0f, true);
        // At scale 1 the frame fills only part of the larger screen, so just width x height pixels
        // are read.
        const auto pixels = GLTestContext::readFramebuffer(screen->fbo, width, height);
        const auto at = [&](int x, int y) { return pixels[size_t(y * width + x)]; };
        EXPECT_EQ(at(195, 205), 0xffff0000u) << gpu;
        // Near the far corner. The left edge 191.5 is rounded down to 191 and the half pixel
        // widens the texture to 17 texels, columns 191 to 207; a texture of 16 texels would miss
        // this one.
        EXPECT_EQ(at(207, 213), 0xffff0000u) << gpu;
        // The three points to the left, above and below must stay at the clear colour, which
        // catches a shifted, flipped or stretched texture.
        EXPECT_EQ(at(185, 205), 0u) << gpu;
        EXPECT_EQ(at(195, 190), 0u) << gpu;
        EXPECT_EQ(at(195, 220), 0u) << gpu;
        sketch.releaseGPUResources();
    }
}

// The Bit Scopes clear, draw and upload only where their bars changed: after every frame of moving levels
// and changing bit ranges the texture holds what a whole redraw gives, at whole and fractional scales,
// in both modes.
TEST_F(SketchFrame, ScopesRedrawnWhereTheirBarsChangedMatchWholeRedraws)
{
    TKSketchAudioParams params;
    params.processingBlockSize = params.hostBlockSize = 512;
    params.processingSampleRate = params.hostSampleRate = 48000;
    params.numInputChannels = params.numOutputChannels = 2;
    for (const bool gpu : { false, true })
        for (const float scale : { 1.0f, 1.5f, 2.0f })
        {
            TKQSketchAbstract partial({ width, height, gpu }), whole({ width, height, gpu });
            // Both clocks stand still because a frame skipped by just one of the sketches would
            // make the textures differ for a reason that has nothing to do with partial redraws.
            partial.setClock(stoppedClock);
            whole.setClock(stoppedClock);
            auto limited = std::make_shared<QVN0093BitScope>(0, params);
            auto reference = std::make_shared<QVN0093BitScope>(0, params);
            partial.addElement(limited);
            whole.addElement(reference);
            // The first frame resets and draws everything, giving both textures the same start;
            // the loop then runs without resets, so errors of partial redraws pile up and show.
            frame(partial, scale, true);
            frame(whole, scale, true);

            // A fixed seed, with the engine's output used directly instead of through a library
            // distribution, gives the same samples in every run.
            std::minstd_rand random(7);
            std::vector<float> samples(800);
            int limitedFrames = 0;
            for (int f = 0; f < 48; ++f)
            {
                // Frames with a new level, frames with the same bars, and bit-range changes alone.
                const bool newLevels = f % 4 != 3;
                const float amplitude = float(random() % 1000) / 1000.0f;
                for (float& s : samples)
                    s = amplitude * (float(random() % 2001) / 1000.0f - 1.0f);
                // At most 19, so the range up to 32 is not empty. It is drawn in every frame, even
                // when unused, and both scopes get the same value.
                const uint32_t low = uint32_t(random() % 20);
                for (auto& scope : { limited, reference })
                {
                    if (newLevels)
                    {
                        // Two pointers to one buffer match the two output channels set in params.
                        std::vector<const float*> channels(2, samples.data());
                        ASSERT_TRUE(scope->sampleFifo->write(channels.data(), 0, unsigned(samples.size())));
                    }
                    if (f % 3 == 0)
                        scope->setBitRange(low, 32);
                }
                // Set again before every frame, since a finished draw clears it; this makes the
                // reference redraw everything each time.
                reference->fullRedraw = true;
                // No value stands for the whole element, so this counts the frames in which the
                // scope could name a smaller area, an empty one included.
                limitedFrames += limited->takeChangedArea().has_value() ? 1 : 0;
                frame(partial, scale, false);
                frame(whole, scale, false);
                ASSERT_EQ(texturePixels(*limited), texturePixels(*reference)) << gpu << " " << scale << " frame " << f;
            }
            // Without this check the comparison would also pass if the limited scope redrew
            // everything in each frame.
            EXPECT_GT(limitedFrames, 40) << gpu << " " << scale;
            partial.releaseGPUResources();
            whole.releaseGPUResources();
        }
}

namespace
{
// A Bit Scope that keeps drawing through its cached layer surface.
struct LayeredBitScope : QVN0093BitScope
{
    // Set in the constructor, before the first draw chooses between the direct path and the layer
    // surface; all else is inherited, so only the drawing path differs.
    explicit LayeredBitScope(TKSketchAudioParams params) : QVN0093BitScope(0, params) { drawsOntoClearTarget = false; }
};
}

// The Bit Scope draws straight onto its cleared backing canvas: after every frame of moving levels, bit-range
// steps, dimming and colour changes its texture holds what drawing through a cached layer surface gives.
TEST_F(SketchFrame, ScopeDrawnOntoItsClearedCanvasMatchesDrawingThroughItsLayer)
{
    TKSketchAudioParams params;
    params.processingBlockSize = params.hostBlockSize = 512;
    params.processingSampleRate = params.hostSampleRate = 48000;
    params.numInputChannels = params.numOutputChannels = 2;
    for (const bool gpu : { false, true })
        for (const float scale : { 1.0f, 1.5f, 2.0f })
        {
            TKQSketchAbstract straight({ width, height, gpu }), layered({ width, height, gpu });
            straight.setClock(stoppedClock);
            layered.setClock(stoppedClock);
            auto direct = std::make_shared<QVN0093BitScope>(0, params);
            auto cached = std::make_shared<LayeredBitScope>(params);
            straight.addElement(direct);
            layered.addElement(cached);
            frame(straight, scale, true);
            frame(layered, scale, true);

            std::minstd_rand random(11);
            std::vector<float> samples(800);
            for (int f = 0; f < 40; ++f)
            {
                const float amplitude = float(random() % 1000) / 1000.0f;
                for (float& s : samples)
                    s = amplitude * (float(random() % 2001) / 1000.0f - 1.0f);
                const uint32_t low = uint32_t(random() % 20);
                // The two pointers have different types, and an initialiser list needs a common
                // one, hence the casts to the base class.
                for (QVN0093BitScope* scope : { static_cast<QVN0093BitScope*>(direct.get()), static_cast<QVN0093BitScope*>(cached.get()) })
                {
                    std::vector<const float*> channels(2, samples.data());
                    ASSERT_TRUE(scope->sampleFifo->write(channels.data(), 0, unsigned(samples.size())));
                    if (f % 5 == 0)
                        scope->setBitRange(low, 32);
                    // Toggles at frames 6, 19 and 32, so the scopes are disabled in frames 6 to 18
                    // and again from 32 to the end.
                    if (f % 13 == 6)
                        scope->setDisabled(!scope->ownDisabled);
                    // The colour changes while the scope is enabled and stays changed, so the new
                    // colours are compared both enabled and, from frame 32, disabled. The flag is
                    // set first because the call after it reports a change already made.
                    if (f == 20)
                    {
                        scope->colourVariant = true;
                        scope->colourVariantChanged();
                    }
                }
                frame(straight, scale, false);
                frame(layered, scale, false);
                ASSERT_EQ(texturePixels(*direct), texturePixels(*cached)) << gpu << " " << scale << " frame " << f;
            }
            // Proves that the two scopes took different paths: the direct one has no layer
            // surface, the other has. If both drew the same way, equal textures would mean
            // nothing.
            EXPECT_EQ(direct->layers[0].surface, nullptr);
            EXPECT_NE(cached->layers[0].surface, nullptr);
            straight.releaseGPUResources();
            layered.releaseGPUResources();
        }
}

// Automation steps move the Noise Shaping curve every frame and sometimes hide or show it: the plate, whose
// guide layers are redrawn only when it hides or shows, matches a whole redraw after every frame.
TEST_F(SketchFrame, CurvePlateFollowingAutomationMatchesWholeRedraws)
{
    TKSketchAudioParams params;
    params.processingBlockSize = params.hostBlockSize = 512;
    params.processingSampleRate = params.hostSampleRate = 48000;
    params.numInputChannels = params.numOutputChannels = 2;
    // Bit Depth and Dither Amount per frame: 16 / 20 Bit steps, then "32 Bit" and dither "None" hide the curve.
    const std::pair<float, float> steps[] { { 2, 2 }, { 3, 2 }, { 2, 2 }, { 3, 2 }, { 5, 2 }, { 6, 2 }, { 2, 0 }, { 2, 2 }, { 3, 1 }, { 2, 3 }, { 3, 3 }, { 2, 3 } };
    for (const bool gpu : { false, true })
        for (const float scale : { 1.0f, 2.0f })
        {
            QVN0093TKQSketch partial({ width, height, gpu }, params, nullptr), whole({ width, height, gpu }, params, nullptr);
            partial.setClock(stoppedClock);
            whole.setClock(stoppedClock);
            // Only the first frame resets. A reset later would redraw the whole plate and hide
            // errors in the partial updates.
            bool first = true;
            for (size_t f = 0; f < std::size(steps); ++f)
            {
                // Each step index is divided by its highest value to give a range of 0 to 1: the
                // first step { 2, 2 } becomes 2 / 6 = 0.333 and 2 / 3 = 0.667. The other three
                // parameters stay fixed.
                const std::array<float, 5> normalised { 1, steps[f].first / 6, steps[f].second / 3, 1, 2.0f / 4 };
                for (QVN0093TKQSketch* sketch : { &partial, &whole })
                {
                    std::atomic<uint64_t> slots[5];
                    for (size_t i = 0; i < 5; ++i)
                    {
                        uint32_t bits = 0;
                        // Copies the float's bit pattern instead of converting its value.
                        std::memcpy(&bits, &normalised[i], 4);
                        // Both 32-bit halves hold the same float: 0.5, with bits 0x3f000000, is
                        // stored as 0x3f0000003f000000.
                        slots[i].store(uint64_t { bits } | (uint64_t { bits } << 32));
                    }
                    sketch->setParameterValues(true, slots);
                }
                // Applies to the curve plate alone, the only element compared below. It follows
                // setParameterValues(), so it also covers frames in which the parameters changed
                // nothing on the plate.
                whole.freqResp->fullRedraw = true;
                frame(partial, scale, first);
                frame(whole, scale, first);
                first = false;
                ASSERT_EQ(texturePixels(*partial.freqResp), texturePixels(*whole.freqResp)) << gpu << " " << scale << " frame " << f;
            }
            partial.releaseGPUResources();
            whole.releaseGPUResources();
        }
}

// The curve plate clears, draws and uploads only under its old and new curve while the guides stay: after
// every frame of random curves (moved, unmoved, off the plate, not finite), guide changes and hide/show,
// the texture holds what a whole redraw gives, at whole and fractional scales, in both modes.
TEST_F(SketchFrame, CurvePlateRedrawnWhereItsCurveMovedMatchesWholeRedraws)
{
    for (const bool gpu : { false, true })
        for (const float scale : { 1.0f, 1.5f, 2.0f })
        {
            TKQSketchAbstract partial({ width, height, gpu }), whole({ width, height, gpu });
            partial.setClock(stoppedClock);
            whole.setClock(stoppedClock);
            auto limited = std::make_shared<QVNFreqResp>(2, QVNRange<float> { 250.0f, 30000.0f }, 2.0f);
            auto reference = std::make_shared<QVNFreqResp>(2, QVNRange<float> { 250.0f, 30000.0f }, 2.0f);
            for (auto& plate : { limited, reference })
            {
                // Grid and range are set alike on both plates before the first frame; a difference
                // in the guide layers would fail every comparison.
                plate->showGrid = true;
                plate->setDbRange({ -30.0f, 30.0f });
            }
            partial.addElement(limited);
            whole.addElement(reference);
            frame(partial, scale, true);
            frame(whole, scale, true);

            std::minstd_rand random(11);
            // Both ends are included, since the remainder runs from 0 to 10000.
            const auto uniform = [&](float low, float high) { return low + (high - low) * float(random() % 10001) / 10000.0f; };
            std::vector<float> values(limited->getPointCount(), 0.0f);
            int limitedFrames = 0;
            for (int f = 0; f < 48; ++f)
            {
                // Mostly a level with a bump somewhere (the curve moves within part of the plate); some
                // frames keep the curve, some put it partly off the plate or make a point not finite.
                const int kind = int(random() % 8);
                if (kind != 0)
                {
                    // This height is the bump's, in dB, and hides the fixture's constant of the
                    // same name inside this block.
                    const float level = uniform(-20.0f, 20.0f), height = uniform(-15.0f, 15.0f);
                    const float centre = uniform(0.0f, float(values.size())), spread = uniform(2.0f, 20.0f);
                    for (size_t i = 0; i < values.size(); ++i)
                    {
                        // A bell shape: the full bump height at the centre and about 0.37 of it
                        // one spread away, so far from the bump the curve lies at its level.
                        const float d = (float(i) - centre) / spread;
                        values[i] = level + height * std::exp(-d * d);
                    }
                    if (kind == 1)
                        values[random() % values.size()] += 80.0f;
                    if (kind == 2)
                        values[random() % values.size()] = std::numeric_limits<float>::infinity();
                }
                // Hidden in frames 10, 21, 32 and 43 and shown again in the frame after each; the
                // reference line moves in frames 12, 25 and 38. These changes touch the guides, so
                // a redraw under the curve alone would not do.
                const bool hide = f % 11 == 10, referenceMoves = f % 13 == 12;
                const float referenceLevel = uniform(-6.0f, 6.0f);
                for (auto& plate : { limited, reference })
                {
                    plate->setResponse(values.data());
                    plate->setLayersHidden(hide);
                    if (referenceMoves)
                        plate->setReferenceLevel(referenceLevel);
                }
                reference->fullRedraw = true;
                const std::optional<SkRect> area = limited->takeChangedArea();
                // Counts only frames with a real strip to redraw: no value means the whole plate,
                // an empty area means nothing moved, and an area of full height would save
                // nothing.
                limitedFrames += area && !area->isEmpty() && area->height() < limited->record->bounds.height ? 1 : 0;
                frame(partial, scale, false);
                frame(whole, scale, false);
                ASSERT_EQ(texturePixels(*limited), texturePixels(*reference)) << gpu << " " << scale << " frame " << f;
            }
            // Fewer are required than for the Bit Scope, because unmoved curves, infinite points
            // and guide changes do not count.
            EXPECT_GT(limitedFrames, 20) << gpu << " " << scale;
            partial.releaseGPUResources();
            whole.releaseGPUResources();
        }
}
