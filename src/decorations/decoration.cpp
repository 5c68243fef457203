#include "decorations/decoration.h"

#include "decorations/lights.h"
#include "platform/gl.h"
#include "textures/texture_bank.h"

namespace {

// Antennas keep this colour; it shows only in the untextured and line views.
const ColorRgba AntennaColor(0.25f, 0.27f, 0.3f);

// How far signs and light bands stand off the surface they are mounted on.
constexpr float SurfaceOffset = 0.2f;

// d turned a quarter in the ground plane, SurfaceOffset long: (0.2·dz, 0, −0.2·dx)
// for a unit d.
Vector3 EdgeOffset(Vector3 d) {
  return VectorCross(Vector3(0.0f, 1.0f, 0.0f), VectorNormalize(d)) * SurfaceOffset;
}

int AddVertexAt(Mesh& mesh, Vector3 position, float u, float v) {
  int index = VertexCount(mesh);
  AddVertex(mesh, MeshVertex{position, Vector2(u, v)});
  return index;
}

int decorationId = 0;

}  // namespace

int NextDecorationId() { return decorationId++; }
void ResetDecorationIds() { decorationId = 0; }

Decoration::Decoration() : color(AntennaColor), mesh(new Mesh()) {}

Decoration::~Decoration() { delete mesh; }

void Decoration::Draw() {
  glColor3fv(color.data());
  Render(*mesh);
}

void Decoration::DrawFlat(bool) {}

unsigned Decoration::TextureId() { return texture; }

bool Decoration::UsesAlpha() { return usesAlpha; }

int Decoration::PolygonCount() { return ::PolygonCount(*mesh); }

void BuildAntenna(Decoration& decoration, Vector3 base, float height) {
  decoration.type = DecorationAntenna;
  decoration.usesAlpha = true;
  decoration.position = base;
  const float x = base.x, y = base.y, z = base.z;
  const float w = height * 0.06666667f;
  Mesh& mesh = *decoration.mesh;
  // The tip, then the foot square with its first corner repeated: a pyramid fan.
  AddVertexAt(mesh, Vector3(x, y + height, z), 0.0f, 1.0f);
  AddVertexAt(mesh, Vector3(x - w, y, z - w), 1.0f, 0.0f);
  AddVertexAt(mesh, Vector3(x + w, y, z - w), 0.0f, 0.0f);
  AddVertexAt(mesh, Vector3(x + w, y, z + w), 1.0f, 0.0f);
  AddVertexAt(mesh, Vector3(x - w, y, z + w), 0.0f, 0.0f);
  AddVertexAt(mesh, Vector3(x - w, y, z - w), 1.0f, 0.0f);
  AddFan(mesh, IndexList{0, 1, 2, 3, 4, 5});
  Light* warning = CreateLight(Vector3(x, y + height + 1.0f, z), ColorFromBytes(255, 192, 160), 1);
  SetBlinking(warning);
  decoration.texture = TextureLookup(TextureKind::Lattice);
}

void BuildSign(Decoration& decoration, Vector2 start, Vector2 end, float bottom, int row,
               ColorRgba color) {
  decoration.type = DecorationSign;
  decoration.usesAlpha = true;
  decoration.color = color;
  const Vector3 offset =
      EdgeOffset(Vector3(start.x, 0.0f, start.y) - Vector3(end.x, 0.0f, end.y));
  const Vector2 mid = (start + end) / 2.0f;
  decoration.position = Vector3(mid.x, bottom, mid.y);
  const float length = VectorLength(start - end);
  const float top = bottom + length * 0.125f * 1.5f;
  // One of the sixteen name rows of the sign texture.
  const float vLow = static_cast<float>(row % 16) * 0.0625f;
  const float vHigh = vLow + 0.0625f;
  Mesh& mesh = *decoration.mesh;
  AddVertexAt(mesh, Vector3(start.x, bottom, start.y) + offset, 0.0f, vLow);
  AddVertexAt(mesh, Vector3(end.x, bottom, end.y) + offset, 0.5f, vLow);
  AddVertexAt(mesh, Vector3(end.x, top, end.y) + offset, 0.5f, vHigh);
  AddVertexAt(mesh, Vector3(start.x, top, start.y) + offset, 0.0f, vHigh);
  AddQuadStrip(mesh, IndexList{0, 1, 3, 2});
  decoration.texture = TextureLookup(TextureKind::Signs);
}

void BuildStreetLightStrip(Decoration& decoration, float x, float z, float sizeX, float sizeZ,
                           float y, ColorRgba color) {
  decoration.type = DecorationStreetLightStrip;
  decoration.usesAlpha = true;
  decoration.color = color;
  decoration.position = Vector3(x + sizeX * 0.5f, y, z + sizeZ * 0.5f);
  // The sprite repeats a whole number of times along the long side, once across.
  float uRepeat = 1.0f, vRepeat = 1.0f;
  if (sizeX >= sizeZ)
    uRepeat = static_cast<float>(static_cast<int>(sizeX / sizeZ));
  else
    vRepeat = static_cast<float>(static_cast<int>(sizeZ / sizeX));
  decoration.texture = TextureLookup(TextureKind::LightSprite);
  Mesh& mesh = *decoration.mesh;
  AddVertexAt(mesh, Vector3(x, y, z), 0.0f, 0.0f);
  AddVertexAt(mesh, Vector3(x, y, z + sizeZ), 0.0f, vRepeat);
  AddVertexAt(mesh, Vector3(x + sizeX, y, z + sizeZ), uRepeat, vRepeat);
  AddVertexAt(mesh, Vector3(x + sizeX, y, z), uRepeat, 0.0f);
  AddQuadStrip(mesh, IndexList{0, 1, 3, 2});
  Compile(mesh);
}

void BuildLightBand(Decoration& decoration, const Vector3* points, int count, float height,
                    int row, ColorRgba color) {
  decoration.type = DecorationLightBand;
  decoration.color = color;
  Vector3 sum;
  for (int i = 0; i < count; ++i) sum += points[i];
  decoration.position = sum / static_cast<float>(count);
  // One of the four bands of the light-strip texture; the band's top takes the lower v.
  const int band = row % 4;
  const float vLow = static_cast<float>(band) * 0.25f;
  const float vHigh = static_cast<float>(band + 1) * 0.25f;
  Mesh& mesh = *decoration.mesh;
  IndexList strip;
  float u = 0.0f;
  Vector3 previousTop;
  // count + 1 steps: the last one comes back to point 0 and closes the ring.
  for (int i = 0; i <= count; ++i) {
    const Vector3 cur = points[i % count];
    const Vector3 prev = i == 0 ? points[count - 1] : points[i - 1];
    const Vector3 next = points[(i + 1) % count];
    if (i > 0) u += 0.1f * VectorLength(cur - previousTop);
    const Vector3 bottom = cur + EdgeOffset(next - prev);
    previousTop = Vector3(bottom.x, bottom.y + height, bottom.z);
    strip.push_back(AddVertexAt(mesh, bottom, u, vHigh));
    strip.push_back(AddVertexAt(mesh, previousTop, u, vLow));
  }
  AddQuadStrip(mesh, strip);
  decoration.texture = TextureLookup(TextureKind::LightStrips);
  Compile(mesh);
}
