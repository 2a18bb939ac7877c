// Terrain files: the heights between the points, the normal of the interpolated ground, the
// surfaces by nearest point, the level ground beyond the edge, and the JSON and CSV spellings
// of one grid.
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <stdexcept>
#include <string>

#include <gtest/gtest.h>

#include "io/terrain_file.h"

namespace veldra_cli {
namespace {

// Also the tolerance for the normal's components, which have no unit. Values that must come out
// exactly, such as a level slope of 0, are compared with EXPECT_EQ instead.
constexpr double kYd = 1e-12;  // arithmetic on exact inputs, read back

// Write records each path in written_, and TearDown unlinks just those before rmdir, which removes
// only an empty directory. A test that creates a file some other way leaves the directory behind.
class TerrainFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/veldra-terrain-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    dir_ = pattern;
  }
  void TearDown() override {
    for (const std::string& name : written_) ::unlink(name.c_str());
    ::rmdir(dir_.c_str());
  }
  std::string Write(const std::string& name, const std::string& text) {
    const std::string path = dir_ + "/" + name;
    std::ofstream(path) << text;
    written_.push_back(path);
    return path;
  }
  std::string dir_;
  std::vector<std::string> written_;
};

// Rows 0 and 10 yd downrange, columns -10 and 10 yd lateral: heights 0, 6 / 3, 9 ft
// (0, 2 / 1, 3 yd), a green on the right of the far row.
const char* const kJson =
    R"({"origin_downrange_yd": 0, "origin_lateral_yd": -10, "downrange_spacing_yd": 10,
        "lateral_spacing_yd": 20, "heights_ft": [[0, 6], [3, 9]],
        "surfaces": [["fairway", "rough"], ["fairway", "green"]], "stimp_ft": 12})";
// The points are out of grid order, so the reader has to place them by their coordinates. The
// stimp_ft field is empty except at the green.
const char* const kCsv =
    "# the same grid\n"
    "downrange_yd,lateral_yd,height_ft,surface,stimp_ft\n"
    "10,10,9,green,12\n0,-10,0,fairway,\n10,-10,3,fairway,\n0,10,6,rough,\n";

TEST_F(TerrainFileTest, JsonAndCsvDescribeOneGrid) {
  const TerrainGrid a = ReadTerrainFile(Write("hole.json", kJson));
  const TerrainGrid b = ReadTerrainFile(Write("hole.csv", kCsv));
  // The JSON states its origin and spacings; the CSV's must come from the coordinates: 0 and 10
  // give a step of 10 downrange, -10 and 10 a step of 20 across.
  for (const TerrainGrid* g : {&a, &b}) {
    EXPECT_EQ(g->rows, 2u);
    EXPECT_EQ(g->columns, 2u);
    EXPECT_EQ(g->downrangeSpacingYards, 10.0);
    EXPECT_EQ(g->lateralSpacingYards, 20.0);
    EXPECT_EQ(g->originLateralYards, -10.0);
  }
  // Exact on purpose of the comparison: both spellings must convert feet to yards to the same
  // values.
  EXPECT_EQ(a.heightsYards, b.heightsYards);
  // -5 and 30 downrange, -20 and 15 lateral lie outside the grid, so the edges are compared as
  // well.
  for (double d : {-5.0, 2.5, 7.5, 30.0}) {
    for (double l : {-20.0, 0.0, 4.0, 15.0}) {
      EXPECT_EQ(a.SurfaceNameAt(d, l), b.SurfaceNameAt(d, l)) << d << ", " << l;
    }
  }
}

TEST_F(TerrainFileTest, BilinearHeightsAndTheirGradient) {
  const TerrainGrid g = ReadTerrainFile(Write("hole.json", kJson));
  double h = 0.0, n[3];
  // The corners, the middle (the mean of the four) and a point a quarter across each way.
  const struct { double d, l, height; } cases[] = {
      {0, -10, 0}, {0, 10, 2}, {10, -10, 1}, {10, 10, 3}, {5, 0, 1.5}, {2.5, -5, 0.25 * 1 + 0.25 * 2}};
  // The middle is (0 + 2 + 1 + 3) / 4 = 1.5. In the last case a quarter of the way downrange adds
  // 0.25 of 1 yd and a quarter across 0.25 of 2 yd, 0.75 in all.
  for (const auto& c : cases) {
    g.Sample(c.d, c.l, h, n, nullptr);
    EXPECT_NEAR(h, c.height, kYd) << c.d << ", " << c.l;
  }
  // h = 0.1 d + 0.1 (l + 10) exactly on this grid (its cross term is 0): a plane.
  g.Sample(3.0, 1.0, h, n, nullptr);
  // The normal is (-slope downrange, 1, -slope across) and is not scaled to unit length; its
  // upward part stays exactly 1. The slopes are 1 yd in 10 downrange and 2 yd in 20 across, 0.1
  // each.
  EXPECT_NEAR(n[0], -0.1, kYd);
  EXPECT_EQ(n[1], 1.0);
  EXPECT_NEAR(n[2], -0.1, kYd);
}

TEST_F(TerrainFileTest, BeyondTheGridTheGroundIsLevelAtItsEdge) {
  const TerrainGrid g = ReadTerrainFile(Write("hole.json", kJson));
  double h = 0.0, n[3];
  g.Sample(50.0, 0.0, h, n, nullptr);  // past the far row: its height, level downrange
  // 50 is held at the far row, 10, whose heights 1 and 3 yd average 2 at the middle.
  EXPECT_NEAR(h, 2.0, kYd);
  EXPECT_EQ(n[0], 0.0);
  EXPECT_NEAR(n[2], -0.1, kYd) << "still sloped across";
  g.Sample(-3.0, 40.0, h, n, nullptr);  // behind the tee and off to the right: the corner
  // -3 is held at 0 and 40 at 10, the near right corner: 2 yd, with both slopes 0 because both
  // coordinates are past an edge.
  EXPECT_NEAR(h, 2.0, kYd);
  EXPECT_EQ(n[0], 0.0);
  EXPECT_EQ(n[2], 0.0);
}

TEST_F(TerrainFileTest, SurfacesAreTheNearestPointsAndGreensTakeTheReading) {
  const TerrainGrid g = ReadTerrainFile(Write("hole.json", kJson));
  // The borders run halfway between points, at 5 downrange and 0 lateral. (6, 1) is nearest to the
  // far right point, the green; (4, 1) to the near right, rough; (6, -1) to the far left, fairway.
  // The file's short names come back as the fuller ones.
  EXPECT_EQ(g.SurfaceNameAt(6.0, 1.0), "green-firm, Stimp 12 ft");
  EXPECT_EQ(g.SurfaceNameAt(4.0, 1.0), "rough");
  EXPECT_EQ(g.SurfaceNameAt(6.0, -1.0), "fairway-medium");
  double h = 0.0, n[3];
  // Starts null so that the assertion below shows Sample filled it in.
  const veldra_surface* surface = nullptr;
  g.Sample(9.0, 9.0, h, n, &surface);
  ASSERT_NE(surface, nullptr);
  // Holds the value of each parameter in turn, not only the Stimp reading.
  double stimp = 0.0;
  veldra_surface green = veldra_default_surface();
  ASSERT_EQ(veldra_surface_named("green", 12.0, &green), VELDRA_OK);
  // The library lists its own parameters and returns null past the last, so one added later is
  // compared here without a change to the test.
  for (int i = 0; const veldra_range* p = veldra_surface_parameter(i); ++i) {
    double want = 0.0;
    veldra_surface_get(&green, p->name, &want);
    veldra_surface_get(surface, p->name, &stimp);
    EXPECT_EQ(stimp, want) << p->name;
  }
}

TEST_F(TerrainFileTest, TheCallbackShiftsToThePitchMark) {
  const TerrainGrid g = ReadTerrainFile(Write("hole.json", kJson));
  // The callback's 0, 0 lands at 5 yd downrange on the grid, the middle, where the height is 1.5
  // yd. Without the shift it would be 1 yd, the mean of 0 and 2 on the near row.
  TerrainView view{&g, 5.0, 0.0, 0.0};
  veldra_terrain_sample sample = veldra_default_terrain_sample();
  ASSERT_EQ(TerrainCallback(&view, 0.0, 0.0, &sample), 0);
  EXPECT_NEAR(sample.height_yd, 1.5, kYd);
  ASSERT_NE(sample.surface, nullptr);
}

TEST_F(TerrainFileTest, ATeeAwayFromHeightZeroIsWarnedAbout) {
  std::vector<std::string> warnings;
  ReadTerrainFile(Write("level.json", R"({"spacing_yd": 10, "heights_ft": [[0, 0], [0, 0]]})"), &warnings);
  EXPECT_TRUE(warnings.empty());
  ReadTerrainFile(Write("raised.json", R"({"spacing_yd": 10, "heights_ft": [[2, 2], [2, 2]]})"), &warnings);
  // The vector is shared by both reads; it was empty after the first, so the one warning belongs
  // to raised.json.
  ASSERT_EQ(warnings.size(), 1u);
  // The message speaks in feet as the file does, though the grid keeps yards.
  EXPECT_NE(warnings[0].find("is 2.00 ft, not 0"), std::string::npos) << warnings[0];
}

TEST_F(TerrainFileTest, RefusedFilesSayWhereAndWhat) {
  const struct { const char* name; const char* text; const char* message; } cases[] = {
      {"a.json", R"({"spacing_yd": 10, "heights_ft": [[0, 0], [0, 0]], "spacing": 1})", "unknown key \"spacing\""},
      {"b.json", R"({"spacing_yd": 10, "spacing_yd": 5, "heights_ft": [[0, 0], [0, 0]]})", "appears twice"},
      {"c.json", R"({"heights_ft": [[0, 0], [0, 0]]})", "missing the grid's step"},
      {"d.json", R"({"spacing_yd": 0, "heights_ft": [[0, 0], [0, 0]]})", "spacing_yd must be a number from 0.01"},
      {"e.json", R"({"spacing_yd": 10, "heights_ft": [[0, 0]]})", "at least 2 x 2 points"},
      {"f.json", R"({"spacing_yd": 10, "heights_ft": [[0, 0], [0, 0]], "surfaces": [["rough", "rough"]]})",
       "surfaces: expected 2 rows"},
      {"g.json", R"({"spacing_yd": 10, "heights_ft": [[0, 0], [0, 0]], "surface": "green", "stimp_ft": 30})",
       "stimp_ft must be a number from 4 to 16"},
      {"h.csv", "downrange_yd,lateral_yd\n0,0\n", "missing the column height_ft"},
      {"i.csv", "downrange_yd,lateral_yd,height_ft,slope\n", "unknown column \"slope\""},
      {"j.csv", "downrange_yd,lateral_yd,height_ft,surface,stimp_ft\n0,0,0,rough,\n0,1,0,rough,\n1,0,0,rough,10\n1,1,0,rough,\n", "line 4: stimp_ft is a green's reading"},
  };
  for (const auto& c : cases) {
    const std::string path = Write(c.name, c.text);
    try {
      ReadTerrainFile(path);
      // Not fatal, so the remaining files are still tried.
      ADD_FAILURE() << c.name << " was accepted";
    } catch (const std::runtime_error& e) {
      const std::string what = e.what();
      // rfind from position 0 matches only at the start: the message must open with the file's
      // path.
      EXPECT_EQ(what.rfind(path + ": ", 0), 0u) << what;
      EXPECT_NE(what.find(c.message), std::string::npos) << c.name << ": " << what;
    }
  }
}

}  // namespace
}  // namespace veldra_cli
