// Progress on standard error for the commands that read many shots: a bar by the bytes read
// of the input, or a line per phase of a longer computation.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace CLI {
class App;
}

namespace veldra_cli {

enum class Progress { Auto, Always, Never };

// --progress auto|always|never into text (auto when not given).
void AddProgress(CLI::App& command, std::string& text, const char* when);
Progress ProgressOf(const std::string& text);

// Whether progress shows: always, never, or (auto) when standard error is a terminal and,
// when totalBytes is given, the input holds more than about a second of work.
bool ShowsProgress(Progress progress, std::optional<std::uint64_t> totalBytes,
                   std::uint64_t autoFromBytes);

// Progress by the bytes read of the input: its share of the file's size when the file has one
// (a pipe has none: then the bytes and shots so far).
class ProgressBar {
 public:
  ProgressBar(std::optional<std::uint64_t> totalBytes, bool shown)
      : total_(totalBytes), shown_(shown) {}
  bool Shown() const { return shown_; }
  void Update(std::int64_t shots, std::uint64_t bytes);
  // The final state, whatever was shown last.
  void Finish(std::int64_t shots, std::uint64_t bytes);

 private:
  std::optional<std::uint64_t> total_;
  bool shown_;
  int last_ = -1;
};

// A computation's phases, each a line "veldra NAME: PHASE..." as it starts and one with its
// seconds as it ends.
class PhaseProgress {
 public:
  PhaseProgress(std::string command, bool shown) : command_(std::move(command)), shown_(shown) {}
  ~PhaseProgress() { End(); }
  void Begin(const std::string& phase);
  // The open phase's share done, 0 to 1, as a bar on one line that its end completes.
  void Fraction(double done);
  void End();

 private:
  std::string command_;
  std::string phase_;  // its first word, as its end names it
  bool shown_;
  bool open_ = false;
  int percent_ = -1;  // the bar's last, -1: none shown in this phase
  double started_ = 0.0;
};

}  // namespace veldra_cli
