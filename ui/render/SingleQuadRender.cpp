/*
 * Draws a texture as two triangles, using OpenGL objects built once in the constructor. The vertex
 * array holds the buffer bindings and attribute layout, so a draw binds that, sends the five
 * uniforms in order and issues one indexed call. The owner must set viewportWidth and
 * viewportHeight to nonzero values first, because the vertex shader divides by them.
 */
#include "ui/render/SingleQuadRender.h"
#include "ui/render/TKQGLBindingSaver.h"
#include "base/TKQRenderTiming.h"

using namespace juce::gl;

namespace
{
// TextureScale.z selects the vertical flip: the y term reduces to v at 0 and to 1 - v at 1, so v =
// 0.25 becomes 0.75. Loc.xy is the quad's top-left corner in pixels. As position.y runs from 0 to
// -1, Loc.y = 590 with a height of 100 covers 590 down to 490.
const char* const vertexSource = R"(#version 330 core
in vec3 position;
in vec2 texcoord_in;
out vec2 texcoord_from_vshader;
uniform vec4 Loc;
uniform vec2 ViewportSize;
uniform vec2 TextureOffset;
uniform vec3 TextureScale;
void main()
{
    vec2 tc = vec2(texcoord_in.x, texcoord_in.y + TextureScale.z - 2.0 * texcoord_in.y * TextureScale.z);
    texcoord_from_vshader = (tc + TextureOffset) * TextureScale.xy;
    vec2 p = ((Loc.xy + Loc.zw * position.xy) / ViewportSize) * 2.0 - 1.0;
    gl_Position = vec4(p.x, p.y, position.z, 1.0);
}
)";

// All four channels are scaled together, which keeps a premultiplied texture premultiplied.
const char* const fragmentSource = R"(#version 330 core
in vec2 texcoord_from_vshader;
out vec4 outColor;
uniform sampler2D texSampler;
uniform float ExtraAlpha;
void main()
{
    outColor = texture(texSampler, texcoord_from_vshader) * ExtraAlpha;
}
)";

// Positions (x, y, z) then texture coordinates (u, v): the quad grows right and down from its anchor.
const GLfloat quadVertices[20] = { 0, 0, 0, 1, -1, 0, 0, -1, 0, 1, 0, 0, 0, 0, 1, 1, 0, 1, 1, 0 };
// The two triangles share the diagonal from vertex 0 (0, 0) to vertex 1 (1, -1).
const GLuint quadIndices[6] = { 0, 1, 2, 0, 3, 1 };

GLuint compile(GLenum type, const char* source)
{
    const GLuint shader = glCreateShader(type);
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    return shader;
}
}

GLint Shader::getUniformLocation(const std::string& name)
{
    const auto found = locations.find(name);
    if (found != locations.end())
        return found->second;
    const GLint location = glGetUniformLocation(program, name.c_str());
    locations.emplace(name, location);
    return location;
}

SingleQuadRender::SingleQuadRender()
{
    TKQGLBindingSaver saver { GL_VERTEX_ARRAY_BINDING, GL_ARRAY_BUFFER_BINDING, GL_ELEMENT_ARRAY_BUFFER_BINDING };
    shader = std::make_shared<Shader>();
    const GLuint vs = compile(GL_VERTEX_SHADER, vertexSource);
    const GLuint fs = compile(GL_FRAGMENT_SHADER, fragmentSource);
    shader->program = glCreateProgram();
    glAttachShader(shader->program, vs);
    glAttachShader(shader->program, fs);
    glLinkProgram(shader->program);
    glDeleteShader(vs);
    glDeleteShader(fs);
    // drawTexture sends its values in this same order. setNextUniform pairs them by position
    // alone, so a change of order here needs the same change there.
    const char* names[5] = { "Loc", "ViewportSize", "TextureOffset", "TextureScale", "ExtraAlpha" };
    for (int i = 0; i < 5; ++i)
        shader->uniformLocations[i] = shader->getUniformLocation(names[i]);

    glGenBuffers(1, &indexBuffer);
    glGenBuffers(1, &vertexBuffer);
    glGenVertexArrays(1, &vertexArray);
    glBindVertexArray(vertexArray);
    glBindBuffer(GL_ARRAY_BUFFER, vertexBuffer);
    glBufferData(GL_ARRAY_BUFFER, sizeof(quadVertices), quadVertices, GL_STATIC_DRAW);
    // The vertex array bound above records this binding, so drawTexture need not bind the index
    // buffer itself.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, indexBuffer);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, sizeof(quadIndices), quadIndices, GL_STATIC_DRAW);

    const GLint position = glGetAttribLocation(shader->program, "position");
    if (position >= 0)
    {
        glVertexAttribPointer(GLuint(position), 3, GL_FLOAT, GL_FALSE, 0, nullptr);
        glEnableVertexAttribArray(GLuint(position));
        const GLint texcoord = glGetAttribLocation(shader->program, "texcoord_in");
        if (texcoord >= 0)
        {
            // The texture coordinates follow four positions of three 4-byte floats: 4 x 3 x 4 = 48
            // bytes.
            glVertexAttribPointer(GLuint(texcoord), 2, GL_FLOAT, GL_FALSE, 0, reinterpret_cast<const void*>(48));
            glEnableVertexAttribArray(GLuint(texcoord));
        }
    }
}

void SingleQuadRender::setNextUniform(float x, float y, float z, float w, int count)
{
    // The cursor is not checked against the five slots, so drawTexture must reset it to 0 before
    // its first uniform and send no more than five.
    const GLint location = shader->uniformLocations[shader->uniformCursor++];
    switch (count)
    {
    case 1: glUniform1f(location, x); break;
    case 2: glUniform2f(location, x, y); break;
    case 3: glUniform3f(location, x, y, z); break;
    default: glUniform4f(location, x, y, z, w); break;
    }
}

void SingleQuadRender::drawTexture(const TKQTexture& texture)
{
    TKQRenderTiming::Scope timing(TKQRenderTiming::driver);
    glUseProgram(shader->program);
    shader->uniformCursor = 0;
    // Loc's y is measured up from the bottom of the target.
    setNextUniform(texture.offset[0] - origin[0], origin[1] - texture.offset[1] + float(viewportHeight), texture.drawWidth,
                   texture.drawHeight, 4);
    setNextUniform(float(viewportWidth), float(viewportHeight), 0, 0, 2);
    // Pixels become a fraction of the texture: an origin of 64 in a width of 256 gives 0.25.
    setNextUniform(texture.textureOrigin[0] / float(texture.width), texture.textureOrigin[1] / float(texture.height), 0, 0, 2);
    setNextUniform(1, 1, texture.flipY ? 1.0f : 0.0f, 0, 3);
    setNextUniform(texture.alpha, 0, 0, 0, 1);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, texture.id);
    // The vertex array is put back after the draw; the program, the active texture unit and its 2D
    // texture stay as set here.
    GLint previousArray = 0;
    glGetIntegerv(GL_VERTEX_ARRAY_BINDING, &previousArray);
    glBindVertexArray(vertexArray);
    glDrawElements(GL_TRIANGLES, 6, GL_UNSIGNED_INT, nullptr);
    glBindVertexArray(GLuint(previousArray));
}
