/* faultfs: a FUSE file system of one file whose answers can be made to hang, fail or come short,
 * for tests of a program that must never wait on a file system that does not answer.
 *
 *   faultfs MOUNTPOINT MODE [N] [FUSE OPTIONS...]
 *
 * The file is MOUNTPOINT/file.bin: 1 MiB of repeatable bytes (byte i is (i * 7 + i / 251) & 0xff)
 * unless --size=BYTES comes first among the options. MODE is one of
 *   plain          the file as it is
 *   hang-open      opening the file waits until released (SIGUSR1) or the file system ends
 *   hang-stat      looking the file up or asking its status waits likewise
 *   stall-stat     looking the file up waits until released (SIGUSR1), then the file answers as
 *                  plain: a file system that stops answering for a while
 *   stop-stat      the file is also MOUNTPOINT/folder/file.bin; every lookup answers as plain
 *                  until SIGALRM ("stopped" on stderr once it came), then each one (the root's
 *                  too) waits until released (SIGUSR1), and answers as plain again: a mount that
 *                  stops answering after it was listed.
 *                  Each lookup answered below the root is written to stderr ("answered PATH"), so
 *                  that a test can wait until a program has listed a name
 *   fail-open N    opening the file fails with errno N
 *   fail-stat N    looking the file up fails with errno N
 *   eio-after N    a read gives the bytes before offset N, and a read from N on fails with EIO
 *   short-reads N  a read gives at most N bytes
 *   zero-size      the status says 0 bytes, as /proc's files do, yet reads give the content
 * The file system runs in the foreground until it is unmounted; SIGUSR1 lets every waiting call
 * return, with EINTR (so that it can be unmounted), and no call waits longer than ten minutes. Reads bypass the page cache, so a read(2) on the file gives
 * exactly what this file system answered. */
#define FUSE_USE_VERSION 31

#include <errno.h>
#include <fuse.h>
#include <signal.h>
#include <stdatomic.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

enum mode { PLAIN, HANG_OPEN, HANG_STAT, STALL_STAT, STOP_STAT, FAIL_OPEN, FAIL_STAT, EIO_AFTER, SHORT_READS, ZERO_SIZE };

static enum mode g_mode = PLAIN;
static long long g_value = 0;
static long long g_size = 1 << 20;
static atomic_int g_released = 0;
static atomic_int g_stopped = 0;
static const char g_name[] = "/file.bin";
static const char g_folder[] = "/folder";
static const char g_inner[] = "/folder/file.bin";

/* Says so on stderr ("stopped"), so that a test waits for the stop to have come before it looks. */
static void on_stop(int signal_number)
{
    (void)signal_number;
    atomic_store(&g_stopped, 1);
    static const char said[] = "stopped\n";
    ssize_t written = write(STDERR_FILENO, said, sizeof(said) - 1); /* write(2) is safe in a handler */
    (void)written;
}

static int is_file(const char* path)
{
    return strcmp(path, g_name) == 0 || (g_mode == STOP_STAT && strcmp(path, g_inner) == 0);
}

static void on_release(int signal_number)
{
    (void)signal_number;
    atomic_store(&g_released, 1);
}

/* The library's interrupt signal only cuts a waiting call's sleep short. */
static void on_interrupt(int signal_number)
{
    (void)signal_number;
}

/* Waits until released, the caller gives up (the kernel interrupts the request of a process that
 * is killed or catches a signal) or ten minutes have gone; then the call fails as one cut short
 * by a signal. */
static int hang(void)
{
    const struct timespec step = {0, 10 * 1000 * 1000};
    for (long i = 0; i < 60000 && !atomic_load(&g_released) && !fuse_interrupted(); ++i) nanosleep(&step, NULL);
    return -EINTR;
}

static unsigned char byte_at(long long offset)
{
    return (unsigned char)((offset * 7 + offset / 251) & 0xff);
}

static int fs_getattr(const char* path, struct stat* st, struct fuse_file_info* fi)
{
    (void)fi;
    memset(st, 0, sizeof(*st));
    if (g_mode == STOP_STAT && atomic_load(&g_stopped) && hang() != 0 && !atomic_load(&g_released)) return -EINTR;
    if (strcmp(path, "/") == 0) {
        st->st_mode = S_IFDIR | 0755;
        st->st_nlink = 2;
        return 0;
    }
    if (g_mode == STOP_STAT && is_file(path)) fprintf(stderr, "answered %s\n", path);
    if (g_mode == STOP_STAT && strcmp(path, g_folder) == 0) {
        fprintf(stderr, "answered %s\n", path);
        st->st_mode = S_IFDIR | 0755;
        st->st_nlink = 2;
        st->st_mtime = st->st_atime = st->st_ctime = 1700000000;
        return 0;
    }
    if (!is_file(path)) return -ENOENT;
    if (g_mode == HANG_STAT) return hang();
    if (g_mode == STALL_STAT && hang() != 0 && !atomic_load(&g_released)) return -EINTR;
    if (g_mode == FAIL_STAT) return -(int)g_value;
    st->st_mode = S_IFREG | 0644;
    st->st_nlink = 1;
    st->st_size = g_mode == ZERO_SIZE ? 0 : g_size;
    st->st_mtime = st->st_atime = st->st_ctime = 1700000000;
    return 0;
}

static int fs_readdir(const char* path, void* buffer, fuse_fill_dir_t fill, off_t offset, struct fuse_file_info* fi,
                      enum fuse_readdir_flags flags)
{
    (void)offset;
    (void)fi;
    (void)flags;
    const int root = strcmp(path, "/") == 0;
    if (!root && !(g_mode == STOP_STAT && strcmp(path, g_folder) == 0)) return -ENOENT;
    fill(buffer, ".", NULL, 0, 0);
    fill(buffer, "..", NULL, 0, 0);
    fill(buffer, g_name + 1, NULL, 0, 0);
    if (root && g_mode == STOP_STAT) fill(buffer, g_folder + 1, NULL, 0, 0);
    return 0;
}

static int fs_open(const char* path, struct fuse_file_info* fi)
{
    if (!is_file(path)) return -ENOENT;
    if ((fi->flags & O_ACCMODE) != O_RDONLY) return -EROFS;
    if (g_mode == HANG_OPEN) return hang();
    if (g_mode == FAIL_OPEN) return -(int)g_value;
    fi->direct_io = 1;
    return 0;
}

static int fs_read(const char* path, char* buffer, size_t size, off_t offset, struct fuse_file_info* fi)
{
    (void)path;
    (void)fi;
    if (g_mode == EIO_AFTER && offset >= g_value) return -EIO;
    long long end = offset + (long long)size;
    if (end > g_size) end = g_size;
    if (g_mode == EIO_AFTER && end > g_value) end = g_value;
    if (g_mode == SHORT_READS && end - offset > g_value) end = offset + g_value;
    if (end <= offset) return 0;
    for (long long i = offset; i < end; ++i) buffer[i - offset] = (char)byte_at(i);
    return (int)(end - offset);
}

static void* fs_init(struct fuse_conn_info* connection, struct fuse_config* config)
{
    (void)connection;
    config->direct_io = 1;
    config->attr_timeout = 0;
    config->entry_timeout = 0;
    config->negative_timeout = 0;
    /* Interrupts reach a waiting call (by SIGUSR2, which the library catches), so that a caller
     * that is killed is let go: the kernel waits for the answer to a request it has sent. */
    config->intr = 1;
    config->intr_signal = SIGUSR2;
    return NULL;
}

static const struct fuse_operations operations = {
    .getattr = fs_getattr,
    .readdir = fs_readdir,
    .open = fs_open,
    .read = fs_read,
    .init = fs_init,
};

static int parse_mode(const char* name, int* needs_value)
{
    static const struct {
        const char* name;
        enum mode mode;
        int needs_value;
    } modes[] = {
        {"plain", PLAIN, 0},        {"hang-open", HANG_OPEN, 0},     {"hang-stat", HANG_STAT, 0},
        {"stall-stat", STALL_STAT, 0},    {"stop-stat", STOP_STAT, 0},
        {"fail-open", FAIL_OPEN, 1}, {"fail-stat", FAIL_STAT, 1},     {"eio-after", EIO_AFTER, 1},
        {"short-reads", SHORT_READS, 1}, {"zero-size", ZERO_SIZE, 0},
    };
    for (size_t i = 0; i < sizeof(modes) / sizeof(modes[0]); ++i) {
        if (strcmp(name, modes[i].name) == 0) {
            g_mode = modes[i].mode;
            *needs_value = modes[i].needs_value;
            return 1;
        }
    }
    return 0;
}

int main(int argc, char** argv)
{
    int needs_value = 0;
    if (argc < 3 || !parse_mode(argv[2], &needs_value) || (needs_value && argc < 4)) {
        fprintf(stderr, "usage: faultfs MOUNTPOINT MODE [N] [--size=BYTES] [FUSE OPTIONS...]\n");
        return 2;
    }
    int next = 3;
    if (needs_value) g_value = atoll(argv[next++]);
    if (next < argc && strncmp(argv[next], "--size=", 7) == 0) g_size = atoll(argv[next++] + 7);

    struct sigaction release;
    memset(&release, 0, sizeof(release));
    release.sa_handler = on_release;
    sigemptyset(&release.sa_mask);
    sigaction(SIGUSR1, &release, NULL);
    release.sa_handler = on_interrupt;
    sigaction(SIGUSR2, &release, NULL);
    release.sa_handler = on_stop;
    sigaction(SIGALRM, &release, NULL);

    /* fuse_main's arguments: the program, the foreground flag, the extra options, the mount point. */
    char** fuse_argv = calloc((size_t)(argc - next + 4), sizeof(char*));
    if (fuse_argv == NULL) return 1;
    int n = 0;
    fuse_argv[n++] = argv[0];
    fuse_argv[n++] = "-f";
    fuse_argv[n++] = "-odefault_permissions,allow_other,max_threads=16";
    for (int i = next; i < argc; ++i) fuse_argv[n++] = argv[i];
    fuse_argv[n++] = argv[1];
    const int status = fuse_main(n, fuse_argv, &operations, NULL);
    free(fuse_argv);
    return status;
}
