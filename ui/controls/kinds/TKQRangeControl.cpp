/*
 * Joins two sliders into one range control and keeps their drawing, input and focus in step.
 * Handle movements and presses just raise needsUpdate; updateAnimations takes that flag, updates
 * both sliders, works out the band from the thumb positions and publishes it through the painter's
 * mover. The painter draws from the data it acquires there, and the focus ring is fitted to the
 * same band. Arrow keys and key releases that reach this control are passed to both sliders, as
 * are mouse events on its own area.
 */
#include "ui/controls/kinds/TKQRangeControl.h"

#include "product/ProductParamDefinitions.h"
#include "ui/controls/parameter/TKQControlColours.h"
#include "ui/controls/input/keys.h"
#include "ui/drawing/TKDrawingJSON.h"
#include "ui/sk/SkPaint.h"

#include <algorithm>
#include <cmath>
#include <set>
#include <string>

namespace
{
constexpr float ringGap = 2.5f;

// A missing, disabled or focus-refusing handle gives null in each case, which lets
// getAllComponents leave it out with a single test.
juce::Component* offeredIfFocusable(juce::Component* c)
{
    return c != nullptr && c->getWantsKeyboardFocus() && c->isEnabled() ? c : nullptr;
}

// The member of a JSON object, or null.
const nlohmann::json& memberOf(const nlohmann::json& object, const std::string& key)
{
    // Static, so the returned reference stays valid after the call. A lookup in this null value
    // gives null again, so calls can be nested without checks between them. A found member refers
    // into the object, which must outlive its use.
    static const nlohmann::json none;
    if (!object.is_object())
        return none;
    const auto found = object.find(key);
    return found == object.end() ? none : *found;
}

SkColor4f colour4f(juce::Colour c)
{
    return { c.getFloatRed(), c.getFloatGreen(), c.getFloatBlue(), c.getFloatAlpha() };
}
} // namespace

// Painter.

TKQRangeControl::Painter::Painter(const TKParamSpec* definitionToUse) : definition(definitionToUse) {}

void TKQRangeControl::Painter::paint(SkCanvas* canvas)
{
    const Data* data = mover.acquire();
    if (data == nullptr)
        return;

    // The first parameter's backdrop and name, in no language and the default theme.
    if (!drawingsLoaded)
    {
        // Set before the lookup, so it runs once even when there is no document; the layers are
        // then built from null values.
        drawingsLoaded = true;
        const std::shared_ptr<const nlohmann::json> document = TKDrawingJSON::getShared()->document();
        static const nlohmann::json none;
        const nlohmann::json& root = document ? *document : none;
        const std::string index = std::to_string(definition->index);
        const std::set<int> noParameters;
        backgroundLayer = TKDrawingLayer(memberOf(memberOf(root, "param-bgs"), index), "default", noParameters);
        labelLayer = TKDrawingLayer(memberOf(memberOf(memberOf(root, "param-labels"), index), "none"), "default",
                                    noParameters);
    }
    backgroundLayer.draw(canvas);
    labelLayer.draw(canvas);

    const juce::Colour base(data->colour);
    SkPaint band;
    band.setAntiAlias(false);
    // The cast picks the 0..255 overload of withAlpha; a plain int would be ambiguous between that
    // and the float one. The alpha is set after the overlay, so it applies to the mixed colour,
    // here about 25%.
    band.setColor4f(colour4f(base.overlaidWith(juce::Colour(0x80ffffffu)).withAlpha(static_cast<uint8_t>(0x40))));
    canvas->drawRect(data->band, band);

    const SkRect& b = data->band;
    SkPaint edges;
    edges.setAntiAlias(true);
    edges.setStyle(SkPaint::kStroke_Style);
    // Width 0 is a Skia hairline, one device pixel wide at any scale.
    edges.setStrokeWidth(0.0f);
    edges.setColor4f(colour4f(base.overlaidWith(juce::Colour(0x40ffffffu)).withAlpha(static_cast<uint8_t>(0x59))));
    const SkPoint top[] = { { b.fLeft, b.fTop }, { b.fRight, b.fTop } };
    const SkPoint bottom[] = { { b.fLeft, b.fBottom }, { b.fRight, b.fBottom } };
    // Two points in polygon mode make one open segment. Only the top and bottom edges are drawn,
    // since the stems run along the sides.
    canvas->drawPoints(SkCanvas::kPolygon_PointMode, 2, top, edges);
    canvas->drawPoints(SkCanvas::kPolygon_PointMode, 2, bottom, edges);

    SkPaint stems;
    stems.setAntiAlias(true);
    stems.setStyle(SkPaint::kStroke_Style);
    stems.setStrokeWidth(2.0f);
    // Here the alpha belongs to the grey being laid over, not to the result, so an opaque base
    // gives opaque stems.
    stems.setColor4f(colour4f(base.overlaidWith(juce::Colour(0xff808080u).withAlpha(static_cast<uint8_t>(0x59)))));
    // Each stem starts half a point beyond the edge farther from its thumb, so it covers the whole
    // side of the band on its way there.
    canvas->drawLine(b.fLeft, b.fBottom + 0.5f, data->firstCentre.fX, data->firstCentre.fY, stems);
    canvas->drawLine(b.fRight, b.fTop - 0.5f, data->secondCentre.fX, data->secondCentre.fY, stems);
}

// Traverser.

juce::Component* TKQRangeControl::TKQKeyboardFocusTraverser::offered(juce::Component* c) { return offeredIfFocusable(c); }

std::vector<juce::Component*> TKQRangeControl::TKQKeyboardFocusTraverser::getAllComponents(juce::Component*)
{
    std::vector<juce::Component*> all;
    for (juce::Component* c : { first, second })
        if (offered(c) != nullptr)
            all.push_back(c);
    return all;
}

// Range control.

TKQRangeControl::TKQRangeControl(juce::TKQAudioParameter* firstParameter, uint32_t firstIndex,
                                 juce::TKQAudioParameter* secondParameter, uint32_t secondIndex)
    : TKQRangeControl(firstParameter, firstIndex, paramDefinitions.at(firstIndex), secondParameter, secondIndex,
                      paramDefinitions.at(secondIndex))
{
}

TKQRangeControl::TKQRangeControl(juce::TKQAudioParameter* firstParameter, uint32_t firstIndex,
                                 const TKParamSpec& firstDefinition, juce::TKQAudioParameter* secondParameter,
                                 uint32_t secondIndex, const TKParamSpec& secondDefinition)
{
    focusRingData = std::make_shared<juce::TKQFocusRing::Data>();
    focusRingData->index = static_cast<int32_t>(firstIndex);

    firstSlider = std::make_shared<TKQSlider>(firstParameter, firstIndex, TKQSlider::firstHandle,
                                              static_cast<float>(firstDefinition.sliderLength), firstDefinition);
    secondSlider = std::make_shared<TKQSlider>(secondParameter, secondIndex, TKQSlider::secondHandle,
                                               static_cast<float>(secondDefinition.sliderLength), secondDefinition);
    // The key handler belongs to the whole control, so the first slider's option decides for both
    // handles.
    setIgnoreAutoRepeat(firstSlider->getOptions().ignoreKeyAutoRepeat);
    focusRingData->dashOff = ringGap;
    addKeyListener(this);
    addAndMakeVisible(*firstSlider);
    addAndMakeVisible(*secondSlider);

    for (TKQSlider* slider : { firstSlider.get(), secondSlider.get() })
        slider->thumbMoved.connect(&TKQRangeControl::onHandleMoved, this);
    for (TKQSlider* slider : { firstSlider.get(), secondSlider.get() })
        slider->enablementChangedSignal.connect(&TKQRangeControl::updateClickInterception, this);
    // The signals report later changes only, so the starting state has to be applied by hand.
    updateClickInterception();

    // The sliders listen to this control, so a press between the handles reaches both of them.
    // With false, events on child components are not passed on, so a handle does not hear its
    // sibling's presses through this control.
    addMouseListener(firstSlider.get(), false);
    addMouseListener(secondSlider.get(), false);
    setWantsKeyboardFocus(true);

    painter = std::make_shared<Painter>(&firstSlider->getDefinition());
    // The default data, with an empty band, is published before the painter is attached; the
    // forced update below replaces it with computed positions.
    painter->mover.publish();
    setPainter(painter);
    updateAnimations(true);
}

// The sliders are shared and may outlive this control through getFirstSlider() or
// getSecondSlider(). They are detached here, while both members still exist.
TKQRangeControl::~TKQRangeControl()
{
    removeKeyListener(this);
    removeMouseListener(firstSlider.get());
    removeMouseListener(secondSlider.get());
    removeAllChildren();
}

// Does no layout itself, so several movements between two updates cost a single one.
void TKQRangeControl::onHandleMoved() { needsUpdate.store(true); }

void TKQRangeControl::updateClickInterception()
{
    // A press on this control goes to both sliders, so both must be enabled. If either is not, the
    // second argument also keeps clicks from the children, including the handle that is still
    // enabled.
    const bool both = firstSlider->isEnabled() && secondSlider->isEnabled();
    setInterceptsMouseClicks(both, both);
}

void TKQRangeControl::resized()
{
    const TKQSlider::Rect& travel = firstSlider->getGeometry().travel;
    const float y0 = travel.y + travel.h * 0.5f;
    // Splits the area at the middle of the first slider's travel. With travel.y = 20, travel.h =
    // 11 and a height of 50, y0 is 25.5: the first slider takes 0 to 25, and the second starts at
    // 25 with a height of 24. The lower bound of 0 covers a control smaller than its travel.
    const int split = static_cast<int>(y0);
    firstSlider->setBounds(0, 0, getWidth(), std::max(0, split));
    secondSlider->setBounds(0, split, getWidth(), std::max(0, static_cast<int>(static_cast<float>(getHeight()) - y0)));
}

void TKQRangeControl::mouseDown(const juce::MouseEvent& event)
{
    if (TKQKeys::isPopupMenuClick(event.mods))
    {
        if (auto* parent = getParentComponent())
            parent->mouseDown(event);
        return;
    }
    // The exchange raises the flag only when the state changes, so a further press while one is
    // held asks for no update.
    if (!pressed.exchange(true))
        needsUpdate.store(true);
}

void TKQRangeControl::mouseUp(const juce::MouseEvent&)
{
    // A release without a recorded press, as after a popup click, asks for no update.
    if (pressed.exchange(false))
        needsUpdate.store(true);
}

bool TKQRangeControl::updateAnimations(bool force)
{
    // Taken before the work starts, so a movement reported during the update stays flagged for the
    // next call.
    const bool taken = needsUpdate.exchange(false);
    // While this control itself has the focus, each call is a full update of both sliders.
    force = force || hasKeyboardFocus(false);
    const bool firstMoved = firstSlider->updateAnimations(force);
    // Both results are stored before they are combined; calling inside the || chain could skip the
    // second slider.
    const bool secondMoved = secondSlider->updateAnimations(force);
    const bool update = force || firstMoved || secondMoved || taken;

    if (update)
    {
        // The thumbs' screen centres, brought into this component.
        const juce::Point<float> a = getLocalPoint(nullptr, firstSlider->getThumbScreenCentre());
        const juce::Point<float> b = getLocalPoint(nullptr, secondSlider->getThumbScreenCentre());
        const TKQSlider::Geometry& geometry = firstSlider->getGeometry();
        const float g = geometry.labelGap;
        // Centres the band on the line where resized() splits the handles. With travel.y = 20,
        // travel.h = 10 and a gap of 4, the band runs from 23 to 27.
        const float m = geometry.travel.y + geometry.travel.h * 0.5f - g * 0.5f;

        Painter::Data& data = painter->mover.data;
        data.firstCentre = { a.x, a.y };
        data.secondCentre = { b.x, b.y };
        data.band = SkRect::MakeLTRB(a.x, m, b.x, m + g);
        const int32_t theme = firstSlider->getPainter()->pending().theme;
        data.colour = themeColour(firstSlider->getDefinition(), theme);
        painter->mover.publish();

        juce::TKQFocusRing::Data& ring = *focusRingData;
        // Thumbs that meet or cross leave no positive width for a ring, so it is hidden until they
        // part.
        if (b.x > a.x)
        {
            ring.red = static_cast<float>((data.colour >> 16) & 0xff) / 255.0f;
            ring.green = static_cast<float>((data.colour >> 8) & 0xff) / 255.0f;
            ring.blue = static_cast<float>(data.colour & 0xff) / 255.0f;
            ring.alpha = 1.0f;
            ring.x = a.x;
            ring.y = ring.shape != 0 && ring.shape != 2 ? m - 1.0f : m;
            ring.width = b.x - a.x;
            ring.height = g;
            ring.cornerRadius = 0.0f;
            ring.visible = true;
        }
        else
            ring.visible = false;
    }
    // Runs on each call, even without an update. A dimLevel of 0.5 gives an alpha of 0.7, and 1
    // gives 0.4.
    setAlpha(1.0f - 0.6f * firstSlider->getPainter()->pending().dimLevel);
    if (update)
        scaffold->markPaintDirty();
    return update;
}

// Keys and focus.

void TKQRangeControl::handFocusToEditor()
{
    auto* editor = findParentComponentOfClass<juce::AudioProcessorEditor>();
    if (editor == nullptr)
        return;
    // If the editor cannot take the focus, whichever component holds it gives it up, which need
    // not be this control.
    if (editor->getWantsKeyboardFocus() && editor->isEnabled())
        editor->grabKeyboardFocus();
    else if (auto* focused = juce::Component::getCurrentlyFocusedComponent())
        focused->giveAwayKeyboardFocus();
}

bool TKQRangeControl::keyDown(const KeyRecord& record)
{
    const TKQKeys::Key key = TKQKeys::keyFor(record.key);
    if (key == TKQKeys::Key::escape)
    {
        handFocusToEditor();
        return true;
    }
    if (TKQKeys::isArrow(key))
    {
        // Both handles get the same arrow key, so the range moves as a pair. The key counts as
        // handled whatever the sliders do with it.
        firstSlider->handleArrowKey(record);
        secondSlider->handleArrowKey(record);
        return true;
    }
    if (key == TKQKeys::Key::tab)
    {
        // Only Shift on its own goes backwards; Tab with Shift and another modifier goes forwards.
        // While this control has the focus, its own traverser answers: forwards is the second
        // handle, backwards the first.
        moveKeyboardFocusToSibling(!TKQKeys::isShiftAlone(record.key.getModifiers()));
        return true;
    }
    if (record.key.getTextCharacter() == TKQKeys::backquote)
    {
        moveKeyboardFocusToSibling(false);
        return true;
    }
    return false;
}

bool TKQRangeControl::keyUp(const KeyRecord& record)
{
    const bool first = firstSlider->keyUp(record);
    // Called before the results are combined, so the second slider gets its release even when the
    // first has handled it.
    const bool second = secondSlider->keyUp(record);
    return first || second;
}

void TKQRangeControl::focusGained(FocusChangeType cause)
{
    // Focus that came from a direct grab is passed to the editor; focus from a click or the Tab
    // key stays here.
    if (cause == focusChangedDirectly)
        handFocusToEditor();
}

void TKQRangeControl::focusLost(FocusChangeType)
{
    // The releases of keys still held may go to the newly focused component, so they are let go
    // here. The flag then asks for one more update, since losing the focus ends the forced ones.
    releaseAllKeys();
    needsUpdate.store(true);
}

std::unique_ptr<juce::ComponentTraverser> TKQRangeControl::createKeyboardFocusTraverser()
{
    // The handle order applies only while the control itself has the focus. Otherwise the parent's
    // order is used, so Tab can move on past this control, and without a parent the JUCE default.
    if (hasKeyboardFocus(false))
        return std::make_unique<TKQKeyboardFocusTraverser>(firstSlider.get(), secondSlider.get());
    if (auto* parent = getParentComponent())
        return parent->createKeyboardFocusTraverser();
    return juce::Component::createKeyboardFocusTraverser();
}
