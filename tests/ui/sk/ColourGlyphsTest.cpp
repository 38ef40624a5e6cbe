#include "ui/sk/impl/ColourGlyphs.h"

#include <cairo.h>
#include <gtest/gtest.h>
#include <zlib.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

#include <sys/resource.h>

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

// A PNG chunk: its type and data; the writer puts in its length and checksum.
struct Chunk
{
    std::string type;
    std::string data;
};

std::string bigEndian(uint32_t value)
{
    return { char(value >> 24), char((value >> 16) & 0xFF), char((value >> 8) & 0xFF), char(value & 0xFF) };
}

uint32_t readBigEndian(const std::string& bytes, size_t at)
{
    uint32_t value = 0;
    for (size_t i = 0; i < 4; ++i)
        value = value << 8 | uint8_t(bytes[at + i]);
    return value;
}

// The chunks of a whole PNG, after its signature.
std::vector<Chunk> chunksOf(const std::string& png)
{
    std::vector<Chunk> chunks;
    for (size_t at = 8; at + 12 <= png.size();)
    {
        const size_t length = readBigEndian(png, at);
        chunks.push_back({ png.substr(at + 4, 4), png.substr(at + 8, length) });
        at += 12 + length;
    }
    return chunks;
}

// The signature, then each chunk as its length, type, data and checksum.
std::string pngFrom(const std::vector<Chunk>& chunks)
{
    std::string png("\x89PNG\r\n\x1A\n", 8);
    for (const Chunk& chunk : chunks)
    {
        const std::string typed = chunk.type + chunk.data;
        png += bigEndian(uint32_t(chunk.data.size())) + typed;
        png += bigEndian(uint32_t(crc32(0, reinterpret_cast<const Bytef*>(typed.data()), uInt(typed.size()))));
    }
    return png;
}

// The PNG with the length of its first chunk of `type` replaced; by default with the length that ends
// the chunk one byte past the PNG's last.
std::string claiming(std::string png, const std::string& type, std::optional<uint32_t> length = std::nullopt)
{
    size_t at = 8;
    while (png.compare(at + 4, 4, type) != 0)
        at += 12 + readBigEndian(png, at);
    png.replace(at, 4, bigEndian(length.value_or(uint32_t(png.size() - (at + 12) + 1))));
    return png;
}

// The largest the process has been resident, in KiB.
long peakResidentKiB()
{
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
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

// A PNG whose chunks, up to its end, claim more bytes than it holds is refused before libpng reads it,
// which would first allocate and clear what the claim says.
TEST(GlyphPng, ReadPremultipliedOrRefusedWhole)
{
    const std::string halfRed = pngOf(6, 4, 0x80FF0000u, CAIRO_FORMAT_ARGB32);
    // Cairo's header, pixels and end; the writer puts them together with chunks of its own.
    std::map<std::string, Chunk> chunks;
    for (const Chunk& chunk : chunksOf(halfRed))
        chunks.emplace(chunk.type, chunk);
    ASSERT_EQ(chunks.count("IHDR") + chunks.count("IDAT") + chunks.count("IEND"), 3u);
    const Chunk &header = chunks["IHDR"], &image = chunks["IDAT"], &end = chunks["IEND"];
    const Chunk text { "tEXt", std::string("Comment\0glyph", 13) };
    const std::string written = pngFrom({ header, image, end });
    const std::string withText = pngFrom({ header, image, text, end });
    const std::string lastChunk = pngFrom({ header, image, end, text });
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
        { "written whole", written, 6, 4, 0x80800000u },
        { "a text after its image", withText, 6, 4, 0x80800000u },
        { "bytes after its end", written + "trailing", 6, 4, 0x80800000u },
        { "a chunk after its end claiming 2 GiB", claiming(lastChunk, "tEXt", 0x7FFFFFFF), 6, 4, 0x80800000u },
        { "header claims a byte past the end", claiming(written, "IHDR"), 0, 0, 0 },
        { "header claims 2 GiB", claiming(written, "IHDR", 0x7FFFFFFF), 0, 0, 0 },
        { "image claims a byte past the end", claiming(written, "IDAT"), 0, 0, 0 },
        { "image claims 2 GiB", claiming(written, "IDAT", 0x7FFFFFFF), 0, 0, 0 },
        { "text claims a byte past the end", claiming(withText, "tEXt"), 0, 0, 0 },
        { "text claims 2 GiB", claiming(withText, "tEXt", 0x7FFFFFFF), 0, 0, 0 },
        { "text claims beyond any chunk", claiming(withText, "tEXt", 0xFFFFFFFF), 0, 0, 0 },
        { "end claims a byte past the end", claiming(written, "IEND"), 0, 0, 0 },
        { "end's checksum cut short", written.substr(0, written.size() - 2), 0, 0, 0 },
        { "no end", pngFrom({ header, image }), 0, 0, 0 },
        { "the text's checksum cut short, no end", pngFrom({ header, image, text }).substr(0, withText.size() - 14), 0, 0, 0 },
    };
    const long peakBefore = peakResidentKiB();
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
    EXPECT_LT(peakResidentKiB() - peakBefore, 64 * 1024) << "a chunk's claim was allocated";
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
