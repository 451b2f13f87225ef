/*
 * Holds the GLSL text for lit meshes, depth-only drawing, the sky, the 2D overlay and world-space
 * sprites, in vertex and fragment pairs. A vertex source's outputs match its fragment source's
 * inputs by name and type, so both must change together. No source has a #version line: it, and
 * the optional UNLIT and GAUGE defines, must go ahead of the text before compiling. Attribute
 * locations are fixed here, so vertex arrays have to be laid out to match.
 */
#pragma once
// GLSL sources of the built-in programs.
namespace zel::glsl {

// Normals have their own matrix because uModel would tilt them under non-uniform scale. vNormal
// leaves here unnormalized; the fragment stage normalizes it after interpolation, which shortens
// it anyway.
inline constexpr const char* kLitVertex = R"(
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUV;
uniform mat4 uModel;
uniform mat4 uViewProj;
uniform mat4 uLightViewProj;
uniform mat3 uNormalMat;
out vec3 vWorld;
out vec3 vNormal;
out vec2 vUV;
out vec4 vLight;
void main() {
  vec4 w = uModel * vec4(aPos, 1.0);
  vWorld = w.xyz;
  vNormal = uNormalMat * aNormal;
  vUV = aUV;
  vLight = uLightViewProj * w;
  gl_Position = uViewProj * w;
}
)";

// Shadow() maps the light's clip space from -1..1 to 0..1 and counts points outside the map as
// lit. The bias grows from 0.0015 facing the sun to 0.0045 at grazing angles, against
// self-shadowing. Four comparison taps are averaged, so three lit taps give 0.75. uSunDir is the
// way the light travels, hence the minus signs. Back faces flip the normal so both sides are lit.
// With a fog range of 10 to 110, a distance of 60 is half fogged; the 0.001 floor avoids dividing
// by zero when both ends are equal.
inline constexpr const char* kLitFragment = R"(
in vec3 vWorld;
in vec3 vNormal;
in vec2 vUV;
in vec4 vLight;
out vec4 fragColor;
uniform sampler2D _MainTex;
uniform vec4 _Color;
uniform vec3 uSunDir;
uniform vec3 uSunColor;
uniform vec3 uAmbSky;
uniform vec3 uAmbGround;
uniform sampler2DShadow uShadowMap;
uniform int uShadows;
uniform float uShadowTexel;
uniform vec3 uCamPos;
uniform int uFog;
uniform vec3 uFogColor;
uniform vec2 uFogRange;
#ifdef GAUGE
uniform float _RPM;
uniform int _InGear;
uniform vec4 _EmissionColor;
uniform vec4 _NeutralColor;
#endif
float Shadow(vec3 n) {
  if (uShadows == 0) return 1.0;
  vec3 p = vLight.xyz / vLight.w * 0.5 + 0.5;
  if (p.x <= 0.0 || p.x >= 1.0 || p.y <= 0.0 || p.y >= 1.0 || p.z >= 1.0) return 1.0;
  float bias = 0.0015 + 0.003 * (1.0 - max(dot(n, -uSunDir), 0.0));
  float s = 0.0;
  for (int x = -1; x <= 1; x += 2)
    for (int y = -1; y <= 1; y += 2)
      s += texture(uShadowMap, vec3(p.xy + vec2(x, y) * 0.5 * uShadowTexel, p.z - bias));
  return s * 0.25;
}
void main() {
  vec4 base = texture(_MainTex, vUV) * _Color;
#ifdef UNLIT
  vec3 col = base.rgb;
#else
  vec3 n = normalize(vNormal);
  if (!gl_FrontFacing) n = -n;
  vec3 ambient = mix(uAmbGround, uAmbSky, n.y * 0.5 + 0.5);
  float diff = max(dot(n, -uSunDir), 0.0);
  vec3 col = base.rgb * (ambient + uSunColor * diff * Shadow(n));
#endif
#ifdef GAUGE
  if (vUV.x <= _RPM) col += _EmissionColor.rgb;
  if (_InGear == 0) col = mix(col, _NeutralColor.rgb, _NeutralColor.a);
#endif
  if (uFog != 0) {
    float d = length(vWorld - uCamPos);
    float f = clamp((d - uFogRange.x) / max(uFogRange.y - uFogRange.x, 0.001), 0.0, 1.0);
    col = mix(col, uFogColor, f);
  }
  fragColor = vec4(col, base.a);
}
)";

// Position sits at location 0 as in kLitVertex, so the same vertex arrays can be drawn here with
// their other attributes ignored.
inline constexpr const char* kDepthVertex = R"(
layout(location = 0) in vec3 aPos;
uniform mat4 uModel;
uniform mat4 uViewProj;
void main() { gl_Position = uViewProj * uModel * vec4(aPos, 1.0); }
)";

// Depth is written from gl_Position without any colour output. No texture is sampled, so
// transparent texels count as solid.
inline constexpr const char* kDepthFragment = R"(
void main() {}
)";

// A full-screen triangle; the direction through each pixel gives the sky gradient.
inline constexpr const char* kSkyVertex = R"(
out vec2 vNdc;
void main() {
  vec2 p = vec2((gl_VertexID == 1) ? 3.0 : -1.0, (gl_VertexID == 2) ? 3.0 : -1.0);
  vNdc = p;
  gl_Position = vec4(p, 1.0, 1.0);
}
)";

// Unprojecting the pixel on the near and far planes and subtracting gives a view direction free of
// the camera's position. The branch on d.y keeps the base of pow non-negative, as a negative one
// is undefined. The exponent 400 keeps the sun small: its glow is about 0.78 at two degrees off
// centre and 0.002 at ten.
inline constexpr const char* kSkyFragment = R"(
in vec2 vNdc;
out vec4 fragColor;
uniform mat4 uInvViewProj;
uniform vec3 uTop;
uniform vec3 uHorizon;
uniform vec3 uBottom;
uniform vec3 uSunDir;
uniform vec3 uSunColor;
void main() {
  vec4 a = uInvViewProj * vec4(vNdc, -1.0, 1.0);
  vec4 b = uInvViewProj * vec4(vNdc, 1.0, 1.0);
  vec3 d = normalize(b.xyz / b.w - a.xyz / a.w);
  vec3 col = d.y >= 0.0 ? mix(uHorizon, uTop, pow(d.y, 0.6)) : mix(uHorizon, uBottom, pow(-d.y, 0.4));
  float sun = pow(max(dot(d, -uSunDir), 0.0), 400.0);
  fragColor = vec4(col + uSunColor * sun, 1.0);
}
)";

// Screen-space quads of the 2D list: plain (rounded) rectangles, images and text.
inline constexpr const char* kOverlayVertex = R"(
layout(location = 0) in vec2 aPos;
layout(location = 1) in vec2 aUV;
layout(location = 2) in vec4 aColor;
layout(location = 3) in vec4 aShape;
uniform vec2 uScreen;
out vec2 vUV;
out vec4 vColor;
out vec4 vShape;
void main() {
  vUV = aUV;
  vColor = aColor;
  vShape = aShape;
  gl_Position = vec4(aPos.x / uScreen.x * 2.0 - 1.0, 1.0 - aPos.y / uScreen.y * 2.0, 0.0, 1.0);
}
)";

// Plain rectangles: vShape = (offset from the centre, half size) in pixels, vUV.x = corner radius.
inline constexpr const char* kOverlayFragment = R"(
in vec2 vUV;
in vec4 vColor;
in vec4 vShape;
out vec4 fragColor;
uniform sampler2D uTex;
uniform int uMode;
void main() {
  if (uMode == 1) {
    fragColor = texture(uTex, vec2(vUV.x, 1.0 - vUV.y)) * vColor;
  } else if (uMode == 2) {
    fragColor = vec4(vColor.rgb, vColor.a * texture(uTex, vec2(vUV.x, 1.0 - vUV.y)).r);
  } else {
    float a = 1.0;
    float r = vUV.x;
    if (r > 0.0) {
      vec2 q = abs(vShape.xy) - (vShape.zw - r);
      float d = length(max(q, 0.0)) + min(max(q.x, q.y), 0.0) - r;
      a = clamp(0.5 - d, 0.0, 1.0);
    }
    fragColor = vec4(vColor.rgb, vColor.a * a);
  }
}
)";

// Camera-facing world quads: particles (soft discs) and label glyphs (atlas coverage).
inline constexpr const char* kSpriteVertex = R"(
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec2 aUV;
layout(location = 2) in vec4 aColor;
uniform mat4 uViewProj;
out vec2 vUV;
out vec4 vColor;
void main() {
  vUV = aUV;
  vColor = aColor;
  gl_Position = uViewProj * vec4(aPos, 1.0);
}
)";

// Without uText the alpha comes from the UV alone: 1 at the centre, 0.5 at (0.75, 0.5), and 0 from
// the inscribed circle outwards, so the quad's corners vanish.
inline constexpr const char* kSpriteFragment = R"(
in vec2 vUV;
in vec4 vColor;
out vec4 fragColor;
uniform sampler2D uTex;
uniform int uText;
void main() {
  float a;
  if (uText != 0) a = texture(uTex, vec2(vUV.x, 1.0 - vUV.y)).r;
  else a = clamp(1.0 - length(vUV * 2.0 - 1.0), 0.0, 1.0);
  fragColor = vec4(vColor.rgb, vColor.a * a);
}
)";

}  // namespace zel::glsl
