// Outputs that lose nothing: a file is replaced only once it is whole, never by a command that
// is still reading it, and a write that fails is an error with the system's reason, reported at
// the first write that failed.
//
// Replacing a file does what writing to it would have done: through a symbolic link the link's
// target is replaced and the link kept; the replaced file's mode (and, where the system lets
// us, its owner) stays; a file the user may not write is refused unless replacing read-only
// files was allowed (--force); other hard links of the replaced file keep the old content, which
// a note on standard error says. The new content is written beside the target, unnamed where the
// system can (O_TMPFILE: nothing is left behind however the process ends), else under a short
// name of its own that SIGINT, SIGTERM, SIGHUP and SIGQUIT remove; no one else can read it
// before it replaces the target.
#pragma once

#include <sys/types.h>

#include <ostream>
#include <streambuf>
#include <string>
#include <utility>
#include <vector>

namespace veldra_cli {

// Throws std::runtime_error when output names the same file as one of inputs, by any path
// (links included). "-" and paths that do not exist yet name no file.
void RefuseInputAsOutput(const std::string& output, const std::vector<std::string>& inputs);

// Throws std::runtime_error when two of a run's outputs (each its option and its path) name one
// file, by any path: links followed, folders resolved, and by device and inode where both exist.
// "-" and "" name no file.
void RefuseSharedOutput(const std::vector<std::pair<std::string, std::string>>& outputs);

// Whether outputs may replace a file the user may not write (--force); off by default.
void AllowReplacingReadOnly(bool allowed);

// Throws std::runtime_error, naming path and --force, when path is an existing regular file
// (through links) the user may not write and AllowReplacingReadOnly(true) was not called.
void RefuseReadOnly(const std::string& path);

// Buffered writes to a file descriptor that keep the reason of the first failed write; every
// write after it fails too.
class DescriptorBuffer : public std::streambuf {
 public:
  DescriptorBuffer();
  void Attach(int fd) { fd_ = fd; }
  // The errno of the first failed write; 0 while none has failed.
  int Error() const { return error_; }

 protected:
  int_type overflow(int_type c) override;
  std::streamsize xsputn(const char* data, std::streamsize size) override;
  int sync() override;

 private:
  bool Drain();
  bool WriteAll(const char* data, std::size_t size);
  int fd_ = -1;
  int error_ = 0;
  std::vector<char> buffer_;
};

// A file written beside its final path and put in its place by Commit; destroyed without
// Commit, it leaves the old file as it was and no temporary. A device or FIFO is written in
// place.
class AtomicOutput {
 public:
  // Unnamed where the folder's file system allows it; Named always takes the short-named
  // temporary (the way a file system without unnamed files is written).
  enum class Temporary { Unnamed, Named };
  explicit AtomicOutput(const std::string& path, Temporary temporary = Temporary::Unnamed);
  ~AtomicOutput();
  AtomicOutput(const AtomicOutput&) = delete;
  AtomicOutput& operator=(const AtomicOutput&) = delete;

  std::ostream& Stream() { return stream_; }
  // Throws std::runtime_error with the system's reason when a write to Stream() has failed:
  // a long run calls it after each record, so that a full disk stops it there.
  void ThrowIfFailed() const;
  // Flushes, syncs and puts the file in place; throws with the system's reason if any of it
  // fails, leaving the old file as it was.
  void Commit();

 private:
  friend std::string WhyNotWritable(const std::string& path);
  AtomicOutput(const std::string& path, Temporary temporary, bool refuseReadOnly);
  void Close();

  std::string path_;    // as given, for messages
  std::string name_;    // the target's name in its folder (links followed)
  int folder_ = -1;     // the target's folder
  int fd_ = -1;
  bool special_ = false;  // a device or FIFO, written in place
  bool replaces_ = false;  // a file is there
  mode_t mode_ = 0;
  uid_t owner_ = 0;
  gid_t group_ = 0;
  unsigned long links_ = 1;  // the replaced file's
  std::string temporary_;  // the named temporary; empty: unnamed or in place
  int slot_ = -1;          // its registration for the signal handler
  DescriptorBuffer buffer_;
  std::ostream stream_;
  bool committed_ = false;
};

// "" when a file could be written at path (a regular file or none yet: its temporary is made
// and removed again), else why not ("cannot write x.svg: No such file or directory"). Lets a
// command refuse an output it could not write before it prints or computes anything. Whether
// a read-only file may be replaced is RefuseReadOnly's to say.
std::string WhyNotWritable(const std::string& path);

// The whole of text into path through an AtomicOutput.
void WriteWholeFile(const std::string& path, const std::string& text);

// Throws std::runtime_error with the system's reason when a write to standard output has
// failed; a long run calls it after each record. The failure is reported once: a later
// FinishStandardOutput stays quiet about it.
void ThrowIfStandardOutputFailed();

// Flushes standard output; throws std::runtime_error with the system's reason when something
// written to it was lost (a full disk, a closed pipe, /dev/full).
void FinishStandardOutput();

}  // namespace veldra_cli
