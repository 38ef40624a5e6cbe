/*
 * Feeds small JSON items to TKDrawingLayer and compares the elements that come out, then exercises
 * the shared parsed drawing, the gzip decoding and the merging of translations. The item tests
 * start from one valid path, overlay it with the fields a case is about and read it as a list. The
 * translation tests share one file in the sandbox's data home: it is installed, merged and removed
 * again in that order, so that a later test does not find it.
 */
#include "base/TextTestSandbox.h"

#include "ui/drawing/TKDrawingJSON.h"
#include "ui/drawing/TKDrawingLayer.h"

#include <BinaryData.h>
#include <gtest/gtest.h>
#include <juce_core/juce_core.h>

#include <filesystem>
#include <string>

#include <unistd.h>

// The drawing reader: items into elements, the shared parsed drawing and the once-only merge of
// the translations file.
namespace
{
using json = nlohmann::json;

// In Skia's verb numbering this is a move, two lines and a close. The close takes no point, so
// three points match four verbs.
const json path = { { "sk_pts", { { 0, 0 }, { 10, 0 }, { 10, 10 } } }, { "sk_verbs", { 0, 1, 1, 5 } } };

// The update is shallow: a field replaces the whole top-level value of the same name. A case can
// therefore swap a good "sk_verbs" for a broken one.
json itemWith(json fields)
{
    json item = path;
    item.update(fields);
    return item;
}

// Reads one item that is expected to give exactly one element. The check is an EXPECT because
// ASSERT cannot be used in a function that returns a value, so an empty result is answered with a
// default element instead of calling front() on an empty vector.
TKDrawingElement readOne(const json& item, const std::string& theme = "default", const std::set<int>& parameters = {})
{
    const TKDrawingLayer layer(json::array({ item }), theme, parameters);
    EXPECT_EQ(layer.elements.size(), 1u);
    return layer.elements.empty() ? TKDrawingElement() : layer.elements.front();
}

std::vector<uint8_t> gzip(const std::string& text)
{
    juce::MemoryOutputStream out;
    {
        // The inner scope matters: destroying the compressor writes the end of the stream, and
        // without it the bytes read below would be cut short. The window bits ask for a gzip
        // header instead of a zlib one.
        juce::GZIPCompressorOutputStream zipped(out, 9, juce::GZIPCompressorOutputStream::windowBitsGZIP);
        zipped.write(text.data(), text.size());
    }
    const auto* bytes = static_cast<const uint8_t*>(out.getData());
    return { bytes, bytes + out.getDataSize() };
}

void installTranslations(const std::string& text)
{
    const auto bytes = gzip(text);
    // Per process: CTest runs this file's tests side by side, and each removes its copy when done.
    const auto file = std::filesystem::temp_directory_path() / ("qvn-i18n-fixture-" + std::to_string(getpid()) + ".gz");
    juce::File(file.string()).replaceWithData(bytes.data(), bytes.size());
    // removeTranslations spells out this same path below the data home, so the two must change
    // together. The temporary source is no longer needed once it is installed.
    processSandbox.install(file, "v3.15.0/0093_i18n.gz");
    std::filesystem::remove(file);
}

void removeTranslations() { std::filesystem::remove(processSandbox.dataHome() / "Quorvane/v3.15.0/0093_i18n.gz"); }
} // namespace

// Each case fixes the theme asked for and the three results that depend on the style: the plain
// fill colour, the shadow and the shader. Zero stands for no plain fill, which is also what a
// gradient or an unknown kind leaves.
TEST(TKDrawingLayer, StylesAndItemsBecomeElements)
{
    struct Case
    {
        const char* what;
        json item;
        std::string theme;
        uint32_t fill;
        bool shadow;
        bool shader;
    };
    // The requested theme's style wins over "default", and "default" is the fallback: with fills 1
    // and 2 the dark theme gives 2, but with no "dark" style it gives 1.
    const Case cases[] = {
        { "no fill", itemWith({ { "default", json::object() } }), "default", 0, false, false },
        { "f 0", itemWith({ { "default", { { "fill", { "f", 0 } } } } }), "default", 0, false, false },
        { "f colour", itemWith({ { "default", { { "fill", { "f", 0xFF112233u } } } } }), "default", 0xFF112233u, false, false },
        { "dark chosen", itemWith({ { "default", { { "fill", { "f", 1 } } } }, { "dark", { { "fill", { "f", 2 } } } } }), "dark", 2, false, false },
        { "default under dark", itemWith({ { "default", { { "fill", { "f", 1 } } } } }), "dark", 1, false, false },
        { "default chosen", itemWith({ { "default", { { "fill", { "f", 1 } } } }, { "dark", { { "fill", { "f", 2 } } } } }), "default", 1, false, false },
        { "shadow clears the fill", itemWith({ { "default", { { "fill", { "f", 0xFF00FF00u } }, { "shadow", { 10, 0.5, { 0, 0, 391, 312 }, 0xFF000000u } } } } }), "default", 0, true, false },
        { "gradient", itemWith({ { "default", { { "fill", { "g", { { 0xFF000000u, { 0, 0 } }, { 0xFFFFFFFFu, { 0, 10 } } } } } } } }), "default", 0, false, true },
        { "unknown fill kind", itemWith({ { "default", { { "fill", { "x", 5 } } } } }), "default", 0, false, false },
    };
    for (const Case& c : cases)
    {
        const TKDrawingElement e = readOne(c.item, c.theme);
        EXPECT_EQ(e.fillColour, c.fill) << c.what;
        EXPECT_EQ(e.shadow.isValid(), c.shadow) << c.what;
        EXPECT_EQ(bool(e.shader), c.shader) << c.what;
        // The path comes from the item and not from its style, so it has its four verbs even where
        // nothing is filled.
        EXPECT_EQ(e.path.countVerbs(), 4) << c.what;
    }
}

// Opacity is clamped to 0 to 1 before it becomes an alpha, so 1.5 gives 255 and -1 gives 0. Scaled
// to 255, 0.3 is 76.5 and 0.5 is 127.5, while 76 and 128 are expected: neither plain truncation
// nor rounding halves up would pass.
TEST(TKDrawingLayer, ShadowOpacityRadiusAndClip)
{
    struct Case
    {
        double opacity;
        double radius;
        uint32_t alpha;
        int32_t expectedRadius;
    };
    for (const Case& c : { Case { 0.3, 10, 76, 10 }, Case { 0.5, 10, 128, 10 }, Case { 1.5, 1.5, 255, 1 }, Case { -1, 2.9, 0, 2 } })
    {
        // The fractions are there to show truncation: a radius of 2.9 becomes 2, and the clip's
        // 1.9 and 300.5 become 1 and 300.
        const TKDrawingElement e = readOne(itemWith({ { "default", { { "shadow", { c.radius, c.opacity, { 1.9, 2, 300.5, 40 }, 0x80336699u } } } } }));
        ASSERT_TRUE(e.shadow.isValid());
        // The opacity replaces the colour's own alpha and is not multiplied with it: the 0x80 of
        // 0x80336699 is gone from the result, and only 336699 remains.
        EXPECT_EQ(e.shadow.value().colour, (c.alpha << 24) | 0x336699u) << c.opacity;
        EXPECT_EQ(e.shadow.value().radius, c.expectedRadius) << c.radius;
        EXPECT_EQ(e.shadowClip, (std::array<int32_t, 4> { 1, 2, 300, 40 }));
    }
}

// Dash and stroke sit inside the style, while shake, blur and bounds are fields of the item
// itself. The element has a single path effect, so a dash and a shake cannot both survive.
TEST(TKDrawingLayer, EffectsStrokeBoundsAndBooleans)
{
    const TKDrawingElement e = readOne(itemWith({ { "default", { { "dash", { { 2, 2 }, 0 } }, { "stroke", { 0xFF010203u, 1.5 } } } },
                                                  { "shake", { 3, 1.2 } },
                                                  { "blur", { 16 } },
                                                  { "bounds", { 1, 2, 3, true } } }));
    ASSERT_TRUE(e.pathEffect);
    EXPECT_EQ(e.pathEffect->kind(), SkPathEffect::Kind::kDiscrete); // shake replaces the dash
    ASSERT_TRUE(e.maskFilter);
    // The blur value is three times the sigma: 16 gives about 5.33.
    EXPECT_FLOAT_EQ(e.maskFilter->sigma(), 16.0f / 3);
    ASSERT_TRUE(e.stroke.isValid());
    EXPECT_FLOAT_EQ(e.stroke.value().width, 1.5f);
    EXPECT_EQ(e.stroke.value().colour, 0xFF010203u);
    // A boolean among the bounds is read as a number, true as 1, and does not make the item
    // unusable.
    EXPECT_EQ(e.bounds, (std::array<float, 4> { 1, 2, 3, 1 }));

    // With no shake on the item, the style's dash stays as the path effect.
    const TKDrawingElement dashed = readOne(itemWith({ { "default", { { "dash", { { 4, 2 }, 1 } } } } }));
    ASSERT_TRUE(dashed.pathEffect);
    EXPECT_EQ(dashed.pathEffect->kind(), SkPathEffect::Kind::kDash);
    // A pattern the dash effect rejects leaves no effect.
    EXPECT_FALSE(readOne(itemWith({ { "default", { { "dash", { { 4 }, 0 } } } } })).pathEffect);
    // Points that do not match the verbs give an empty path.
    EXPECT_TRUE(readOne({ { "default", json::object() }, { "sk_pts", { { 0, 0 } } }, { "sk_verbs", { 0, 1 } } }).path.isEmpty());
}

TEST(TKDrawingLayer, HiddenWhenParametersAreNotAllVisible)
{
    // Going by the results, the listed parameter must be in the set for the item to be kept: {2,
    // 3} keeps it, {3} and the empty set drop it.
    const json item = itemWith({ { "default", json::object() }, { "hideIfParametersVisible", { 2 } } });
    struct Case
    {
        std::set<int> parameters;
        bool kept;
    };
    for (const Case& c : { Case { { 2, 3 }, true }, Case { { 3 }, false }, Case { {}, false } })
        EXPECT_EQ(TKDrawingLayer(json::array({ item }), "default", c.parameters).elements.size(), c.kept ? 1u : 0u);
    // An empty list asks for no parameter, so the item stays even when the set is empty too.
    const json emptyList = itemWith({ { "default", json::object() }, { "hideIfParametersVisible", json::array() } });
    EXPECT_EQ(TKDrawingLayer(json::array({ emptyList }), "default", {}).elements.size(), 1u);
}

TEST(TKDrawingLayer, ListsObjectsNullAndWrongTypes)
{
    // The fills 1 and 2 serve as tags that tell the two items apart in the results.
    const json a = itemWith({ { "default", { { "fill", { "f", 1 } } } } });
    const json b = itemWith({ { "default", { { "fill", { "f", 2 } } } } });
    // An object's values in key order; null is nothing; any other value is one (unusable) item.
    const TKDrawingLayer fromObject(json { { "b", b }, { "a", a } }, "default", {});
    // The size is asserted because the next line indexes the vector. "b" is written first above
    // but comes second, since the JSON object sorts its keys.
    ASSERT_EQ(fromObject.elements.size(), 2u);
    EXPECT_EQ(fromObject.elements[0].fillColour, 1u);
    EXPECT_TRUE(TKDrawingLayer(json(nullptr), "default", {}).elements.empty());
    EXPECT_TRUE(TKDrawingLayer(json(7), "default", {}).elements.empty());
    EXPECT_FLOAT_EQ(fromObject.opacity, 1.0f);

    // Items of the wrong JSON types are left out, the others kept.
    const json broken = json::array({
        a,
        itemWith({ { "default", { { "fill", "red" } } } }),
        itemWith({ { "default", { { "fill", { "f", "0xFF00FF00" } } } } }),
        itemWith({ { "default", { { "fill", { "f" } } } } }),
        itemWith({ { "default", { { "shadow", { 1, 0.5 } } } } }),
        json { { "sk_pts", { { 0, 0 } } } }, // no "default"
        json(42),
        itemWith({ { "default", json::object() }, { "sk_verbs", "0115" } }),
        itemWith({ { "default", json::object() }, { "bounds", { 1, 2 } } }),
        b,
    });
    // Eight unusable items stand between a and b. Finding fill 2 at index 1 shows that reading
    // went on past all of them and kept the order.
    const TKDrawingLayer layer(broken, "default", {});
    ASSERT_EQ(layer.elements.size(), 2u);
    EXPECT_EQ(layer.elements[1].fillColour, 2u);
}

// Compares pointers, not contents: sharing means that callers get the same object for as long as
// somebody holds it.
TEST(TKDrawingJSON, EmbeddedDrawingIsParsedOnceAndShared)
{
    auto first = TKDrawingJSON::getShared();
    auto second = TKDrawingJSON::getShared();
    EXPECT_EQ(first, second); // two editors, one document
    const auto document = first->document();
    ASSERT_TRUE(document && document->is_object());
    for (const char* key : { "bg", "bg-adv", "clump-labels", "clump-labels-adv", "param-labels", "param-bgs",
                             "param-string-translations", "hud-controls", "flags", "md5" })
        EXPECT_TRUE(document->contains(key)) << key;
    // TKDrawingData must hold the very drawing the callers above got, not a second parse of it.
    EXPECT_EQ(TKDrawingData::getShared()->drawing, first);
    EXPECT_EQ(TKDrawingData::getShared(), TKDrawingData::getShared());

    // The power glow hides unless parameter 0 is in the set.
    EXPECT_EQ(TKDrawingLayer(document->at("bg"), "default", {}).elements.size(), 20u);
    EXPECT_EQ(TKDrawingLayer(document->at("bg"), "dark", { 0, 1 }).elements.size(), 21u);

    // Released by every holder: the next caller parses again.
    const std::weak_ptr<TKDrawingJSON> watch = first;
    first.reset();
    second.reset();
    // The document pointer is still held here, so a loaded document does not keep its
    // TKDrawingJSON alive. Both handles had to be reset first, as either one would.
    EXPECT_TRUE(watch.expired());
    EXPECT_TRUE(TKDrawingJSON::getShared()->document()->is_object());
}

// A failure at any of these stages comes back as a null JSON value and not as an exception: no
// input, bytes that are not gzip, and good gzip around text that is not JSON.
TEST(TKDrawingJSON, DecompressionFailuresGiveNull)
{
    EXPECT_TRUE(decompressJSON(nullptr, 0).is_null());
    const char garbage[] = "this is no gzip stream";
    EXPECT_TRUE(decompressJSON(garbage, sizeof garbage).is_null());
    const auto notJson = gzip("{not json");
    EXPECT_TRUE(decompressJSON(notJson.data(), notJson.size()).is_null());
    // Text after a NUL byte is not read.
    const auto withNul = gzip(std::string("{\"a\":1}\0trailing", 16));
    // The length 16 is given by hand, 7 for the object, 1 for the NUL and 8 for "trailing",
    // because a string built from the literal alone would end at the NUL.
    EXPECT_EQ(decompressJSON(withNul.data(), withNul.size()), (json { { "a", 1 } }));
}

// Uses a TKDrawingJSON of its own instead of the shared one, so the merged languages do not reach
// other tests.
TEST(TKDrawingJSON, TranslationsMergeOncePerParsedDrawing)
{
    TKDrawingJSON drawing;
    const auto before = drawing.document();
    installTranslations(R"({"clump-labels":{"ko":[{"default":{"fill":["f",4278190080]},"bounds":[0,0,1,1]}]},"md5":"x"})");
    mergeTranslationsOnce(drawing);
    removeTranslations();
    const auto merged = drawing.document();
    // The merge puts a new document in place and leaves the old one untouched, which is what lets
    // a reader go on using the pointer it took earlier.
    EXPECT_NE(merged, before);
    EXPECT_TRUE(merged->at("clump-labels").contains("ko"));
    EXPECT_TRUE(merged->at("clump-labels").contains("en")); // deep merge keeps English
    // Objects are merged key by key, but a plain value such as this string is replaced.
    EXPECT_EQ(merged->at("md5"), "x");
    EXPECT_FALSE(before->at("clump-labels").contains("ko")); // a reader keeps what it loaded

    // The file is not read again: a second request changes nothing even with another file there.
    installTranslations(R"({"clump-labels":{"ja":[]}})");
    mergeTranslationsOnce(drawing);
    removeTranslations();
    // Equal pointers are a stricter check than equal contents: even an identical fresh copy would
    // fail.
    EXPECT_EQ(drawing.document(), merged);
}

// Calls mergeTranslations directly, without the once-only guard, so one drawing can be tried again
// with different files.
TEST(TKDrawingJSON, UnusableTranslationsLeaveTheDrawingAlone)
{
    for (const std::string& file : { std::string(R"(["an array"])"), std::string("not json"), std::string("") })
    {
        TKDrawingJSON drawing;
        const auto before = drawing.document();
        installTranslations(file);
        mergeTranslations(drawing);
        removeTranslations();
        // The pointer is unchanged, so an unusable file does not even cause a new document to be
        // published.
        EXPECT_EQ(drawing.document(), before) << file;
    }
    TKDrawingJSON drawing;
    const auto before = drawing.document();
    mergeTranslations(drawing); // no file at all
    EXPECT_EQ(drawing.document(), before);

    // Wrong-typed items in a translated list cost only those items.
    installTranslations(R"({"clump-labels":{"ko":[{"default":{"fill":"red"}},{"default":{"fill":["f",1]},"bounds":[0,0,1,1]}]}})");
    // This is the drawing that just found no file, so a fruitless attempt does not stop a later
    // one from merging.
    mergeTranslations(drawing);
    removeTranslations();
    EXPECT_EQ(TKDrawingLayer(drawing.document()->at("clump-labels").at("ko"), "default", {}).elements.size(), 1u);
}
