/*
 * Loads font faces from memory, from a file or through fontconfig, and answers questions on their
 * glyphs with HarfBuzz. Each way of loading ends in a blob that owns its bytes; faceFromBlob turns
 * it into FaceData, and MakeFromFace wraps that in an Engine with an hb_font of its own. makeClone
 * puts another Engine over the same FaceData, so the face is shared while axis values and glyph
 * caches belong to the instance. A face is made immutable as soon as it is created, and the
 * outline cache is filled under a mutex.
 */
#include "ui/sk/SkTypeface.h"
#include "ui/sk/impl/TypefaceEngine.h"

#include "base/PlainFileRead.h"

#include <fontconfig/fontconfig.h>
#include <hb-ot.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <string>
#include <vector>

namespace
{
// Each typeface takes the next number, clones included.
std::atomic<uint32_t> nextTypefaceId { 1 };

// Larger than any face or collection a desktop installs (the CJK collections take tens of MiB).
constexpr size_t maximumFontFileBytes = 64u << 20;

struct OutlineSink
{
    SkPath* path;
};

// HarfBuzz draws with y up in font units; the path keeps y down like every other path here.
void moveTo(hb_draw_funcs_t*, void* sink, hb_draw_state_t*, float x, float y, void*)
{
    static_cast<OutlineSink*>(sink)->path->moveTo(x, -y);
}
void lineTo(hb_draw_funcs_t*, void* sink, hb_draw_state_t*, float x, float y, void*)
{
    static_cast<OutlineSink*>(sink)->path->lineTo(x, -y);
}
void quadTo(hb_draw_funcs_t*, void* sink, hb_draw_state_t*, float cx, float cy, float x, float y, void*)
{
    static_cast<OutlineSink*>(sink)->path->quadTo(cx, -cy, x, -y);
}
void cubicTo(hb_draw_funcs_t*, void* sink, hb_draw_state_t*, float c1x, float c1y, float c2x, float c2y, float x,
             float y, void*)
{
    static_cast<OutlineSink*>(sink)->path->cubicTo(c1x, -c1y, c2x, -c2y, x, -y);
}
void closePath(hb_draw_funcs_t*, void* sink, hb_draw_state_t*, void*) { static_cast<OutlineSink*>(sink)->path->close(); }

hb_draw_funcs_t* drawFuncs()
{
    // Built on first use, which a function-local static makes happen once even with several
    // threads, and kept until the process ends.
    static hb_draw_funcs_t* funcs = [] {
        hb_draw_funcs_t* f = hb_draw_funcs_create();
        hb_draw_funcs_set_move_to_func(f, moveTo, nullptr, nullptr);
        hb_draw_funcs_set_line_to_func(f, lineTo, nullptr, nullptr);
        hb_draw_funcs_set_quadratic_to_func(f, quadTo, nullptr, nullptr);
        hb_draw_funcs_set_cubic_to_func(f, cubicTo, nullptr, nullptr);
        hb_draw_funcs_set_close_path_func(f, closePath, nullptr, nullptr);
        hb_draw_funcs_make_immutable(f);
        return f;
    }();
    return funcs;
}

std::string familyNameOf(hb_face_t* face)
{
    // Name ID 16 is asked for first; the plain family name counts only when that one is empty.
    for (hb_ot_name_id_t id : { hb_ot_name_id_t(16), hb_ot_name_id_t(HB_OT_NAME_ID_FONT_FAMILY) })
    {
        // The first call only returns the length and the second fills the buffer. The size passed
        // in has to leave room for a terminating zero, while the size written back does not count
        // it, hence the extra byte and the final resize.
        unsigned length = hb_ot_name_get_utf8(face, id, HB_LANGUAGE_INVALID, nullptr, nullptr);
        if (length == 0)
            continue;
        std::string name(length + 1, '\0');
        unsigned size = length + 1;
        hb_ot_name_get_utf8(face, id, HB_LANGUAGE_INVALID, &size, name.data());
        name.resize(size);
        return name;
    }
    return {};
}

// The length of a blob HarfBuzz hands over, which is then let go.
unsigned lengthOf(hb_blob_t* blob)
{
    const unsigned length = hb_blob_get_length(blob);
    hb_blob_destroy(blob);
    return length;
}

// The face at index, or null when the blob holds none (hb_face_count is 0 for non-fonts).
std::shared_ptr<FaceData> faceFromBlob(hb_blob_t* blob, int index)
{
    std::shared_ptr<FaceData> data;
    if (index >= 0 && unsigned(index) < hb_face_count(blob))
    {
        data = std::make_shared<FaceData>(blob, unsigned(index));
        // hb_face_create does not return null for data it cannot use, so a face without glyphs is
        // what gives such data away.
        if (hb_face_get_glyph_count(data->face) == 0)
            data.reset();
    }
    // Gives up the caller's reference whatever the outcome; a face made from the blob holds a
    // reference of its own.
    hb_blob_destroy(blob);
    return data;
}
} // namespace

// Members are initialised in the order they are declared, and face comes before colour, so the
// colour tables can already read the new face. Moving colour above face in the struct would break
// this.
FaceData::FaceData(hb_blob_t* blob, unsigned faceIndex)
    : face(hb_face_create(blob, faceIndex)), index(faceIndex), colour(face)
{
    hb_face_make_immutable(face);
    unitsPerEm = int(hb_face_get_upem(face));
    familyName = familyNameOf(face);
}

FaceData::~FaceData() { hb_face_destroy(face); }

SkTypeface::Engine::Engine(std::shared_ptr<const FaceData> data) : faceData(std::move(data))
{
    font = hb_font_create(faceData->face);
    // Numbers from this font need multiplying by size / unitsPerEm: with 1000 units per em at size
    // 20, an advance of 500 is 10.
    hb_font_set_scale(font, faceData->unitsPerEm, faceData->unitsPerEm);
}

SkTypeface::Engine::~Engine() { hb_font_destroy(font); }

// The glyph sits behind a unique_ptr, so the returned reference stays valid when the map grows and
// after the lock is released, as long as the engine lives. The lock is held while a glyph is
// built, so two threads asking for the same one do not build it twice.
const SkTypeface::Engine::Glyph& SkTypeface::Engine::glyph(SkGlyphID id) const
{
    std::lock_guard<std::mutex> lock(glyphMutex);
    auto& slot = glyphs[id];
    if (slot)
        return *slot;
    slot = std::make_unique<Glyph>();
    OutlineSink sink { &slot->outline };
    // HarfBuzz calls moveTo, lineTo and the others during this call, and they write into
    // slot->outline through the sink.
    hb_font_get_glyph_shape(font, id, drawFuncs(), &sink);

    hb_face_t* face = faceData->face;
    const ColourTables& colour = faceData->colour;
    // Extents with an area mean the font claims ink for the glyph, which can hold even where no
    // outline came back.
    const auto inked = [&] {
        hb_glyph_extents_t extents {};
        return hb_font_get_glyph_extents(font, id, &extents) && extents.width != 0 && extents.height != 0;
    };
    // The order is the order of preference: layers win over an image, and an image over the
    // outline. The table flags are tested first, which spares faces without such tables the lookup
    // for each glyph. A glyph that passes none of the tests keeps the look it was created with,
    // blank.
    if (colour.hasLayers && hb_ot_color_glyph_get_layers(face, id, 0, nullptr, nullptr) > 0)
        slot->look = GlyphLook::layers;
    else if (colour.hasImages && lengthOf(hb_ot_color_glyph_reference_png(font, id)) > 0)
        slot->look = GlyphLook::image;
    else if (!slot->outline.isEmpty())
        slot->look = GlyphLook::outline;
    // A glyph that promises ink (the font's own missing glyph included) is never left blank.
    else if (id == 0 || inked() || colour.hasPaintGraph(id)
             || (colour.hasSvg && lengthOf(hb_ot_color_glyph_reference_svg(face, id)) > 0))
        slot->look = GlyphLook::missingGlyph;
    return *slot;
}

std::vector<ColourLayer> SkTypeface::Engine::layers(SkGlyphID glyph) const
{
    std::vector<ColourLayer> result;
    if (!faceData->colour.hasLayers)
        return result;
    hb_face_t* face = faceData->face;
    // With no array given, the call only returns the count. The second call fills the vector and
    // sets count to the number delivered.
    unsigned count = hb_ot_color_glyph_get_layers(face, glyph, 0, nullptr, nullptr);
    std::vector<hb_ot_color_layer_t> found(count);
    hb_ot_color_glyph_get_layers(face, glyph, 0, &count, found.data());
    const std::vector<SkColor>& palette = faceData->colour.palette;
    for (unsigned i = 0; i < count; ++i)
    {
        // 0xFFFF is the text's colour; an index past the palette is drawn in it too.
        const unsigned index = found[i].color_index;
        // With a palette of 4 colours, index 3 gives a palette colour, while 4 and 0xFFFF both
        // count as foreground.
        const bool foreground = index >= palette.size();
        result.push_back({ SkGlyphID(found[i].glyph), foreground ? SK_ColorBLACK : palette[index], foreground });
    }
    return result;
}

std::shared_ptr<const GlyphImage> SkTypeface::Engine::image(SkGlyphID glyph) const
{
    if (!faceData->colour.hasImages)
        return nullptr;
    return images.find(glyph, [&] {
        hb_blob_t* png = hb_ot_color_glyph_reference_png(font, glyph);
        unsigned length = 0;
        const char* bytes = hb_blob_get_data(png, &length);
        std::shared_ptr<const GlyphImage> decoded = decodeGlyphPng(bytes, length);
        // The bytes belong to the blob, so it is let go only once decoding is over.
        hb_blob_destroy(png);
        return decoded;
    });
}

SkPath SkTypeface::Engine::missingGlyphBox(SkGlyphID glyph) const
{
    const float em = float(faceData->unitsPerEm);
    hb_position_t advance = hb_font_get_glyph_h_advance(font, glyph);
    // Without a positive advance half an em stands in, so that the box still has an area.
    const float width = advance > 0 ? float(advance) : em * 0.5f;
    // A hollow box from the baseline to about the cap height, inset from the advance on both sides.
    const float left = width * 0.1f, right = width * 0.9f, top = -em * 0.7f;
    // The limit of a quarter keeps at least half the width open inside. With 1000 units per em and
    // an advance of 600 the box runs from 60 to 540, and its wall is the smaller of 60 and 120.
    const float thickness = std::min(em * 0.06f, (right - left) / 4);
    SkPath box;
    box.addRect(SkRect::MakeLTRB(left, top, right, 0));
    // Wound against the outer rectangle, so that the nonzero fill rule leaves the inside empty.
    box.addRect(SkRect::MakeLTRB(left + thickness, top + thickness, right - thickness, -thickness), SkPathDirection::kCCW);
    return box;
}

SkTypeface::SkTypeface(std::unique_ptr<Engine> e) : engineData(std::move(e)), id(nextTypefaceId.fetch_add(1)) {}

SkTypeface::~SkTypeface() = default;

sk_sp<SkTypeface> SkTypeface::MakeFromData(sk_sp<SkData> data, int index)
{
    if (!data || data->isEmpty())
        return nullptr;
    // The blob keeps the data alive through a reference of its own.
    SkData* held = sk_ref_sp(data.get()).release();
    // The extra reference taken above passes to the blob, and the callback gives it back when
    // HarfBuzz lets the blob go.
    hb_blob_t* blob = hb_blob_create(static_cast<const char*>(held->data()), unsigned(held->size()),
                                     HB_MEMORY_MODE_READONLY, held, [](void* d) { static_cast<SkData*>(d)->unref(); });
    return MakeFromFace(faceFromBlob(blob, index));
}

sk_sp<SkTypeface> SkTypeface::MakeFromFace(std::shared_ptr<const FaceData> face)
{
    // Null is passed on, so that the loaders can hand over faceFromBlob's result without a test of
    // their own.
    if (!face)
        return nullptr;
    return sk_sp<SkTypeface>(new SkTypeface(std::make_unique<Engine>(std::move(face))));
}

sk_sp<SkTypeface> SkTypeface::MakeFromFile(const char path[], int index)
{
    if (path == nullptr || *path == '\0')
        return nullptr;
    // Read into memory, never mapped: a font file truncated or rewritten in place while a face is
    // in use would end the process with SIGBUS at the next glyph read from a mapping.
    FileContents contents = readPlainFile(path, maximumFontFileBytes);
    if (contents.status != FileContents::Status::read || contents.bytes.empty())
        return nullptr;
    // The string goes to its final place on the heap before its data pointer is taken, because
    // moving a short string also moves its bytes. The callback deletes it together with the blob.
    auto* bytes = new std::string(std::move(contents.bytes));
    hb_blob_t* blob = hb_blob_create(bytes->data(), unsigned(bytes->size()), HB_MEMORY_MODE_READONLY, bytes,
                                     [](void* owned) { delete static_cast<std::string*>(owned); });
    return MakeFromFace(faceFromBlob(blob, index));
}

sk_sp<SkTypeface> SkTypeface::MakeDefault()
{
    // Pinned to DejaVu Sans (found through fontconfig), so text looks the same on every machine.
    static const sk_sp<SkTypeface> defaultFace = [] {
        sk_sp<SkTypeface> face;
        FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>("DejaVu Sans:style=Book"));
        // FcFontMatch expects a pattern that has been through both substitutions.
        FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
        FcDefaultSubstitute(pattern);
        FcResult result = FcResultNoMatch;
        if (FcPattern* match = FcFontMatch(nullptr, pattern, &result))
        {
            FcChar8* file = nullptr;
            int index = 0;
            // The file name belongs to match, so the font is loaded before match is destroyed.
            if (FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch)
            {
                FcPatternGetInteger(match, FC_INDEX, 0, &index);
                face = MakeFromFile(reinterpret_cast<const char*>(file), index);
            }
            FcPatternDestroy(match);
        }
        FcPatternDestroy(pattern);
        return face;
    }();
    // The search runs once per process. A failure is kept as well, so callers have to be ready for
    // null.
    return defaultFace;
}

sk_sp<SkTypeface> SkTypeface::makeClone(const SkFontArguments& arguments) const
{
    // The new engine starts at the face's default position, not at this instance's, so an axis
    // left out of the arguments is back at its default.
    auto engine = std::make_unique<Engine>(engineData->faceData);
    const auto position = arguments.getVariationDesignPosition();
    std::vector<hb_variation_t> variations;
    for (int i = 0; i < position.coordinateCount; ++i)
        variations.push_back({ position.coordinates[i].axis, position.coordinates[i].value });
    // HarfBuzz ignores axes the face lacks and clamps each value to its axis.
    hb_font_set_variations(engine->font, variations.data(), unsigned(variations.size()));
    return sk_sp<SkTypeface>(new SkTypeface(std::move(engine)));
}

int SkTypeface::getVariationDesignPosition(SkFontArguments::VariationPosition::Coordinate coordinates[],
                                           int count) const
{
    hb_face_t* face = engineData->faceData->face;
    const unsigned axisCount = hb_ot_var_get_axis_count(face);
    // The axis count is returned in any case, and coordinates are written only when all of them
    // fit. A caller can thus ask with null first and size its array from the answer.
    if (coordinates == nullptr || count < int(axisCount))
        return int(axisCount);
    std::vector<hb_ot_var_axis_info_t> axes(axisCount);
    unsigned n = axisCount;
    hb_ot_var_get_axis_infos(face, 0, &n, axes.data());
    unsigned coordCount = 0;
    // Null when no variations were set; the axis defaults are reported then. On an axis from 100
    // to 900, a value asked for as 1000 is reported as 900.
    const float* design = hb_font_get_var_coords_design(engineData->font, &coordCount);
    // HarfBuzz keeps the values as asked and clamps them when it uses them; report what it uses.
    for (unsigned i = 0; i < axisCount; ++i)
        coordinates[i] = { axes[i].tag, design != nullptr && i < coordCount
                                            ? std::clamp(design[i], axes[i].min_value, axes[i].max_value)
                                            : axes[i].default_value };
    return int(axisCount);
}

int SkTypeface::getUnitsPerEm() const { return engineData->faceData->unitsPerEm; }
int SkTypeface::countGlyphs() const { return int(hb_face_get_glyph_count(engineData->faceData->face)); }

SkGlyphID SkTypeface::unicharToGlyph(SkUnichar unichar) const
{
    hb_codepoint_t glyph = 0;
    // Glyph 0 is the font's missing glyph, so a result of 0 means that the face lacks the
    // character.
    return hb_font_get_nominal_glyph(engineData->font, hb_codepoint_t(unichar), &glyph) ? SkGlyphID(glyph) : 0;
}

void SkTypeface::getFamilyName(SkString* familyName) const
{
    if (familyName)
        *familyName = SkString(engineData->faceData->familyName);
}

SkFontStyle SkTypeface::fontStyle() const
{
    const float weight = hb_style_get_value(engineData->font, HB_STYLE_TAG_WEIGHT);
    return SkFontStyle(std::clamp(int(std::lround(weight)), 1, 1000), SkFontStyle::kNormal_Width,
                       SkFontStyle::kUpright_Slant);
}
