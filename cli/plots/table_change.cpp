/*
 * Draws the difference between two tables of factors as an SVG heat map, with the shots that read
 * the table marked on it. A first pass over the cells finds the largest absolute change, which
 * scales the colours; a second writes the cells and gathers their printed values in a separate
 * stream. Shots are placed with the same x and y maps as the cells, one by one or merged into
 * groups. The order of writing matters, since SVG paints later elements over earlier ones: cells,
 * shots, values.
 */
#include "plots/plot.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <cstdio>
#include <sstream>

#include "io/fields.h"
#include "plots/svg.h"
#include "io/table_file.h"

namespace veldra_cli {

namespace {

using svg::CloseDocument;
using svg::Escape;
using svg::OpenDocument;
using svg::WriteDocument;
// White at no change, red for factors that grew, blue for factors that shrank.
std::string ChangeColour(double change, double largest) {
  // When nothing changed, largest is 0 and t stays 0, which avoids 0/0 and leaves each cell white.
  // The cap at 1 keeps fade within 0 to 255, so each channel fits two hex digits.
  const double t = largest > 0.0 ? std::min(1.0, std::fabs(change) / largest) : 0.0;
  // Half the largest change gives 127.5, rounded to 128: "#ff8080" for growth, "#8080ff" for
  // shrinkage. No change gives 255, so the blue branch writes white.
  const int fade = static_cast<int>(std::lround(255.0 * (1.0 - t)));
  char colour[16];
  if (change > 0.0) {
    std::snprintf(colour, sizeof colour, "#%02x%02x%02x", 255, fade, fade);
  } else {
    std::snprintf(colour, sizeof colour, "#%02x%02x%02x", fade, fade, 255);
  }
  return colour;
}

// Black or white, whichever stands out more from a "#rrggbb" fill (by the contrast of their
// relative luminances): a cell's value stays readable from white to full blue.
const char* TextColourOver(const std::string& fill) {
  // Takes the two hex digits at the given position (1 red, 3 green, 5 blue) and undoes the sRGB
  // curve, since luminance is a weighted sum of linear light. The fill must be in the form
  // ChangeColour writes.
  auto linear = [&](int at) {
    const double c = std::stoi(fill.substr(static_cast<std::size_t>(at), 2), nullptr, 16) / 255.0;
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
  };
  const double luminance = 0.2126 * linear(1) + 0.7152 * linear(3) + 0.0722 * linear(5);
  // White has luminance 1 and contrasts 21 to 1, so its text is black. Full blue has 0.0722, about
  // 2.4 against 8.6, so white; full red has 0.2126, about 5.3 against 4.0, so black.
  const double againstBlack = (luminance + 0.05) / 0.05, againstWhite = 1.05 / (luminance + 0.05);
  return againstBlack >= againstWhite ? "black" : "white";
}
}  // namespace

void WriteTableChangePlot(const std::string& path, const veldra_table* before,
                          const veldra_table* after, const std::vector<TableMark>& marks,
                          const std::string& title, const RunContext& context) {
  constexpr int kRows = VELDRA_TABLE_ROWS, kColumns = VELDRA_TABLE_COLUMNS;
  auto changeOf = [&](int r, int c) { return Factor(after, r, c) - Factor(before, r, c); };
  constexpr double kCellWidth = 56.0, kCellHeight = 26.0, kLeft = 90.0, kTop = 50.0;
  const double width = kColumns * kCellWidth, height = kRows * kCellHeight;
  // Needed before any cell is drawn, because colours are relative to it: the same change looks
  // paler in a plot that holds a larger one.
  double largest = 0.0;
  for (int r = 0; r < kRows; ++r) {
    for (int c = 0; c < kColumns; ++c) largest = std::max(largest, std::fabs(changeOf(r, c)));
  }
  std::ostringstream svg, values;
  OpenDocument(svg, kLeft + width + 150, kTop + height + 70, title, ContextCaption(context));
  // Cell (r, c) is centred on its grid point: spin across, ball speed up.
  auto x = [&](double spin) { return kLeft + (spin / kTableSpinStepRpm + 0.5) * kCellWidth; };
  auto y = [&](double speed) { return kTop + height - (speed / kTableSpeedStepMph + 0.5) * kCellHeight; };
  svg << "<g id=\"cells\" data-x0=\"" << kLeft + 0.5 * kCellWidth << "\" data-x-scale=\""
      << kCellWidth / kTableSpinStepRpm << "\" data-y0=\"" << kTop + height - 0.5 * kCellHeight
      << "\" data-y-scale=\"" << kCellHeight / kTableSpeedStepMph << "\">\n";
  for (int r = 0; r < kRows; ++r) {
    for (int c = 0; c < kColumns; ++c) {
      const double change = changeOf(r, c);
      const std::string fill = ChangeColour(change, largest);
      svg << "<rect x=\"" << x(c * kTableSpinStepRpm) - kCellWidth / 2 << "\" y=\""
          << y(r * kTableSpeedStepMph) - kCellHeight / 2 << "\" width=\"" << kCellWidth << "\" height=\""
          << kCellHeight << "\" fill=\"" << fill
          << "\" stroke=\"#dddddd\" data-speed=\"" << r * kTableSpeedStepMph << "\" data-spin=\"" << c * kTableSpinStepRpm
          << "\" data-change=\"" << change << "\"/>\n";
      // Smaller changes would print as zero at three decimals, so the cell keeps only its tint and
      // its data-change.
      if (std::fabs(change) >= 0.0005) {
        // Drawn over the shots, each value outlined in its cell's colour to stay readable.
        values << "<text x=\"" << x(c * kTableSpinStepRpm) << "\" y=\"" << y(r * kTableSpeedStepMph) + 4
            << "\" font-size=\"10\" text-anchor=\"middle\" fill=\"" << TextColourOver(fill)
               << "\" stroke=\"" << fill << "\" stroke-width=\"2.5\" paint-order=\"stroke\">"
            << SignedFixed(change, 3) << "</text>\n";
      }
    }
  }
  svg << "</g>\n";
  // Axes: spin across the bottom, speed up the left.
  for (int c = 0; c < kColumns; c += 2) {
    svg << "<text x=\"" << x(c * kTableSpinStepRpm) << "\" y=\"" << kTop + height + 18
        << "\" font-size=\"12\" text-anchor=\"middle\">" << c * kTableSpinStepRpm << "</text>\n";
  }
  for (int r = 0; r < kRows; r += 2) {
    svg << "<text x=\"" << kLeft - 8 << "\" y=\"" << y(r * kTableSpeedStepMph) + 4
        << "\" font-size=\"12\" text-anchor=\"end\">" << r * kTableSpeedStepMph << "</text>\n";
  }
  svg << "<text x=\"" << kLeft + width / 2 << "\" y=\"" << kTop + height + 40
      << "\" font-size=\"13\" text-anchor=\"middle\">spin rate, rpm</text>\n"
      << "<text x=\"24\" y=\"" << kTop + height / 2
      << "\" font-size=\"13\" text-anchor=\"middle\" transform=\"rotate(-90 24 " << kTop + height / 2
      << ")\">ball speed, mph</text>\n";
  // The shots where they read the table; past the most a plot draws one by one, the shots
  // near each other one mark whose area is their count.
  const bool grouped = static_cast<long long>(marks.size()) > kMostDrawnShots;
  svg << "<g id=\"shots\">\n";
  if (grouped) {
    constexpr double kGroup = 8.0;
    // Keyed by the 8 px square a shot falls in, holding the count and the sums of cx and cy; a new
    // entry starts at zero.
    std::map<std::pair<long, long>, std::pair<long long, std::pair<double, double>>> groups;
    for (const TableMark& mark : marks) {
      const double cx = x(mark.spinRpm), cy = y(mark.speedMph);
      // lround has no defined result for a value that is not finite.
      if (!std::isfinite(cx) || !std::isfinite(cy)) continue;
      // floor comes first so that squares left of or above the origin stay separate: -3 px belongs
      // to square -1, not 0.
      auto& g = groups[{std::lround(std::floor(cx / kGroup)), std::lround(std::floor(cy / kGroup))}];
      ++g.first;
      g.second.first += cx;
      g.second.second += cy;
    }
    // Starting at 1 keeps the division below valid whatever the groups hold.
    long long most = 1;
    for (const auto& g : groups) most = std::max(most, g.second.first);
    for (const auto& [cell, g] : groups) {
      const double n = static_cast<double>(g.first);
      // Radii run up to 6 px for the fullest group, and the fixed 1.5 keeps a lone shot visible.
      // With a fullest group of 100, one of 25 gets 1.5 + 4.5 * 0.5 = 3.75. The centre is the mean
      // position of the group's shots, not the middle of the square.
      const double r = 1.5 + 4.5 * std::sqrt(n / static_cast<double>(most));
      svg << "<circle class=\"shot-group\" cx=\"" << g.second.first / n << "\" cy=\"" << g.second.second / n
          << "\" r=\"" << r << "\" fill=\"black\" fill-opacity=\"0.7\" data-shots=\"" << g.first << "\"><title>"
          << g.first << (g.first == 1 ? " shot" : " shots") << "</title></circle>\n";
    }
  }
  // A named vector lets the conditional below yield a reference; with a temporary in its place,
  // marks would be copied.
  static const std::vector<TableMark> kNone;
  for (const TableMark& mark : grouped ? kNone : marks) {
    svg << "<circle cx=\"" << x(mark.spinRpm) << "\" cy=\"" << y(mark.speedMph)
        << "\" r=\"3.5\" fill=\"black\" data-speed=\"" << mark.speedMph << "\" data-spin=\""
        << mark.spinRpm << "\"><title>" << Escape(mark.label) << "</title></circle>\n";
  }
  svg << "</g>\n<g id=\"values\">\n" << values.str() << "</g>\n";
  // Legend: the colour scale and the marks.
  const double legendX = kLeft + width + 30;
  const double steps[] = {1.0, 0.5, 0.0, -0.5, -1.0};
  for (int k = 0; k < 5; ++k) {
    // The swatches go through ChangeColour with the same largest as the cells, so they match them.
    // For a largest change of 0.04 they stand for 0.04, 0.02, 0, -0.02 and -0.04.
    const double value = steps[k] * largest;
    const double top = kTop + 20 + k * 26;
    svg << "<rect x=\"" << legendX << "\" y=\"" << top << "\" width=\"20\" height=\"20\" fill=\""
        << ChangeColour(value, largest) << "\" stroke=\"#999999\"/>\n";
    svg << "<text x=\"" << legendX + 28 << "\" y=\"" << top + 15 << "\" font-size=\"12\">" << SignedFixed(value, 4)
        << "</text>\n";
  }
  svg << "<text x=\"" << legendX << "\" y=\"" << kTop + 10
      << "\" font-size=\"12\" font-weight=\"bold\">factor change</text>\n"
      << "<circle cx=\"" << legendX + 10 << "\" cy=\"" << kTop + 170 << "\" r=\"3.5\" fill=\"black\"/>\n"
      << "<text x=\"" << legendX + 28 << "\" y=\"" << kTop + 174 << "\" font-size=\"12\">"
      << (grouped ? "shots (by area)" : "a shot") << "</text>\n";
  CloseDocument(svg);
  WriteDocument(path, svg.str());
}

}  // namespace veldra_cli
