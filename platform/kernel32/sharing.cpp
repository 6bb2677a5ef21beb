// Share modes over open-file-description locks (F_OFD_SETLK), which belong to one open of a file
// and go away when it is closed, whichever process holds it.
//
// Four lock ranges far past any real file data stand for "has read access", "has write access",
// "denies read" and "denies write". Each open holds one byte in every range that describes it
// and then asks whether another open holds anything in the ranges that conflict with it:
//
//   this open reads          and someone denies read    -> sharing violation
//   this open writes         and someone denies write   -> sharing violation
//   this open denies read    and someone reads          -> sharing violation
//   this open denies write   and someone writes         -> sharing violation
//
// Claiming before checking means two openers racing each other can both fail, never both succeed.
// Each open locks its own byte (taken from the process id and a counter) because a write-only
// descriptor can only hold write locks, which would exclude one another on a shared byte; the
// checks look at whole ranges.
//
// What this does not give: Linux has no mandatory share modes, so only openers that take these
// same locks are held to them. Any other program may open, read, write, truncate or delete the
// file while we hold it, and we cannot see its opens: a file that an editor has open for writing
// still opens here. Deleting and renaming are never denied (FILE_SHARE_DELETE is how Linux always
// behaves). A program that holds a POSIX lock over the whole file looks to us like an opener that
// denies everything. On a file system without these locks every open is granted.
#include "kernel32/sharing.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdint>

namespace kernel32 {

namespace {

constexpr off_t kFirstRange = off_t{1} << 62;
constexpr off_t kRangeSpan = off_t{1} << 44;  // room for any (pid, counter) byte below
constexpr int kClaimAttempts = 64;

enum Range { HasRead = 0, HasWrite = 1, DeniesRead = 2, DeniesWrite = 3 };

off_t rangeStart(Range range) { return kFirstRange + static_cast<off_t>(range) * kRangeSpan; }

// A byte of our own within a range: pids stay below 2^22, the counter takes 20 bits.
off_t ownByte(uint64_t sequence) {
    const auto pid = static_cast<uint64_t>(::getpid()) & 0x3FFFFF;
    return static_cast<off_t>((pid << 20) | (sequence & 0xFFFFF));
}

bool locksUnsupported(int error) {
    return error == EINVAL || error == ENOLCK || error == EOPNOTSUPP || error == ENOSYS;
}

int setLock(int fd, short type, off_t start, off_t length) {
    struct flock lock {};
    lock.l_type = type;
    lock.l_whence = SEEK_SET;
    lock.l_start = start;
    lock.l_len = length;
    return ::fcntl(fd, F_OFD_SETLK, &lock) == 0 ? 0 : errno;
}

// 1 when another open holds a lock in the range, 0 when none does, -1 when we cannot tell.
int heldByOthers(int fd, Range range) {
    struct flock probe {};
    probe.l_type = F_WRLCK;  // conflicts with any lock, shared or exclusive, of another open
    probe.l_whence = SEEK_SET;
    probe.l_start = rangeStart(range);
    probe.l_len = kRangeSpan;
    if (::fcntl(fd, F_OFD_GETLK, &probe) != 0) return -1;
    return probe.l_type == F_UNLCK ? 0 : 1;
}

}  // namespace

ShareClaim claimShare(int fd, bool canRead, bool canWrite, DWORD shareMode) {
    const bool deniesRead = (shareMode & FILE_SHARE_READ) == 0;
    const bool deniesWrite = (shareMode & FILE_SHARE_WRITE) == 0;
    const struct {
        bool applies;
        Range range;
    } claims[] = {{canRead, HasRead}, {canWrite, HasWrite}, {deniesRead, DeniesRead}, {deniesWrite, DeniesWrite}};
    const short type = canRead ? F_RDLCK : F_WRLCK;  // the kind of lock this descriptor may hold

    static std::atomic<uint64_t> sequence{0};
    bool claimed = false;
    for (int attempt = 0; attempt < kClaimAttempts && !claimed; ++attempt) {
        const off_t byte = ownByte(sequence.fetch_add(1));
        claimed = true;
        for (const auto& claim : claims) {
            if (!claim.applies) continue;
            const int error = setLock(fd, type, rangeStart(claim.range) + byte, 1);
            if (error == 0) continue;
            if (locksUnsupported(error)) return ShareClaim::Granted;
            // Our byte is taken (a pid shared across namespaces, or a lock over the whole file):
            // give back what this attempt took and try another byte.
            setLock(fd, F_UNLCK, kFirstRange, 4 * kRangeSpan);
            claimed = false;
            break;
        }
    }
    if (!claimed) return ShareClaim::Violation;

    const struct {
        bool applies;
        Range conflicting;
    } checks[] = {{canRead, DeniesRead}, {canWrite, DeniesWrite}, {deniesRead, HasRead}, {deniesWrite, HasWrite}};
    for (const auto& check : checks) {
        if (check.applies && heldByOthers(fd, check.conflicting) == 1) return ShareClaim::Violation;
    }
    return ShareClaim::Granted;
}

}  // namespace kernel32
