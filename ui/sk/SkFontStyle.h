/*
 * A small constant-friendly value describing a face's style, normal weight and width and upright
 * by default.
 */
#pragma once

// Weight (100-900), width (1-9, 5 normal) and slant. Only a hint when matching system faces.
class SkFontStyle
{
public:
    enum Weight
    {
        kNormal_Weight = 400,
        kBold_Weight = 700,
    };
    enum Width
    {
        kNormal_Width = 5,
    };
    enum Slant
    {
        kUpright_Slant,
        kItalic_Slant,
        kOblique_Slant,
    };

    constexpr SkFontStyle() = default;
    // Values are stored as given, with no range check or snapping to the named constants, so 450
    // stays 450.
    constexpr SkFontStyle(int weight, int width, Slant slant) : w(weight), wd(width), s(slant) {}

    constexpr int weight() const { return w; }
    constexpr int width() const { return wd; }
    constexpr Slant slant() const { return s; }

    friend constexpr bool operator==(const SkFontStyle& a, const SkFontStyle& b)
    {
        // Exact match on all three parts; weights 400 and 401 are different styles.
        return a.w == b.w && a.wd == b.wd && a.s == b.s;
    }

private:
    int w = kNormal_Weight;
    int wd = kNormal_Width;
    Slant s = kUpright_Slant;
};
