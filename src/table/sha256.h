// SHA-256 (FIPS 180-4), written here because the library depends on the standard library
// alone. Streaming: Update any number of times, then Finish once.
#pragma once

#include <cstddef>
#include <cstdint>

namespace veldra {

class Sha256 {
 public:
  static constexpr std::size_t kDigestBytes = 32;

  Sha256();
  void Update(const void* data, std::size_t length);
  void Finish(unsigned char digest[kDigestBytes]);

 private:
  void Compress(const unsigned char block[64]);

  std::uint32_t state_[8];
  unsigned char buffer_[64];
  std::size_t buffered_ = 0;
  std::uint64_t totalBytes_ = 0;
};

}  // namespace veldra
