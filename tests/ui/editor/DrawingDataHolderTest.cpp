#include "base/SandboxedHome.h"
#include "plugin/TKQAudioProcessor.h"
#include "ui/drawing/TKDrawingJSON.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{
// Processors in a home of their own: they read the user's preset file.
class DrawingDataHolder : public ::testing::Test
{
protected:
    // What an editor does when it opens: the drawing, fetched at most once per processor.
    std::shared_ptr<TKDrawingJSON> openEditor(juce::TKQAudioProcessor& processor)
    {
        return processor.holdDrawingData([this] {
            ++fetches;
            return TKDrawingJSON::getShared();
        });
    }

    juce::ScopedJuceInitialiser_GUI messageThread;
    SandboxedHome home { "qvn-drawingholder" };
    int fetches = 0;
};
} // namespace

TEST_F(DrawingDataHolder, EditorsOfOneProcessorShareOneDrawingThatLivesWithTheProcessor)
{
    std::weak_ptr<TKDrawingJSON> parsed;
    {
        auto processor = std::make_unique<juce::TKQAudioProcessor>();
        EXPECT_EQ(processor->drawingData, nullptr) << "nothing is parsed before an editor opens";

        auto first = openEditor(*processor);
        ASSERT_NE(first, nullptr);
        parsed = first;
        first.reset(); // the first editor closed

        EXPECT_EQ(TKDrawingJSON::getShared().get(), parsed.lock().get()) << "the processor keeps it";
        const auto second = openEditor(*processor);
        EXPECT_EQ(second.get(), parsed.lock().get());
        EXPECT_EQ(fetches, 1);

        // Another instance fetches for itself and finds the same living drawing.
        juce::TKQAudioProcessor other;
        EXPECT_EQ(openEditor(other).get(), second.get());
        EXPECT_EQ(fetches, 2);
    }
    EXPECT_TRUE(parsed.expired()) << "released with the last holder";
}
