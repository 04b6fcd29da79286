// The window's shader programs: their sources and how they are compiled and linked.
#include "platform/window/GlShaders.h"

#include <epoxy/gl.h>

#include <string>

namespace engine::gl {
namespace shaders {

#ifdef ERACROWD_GLES
// ES fragment shaders have no default float precision, so the bodies, which declare floats without
// one, would not compile without the second line.
const char* const kHeader = "#version 300 es\nprecision highp float;\n";
#else
const char* const kHeader = "#version 330 core\n";
#endif

// The model matrix arrives as four column attributes per instance, the colour as a fifth. Dividing
// the normal by the squared column lengths before multiplying by the matrix leaves one division by
// the scale: at x scale 2, a normal's x is divided by 4, then doubled, giving half. This holds
// only while the columns are perpendicular, so not for sheared models. The 1e-8 floor avoids
// dividing by zero on a flattened axis.
const char* const kLitVs = R"(
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec4 iM0;
layout(location = 3) in vec4 iM1;
layout(location = 4) in vec4 iM2;
layout(location = 5) in vec4 iM3;
layout(location = 6) in vec4 iColor;
uniform mat4 uViewProj;
out vec3 vNormal;
out vec3 vWorld;
out vec4 vColor;
void main() {
    mat4 m = mat4(iM0, iM1, iM2, iM3);
    vec4 w = m * vec4(aPos, 1.0);
    // Inverse transpose of rotation x scale, without inverting a matrix.
    vec3 s2 = max(vec3(dot(iM0.xyz, iM0.xyz), dot(iM1.xyz, iM1.xyz), dot(iM2.xyz, iM2.xyz)), vec3(1e-8));
    vNormal = mat3(m) * (aNormal / s2);
    vWorld = w.xyz;
    vColor = iColor;
    gl_Position = uViewProj * w;
}
)";
const char* const kLitFs = R"(
in vec3 vNormal;
in vec3 vWorld;
in vec4 vColor;
uniform vec3 uLight;
uniform vec3 uEye;
uniform vec4 uFogColor;
uniform vec2 uFog;
out vec4 fragColor;
void main() {
    vec3 n = normalize(vNormal);
    vec3 l = -normalize(uLight);
    float diffuse = max(dot(n, l), 0.0);
    // Sky above, warm ground bounce below: a flat, friendly look.
    vec3 ambient = mix(vec3(0.40, 0.37, 0.35), vec3(0.56, 0.58, 0.64), 0.5 + 0.5 * n.y);
    vec3 v = normalize(uEye - vWorld);
    float rim = pow(1.0 - max(dot(n, v), 0.0), 3.0) * 0.18;
    vec3 c = vColor.rgb * (ambient + 0.5 * diffuse) + vec3(rim);
    if (uFog.y > uFog.x) {
        float f = clamp((distance(vWorld, uEye) - uFog.x) / (uFog.y - uFog.x), 0.0, 1.0);
        c = mix(c, uFogColor.rgb, f * f);
    }
    fragColor = vec4(min(c, vec3(1.0)), vColor.a);
}
)";
// Shared by shapes and text: kShapeFs reads vUv as a position in the quad's own units, kTextFs as
// a texture coordinate.
const char* const kUiVs = R"(
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec2 aUv;
uniform mat4 uMvp;
out vec2 vUv;
void main() {
    vUv = aUv;
    gl_Position = uMvp * vec4(aPos, 1.0);
}
)";
// d is the signed distance to the edge, negative inside; fwidth turns it into about one pixel of
// smoothing, which plain rectangles skip. The rim covers d from -uOutline to 0. uFillMethod and
// uShape follow the order of FillSpec::Method and ShapeKind, and radial fills index four-element
// arrays, so uFillOrigin must be 0 to 3. Radial90 from origin 0, clockwise, starts at 45 + 45 = 90
// degrees; at amount 0.5 it shows angles from 90 down to 45.
const char* const kShapeFs = R"(
in vec2 vUv;
uniform vec4 uColor;
uniform vec2 uSize;
uniform int uShape;
uniform float uRadius;
uniform float uOutline;
uniform float uGradient;
uniform int uFillMethod;
uniform float uFillAmount;
uniform int uFillOrigin;
uniform int uFillClockwise;
out vec4 fragColor;
float RoundBox(vec2 p, vec2 b, float r) {
    vec2 q = abs(p) - b + vec2(r);
    return length(max(q, 0.0)) + min(max(q.x, q.y), 0.0) - r;
}
bool Shown(vec2 t) {
    if (uFillMethod == 0) return true;
    if (uFillMethod == 1) return (uFillOrigin == 0 ? t.x : 1.0 - t.x) <= uFillAmount;
    if (uFillMethod == 2) return (uFillOrigin == 0 ? t.y : 1.0 - t.y) <= uFillAmount;
    vec2 centre = vec2(0.5);
    float side = 0.0;
    float sweep = 360.0;
    if (uFillMethod == 5) {
        float sides[4] = float[4](-90.0, 0.0, 90.0, 180.0);  // bottom, right, top, left
        side = sides[uFillOrigin];
    } else if (uFillMethod == 4) {
        vec2 centres[4] = vec2[4](vec2(0.5, 0.0), vec2(0.0, 0.5), vec2(0.5, 1.0), vec2(1.0, 0.5));
        float sides[4] = float[4](-90.0, 180.0, 90.0, 0.0);  // bottom, left, top, right
        centre = centres[uFillOrigin];
        side = sides[uFillOrigin] + (uFillClockwise == 1 ? -90.0 : 90.0);
        sweep = 180.0;
    } else {
        vec2 corners[4] = vec2[4](vec2(0.0), vec2(0.0, 1.0), vec2(1.0), vec2(1.0, 0.0));
        float diagonals[4] = float[4](45.0, -45.0, -135.0, 135.0);
        centre = corners[uFillOrigin];
        side = diagonals[uFillOrigin] + (uFillClockwise == 1 ? 45.0 : -45.0);
        sweep = 90.0;
    }
    vec2 d = t - centre;
    float a = degrees(atan(d.y, d.x));
    float rel = uFillClockwise == 1 ? side - a : a - side;
    rel = mod(rel + 720.0, 360.0);
    return rel <= uFillAmount * sweep + 0.001;
}
void main() {
    vec2 t = vUv / max(uSize, vec2(1e-4));
    if (!Shown(t)) discard;
    vec2 p = vUv - uSize * 0.5;
    vec2 half_ = uSize * 0.5;
    float d;
    if (uShape == 2) {
        float k = length(p / max(half_, vec2(1e-4)));
        d = (k - 1.0) * min(half_.x, half_.y);
    } else {
        d = RoundBox(p, half_, uShape == 1 ? min(uRadius, min(half_.x, half_.y)) : 0.0);
    }
    float aa = max(fwidth(d), 1e-4);
    float alpha = uShape == 0 ? 1.0 : clamp(0.5 - d / aa, 0.0, 1.0);
    vec3 c = uColor.rgb * mix(1.0 - uGradient * 0.22, 1.0 + uGradient * 0.12, t.y);
    if (uOutline > 0.0) c = mix(uColor.rgb * 0.55, c, clamp(0.5 - (d + uOutline) / aa, 0.0, 1.0));
    fragColor = vec4(min(c, vec3(1.0)), uColor.a * alpha);
}
)";
// Colour and alpha are multiplied separately, so the output is not premultiplied and blending has
// to match.
const char* const kTextFs = R"(
in vec2 vUv;
uniform vec4 uColor;
uniform sampler2D uTex;
out vec4 fragColor;
void main() {
    vec4 t = texture(uTex, vUv);
    fragColor = vec4(uColor.rgb * t.rgb, uColor.a * t.a);
}
)";

}  // namespace shaders

namespace {

// Returns the shader object even when compiling fails; the failure shows only in `error`, cut to
// the log buffer's size.
unsigned Compile(GLenum type, const char* body, std::string& error) {
    unsigned s = glCreateShader(type);
    // The header goes first because #version must precede everything else in the source, and the
    // bodies carry none.
    const char* parts[2] = {shaders::kHeader, body};
    glShaderSource(s, 2, parts, nullptr);
    glCompileShader(s);
    int ok = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char log[2048];
        glGetShaderInfoLog(s, sizeof log, nullptr, log);
        error += std::string("a shader did not compile: ") + log;
    }
    return s;
}

}  // namespace

// Messages from both stages and the link are appended, so one call can report several. The program
// is returned even on failure, so callers must look at `error`, not for a zero id.
unsigned Link(const char* vs, const char* fs, std::string& error) {
    unsigned p = glCreateProgram();
    unsigned v = Compile(GL_VERTEX_SHADER, vs, error), f = Compile(GL_FRAGMENT_SHADER, fs, error);
    glAttachShader(p, v);
    glAttachShader(p, f);
    glLinkProgram(p);
    // An attached shader is only marked here; GL frees it once the program lets go of it.
    glDeleteShader(v);
    glDeleteShader(f);
    int ok = 0;
    glGetProgramiv(p, GL_LINK_STATUS, &ok);
    if (!ok) {
        char log[2048];
        glGetProgramInfoLog(p, sizeof log, nullptr, log);
        error += std::string("a shader program did not link: ") + log;
    }
    return p;
}

}  // namespace engine::gl
