/* SPDX-License-Identifier: MIT */
/* A host that breaks the one-call-at-a-time rule where it hurt most: two threads storing
 * folders at once, one through SetFolder, one through SetFolderD switching debug output on for
 * one call in sixteen, so folder lines are written while the other thread replaces the folder.
 *
 *   veldra_folder_threads [CALLS]     CALLS per thread, 2000000 unless given
 *
 * The process must live, and on Linux every debug line it writes (standard error is a pipe a
 * thread of this program reads) must be a whole folder line naming one of the folders stored,
 * or the sink's count of lines it dropped: a line with bytes of a freed folder fails.
 * Built for Linux (pthreads) and for Windows (Windows threads; the text goes to the debugger).
 * Exit status 0 when every check passes. */
#if !defined(_WIN32)
#define _POSIX_C_SOURCE 200809L /* dup, pipe, fdopen under strict C99 */
#endif
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#if defined(_WIN32)
#include <windows.h>
#else
#include <pthread.h>
#include <unistd.h>
#endif

#include "veldra/veldra.h"

#define FOLDERS 4
static char long_folder[301];
/* Empty, short enough for any string's inline buffer, longer, and one that is surely on the heap. */
static const char *folders[FOLDERS] = {"", "C:/Sim/", "D:\\Games\\Golf Simulator\\Courses\\Tour\\", long_folder};
static long calls = 2000000;

static void store_plain(void) {
  long i;
  for (i = 0; i < calls; ++i) SetFolder(folders[i % FOLDERS]);
}

static void store_with_code(void) {
  long i;
  for (i = 0; i < calls; ++i) {
    SetFolderD(folders[(i + 1) % FOLDERS], i % 16 == 0 ? VELDRA_DEBUG_CODE : 0);
  }
}

#if defined(_WIN32)

static DWORD WINAPI plain_thread(LPVOID unused) {
  (void)unused;
  store_plain();
  return 0;
}

static DWORD WINAPI code_thread(LPVOID unused) {
  (void)unused;
  store_with_code();
  return 0;
}

static int run(void) {
  HANDLE threads[2];
  threads[0] = CreateThread(NULL, 0, plain_thread, NULL, 0, NULL);
  threads[1] = CreateThread(NULL, 0, code_thread, NULL, 0, NULL);
  if (threads[0] == NULL || threads[1] == NULL) {
    fprintf(stderr, "folder_threads: CreateThread failed\n");
    return 1;
  }
  WaitForMultipleObjects(2, threads, TRUE, INFINITE);
  CloseHandle(threads[0]);
  CloseHandle(threads[1]);
  SetFolderD("", 0);
  printf("folder_threads: 2 threads x %ld calls of SetFolder and SetFolderD\n", calls);
  return 0;
}

#else

static const char folder_prefix[] = "VeldraDLL - : Set base folder = ";
static int read_end = -1;
static FILE *report = NULL;
static long lines_read = 0, lines_dropped = 0, bad_lines = 0;

static void *plain_thread(void *unused) {
  (void)unused;
  store_plain();
  return NULL;
}

static void *code_thread(void *unused) {
  (void)unused;
  store_with_code();
  return NULL;
}

static int known_line(const char *line, size_t length) {
  const size_t prefix = sizeof folder_prefix - 1;
  int k;
  long dropped;
  char end;
  if (length >= prefix && memcmp(line, folder_prefix, prefix) == 0) {
    for (k = 0; k < FOLDERS; ++k) {
      if (length - prefix == strlen(folders[k]) && memcmp(line + prefix, folders[k], length - prefix) == 0) {
        return 1;
      }
    }
    return 0;
  }
  if (sscanf(line, "VeldraDLL - %ld debug line%c", &dropped, &end) == 2 && dropped > 0 &&
      strstr(line, " dropped") == line + length - 8) {
    lines_dropped += dropped;
    return 1;
  }
  return 0;
}

/* Reads standard error's pipe to its end and checks each line. */
static void *reader_thread(void *unused) {
  static char buffer[1 << 16];
  static char line[1024];
  size_t used = 0;
  int overlong = 0;
  (void)unused;
  for (;;) {
    ssize_t n = read(read_end, buffer, sizeof buffer), i;
    if (n <= 0) break;
    for (i = 0; i < n; ++i) {
      if (buffer[i] != '\n') {
        if (used < sizeof line - 1) line[used++] = buffer[i];
        else overlong = 1;
        continue;
      }
      line[used] = '\0';
      ++lines_read;
      if (overlong || !known_line(line, used)) {
        if (bad_lines++ == 0) fprintf(report, "folder_threads: a debug line no call wrote: \"%.200s\"\n", line);
      }
      used = 0;
      overlong = 0;
    }
  }
  if (used > 0 && bad_lines++ == 0) fprintf(report, "folder_threads: debug text ends inside a line\n");
  return NULL;
}

static int run(void) {
  pthread_t threads[3];
  int ends[2];
  int saved = dup(2);
  if (saved < 0 || pipe(ends) != 0 || (report = fdopen(saved, "w")) == NULL) {
    perror("folder_threads: pipe");
    return 1;
  }
  setvbuf(report, NULL, _IONBF, 0);
  read_end = ends[0];
  dup2(ends[1], 2);
  close(ends[1]);
  if (pthread_create(&threads[2], NULL, reader_thread, NULL) != 0 ||
      pthread_create(&threads[0], NULL, plain_thread, NULL) != 0 ||
      pthread_create(&threads[1], NULL, code_thread, NULL) != 0) {
    fprintf(report, "folder_threads: pthread_create failed\n");
    return 1;
  }
  pthread_join(threads[0], NULL);
  pthread_join(threads[1], NULL);
  SetFolderD("", 0);
  dup2(saved, 2); /* the pipe's last write end closes: the reader sees its end */
  pthread_join(threads[2], NULL);
  printf("folder_threads: 2 threads x %ld calls of SetFolder and SetFolderD; %ld debug lines read, "
         "%ld more dropped, %ld not written by a call\n",
         calls, lines_read, lines_dropped, bad_lines);
  if (lines_read == 0) {
    fprintf(report, "folder_threads: no debug line arrived: the check saw nothing\n");
    return 1;
  }
  return bad_lines == 0 ? 0 : 1;
}

#endif

int main(int argc, char **argv) {
  memset(long_folder, 'f', sizeof long_folder - 1);
  long_folder[0] = 'E';
  long_folder[1] = ':';
  if (argc > 1) calls = strtol(argv[1], NULL, 10);
  if (calls <= 0) {
    fprintf(stderr, "usage: veldra_folder_threads [CALLS per thread, > 0]\n");
    return 2;
  }
  return run();
}
