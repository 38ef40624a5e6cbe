#pragma once

#include "ui/sk/SkSurface.h"

#include <cairo.h>

// The backend's view of a surface.
class SkSurfaceAccess
{
public:
    static cairo_surface_t* cairoSurface(const SkSurface& surface);
};
