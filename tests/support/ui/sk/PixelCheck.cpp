/*
 * Checks drawings against stored PNG files and supplies the in-memory raster they can be drawn on.
 * A comparison encodes the drawing with cairo, decodes it again, and compares the result word by
 * word with the decoded golden. An empty string means a match or a golden just written; otherwise
 * the text says what differed, and the drawing and a difference image are left in the artifacts
 * folder. Cairo works on strings here through two small stream callbacks, so files are read and
 * written whole.
 */
#include "ui/sk/PixelCheck.h"

#include <cairo.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

// This program's golden folder, tests/golden/<folder>: its build defines it (qvn_test_goldens).
extern const char* const testGoldenFolder;

namespace
{
// Cairo may deliver the PNG in several pieces, so each is appended to the string passed as
// closure.
cairo_status_t appendToString(void* closure, const unsigned char* data, unsigned int length)
{
    static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
    return CAIRO_STATUS_SUCCESS;
}

// Borrows the string, which must outlive the decoding, and remembers how far cairo has read.
struct ReadCursor
{
    const std::string* bytes;
    size_t position;
};

// Gives cairo exactly the length it asks for or an error, never a partial read. A cut or empty
// file therefore becomes a failed surface, which decodePng turns into an empty result.
cairo_status_t readFromString(void* closure, unsigned char* data, unsigned int length)
{
    auto* cursor = static_cast<ReadCursor*>(closure);
    if (cursor->position + length > cursor->bytes->size())
        return CAIRO_STATUS_READ_ERROR;
    std::memcpy(data, cursor->bytes->data() + cursor->position, length);
    cursor->position += length;
    return CAIRO_STATUS_SUCCESS;
}

std::string encodePng(const uint32_t* pixels, int width, int height)
{
    // Cairo wraps the caller's pixels without copying them. The const_cast is only for its
    // signature, as writing a PNG just reads the surface.
    cairo_surface_t* s = cairo_image_surface_create_for_data(
        reinterpret_cast<unsigned char*>(const_cast<uint32_t*>(pixels)), CAIRO_FORMAT_ARGB32, width, height, width * 4);
    std::string png;
    cairo_surface_write_to_png_stream(s, appendToString, &png);
    cairo_surface_destroy(s);
    return png;
}

// Decoded ARGB32 pixels; empty when the bytes are not a PNG.
std::vector<uint32_t> decodePng(const std::string& png, int* width, int* height)
{
    ReadCursor cursor { &png, 0 };
    cairo_surface_t* s = cairo_image_surface_create_from_png_stream(readFromString, &cursor);
    std::vector<uint32_t> out;
    if (cairo_surface_status(s) == CAIRO_STATUS_SUCCESS)
    {
        cairo_surface_flush(s);
        *width = cairo_image_surface_get_width(s);
        *height = cairo_image_surface_get_height(s);
        // Rows are located by cairo's stride, while the result is packed with no padding between
        // rows.
        const int stride = cairo_image_surface_get_stride(s);
        const unsigned char* data = cairo_image_surface_get_data(s);
        // In RGB24 the top byte is unused, so it is set to ff below; otherwise an opaque pixel's
        // alpha could compare as different.
        const bool opaque = cairo_image_surface_get_format(s) == CAIRO_FORMAT_RGB24;
        out.resize(size_t(*width) * size_t(*height));
        for (int y = 0; y < *height; ++y)
            for (int x = 0; x < *width; ++x)
            {
                uint32_t v;
                std::memcpy(&v, data + y * stride + x * 4, 4);
                out[size_t(y * *width + x)] = opaque ? (v | 0xff000000u) : v;
            }
    }
    cairo_surface_destroy(s);
    return out;
}

// A file that cannot be opened gives an empty string, which the comparison later reports as a
// missing or unreadable golden.
std::string readFile(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void writeFile(const std::filesystem::path& path, const std::string& bytes)
{
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
}
}

// Takes the maximum over the four bytes, not their sum: 0xff102030 against 0xff0e2038 differs by 2
// in one byte and 8 in another, giving 8.
int channelDifference(uint32_t a, uint32_t b)
{
    int worst = 0;
    for (int shift = 0; shift < 32; shift += 8)
        worst = std::max(worst, std::abs(int((a >> shift) & 0xff) - int((b >> shift) & 0xff)));
    return worst;
}

TestRaster::TestRaster(int width, int height) : w(width), h(height), pixels(size_t(width) * size_t(height), 0)
{
    // The surface draws straight into the vector's memory, so the vector must not be resized while
    // the surface exists.
    surface = SkSurface::MakeRasterDirect(SkImageInfo::MakeN32Premul(width, height), pixels.data(), size_t(width) * 4);
}

uint32_t TestRaster::at(int x, int y) const
{
    // Finishes pending drawing so that the word read is current. The coordinates are not checked
    // and must lie inside the raster.
    surface->flush();
    return pixels[size_t(y * w + x)];
}

std::string compareWithGolden(const TestRaster& raster, const std::string& name, int tolerance)
{
    // words() does not flush, so this must come before the pixels are handed on.
    raster.skSurface().flush();
    return compareWithGolden(raster.words(), raster.width(), raster.height(), name, tolerance);
}

std::string compareWithGolden(const std::vector<uint32_t>& pixels, int width, int height, const std::string& name,
                              int tolerance)
{
    const std::filesystem::path golden = std::filesystem::path(testGoldenFolder) / (name + ".png");
    const std::string actualPng = encodePng(pixels.data(), width, height);

    const char* update = std::getenv("QVN_UPDATE_GOLDENS");
    // Only the exact value 1 rewrites the golden; the check then passes without comparing
    // anything.
    if (update != nullptr && std::string(update) == "1")
    {
        writeFile(golden, actualPng);
        return {};
    }

    int w = 0, h = 0, gw = 0, gh = 0;
    // The drawing takes the same trip through PNG as the golden because PNG stores colour
    // unpremultiplied: a pixel with alpha 0 loses its colour on the way, and would otherwise
    // differ from its own golden.
    const std::vector<uint32_t> actual = decodePng(actualPng, &w, &h);
    const std::vector<uint32_t> expected = decodePng(readFile(golden), &gw, &gh);

    std::ostringstream why;
    // Starts as opaque black, which stays for equal pixels. With a missing golden or one of
    // another size nothing is compared, so the whole image stays black.
    std::vector<uint32_t> diff(actual.size(), 0xff000000u);
    int mismatches = 0, worst = 0;
    if (expected.empty())
        why << "golden " << golden << " is missing or unreadable (QVN_UPDATE_GOLDENS=1 writes it)";
    else if (gw != w || gh != h)
        why << "golden " << golden << " is " << gw << " x " << gh << ", the drawing " << w << " x " << h;
    else
    {
        for (size_t i = 0; i < actual.size(); ++i)
        {
            const int d = channelDifference(actual[i], expected[i]);
            worst = std::max(worst, d);
            // With tolerance 2, a difference of 3 is counted and painted red, while 1 or 2 only
            // turns the pixel grey.
            if (d > tolerance)
            {
                ++mismatches;
                diff[i] = 0xffff0000u;
            }
            else if (d > 0)
                diff[i] = 0xff808080u;
        }
        if (mismatches == 0)
            return {};
        why << name << ": " << mismatches << " pixels differ from the golden by more than " << tolerance
            << " (worst channel difference " << worst << ")";
    }
    // Reached only on failure, so a passing comparison leaves any earlier artifacts of that name
    // untouched.
    const std::filesystem::path artifacts = std::filesystem::path(QVN_TEST_ARTIFACTS_DIR) / "render" / name;
    writeFile(artifacts / "actual.png", actualPng);
    writeFile(artifacts / "diff.png", encodePng(diff.data(), w, h));
    why << "; see " << artifacts.string();
    return why.str();
}
