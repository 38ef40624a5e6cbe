#include "ui/sk/impl/ColourGlyphs.h"

#include <cairo.h>
#include <hb-ot.h>

#include <algorithm>
#include <cstring>

namespace
{
uint32_t readU16(const uint8_t* at) { return uint32_t(at[0]) << 8 | at[1]; }
uint32_t readU32(const uint8_t* at) { return readU16(at) << 16 | readU16(at + 2); }

// Bitmap glyphs are drawn at most a few hundred pixels wide; a larger PNG is not a glyph.
constexpr uint32_t largestImageSide = 1024;

struct PngReader
{
    const unsigned char* bytes;
    size_t size;
    size_t offset = 0;
};

cairo_status_t readPng(void* closure, unsigned char* data, unsigned int length)
{
    auto* reader = static_cast<PngReader*>(closure);
    if (reader->size - reader->offset < length)
        return CAIRO_STATUS_READ_ERROR;
    std::memcpy(data, reader->bytes + reader->offset, length);
    reader->offset += length;
    return CAIRO_STATUS_SUCCESS;
}

// Whether each chunk from the header to IEND (its length, type, data and checksum) lies within the bytes.
// libpng allocates and clears what a chunk's length claims before it reads the chunk: up to 2 GiB for one
// that claims more than a glyph holds.
bool chunksWithin(const unsigned char* data, size_t size)
{
    for (size_t at = 8; size - at >= 12;)
    {
        const uint32_t length = readU32(data + at);
        if (length > size - at - 12)
            return false;
        if (std::memcmp(data + at + 4, "IEND", 4) == 0)
            return true;
        at += 12 + size_t(length);
    }
    return false;
}

size_t bytesOf(const GlyphImage& image) { return image.pixels.size() * sizeof(uint32_t); }
} // namespace

ColourTables::ColourTables(hb_face_t* face)
{
    hasLayers = hb_ot_color_has_layers(face);
    hasImages = hb_ot_color_has_png(face);
    hasSvg = hb_ot_color_has_svg(face);
    unsigned count = hb_ot_color_palette_get_colors(face, 0, 0, nullptr, nullptr);
    std::vector<hb_color_t> colours(count);
    hb_ot_color_palette_get_colors(face, 0, 0, &count, colours.data());
    for (unsigned i = 0; i < count; ++i)
        palette.push_back(SkColorSetARGB(hb_color_get_alpha(colours[i]), hb_color_get_red(colours[i]),
                                         hb_color_get_green(colours[i]), hb_color_get_blue(colours[i])));

    // COLR version 1: the offset of the base glyph list at byte 14; the list is a 32-bit count, then
    // records of a glyph ID and a 32-bit paint offset, sorted by glyph.
    colr = hb_face_reference_table(face, HB_TAG('C', 'O', 'L', 'R'));
    unsigned length = 0;
    const auto* data = reinterpret_cast<const uint8_t*>(hb_blob_get_data(colr, &length));
    if (data == nullptr || length < 18 || readU16(data) < 1)
        return;
    const size_t list = readU32(data + 14);
    if (list == 0 || list > length || length - list < 4)
        return;
    paintRecordsAt = list + 4;
    paintRecords = std::min<size_t>(readU32(data + list), (length - paintRecordsAt) / 6);
}

ColourTables::~ColourTables() { hb_blob_destroy(colr); }

bool ColourTables::hasPaintGraph(SkGlyphID glyph) const
{
    if (paintRecords == 0)
        return false;
    const auto* records = reinterpret_cast<const uint8_t*>(hb_blob_get_data(colr, nullptr)) + paintRecordsAt;
    size_t low = 0, high = paintRecords;
    while (low < high)
    {
        const size_t middle = low + (high - low) / 2;
        const uint32_t found = readU16(records + middle * 6);
        if (found == glyph)
            return true;
        if (found < glyph)
            low = middle + 1;
        else
            high = middle;
    }
    return false;
}

std::shared_ptr<const GlyphImage> decodeGlyphPng(const char* bytes, size_t size)
{
    // The signature, then the header chunk's length and type, then its width and height.
    static const unsigned char signature[8] = { 0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n' };
    const auto* data = reinterpret_cast<const unsigned char*>(bytes);
    if (data == nullptr || size < 24 || std::memcmp(data, signature, 8) != 0 || std::memcmp(data + 12, "IHDR", 4) != 0)
        return nullptr;
    const uint32_t width = readU32(data + 16), height = readU32(data + 20);
    if (width == 0 || height == 0 || width > largestImageSide || height > largestImageSide || !chunksWithin(data, size))
        return nullptr;

    PngReader reader { data, size };
    cairo_surface_t* surface = cairo_image_surface_create_from_png_stream(readPng, &reader);
    std::shared_ptr<GlyphImage> image;
    const cairo_format_t format = cairo_image_surface_get_format(surface);
    if (cairo_surface_status(surface) == CAIRO_STATUS_SUCCESS
        && (format == CAIRO_FORMAT_ARGB32 || format == CAIRO_FORMAT_RGB24))
    {
        cairo_surface_flush(surface);
        image = std::make_shared<GlyphImage>();
        image->width = cairo_image_surface_get_width(surface);
        image->height = cairo_image_surface_get_height(surface);
        const int stride = cairo_image_surface_get_stride(surface);
        const unsigned char* rows = cairo_image_surface_get_data(surface);
        image->pixels.resize(size_t(image->width) * size_t(image->height));
        for (int y = 0; y < image->height; ++y)
            std::memcpy(image->pixels.data() + size_t(y) * size_t(image->width), rows + size_t(y) * size_t(stride),
                        size_t(image->width) * sizeof(uint32_t));
        // A PNG without alpha is read as opaque pixels whose fourth byte is undefined.
        if (format == CAIRO_FORMAT_RGB24)
            for (uint32_t& pixel : image->pixels)
                pixel |= 0xFF000000u;
    }
    cairo_surface_destroy(surface);
    return image;
}

std::shared_ptr<const GlyphImage> GlyphImageCache::find(SkGlyphID glyph,
                                                        const std::function<std::shared_ptr<const GlyphImage>()>& decode)
{
    {
        std::lock_guard<std::mutex> lock(mutex);
        if (withoutImage.count(glyph) != 0)
            return nullptr;
        if (auto found = kept.find(glyph); found != kept.end())
        {
            uses.splice(uses.begin(), uses, found->second.use);
            return found->second.image;
        }
    }
    // Decoded outside the lock: two threads may decode one glyph at once, and one result is kept.
    std::shared_ptr<const GlyphImage> image = decode();
    std::lock_guard<std::mutex> lock(mutex);
    if (!image)
    {
        withoutImage.insert(glyph);
        return nullptr;
    }
    if (auto found = kept.find(glyph); found != kept.end())
        return found->second.image;
    uses.push_front(glyph);
    kept.emplace(glyph, Kept { image, uses.begin() });
    bytes += bytesOf(*image);
    // The image just made stays even when it alone is over the budget.
    while (bytes > budget && uses.size() > 1)
    {
        const auto oldest = kept.find(uses.back());
        bytes -= bytesOf(*oldest->second.image);
        kept.erase(oldest);
        uses.pop_back();
    }
    return image;
}

size_t GlyphImageCache::keptBytes() const
{
    std::lock_guard<std::mutex> lock(mutex);
    return bytes;
}
