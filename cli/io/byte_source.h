// The bytes of a shot file, read once front to back from a file, a pipe or standard input, as
// UTF-8: the byte source under the CSV reader, apart from its records and rows.
#pragma once

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <optional>
#include <stdexcept>
#include <string>

#include "io/text.h"

namespace veldra_cli {

// The file's bytes, once, front to back, as UTF-8: a UTF-16 file (by its byte-order mark, or
// without one by the NULs of its first bytes) is converted as it is read and a UTF-8
// byte-order mark dropped.
class ByteSource {
 public:
  ByteSource(const std::string& path, const std::string& name) : name_(name) {
    if (path == "-") {
      fd_ = STDIN_FILENO;
    } else {
      do {
        fd_ = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
      } while (fd_ < 0 && errno == EINTR);
      if (fd_ < 0) throw std::runtime_error(name_ + ": cannot open: " + std::strerror(errno));
      owned_ = true;
    }
    struct stat info {};
    if (::fstat(fd_, &info) == 0) {
      if (S_ISDIR(info.st_mode)) {
        Close();
        throw std::runtime_error(name_ + ": is a folder, not a CSV file");
      }
      if (S_ISREG(info.st_mode)) size_ = static_cast<std::uint64_t>(info.st_size);
    }
    // The byte-order mark, if any, and enough bytes to see UTF-16 without one; a pipe may
    // hand over fewer bytes than asked for.
    while (end_ - pos_ < kSniffedBytes && Fill()) {
    }
    const std::size_t have = end_ - pos_;
    if (have >= 3 && std::memcmp(buffer_ + pos_, "\xEF\xBB\xBF", 3) == 0) {
      Skip(3);
    } else if (have >= 2 && buffer_[pos_] == 0xFF && buffer_[pos_ + 1] == 0xFE) {
      Skip(2);
      mode_ = Mode::Utf16Le;
      bom_ = true;
    } else if (have >= 2 && buffer_[pos_] == 0xFE && buffer_[pos_ + 1] == 0xFF) {
      Skip(2);
      mode_ = Mode::Utf16Be;
      bom_ = true;
    } else {
      mode_ = NulPattern(buffer_ + pos_, have);
    }
  }
  ~ByteSource() { Close(); }
  ByteSource(const ByteSource&) = delete;
  ByteSource& operator=(const ByteSource&) = delete;

  // The next byte of UTF-8 text, or -1 at the end.
  int Get() {
    if (mode_ == Mode::Utf8) return Raw();
    if (decodedPos_ < decoded_.size()) return static_cast<unsigned char>(decoded_[decodedPos_++]);
    decoded_.clear();
    decodedPos_ = 0;
    const long unit = Unit();
    if (unit < 0) return -1;
    unsigned long cp = static_cast<unsigned long>(unit);
    if (unit >= 0xD800 && unit <= 0xDBFF) {
      const long low = Unit();
      if (low >= 0xDC00 && low <= 0xDFFF) {
        cp = 0x10000 + ((cp - 0xD800) << 10) + (static_cast<unsigned long>(low) - 0xDC00);
      } else {
        cp = 0xFFFD;
        heldUnit_ = low;  // read again as a unit of its own
      }
    } else if (unit >= 0xDC00 && unit <= 0xDFFF) {
      cp = 0xFFFD;
    }
    AppendUtf8(decoded_, cp);
    return static_cast<unsigned char>(decoded_[decodedPos_++]);
  }

  std::uint64_t Consumed() const { return consumed_; }
  std::optional<std::uint64_t> Size() const { return size_; }
  bool Utf16() const { return mode_ != Mode::Utf8; }
  // "UTF-16LE" or "UTF-16BE", "" for UTF-8, and whether a byte-order mark said so.
  const char* Utf16Name() const {
    return mode_ == Mode::Utf16Le ? "UTF-16LE" : mode_ == Mode::Utf16Be ? "UTF-16BE" : "";
  }
  bool ByteOrderMark() const { return bom_; }

 private:
  enum class Mode { Utf8, Utf16Le, Utf16Be };

  // Text of a shot file starts with ASCII (its header), which UTF-16 writes as a NUL beside
  // each byte: a NUL after three in four of the first bytes is little-endian, before them
  // big-endian. UTF-8 and Windows-1252 text holds no NUL.
  static constexpr std::size_t kSniffedBytes = 256;
  static Mode NulPattern(const unsigned char* bytes, std::size_t size) {
    const std::size_t pairs = std::min(size, kSniffedBytes) / 2;
    if (pairs < 2) return Mode::Utf8;
    std::size_t low = 0, high = 0;
    for (std::size_t i = 0; i < pairs; ++i) {
      const unsigned char a = bytes[2 * i], b = bytes[2 * i + 1];
      if (a != 0 && b == 0) ++low;
      if (a == 0 && b != 0) ++high;
    }
    if (4 * low >= 3 * pairs) return Mode::Utf16Le;
    if (4 * high >= 3 * pairs) return Mode::Utf16Be;
    return Mode::Utf8;
  }

  void Close() {
    if (owned_ && fd_ >= 0) ::close(fd_);
    fd_ = -1;
  }

  // Reads more bytes after those buffered; false at the end of the file.
  bool Fill() {
    if (eof_) return false;
    if (pos_ > 0) {
      std::memmove(buffer_, buffer_ + pos_, end_ - pos_);
      end_ -= pos_;
      pos_ = 0;
    }
    ssize_t got;
    do {
      got = ::read(fd_, buffer_ + end_, sizeof buffer_ - end_);
    } while (got < 0 && errno == EINTR);
    if (got < 0) throw std::runtime_error(name_ + ": cannot read: " + std::strerror(errno));
    if (got == 0) {
      eof_ = true;
      return false;
    }
    end_ += static_cast<std::size_t>(got);
    return true;
  }

  void Skip(std::size_t n) {
    pos_ += n;
    consumed_ += n;
  }

  int Raw() {
    if (pos_ == end_ && !Fill()) return -1;
    ++consumed_;
    return buffer_[pos_++];
  }

  // One UTF-16 code unit, -1 at the end; an odd byte at the end is U+FFFD.
  long Unit() {
    if (heldUnit_ >= 0) {
      const long unit = heldUnit_;
      heldUnit_ = -1;
      return unit;
    }
    const int first = Raw();
    if (first < 0) return -1;
    const int second = Raw();
    if (second < 0) return 0xFFFD;
    return mode_ == Mode::Utf16Le ? first | (second << 8) : (first << 8) | second;
  }

  std::string name_;
  int fd_ = -1;
  bool owned_ = false;
  std::optional<std::uint64_t> size_;
  unsigned char buffer_[1 << 16];
  std::size_t pos_ = 0, end_ = 0;
  bool eof_ = false;
  std::uint64_t consumed_ = 0;
  Mode mode_ = Mode::Utf8;
  bool bom_ = false;
  std::string decoded_;
  std::size_t decodedPos_ = 0;
  long heldUnit_ = -1;
};

}  // namespace veldra_cli
