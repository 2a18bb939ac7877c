// Many shots in one call. Each is computed exactly as veldra_shot computes it alone; their
// flights advance several at a time, each in a lane of the workspace.
#include <cstring>

#include "capi/capi_internal.h"

namespace veldra {
namespace capi {
namespace {

// The input at index i resolved into request, or the status it fails with.
template <class InputAt>
int Resolve(size_t i, size_t inputStride, InputAt& inputAt, ShotRequest& request) {
  const veldra_shot_input* host = inputAt(i);
  veldra_shot_input in;
  int status = HostSize(host) == inputStride && ReadSized(host, in) ? VELDRA_OK
                                                                    : VELDRA_ERROR_STRUCT_SIZE;
  if (status == VELDRA_OK) status = ResolveShot(in, request);
  request.WholeFlight = false;
  return status;
}

// Shots without blocks: each flight ends past its landing, so the flights are of many lengths;
// a lane whose flight ends takes the next shot's at once (a FlightQueue). A shot of another
// model waits for the lanes to empty and is computed alone. The shot of the highest index that
// resolves has its results read last, so that the workspace keeps its path.
template <class InputAt, class ResultAt, class Report>
int QueuedShots(Workspace& work, size_t count, size_t inputStride, InputAt& inputAt,
                ResultAt* resultAt, size_t resultStride, Report& report, int& first) {
  constexpr int N = kQueueLanes;
  size_t last = count;
  {
    ShotRequest probe;
    for (size_t i = count; i-- > 0;) {
      if (Resolve(i, inputStride, inputAt, probe) == VELDRA_OK) {
        last = i;
        break;
      }
    }
  }
  FlightQueue queue;
  ShotRequest requests[N];
  size_t indices[N] = {};
  bool held[N] = {};  // ended, its results read once the others are
  auto write = [&](size_t i, const veldra_shot_result& result, int status) {
    if (resultAt != nullptr && status != VELDRA_ERROR_TERRAIN) {
      veldra_shot_result* out = (*resultAt)(i);
      // Every element takes the first one's size, whatever its own memory held.
      const uint32_t size = static_cast<uint32_t>(resultStride);
      std::memcpy(out, &size, sizeof size);
      WriteSized(result, out);
    }
    report(i, status);
  };
  auto finish = [&](int lane) {
    veldra_shot_result result;
    const int status =
        FinishQueuedShot(work, lane, requests[lane], resultAt != nullptr ? &result : nullptr);
    write(indices[lane], result, status);
  };
  auto flying = [&] {
    bool any = false;
    for (int l = 0; l < N; ++l) any = any || queue.Flying(l);
    return any;
  };
  // Advances until the lanes' flights have ended, reading each's results (the last shot's held).
  auto advance = [&] {
    const unsigned ended = queue.Advance();
    for (int l = 0; l < N; ++l) {
      if ((ended & (1u << l)) == 0) continue;
      if (indices[l] == last) {
        held[l] = true;
      } else {
        finish(l);
      }
    }
  };
  size_t next = 0;
  while (true) {
    for (int l = 0; l < N && next < count; ++l) {
      if (queue.Flying(l) || held[l]) continue;
      // The next shot that resolves into this lane; the others reported where they stand.
      while (next < count) {
        const size_t i = next++;
        ShotRequest& request = requests[l];
        const int status = Resolve(i, inputStride, inputAt, request);
        if (status != VELDRA_OK) {
          report(i, status);
          continue;
        }
        indices[l] = i;
        if (Queueable(request)) {
          StartQueuedShot(work, queue, l, request);
          break;
        }
        // Alone, in lane 0 once the lanes are empty.
        while (flying()) advance();
        for (int h = 0; h < N; ++h) {
          if (held[h]) {
            held[h] = false;
            finish(h);
          }
        }
        veldra_shot_result result;
        int status0 = VELDRA_OK;
        float* noBlock = nullptr;
        ComputeShots(work, 1, &request, &noBlock, resultAt != nullptr ? &result : nullptr,
                     &status0);
        write(i, result, status0);
      }
    }
    if (!flying()) break;
    advance();
  }
  for (int l = 0; l < N; ++l) {
    if (held[l]) finish(l);
  }
  return first;
}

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
  if (blocks == nullptr) {
    return QueuedShots(work, count, inputStride, inputAt, results != nullptr ? &resultAt : nullptr,
                       resultStride, report, first);
  }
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
