#include "ui/sk/impl/ColourGlyphs.h"

#include <cairo.h>
#include <gtest/gtest.h>

#include <map>
#include <string>

// Reading glyph bitmaps from the bytes a font hands over, and keeping them within a budget.
namespace
{
cairo_status_t appendTo(void* closure, const unsigned char* data, unsigned int length)
{
    static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
    return CAIRO_STATUS_SUCCESS;
}

// A PNG of one colour (0xAARRGGBB, not premultiplied), with alpha or without.
std::string pngOf(int width, int height, uint32_t colour, cairo_format_t format)
{
    cairo_surface_t* surface = cairo_image_surface_create(format, width, height);
    cairo_t* cr = cairo_create(surface);
    cairo_set_source_rgba(cr, ((colour >> 16) & 0xFF) / 255.0, ((colour >> 8) & 0xFF) / 255.0, (colour & 0xFF) / 255.0,
                          (colour >> 24) / 255.0);
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_paint(cr);
    cairo_destroy(cr);
    std::string bytes;
    cairo_surface_write_to_png_stream(surface, appendTo, &bytes);
    cairo_surface_destroy(surface);
    return bytes;
}

// The PNG with its header's width and height replaced (the header's checksum then no longer matches).
std::string withSize(std::string png, uint32_t width, uint32_t height)
{
    for (int i = 0; i < 4; ++i)
    {
        png[size_t(16 + i)] = char((width >> (24 - 8 * i)) & 0xFF);
        png[size_t(20 + i)] = char((height >> (24 - 8 * i)) & 0xFF);
    }
    return png;
}

std::shared_ptr<const GlyphImage> imageOf(int width, int height)
{
    auto image = std::make_shared<GlyphImage>();
    image->width = width;
    image->height = height;
    image->pixels.assign(size_t(width) * size_t(height), 0xFF0000FFu);
    return image;
}
} // namespace

TEST(GlyphPng, ReadPremultipliedOrRefusedWhole)
{
    const std::string halfRed = pngOf(6, 4, 0x80FF0000u, CAIRO_FORMAT_ARGB32);
    struct Case
    {
        const char* name;
        std::string bytes;
        int width, height;
        uint32_t pixel; // premultiplied, as drawn; 0 for none
    };
    const Case cases[] = {
        { "with alpha", halfRed, 6, 4, 0x80800000u },
        { "without alpha: opaque", pngOf(3, 5, 0xFF2040E0u, CAIRO_FORMAT_RGB24), 3, 5, 0xFF2040E0u },
        { "empty", "", 0, 0, 0 },
        { "not a PNG", std::string("GIF89a") + std::string(64, '\0'), 0, 0, 0 },
        { "cut after its header", halfRed.substr(0, 33), 0, 0, 0 },
        { "cut short of its header", halfRed.substr(0, 20), 0, 0, 0 },
        { "pixels overwritten", halfRed.substr(0, 41) + std::string(halfRed.size() - 41, '\xAA'), 0, 0, 0 },
        { "wider than any glyph", withSize(halfRed, 100000, 4), 0, 0, 0 },
        { "taller than any glyph", withSize(halfRed, 6, 5000), 0, 0, 0 },
        { "no pixels", withSize(halfRed, 0, 4), 0, 0, 0 },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const std::shared_ptr<const GlyphImage> image = decodeGlyphPng(c.bytes.data(), c.bytes.size());
        if (c.width == 0)
        {
            EXPECT_FALSE(image);
            continue;
        }
        ASSERT_TRUE(image);
        EXPECT_EQ(image->width, c.width);
        EXPECT_EQ(image->height, c.height);
        ASSERT_EQ(image->pixels.size(), size_t(c.width * c.height));
        for (uint32_t pixel : image->pixels)
            EXPECT_NEAR(double(pixel >> 24), double(c.pixel >> 24), 1) << std::hex << pixel;
        EXPECT_NEAR(double((image->pixels.back() >> 16) & 0xFF), double((c.pixel >> 16) & 0xFF), 1);
        EXPECT_NEAR(double(image->pixels.back() & 0xFF), double(c.pixel & 0xFF), 1);
    }
    EXPECT_FALSE(decodeGlyphPng(nullptr, 100));
}

// The cache holds the most recently asked for within its budget, decodes a glyph once while kept,
// and remembers a glyph without an image for good.
TEST(GlyphPng, CacheKeepsTheRecentWithinItsBudget)
{
    const size_t oneImage = 10 * 10 * 4;
    GlyphImageCache cache(3 * oneImage);
    std::map<SkGlyphID, int> decodes;
    const auto ask = [&](SkGlyphID glyph) {
        return cache.find(glyph, [&] {
            ++decodes[glyph];
            return glyph == 99 ? nullptr : imageOf(10, 10);
        });
    };
    for (SkGlyphID glyph : { 1, 2, 3, 1, 4, 1, 99, 99, 2 })
        EXPECT_EQ(bool(ask(glyph)), glyph != 99) << glyph;
    // 1 stayed recent; 2 and 3 went when 4 came, and 2 was decoded again.
    EXPECT_EQ(decodes, (std::map<SkGlyphID, int> { { 1, 1 }, { 2, 2 }, { 3, 1 }, { 4, 1 }, { 99, 1 } }));
    EXPECT_LE(cache.keptBytes(), 3 * oneImage);

    // An image over the whole budget is kept alone.
    GlyphImageCache small(oneImage / 2);
    EXPECT_TRUE(small.find(7, [] { return imageOf(10, 10); }));
    EXPECT_TRUE(small.find(8, [] { return imageOf(10, 10); }));
    EXPECT_EQ(small.keptBytes(), oneImage);
}
