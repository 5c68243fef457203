// Builds the city once on the headless host and prints its facts as one JSON
// object; optionally writes one CSV row per building, decoration or light.
#include <algorithm>
#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "buildings/building.h"
#include "city/city_grid.h"
#include "decorations/decoration.h"
#include "decorations/lights.h"
#include "foundations/random.h"
#include "geometry/entity.h"
#include "hosts/headless/headless.h"
#include "hosts/posix/message_text.h"
#include "hosts/posix/settings_file.h"
#include "shell/city_cycle.h"
#include "textures/sky_textures.h"
#include "textures/texture_bank.h"

namespace {

const char* const Usage =
    "usage: lumenvale-report [--buildings FILE] [--decorations FILE] [--lights FILE]\n";

// An empty path means the option was not given, so that CSV is neither opened nor written.
struct Options {
  std::string buildingsPath, decorationsPath, lightsPath;
};

// False (after a message) when the arguments make no sense.
bool ParseOptions(int argc, char** argv, Options& options) {
  // Options come in pairs: the name sits at i and its value at i + 1, which the final ++i
  // consumes. With "--lights out.csv", i = 1 selects lightsPath, ++i reads argv[2], and the loop
  // resumes at 3.
  for (int i = 1; i < argc; ++i) {
    std::string* target = nullptr;
    if (std::strcmp(argv[i], "--buildings") == 0) target = &options.buildingsPath;
    if (std::strcmp(argv[i], "--decorations") == 0) target = &options.decorationsPath;
    if (std::strcmp(argv[i], "--lights") == 0) target = &options.lightsPath;
    if (target == nullptr) {
      std::fprintf(stderr, "lumenvale-report: unknown argument '%s'\n%s",
                   EscapedForMessage(argv[i]).c_str(), Usage);
      return false;
    }
    // Refusing an empty value here keeps "empty" free to mean "not given", which the repeat check
    // below and OpenCsv both rely on.
    if (i + 1 >= argc || argv[i + 1][0] == '\0') {
      std::fprintf(stderr, "lumenvale-report: %s needs a file name\n%s", argv[i], Usage);
      return false;
    }
    if (!target->empty()) {
      std::fprintf(stderr, "lumenvale-report: %s given twice\n%s", argv[i], Usage);
      return false;
    }
    *target = argv[++i];
  }
  return true;
}

// Opens each requested CSV file before the build, so a bad path fails fast.
FILE* OpenCsv(const std::string& path, const char* header) {
  // Null stands for both "not requested" and "could not open"; main tells them apart by looking at
  // the path again.
  if (path.empty()) return nullptr;
  // Mode "w" empties an existing file at once, so its old rows are gone even if the build later
  // fails.
  FILE* file = std::fopen(path.c_str(), "w");
  if (file != nullptr) std::fprintf(file, "%s\n", header);
  return file;
}

// FNV-1a over the GridSize * GridSize cell bytes in storage order. Each byte is XORed in before
// the multiply; swapping the two steps would give a different hash. The product wraps modulo 2^64,
// which is well defined for unsigned types.
uint64_t GridFnv1a64() {
  const uint8_t* cells = CityGridCells();
  uint64_t hash = 0xcbf29ce484222325ull;
  for (int i = 0; i < GridSize * GridSize; ++i) {
    hash ^= cells[i];
    hash *= 0x100000001b3ull;
  }
  return hash;
}

const char* DecorationTypeName(DecorationType type) {
  switch (type) {
    case DecorationAntenna: return "antenna";
    case DecorationSign: return "sign";
    case DecorationStreetLightStrip: return "street_light_strip";
    case DecorationLightBand: return "light_band";
    default: return "empty";
  }
}

// The pointers are borrowed from the entity registry and the light list, and nothing here frees
// them. They must stay valid until the CSV writers have run.
struct CityFacts {
  std::vector<Building*> buildings;      // construction order
  std::vector<Decoration*> decorations;  // construction order
  std::vector<const Light*> lights;      // construction order
  int buildingsByKind[4] = {0, 0, 0, 0};
  int decorationsByType[5] = {0, 0, 0, 0, 0};
  long long polygons = 0;
  int blinkingLights = 0;
};

// The registry keeps registration order until its first tick sorts it; the
// light list is newest first.
CityFacts GatherFacts() {
  CityFacts facts;
  for (int i = 0; i < EntityCount(); ++i) {
    Entity* entity = EntityAt(i);
    // Counted before the type checks, so an entity that is neither a building nor a decoration
    // still adds to the polygon total, though it gets no CSV row.
    facts.polygons += entity->PolygonCount();
    if (auto* building = dynamic_cast<Building*>(entity)) {
      facts.buildings.push_back(building);
      int kind = static_cast<int>(building->kind);
      // A building whose kind is outside 0 to 3 is still listed and counted in "total", but in no
      // "by_kind" slot.
      if (kind >= 0 && kind < 4) ++facts.buildingsByKind[kind];
    } else if (auto* decoration = dynamic_cast<Decoration*>(entity)) {
      facts.decorations.push_back(decoration);
      ++facts.decorationsByType[decoration->type];
    }
  }
  for (const Light* light = FirstLight(); light != nullptr; light = light->next) {
    facts.lights.push_back(light);
    if (light->blinking) ++facts.blinkingLights;
  }
  // Lights created as A, B, C are walked as C, B, A; reversing puts A back at row 0, matching the
  // oldest-first order of the other two lists.
  std::reverse(facts.lights.begin(), facts.lights.end());
  return facts;
}

void WriteBuildings(FILE* file, const CityFacts& facts) {
  int index = 0;
  for (Building* b : facts.buildings)
    std::fprintf(file, "%d,%d,%d,%d,%d,%d,%d,%" PRIu32 ",%" PRIu32 ",%d\n", index++, static_cast<int>(b->kind),
                 b->footprintX, b->footprintZ, b->footprintWidth, b->footprintDepth, b->height,
                 b->styleSeed, b->textureSeed, b->PolygonCount());
}

// Nine significant digits are enough to read a 32-bit float back exactly.
void WriteDecorations(FILE* file, const CityFacts& facts) {
  int index = 0;
  for (Decoration* d : facts.decorations)
    std::fprintf(file, "%d,%s,%.9g,%.9g,%.9g,%d\n", index++, DecorationTypeName(d->type),
                 d->position.x, d->position.y, d->position.z, d->PolygonCount());
}

// A steady light gets period 0, whatever its blinkPeriod field holds.
void WriteLights(FILE* file, const CityFacts& facts) {
  int index = 0;
  for (const Light* l : facts.lights)
    std::fprintf(file, "%d,%.9g,%.9g,%.9g,%d,%d,%d\n", index++, l->position.x, l->position.y,
                 l->position.z, l->size, l->blinking ? 1 : 0, l->blinking ? l->blinkPeriod : 0);
}

// Whether everything written to the stream reached its file (flushing it);
// when the flush failed, errno tells why.
bool AllWritten(FILE* file) { return std::fflush(file) == 0 && !std::ferror(file); }

}  // namespace

// Exit status is 2 for bad arguments or a CSV that cannot be opened, 1 when the host fails to
// start or output cannot be written, and 0 otherwise.
int main(int argc, char** argv) {
  Options options;
  if (!ParseOptions(argc, argv, options)) return 2;

  // Each path is a reference into options, which therefore has to outlive this table. The file
  // member stays null for a CSV that was not requested.
  struct CsvFile {
    const std::string& path;
    const char* header;
    void (*write)(FILE*, const CityFacts&);
    FILE* file;
  } csvFiles[] = {
      {options.buildingsPath,
       "index,kind,x,z,width,depth,height,styleSeed,textureSeed,polygons", WriteBuildings,
       nullptr},
      {options.decorationsPath, "index,type,x,y,z,polygons", WriteDecorations, nullptr},
      {options.lightsPath, "index,x,y,z,size,blinking,period", WriteLights, nullptr},
  };
  for (CsvFile& csv : csvFiles) {
    csv.file = OpenCsv(csv.path, csv.header);
    if (!csv.path.empty() && csv.file == nullptr) {
      std::fprintf(stderr, "lumenvale-report: cannot write '%s': %s\n",
                   EscapedForMessage(csv.path).c_str(), std::strerror(errno));
      return 2;
    }
  }

  UseSettingsInMemory("");
  if (!HeadlessInit(64, 64)) return 1;
  CreateTextureBank();

  // Taken after the texture bank is made, so only draws during CityBuild count: 100 before and 350
  // after would report 250.
  uint64_t drawsBefore = RandomDrawCount();
  CityBuild();
  uint64_t draws = RandomDrawCount() - drawsBefore;
  // Must follow the subtraction, or this extra draw could be counted too. The value shows where
  // the build left the generator, so a changed draw sequence can show up even when the count is
  // equal.
  uint32_t nextRandom = RandomNext();

  CityFacts facts = GatherFacts();
  BoundingBox box = DowntownBox();
  ColorRgba horizon = HorizonColor();
  const int* byType = facts.decorationsByType;

  // Printed as a quoted string of 16 hex digits, because many JSON readers hold numbers as doubles
  // and would round integers above 2^53.
  std::printf("{\"grid_fnv1a64\": \"%016" PRIx64 "\", ", GridFnv1a64());
  // Ground-plane extent only, in the order min x, min z, max x, max z.
  std::printf("\"downtown_box\": [%.9g, %.9g, %.9g, %.9g], ", box.min.x, box.min.z, box.max.x,
              box.max.z);
  std::printf("\"horizon_color\": [%.9g, %.9g, %.9g], ", horizon.red, horizon.green,
              horizon.blue);
  std::printf("\"buildings\": {\"total\": %zu, \"by_kind\": [%d, %d, %d, %d]}, ",
              facts.buildings.size(), facts.buildingsByKind[0], facts.buildingsByKind[1],
              facts.buildingsByKind[2], facts.buildingsByKind[3]);
  std::printf(
      "\"decorations\": {\"antenna\": %d, \"sign\": %d, \"street_light_strip\": %d, "
      "\"light_band\": %d}, ",
      byType[DecorationAntenna], byType[DecorationSign], byType[DecorationStreetLightStrip],
      byType[DecorationLightBand]);
  std::printf("\"entities\": %d, \"polygons\": %lld, ", EntityCount(), facts.polygons);
  std::printf("\"lights\": %d, \"blinking_lights\": %d, ", LightCount(), facts.blinkingLights);
  std::printf("\"next_random\": %" PRIu32 ", \"draws\": %" PRIu64 "}\n", nextRandom, draws);

  // A failed write is remembered rather than returned at once, so the remaining files still get
  // written.
  bool written = true;
  if (!AllWritten(stdout)) {
    std::fprintf(stderr, "lumenvale-report: cannot write the report: %s\n", std::strerror(errno));
    written = false;
  }
  for (CsvFile& csv : csvFiles) {
    if (csv.file == nullptr) continue;
    csv.write(csv.file, facts);
    bool complete = AllWritten(csv.file);
    // Saved because fclose may overwrite errno. If the flush had already failed, this earlier
    // cause is reported; otherwise the error from fclose is.
    int cause = errno;
    // fclose stands first in the condition so that it runs even when the write was incomplete.
    if (std::fclose(csv.file) != 0 || !complete) {
      std::fprintf(stderr, "lumenvale-report: cannot write '%s': %s\n",
                   EscapedForMessage(csv.path).c_str(), std::strerror(complete ? errno : cause));
      written = false;
    }
  }
  return written ? 0 : 1;
}
