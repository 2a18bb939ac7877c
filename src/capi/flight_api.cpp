// Workspaces and shots through the C interface: the handshakes of the host's structs, then the
// one road every shot takes (workspace.cpp).
#include <cstring>

#include "capi/capi_internal.h"

using namespace veldra;
using namespace veldra::capi;

extern "C" {

// The host allocates this many bytes and passes them to every call that takes a workspace. They
// need no initialisation before a flight, since Fly prepares them.
VELDRA_CORE_API size_t VELDRA_CORE_CALL veldra_workspace_size(void) { return sizeof(Workspace); }

VELDRA_CORE_API int VELDRA_CORE_CALL veldra_workspace_prepare(void* workspace, size_t bytes) {
  if (workspace == nullptr) return VELDRA_ERROR_NULL_ARGUMENT;
  if (bytes < sizeof(Workspace) ||
      reinterpret_cast<uintptr_t>(workspace) % VELDRA_WORKSPACE_ALIGN != 0) {
    return VELDRA_ERROR_NOT_PREPARED;
  }
  PrepareWorkspace(*static_cast<Workspace*>(workspace));
  return VELDRA_OK;
}

VELDRA_CORE_API int VELDRA_CORE_CALL veldra_shot(void* workspace, const veldra_shot_input* input,
                                                 float* block, veldra_shot_result* result) {
  if (workspace == nullptr || input == nullptr) return VELDRA_ERROR_NULL_ARGUMENT;
  return Guarded([&] {
    veldra_shot_input in;
    if (!ReadSized(input, in)) return VELDRA_ERROR_STRUCT_SIZE;
    if (result != nullptr && !WritableSized(result)) return VELDRA_ERROR_STRUCT_SIZE;
    ShotRequest request;
    const int resolved = ResolveShot(in, request);
    if (resolved != VELDRA_OK) return resolved;
    request.WholeFlight = block != nullptr;
    const WorkspaceUse use(workspace);
    if (use.status() != VELDRA_OK) return use.status();
    veldra_shot_result full;
    int status;
    ComputeShots(use.work(), 1, &request, &block, result != nullptr ? &full : nullptr, &status);
    // A terrain that failed mid-shot leaves no result to write.
    if (result != nullptr && status != VELDRA_ERROR_TERRAIN) WriteSized(full, result);
    return status;
  });
}

}  // extern "C"
