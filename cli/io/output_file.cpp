#include "io/output_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <stdexcept>

namespace veldra_cli {

namespace {

std::string Reason() { return errno != 0 ? std::strerror(errno) : "unknown error"; }

}  // namespace

void RefuseInputAsOutput(const std::string& output, const std::vector<std::string>& inputs) {
  struct stat out {};
  if (output == "-" || ::stat(output.c_str(), &out) != 0) return;
  for (const std::string& input : inputs) {
    struct stat in {};
    if (input.empty() || input == "-" || ::stat(input.c_str(), &in) != 0) continue;
    if (in.st_dev == out.st_dev && in.st_ino == out.st_ino) {
      throw std::runtime_error("the output " + output + " is the input " + input +
                               "; writing it would destroy what is being read (name another file)");
    }
  }
}

AtomicOutput::AtomicOutput(const std::string& path) : path_(path) {
  struct stat info {};
  const bool special = ::stat(path.c_str(), &info) == 0 && !S_ISREG(info.st_mode);
  if (special && S_ISDIR(info.st_mode)) throw std::runtime_error("cannot write " + path + ": is a folder");
  if (!special) {
    std::string pattern = path + ".XXXXXX";
    errno = 0;
    const int fd = ::mkstemp(pattern.data());
    if (fd < 0) throw std::runtime_error("cannot write " + path + ": " + Reason());
    // mkstemp makes the file private; the finished file gets the permissions a new file would.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    ::fchmod(fd, 0666 & ~mask);
    ::close(fd);
    temporary_ = pattern;
  }
  errno = 0;
  stream_.open(special ? path : temporary_, std::ios::binary | std::ios::trunc);
  if (!stream_) {
    const std::string reason = Reason();
    if (!temporary_.empty()) std::remove(temporary_.c_str());
    throw std::runtime_error("cannot write " + path + ": " + reason);
  }
}

AtomicOutput::~AtomicOutput() {
  if (!committed_ && !temporary_.empty()) {
    stream_.close();
    std::remove(temporary_.c_str());
  }
}

void AtomicOutput::Commit() {
  // A write that failed before (a large one goes straight to the file) left errno set.
  if (stream_) errno = 0;
  stream_.flush();
  const bool written = static_cast<bool>(stream_);
  const std::string reason = Reason();
  stream_.close();
  if (!written || stream_.fail()) {
    throw std::runtime_error("writing " + path_ + " failed: " + (written ? Reason() : reason));
  }
  if (!temporary_.empty()) {
    // On disk before it replaces the old file, so a crash leaves one or the other whole.
    const int fd = ::open(temporary_.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd >= 0) {
      ::fsync(fd);
      ::close(fd);
    }
    if (std::rename(temporary_.c_str(), path_.c_str()) != 0) {
      throw std::runtime_error("cannot replace " + path_ + ": " + Reason());
    }
  }
  committed_ = true;
}

std::string WhyNotWritable(const std::string& path) {
  struct stat info {};
  if (::stat(path.c_str(), &info) == 0 && !S_ISREG(info.st_mode) && !S_ISDIR(info.st_mode)) {
    return "";  // a device or a pipe: opening it to find out could wait for its reader
  }
  try {
    AtomicOutput probe(path);  // never committed: its temporary goes again
  } catch (const std::runtime_error& error) {
    return error.what();
  }
  return "";
}

void WriteWholeFile(const std::string& path, const std::string& text) {
  AtomicOutput out(path);
  out.Stream() << text;
  out.Commit();
}

void FinishStandardOutput() {
  // A write that failed earlier left the stream's error flag and usually errno; the flush
  // tries what is still buffered and sets errno afresh.
  const int earlier = errno;
  const bool failedBefore = std::ferror(stdout) || !std::cout.good();
  errno = 0;
  std::cout.flush();
  const bool flushed = std::fflush(stdout) == 0 && std::cout.good();
  if (flushed && !failedBefore) return;
  if (errno == 0) errno = earlier;
  const std::string reason = Reason();
  std::clearerr(stdout);
  throw std::runtime_error(std::string("cannot write standard output: ") + reason);
}
}  // namespace veldra_cli
