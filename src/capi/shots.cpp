// Many shots in one call. Each is computed exactly as veldra_shot computes it alone; their
// flights advance several at a time, each in a lane of the workspace.
#include <cstring>

#include "capi/capi_internal.h"

namespace veldra {
namespace capi {
namespace {

int Shots(Workspace& work, size_t count, const veldra_shot_input* inputs, float* blocks,
          veldra_shot_result* results, int* statuses) {
  const size_t inputStride = HostSize(inputs);
  const size_t resultStride = results != nullptr ? HostSize(results) : 0;
  // Shots are reported out of order (refused ones at once, computed ones when their lanes
  // finish): the call's status is the failing shot's of the lowest index.
  int first = VELDRA_OK;
  size_t firstIndex = count;
  auto report = [&](size_t i, int status) {
    if (statuses != nullptr) statuses[i] = status;
    if (status != VELDRA_OK && i < firstIndex) {
      first = status;
      firstIndex = i;
    }
  };
  auto inputAt = [&](size_t i) {
    return reinterpret_cast<const veldra_shot_input*>(reinterpret_cast<const char*>(inputs) +
                                                      i * inputStride);
  };
  auto resultAt = [&](size_t i) {
    return reinterpret_cast<veldra_shot_result*>(reinterpret_cast<char*>(results) +
                                                 i * resultStride);
  };
  // Shots that resolve are gathered into lanes and computed together; the others are reported
  // where they stand.
  ShotRequest requests[kFlightLanes];
  size_t indices[kFlightLanes];
  size_t gathered = 0;
  auto flush = [&] {
    float* laneBlocks[kFlightLanes];
    veldra_shot_result laneResults[kFlightLanes];
    int laneStatuses[kFlightLanes];
    for (size_t l = 0; l < gathered; ++l) {
      laneBlocks[l] = blocks != nullptr ? blocks + indices[l] * VELDRA_CORE_BLOCK_FLOATS : nullptr;
    }
    ComputeShots(work, gathered, requests, laneBlocks, results != nullptr ? laneResults : nullptr,
                 laneStatuses);
    for (size_t l = 0; l < gathered; ++l) {
      if (results != nullptr && laneStatuses[l] != VELDRA_ERROR_TERRAIN) {
        // Every element takes the first one's size, whatever its own memory held.
        veldra_shot_result* out = resultAt(indices[l]);
        const uint32_t size = static_cast<uint32_t>(resultStride);
        std::memcpy(out, &size, sizeof size);
        WriteSized(laneResults[l], out);
      }
      report(indices[l], laneStatuses[l]);
    }
    gathered = 0;
  };
  for (size_t i = 0; i < count; ++i) {
    const veldra_shot_input* host = inputAt(i);
    veldra_shot_input in;
    int status = HostSize(host) == inputStride && ReadSized(host, in) ? VELDRA_OK
                                                                      : VELDRA_ERROR_STRUCT_SIZE;
    if (status == VELDRA_OK) status = ResolveShot(in, requests[gathered]);
    requests[gathered].WholeFlight = blocks != nullptr;
    if (status != VELDRA_OK) {
      report(i, status);
      continue;
    }
    indices[gathered++] = i;
    if (gathered == kFlightLanes) flush();
  }
  if (gathered > 0) flush();
  return first;
}

}  // namespace
}  // namespace capi
}  // namespace veldra

using namespace veldra::capi;

extern "C" {

VELDRA_CORE_API int VELDRA_CORE_CALL veldra_shots(void* workspace, size_t count,
                                                  const veldra_shot_input* inputs, float* blocks,
                                                  veldra_shot_result* results, int* statuses) {
  if (count == 0) return VELDRA_OK;
  if (workspace == nullptr || inputs == nullptr) return VELDRA_ERROR_NULL_ARGUMENT;
  return Guarded([&] {
    // The strides come from the first elements; a stride that is no struct the library can
    // place fails the whole call before anything is computed.
    veldra_shot_input first;
    if (!ReadSized(inputs, first)) return VELDRA_ERROR_STRUCT_SIZE;
    if (results != nullptr && !WritableSized(results)) return VELDRA_ERROR_STRUCT_SIZE;
    const WorkspaceUse use(workspace);
    if (use.status() != VELDRA_OK) return use.status();
    return Shots(use.work(), count, inputs, blocks, results, statuses);
  });
}

}  // extern "C"
