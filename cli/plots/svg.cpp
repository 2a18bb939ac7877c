/*
 * Writes the parts that charts share: the document's frame, a panel with its grid and axis texts,
 * and round tick steps. A chart calls OpenDocument, then OpenPanel for each panel, draws its marks
 * and closes the panel's group itself, and ends with CloseDocument. These calls append to the
 * caller's stream and keep no state, so their order is the order of the markup. WriteDocument then
 * takes the finished string.
 */
#include "plots/svg.h"

#include <cmath>
#include <cstdio>

#include "io/fields.h"
#include "io/inputs.h"
#include "io/table_file.h"
#include "io/output_file.h"
#include "io/text.h"

namespace veldra_cli::svg {

std::string Escape(const std::string& text) { return XmlText(text); }

std::string Number(double value) { return Fixed(value, 2); }

// Gives the smallest of 1, 2, 2.5, 5 or 10 times a power of ten that is not below span / ticks;
// rounding up keeps the ticks few. A span of 345 over 5 is 69, with magnitude 10, and the step
// becomes 100.
double NiceStep(double span, int ticks) {
  const double raw = span / ticks;
  const double magnitude = std::pow(10.0, std::floor(std::log10(raw)));
  for (double m : {1.0, 2.0, 2.5, 5.0, 10.0}) {
    if (raw <= m * magnitude) return m * magnitude;
  }
  // Reached when round-off leaves raw just above ten times the magnitude, or when raw is NaN and
  // fails the comparisons.
  return 10.0 * magnitude;
}

namespace {

// A tick's value to the decimals its step has (0.1 steps: "0.3", not the 0.30000000000000004
// that three steps of a step that is no binary fraction give).
std::string TickText(double value, double step) {
  // Finds the fewest decimals at which the step comes out whole, within a relative 1e-6: 2.5 fails
  // at 0 and passes at 1, as 25. The cap of 12 ends the search for a step that does not come out
  // whole.
  int decimals = 0;
  while (decimals < 12 && std::fabs(std::round(step * std::pow(10.0, decimals)) - step * std::pow(10.0, decimals)) >
                              1e-6 * step * std::pow(10.0, decimals)) {
    ++decimals;
  }
  // Read back and written shortest: "0.3" and "1", as the other numbers of a plot are.
  const std::string fixed = Fixed(value, decimals);
  const std::optional<double> read = ParseDecimal(fixed);
  return read ? Shortest(*read) : fixed;
}

}  // namespace

// Leaves the panel's group open for the marks, so the caller must write its closing tag. The
// panel's id must be unique in the document, since the clip path is named after it.
void OpenPanel(std::ostream& svg, const Panel& p, const std::string& xLabel,
               const std::string& yLabel, bool xGrid) {
  svg << "<g class=\"panel\" id=\"" << p.id << "\" data-x0=\"" << p.X(0.0) << "\" data-x-scale=\""
      << p.XScale() << "\" data-y0=\"" << p.Y(0.0) << "\" data-y-scale=\"" << p.YScale() << "\">\n";
  svg << "<clipPath id=\"clip-" << p.id << "\"><rect x=\"" << p.left << "\" y=\"" << p.top
      << "\" width=\"" << p.width << "\" height=\"" << p.height << "\"/></clipPath>\n";
  svg << "<rect x=\"" << p.left << "\" y=\"" << p.top << "\" width=\"" << p.width << "\" height=\""
      << p.height << "\" fill=\"#fbfbf8\" stroke=\"#999\"/>\n";
  const double xStep = NiceStep(p.xMax - p.xMin, 8), yStep = NiceStep(p.yMax - p.yMin, 5);
  // Ticks by index, at most kMostTicks: a step lost in the round-off of large values (or a zero
  // span) would otherwise never reach the end.
  constexpr int kMostTicks = 50;
  // The first multiple of the step at or above the minimum: an axis from 9.5 to 20.5 has step 2
  // and starts at 10.
  const double x0 = std::ceil(p.xMin / xStep) * xStep, y0 = std::ceil(p.yMin / yStep) * yStep;
  for (int i = 0; xGrid && i <= kMostTicks; ++i) {
    const double x = x0 + i * xStep;
    // Negated so that NaN ends the loop too, as with a zero span, where the step is 0. The 1e-9
    // keeps a last tick that round-off puts just past the maximum.
    if (!(x <= p.xMax + 1e-9)) break;
    svg << "<line x1=\"" << p.X(x) << "\" y1=\"" << p.top << "\" x2=\"" << p.X(x) << "\" y2=\""
        << p.top + p.height << "\" stroke=\"#e4e4e0\"/>\n";
    svg << "<text x=\"" << p.X(x) << "\" y=\"" << p.top + p.height + 14
        << "\" font-size=\"11\" text-anchor=\"middle\">" << TickText(x, xStep) << "</text>\n";
  }
  for (int i = 0; i <= kMostTicks; ++i) {
    const double y = y0 + i * yStep;
    if (!(y <= p.yMax + 1e-9)) break;
    svg << "<line x1=\"" << p.left << "\" y1=\"" << p.Y(y) << "\" x2=\"" << p.left + p.width
        << "\" y2=\"" << p.Y(y) << "\" stroke=\"" << (y == 0.0 ? "#888" : "#e4e4e0") << "\"/>\n";
    svg << "<text x=\"" << p.left - 6 << "\" y=\"" << p.Y(y) + 4
        << "\" font-size=\"11\" text-anchor=\"end\">" << TickText(y, yStep) << "</text>\n";
  }
  svg << "<text x=\"" << p.left + p.width / 2 << "\" y=\"" << p.top + p.height + 30
      << "\" font-size=\"12\" text-anchor=\"middle\">" << Escape(xLabel) << "</text>\n";
  // The rotation turns the text about its own anchor, so the coordinates in the transform must
  // match x and y.
  svg << "<text x=\"" << p.left - 40 << "\" y=\"" << p.top + p.height / 2
      << "\" font-size=\"12\" text-anchor=\"middle\" transform=\"rotate(-90 " << p.left - 40 << ' '
      << p.top + p.height / 2 << ")\">" << Escape(yLabel) << "</text>\n";
}

void OpenDocument(std::ostream& svg, double width, double height, const std::string& title,
                  const std::string& caption) {
  constexpr double kCaptionLine = 20;
  // The caption's strip is added below the height asked for, so callers lay out their marks
  // without allowing for it: 660 becomes 680, with the caption's baseline at 672.
  const double full = caption.empty() ? height : height + kCaptionLine;
  svg << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" << width << "\" height=\"" << full
      << "\" viewBox=\"0 0 " << width << ' ' << full << "\" font-family=\"sans-serif\">\n"
      << "<rect width=\"100%\" height=\"100%\" fill=\"white\"/>\n"
      << "<text x=\"70\" y=\"24\" font-size=\"15\" font-weight=\"bold\">" << Escape(title)
      << "</text>\n";
  if (!caption.empty()) {
    svg << "<text class=\"context\" x=\"70\" y=\"" << height + 12
        << "\" font-size=\"12\" fill=\"#444\">" << Escape(caption) << "</text>\n";
  }
}

void CloseDocument(std::ostream& svg) { svg << "</svg>\n"; }

void WriteDocument(const std::string& path, const std::string& document) {
  WriteWholeFile(path, document);
}

}  // namespace veldra_cli::svg
