/*
 * Exercises the viewer that shows one form at a time over a half-transparent backdrop: where
 * Escape goes, how content and close button are placed, how long a replaced form lives, and what
 * is painted. showContent takes the form with its settings, whose closable flag decides both the
 * button's visibility and whether Escape emits closeRequested or is passed to the form. Replaced
 * content is released only in the viewer's asynchronous update, which the test runs by hand. The
 * painting tests call the painters directly on a raster, so they set the scaffold bounds
 * themselves.
 */
#include "ui/editor/forms/TKQGenericForm.h"
#include "ui/editor/forms/TKQModalViewer.h"

#include "ui/sk/PixelCheck.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{
class ModalViewer : public ::testing::Test
{
protected:
    juce::ScopedJuceInitialiser_GUI messageThread;
};

// A form that records the keys it was given.
class KeyRecordingForm : public TKQGenericForm
{
public:
    // Accepts every key, so a true result from the viewer does not tell who handled it; lastKey
    // does.
    bool keyPressed(const juce::KeyPress& key) override
    {
        lastKey = key.getKeyCode();
        return true;
    }
    int lastKey = 0;
};

const juce::KeyPress escape(juce::KeyPress::escapeKey);

struct CloseCounter : TKQSignals::Trackable
{
    void closeRequested() { ++count; }
    int count = 0;
};

// A button handler that puts a new form into the viewer, and notes whether the old form was still alive.
struct ReplacingHandler : TKQSignals::Trackable
{
    void clicked(unsigned int, unsigned int)
    {
        viewer->showContent(std::make_shared<TKQGenericForm>(), {});
        // Read while the old form's button is still emitting, the moment at which destroying the
        // form would pull the signal from under its own call.
        aliveAfterReplacing = !watched.expired();
    }
    TKQModalViewer* viewer = nullptr;
    // A weak pointer, since a shared one would itself keep the form alive and make the check
    // meaningless.
    std::weak_ptr<juce::Component> watched;
    bool aliveAfterReplacing = false;
};

// The scaffold gets the size only, with its origin at 0, 0; the position comes from the
// translation in paintAt.
void placeAt(juce::TKQSkiaComponent& component, juce::Rectangle<int> bounds)
{
    component.setBounds(bounds);
    component.scaffold->bounds = { 0, 0, bounds.getWidth(), bounds.getHeight() };
}

void paintAt(juce::TKQSkiaComponent& component, SkCanvas* canvas, juce::Rectangle<int> bounds)
{
    canvas->save();
    canvas->translate(static_cast<float>(bounds.getX()), static_cast<float>(bounds.getY()));
    component.scaffold->loadPainter()->paint(canvas);
    canvas->restore();
}
} // namespace

TEST_F(ModalViewer, EscapeClosesOnlyAClosableFormAndOtherwiseReachesTheForm)
{
    TKQModalViewer viewer;
    CloseCounter closeRequests;
    viewer.closeRequested.connect(&CloseCounter::closeRequested, &closeRequests);
    const auto form = std::make_shared<KeyRecordingForm>();

    viewer.showContent(form, { false, {} });
    EXPECT_FALSE(viewer.closeButton->isVisible());
    EXPECT_TRUE(viewer.keyPressed(escape));
    EXPECT_EQ(form->lastKey, juce::KeyPress::escapeKey);
    EXPECT_EQ(closeRequests.count, 0);

    // The same form is shown again, so the Escape recorded above has to be wiped before a zero can
    // prove that this one did not arrive.
    form->lastKey = 0;
    viewer.showContent(form, { true, {} });
    EXPECT_TRUE(viewer.closeButton->isVisible());
    EXPECT_TRUE(viewer.keyPressed(escape));
    EXPECT_EQ(closeRequests.count, 1);
    EXPECT_EQ(form->lastKey, 0);

    viewer.keyPressed(juce::KeyPress('a'));
    EXPECT_EQ(form->lastKey, 'a');
}

TEST_F(ModalViewer, ShownContentFillsTheViewerWithTheCloseButtonAfterIt)
{
    TKQModalViewer viewer;
    const auto form = std::make_shared<TKQGenericForm>();
    TKQModalViewer::ModalSettings settings { true, { { 0, 3 }, { 3, "uuid" } } };
    viewer.showContent(form, settings);

    EXPECT_TRUE(viewer.shown.load());
    EXPECT_TRUE(viewer.isVisible());
    EXPECT_EQ(viewer.getBounds(), juce::Rectangle<int>(0, 0, 453, 312));
    ASSERT_EQ(viewer.getNumChildComponents(), 2);
    EXPECT_EQ(viewer.getChildComponent(0), form.get());
    EXPECT_EQ(form->getBounds(), juce::Rectangle<int>(0, 0, 453, 312));
    EXPECT_EQ(viewer.getChildComponent(1), viewer.closeButton.get());
    // The button keeps 4 pixels from the top and right edges: 453 - 4 - 28 = 421.
    EXPECT_EQ(viewer.closeButton->getBounds(), juce::Rectangle<int>(421, 4, 28, 28));
    EXPECT_EQ(viewer.closeButton->getStoredTip(), "Dismiss");
    EXPECT_TRUE(viewer.settings == settings);
    // Equality covers the values as well as the flag: these settings differ only by the absent key
    // 3.
    EXPECT_FALSE(viewer.settings == (TKQModalViewer::ModalSettings { true, { { 0, 3 } } }));

    CloseCounter closeRequests;
    viewer.closeRequested.connect(&CloseCounter::closeRequested, &closeRequests);
    viewer.closeButton->clicked.emit(0, 0);
    EXPECT_EQ(closeRequests.count, 1);

    viewer.clearContent();
    EXPECT_EQ(viewer.getNumChildComponents(), 0);
    EXPECT_EQ(viewer.content, nullptr);
    EXPECT_FALSE(viewer.settings.closable);
}

// A form whose button handler replaces the form: the form must live until the handler returns, and go
// once the viewer's asynchronous update has run.
TEST_F(ModalViewer, ContentReplacedFromItsOwnHandlerSurvivesUntilTheHandlerReturns)
{
    TKQModalViewer viewer;
    ReplacingHandler handler;
    handler.viewer = &viewer;
    {
        // Both shared pointers end with this block and the form is moved into the viewer, so
        // nothing in the test keeps the form alive afterwards.
        auto form = std::make_shared<TKQGenericForm>();
        auto button = std::make_shared<TKQTextButton>(1, 1);
        form->setComponents({ button });
        button->clicked.connect(&ReplacingHandler::clicked, &handler);
        handler.watched = form;
        viewer.showContent(std::move(form), {});
    }
    auto* button = dynamic_cast<TKQTextButton*>(dynamic_cast<TKQGenericForm&>(*viewer.content).fields[0].get());
    ASSERT_NE(button, nullptr);
    button->clicked.emit(0, 1);

    EXPECT_TRUE(handler.aliveAfterReplacing);
    EXPECT_FALSE(handler.watched.expired());
    // Stands in for the message loop, which does not run here. The old form goes in this call and
    // its button with it, so the raw button pointer must not be used after it.
    viewer.handleUpdateNowIfNeeded();
    EXPECT_TRUE(handler.watched.expired());
}

TEST_F(ModalViewer, TheBackdropHoldsExactlyTheSurfaceColourAtHalfAlpha)
{
    TKQModalViewer viewer;
    placeAt(viewer, { 0, 0, 8, 8 });
    TestRaster layer(8, 8);
    // Opaque red shows whether the painter replaces pixels or blends over them. Blending at half
    // alpha would leave about 127 of red on top of the expected 0x26 x 128 / 255 = 19.
    layer.canvas()->clear(0xffff0000);
    viewer.painter->paint(layer.canvas());
    // 0.5 x 255 = 127.5 rounds to even: 128. Premultiplied 0x264864 at alpha 128.
    const uint8_t* pixel = layer.bytes(3, 3);
    EXPECT_EQ(pixel[3], 128);
    EXPECT_NEAR(pixel[2], 0x26 * 128 / 255, 1);
    EXPECT_NEAR(pixel[1], 0x48 * 128 / 255, 1);
    EXPECT_NEAR(pixel[0], 0x64 * 128 / 255, 1);

    // Alpha outside 0 to 1 is clamped: 1.5 gives the opaque colour, and -1 gives fully clear
    // pixels even over the opaque ones just painted.
    viewer.painter->backdropAlpha = 1.5f;
    viewer.painter->paint(layer.canvas());
    EXPECT_EQ(layer.at(0, 0), 0xff264864u);
    viewer.painter->backdropAlpha = -1.0f;
    viewer.painter->paint(layer.canvas());
    EXPECT_EQ(layer.at(7, 7), 0u);
}

// The viewer over a light panel: the backdrop layer, a form of two buttons, and the close cross.
TEST_F(ModalViewer, AFormOverTheBackdropWithTheCloseCross)
{
    TKQModalViewer viewer;
    auto form = std::make_shared<TKQGenericForm>();
    const TKQTextStyle style(TKQFontKind::textRegular, 0xffffffff, TKQTextAlign::centre, 0xff111111, 0, 13.0f);
    std::vector<std::shared_ptr<juce::Component>> fields;
    for (const char* label : { "Save", "Cancel" })
    {
        auto button = std::make_shared<TKQTextButton>(static_cast<unsigned int>(fields.size()), 1);
        button->setText(label, style, false);
        button->painterData().shape = TKQTextButton::RoundedRect;
        button->painterData().outline = true;
        button->publishData();
        button->scaffold->setColour(TKQTextButton::outlineOffColourId, 0x80ffffff);
        // Each button takes 8 + 26 = 34 in the column, so the offset is (312 - 68) x 0.38196602,
        // about 93, and the buttons start at y 101 and 135.
        placeAt(*button, { 0, 8, 120, 26 });
        fields.push_back(button);
    }
    form->setComponents(fields);
    viewer.showContent(form, { true, {} });
    viewer.scaffold->bounds = { 0, 0, 453, 312 };
    viewer.closeButton->scaffold->bounds = { 0, 0, 28, 28 };

    TestRaster raster(453, 312);
    SkCanvas* canvas = raster.canvas();
    canvas->clear(0xffe6e9ed);
    // The backdrop painter overwrites what it covers, so it needs a layer of its own; straight on
    // the canvas it would wipe out the light panel instead of tinting it.
    canvas->saveLayer(nullptr, nullptr);
    viewer.painter->paint(canvas);
    canvas->restore();
    // The form fills the viewer from 0, 0, so a field's place in the form is also its place on the
    // canvas. The close button comes last, to lie on top.
    for (const auto& field : fields)
        paintAt(dynamic_cast<juce::TKQSkiaComponent&>(*field), canvas, field->getBoundsInParent());
    paintAt(*viewer.closeButton, canvas, viewer.closeButton->getBounds());

    EXPECT_GOLDEN(raster, "modal_viewer_form");
}
