/*
 * Checks the content of the diagnostics popup: its size, the load figures it shows, its reaction
 * to a click and its drawing, first on content built directly and last on the item inside a
 * finished menu. The load figures live in shared usage objects that the tests change from outside,
 * and a paint brings the content's text runs up to date with them. A mean of -1 stands for a load
 * not measured yet. The menu test depends on order, because building the menu restarts the
 * measurement.
 */
#include "ui/editor/diagnostics/TKQDiagnosticTextCaches.h"

#include "ui/sk/PixelCheck.h"
#include "ui/render/TKQPopupMenuItems.h"

#include <gtest/gtest.h>

namespace
{
// The facts as finished texts. The four configuration entries come together, and with them the
// content gains its latency row.
TKQDiagnostic::Info instanceInfo(bool withConfiguration)
{
    TKQDiagnostic::Info info { { "architecture", "x86_64" }, { "version", "3.15.0" }, { "format", "Standalone" }, { "scale", "1.00" }, { "prefsTest", "Passed" } };
    if (withConfiguration)
        info.insert({ { "sampleRate", "48" }, { "bufferSize", "512" }, { "channels", "Stereo -> Stereo" }, { "latency", "0" } });
    return info;
}

std::shared_ptr<juce::TKQCPUUsage> usageWithMean(float mean)
{
    auto usage = std::make_shared<juce::TKQCPUUsage>();
    usage->mean = mean;
    return usage;
}

// Compares whole runs, so a figure is found only when it is a run of its own and not as part of a
// longer text.
bool showsText(const std::vector<TKQTextRun>& runs, const juce::String& text)
{
    return std::any_of(runs.begin(), runs.end(), [&](const TKQTextRun& run) { return run.text == text; });
}

// The menu item the content sits in: it only records the clicks passed on to it.
struct ItemDouble : juce::Component
{
    void mouseDown(const juce::MouseEvent&) override { ++clicks; }
    int clicks = 0;
};

class DiagnosticPopup : public ::testing::Test
{
protected:
    // A fixture member, so JUCE's message manager exists before a test makes its components and
    // timers and goes after them.
    juce::ScopedJuceInitialiser_GUI messageThread;

    // Fixed colours, so that the golden pictures do not depend on a look and feel's defaults.
    static void colour(TKQDiagnosticTextCaches& caches)
    {
        caches.setColour(juce::PopupMenu::textColourId, juce::Colour(0xff202020));
        caches.setColour(juce::PopupMenu::backgroundColourId, juce::Colour(0xfff4f4f0));
    }

    // The image is thrown away; the tests look at the runs the paint leaves behind.
    static void paint(TKQDiagnosticTextCaches& caches)
    {
        juce::Image image(juce::Image::ARGB, caches.getWidth(), caches.getHeight(), true);
        juce::Graphics g(image);
        caches.paint(g);
    }
};

TEST_F(DiagnosticPopup, ContentIsSizedToItsTextAndARowMoreWithAConfiguration)
{
    const TKQDiagnosticTextCaches without(instanceInfo(false), nullptr, nullptr, [] {});
    const TKQDiagnosticTextCaches with(instanceInfo(true), nullptr, nullptr, [] {});

    for (const auto* caches : { &without, &with })
    {
        // The cast cuts the fraction off before the margin is added: a content width of 150.7
        // gives 154.
        EXPECT_EQ(caches->getWidth(), static_cast<int>(caches->contentWidth) + 4);
        EXPECT_EQ(caches->getHeight(), static_cast<int>(caches->contentHeight) + 4);
        // The content width already includes 20 of slack, so a value above 20 shows that text was
        // measured.
        EXPECT_GT(caches->contentWidth, 20.0f);
    }
    EXPECT_GT(with.contentHeight, without.contentHeight); // the latency row
    EXPECT_FALSE(with.copied);
}

TEST_F(DiagnosticPopup, EveryPaintShowsTheCurrentLoadsAndAGoneProcessorShowsLoading)
{
    auto dsp = usageWithMean(-1.0f);
    auto gpu = usageWithMean(-1.0f);
    TKQDiagnosticTextCaches caches(instanceInfo(true), dsp, gpu, [] {});
    EXPECT_TRUE(showsText(caches.runs, "Loading..."));

    // Changed through the shared objects after construction, so the new figures can only come from
    // the paint. DSP keeps one decimal (12.34 to 12.3%), GPU drops its fraction (57.8 to 57%).
    dsp->mean = 12.34f;
    gpu->mean = 57.8f;
    paint(caches);
    EXPECT_TRUE(showsText(caches.runs, "12.3%"));
    EXPECT_TRUE(showsText(caches.runs, "57%"));

    // These are the test's own references. Both loads fall back to "Loading..." only if the
    // content does not keep the objects alive itself.
    dsp.reset();
    gpu.reset();
    paint(caches);
    EXPECT_EQ(std::count_if(caches.runs.begin(), caches.runs.end(),
                            [](const TKQTextRun& run) { return run.text == "Loading..."; }),
              2);
}

TEST_F(DiagnosticPopup, AClickCopiesOnceShowsTheConfirmationAndReachesTheMenuItem)
{
    int copies = 0;
    ItemDouble item;
    TKQDiagnosticTextCaches caches(instanceInfo(true), nullptr, nullptr, [&copies] { ++copies; });
    item.addAndMakeVisible(caches);

    // A single left click without a drag at (5, 5), with the content as both the event's and the
    // original component.
    const juce::MouseEvent click(juce::Desktop::getInstance().getMainMouseSource(), { 5.0f, 5.0f },
                                 juce::ModifierKeys::leftButtonModifier, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, &caches,
                                 &caches, juce::Time(), { 5.0f, 5.0f }, juce::Time(), 1, false);
    caches.mouseDown(click);

    EXPECT_EQ(copies, 1);
    EXPECT_TRUE(caches.copied);
    // The content covers the menu item, so the item learns of the click only because the content
    // passes it on to its parent.
    EXPECT_EQ(item.clicks, 1);
}

TEST_F(DiagnosticPopup, RestartSwitchesMeasuringOnAndClearsTheMeans)
{
    const auto dsp = usageWithMean(40.0f);
    const auto gpu = usageWithMean(3.0f);
    restartLoadMeasurement(dsp.get(), gpu.get());
    for (const auto& usage : { dsp, gpu })
    {
        EXPECT_TRUE(usage->enabled.load());
        EXPECT_EQ(usage->mean.load(), -1.0f);
    }
    // Without usage objects the call has nothing to do and must simply return.
    restartLoadMeasurement(nullptr, nullptr);
}

TEST_F(DiagnosticPopup, DrawsTheTextWithRulesAndAfterAClickTheConfirmation)
{
    TKQDiagnosticTextCaches caches(instanceInfo(true), usageWithMean(3.21f), usageWithMean(0.5f), [] {});
    colour(caches);
    // A label and its value are separate neighbouring runs, so the revision is the run right after
    // "Build: ".
    const auto build = std::find_if(caches.runs.begin(), caches.runs.end(),
                                    [](const TKQTextRun& run) { return run.text == "Build: "; });
    ASSERT_NE(build, caches.runs.end());
    (build + 1)->text = "a1b2c3d"; // the golden must not depend on the revision built

    TestRaster text(caches.getWidth(), caches.getHeight());
    caches.draw(text.canvas());
    EXPECT_EQ(compareWithGolden(text, "diagnostics_popup", 2), "");

    // Set directly instead of through mouseDown, so the same content is drawn in its confirmed
    // state.
    caches.copied = true;
    TestRaster confirmation(caches.getWidth(), caches.getHeight());
    caches.draw(confirmation.canvas());
    EXPECT_EQ(compareWithGolden(confirmation, "diagnostics_popup_copied", 2), "");
}

TEST_F(DiagnosticPopup, TheMenuHoldsOneLiveItemSizedToTheTextBuiltBeforeTheRestart)
{
    auto dsp = usageWithMean(123.4f); // a wide figure: the size must be measured with it
    auto gpu = usageWithMean(0.5f);
    dsp->enabled = false;
    gpu->enabled = false;
    // The reference for the size has to be built here, while the means still hold their figures:
    // getPopupMenu below sets them back to -1.
    const TKQDiagnosticTextCaches before(instanceInfo(true), dsp, gpu, [] {});
    int copies = 0;
    juce::LookAndFeel_V4 lookAndFeel;
    const juce::PopupMenu menu = TKQDiagnostic::getPopupMenu(instanceInfo(true), dsp, gpu, lookAndFeel, [&] { ++copies; });

    for (const auto* usage : { dsp.get(), gpu.get() })
    {
        EXPECT_TRUE(usage->enabled.load()) << "the loads are measured from now on";
        EXPECT_EQ(usage->mean.load(), -1.0f) << "and restarted";
    }
    juce::PopupMenu::MenuItemIterator it(menu);
    ASSERT_TRUE(it.next());
    const juce::PopupMenu::Item& item = it.getItem();
    EXPECT_EQ(item.itemID, 351);
    EXPECT_EQ(item.text, "");
    EXPECT_EQ(item.subMenu, nullptr);
    auto* custom = dynamic_cast<TKQPopupMenu::CustomComponent*>(item.customComponent.get());
    ASSERT_NE(custom, nullptr);
    // With automatic triggering off, JUCE's menu does not itself take a click on the component as
    // choosing the item; the component has to do that.
    EXPECT_FALSE(custom->isTriggeredAutomatically());
    EXPECT_EQ(custom->dismissDelayMs, 850);
    EXPECT_TRUE(custom->isTimerRunning());
    // The timer runs once a second.
    EXPECT_EQ(custom->getTimerInterval(), 1000);
    auto* content = dynamic_cast<TKQDiagnosticTextCaches*>(custom->content.get());
    ASSERT_NE(content, nullptr);
    EXPECT_EQ(content->getParentComponent(), custom);
    EXPECT_TRUE(content->isVisible());
    // Equal to the reference although the means are -1 by now, so the content was measured before
    // the restart.
    EXPECT_EQ(content->getWidth(), before.getWidth());
    EXPECT_EQ(content->getHeight(), before.getHeight());
    EXPECT_EQ(custom->idealWidth, content->getWidth());
    EXPECT_EQ(custom->idealHeight, content->getHeight());
    EXPECT_EQ(content->getWidth(), static_cast<int>(content->contentWidth) + 4) << "20 of slack and 4 of margin";

    // Calls the content's callback directly, to show that the function given to getPopupMenu is
    // the one it holds.
    content->onCopy();
    EXPECT_EQ(copies, 1);
    EXPECT_FALSE(it.next()) << "one item only";
}
} // namespace
