// Recording the per-block display lists of a city-sized registry of boxes.
#include <benchmark/benchmark.h>

#include "foundations/random.h"
#include "geometry/entity.h"
#include "geometry/mesh.h"
#include "platform/gl.h"
#include "textures/texture_bank.h"

namespace {

// A box with a compiled mesh, textured with one of the window textures.
class BoxEntity : public Entity {
 public:
  // Vertices are built in world coordinates around (x, z), so Draw needs no translation; position
  // is set as well because blocks are found from it.
  BoxEntity(float x, float z, float height, unsigned texture) : texture_(texture) {
    position = Vector3(x, 0, z);
    // The fifth corner repeats the first so that the last side closes with u = 1 instead of
    // wrapping back to 0.
    const float corners[5][2] = {{-4, -4}, {4, -4}, {4, 4}, {-4, 4}, {-4, -4}};
    IndexList cube;
    for (int i = 0; i < 5; ++i) {
      float u = static_cast<float>(i) * 0.25f;
      // The count before AddVertex is the index the new vertex gets, so bottoms are even and tops
      // odd: 0, 1, then 2, 3, up to 9.
      cube.push_back(VertexCount(mesh_));
      AddVertex(mesh_, {Vector3(x + corners[i][0], 0, z + corners[i][1]), Vector2(u, 0)});
      cube.push_back(VertexCount(mesh_));
      AddVertex(mesh_, {Vector3(x + corners[i][0], height, z + corners[i][1]), Vector2(u, 1)});
    }
    AddCube(mesh_, cube);
    Compile(mesh_);
  }
  void Draw() override { Render(mesh_); }
  unsigned TextureId() override { return texture_; }
  // The leading :: picks the free function, which this member would otherwise hide.
  int PolygonCount() override { return ::PolygonCount(mesh_); }

 private:
  Mesh mesh_;
  unsigned texture_;
};

void EnsureTexturesReady() {
  if (FirstTextureEntry() == nullptr) CreateTextureBank();
  while (!TextureBankReady()) TextureBankTick();
}

// Reseeding on every call gives each iteration the same boxes for a given count.
void MakeBoxes(int count) {
  RandomSeed(6);
  for (int i = 0; i < count; ++i) {
    float x = static_cast<float>(RandomBelow(1024));
    float z = static_cast<float>(RandomBelow(1024));
    float height = static_cast<float>(10 + RandomBelow(90));
    CreateEntity<BoxEntity>(x, z, height, WindowTexture(static_cast<int>(RandomNext())));
  }
}

void BM_RecordAllBlocks(benchmark::State& state) {
  EnsureTexturesReady();
  int count = static_cast<int>(state.range(0));
  for (auto _ : state) {
    // Clearing the registry and compiling the meshes stay outside the timing, leaving only the
    // recording and the wait for GL.
    state.PauseTiming();
    EntityClear();
    MakeBoxes(count);
    state.ResumeTiming();
    // The manual clock stands still, so one tick records every block.
    EntityTick();
    glFinish();
  }
  if (!EntitiesReady()) state.SkipWithError("blocks not all recorded");
  EntityClear();
}
BENCHMARK(BM_RecordAllBlocks)->Arg(0)->Arg(1000)->Arg(4000)->Unit(benchmark::kMillisecond);

}  // namespace
