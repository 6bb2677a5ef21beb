/* Preloaded into the program by busy.sh (LD_PRELOAD): every read(2) of one file first sleeps a
 * while, so that a small file takes long enough to analyse for the busy window to be watched.
 * SLOW_READ_FILE names the file and SLOW_READ_MS the milliseconds a read. The file is told by its
 * device and inode, so it is the same whatever path the program opened it by. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <errno.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

typedef ssize_t (*read_function)(int, void *, size_t);

static int is_slow_file(int fd) {
    const char *path = getenv("SLOW_READ_FILE");
    struct stat want, got;
    if (path == NULL || *path == '\0') return 0;
    if (stat(path, &want) != 0 || fstat(fd, &got) != 0) return 0;
    return want.st_dev == got.st_dev && want.st_ino == got.st_ino;
}

static void pause_a_while(void) {
    const char *text = getenv("SLOW_READ_MS");
    const long ms = text != NULL ? strtol(text, NULL, 10) : 0;
    struct timespec left = {ms / 1000, (ms % 1000) * 1000000L};
    if (ms <= 0) return;
    while (nanosleep(&left, &left) != 0 && errno == EINTR) {
    }
}

ssize_t read(int fd, void *buffer, size_t count) {
    static read_function next;
    read_function real = __atomic_load_n(&next, __ATOMIC_ACQUIRE);
    if (real == NULL) {
        real = (read_function)dlsym(RTLD_NEXT, "read");
        __atomic_store_n(&next, real, __ATOMIC_RELEASE);
    }
    if (is_slow_file(fd)) {
        const int saved = errno;
        pause_a_while();
        errno = saved;
    }
    return real(fd, buffer, count);
}
