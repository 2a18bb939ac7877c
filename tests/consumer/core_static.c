/* A C host of the static core, linked by the C compiler's driver (tests/consumer/c-only): the
 * built-in table's hash and its text, which the library computes with the C++ runtime. */
#include <stdio.h>
#include <string.h>

#include "veldra/core.h"

int main(void) {
  static char text[16384];
  char hash[VELDRA_TABLE_HASH_CHARS];
  size_t length = 0;
  const char *header = "speed_mph,0,1000,";
  const char *builtin = "sha256:13199ac9baf47ca6";
  int status = veldra_table_hash(veldra_table_builtin(), hash);
  if (status != VELDRA_OK) {
    printf("core_static: FAILED, veldra_table_hash: %s\n", veldra_status_text(status));
    return 1;
  }
  status = veldra_table_format(veldra_table_builtin(), text, sizeof text, &length);
  if (status != VELDRA_OK) {
    printf("core_static: FAILED, veldra_table_format: %s\n", veldra_status_text(status));
    return 1;
  }
  printf("static core (Veldra %s) from C: built-in table %s, %lu characters\n", veldra_version(),
         hash, (unsigned long)length);
  if (strcmp(hash, builtin) != 0 || strncmp(text, header, strlen(header)) != 0) {
    printf("core_static: FAILED, expected %s and a text starting %s\n", builtin, header);
    return 1;
  }
  return 0;
}
