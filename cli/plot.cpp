/*
 * Draws four kinds of chart as SVG text: flights, club gapping, a parameter sweep and the change
 * between two correction tables. Each writer measures its data, scales the drawing to it, builds
 * the whole document in a string stream and hands it to WriteFile once at the end, so nothing goes
 * to the path while drawing is under way. The first three map values to pixels through Panel, with
 * OpenPanel drawing frame and grid; the table chart has its own mapping. Data attributes carry
 * scales and values, so a reader of the SVG can turn pixels back into numbers.
 */
#include "plot.h"

#include "report.h"
#include "table_file.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <tuple>

namespace veldra_cli {

namespace {

// Ten colours, solid for the first ten shots and dashed for the next ten: twenty distinct styles.
const char* const kColours[] = {"#1f77b4", "#d62728", "#2ca02c", "#9467bd", "#ff7f0e",
                                "#17becf", "#8c564b", "#e377c2", "#7f7f7f", "#bcbd22"};
constexpr std::size_t kColourCount = sizeof kColours / sizeof *kColours;

struct Style {
  std::string colour, dash;  // dash: "" solid, else an SVG dash array
};

// Shot 3 is solid #9467bd, shot 13 the same colour dashed, and shot 20 starts again with the style
// of shot 0.
Style StyleOf(std::size_t shot) {
  return {kColours[shot % kColourCount], (shot / kColourCount) % 2 == 1 ? "8 3 2 3" : ""};
}

std::string Number(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.2f", value);
  return text;
}

// An unescaped & or < in a label would make the XML malformed. Going through the input one
// character at a time keeps the & of an entity just written from being escaped again. The
// apostrophe stays as it is, since the attributes here stand in double quotes.
std::string Escape(const std::string& text) {
  std::string out;
  for (char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      default: out += c;
    }
  }
  return out;
}

// A round step for about `ticks` grid lines over `span`.
double NiceStep(double span, int ticks) {
  // span must be above zero, as the logarithm is not finite otherwise. magnitude is the power of
  // ten at or below raw: a span of 262.5 with 8 ticks gives raw 32.8 and magnitude 10, and the
  // first multiple to reach it is 5, so the lines stand 50 apart.
  const double raw = span / ticks;
  const double magnitude = std::pow(10.0, std::floor(std::log10(raw)));
  for (double m : {1.0, 2.0, 2.5, 5.0, 10.0}) {
    if (raw <= m * magnitude) return m * magnitude;
  }
  return 10.0 * magnitude;
}

// A rectangle of the drawing with a linear map from yards to pixels (y grows upwards).
struct Panel {
  std::string id;
  double left, top, width, height;
  double xMin, xMax, yMin, yMax;
  double X(double yards) const { return left + (yards - xMin) * XScale(); }
  bool yDown = false;  // values grow downwards: the top view, with + right below the line
  // SVG pixels count downwards, so the usual case subtracts from the bottom edge. In a panel at
  // top 40, 300 high and running from 0 to 50 yards, 40 yards comes to 40 + 300 - 240 = 100. Both
  // ranges must have some width, or the scales divide by zero.
  double Y(double yards) const {
    return yDown ? top + (yards - yMin) * height / (yMax - yMin)
                 : top + height - (yards - yMin) * height / (yMax - yMin);
  }
  double XScale() const { return width / (xMax - xMin); }
  // Pixels per yard upwards (negative when values grow downwards), as data-y-scale gives it.
  double YScale() const { return (yDown ? -height : height) / (yMax - yMin); }
};

// Leaves its group open: the caller must close it, either after drawing into it, as the gapping
// and sweep charts do, or at once, as the flight chart does. A value's pixel is data-x0 plus the
// value times data-x-scale, or data-y0 minus the value times data-y-scale, whose sign covers a
// panel that grows downwards.
void OpenPanel(std::ostream& svg, const Panel& p, const std::string& xLabel,
               const std::string& yLabel, bool xGrid = true) {
  svg << "<g class=\"panel\" id=\"" << p.id << "\" data-x0=\"" << p.X(0.0) << "\" data-x-scale=\""
      << p.XScale() << "\" data-y0=\"" << p.Y(0.0) << "\" data-y-scale=\"" << p.YScale() << "\">\n";
  svg << "<clipPath id=\"clip-" << p.id << "\"><rect x=\"" << p.left << "\" y=\"" << p.top
      << "\" width=\"" << p.width << "\" height=\"" << p.height << "\"/></clipPath>\n";
  svg << "<rect x=\"" << p.left << "\" y=\"" << p.top << "\" width=\"" << p.width << "\" height=\""
      << p.height << "\" fill=\"#fbfbf8\" stroke=\"#999\"/>\n";
  const double xStep = NiceStep(p.xMax - p.xMin, 8), yStep = NiceStep(p.yMax - p.yMin, 5);
  // Starts at the lowest multiple of the step not below xMin: from 83 with a step of 5 that is 85.
  // The 1e-9 keeps a last line that repeated adding has carried just past xMax. With xGrid false
  // the loop does not run, for bars without a numeric x axis.
  for (double x = std::ceil(p.xMin / xStep) * xStep; xGrid && x <= p.xMax + 1e-9; x += xStep) {
    svg << "<line x1=\"" << p.X(x) << "\" y1=\"" << p.top << "\" x2=\"" << p.X(x) << "\" y2=\""
        << p.top + p.height << "\" stroke=\"#e4e4e0\"/>\n";
    svg << "<text x=\"" << p.X(x) << "\" y=\"" << p.top + p.height + 14
        << "\" font-size=\"11\" text-anchor=\"middle\">" << Shortest(x) << "</text>\n";
  }
  for (double y = std::ceil(p.yMin / yStep) * yStep; y <= p.yMax + 1e-9; y += yStep) {
    svg << "<line x1=\"" << p.left << "\" y1=\"" << p.Y(y) << "\" x2=\"" << p.left + p.width
        << "\" y2=\"" << p.Y(y) << "\" stroke=\"" << (y == 0.0 ? "#888" : "#e4e4e0") << "\"/>\n";
    svg << "<text x=\"" << p.left - 6 << "\" y=\"" << p.Y(y) + 4
        << "\" font-size=\"11\" text-anchor=\"end\">" << Shortest(y == 0.0 ? 0.0 : y) << "</text>\n";
  }
  svg << "<text x=\"" << p.left + p.width / 2 << "\" y=\"" << p.top + p.height + 30
      << "\" font-size=\"12\" text-anchor=\"middle\">" << xLabel << "</text>\n";
  svg << "<text x=\"" << p.left - 40 << "\" y=\"" << p.top + p.height / 2
      << "\" font-size=\"12\" text-anchor=\"middle\" transform=\"rotate(-90 " << p.left - 40 << ' '
      << p.top + p.height / 2 << ")\">" << yLabel << "</text>\n";
}

// The document element, a white background and the title.
void OpenSvg(std::ostream& svg, double width, double height, const char* title) {
  // The svg element stays open for the caller to close. The title goes in as it comes, so it must
  // already be valid XML text.
  svg << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" << width << "\" height=\"" << height
      << "\" viewBox=\"0 0 " << width << ' ' << height << "\" font-family=\"sans-serif\">\n"
      << "<rect width=\"100%\" height=\"100%\" fill=\"white\"/>\n"
      << "<text x=\"70\" y=\"24\" font-size=\"15\" font-weight=\"bold\">" << title << "</text>\n";
}

// Where the flight between two points crosses the ground, by linear interpolation.
double GroundCrossing(const Point& above, const Point& below, float Point::*field) {
  // above must not lie under the ground and below must, which keeps the divisor positive. Heights
  // of 2 and -1 give f = 2/3, so laterals of 6 and 9 cross at 8. A height of exactly 0 gives f =
  // 0, and the crossing is that point.
  const double f = above.heightYards / (above.heightYards - below.heightYards);
  return above.*field + f * (below.*field - above.*field);
}

void WriteFile(const std::string& path, const std::string& content) {
  WriteFileAtomically(path, content);
}

// White at no change, red for factors that grew, blue for factors that shrank.
std::string ChangeColour(double change, double largest) {
  // The test on largest avoids 0/0 when no factor changed. Growth of half the largest gives t =
  // 0.5, fade 128 and the colour #ff8080. A change of 0 takes the second branch, where fade 255
  // makes white as well.
  const double t = largest > 0.0 ? std::min(1.0, std::fabs(change) / largest) : 0.0;
  const int fade = static_cast<int>(std::lround(255.0 * (1.0 - t)));
  char colour[16];
  if (change > 0.0) {
    std::snprintf(colour, sizeof colour, "#%02x%02x%02x", 255, fade, fade);
  } else {
    std::snprintf(colour, sizeof colour, "#%02x%02x%02x", fade, fade, 255);
  }
  return colour;
}

}  // namespace

void WriteFlightPlot(const std::string& path, const std::vector<PlotShot>& shots) {
  // These starting extents keep the panels from shrinking to nothing for an empty list or a very
  // short putt, where the scales would divide by zero.
  double maxDownrange = 10.0, maxHeight = 5.0, maxLateral = 5.0;
  for (const PlotShot& shot : shots) {
    const ShotResult& r = shot.result;
    // A shot that is not finite would spoil the scale of the others. The drawing loop skips it too
    // and writes a caption in its place.
    if (!Finite(r)) continue;
    for (int k = 0; k < r.pointCount; ++k) {
      const Point& p = r.points[static_cast<size_t>(k)];
      // Points under the ground do not stretch the panels; the clip region cuts the path after the
      // landing instead. The bounce and roll path below is drawn without clipping, so the extents
      // have to take it in.
      if (p.heightYards < 0.0f) break;
      maxDownrange = std::max(maxDownrange, static_cast<double>(p.downrangeYards));
      maxHeight = std::max(maxHeight, static_cast<double>(p.heightYards));
      maxLateral = std::max(maxLateral, std::fabs(static_cast<double>(p.lateralYards)));
    }
    maxDownrange = std::max({maxDownrange, static_cast<double>(r.carryYards), shot.measuredCarryYards.value_or(0.0)});
    for (const veldra::GroundPoint& g : r.groundPath) {
      maxDownrange = std::max(maxDownrange, g.Downrange);
      maxHeight = std::max(maxHeight, g.Height);
      maxLateral = std::max(maxLateral, std::fabs(g.Lateral));
    }
    maxHeight = std::max(maxHeight, shot.measuredApexYards.value_or(0.0));
    maxLateral = std::max({maxLateral, std::fabs(static_cast<double>(r.landingLateralYards)),
                           std::fabs(shot.measuredLateralYards.value_or(0.0))});
  }
  // The margins leave room for marks and labels beyond the extreme values. Laterals were gathered
  // as absolute values, so the top view runs from -zMax to zMax with zero in the middle.
  const double xMax = maxDownrange * 1.05, yMax = maxHeight * 1.25, zMax = maxLateral * 1.25;
  const bool measured = std::any_of(shots.begin(), shots.end(), [](const PlotShot& s) {
    return s.measuredCarryYards.has_value();
  });
  const bool anyGround = std::any_of(shots.begin(), shots.end(), [](const PlotShot& s) {
    return s.result.hasGround;
  });
  const double width = 960, side = 300, top = 200, legend = 34;
  // The terms are bands of the page from the top down: title, side view, gap, top view, its axis
  // labels, legend. They put the first caption at 684; a shot adds 54, so one shot makes a page
  // 748 high.
  const double captionTop = 40 + side + 60 + top + 50 + legend;
  const double height = captionTop + 54.0 * static_cast<double>(shots.size()) + 10;
  const Panel sideView{"side", 70, 40, width - 100, side, 0, xMax, 0, yMax};
  Panel topView{"top", 70, 40 + side + 60, width - 100, top, 0, xMax, -zMax, zMax};
  // Set apart because the braces above stop at yMax. This is why topView is not const and why its
  // address is cast in the lists below, whose elements need one common type.
  topView.yDown = true;

  std::ostringstream svg;
  OpenSvg(svg, width, height,
          "Ball flight: side view and top view as seen from above (right of the line below it), yards");
  OpenPanel(svg, sideView, "downrange (yd)", "height (yd)");
  svg << "</g>\n";
  OpenPanel(svg, topView, "downrange (yd)", "lateral (yd, + right)");
  svg << "</g>\n";

  // The legend: what the lines and marks mean.
  const double legendY = 40 + side + 60 + top + 44;
  svg << "<g id=\"legend\" font-size=\"12\">\n"
      << "<line x1=\"70\" y1=\"" << legendY << "\" x2=\"100\" y2=\"" << legendY
      << "\" stroke=\"#333\" stroke-width=\"2\"/><text x=\"106\" y=\"" << legendY + 4
      << "\">in the air</text>\n"
      << "<line x1=\"190\" y1=\"" << legendY << "\" x2=\"220\" y2=\"" << legendY
      << "\" stroke=\"#333\" stroke-opacity=\"0.35\" stroke-dasharray=\"4 3\"/><text x=\"226\" y=\""
      << legendY + 4 << "\">the model after the landing (no ground: the ball flies on below it)</text>\n"
      << "<circle cx=\"650\" cy=\"" << legendY << "\" r=\"5\" fill=\"#333\"/><text x=\"660\" y=\""
      << legendY + 4 << "\">landing</text>\n"
      << "<rect x=\"716\" y=\"" << legendY - 4 << "\" width=\"8\" height=\"8\" fill=\"white\" stroke=\"#333\" "
      << "stroke-width=\"2\"/><text x=\"730\" y=\"" << legendY + 4 << "\">apex</text>\n";
  if (measured) {
    svg << "<circle cx=\"786\" cy=\"" << legendY << "\" r=\"6\" fill=\"none\" stroke=\"#333\" "
        << "stroke-dasharray=\"2 2\"/><text x=\"796\" y=\"" << legendY + 4 << "\">measured</text>\n";
  }
  if (anyGround) {
    const double restX = measured ? 880 : 800;  // after "measured" when it is there
    svg << "<path d=\"M " << restX << ' ' << legendY - 5 << " l 5 5 l -5 5 l -5 -5 z\" fill=\"#333\"/><text x=\""
        << restX + 10 << "\" y=\"" << legendY + 4 << "\">at rest</text>\n";
  }
  svg << "</g>\n";

  for (std::size_t s = 0; s < shots.size(); ++s) {
    const ShotResult& r = shots[s].result;
    const Style style = StyleOf(s);
    const std::string& colour = style.colour;
    // The row goes by the shot's place in the list, so a skipped shot keeps its row and colour and
    // the others do not shift.
    const double captionY = captionTop + 54.0 * static_cast<double>(s);
    const std::string name = shots[s].label.empty() ? "shot " + std::to_string(s + 1) : shots[s].label;
    if (!Finite(r)) {
      svg << "<text class=\"caption\" x=\"70\" y=\"" << captionY << "\" font-size=\"13\" fill=\""
          << colour << "\">" << Escape(name) << ": the flight is not finite; nothing drawn</text>\n";
      continue;
    }
    // Two point lists for each view: the part in the air and the part after the landing. landed
    // switches between them once and does not go back, so a later point above the ground would
    // still belong to the second part.
    std::ostringstream airSide, airTop, groundSide, groundTop;
    int apexPoint = 0;
    bool landed = false;
    for (int k = 0; k < r.pointCount; ++k) {
      const Point& p = r.points[static_cast<size_t>(k)];
      // The first point under the ground splits the path; k > 0 is needed because the crossing
      // reads the point before. The crossing ends the air line and starts the other, so the two
      // meet at ground level. The point itself then goes to the second part.
      if (!landed && k > 0 && p.heightYards < 0.0f) {
        const Point& before = r.points[static_cast<size_t>(k - 1)];
        const double landingDownrange = GroundCrossing(before, p, &Point::downrangeYards);
        const double landingLateral = GroundCrossing(before, p, &Point::lateralYards);
        airSide << sideView.X(landingDownrange) << ',' << sideView.Y(0.0);
        airTop << topView.X(landingDownrange) << ',' << topView.Y(landingLateral);
        groundSide << sideView.X(landingDownrange) << ',' << sideView.Y(0.0) << ' ';
        groundTop << topView.X(landingDownrange) << ',' << topView.Y(landingLateral) << ' ';
        landed = true;
      }
      std::ostringstream& toSide = landed ? groundSide : airSide;
      std::ostringstream& toTop = landed ? groundTop : airTop;
      toSide << sideView.X(p.downrangeYards) << ',' << sideView.Y(p.heightYards) << ' ';
      toTop << topView.X(p.downrangeYards) << ',' << topView.Y(p.lateralYards) << ' ';
      // Strictly greater keeps the first of equally high points, and points after the landing do
      // not count. A flight that does not rise leaves the index at 0.
      if (!landed && p.heightYards > r.points[static_cast<size_t>(apexPoint)].heightYards) apexPoint = k;
    }
    const std::string dash = style.dash.empty() ? "" : " stroke-dasharray=\"" + style.dash + "\"";
    // Without the clip group, the side view's path after the landing would run on below its panel
    // and across the top view.
    for (const auto& [panel, air, ground] :
         {std::make_tuple(&sideView, airSide.str(), groundSide.str()),
          std::make_tuple(static_cast<const Panel*>(&topView), airTop.str(), groundTop.str())}) {
      svg << "<g clip-path=\"url(#clip-" << panel->id << ")\">\n"
          << "<polyline class=\"flight\" points=\"" << air << "\" fill=\"none\" stroke=\"" << colour
          << "\" stroke-width=\"2\"" << dash << "/>\n"
          << "<polyline class=\"after-landing\" points=\"" << ground
          << "\" fill=\"none\" stroke=\"" << colour
          << "\" stroke-width=\"1\" stroke-opacity=\"0.35\" stroke-dasharray=\"4 3\"/>\n</g>\n";
    }
    // Bounce and roll on the ground, to the rest point.
    if (r.hasGround && !r.groundPath.empty()) {
      std::ostringstream groundSideView, groundTopView;
      for (const veldra::GroundPoint& g : r.groundPath) {
        groundSideView << sideView.X(g.Downrange) << ',' << sideView.Y(g.Height) << ' ';
        groundTopView << topView.X(g.Downrange) << ',' << topView.Y(g.Lateral) << ' ';
      }
      for (const auto& [panel, points] : {std::make_pair(&sideView, groundSideView.str()),
                                          std::make_pair(static_cast<const Panel*>(&topView), groundTopView.str())}) {
        svg << "<polyline class=\"ground-path\" points=\"" << points << "\" fill=\"none\" stroke=\""
            << colour << "\" stroke-width=\"2\"" << dash << "/>\n";
        // In the side view the ball rests on the ground line, in the top view at its lateral;
        // comparing panel addresses tells which is being drawn. The mark is a diamond 12 pixels
        // high, so its path starts 6 above the centre.
        const double restY = panel == &sideView ? panel->Y(0.0) : panel->Y(r.restLateralYards);
        svg << "<path class=\"rest\" id=\"rest-" << panel->id << "-" << s << "\" d=\"M "
            << panel->X(r.restDownrangeYards) << ' ' << restY - 6 << " l 6 6 l -6 6 l -6 -6 z\" fill=\""
            << colour << "\" data-downrange-yd=\"" << r.restDownrangeYards << "\" data-lateral-yd=\""
            << r.restLateralYards << "\"/>\n";
      }
    }
    // The landing from the summary: carry is the distance from the tee, so its downrange part
    // is sqrt(carry^2 - lateral^2).
    const double carry = r.carryYards, lateral = r.landingLateralYards;
    // A carry of 250 with a lateral of 70 lies 240 downrange. The max with 0 covers a lateral
    // larger than the carry, whose root would put NaN into the coordinates.
    const double downrange = std::sqrt(std::max(0.0, carry * carry - lateral * lateral));
    // The apex mark has two sources: its downrange is that of the highest listed point, its height
    // the summary's apexYards. The mark can therefore sit slightly off the drawn line.
    const double apexDownrange = r.points[static_cast<size_t>(apexPoint)].downrangeYards;
    svg << "<circle class=\"landing\" id=\"landing-side-" << s << "\" cx=\"" << sideView.X(downrange)
        << "\" cy=\"" << sideView.Y(0.0) << "\" r=\"5\" fill=\"" << colour
        << "\" data-downrange-yd=\"" << downrange << "\" data-height-yd=\"0\"/>\n";
    svg << "<circle class=\"landing\" id=\"landing-top-" << s << "\" cx=\"" << topView.X(downrange)
        << "\" cy=\"" << topView.Y(lateral) << "\" r=\"5\" fill=\"" << colour
        << "\" data-downrange-yd=\"" << downrange << "\" data-lateral-yd=\"" << lateral << "\"/>\n";
    svg << "<rect class=\"apex\" id=\"apex-" << s << "\" x=\"" << sideView.X(apexDownrange) - 4
        << "\" y=\"" << sideView.Y(r.apexYards) - 4 << "\" width=\"8\" height=\"8\" fill=\"white\" "
        << "stroke=\"" << colour << "\" stroke-width=\"2\" data-downrange-yd=\"" << apexDownrange
        << "\" data-height-yd=\"" << r.apexYards << "\"/>\n";
    // Measured landing and apex beside the model's: hollow, dotted marks of the same colour.
    if (shots[s].measuredCarryYards) {
      // A missing lateral counts as 0, which takes the whole carry as downrange. The top view gets
      // its mark only when a lateral was measured, since a mark at 0 would show a reading nobody
      // took.
      const double mLateral = shots[s].measuredLateralYards.value_or(0.0);
      const double mDownrange = std::sqrt(std::max(0.0, *shots[s].measuredCarryYards * *shots[s].measuredCarryYards - mLateral * mLateral));
      svg << "<circle class=\"measured-landing\" id=\"measured-landing-" << s << "\" cx=\""
          << sideView.X(mDownrange) << "\" cy=\"" << sideView.Y(0.0) << "\" r=\"6\" fill=\"none\" stroke=\""
          << colour << "\" stroke-width=\"1.5\" stroke-dasharray=\"2 2\" data-downrange-yd=\"" << mDownrange
          << "\"/>\n";
      if (shots[s].measuredLateralYards) {
        svg << "<circle class=\"measured-landing\" cx=\"" << topView.X(mDownrange) << "\" cy=\""
            << topView.Y(mLateral) << "\" r=\"6\" fill=\"none\" stroke=\"" << colour
            << "\" stroke-width=\"1.5\" stroke-dasharray=\"2 2\" data-lateral-yd=\"" << mLateral << "\"/>\n";
      }
    }
    // The measured apex is a height alone, so it is put at the model's downrange, where the two
    // heights can be compared directly.
    if (shots[s].measuredApexYards) {
      svg << "<rect class=\"measured-apex\" id=\"measured-apex-" << s << "\" x=\""
          << sideView.X(apexDownrange) - 6 << "\" y=\"" << sideView.Y(*shots[s].measuredApexYards) - 6
          << "\" width=\"12\" height=\"12\" fill=\"none\" stroke=\"" << colour
          << "\" stroke-width=\"1.5\" stroke-dasharray=\"2 2\" data-height-yd=\""
          << *shots[s].measuredApexYards << "\"/>\n";
    }
    // With several flights the captions name the numbers; labels on the marks would collide.
    // The apex label sits above its mark, the carry label below the ground line, so the two
    // never meet, not even for a putt whose apex and landing lie at the tee.
    if (shots.size() == 1) {
      // The ground line is at pixel 340 and the carry label's baseline at 332. Holding the apex
      // label at 312 or higher leaves at least 20 pixels between them, even when the apex is close
      // to zero.
      const double ground = sideView.Y(0.0), landingX = sideView.X(downrange);
      const double apexX = sideView.X(apexDownrange);
      // A low apex puts its label a line above the carry label.
      const double apexY = std::min(sideView.Y(r.apexYards) - 10, ground - 28);
      // A centred apex label is allowed 40 pixels to its left, and the carry label 90 to the left
      // of the landing. When the panel's edge is nearer than that, the label starts to the right
      // of its mark instead.
      const bool apexNearLeft = apexX - 40 < sideView.left;
      svg << "<text class=\"label\" x=\"" << (apexNearLeft ? apexX + 6 : apexX) << "\" y=\"" << apexY
          << "\" font-size=\"11\" text-anchor=\"" << (apexNearLeft ? "start" : "middle") << "\" fill=\""
          << colour << "\">apex " << Number(r.apexYards) << "</text>\n";
      const bool carryNearLeft = landingX - 90 < sideView.left;
      svg << "<text class=\"label\" x=\"" << (carryNearLeft ? landingX + 10 : landingX - 8) << "\" y=\""
          << ground - 8 << "\" font-size=\"11\" text-anchor=\"" << (carryNearLeft ? "start" : "end")
          << "\" fill=\"" << colour << "\">carry " << Number(carry) << "</text>\n";
    }

    const ShotInput& in = shots[s].input;
    // The captions of a shot take fixed rows 16 pixels apart within its 54: results, then metrics
    // with the ground phase beside them from x 585, then launch and conditions. A shot without
    // metrics leaves its place empty and the last row does not move up.
    svg << "<text class=\"caption\" x=\"70\" y=\"" << captionY << "\" font-size=\"13\" fill=\""
        << colour << "\">" << Escape(name) << ": carry " << Number(carry) << " yd, apex "
        << Number(r.apexYards) << " yd, lateral " << Number(lateral) << " yd, final spin "
        << Number(r.finalSpinRpm) << " rpm</text>\n";
    if (r.hasMetrics) {
      svg << "<text class=\"caption\" x=\"82\" y=\"" << captionY + 16
          << "\" font-size=\"12\" fill=\"#444\">hang " << Number(r.metrics.HangTimeSeconds)
          << " s, descent " << Number(r.metrics.DescentAngleDeg) << " deg, landing "
          << Number(r.metrics.LandingSpeedMph) << " mph, apex at " << Number(r.metrics.ApexTimeSeconds)
          << " s, curve " << Number(r.metrics.LateralCurveYards) << " yd</text>\n";
    }
    if (r.hasGround) {
      svg << "<text class=\"caption\" x=\"585\" y=\"" << captionY + 16 << "\" font-size=\"12\" fill=\""
          << colour << "\">" << r.surface << ": roll " << Number(r.rollYards) << ", total "
          << Number(r.totalYards) << " yd, " << r.bounces << " bounces" << (r.spunBack ? ", back" : "")
          << "</text>\n";
    }
    svg << "<text class=\"caption\" x=\"82\" y=\"" << captionY + 32
        << "\" font-size=\"12\" fill=\"#444\">launch " << Number(in.ballSpeedMph) << " mph, VLA "
        << Number(in.vlaDeg) << " deg, HLA " << Number(in.hlaDeg) << " deg, spin " << Number(in.spinRpm)
        << " rpm, axis " << Number(in.spinAxisDeg) << " deg; wind " << Number(in.windSpeedFeetPerSecond)
        << " ft/s at " << Number(in.windDirectionDeg) << " deg, " << Number(in.altitudeFeet)
        << " ft, " << Number(in.temperatureF) << " F, " << Number(in.humidityPercent) << " % RH</text>\n";
  }
  svg << "</svg>\n";
  WriteFile(path, svg.str());
}

void WriteGappingPlot(const std::string& path, const std::vector<ClubBar>& clubs,
                      const std::string& unit) {
  // Sorted by carry, longest first, with the gap to the next club written between the bars.
  std::vector<std::size_t> order(clubs.size());
  // order holds indices into clubs, so clubs keeps the caller's order and the element ids can
  // refer to it. The stable sort leaves clubs of equal carry as they came.
  for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
  std::stable_sort(order.begin(), order.end(),
                   [&](std::size_t a, std::size_t b) { return clubs[a].carryYards > clubs[b].carryYards; });
  double maxCarry = 10.0, maxApex = 5.0;
  for (const ClubBar& c : clubs) {
    // Values that are not finite stay out of the scale. Further down, such a carry or apex becomes
    // a bar without height, and such a total means that no total is drawn.
    if (std::isfinite(c.carryYards)) maxCarry = std::max(maxCarry, c.carryYards);
    if (std::isfinite(c.totalYards)) maxCarry = std::max(maxCarry, c.totalYards);
    if (std::isfinite(c.apexYards)) maxApex = std::max(maxApex, c.apexYards);
  }
  // A club takes 44 pixels and the margins 120, so 14 clubs make a page 736 wide. One unit of the
  // x axis is one club's slot, which lets a club's place in the order serve as its x value.
  const double width = 44.0 * static_cast<double>(clubs.size()) + 120, height = 660;
  const Panel carryPanel{"carry", 70, 40, width - 100, 300, 0, static_cast<double>(clubs.size()), 0, maxCarry * 1.15};
  const Panel apexPanel{"apex", 70, 420, width - 100, 180, 0, static_cast<double>(clubs.size()), 0, maxApex * 1.2};
  std::ostringstream svg;
  const bool totals = std::any_of(clubs.begin(), clubs.end(),
                                  [](const ClubBar& c) { return std::isfinite(c.totalYards); });
  OpenSvg(svg, width, height,
          ("Gapping: carry and apex of every club, longest first, " + unit +
           "; the gap to the next club's carry in italics" +
           (totals ? "; light: the total after bounce and roll" : ""))
              .c_str());
  for (const auto& [panel, label, apex] :
       {std::make_tuple(&carryPanel, "carry (" + unit + ")", false),
        std::make_tuple(&apexPanel, "apex (" + unit + ")", true)}) {
    OpenPanel(svg, *panel, "", label, false);
    for (std::size_t place = 0; place < order.size(); ++place) {
      // i is the club's index in the caller's list and names its elements whatever the sorting.
      // With carries of 150 and 250, the first bar drawn is carry-1.
      const std::size_t i = order[place];
      const double value = apex ? clubs[i].apexYards : clubs[i].carryYards;
      // The bar covers 0.7 of its slot, starting at 0.15; the 0.35 added below finds its centre
      // for the texts.
      const double x = panel->X(static_cast<double>(place) + 0.15);
      const double shown = std::isfinite(value) ? value : 0.0;
      svg << "<rect class=\"bar\" id=\"" << (apex ? "apex-" : "carry-") << i << "\" x=\"" << x
          << "\" y=\"" << panel->Y(shown) << "\" width=\"" << panel->XScale() * 0.7
          << "\" height=\"" << shown * panel->YScale() << "\" fill=\""
          << (apex ? "#ff7f0e" : "#1f77b4") << "\" data-yd=\"" << value << "\"/>\n";
      const double total = clubs[i].totalYards;
      const bool withTotal = !apex && std::isfinite(total);
      // A carry of 150 and a total of 162 add a light bar from 150 to 162 and the label 150/162.
      // When the ball ends short of its carry, the difference is negative and the max makes the
      // height 0, as SVG allows no negative height. The label is placed above the larger of the
      // two.
      if (withTotal) {
        // The total as a hollow bar over the carry: the roll on top.
        svg << "<rect class=\"total\" id=\"total-" << i << "\" x=\"" << x << "\" y=\"" << panel->Y(total)
            << "\" width=\"" << panel->XScale() * 0.7 << "\" height=\"" << std::max(0.0, total - shown) * panel->YScale()
            << "\" fill=\"#aec7e8\" stroke=\"#1f77b4\" data-yd=\"" << total << "\"/>\n";
      }
      svg << "<text x=\"" << x + panel->XScale() * 0.35 << "\" y=\"" << panel->Y(withTotal ? std::max(total, shown) : shown) - 4
          << "\" font-size=\"9\" text-anchor=\"middle\">"
          << (std::isfinite(value) ? std::to_string(std::lround(value)) : "n/f")
          << (withTotal ? "/" + std::to_string(std::lround(total)) : "") << "</text>\n";
      svg << "<text x=\"" << x + panel->XScale() * 0.35 << "\" y=\"" << panel->top + panel->height + 28
          << "\" font-size=\"11\" text-anchor=\"middle\">" << Escape(clubs[i].code) << "</text>\n";
      // The gap is written at the boundary between two slots, hence place + 1. The last club has
      // no next one to compare with, and the apex panel shows no gaps. Between finite carries the
      // sorting makes the difference zero or more.
      if (!apex && place + 1 < order.size()) {
        const double gap = clubs[i].carryYards - clubs[order[place + 1]].carryYards;
        svg << "<text class=\"gap\" x=\"" << panel->X(static_cast<double>(place) + 1.0)
            << "\" y=\"" << panel->top + panel->height + 44 << "\" font-size=\"9\" font-style=\"italic\" "
            << "text-anchor=\"middle\" fill=\"#555\" data-gap=\"" << gap << "\">" << Fixed(gap, 1)
            << "</text>\n";
      }
    }
    svg << "</g>\n";
  }
  svg << "</svg>\n";
  WriteFile(path, svg.str());
}

void WriteSweepPlot(const std::string& path, const std::string& parameter,
                    const std::vector<SweepPoint>& points, const std::string& unit) {
  double xMin = 0.0, xMax = 1.0, maxCarry = 10.0, maxApex = 5.0;
  // The points are expected in ascending order of value, as the first and last give the ends of
  // the axis. A single point at 90 gets an axis from 90 to 91, because equal ends would divide by
  // zero in XScale.
  if (!points.empty()) {
    xMin = points.front().value;
    xMax = points.back().value > xMin ? points.back().value : xMin + 1.0;
  }
  for (const SweepPoint& p : points) {
    maxCarry = std::max(maxCarry, static_cast<double>(p.carry));
    maxApex = std::max(maxApex, static_cast<double>(p.apex));
  }
  const double width = 900, height = 620;
  const Panel carryPanel{"carry", 80, 40, width - 120, 280, xMin, xMax, 0, maxCarry * 1.1};
  const Panel apexPanel{"apex", 80, 380, width - 120, 180, xMin, xMax, 0, maxApex * 1.2};
  std::ostringstream svg;
  OpenSvg(svg, width, height, ("Sweep: carry and apex against " + parameter + ", " + unit).c_str());
  for (const auto& [panel, label, apex] :
       {std::make_tuple(&carryPanel, "carry (" + unit + ")", false),
        std::make_tuple(&apexPanel, "apex (" + unit + ")", true)}) {
    // data-x0 is where 0 would lie, even off the page. A sweep from 80 to 120 has a scale of 780 /
    // 40 = 19.5 and a data-x0 of -1480, so the value 100 is at -1480 + 1950 = 470.
    OpenPanel(svg, *panel, parameter, label);
    std::ostringstream line;
    for (const SweepPoint& p : points) {
      const double value = apex ? p.apex : p.carry;
      line << panel->X(p.value) << ',' << panel->Y(value) << ' ';
      svg << "<circle class=\"" << (apex ? "apex" : "carry") << "\" cx=\"" << panel->X(p.value)
          << "\" cy=\"" << panel->Y(value) << "\" r=\"3\" fill=\"" << (apex ? "#ff7f0e" : "#1f77b4")
          << "\" data-value=\"" << p.value << "\" data-yd=\"" << value << "\"/>\n";
    }
    svg << "<polyline points=\"" << line.str() << "\" fill=\"none\" stroke=\"" << (apex ? "#ff7f0e" : "#1f77b4")
        << "\" stroke-width=\"2\"/>\n</g>\n";
  }
  svg << "</svg>\n";
  WriteFile(path, svg.str());
}

void WriteTableChangePlot(const std::string& path, const veldra::CorrectionTable& before,
                          const veldra::CorrectionTable& after, const std::vector<TableMark>& marks,
                          const std::string& title) {
  constexpr int kRows = veldra::kCorrectionRows, kColumns = veldra::kCorrectionColumns;
  constexpr double kCellWidth = 56.0, kCellHeight = 26.0, kLeft = 90.0, kTop = 50.0;
  const double width = kColumns * kCellWidth, height = kRows * kCellHeight;
  double largest = 0.0;
  // The largest change of this pair of tables sets the colour scale, so the same tint can mean
  // different amounts in two charts.
  for (int i = 0; i < veldra::kCorrectionCells; ++i) {
    largest = std::max(largest, std::fabs(after.Factors[i] - before.Factors[i]));
  }
  std::ostringstream svg;
  OpenSvg(svg, kLeft + width + 150, kTop + height + 70, Escape(title).c_str());
  // Cell (r, c) is centred on its grid point: c * 1000 rpm across, r * 10 mph up.
  auto x = [&](double spin) { return kLeft + (spin / 1000.0 + 0.5) * kCellWidth; };
  // The half cell puts a grid value at the middle of its cell. Across, 2500 rpm gives 90 + 3 * 56
  // = 258, the edge between the cells of 2000 and 3000. Upwards, the subtraction puts speed 0 in
  // the bottom row.
  auto y = [&](double speed) { return kTop + height - (speed / 10.0 + 0.5) * kCellHeight; };
  // The offsets belong to 0 rpm and 0 mph, the centre of the bottom left cell. The scales are
  // pixels per rpm, 0.056, and pixels per mph, 2.6.
  svg << "<g id=\"cells\" data-x0=\"" << kLeft + 0.5 * kCellWidth << "\" data-x-scale=\""
      << kCellWidth / 1000.0 << "\" data-y0=\"" << kTop + height - 0.5 * kCellHeight
      << "\" data-y-scale=\"" << kCellHeight / 10.0 << "\">\n";
  for (int r = 0; r < kRows; ++r) {
    for (int c = 0; c < kColumns; ++c) {
      const int i = r * kColumns + c;
      const double change = after.Factors[i] - before.Factors[i];
      svg << "<rect x=\"" << x(c * 1000.0) - kCellWidth / 2 << "\" y=\""
          << y(r * 10.0) - kCellHeight / 2 << "\" width=\"" << kCellWidth << "\" height=\""
          << kCellHeight << "\" fill=\"" << ChangeColour(change, largest)
          << "\" stroke=\"#dddddd\" data-speed=\"" << r * 10 << "\" data-spin=\"" << c * 1000
          << "\" data-change=\"" << change << "\"/>\n";
      // A change that would print as 0.000 gets no number, but its cell keeps its tint and
      // data-change still carries the value.
      if (std::fabs(change) >= 0.0005) {
        char text[16];
        std::snprintf(text, sizeof text, "%+.3f", change);
        svg << "<text x=\"" << x(c * 1000.0) << "\" y=\"" << y(r * 10.0) + 4
            << "\" font-size=\"10\" text-anchor=\"middle\">" << text << "</text>\n";
      }
    }
  }
  svg << "</g>\n";
  // Axes: spin across the bottom, speed up the left.
  for (int c = 0; c < kColumns; c += 2) {
    svg << "<text x=\"" << x(c * 1000.0) << "\" y=\"" << kTop + height + 18
        << "\" font-size=\"12\" text-anchor=\"middle\">" << c * 1000 << "</text>\n";
  }
  for (int r = 0; r < kRows; r += 2) {
    svg << "<text x=\"" << kLeft - 8 << "\" y=\"" << y(r * 10.0) + 4
        << "\" font-size=\"12\" text-anchor=\"end\">" << r * 10 << "</text>\n";
  }
  svg << "<text x=\"" << kLeft + width / 2 << "\" y=\"" << kTop + height + 40
      << "\" font-size=\"13\" text-anchor=\"middle\">spin rate, rpm</text>\n"
      << "<text x=\"24\" y=\"" << kTop + height / 2
      << "\" font-size=\"13\" text-anchor=\"middle\" transform=\"rotate(-90 24 " << kTop + height / 2
      << ")\">ball speed, mph</text>\n";
  // The shots where they read the table.
  svg << "<g id=\"shots\">\n";
  // Drawn after the cells, which would otherwise cover the dots. A mark is placed by its values as
  // they are, with no limit to the grid, and its label becomes a title element, which browsers
  // show on hover.
  for (const TableMark& mark : marks) {
    svg << "<circle cx=\"" << x(mark.spinRpm) << "\" cy=\"" << y(mark.speedMph)
        << "\" r=\"3.5\" fill=\"black\" data-speed=\"" << mark.speedMph << "\" data-spin=\""
        << mark.spinRpm << "\"><title>" << Escape(mark.label) << "</title></circle>\n";
  }
  svg << "</g>\n";
  // Legend: the colour scale and the marks.
  const double legendX = kLeft + width + 30;
  const double steps[] = {1.0, 0.5, 0.0, -0.5, -1.0};
  // The swatches go through ChangeColour with the same largest as the cells, so the colours match.
  // With a largest of 0.02 they read +0.0200, +0.0100, +0.0000, -0.0100 and -0.0200. If nothing
  // changed, all five are white.
  for (int k = 0; k < 5; ++k) {
    const double value = steps[k] * largest;
    const double top = kTop + 20 + k * 26;
    svg << "<rect x=\"" << legendX << "\" y=\"" << top << "\" width=\"20\" height=\"20\" fill=\""
        << ChangeColour(value, largest) << "\" stroke=\"#999999\"/>\n";
    char text[24];
    std::snprintf(text, sizeof text, "%+.4f", value);
    svg << "<text x=\"" << legendX + 28 << "\" y=\"" << top + 15 << "\" font-size=\"12\">" << text
        << "</text>\n";
  }
  svg << "<text x=\"" << legendX << "\" y=\"" << kTop + 10
      << "\" font-size=\"12\" font-weight=\"bold\">factor change</text>\n"
      << "<circle cx=\"" << legendX + 10 << "\" cy=\"" << kTop + 170 << "\" r=\"3.5\" fill=\"black\"/>\n"
      << "<text x=\"" << legendX + 28 << "\" y=\"" << kTop + 174 << "\" font-size=\"12\">a shot</text>\n";
  svg << "</svg>\n";
  WriteFile(path, svg.str());
}

}  // namespace veldra_cli
