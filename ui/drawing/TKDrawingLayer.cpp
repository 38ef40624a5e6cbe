/*
 * Turns drawing items from JSON into elements holding ready Skia objects, so that painting needs
 * no JSON. For each item the constructor calls readItem, which applies the theme's style through
 * readStyle and then the item's own effects, path, bounds and parameter filter. An element joins
 * the layer only once it is fully read: a wrong type or a missing required key throws, and that
 * item alone is dropped. replaceColours works on the finished elements.
 */
#include "ui/drawing/TKDrawingLayer.h"

#include <cmath>

namespace
{
using json = nlohmann::json;

// Reads the style's keys into the element. Throws nlohmann's exceptions on values of a wrong type.
void readStyle(const json& style, TKDrawingElement& e)
{
    if (!style.is_object())
        return;
    if (style.contains("fill"))
    {
        // Either ["f", colour] or ["g", [[colour, [x, y]], [colour, [x, y]]]]. Only the first two
        // stops of a gradient are read, and fewer than two throws.
        const json& fill = style.at("fill");
        const json& kind = fill.at(0);
        if (kind == "f")
            e.fillColour = fill.at(1).get<uint32_t>();
        else if (kind == "g")
        {
            const json& stops = fill.at(1);
            const SkPoint points[2] = {
                { stops.at(0).at(1).at(0).get<float>(), stops.at(0).at(1).at(1).get<float>() },
                { stops.at(1).at(1).at(0).get<float>(), stops.at(1).at(1).at(1).get<float>() },
            };
            const SkColor colours[2] = { stops.at(0).at(0).get<uint32_t>(), stops.at(1).at(0).get<uint32_t>() };
            e.shader = SkGradientShader::MakeLinear(points, colours, nullptr, 2, SkTileMode::kClamp, 0, nullptr);
        }
    }
    if (style.contains("stroke"))
    {
        // The JSON has the colour first and the width second, the reverse of Stroke's fields.
        const json& stroke = style.at("stroke");
        e.stroke = TKDrawingElement::Stroke { stroke.at(1).get<float>(), stroke.at(0).get<uint32_t>() };
    }
    if (style.contains("dash"))
    {
        const json& dash = style.at("dash");
        const std::vector<float> intervals = dash.at(0).get<std::vector<float>>();
        e.pathEffect = SkDashPathEffect::Make(intervals.data(), int(intervals.size()), dash.at(1).get<float>());
    }
    if (style.contains("shadow"))
    {
        const json& shadow = style.at("shadow");
        const int32_t radius = shadow.at(0).get<int32_t>();
        const float opacity = shadow.at(1).get<float>();
        // Single precision, ties to even: 0.3 gives 76.
        const uint32_t alpha = opacity <= 0 ? 0 : opacity >= 1 ? 255
                                                               : uint32_t(std::nearbyint(opacity * 255.0f));
        const json& clip = shadow.at(2);
        // Fractions are cut towards zero: 10.7 becomes 10 and -0.5 becomes 0.
        e.shadowClip = { int32_t(clip.at(0).get<float>()), int32_t(clip.at(1).get<float>()),
                         int32_t(clip.at(2).get<float>()), int32_t(clip.at(3).get<float>()) };
        // The opacity replaces the colour's own alpha: 0xFF102030 at opacity 0.3 (alpha 76, 0x4C)
        // gives 0x4C102030.
        e.shadow = TKDrawingElement::Shadow { (shadow.at(3).get<uint32_t>() & 0x00FFFFFFu) | (alpha << 24), radius };
        // Has to come after the fill is read, since it drops a plain fill. A gradient stays and is
        // drawn beneath the shadow.
        e.fillColour = 0;
    }
}

// The element of one item, or nothing when the parameter filter drops it.
bool readItem(const json& item, const std::string& themeKey, const std::set<int>& parameters, TKDrawingElement& e)
{
    // A theme's style replaces the default one whole; keys it lacks are not taken from "default".
    // With neither present, at() throws and the item is skipped.
    const bool hasTheme = item.is_object() && item.contains(themeKey);
    readStyle(hasTheme ? item.at(themeKey) : item.at("default"), e);

    if (item.contains("shake"))
    {
        const json& shake = item.at("shake");
        // Shares pathEffect with the dash, so an item with both keeps only the shake. The constant
        // seed argument adds no variation from one drawing to the next.
        e.pathEffect = SkDiscretePathEffect::Make(shake.at(0).get<float>(), shake.at(1).get<float>(), 0);
    }
    // Skia wants a sigma here, a third of the stored value: 9 gives 3.
    if (item.contains("blur"))
        e.maskFilter = SkMaskFilter::MakeBlur(kNormal_SkBlurStyle, item.at("blur").at(0).get<float>() / 3, true);
    if (item.contains("sk_pts"))
    {
        std::vector<SkPoint> points;
        for (const json& p : item.at("sk_pts"))
            points.push_back({ p.at(0).get<float>(), p.at(1).get<float>() });
        const std::vector<uint8_t> verbs = item.at("sk_verbs").get<std::vector<uint8_t>>();
        // No conic weights are supplied, so the verbs must not include conics.
        e.path = SkPath::Make(points.data(), int(points.size()), verbs.data(), int(verbs.size()), nullptr, 0,
                              SkPathFillType::kWinding, false);
    }
    if (item.contains("bounds"))
    {
        const json& b = item.at("bounds");
        e.bounds = { b.at(0).get<float>(), b.at(1).get<float>(), b.at(2).get<float>(), b.at(3).get<float>() };
    }
    if (item.contains("hideIfParametersVisible"))
    {
        const std::vector<int> needed = item.at("hideIfParametersVisible").get<std::vector<int>>();
        // With indices 2 and 5 listed, parameters {2} drops the item and {2, 5, 7} keeps it. An
        // empty list filters nothing.
        if (!needed.empty())
        {
            if (parameters.empty())
                return false;
            for (int index : needed)
                if (parameters.count(index) == 0)
                    return false;
        }
    }
    return true;
}
} // namespace

TKDrawingLayer::TKDrawingLayer(const nlohmann::json& items, const std::string& themeKey, const std::set<int>& parameters)
{
    std::vector<const nlohmann::json*> list;
    // The list only points into items, which is enough because it is used up before the
    // constructor returns.
    if (items.is_array() || items.is_object())
        for (const auto& item : items)
            list.push_back(&item);
    else if (!items.is_null())
        list.push_back(&items);

    for (const nlohmann::json* item : list)
    {
        TKDrawingElement element;
        try
        {
            if (!item->is_object() || !readItem(*item, themeKey, parameters, element))
                continue;
        }
        catch (const nlohmann::json::exception&)
        {
            // A translations file may bring values of the wrong type: that item is left out.
            continue;
        }
        elements.push_back(std::move(element));
    }
}

void TKDrawingLayer::replaceColours(uint32_t colour)
{
    for (TKDrawingElement& element : elements)
    {
        // A gradient alone has fillColour 0, so the shader is tested too; an element with neither
        // stays unfilled.
        if (element.fillColour != 0 || element.shader)
        {
            element.fillColour = colour;
            element.shader = nullptr;
        }
        if (element.stroke.isValid())
            element.stroke = TKDrawingElement::Stroke { element.stroke.value().width, colour };
        // The new colour brings its own alpha, so the opacity read from the drawing is lost here;
        // the radius is kept.
        if (element.shadow.isValid())
            element.shadow = TKDrawingElement::Shadow { colour, element.shadow.value().radius };
    }
}
