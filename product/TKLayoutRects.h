/*
 * Holds the six canvas rectangles as named members and also hands them out by number through a
 * table of member pointers.
 */
#pragma once

#include "product/TKRect.h"

#include <array>
#include <cstddef>
#include <stdexcept>

// The canvas areas. Index order 0..5 is fixed: parameter placements name areas by it.
struct TKLayoutRects
{
    TKRect mainArea;
    TKRect advancedPaneArea;
    TKRect sidebarArea;
    TKRect presetArea;
    TKRect mainToolbarArea;
    TKRect bannerArea;

    const TKRect& at(std::size_t index) const
    {
        // This order sets the index, so at(2) gives sidebarArea; it has to follow the member
        // order, which brace initialisation uses.
        static constexpr std::array areas { &TKLayoutRects::mainArea, &TKLayoutRects::advancedPaneArea,
                                            &TKLayoutRects::sidebarArea, &TKLayoutRects::presetArea,
                                            &TKLayoutRects::mainToolbarArea, &TKLayoutRects::bannerArea };
        if (index >= areas.size())
            throw std::out_of_range("TKLayoutRects::at() : index is out of range");
        return this->*areas[index];
    }
};
