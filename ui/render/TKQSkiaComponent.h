#pragma once

#include "ui/render/TKQAnimatedValue.h"
#include "ui/render/TKQColorPalette.h"
#include "ui/render/TKQLookAndFeel.h"
#include "ui/render/sk/SkCanvas.h"
#include "ui/render/sk/SkSurface.h"
#include "vector/QVNArray.h"
#include "vector/QVNChecked.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <vector>

class TKQRenderContext;
class TKQRenderTarget;
class TKQTexture;

namespace juce
{
struct TKQRenderNode;

// A component whose pixels a painter makes on the render thread, into a layer the render tree
// composites; JUCE never paints it. Message thread: the component, setPainter, paintDirty, the palette.
class TKQSkiaComponent : public Component
{
public:
    struct Scaffold;

    // Draws a layer, on the render thread. Created with std::make_shared and handed to setPainter.
    class PainterBase
    {
    public:
        virtual ~PainterBase() = default;
        // Draws in component coordinates (points).
        virtual void paint(SkCanvas* canvas) = 0;

        std::vector<TKQAnimatedValue> animations;
        // The owning component's Scaffold, for colour look-up.
        Scaffold* scaffold = nullptr;
    };

    // Render-side state shared by the component (message thread) and the render passes. The message
    // thread writes the painter, the palette and paintDirty (and forceRenderTarget once, before the first
    // frame); the render thread writes everything else. Outlives its component while a frame names it.
    struct Scaffold
    {
        Scaffold();
        ~Scaffold();
        Scaffold(const Scaffold&) = delete;
        Scaffold& operator=(const Scaffold&) = delete;

        // Any thread: the component palette's colour, else the look and feel's, else 0.
        uint32_t findColour(int32_t id) const;
        // Message thread. Does not mark the layer for repaint.
        void setColour(int32_t id, uint32_t colour);

        // Render thread, per frame, in this order over the top-level nodes.
        void syncFromNode(const TKQRenderNode& node);
        void renderTree(TKQRenderContext* context);
        void compositeTree(TKQRenderContext* context);

        void markPaintDirty() { paintDirty.exchange(true); }
        std::shared_ptr<PainterBase> loadPainter() const { return painter.load(); }

        bool forceRenderTarget = false;
        bool compositeDirty = true;
        std::atomic<bool> paintDirty { true };
        float alpha = 1.0f;
        bool visible = false;
        int32_t focusState = 0;
        Rectangle<int> bounds;
        Point<float> editorPosition;
        Rectangle<float> clip;
        std::vector<TKQRenderNode> children;
        QVNArray<char> pixels;
        sk_sp<SkSurface> surface;
        int32_t cachedSize[2] { 0, 0 };
        float cachedAlpha = 1.0f;
        float cachedScale = 1.0f;
        int32_t stillFrames = 0;
        QVNChecked<Point<float>> pixelPosition;
        QVNChecked<Rectangle<float>> cachedClip;
        QVNChecked<Point<float>> subpixelOffset;
        std::atomic<std::shared_ptr<PainterBase>> painter;
        std::weak_ptr<TKQTexture> texture;
        std::weak_ptr<TKQRenderTarget> renderTarget;
        std::mutex paletteMutex;
        std::atomic<std::shared_ptr<TKQColorPalette>> palette;
        std::shared_ptr<TKQLookAndFeel> lookAndFeel;

        // Times the painter ran (render thread), for tests and diagnostics.
        uint64_t repaintCount = 0;

    private:
        void updateLayer(TKQRenderContext& context);
        void repaintLayer(bool createdThisFrame);
        bool subtreeNeedsComposite() const;
    };

    TKQSkiaComponent();
    ~TKQSkiaComponent() override;

    // Message thread: publishes a painter and marks the layer for repaint.
    void setPainter(std::shared_ptr<PainterBase> newPainter);

    void visibilityChanged() override;
    void alphaChanged() override;
    void paint(Graphics&) override {}

    std::shared_ptr<Scaffold> scaffold;
};

// One visible Skia component as the render thread sees it for a frame: a value, built on the message
// thread and handed over whole.
struct TKQRenderNode
{
    TKQRenderNode() = default;
    // Builds the node of component and, recursively, of the Skia components inside it; the clip is the
    // component's visible part in its own coordinates.
    TKQRenderNode(TKQSkiaComponent& component, Point<float> clipOrigin, Point<float> clipSize);

    std::shared_ptr<TKQSkiaComponent::Scaffold> scaffold;
    float alpha = 1.0f;
    bool visible = false;
    // 1 focused, 2 a descendant is focused, else 0.
    int32_t focusState = 0;
    Rectangle<int> bounds;
    Point<float> editorPosition;
    Rectangle<float> clip;
    std::vector<TKQRenderNode> children;
};

// Message thread: appends the nodes of the visible Skia components under parent. A plain JUCE component
// between them gives no node: its Skia children are appended in its place, clipped by it. An invalid
// clip means the whole parent.
void collectRenderNodes(std::vector<TKQRenderNode>& out, Component& parent, QVNChecked<Rectangle<float>> clip);

// Message thread: makes nodes what collectRenderNodes would build for parent, reusing their storage (no
// allocation while the tree keeps its shape); true when anything in them changed.
bool refreshRenderNodes(std::vector<TKQRenderNode>& nodes, Component& parent, QVNChecked<Rectangle<float>> clip);
}
