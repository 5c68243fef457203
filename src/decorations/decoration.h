// Decorations: antennas, signs, street-light strips and light bands, each an
// entity with one mesh, one colour and one bank texture.
#pragma once

#include "foundations/vector_math.h"
#include "geometry/entity.h"
#include "geometry/mesh.h"

enum DecorationType {
  DecorationEmpty = 0,
  DecorationAntenna,
  DecorationSign,
  DecorationStreetLightStrip,
  DecorationLightBand,
};

class Decoration : public Entity {
 public:
  Decoration();
  ~Decoration() override;
  void Draw() override;
  void DrawFlat(bool setColor) override;
  unsigned TextureId() override;
  bool UsesAlpha() override;
  int PolygonCount() override;

  ColorRgba color;
  Mesh* mesh;
  unsigned texture = 0;
  bool usesAlpha = false;
  DecorationType type = DecorationEmpty;  // which generator filled it
};

// Numbers the signs of a build in the order they are made (each picks its row
// of names by it); a build starts again from 0.
int NextDecorationId();
void ResetDecorationIds();

void BuildAntenna(Decoration& decoration, Vector3 base, float height);
void BuildSign(Decoration& decoration, Vector2 start, Vector2 end, float bottom, int row,
               ColorRgba color);
void BuildStreetLightStrip(Decoration& decoration, float x, float z, float sizeX, float sizeZ,
                           float y, ColorRgba color);
void BuildLightBand(Decoration& decoration, const Vector3* points, int count, float height,
                    int row, ColorRgba color);
