// Preloaded into a merge (LD_PRELOAD) to fail one of its file calls. It counts the calls of one
// function on files under one directory, and the N-th of them fails as asked:
//   QUORVEL_FAULT_DIR   the directory whose files count
//   QUORVEL_FAULT_CALL  the function: read, write, pread, pwrite, copy_file_range, fsync,
//                       fdatasync, ftruncate, close, linkat or rename; dirfsync, an fsync of
//                       the directory itself, counted apart from its files' fsyncs; or
//                       pthread_create, which counts every thread started, whatever the directory
//   QUORVEL_FAULT_AT    N, from 1; 0 or unset only counts
//   QUORVEL_FAULT_MODE  ENOSPC, EIO, EXDEV or EAGAIN (fails with that errno), half (moves half
//                       of the bytes), EINTR (interrupted before anything happened) or change
//                       (a read of a file that another program rewrites just before: its first
//                       byte changes and its modification time moves a minute on)
//   QUORVEL_FAULT_TALLY a file that receives the number of calls counted, at exit
// A test in the same process arms it through quorvelFaultArm() and reads quorvelFaultTally().
#define _GNU_SOURCE
#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <pthread.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

static char directory[4096];
static char call[32];
static long failAt;
static char mode[8];
static long tally;

void quorvelFaultArm(const char *dir, const char *function, long at, const char *how)
{
    snprintf(directory, sizeof directory, "%s/", dir ? dir : "");
    snprintf(call, sizeof call, "%s", function ? function : "");
    snprintf(mode, sizeof mode, "%s", how ? how : "");
    failAt = at;
    __atomic_store_n(&tally, 0, __ATOMIC_SEQ_CST);
}

long quorvelFaultTally(void)
{
    return __atomic_load_n(&tally, __ATOMIC_SEQ_CST);
}

__attribute__((constructor)) static void armFromEnvironment(void)
{
    const char *dir = getenv("QUORVEL_FAULT_DIR");
    const char *at = getenv("QUORVEL_FAULT_AT");
    if (dir)
        quorvelFaultArm(dir, getenv("QUORVEL_FAULT_CALL"), at ? atol(at) : 0,
                        getenv("QUORVEL_FAULT_MODE"));
}

__attribute__((destructor)) static void reportTally(void)
{
    const char *path = getenv("QUORVEL_FAULT_TALLY");
    FILE *file = path ? fopen(path, "w") : NULL;
    if (file) {
        fprintf(file, "%ld\n", quorvelFaultTally());
        fclose(file);
    }
}

static int underDirectory(const char *path)
{
    return directory[1] && strncmp(path, directory, strlen(directory)) == 0;
}

// The path that fd was opened under, into target; 0 when it has none.
static int pathOf(int fd, char *target, size_t size)
{
    char link[64];
    snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    const ssize_t length = readlink(link, target, size - 1);
    if (length < 0)
        return 0;
    target[length] = '\0';
    return 1;
}

static int fileUnderDirectory(int fd)
{
    char target[4096];
    return pathOf(fd, target, sizeof target) && underDirectory(target);
}

// The directory itself, which the path names without its trailing "/".
static int isTheDirectory(int fd)
{
    char target[4096];
    const size_t length = strlen(directory);
    return directory[1] && pathOf(fd, target, sizeof target) && strlen(target) + 1 == length
            && strncmp(target, directory, length - 1) == 0;
}

// How the current call of function ends: 0 goes on as asked, 'h' moves half, 'c' changes the
// file first, or an errno to fail with. counts tells whether the call is on a file under the
// directory.
#define VERDICT(function, counts) VERDICT_OF(#function, counts)
#define VERDICT_OF(name, counts) (strcmp(name, call) == 0 && (counts) ? nextCall() : 0)

static int nextCall(void)
{
    if (__atomic_add_fetch(&tally, 1, __ATOMIC_SEQ_CST) != failAt)
        return 0;
    if (strcmp(mode, "half") == 0)
        return 'h';
    if (strcmp(mode, "change") == 0)
        return 'c';
    if (strcmp(mode, "EINTR") == 0)
        return EINTR;
    if (strcmp(mode, "EAGAIN") == 0)
        return EAGAIN;
    return strcmp(mode, "EIO") == 0 ? EIO : strcmp(mode, "EXDEV") == 0 ? EXDEV : ENOSPC;
}

#define REAL(name) ((__typeof__(&name))dlsym(RTLD_NEXT, #name))
#define FAIL(error) (errno = (error), -1)

// Rewrites the file that fd reads as another program would: its first byte inverted, its
// modification time a minute on, so that the change shows whatever the clock's resolution.
static void changeFile(int fd)
{
    char path[4096];
    if (!pathOf(fd, path, sizeof path))
        return;
    const int changed = open(path, O_RDWR);
    struct stat status;
    unsigned char first;
    if (changed >= 0 && fstat(changed, &status) == 0
        && REAL(pread64)(changed, &first, 1, 0) == 1) {
        first = (unsigned char)~first;
        REAL(pwrite64)(changed, &first, 1, 0);
        const struct timespec times[2] = { status.st_atim,
                                           { status.st_mtim.tv_sec + 60, status.st_mtim.tv_nsec } };
        futimens(changed, times);
    }
    if (changed >= 0)
        REAL(close)(changed);
}

// A transfer: half of the bytes on 'h', the file changed first on 'c', else the real call or
// the failure.
#define TRANSFER(function, count, ...)                                                          \
    do {                                                                                        \
        const int how = VERDICT(function, fileUnderDirectory(fd));                             \
        if (how == 'h')                                                                         \
            count = count > 1 ? count / 2 : count;                                              \
        else if (how == 'c')                                                                    \
            changeFile(fd);                                                                     \
        else if (how)                                                                           \
            return FAIL(how);                                                                   \
        return REAL(function)(__VA_ARGS__);                                                     \
    } while (0)

ssize_t read(int fd, void *data, size_t count)
{
    TRANSFER(read, count, fd, data, count);
}

ssize_t write(int fd, const void *data, size_t count)
{
    TRANSFER(write, count, fd, data, count);
}

ssize_t pread64(int fd, void *data, size_t count, off_t offset)
{
    TRANSFER(pread, count, fd, data, count, offset);
}

ssize_t pwrite64(int fd, const void *data, size_t count, off_t offset)
{
    TRANSFER(pwrite, count, fd, data, count, offset);
}

// Callers built without large-file names reach the same calls.
ssize_t pread(int fd, void *data, size_t count, off_t offset) __attribute__((alias("pread64")));
ssize_t pwrite(int fd, const void *data, size_t count, off_t offset)
        __attribute__((alias("pwrite64")));

ssize_t copy_file_range(int in, loff_t *inOffset, int fd, loff_t *outOffset, size_t count,
                        unsigned int flags)
{
    TRANSFER(copy_file_range, count, in, inOffset, fd, outOffset, count, flags);
}

// The other calls either happen or fail; close always releases the descriptor, as on Linux.
#define PLAIN(function, counts, ...)                                                            \
    do {                                                                                        \
        const int how = VERDICT(function, counts);                                             \
        if (how && how != 'h' && how != 'c')                                                    \
            return FAIL(how);                                                                   \
        return REAL(function)(__VA_ARGS__);                                                     \
    } while (0)

int fsync(int fd)
{
    const int how = isTheDirectory(fd) ? VERDICT_OF("dirfsync", 1)
                                       : VERDICT(fsync, fileUnderDirectory(fd));
    return how && how != 'h' ? FAIL(how) : REAL(fsync)(fd);
}

int fdatasync(int fd)
{
    PLAIN(fdatasync, fileUnderDirectory(fd), fd);
}

int ftruncate64(int fd, off_t length)
{
    PLAIN(ftruncate, fileUnderDirectory(fd), fd, length);
}

int ftruncate(int fd, off_t length) __attribute__((alias("ftruncate64")));

int linkat(int fromDir, const char *from, int toDir, const char *to, int flags)
{
    PLAIN(linkat, underDirectory(to), fromDir, from, toDir, to, flags);
}

int rename(const char *from, const char *to)
{
    PLAIN(rename, underDirectory(to), from, to);
}

int close(int fd)
{
    const int how = VERDICT(close, fileUnderDirectory(fd));
    const int closed = REAL(close)(fd);
    return how && how != 'h' && how != 'c' ? FAIL(how) : closed;
}

// A thread that cannot start returns its error, and sets no errno.
int pthread_create(pthread_t *thread, const pthread_attr_t *attributes, void *(*run)(void *),
                   void *argument)
{
    const int how = VERDICT(pthread_create, 1);
    if (how && how != 'h' && how != 'c')
        return how;
    return REAL(pthread_create)(thread, attributes, run, argument);
}
