// The render-thread passes over the Scaffolds: synchronise from the nodes, bring each layer up to date
// (size, render target, repaint, upload), composite (a render target again only where its layers changed).
#include "ui/render/TKQRenderContext.h"
#include "ui/render/TKQPixelArea.h"
#include "base/TKQRenderTiming.h"
#include "ui/render/TKQSkiaComponent.h"

#include <algorithm>
#include <cmath>
#include <cstring>

using namespace juce::gl;

namespace juce
{
void TKQSkiaComponent::Scaffold::syncFromNode(const TKQRenderNode& node)
{
    bool childrenChanged = node.children.size() != children.size();
    for (size_t i = 0; !childrenChanged && i < children.size(); ++i)
        childrenChanged = node.children[i].scaffold != children[i].scaffold;
    if (childrenChanged)
    {
        compositeDirty = true;
        // A layer that left the frame (scrolled out, hidden) gives its memory back until it shows again.
        for (const TKQRenderNode& earlier : children)
            if (std::none_of(node.children.begin(), node.children.end(),
                             [&](const TKQRenderNode& now) { return now.scaffold == earlier.scaffold; }))
                earlier.scaffold->releaseLayer();
    }
    alpha = node.alpha;
    visible = node.visible;
    // Painters draw the focus look from this copy. The component marks its layer when its focus changes,
    // but a frame still on the earlier description may take that mark first: the change itself repaints.
    if (focusState != node.focusState)
        markPaintDirty();
    focusState = node.focusState;
    bounds = node.bounds;
    editorPosition = node.editorPosition;
    clip = node.clip;
    children = node.children;
    for (const TKQRenderNode& child : node.children)
        child.scaffold->syncFromNode(child);
}

void TKQSkiaComponent::Scaffold::releaseLayer()
{
    for (const TKQRenderNode& child : children)
        child.scaffold->releaseLayer();
    if (auto tex = texture.lock())
        tex->markForRelease();
    if (auto target = renderTarget.lock())
        target->markForRelease();
    texture.reset();
    renderTarget.reset();
    surface.reset();
    pixels.freeArray();
    savedPixels.freeArray();
    keptParts.forget();
    cachedSize[0] = cachedSize[1] = 0;
    paintedBy = nullptr;
    compositeDirty = true;
    markPaintDirty();
}

void TKQSkiaComponent::Scaffold::renderTree(TKQRenderContext* context)
{
    if (context == nullptr)
        return;
    updateLayer(*context);
    for (const TKQRenderNode& child : children)
        child.scaffold->renderTree(context);
}

void TKQSkiaComponent::Scaffold::updateLayer(TKQRenderContext& context)
{
    std::shared_ptr<TKQTexture> tex = texture.lock();
    std::shared_ptr<TKQRenderTarget> target = renderTarget.lock();
    const float scale = context.displayScale * context.uiScale;
    const LayerFit fit = fitLayerToClip(context, scale, tex, target);
    if (fit == LayerFit::nothingToDraw)
        return;
    // A layer made this frame without a target always decides, so a forced target exists from the first frame.
    if ((fit == LayerFit::created && !target) || alpha != cachedAlpha)
        chooseRenderTarget(context, *tex, target);
    if (!surface || surface->getCanvas() == nullptr)
        return;
    paintOrMoveLayer(context, scale, fit == LayerFit::created, *tex, target.get());
    if (target && target->texture)
        target->texture->alpha = cachedAlpha;
}

TKQSkiaComponent::Scaffold::LayerFit TKQSkiaComponent::Scaffold::fitLayerToClip(
    TKQRenderContext& context, float scale, std::shared_ptr<TKQTexture>& tex, std::shared_ptr<TKQRenderTarget>& target)
{
    // The layer holds the pixels of the component's visible part only: a component far larger than the
    // window (a long scrolled list) costs what the window shows of it.
    // One pixel more than the size leaves room for the sub-pixel offset.
    const int32_t tw = clip.isEmpty() ? 0 : int32_t(std::ceil(clip.getWidth() * scale + 1));
    const int32_t th = clip.isEmpty() ? 0 : int32_t(std::ceil(clip.getHeight() * scale + 1));
    // A new layer for a new size or scale, or when the texture was lost with its context.
    if (tex && tw == cachedSize[0] && th == cachedSize[1] && scale == cachedScale)
        return LayerFit::kept;

    compositeDirty = true;
    cachedSize[0] = tw;
    cachedSize[1] = th;
    cachedScale = scale;
    markPaintDirty();
    if (tw == 0 || th == 0)
    {
        surface.reset();
        if (tex)
            tex->markForRelease();
        if (target)
            target->markForRelease();
        texture.reset();
        renderTarget.reset();
        return LayerFit::nothingToDraw;
    }
    if (tex)
        tex->markForRelease();
    // Within the largest texture the context allows: past it the layer keeps its top left part.
    tex = std::make_shared<TKQTexture>(tw, th);
    texture = tex;
    context.addObject(tex);
    if (target)
    {
        target->size[0] = float(tex->width);
        target->size[1] = float(tex->height);
        target->allocateTexture();
    }
    // Aligned to the vector backend; a failed allocation throws std::bad_alloc out of the frame.
    pixels.allocateArray(uint32_t(tex->width) * uint32_t(tex->height) * 4);
    surface = SkSurface::MakeRasterDirect(
        SkImageInfo::Make(tex->width, tex->height, kRGBA_8888_SkColorType, kPremul_SkAlphaType), pixels.data(),
        size_t(tex->width) * 4);
    if (!surface || surface->getCanvas() == nullptr)
        return LayerFit::nothingToDraw;
    return LayerFit::created;
}

void TKQSkiaComponent::Scaffold::chooseRenderTarget(TKQRenderContext& context, const TKQTexture& tex,
                                                    std::shared_ptr<TKQRenderTarget>& target)
{
    compositeDirty = true;
    cachedAlpha = alpha;
    if (alpha < 1.0f || forceRenderTarget)
    {
        if (!target)
        {
            target = TKQRenderTarget::createOwned(tex.offset[0], tex.offset[1], float(tex.width), float(tex.height));
            target->allocateTexture();
            renderTarget = target;
            context.addObject(target);
        }
    }
    else if (target)
    {
        target->markForRelease();
        renderTarget.reset();
        target.reset();
    }
}

void TKQSkiaComponent::Scaffold::paintOrMoveLayer(const TKQRenderContext& context, float scale, bool created,
                                                  TKQTexture& tex, TKQRenderTarget* target)
{
    const bool wasDirty = paintDirty.exchange(false);
    const bool clipChanged = !cachedClip.isValid() || cachedClip.value() != clip;
    if (clipChanged)
        cachedClip = clip;
    // The UI scale is already in the editor coordinates; the layer starts at the visible part.
    const Point<float> p = editorPosition * context.displayScale + clip.getPosition() * scale;
    const bool moved = !pixelPosition.isValid() || pixelPosition.value() != p;
    if (moved)
        pixelPosition = p;
    if (wasDirty || clipChanged)
        repaintLayer(created || clipChanged);
    else if (moved)
        showMovedLayer(p, tex, target);
    else if (stillFrames > 0)
    {
        if (stillFrames < 3)
            ++stillFrames;
        else
            repaintLayer(true);
    }
}

void TKQSkiaComponent::Scaffold::showMovedLayer(Point<float> position, TKQTexture& tex, TKQRenderTarget* target)
{
    // Shown at once at the whole-pixel position that keeps the old sub-pixel phase, painted again after three
    // still frames.
    compositeDirty = true;
    const Point<float> q = position - (subpixelOffset.isValid() ? subpixelOffset.value() : Point<float>());
    tex.offset[0] = q.x;
    tex.offset[1] = q.y;
    if (target != nullptr)
    {
        target->origin[0] = q.x;
        target->origin[1] = q.y;
        if (target->texture)
        {
            target->texture->offset[0] = q.x;
            target->texture->offset[1] = q.y;
        }
    }
    stillFrames = 1;
}

void TKQSkiaComponent::Scaffold::repaintLayer(bool wholeLayer)
{
    ++repaintCount;
    const Point<float> position = pixelPosition.value();
    const Point<float> whole(std::trunc(position.x), std::trunc(position.y));
    const Point<float> fraction = position - whole;
    SkCanvas* canvas = surface->getCanvas();
    const auto current = painter.load();
    const std::optional<SkIRect> changed = current ? changedPixels(*current, wholeLayer, fraction) : std::nullopt;
    const bool partial = changed.has_value();
    // Whole: every pixel; partial: only the changed ones (none when nothing changed).
    const SkIRect area = changed.value_or(SkIRect::MakeWH(surface->width(), surface->height()));
    if (!partial)
    {
        subpixelOffset = fraction;
        canvas->resetMatrix();
        canvas->translate(fraction.x, fraction.y);
        canvas->scale(cachedScale, cachedScale);
        canvas->translate(-cachedClip.value().getX(), -cachedClip.value().getY());
    }
    stillFrames = 0;
    paintedBy = current.get();
    paintedFocusState = focusState;

    if (partial)
        ++partialRepaintCount;
    else
        keptParts.forget();
    const size_t rowBytes = size_t(surface->width()) * 4;
    const std::optional<uint64_t> content = partial && !area.isEmpty() ? current->changedAreaContent() : std::nullopt;
    if (content && keptParts.restore(*content, area, pixels.data(), rowBytes))
    {
        ++keptPartCount;
        current->paintKept();
    }
    else
    {
        paintArea(current.get(), partial, area);
        if (content)
            keptParts.store(*content, area, pixels.data(), rowBytes);
    }

    const auto tex = texture.lock();
    if (!area.isEmpty())
    {
        tex->uploadArea(pixels.data(), area.fLeft, area.fTop, area.width(), area.height());
        compositeDirty = true;
    }
    tex->offset[0] = whole.x;
    tex->offset[1] = whole.y;
    if (const auto target = renderTarget.lock())
    {
        target->origin[0] = whole.x;
        target->origin[1] = whole.y;
        if (target->texture)
        {
            target->texture->offset[0] = whole.x;
            target->texture->offset[1] = whole.y;
        }
    }
}

void TKQSkiaComponent::Scaffold::paintArea(PainterBase* current, bool partial, const SkIRect& area)
{
    SkCanvas* canvas = surface->getCanvas();
    // Cairo's anti-aliasing differs from a whole paint in the pixels along a clip's edge: a part is drawn
    // under a clip a few pixels larger, and the pixels of that margin are put back as they were.
    const SkIRect drawn = outsetWithin(area, 2, SkISize::Make(surface->width(), surface->height()));
    const bool keepsMargin = partial && !area.isEmpty();
    if (keepsMargin)
        saveMargin(drawn);
    canvas->save();
    if (partial)
        clipToPixels(canvas, area.isEmpty() ? area : drawn);
    canvas->clear(SK_ColorTRANSPARENT);
    const Rectangle<float> c = cachedClip.value();
    canvas->clipRect(SkRect::MakeLTRB(c.getX(), c.getY(), c.getRight(), c.getBottom()), SkClipOp::kIntersect, true);
    if (current)
        current->paint(canvas);
    surface->flush();
    canvas->restore();
    if (keepsMargin)
        restoreMargin(drawn, area);
}

void TKQSkiaComponent::Scaffold::saveMargin(const SkIRect& drawn)
{
    const size_t layerBytes = size_t(surface->width()) * size_t(surface->height()) * 4;
    if (savedPixels.size() < layerBytes)
        savedPixels.allocateArray(uint32_t(layerBytes));
    const size_t rowBytes = size_t(surface->width()) * 4, bytes = size_t(drawn.width()) * 4;
    for (int32_t y = drawn.fTop; y < drawn.fBottom; ++y)
    {
        const size_t at = size_t(y) * rowBytes + size_t(drawn.fLeft) * 4;
        std::memcpy(savedPixels.data() + at, pixels.data() + at, bytes);
    }
}

void TKQSkiaComponent::Scaffold::restoreMargin(const SkIRect& drawn, const SkIRect& kept)
{
    const size_t rowBytes = size_t(surface->width()) * 4;
    const auto copy = [&](int32_t y, int32_t left, int32_t right) {
        const size_t at = size_t(y) * rowBytes + size_t(left) * 4;
        if (right > left)
            std::memcpy(pixels.data() + at, savedPixels.data() + at, size_t(right - left) * 4);
    };
    for (int32_t y = drawn.fTop; y < drawn.fBottom; ++y)
    {
        if (y < kept.fTop || y >= kept.fBottom)
            copy(y, drawn.fLeft, drawn.fRight);
        else
        {
            copy(y, drawn.fLeft, kept.fLeft);
            copy(y, kept.fRight, drawn.fRight);
        }
    }
}

std::optional<SkIRect> TKQSkiaComponent::Scaffold::changedPixels(PainterBase& current, bool wholeLayer,
                                                                 Point<float> fraction)
{
    if (wholeLayer || &current != paintedBy || focusState != paintedFocusState || !subpixelOffset.isValid()
        || subpixelOffset.value() != fraction)
        return std::nullopt;
    const std::optional<SkRect> area = current.takeChangedArea();
    if (!area)
        return std::nullopt;
    return pixelsUnder(*surface->getCanvas(), *area, 1, SkISize::Make(surface->width(), surface->height()));
}

bool TKQSkiaComponent::Scaffold::subtreeNeedsComposite() const
{
    if (compositeDirty)
        return true;
    for (const TKQRenderNode& child : children)
        if (child.scaffold->subtreeNeedsComposite())
            return true;
    return false;
}

namespace
{
Rectangle<float> areaOf(const TKQTexture* tex)
{
    return tex != nullptr ? Rectangle<float>(tex->offset[0], tex->offset[1], tex->drawWidth, tex->drawHeight)
                          : Rectangle<float>();
}
}

Rectangle<float> TKQSkiaComponent::Scaffold::drawnArea() const
{
    const auto target = renderTarget.lock();
    return areaOf(target ? target->texture.get() : texture.lock().get());
}

// Adds where the changed layers below this one were and are now. A layer draws only inside its parent
// (its clip), so the area of a parent whose children changed covers the layers it lost. A render target
// below counts whole: it composites its own changes.
void TKQSkiaComponent::Scaffold::addChangedArea(Rectangle<float>& area) const
{
    for (const TKQRenderNode& child : children)
    {
        const Scaffold& layer = *child.scaffold;
        const bool grouped = layer.renderTarget.lock() != nullptr;
        if (grouped ? layer.subtreeNeedsComposite() : layer.compositeDirty)
            area = area.getUnion(layer.lastDrawnArea).getUnion(layer.drawnArea());
        if (!grouped)
            layer.addChangedArea(area);
    }
}

std::optional<TKQSkiaComponent::Scaffold::CompositeArea>
TKQSkiaComponent::Scaffold::changedArea(const TKQRenderTarget& target) const
{
    if (compositeDirty)
        return std::nullopt;
    Rectangle<float> changed;
    addChangedArea(changed);
    // The whole pixels of the target whose centres the changed layers' quads may cover.
    const float left = std::floor(changed.getX() - target.origin[0]);
    const float top = std::floor(changed.getY() - target.origin[1]);
    const float right = std::ceil(changed.getRight() - target.origin[0]);
    const float bottom = std::ceil(changed.getBottom() - target.origin[1]);
    return CompositeArea { int32_t(left), int32_t(target.size[1] - bottom), int32_t(right - left), int32_t(bottom - top),
                           Rectangle<float>::leftTopRightBottom(target.origin[0] + left, target.origin[1] + top,
                                                                target.origin[0] + right, target.origin[1] + bottom) };
}

void TKQSkiaComponent::Scaffold::limitDrawing(const CompositeArea* area)
{
    TKQRenderTiming::Scope timing(TKQRenderTiming::driver);
    if (area == nullptr)
    {
        glDisable(GL_SCISSOR_TEST);
        return;
    }
    glEnable(GL_SCISSOR_TEST);
    glScissor(area->x, area->y, area->width, area->height);
}

void TKQSkiaComponent::Scaffold::compositeTree(TKQRenderContext* context)
{
    if (context != nullptr)
        composite(*context, nullptr);
}

void renderFrame(const std::vector<TKQRenderNode>& nodes, TKQRenderContext& context)
{
    glEnable(GL_BLEND);
    glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    for (const TKQRenderNode& node : nodes)
        node.scaffold->syncFromNode(node);
    for (const TKQRenderNode& node : nodes)
        node.scaffold->renderTree(&context);
    for (const TKQRenderNode& node : nodes)
        node.scaffold->compositeTree(&context);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
}

// area: the part of the enclosing render target being composited again (nothing: all of it, or the
// window). Layers wholly outside it are not drawn; the scissor box keeps the rest inside it.
void TKQSkiaComponent::Scaffold::composite(TKQRenderContext& context, const CompositeArea* area)
{
    const auto tex = texture.lock();
    const Rectangle<float> drawn = drawnArea();
    const bool shown = area == nullptr || drawn.intersects(area->window);
    lastDrawnArea = drawn;
    if (const auto target = renderTarget.lock())
    {
        if (subtreeNeedsComposite())
        {
            const std::optional<CompositeArea> changed = changedArea(*target);
            const CompositeArea* own = changed ? &*changed : nullptr;
            // The scissor test is on only while a part is composited; outside that it stays as it was.
            const bool limits = own != nullptr || area != nullptr;
            context.pushRenderTarget(target.get());
            if (limits)
                limitDrawing(own);
            {
                TKQRenderTiming::Scope timing(TKQRenderTiming::driver);
                glClearColor(0, 0, 0, 0);
                glClear(GL_COLOR_BUFFER_BIT);
            }
            if (tex && (own == nullptr || areaOf(tex.get()).intersects(own->window)))
                context.quad->drawTexture(*tex);
            compositeDirty = false;
            for (const TKQRenderNode& child : children)
                child.scaffold->composite(context, own);
            context.popRenderTarget();
            if (limits)
                limitDrawing(area);
        }
        // The whole subtree blends with the component's alpha as one group.
        if (target->texture && shown)
            context.quad->drawTexture(*target->texture);
        return;
    }
    if (tex && shown)
        context.quad->drawTexture(*tex);
    compositeDirty = false;
    for (const TKQRenderNode& child : children)
        child.scaffold->composite(context, area);
}
}
