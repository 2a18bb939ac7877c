// libFuzzer target: the input bytes are a surface file. Oracles: nothing but a
// std::runtime_error leaves the reader, its messages are short and valid UTF-8, and every
// surface it accepts has each parameter inside the range the resolver states.
#include <sys/mman.h>
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <string>

#include "io/surface_file.h"
#include "io/text.h"
#include "veldra/core.h"

namespace {

void Fail(const std::string& what) {
  std::fprintf(stderr, "fuzz_surface_file: %s\n", what.c_str());
  std::abort();
}

constexpr std::size_t kLongestMessage = 600;
const char* const kBases[] = {"", "fairway", "green", "green-soft", "rough", "sand"};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const uint8_t mode = data[0];
  const int fd = memfd_create("surface", MFD_CLOEXEC);
  if (fd < 0 || (size > 1 && write(fd, data + 1, size - 1) != static_cast<ssize_t>(size - 1))) Fail("memfd");
  const std::string path = "/proc/self/fd/" + std::to_string(fd);
  const double stimp = 4.0 + (mode >> 4) * 0.75;
  try {
    const veldra_surface surface = veldra_cli::ReadSurfaceFile(path, kBases[(mode & 0x0F) % 6], stimp);
    if (std::memchr(surface.name, '\0', sizeof surface.name) == nullptr) Fail("name not terminated");
    for (int i = 0; const veldra_range* p = veldra_surface_parameter(i); ++i) {
      double value = 0.0;
      if (veldra_surface_get(&surface, p->name, &value) != VELDRA_OK) Fail(std::string(p->name) + " unreadable");
      if (!(value >= p->low && value <= p->high)) Fail(std::string(p->name) + " outside its range");
    }
  } catch (const std::runtime_error& error) {
    const std::string message = error.what();
    if (message.size() > kLongestMessage + path.size()) Fail("a message too long: " + message.substr(0, 200));
    if (!veldra_cli::IsUtf8(message)) Fail("a message is not UTF-8");
  }
  close(fd);
  return 0;
}
