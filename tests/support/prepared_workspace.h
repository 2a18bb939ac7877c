// A workspace of the core API, allocated and prepared, freed at the end of its scope.
#pragma once

#include <cstdlib>

#include <gtest/gtest.h>

#include "veldra/core.h"

namespace veldra_test {

struct PreparedWorkspace {
  PreparedWorkspace() : memory(std::malloc(veldra_workspace_size())) {
    EXPECT_EQ(veldra_workspace_prepare(memory, veldra_workspace_size()), VELDRA_OK);
  }
  ~PreparedWorkspace() { std::free(memory); }
  PreparedWorkspace(const PreparedWorkspace&) = delete;
  PreparedWorkspace& operator=(const PreparedWorkspace&) = delete;
  void* memory;
};

}  // namespace veldra_test
