#pragma once

#include "ui/render/TKQTexture.h"

#include <memory>
#include <string>
#include <unordered_map>

// The textured-quad program and its uniform locations (looked up once, cached by name, -1 included).
class Shader
{
public:
    GLint getUniformLocation(const std::string& name);

    GLuint program = 0;
    uint32_t uniformCursor = 0;
    // "Loc", "ViewportSize", "TextureOffset", "TextureScale", "ExtraAlpha".
    GLint uniformLocations[5] { -1, -1, -1, -1, -1 };

private:
    std::unordered_map<std::string, GLint> locations;
};

// Draws one texture as a screen-aligned quad into the current target. One static quad per context.
// Render thread, with the context current (constructor included).
class SingleQuadRender
{
public:
    SingleQuadRender();

    // Blending is the caller's: layers use (one, one minus source alpha), premultiplied.
    void drawTexture(const TKQTexture& texture);

    GLuint vertexArray = 0;
    GLuint vertexBuffer = 0;
    GLuint indexBuffer = 0;
    uint32_t viewportWidth = 0;
    uint32_t viewportHeight = 0;
    std::shared_ptr<Shader> shader;
    // Display scale x UI scale, kept by the owner.
    float scale = 1.0f;
    float origin[2] { 0, 0 };

private:
    void setNextUniform(float x, float y, float z, float w, int count);
};
