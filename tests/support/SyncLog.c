/* A library preloaded into a program under test: it notes each fsync (with the
 * path of the file or folder synced) and each rename, in order, in the file
 * that TAPCLIMB_SYNC_LOG names, and then makes the real call. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

static void Note(const char* line) {
  const char* log = getenv("TAPCLIMB_SYNC_LOG");
  if (!log) return;
  const int fd = open(log, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
  if (fd < 0) return;
  const ssize_t ignored = write(fd, line, strlen(line));
  (void)ignored;
  close(fd);
}

int fsync(int fd) {
  static int (*real)(int);
  if (!real) real = (int (*)(int))dlsym(RTLD_NEXT, "fsync");
  char link[64], path[4096] = "?";
  snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
  const ssize_t n = readlink(link, path, sizeof path - 1);
  if (n >= 0) path[n] = '\0';
  char line[4200];
  snprintf(line, sizeof line, "fsync %s\n", path);
  Note(line);
  return real(fd);
}

int rename(const char* from, const char* to) {
  static int (*real)(const char*, const char*);
  if (!real) real = (int (*)(const char*, const char*))dlsym(RTLD_NEXT, "rename");
  char line[8300];
  snprintf(line, sizeof line, "rename %s %s\n", from, to);
  Note(line);
  return real(from, to);
}
