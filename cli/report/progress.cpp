/*
 * Decides whether progress shows on standard error and draws it, either as a bar over the bytes
 * read or as start and end lines per phase. Both classes rewrite their bar in place with a
 * carriage return and redraw only when the shown figure moves, so callers may report often. A
 * phase runs Begin, Fraction as often as wanted, then End.
 */
#include "report/progress.h"

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>

#include <CLI/CLI.hpp>

#include "io/fields.h"

namespace veldra_cli {

void AddProgress(CLI::App& command, std::string& text, const char* when) {
  // Set before the option is added, since capture_default_str records the value text has at that
  // moment. The option keeps a reference to text, which must outlive parsing.
  if (text.empty()) text = "auto";
  command.add_option("--progress", text, std::string("Progress on standard error: auto (") + when +
                                             "), always, never")
      ->check(CLI::IsMember({"auto", "always", "never"}))
      ->option_text("auto|always|never")
      ->capture_default_str();
}

Progress ProgressOf(const std::string& text) {
  return text == "always" ? Progress::Always : text == "never" ? Progress::Never : Progress::Auto;
}

bool ShowsProgress(Progress progress, std::optional<std::uint64_t> totalBytes,
                   std::uint64_t autoFromBytes) {
  if (progress != Progress::Auto) return progress == Progress::Always;
  // An autoFromBytes of 0 lets the terminal alone decide. Otherwise the total must be known and
  // strictly above it, so a pipe without a size stays quiet in auto.
  return isatty(STDERR_FILENO) && (autoFromBytes == 0 || (totalBytes && *totalBytes > autoFromBytes));
}

void ProgressBar::Update(std::int64_t shots, std::uint64_t bytes) {
  if (!shown_) return;
  if (total_ && *total_ > 0) {
    // Capped because an input can hold more bytes than the total given.
    const int percent = static_cast<int>(std::min<std::uint64_t>(100, 100 * bytes / *total_));
    if (percent == last_) return;
    last_ = percent;
    // 33% fills 13 of the 40 places.
    const int filled = percent * 40 / 100;
    std::fprintf(stderr, "\r[%s%s] %3d%% %lld shots", std::string(filled, '#').c_str(),
                 std::string(40 - filled, '.').c_str(), percent, static_cast<long long>(shots));
  } else {
    const int megabytes = static_cast<int>(bytes >> 20);
    // Redraws at each new 1,048,576 bytes or at a multiple of 1000 shots; the text itself counts
    // in millions of bytes.
    if (megabytes == last_ && shots % 1000 != 0) return;
    last_ = megabytes;
    std::fprintf(stderr, "\r%lld shots, %s MB read", static_cast<long long>(shots),
                 Fixed(static_cast<double>(bytes) / 1e6, 1).c_str());
  }
  std::fflush(stderr);
}

void ProgressBar::Finish(std::int64_t shots, std::uint64_t bytes) {
  if (!shown_) return;
  // No percentage or megabyte count is -1, so the update below always draws.
  last_ = -1;
  if (total_) total_ = std::max(*total_, bytes);
  Update(shots, bytes);
  std::fprintf(stderr, "\n");
}

namespace {
double Seconds() {
  using Clock = std::chrono::steady_clock;
  return std::chrono::duration<double>(Clock::now().time_since_epoch()).count();
}
}  // namespace

void PhaseProgress::Begin(const std::string& phase) {
  // Closes a phase still open, so phases may follow each other without an explicit End.
  End();
  if (!shown_) return;
  // Whole lines: the rows' own messages come between a phase's start and its end.
  std::fprintf(stderr, "veldra %s: %s...\n", command_.c_str(), phase.c_str());
  // "fitting 12 shots" becomes "fitting"; a phase without a space is kept whole.
  phase_ = phase.substr(0, phase.find(' '));
  std::fflush(stderr);
  open_ = true;
  started_ = Seconds();
}

void PhaseProgress::Fraction(double done) {
  // Begin leaves open_ false when progress is hidden, which silences this and End too.
  if (!open_) return;
  const int percent = static_cast<int>(std::clamp(done, 0.0, 1.0) * 100.0);
  if (percent == percent_) return;
  percent_ = percent;
  const int filled = percent * 40 / 100;
  std::fprintf(stderr, "\r[%s%s] %3d%%", std::string(filled, '#').c_str(),
               std::string(40 - filled, '.').c_str(), percent);
  std::fflush(stderr);
}

void PhaseProgress::End() {
  if (!open_) return;
  open_ = false;
  // The bar leaves the cursor on its own line, so it needs a line break first.
  if (percent_ >= 0) std::fprintf(stderr, "\n");
  percent_ = -1;
  std::fprintf(stderr, "veldra %s: %s done in %s s\n", command_.c_str(), phase_.c_str(),
               Fixed(Seconds() - started_, 1).c_str());
  std::fflush(stderr);
}

}  // namespace veldra_cli
