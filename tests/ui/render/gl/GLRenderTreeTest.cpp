#include "base/AllocationCounter.h"
#include "GLRenderFixture.h"
#include "ui/sk/PixelCheck.h"

#include "ui/render/TKQRenderTarget.h"
#include "ui/render/TKQTexture.h"
#include "ui/sk/SkMaskFilter.h"
#include "ui/sk/SkPathEffect.h"
#include "ui/sk/SkRRect.h"
#include "ui/sk/SkShader.h"

namespace
{
using RenderTree = GLRenderFixture;

SkPaint aa(SkColor c)
{
    SkPaint p;
    p.setAntiAlias(true);
    p.setColor(c);
    return p;
}

// Three nested layers: a forced render target holding a translucent (alpha 0.5) layer holding a third.
struct ThreeLayers
{
    ThreeLayers()
    {
        window.setBounds(0, 0, 80, 60);
        root.setBounds(4, 4, 72, 52);
        middle.setBounds(8, 6, 40, 36);
        inner.setBounds(14, 12, 22, 20);
        window.addAndMakeVisible(root);
        root.addAndMakeVisible(middle);
        middle.addAndMakeVisible(inner);
        root.scaffold->forceRenderTarget = true;
        middle.setAlpha(0.5f);

        rootPainter = std::make_shared<FunctionPainter>([](SkCanvas* c) {
            const SkPoint pts[2] = { { 0, 0 }, { 72, 0 } };
            const SkColor colors[2] = { 0xFFF8F9FB, 0xFF1D2024 };
            SkPaint p = aa(SK_ColorBLACK);
            p.setShader(SkGradientShader::MakeLinear(pts, colors, nullptr, 2, SkTileMode::kClamp));
            c->drawRect(SkRect::MakeWH(72, 52), p);
        });
        middlePainter = std::make_shared<FunctionPainter>([](SkCanvas* c) {
            SkPath triangle;
            triangle.moveTo(2, 34).lineTo(20, 2).lineTo(38, 34).close();
            c->drawPath(triangle, aa(0xFFD03030));
            SkPaint dash = aa(0xFF202020);
            dash.setStyle(SkPaint::kStroke_Style);
            dash.setStrokeWidth(1.5f);
            const SkScalar intervals[] = { 3, 2 };
            dash.setPathEffect(SkDashPathEffect::Make(intervals, 2, 1));
            c->drawRect(SkRect::MakeLTRB(1, 1, 39, 35), dash);
        });
        innerPainter = std::make_shared<FunctionPainter>([](SkCanvas* c) {
            SkPaint glow = aa(0xFF3FA7E0);
            glow.setMaskFilter(SkMaskFilter::MakeBlur(kNormal_SkBlurStyle, 2));
            c->drawCircle(11, 10, 6, glow);
        });
        root.setPainter(rootPainter);
        middle.setPainter(middlePainter);
        inner.setPainter(innerPainter);
    }

    int paints() const { return rootPainter->paints + middlePainter->paints + innerPainter->paints; }

    juce::Component window;
    juce::TKQSkiaComponent root, middle, inner;
    std::shared_ptr<FunctionPainter> rootPainter, middlePainter, innerPainter;
};

TEST_F(RenderTree, ThreeNestedLayersComposite)
{
    ThreeLayers layers;
    frame(layers.window);
    EXPECT_NE(layers.root.scaffold->renderTarget.lock(), nullptr) << "forced";
    EXPECT_NE(layers.middle.scaffold->renderTarget.lock(), nullptr) << "alpha 0.5";
    EXPECT_EQ(layers.inner.scaffold->renderTarget.lock(), nullptr);
    const auto pixels = screenPixels();
    const std::string mismatch = compareWithGolden(pixels, screenWidth, screenHeight, "gl_three_nested_layers", 2);
    EXPECT_TRUE(mismatch.empty()) << mismatch;
}

// The painter runs only when its layer is marked (or was just made).
TEST_F(RenderTree, RepaintOnlyWhenPaintDirty)
{
    ThreeLayers layers;
    frame(layers.window);
    EXPECT_EQ(layers.paints(), 3);
    for (int i = 0; i < 5; ++i)
        frame(layers.window);
    EXPECT_EQ(layers.paints(), 3);
    layers.inner.scaffold->markPaintDirty();
    frame(layers.window);
    EXPECT_EQ(layers.innerPainter->paints, 2);
    EXPECT_EQ(layers.paints(), 4);
}

// A 0.3-point move shows the old texture at the nearest whole pixel at once, and the layer is painted
// again at the new sub-pixel phase on the third still frame.
TEST_F(RenderTree, SubPixelMoveShowsTheOldTextureThenRepaintsOnTheThirdStillFrame)
{
    ThreeLayers layers;
    frame(layers.window);
    const auto texture = layers.root.scaffold->texture.lock();
    ASSERT_NE(texture, nullptr);
    const float before = texture->offset[0];
    const int painted = layers.rootPainter->paints;

    layers.root.setTransform(juce::AffineTransform::translation(0.3f, 0));
    frame(layers.window);
    EXPECT_EQ(layers.rootPainter->paints, painted);
    EXPECT_FLOAT_EQ(texture->offset[0], before + 0.3f);
    EXPECT_EQ(layers.root.scaffold->stillFrames, 1);
    frame(layers.window);
    frame(layers.window);
    EXPECT_EQ(layers.rootPainter->paints, painted);
    EXPECT_EQ(layers.root.scaffold->stillFrames, 3);
    frame(layers.window);
    EXPECT_EQ(layers.rootPainter->paints, painted + 1);
    EXPECT_EQ(layers.root.scaffold->stillFrames, 0);
    EXPECT_NEAR(layers.root.scaffold->subpixelOffset.value().x, 0.3f, 1e-5f);
    EXPECT_FLOAT_EQ(texture->offset[0], before);
}

TEST_F(RenderTree, TranslucencyMakesARenderTargetAndOpacityReleasesIt)
{
    ThreeLayers layers;
    frame(layers.window);
    EXPECT_EQ(layers.inner.scaffold->renderTarget.lock(), nullptr);
    layers.inner.setAlpha(0.5f);
    frame(layers.window);
    const auto target = layers.inner.scaffold->renderTarget.lock();
    ASSERT_NE(target, nullptr);
    ASSERT_NE(target->texture, nullptr);
    EXPECT_FLOAT_EQ(target->texture->alpha, 128.0f / 255.0f);
    layers.inner.setAlpha(1.0f);
    frame(layers.window);
    EXPECT_EQ(layers.inner.scaffold->renderTarget.lock(), nullptr);
    // Released at the end of that frame.
    EXPECT_EQ(target->fbo, 0u);
}

// A new OpenGL context: the old objects are gone, the weak references fail, and every layer is rebuilt.
TEST_F(RenderTree, ReleaseAllThenANewContextRebuildsTheLayers)
{
    ThreeLayers layers;
    frame(layers.window);
    const std::weak_ptr<TKQTexture> old = layers.inner.scaffold->texture;
    context.releaseAll();
    EXPECT_TRUE(old.expired());
    context.initialise();
    frame(layers.window);
    const auto rebuilt = layers.inner.scaffold->texture.lock();
    ASSERT_NE(rebuilt, nullptr);
    EXPECT_NE(rebuilt->id, 0u);
    EXPECT_EQ(layers.innerPainter->paints, 2);
}

// A layer destroyed with its component while the render side holds it: marked, freed at a later pop.
TEST_F(RenderTree, DestroyedComponentsLayerIsFreedByTheRenderContext)
{
    ThreeLayers layers;
    auto extra = std::make_unique<juce::TKQSkiaComponent>();
    extra->setBounds(60, 40, 10, 10);
    layers.window.addAndMakeVisible(*extra);
    frame(layers.window);
    const auto texture = extra->scaffold->texture.lock();
    ASSERT_NE(texture, nullptr);
    const size_t objects = context.gpuObjects.size();
    extra.reset();
    frame(layers.window);
    EXPECT_EQ(texture->id, 0u);
    EXPECT_EQ(context.gpuObjects.size(), objects - 1);
}

// Steady state: a layer repainted every frame (as the scopes are) allocates nothing through operator new.
TEST_F(RenderTree, SteadyStateFramesAllocateNothing)
{
    juce::Component window;
    juce::TKQSkiaComponent scope;
    window.setBounds(0, 0, 80, 60);
    scope.setBounds(0, 0, 80, 60);
    window.addAndMakeVisible(scope);
    SkPath label;
    label.moveTo(2, 2).lineTo(8, 2).lineTo(5, 9).close();
    scope.setPainter(std::make_shared<FunctionPainter>([&label](SkCanvas* c) {
        SkPaint bar = aa(0xFF4FB3EA), outline = aa(0xFF1E6FA8);
        outline.setStyle(SkPaint::kStroke_Style);
        outline.setStrokeWidth(1);
        c->drawPath(label, bar);
        for (int i = 0; i < 16; ++i)
        {
            const SkRect r = SkRect::MakeXYWH(10, 2 + 3.5f * i, float(4 + i * 3), 3);
            c->drawRect(r, bar);
            c->drawRect(r, outline);
        }
    }));
    std::vector<juce::TKQRenderNode> nodes;
    juce::collectRenderNodes(nodes, window, {});
    const auto render = [&] {
        scope.scaffold->markPaintDirty();
        context.pushRenderTarget(screen.get());
        juce::renderFrame(nodes, context);
        context.popRenderTarget();
    };
    for (int i = 0; i < 3; ++i)
        render();
    AllocationCounter counter;
    for (int i = 0; i < 20; ++i)
        render();
    EXPECT_EQ(counter.count(), 0u);
}
}

namespace
{
// A forced render target over the window holding two overlapping layers, a translucent group with a layer
// inside and a layer with a layer inside: what a value change, a move or a change of the tree does to part of a composited tree.
struct GroupedLayers
{
    GroupedLayers()
    {
        window.setBounds(0, 0, 80, 60);
        root.setBounds(0, 0, 80, 60);
        a.setBounds(6, 6, 20, 14);
        b.setBounds(18, 12, 24, 18);
        group.setBounds(44, 8, 30, 40);
        inGroup.setBounds(4, 20, 16, 12);
        panel.setBounds(4, 34, 34, 22);
        inPanel.setBounds(16, 4, 14, 12);
        window.addAndMakeVisible(root);
        root.addAndMakeVisible(a);
        root.addAndMakeVisible(b);
        root.addAndMakeVisible(group);
        group.addAndMakeVisible(inGroup);
        root.addAndMakeVisible(panel);
        panel.addAndMakeVisible(inPanel);
        root.scaffold->forceRenderTarget = true;
        group.setAlpha(0.5f);
        paint(root, 0xFFE8ECF0, 80, 60);
        paint(a, 0xFFD03030, 20, 14);
        paint(b, 0xC03060D0, 24, 18);
        paint(group, 0xFF30A050, 30, 40);
        paint(inGroup, 0xFFF0C020, 16, 12);
        paint(panel, 0x80304060, 34, 22);
        paint(inPanel, 0xFFE07020, 14, 12);
    }

    // A rounded box whose colour a case can change before marking the layer.
    void paint(juce::TKQSkiaComponent& layer, SkColor colour, float w, float h)
    {
        colours.push_back(std::make_shared<SkColor>(colour));
        layer.setPainter(std::make_shared<FunctionPainter>([c = colours.back(), w, h](SkCanvas* canvas) {
            canvas->drawRRect(SkRRect::MakeRectXY(SkRect::MakeLTRB(0.5f, 0.5f, w - 0.5f, h - 0.5f), 3, 3), aa(*c));
        }));
    }

    juce::Component window;
    juce::TKQSkiaComponent root, a, b, group, inGroup, panel, inPanel;
    std::vector<std::shared_ptr<SkColor>> colours;
};

size_t differingPixels(const std::vector<uint32_t>& x, const std::vector<uint32_t>& y)
{
    size_t n = 0;
    for (size_t i = 0; i < x.size() && i < y.size(); ++i)
        n += x[i] != y[i] ? 1 : 0;
    return n;
}
}

// After each change the render target holds what compositing all of it again gives.
TEST_F(RenderTree, ACompositeOfTheChangedPartMatchesAWholeComposite)
{
    using namespace juce::gl;
    GroupedLayers layers;
    frame(layers.window);
    const auto recolour = [&layers](juce::TKQSkiaComponent& layer, size_t index, SkColor colour) {
        *layers.colours[index] = colour;
        layer.scaffold->markPaintDirty();
    };
    struct Case
    {
        const char* what;
        std::function<void()> change;
    } cases[] {
        { "value repaint", [&] { recolour(layers.a, 1, 0xFF20B0B0); } },
        { "move by whole pixels", [&] { layers.a.setTopLeftPosition(9, 4); } },
        { "move by a fraction", [&] { layers.b.setTransform(juce::AffineTransform::translation(0.4f, 0.0f)); } },
        { "repaint inside the group", [&] { recolour(layers.inGroup, 4, 0xFF8040C0); } },
        { "group alpha", [&] { layers.group.setAlpha(0.8f); } },
        { "layer made translucent", [&] { layers.a.setAlpha(0.5f); } },
        { "layer made opaque", [&] { layers.a.setAlpha(1.0f); } },
        { "hidden", [&] { layers.b.setVisible(false); } },
        { "shown", [&] { layers.b.setVisible(true); } },
        { "removed", [&] { layers.root.removeChildComponent(&layers.a); } },
        { "added", [&] { layers.root.addAndMakeVisible(layers.a); } },
        { "resized", [&] { layers.b.setSize(12, 26); } },
        { "removed from a layer", [&] { layers.panel.removeChildComponent(&layers.inPanel); } },
        { "added to a layer", [&] { layers.panel.addAndMakeVisible(layers.inPanel); } },
        { "moved out of the group", [&] { layers.group.removeChildComponent(&layers.inGroup); layers.root.addAndMakeVisible(layers.inGroup); } },
    };
    for (const auto& c : cases)
    {
        c.change();
        frame(layers.window);
        const auto part = screenPixels();
        // The same layers composited whole, without a frame's updates.
        layers.root.scaffold->compositeDirty = true;
        context.pushRenderTarget(screen.get());
        glClearColor(0, 0, 0, 0);
        glClear(GL_COLOR_BUFFER_BIT);
        glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        layers.root.scaffold->compositeTree(&context);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        context.popRenderTarget();
        EXPECT_EQ(differingPixels(part, screenPixels()), 0u) << c.what;
    }
}

// A value change composites the render target again only around the changed layer: what lies elsewhere
// in the target is left as it was.
TEST_F(RenderTree, AValueChangeCompositesOnlyAroundItsLayer)
{
    using namespace juce::gl;
    GroupedLayers layers;
    frame(layers.window);
    const auto target = layers.root.scaffold->renderTarget.lock();
    ASSERT_NE(target, nullptr);
    glBindFramebuffer(GL_FRAMEBUFFER, target->fbo);
    glClearColor(1, 0, 1, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);

    *layers.colours[1] = 0xFF20B0B0;
    layers.a.scaffold->markPaintDirty();
    frame(layers.window);
    const int width = int(target->size[0]), height = int(target->size[1]);
    const auto pixels = GLTestContext::readFramebuffer(target->fbo, width, height);
    // In window pixels: a sits at (6, 6) to (26, 20); b, left as it was, at (18, 12) to (42, 30).
    const auto at = [&pixels, width](int x, int y) { return pixels[size_t(y * width + x)]; };
    const uint32_t marker = at(width - 1, height - 1);
    EXPECT_NE(at(10, 10), marker) << "inside the changed layer";
    EXPECT_EQ(at(60, 40), marker) << "far from it";
    EXPECT_EQ(at(2, 50), marker) << "far from it";
}

namespace
{
constexpr int bandHeight = 10;
constexpr SkColor bandColours[3] = { 0xFFD03030, 0xFF30A050, 0xFF3060D0 };

// A list far taller than the largest texture, seen through a 40-point window over a banner, as the
// preset browser's list is: bands of bandHeight points cycling through three colours.
struct TallList
{
    explicit TallList(int height)
    {
        window.setBounds(0, 0, 80, 60);
        // Added first: a layer drawn over it by mistake would hide it.
        banner.setBounds(0, 0, 80, 60);
        view.setBounds(0, 0, 80, 40);
        list.setBounds(0, 0, 80, height);
        window.addAndMakeVisible(banner);
        window.addAndMakeVisible(view);
        view.addAndMakeVisible(list);
        banner.setPainter(std::make_shared<FunctionPainter>([](SkCanvas* c) { c->drawRect(SkRect::MakeWH(80, 60), aa(0xFF808080)); }));
        list.setPainter(std::make_shared<FunctionPainter>([height](SkCanvas* c) {
            for (int band = 0; band < height / bandHeight; ++band)
                c->drawRect(SkRect::MakeXYWH(0, float(band * bandHeight), 80, bandHeight), aa(bandColours[band % 3]));
        }));
    }

    void scrollTo(int top) { list.setTopLeftPosition(0, -top); }

    juce::Component window;
    juce::TKQSkiaComponent banner;
    juce::Component view;
    juce::TKQSkiaComponent list;
};

// What the screen should show at row y (window points, inside the view) with the list scrolled to top.
uint32_t expectedBand(int top, int y) { return bandColours[((top + y) / bandHeight) % 3]; }
}

TEST_F(RenderTree, AListTallerThanTheLargestTextureDrawsWhatTheWindowShowsAndLeavesTheRestAlone)
{
    using namespace juce::gl;
    const int largest = TKQTexture::maximumSize();
    const int height = (2 * largest / bandHeight + 7) * bandHeight;
    TallList layers(height);
    const int end = height - 40;
    for (const int top : { 0, largest - 13, end / 2 + 5, end })
    {
        layers.scrollTo(top);
        frame(layers.window);
        EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR)) << "scrolled to " << top;
        const auto texture = layers.list.scaffold->texture.lock();
        ASSERT_NE(texture, nullptr);
        EXPECT_EQ(texture->height, 41) << "the layer holds the part in view, and a pixel for the sub-pixel offset";
        const auto pixels = screenPixels();
        for (int y = 0; y < screenHeight; ++y)
        {
            // Rows on a band's edge may blend two colours.
            if (y < 40 && ((top + y) % bandHeight == 0 || (top + y) % bandHeight == bandHeight - 1))
                continue;
            const uint32_t wanted = y < 40 ? expectedBand(top, y) : 0xFF808080u;
            for (const int x : { 1, 40, 78 })
                ASSERT_EQ(pixels[size_t(y * screenWidth + x)], wanted)
                    << "scrolled to " << top << ", at (" << x << ", " << y << ")" << (y < 40 ? " in the list" : " in the banner");
        }
    }
}

TEST_F(RenderTree, ATextureLargerThanTheContextAllowsIsClampedWithoutAnOpenGLError)
{
    using namespace juce::gl;
    const int largest = TKQTexture::maximumSize();
    TKQTexture texture(largest + 50, 3);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    EXPECT_EQ(texture.width, largest);
    EXPECT_EQ(texture.height, 3);
    texture.release();

    // A layer wholly in view and still too large keeps its top left part.
    juce::Component window;
    juce::TKQSkiaComponent layer;
    window.setBounds(0, 0, 4, largest + 50);
    layer.setBounds(0, 0, 4, largest + 50);
    window.addAndMakeVisible(layer);
    layer.setPainter(std::make_shared<FunctionPainter>([largest](SkCanvas* c) {
        c->drawRect(SkRect::MakeWH(4, float(largest + 50)), aa(0xFF30A050));
    }));
    frame(window);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    const auto shown = layer.scaffold->texture.lock();
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->height, largest);
    EXPECT_EQ(screenPixels()[size_t(10 * screenWidth + 2)], 0xFF30A050u);
}

// A layer scrolled out of view, or hidden, gives back its pixels and texture, and is made again when it shows.
TEST_F(RenderTree, ALayerThatLeavesTheFrameGivesBackItsMemoryUntilItShowsAgain)
{
    juce::Component window;
    juce::Component view;
    juce::TKQSkiaComponent list, row;
    window.setBounds(0, 0, 80, 60);
    view.setBounds(0, 0, 80, 60);
    list.setBounds(0, 0, 80, 200);
    row.setBounds(0, 10, 80, 20);
    window.addAndMakeVisible(view);
    view.addAndMakeVisible(list);
    list.addAndMakeVisible(row);
    auto rowPainter = std::make_shared<FunctionPainter>([](SkCanvas* c) { c->drawRect(SkRect::MakeWH(80, 20), aa(0xFFD03030)); });
    row.setPainter(rowPainter);
    frame(window);
    const std::weak_ptr<TKQTexture> first = row.scaffold->texture;
    ASSERT_FALSE(first.expired());

    list.setTopLeftPosition(0, -100);
    frame(window);
    EXPECT_TRUE(first.expired()) << "released at the end of the frame it left";
    EXPECT_EQ(row.scaffold->pixels.size(), 0u);

    list.setTopLeftPosition(0, 0);
    frame(window);
    EXPECT_NE(row.scaffold->texture.lock(), nullptr);
    EXPECT_EQ(rowPainter->paints, 2);
    EXPECT_EQ(screenPixels()[size_t(20 * screenWidth + 40)], 0xFFD03030u);

    row.setVisible(false);
    frame(window);
    EXPECT_EQ(row.scaffold->texture.lock(), nullptr);
    row.setVisible(true);
    frame(window);
    EXPECT_EQ(screenPixels()[size_t(20 * screenWidth + 40)], 0xFFD03030u);
}
