/*
 * Carries the settings for a typeface clone; the setters return the object itself, so calls can be
 * chained.
 */
#pragma once

#include "ui/sk/SkFontTypes.h"

// What a typeface clone changes: the collection index and a position on the variation axes.
struct SkFontArguments
{
    struct VariationPosition
    {
        struct Coordinate
        {
            SkFourByteTag axis;
            float value;
        };
        // Borrowed, not owned: copying a position copies this pointer, so the caller's array must
        // outlive every use of the arguments.
        const Coordinate* coordinates = nullptr;
        int coordinateCount = 0;
    };

    SkFontArguments& setCollectionIndex(int index)
    {
        collectionIndex = index;
        return *this;
    }
    SkFontArguments& setVariationDesignPosition(VariationPosition position)
    {
        // Replaces the whole earlier position; axes are not merged.
        variationDesignPosition = position;
        return *this;
    }
    int getCollectionIndex() const { return collectionIndex; }
    VariationPosition getVariationDesignPosition() const { return variationDesignPosition; }

private:
    int collectionIndex = 0;
    VariationPosition variationDesignPosition;
};
