// The library's version and the texts of its status codes.
#include "capi/capi_internal.h"

extern "C" {

// The macro is expanded when the library is compiled, so a host gets the version of the library it
// runs with, not of the header it included.
VELDRA_CORE_API const char* VELDRA_CORE_CALL veldra_version(void) { return VELDRA_VERSION_STRING; }

VELDRA_CORE_API int VELDRA_CORE_CALL veldra_version_number(void) { return VELDRA_VERSION_NUMBER; }

// The texts are string literals: they outlive the call and must not be freed. An unlisted code
// gets the default text, never null.
VELDRA_CORE_API const char* VELDRA_CORE_CALL veldra_status_text(int status) {
  switch (status) {
    case VELDRA_OK: return "ok";
    case VELDRA_ERROR_NULL_ARGUMENT: return "a required argument is NULL";
    case VELDRA_ERROR_OUT_OF_RANGE: return "out of range";
    // Not a refusal: veldra_shots still writes the shot's results under this status, but not under
    // a terrain failure.
    case VELDRA_ERROR_NOT_FINITE: return "some results are not finite";
    case VELDRA_ERROR_PARSE: return "text not in the expected format";
    case VELDRA_ERROR_BUFFER_TOO_SMALL: return "buffer too small";
    case VELDRA_ERROR_UNKNOWN_NAME: return "unknown name";
    case VELDRA_ERROR_NO_MEMORY: return "out of memory";
    case VELDRA_ERROR_NO_DATA: return "no data";
    case VELDRA_ERROR_INTERNAL: return "internal error";
    case VELDRA_ERROR_STRUCT_SIZE: return "struct_size not one the library can place";
    // Covers a table whose mark is wrong as well as a workspace.
    case VELDRA_ERROR_NOT_PREPARED: return "memory the library did not prepare";
    case VELDRA_ERROR_BUSY: return "workspace in use by another computation";
    case VELDRA_ERROR_TERRAIN: return "terrain callback failed or reported unusable ground";
    case VELDRA_ERROR_WRONG_MODEL: return "correction table of another flight model";
    default: return "unknown status";
  }
}

VELDRA_CORE_API const char* VELDRA_CORE_CALL veldra_model_name(int model) {
  switch (model) {
    case VELDRA_MODEL_CLASSIC: return "classic";
    case VELDRA_MODEL_MEASURED: return "measured";
    // Unlike veldra_status_text, an unknown value gives null, so callers must check before using
    // the string.
    default: return nullptr;
  }
}

}  // extern "C"
