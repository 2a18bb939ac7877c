// The calibration fit: it recovers a known table from shots flown with it, and its pieces
// agree with the library's own lookup.
#include <cmath>
#include <cstdio>
#include <memory>
#include <random>
#include <vector>

#include <gtest/gtest.h>

#include "table_fit.h"
#include "output/trajectory.h"
#include "table_file.h"

namespace veldra_cli {
namespace {

using veldra::CarryCorrectionTable;
using veldra::CorrectionTable;

// The built-in table with a smooth bump of +5 % around 130 mph and 5000 rpm.
CorrectionTable BumpedTable() {
  CorrectionTable table = CarryCorrectionTable;
  for (int r = 0; r < veldra::kCorrectionRows; ++r) {
    for (int c = 0; c < veldra::kCorrectionColumns; ++c) {
      const double ds = (r * 10.0 - 130.0) / 30.0, dw = (c * 1000.0 - 5000.0) / 2500.0;
      table.Factors[r * veldra::kCorrectionColumns + c] *= 1.0 + 0.05 * std::exp(-(ds * ds + dw * dw));
    }
  }
  return table;
}

// Shots flown with `truth`: their measured carry is what the library computes with it.
std::vector<FitShot> ShotsFlownWith(const CorrectionTable& truth) {
  std::vector<FitShot> shots;
  const auto work = std::make_unique<veldra::TrajectoryWorkspace>();
  veldra::ResultBlock block;
  std::mt19937 random(14);
  std::uniform_real_distribution<double> jitter(-0.45, 0.45);
  for (int i = 0; i < 26; ++i) {
    for (int j = 0; j < 24; ++j) {
      const veldra::LaunchData launch = {42.0 + i * 6.7 + jitter(random), 12.0 + (i + j) % 9,
                                         0.0, 950.0 + j * 460.0 + 100.0 * jitter(random), 0.0};
      veldra::ComputeTrajectory(launch, 0.0, 0.0, 0.0, 75.0, *work, block, truth);
      FitShot shot;
      shot.speedMph = launch.BallSpeed;
      shot.spinRpm = launch.Spin;
      shot.rawCarryYards = work->Events.Carry;
      shot.rawApexYards = work->Events.Apex;
      shot.measuredCarryYards = block.Values[VELDRA_SUMMARY_CARRY];
      shot.measuredApexYards = block.Values[VELDRA_SUMMARY_APEX];
      shots.push_back(shot);
    }
  }
  return shots;
}

TEST(Fit, CellWeightsReproduceTheLookup) {
  // The fit's linear model is the lookup: the weighted corners give its factor to float
  // precision, also at exact multiples and at the table's upper edge.
  constexpr double kFloatRelative = 3e-7;
  for (double speed : {0.0, 45.0, 100.0, 133.7, 167.0, 219.9, 220.0}) {
    for (double spin : {900.0, 1500.0, 2600.0, 3000.0, 11999.0, 12000.0}) {
      double blended = 0.0, total = 0.0;
      for (const auto& [cell, weight] : CellWeights(speed, spin)) {
        blended += weight * CarryCorrectionTable.Factors[cell];
        total += weight;
      }
      const double lookup = veldra::LookupCorrectionFactor(speed, spin);
      EXPECT_NEAR(total, 1.0, 1e-12) << speed << " mph, " << spin << " rpm";
      EXPECT_NEAR(blended, lookup, kFloatRelative * lookup) << speed << " mph, " << spin << " rpm";
    }
  }
}

TEST(Fit, RecoversAKnownTableFromItsShots) {
  const CorrectionTable truth = BumpedTable();
  const std::vector<FitShot> shots = ShotsFlownWith(truth);
  const FitResult fit = FitTable(shots, CarryCorrectionTable, 0.0, std::nullopt, 5);

  std::vector<bool> touched(veldra::kCorrectionCells, false);
  for (const FitShot& s : shots) {
    for (const auto& entry : CellWeights(s.speedMph, s.spinRpm)) touched[entry.first] = true;
  }
  // Every cell the data touch comes back to within 1e-5 of the truth.
  constexpr double kCellRelative = 1e-5;
  int checked = 0;
  double worst = 0.0;
  for (int cell = 0; cell < veldra::kCorrectionCells; ++cell) {
    if (!touched[cell]) continue;
    ++checked;
    const double relative = std::fabs(fit.table.Factors[cell] / truth.Factors[cell] - 1.0);
    worst = std::max(worst, relative);
    EXPECT_LT(relative, kCellRelative) << "cell " << cell << ": fitted " << fit.table.Factors[cell]
                                       << ", truth " << truth.Factors[cell];
  }
  EXPECT_GT(checked, 200) << "the shots should touch most of the table";

  // The fitted table gives the measured carries back.
  constexpr double kCarryRmseYards = 0.01;
  double squares = 0.0;
  for (const FitShot& s : shots) {
    const double carry = veldra::ScaleByFactor(
        s.rawCarryYards, veldra::LookupCorrectionFactor(fit.table, s.speedMph, s.spinRpm));
    squares += (carry - s.measuredCarryYards) * (carry - s.measuredCarryYards);
  }
  const double rmse = std::sqrt(squares / static_cast<double>(shots.size()));
  EXPECT_LE(rmse, kCarryRmseYards) << "carry RMSE " << rmse << " yd, worst cell " << worst;
  std::printf("recovery: %d touched cells, worst relative error %.2g, carry RMSE %.2g yd, "
              "smoothness %g\n", checked, worst, rmse, fit.smoothness);
  ASSERT_TRUE(fit.carryRmseCv.has_value());
  EXPECT_LE(*fit.carryRmseCv, 0.1) << "exact data cross-validate well";
}

TEST(Fit, CellsFarFromEveryShotStayWhereTheyWere) {
  // Shots in one corner of the table move nothing at the other end.
  std::vector<FitShot> shots = ShotsFlownWith(BumpedTable());
  std::vector<FitShot> corner;
  for (const FitShot& s : shots) {
    if (s.speedMph > 150.0 && s.spinRpm < 4000.0) corner.push_back(s);
  }
  ASSERT_GT(corner.size(), 10u);
  const FitResult fit = FitTable(corner, CarryCorrectionTable, 0.0, std::nullopt, 5);
  constexpr double kStill = 1e-6;
  for (int r = 0; r <= 10; ++r) {      // 0 to 100 mph
    for (int c = 8; c <= 12; ++c) {    // 8000 to 12000 rpm
      const int cell = r * veldra::kCorrectionColumns + c;
      EXPECT_NEAR(fit.table.Factors[cell], CarryCorrectionTable.Factors[cell], kStill)
          << r * 10 << " mph, " << c * 1000 << " rpm";
    }
  }
}

TEST(Fit, FactorsStayInsideTheirBounds) {
  // Measured carries three times the model's would need factors near 3: they stop at 2.
  std::vector<FitShot> shots = ShotsFlownWith(CarryCorrectionTable);
  shots.resize(40);
  for (FitShot& s : shots) s.measuredCarryYards *= 3.0;
  const FitResult fit = FitTable(shots, CarryCorrectionTable, 0.0, 1.0, 5);
  EXPECT_GT(fit.pinnedCells, 0);
  for (double factor : fit.table.Factors) {
    EXPECT_GT(factor, 0.0);
    EXPECT_LE(factor, 2.0);
  }
}

TEST(Fit, OneShotStillGivesATable) {
  std::vector<FitShot> shots = ShotsFlownWith(BumpedTable());
  shots.resize(1);
  const FitResult fit = FitTable(shots, CarryCorrectionTable, 0.0, std::nullopt, 5);
  EXPECT_FALSE(fit.carryRmseCv.has_value()) << "nothing to cross-validate against";
  for (double factor : fit.table.Factors) EXPECT_TRUE(std::isfinite(factor));
}

TEST(TableFile, PrintedTableReadsBackBitForBit) {
  const CorrectionTable bumped = BumpedTable();
  const std::string path = ::testing::TempDir() + "bumped.csv";
  WriteFileAtomically(path, FormatCorrectionTable(bumped));
  const LoadedTable loaded = ReadCorrectionTable(path);
  for (int cell = 0; cell < veldra::kCorrectionCells; ++cell) {
    ASSERT_EQ(loaded.table.Factors[cell], bumped.Factors[cell]) << "cell " << cell;
  }
  EXPECT_EQ(loaded.hash, TableHash(bumped));
  EXPECT_EQ(TableHash(CarryCorrectionTable), BuiltInTable().hash)
      << "the build's hash of the built-in table is the command line's";
}

}  // namespace
}  // namespace veldra_cli
