#pragma once

#include "ui/render/TKQAnimatedValue.h"
#include "ui/render/TKQColorPalette.h"
#include "ui/render/TKQLayerPartCache.h"
#include "ui/render/TKQLookAndFeel.h"
#include "ui/sk/SkCanvas.h"
#include "ui/sk/SkSurface.h"
#include "vector/QVNArray.h"
#include "vector/QVNChecked.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <optional>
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
        // Asked just before paint while the layer still holds this painter's last paint (same size,
        // scale, sub-pixel phase, clip and focus): the part of the layer (points) whose pixels may differ
        // from it, empty when none do, or nothing when the whole layer must be painted. paint then draws
        // under a clip to that part and only its pixels are uploaded.
        virtual std::optional<SkRect> takeChangedArea() { return std::nullopt; }
        // After a part from takeChangedArea: what that part shows this frame, when the same identity always
        // shows the same pixels there while the rest of the layer holds; nothing otherwise. A layer keeps
        // the part's pixels of a few identities and copies them back instead of asking for paint.
        virtual std::optional<uint64_t> changedAreaContent() const { return std::nullopt; }
        // Instead of paint, when the layer already shows what paint would draw this frame: moves on as if
        // it had painted (animations, what was last shown). Asked only after changedAreaContent gave one.
        virtual void paintKept() {}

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
        // The component's visible part (points): the layer's pixels and texture cover only this.
        Rectangle<float> clip;
        std::vector<TKQRenderNode> children;
        QVNArray<char> pixels;
        // The layer's pixels around a partial repaint, kept aside (allocated at the first one).
        QVNArray<char> savedPixels;
        TKQLayerPartCache keptParts;
        sk_sp<SkSurface> surface;
        // The texture size the visible part asked for (pixels; the texture may be smaller, see TKQTexture).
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
        // Who painted the layer last and with which focus: another painter or focus means a whole repaint.
        const PainterBase* paintedBy = nullptr;
        int32_t paintedFocusState = 0;
        std::mutex paletteMutex;
        std::atomic<std::shared_ptr<TKQColorPalette>> palette;
        std::shared_ptr<TKQLookAndFeel> lookAndFeel;

        // Times the layer was repainted (render thread), of those the times only a part of it was, and of
        // those the times that part was copied back from kept pixels instead of painted; for tests and
        // diagnostics.
        uint64_t repaintCount = 0;
        uint64_t partialRepaintCount = 0;
        uint64_t keptPartCount = 0;

    private:
        // Where a render target's composite draws: a scissor box in the target's pixels and the same
        // area in window pixels.
        struct CompositeArea
        {
            int32_t x, y;
            int32_t width, height;
            Rectangle<float> window;
        };

        // What fitting a layer to its component's visible part left.
        enum class LayerFit
        {
            kept,
            created,
            nothingToDraw,
        };

        // Render thread, a frame's steps for one layer: fit, render target, paint or move.
        void updateLayer(TKQRenderContext& context);
        // A new layer (texture, pixels, surface) for a new size or scale, or when the texture was lost with
        // its context; none while nothing of the component shows.
        LayerFit fitLayerToClip(TKQRenderContext& context, float scale, std::shared_ptr<TKQTexture>& tex,
                                std::shared_ptr<TKQRenderTarget>& target);
        // A render target while the layer is translucent or forced to have one, none otherwise.
        void chooseRenderTarget(TKQRenderContext& context, const TKQTexture& tex, std::shared_ptr<TKQRenderTarget>& target);
        // Paints the layer again when it is marked, its clip changed or it has rested three frames after a
        // move; else shows a moved layer at once at its new position.
        void paintOrMoveLayer(const TKQRenderContext& context, float scale, bool created, TKQTexture& tex,
                              TKQRenderTarget* target);
        void showMovedLayer(Point<float> position, TKQTexture& tex, TKQRenderTarget* target);
        // Drops the pixels and GPU objects of this layer and the layers below it; the next frame that
        // shows it makes and paints them again.
        void releaseLayer();
        // wholeLayer: the layer's pixels are new or no longer fit the painter's last paint.
        void repaintLayer(bool wholeLayer);
        // The pixels the painter says may have changed since its last paint, when the layer can keep the
        // rest: a pixel more on each side for anti-aliasing, within the layer.
        std::optional<SkIRect> changedPixels(PainterBase& current, bool wholeLayer, Point<float> fraction);
        // The pixels of drawn kept aside, and those outside kept put back, around a partial repaint.
        void saveMargin(const SkIRect& drawn);
        void restoreMargin(const SkIRect& drawn, const SkIRect& kept);
        // Clears and paints area (whole pixels), or the whole layer.
        void paintArea(PainterBase* current, bool partial, const SkIRect& area);
        bool subtreeNeedsComposite() const;
        void composite(TKQRenderContext& context, const CompositeArea* area);
        // The area this layer covers in what it is composited into, in window pixels.
        Rectangle<float> drawnArea() const;
        // The part of the render target to composite again, or nothing for all of it.
        std::optional<CompositeArea> changedArea(const TKQRenderTarget& target) const;
        void addChangedArea(Rectangle<float>& area) const;
        // Render thread: scissors drawing to the area, or lifts the scissor for nothing.
        static void limitDrawing(const CompositeArea* area);

        Rectangle<float> lastDrawnArea;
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

// Render thread: one frame of the layers of nodes (top-level nodes, in order) into the bound render target:
// every Scaffold takes its node, then brings its layers up to date, then composites them, blending
// premultiplied pixels. Leaves blending on with straight-alpha factors.
void renderFrame(const std::vector<TKQRenderNode>& nodes, TKQRenderContext& context);
}
