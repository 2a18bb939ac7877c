// Outputs that lose nothing: a file is replaced only once it is whole, never by a command that
// is still reading it, and a write that fails is an error with the system's reason.
#pragma once

#include <fstream>
#include <string>
#include <vector>

namespace veldra_cli {

// Throws std::runtime_error when output names the same file as one of inputs, by any path
// (links included). "-" and paths that do not exist yet name no file.
void RefuseInputAsOutput(const std::string& output, const std::vector<std::string>& inputs);

// A file written beside its final path and renamed over it by Commit; destroyed without
// Commit, it leaves the old file as it was. A device or FIFO is written in place.
class AtomicOutput {
 public:
  explicit AtomicOutput(const std::string& path);
  ~AtomicOutput();
  AtomicOutput(const AtomicOutput&) = delete;
  AtomicOutput& operator=(const AtomicOutput&) = delete;

  std::ostream& Stream() { return stream_; }
  // Flushes, syncs and renames; throws with the system's reason if any of it fails.
  void Commit();

 private:
  std::string path_, temporary_;
  std::ofstream stream_;
  bool committed_ = false;
};

// "" when a file could be written at path (a regular file or none yet: its temporary is made
// and removed again), else why not ("cannot write x.svg: No such file or directory"). Lets a
// command refuse an output it could not write before it prints or computes anything.
std::string WhyNotWritable(const std::string& path);

// The whole of text into path through an AtomicOutput.
void WriteWholeFile(const std::string& path, const std::string& text);

// Flushes standard output; throws std::runtime_error with the system's reason when something
// written to it was lost (a full disk, a closed pipe, /dev/full).
void FinishStandardOutput();

}  // namespace veldra_cli
