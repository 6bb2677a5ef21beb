// Windows share modes between the openers that take part: copies of this program (several may
// run at once) keep each other to the FILE_SHARE_READ / FILE_SHARE_WRITE rules of CreateFileW.
#pragma once

#include "win32.h"

namespace kernel32 {

enum class ShareClaim {
    Granted,    // no conflicting opener; our claim is held until the descriptor is closed
    Violation,  // another opener's access or denial conflicts with this open
};

// Records this open (its access and what it lets others do) on the open file description of fd
// and checks it against the other openers of the same file.
ShareClaim claimShare(int fd, bool canRead, bool canWrite, DWORD shareMode);

}  // namespace kernel32
