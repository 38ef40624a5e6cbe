#include "base/TextTestSandbox.h"
#include "ui/sk/PixelCheck.h"

#include "ui/layout/TKQLayoutComponent.h"
#include "ui/sk/SkCanvas.h"

#include <gtest/gtest.h>

// The background layout component: the shipped artwork in both themes at 100 % and 200 %, and
// which changes rebuild which layer or the image.
namespace
{
class LayoutComponentTest : public ::testing::Test
{
protected:
    juce::ScopedJuceInitialiser_GUI gui;
};

// Paints the component through a JUCE software context at the pixel scale, as the editor does.
TestRaster paintAt(juce::TKQLayoutComponent& component, float scale)
{
    const int w = std::max(1, int(std::ceil(float(component.getWidth()) * scale)));
    const int h = std::max(1, int(std::ceil(float(component.getHeight()) * scale)));
    juce::Image target(juce::Image::ARGB, w, h, true, juce::SoftwareImageType());
    {
        juce::Graphics g(target);
        g.addTransform(juce::AffineTransform::scale(scale));
        component.paint(g);
    }
    TestRaster raster(w, h);
    juce::Image::BitmapData bitmap(target, juce::Image::BitmapData::readOnly);
    auto source = SkSurface::MakeRasterDirect(SkImageInfo::Make(w, h, kBGRA_8888_SkColorType, kPremul_SkAlphaType),
                                              bitmap.data, size_t(bitmap.lineStride));
    raster.canvas()->clear(SK_ColorTRANSPARENT);
    source->draw(raster.canvas(), 0, 0, SkSamplingOptions(), nullptr);
    return raster;
}

void publish(juce::TKQLayoutComponent& component, int language, int theme, std::set<int> parameters)
{
    component.dataMover.data = { language, theme, std::move(parameters) };
    component.dataMover.publish();
}

const void* backgroundOf(const juce::TKQLayoutComponent& c) { return c.backgroundLayer.elements.data(); }
const void* labelsOf(const juce::TKQLayoutComponent& c) { return c.labelLayer.elements.data(); }

void installTranslations(const std::filesystem::path& file)
{
    processSandbox.install(file, "v3.15.0/0093_i18n.gz");
}
} // namespace

TEST_F(LayoutComponentTest, PaintsTheArtworkInBothThemesAtBothScales)
{
    for (const int theme : { 0, 1 })
        for (const float scale : { 1.0f, 2.0f })
        {
            juce::TKQLayoutComponent basic(0, theme, false);
            basic.setBounds(0, 0, 453, 312);
            publish(basic, 0, theme, { 0, 1, 2, 3, 4 });
            const TestRaster r = paintAt(basic, scale);
            EXPECT_GOLDEN(r, std::string("layout/basic_") + (theme == 1 ? "dark" : "light") + "_" + (scale == 1 ? "100" : "200"));
            // The advanced pane's artwork is empty in this product: nothing but transparency.
            juce::TKQLayoutComponent advanced(0, theme, true);
            advanced.setBounds(0, 0, 453, 312);
            const TestRaster a = paintAt(advanced, scale);
            EXPECT_EQ(a.at(200, 100), 0u);
            EXPECT_TRUE(advanced.backgroundLayer.elements.empty());
        }
}

TEST_F(LayoutComponentTest, RebuildsOnlyWhatItsInputsChanged)
{
    juce::TKQLayoutComponent c(0, 0, false);
    c.setBounds(0, 0, 453, 312);
    paintAt(c, 1);
    ASSERT_FALSE(c.backgroundLayer.elements.empty());
    ASSERT_FALSE(c.labelLayer.elements.empty());
    const void* background = backgroundOf(c);
    const void* labels = labelsOf(c);
    const juce::ImagePixelData* pixels = c.image.getPixelData();

    paintAt(c, 1); // nothing changed
    EXPECT_EQ(backgroundOf(c), background);
    EXPECT_EQ(labelsOf(c), labels);
    EXPECT_EQ(c.image.getPixelData(), pixels);

    publish(c, 42, 0, {}); // a language without a code: no labels, the background stays
    paintAt(c, 1);
    EXPECT_EQ(backgroundOf(c), background);
    EXPECT_TRUE(c.labelLayer.elements.empty());

    publish(c, 0, 0, {});
    paintAt(c, 1);
    EXPECT_EQ(backgroundOf(c), background);
    labels = labelsOf(c);

    publish(c, 0, 7, {}); // any theme but 1 is light, but a changed value rebuilds both
    paintAt(c, 1);
    EXPECT_NE(backgroundOf(c), background);
    EXPECT_NE(labelsOf(c), labels);
    background = backgroundOf(c);
    labels = labelsOf(c);

    publish(c, 0, 7, { 0 }); // parameter set: both, and the power glow appears
    const size_t before = c.backgroundLayer.elements.size();
    paintAt(c, 1);
    EXPECT_NE(backgroundOf(c), background);
    EXPECT_NE(labelsOf(c), labels);
    EXPECT_EQ(c.backgroundLayer.elements.size(), before + 1);

    paintAt(c, 2); // a new scale: a new image at twice the pixels, the same point size
    EXPECT_NE(c.image.getPixelData(), pixels);
    EXPECT_EQ(c.image.getWidth(), 906);
    EXPECT_FLOAT_EQ(c.scale, 2.0f);

    c.setBounds(0, 0, 0, 312); // no size: no image
    paintAt(c, 2);
    EXPECT_FALSE(c.image.isValid());
    EXPECT_FALSE(c.surface);
    c.setBounds(0, 0, 100, 50);
    paintAt(c, 1);
    EXPECT_EQ(c.image.getWidth(), 100);
}

TEST_F(LayoutComponentTest, KoreanLabelsFromTheTranslationsFileMergedOnce)
{
    installTranslations(QVN_RESOURCES_DIR "/i18n/0093_i18n.gz");
    juce::TKQLayoutComponent c(0, 0, false);
    c.setBounds(0, 0, 453, 312);
    const TestRaster english = paintAt(c, 1);
    const auto englishLabels = c.labelLayer.elements.size();

    publish(c, 1, 0, {}); // Korean
    const TestRaster korean = paintAt(c, 1);
    EXPECT_EQ(c.labelLayer.elements.size(), englishLabels);
    EXPECT_NE(korean.words(), english.words());
    EXPECT_GOLDEN(korean, "layout/basic_light_100_ko");

    // The file is read once: another one put there later is never read.
    const auto emptied = std::filesystem::temp_directory_path() / "qvn-empty-i18n.gz";
    {
        juce::MemoryOutputStream out;
        {
            juce::GZIPCompressorOutputStream zipped(out, 9, juce::GZIPCompressorOutputStream::windowBitsGZIP);
            zipped.writeText(R"({"clump-labels":{"ko":[]}})", false, false, nullptr);
        }
        juce::File(emptied.string()).replaceWithData(out.getData(), out.getDataSize());
    }
    installTranslations(emptied);
    std::filesystem::remove(emptied);

    publish(c, 0, 0, {}); // back to English: the English labels
    EXPECT_EQ(paintAt(c, 1).words(), english.words());
    publish(c, 1, 0, {}); // Korean again, from the merge already made
    EXPECT_EQ(paintAt(c, 1).words(), korean.words());
    juce::TKQLayoutComponent second(1, 0, false); // another editor shares the merged drawing
    second.setBounds(0, 0, 453, 312);
    EXPECT_EQ(paintAt(second, 1).words(), korean.words());
    std::filesystem::remove(processSandbox.dataHome() / "Quorvane/v3.15.0/0093_i18n.gz");
}
