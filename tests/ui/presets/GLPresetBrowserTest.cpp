// The preset browser drawn through the layers on software OpenGL (run under Xvfb by CTest): a section
// taller than the largest texture the context allows shows its rows at the top, the middle and the end,
// and the band beside the browser stays as it was.
#include "ui/presets/BrowserFixture.h"

#include "ui/presets/TKQPresetView.h"
#include "ui/sk/PixelCheck.h"
#include "ui/render/TKQLookAndFeel.h"
#include "ui/render/TKQRenderContext.h"
#include "ui/render/TKQTexture.h"
#include "ui/render/gl/GLTestContext.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace
{
constexpr int canvasWidth = 453, canvasHeight = 312;
constexpr uint32_t bandColour = 0xFF4A6078;

// A band below and beside the browser where the editor's own toolbars lie.
struct Band : juce::TKQSkiaComponent::PainterBase
{
    void paint(SkCanvas* canvas) override
    {
        SkPaint paint;
        paint.setColor(bandColour);
        canvas->drawPaint(paint);
    }
};

class PresetBrowserGL : public BrowserFixture
{
protected:
    void SetUp() override { QVN_REQUIRE_GL(gl); }

    void TearDown() override
    {
        if (!gl.isValid())
            return;
        context.releaseAll();
        if (screen != nullptr)
            screen->release();
        juce::TKQLookAndFeel::getSharedInstance()->setDarkMode(0);
    }

    // One user section of count presets, named by number, a note on every seventh; the current preset and
    // the default in the middle.
    void startWithPresets(int count)
    {
        std::string presets;
        for (int i = 0; i < count; ++i)
        {
            char entry[160];
            std::snprintf(entry, sizeof entry, R"(%s{"name": "Preset %05d", %s"uuid": "p-%d", "values": {"1": %d}})",
                          i == 0 ? "" : ",", i, i % 7 == 3 ? R"("note": "soft", )" : "", i, i % 8);
            presets += entry;
        }
        const std::string middle = "p-" + std::to_string(count / 2);
        start(R"({"TS3X": {"favorite": ")" + middle + R"(", "sections": [{"section": "Collection", "presets": [)" + presets
              + "]}]}}");
        controller->loadPreset(indexOf(middle.c_str()), TKQPresetController::undoableLoad, true);
    }

    // The browser and the band in a window of the editor's canvas, shown and rebuilt as the next loop turn
    // would, composited at the display scale.
    void openBrowser(float displayScale)
    {
        context.initialise();
        context.displayScale = displayScale;
        pixelWidth = int(canvasWidth * displayScale);
        pixelHeight = int(canvasHeight * displayScale);
        screen = TKQRenderTarget::createOwned(0, 0, float(pixelWidth), float(pixelHeight));
        screen->allocateTexture();

        window.setBounds(0, 0, canvasWidth, canvasHeight);
        band.setBounds(0, 0, canvasWidth, canvasHeight);
        band.setPainter(std::make_shared<Band>());
        view = std::make_unique<TKQPresetView>(controller);
        view->setBounds(0, 0, 391, 260);
        window.addAndMakeVisible(band);
        band.addAndMakeVisible(*view);
        view->setVisible(true);
        view->handleUpdateNowIfNeeded();
    }

    void scrollTo(int position)
    {
        TKQViewport& viewport = view->getViewport();
        viewport.getViewedComponent()->setTopLeftPosition(viewport.viewportPosToCompPos({ 0, position }));
    }

    int scrollEnd() { return view->getPresetList()->getHeight() - view->getViewport().getViewArea().getHeight(); }

    std::vector<uint32_t> frame()
    {
        using namespace juce::gl;
        view->updateAnimations(false);
        std::vector<juce::TKQRenderNode> nodes;
        juce::collectRenderNodes(nodes, window, {});
        context.pushRenderTarget(screen.get());
        glClearColor(0, 0, 0, 0);
        glClear(GL_COLOR_BUFFER_BIT);
        juce::renderFrame(nodes, context);
        context.popRenderTarget();
        EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
        return GLTestContext::readFramebuffer(screen->fbo, pixelWidth, pixelHeight);
    }

    // Pixels of the band outside the browser that are not the band's colour.
    int bandPixelsChanged(const std::vector<uint32_t>& pixels, float displayScale) const
    {
        int changed = 0;
        for (int y = 0; y < pixelHeight; ++y)
            for (int x = 0; x < pixelWidth; ++x)
                if ((x >= int(391 * displayScale) || y >= int(260 * displayScale)) && pixels[size_t(y * pixelWidth + x)] != bandColour)
                    ++changed;
        return changed;
    }

    // Pixels of the list's area that are black: a layer without storage samples as opaque black.
    int blackListPixels(const std::vector<uint32_t>& pixels, float displayScale) const
    {
        int black = 0;
        for (int y = int(48 * displayScale); y < int(260 * displayScale); ++y)
            for (int x = 0; x < int(383 * displayScale); ++x)
                black += pixels[size_t(y * pixelWidth + x)] == 0xFF000000u ? 1 : 0;
        return black;
    }

    GLTestContext gl;
    TKQRenderContext context;
    std::shared_ptr<TKQRenderTarget> screen;
    int pixelWidth = 0, pixelHeight = 0;
    juce::Component window;
    juce::TKQSkiaComponent band;
    std::unique_ptr<TKQPresetView> view;
};
} // namespace

// The section is more than twice as tall as the largest texture: the rows at the top, in the middle (the
// current preset, which is the default) and at the end show as the browser draws them, and the band
// around the browser keeps its colour; in the light theme at 1x and the dark one at 2x.
TEST_F(PresetBrowserGL, ASectionTallerThanTheLargestTextureShowsItsRowsAndLeavesTheBandAlone)
{
    struct Case
    {
        int darkMode;
        float displayScale;
        const char* name;
    };
    for (const Case c : { Case { 0, 1.0f, "light_1x" }, Case { 1, 2.0f, "dark_2x" } })
    {
        SCOPED_TRACE(c.name);
        juce::TKQLookAndFeel::getSharedInstance()->setDarkMode(c.darkMode);
        // Rows are at least 17 points high.
        startWithPresets(2 * TKQTexture::maximumSize() / 17 / int(c.displayScale) + 40);
        openBrowser(c.displayScale);
        ASSERT_GT(view->getPresetList()->getHeight() * c.displayScale, 2 * TKQTexture::maximumSize());

        const int middle = view->getViewport().getViewArea().getY();
        ASSERT_GT(middle, 0) << "the current preset in the middle was scrolled into view";
        for (const auto& [where, position] : { std::pair("top", 0), std::pair("middle", middle), std::pair("end", scrollEnd()) })
        {
            scrollTo(position);
            std::vector<uint32_t> pixels = frame();
            // A moved layer is shown at once and painted again on the third still frame.
            for (int i = 0; i < 4; ++i)
                pixels = frame();
            EXPECT_EQ(bandPixelsChanged(pixels, c.displayScale), 0) << where;
            EXPECT_EQ(blackListPixels(pixels, c.displayScale), 0) << where;
            const std::string mismatch = compareWithGolden(pixels, pixelWidth, pixelHeight,
                                                           std::string("tall_section_") + c.name + "_" + where, 2);
            EXPECT_TRUE(mismatch.empty()) << mismatch;
        }
        context.releaseAll();
        screen->release();
        window.removeAllChildren();
        view.reset();
    }
}
