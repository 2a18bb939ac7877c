// The pieces every chart is drawn with: the document, text made safe for SVG, and panels with
// a linear map from values to pixels, their grid, tick labels and axis titles. Every panel
// states its mapping (data-x0, data-x-scale, data-y0, data-y-scale) so that a test can check
// that marks sit where the numbers say.
#pragma once

#include <ostream>
#include <string>

namespace veldra_cli::svg {

// Text or an attribute value with &, <, > and " written as entities.
std::string Escape(const std::string& text);

// A value for labels and captions: two decimals, as the tables write them (every digit, never
// "-0.00", "not finite").
std::string Number(double value);

// A round step for about `ticks` grid lines over `span`.
double NiceStep(double span, int ticks);

// A rectangle of the drawing with a linear map from values to pixels (y grows upwards unless
// yDown).
struct Panel {
  std::string id;
  double left, top, width, height;
  double xMin, xMax, yMin, yMax;
  bool yDown = false;  // values grow downwards: a top view, with + right below the line
  double X(double value) const { return left + (value - xMin) * XScale(); }
  double Y(double value) const {
    return yDown ? top + (value - yMin) * height / (yMax - yMin)
                 : top + height - (value - yMin) * height / (yMax - yMin);
  }
  double XScale() const { return width / (xMax - xMin); }
  // Pixels per unit upwards (negative when values grow downwards), as data-y-scale gives it.
  double YScale() const { return (yDown ? -height : height) / (yMax - yMin); }
};

// Opens the panel's group (the caller closes it with "</g>"): its clip path, background, grid
// with tick labels (vertical lines only with xGrid) and the axis titles.
void OpenPanel(std::ostream& out, const Panel& panel, const std::string& xLabel,
               const std::string& yLabel, bool xGrid = true);

// The document element, a white background and the title; a caption (what the chart was
// computed with) gets a line of its own below the height given. The caller ends it with
// CloseDocument.
void OpenDocument(std::ostream& out, double width, double height, const std::string& title,
                  const std::string& caption = "");
void CloseDocument(std::ostream& out);

// Writes a finished document to path atomically; throws std::runtime_error.
void WriteDocument(const std::string& path, const std::string& document);

}  // namespace veldra_cli::svg
