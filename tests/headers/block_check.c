/* SPDX-License-Identifier: MIT */
/* Compiled under every C and C++ standard (header_matrix.cmake): the block layout stands on
 * its own, and its derived offsets are the numbers a host reading raw memory relies on. */
#include "veldra/block.h"

typedef char block_floats_is_1280[VELDRA_BLOCK_FLOATS == 1280 ? 1 : -1];
typedef char apex_is_last_float[VELDRA_SUMMARY_APEX == VELDRA_BLOCK_FLOATS - 1 ? 1 : -1];
typedef char block_bytes_is_5120[VELDRA_BLOCK_BYTES == 5120 ? 1 : -1];

int veldra_block_check(void);
int veldra_block_check(void) {
  static const block_floats_is_1280 floats = {1};
  static const apex_is_last_float apex = {1};
  static const block_bytes_is_5120 bytes = {1};
  return floats[0] + apex[0] + bytes[0];
}
