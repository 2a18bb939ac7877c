/* SPDX-License-Identifier: MIT */
/* A host that defines a function of its own named SetFolder, as an unrelated plug-in API
 * might. The library's SetFolderD must still store the folder with the library's SetFolder:
 * the call is bound inside the library, never through the host's symbol. The library's own
 * debug line on standard error shows that its SetFolder ran. */
#include <stdio.h>

#include "veldra/veldra.h"

static int host_calls = 0;

void SetFolder(const char* Folder) {
  (void)Folder;
  ++host_calls;
}

int main(void) {
  SetFolderD("interposition-check", VELDRA_DEBUG_CODE);
  SetFolderD("", 0); /* debug output off again */
  if (host_calls != 0) {
    fprintf(stderr, "interpose_host: the library called the host's SetFolder %d times\n", host_calls);
    return 1;
  }
  return 0;
}
