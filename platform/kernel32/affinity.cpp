// The processors the process may run on: the process mask is the affinity set the kernel gives
// the process (so that taskset and cgroup limits count), the system mask every processor there is.
#include <sched.h>
#include <unistd.h>

#include "win32.h"

HANDLE GetCurrentProcess(void) { return reinterpret_cast<HANDLE>(static_cast<LONG_PTR>(-1)); }

BOOL GetProcessAffinityMask(HANDLE hProcess, PDWORD_PTR lpProcessAffinityMask, PDWORD_PTR lpSystemAffinityMask)
{
    const int width = static_cast<int>(sizeof(DWORD_PTR) * 8);
    cpu_set_t allowed;
    DWORD_PTR process = 0;
    DWORD_PTR system = 0;

    if (hProcess != GetCurrentProcess()) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    if (lpProcessAffinityMask == nullptr || lpSystemAffinityMask == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    CPU_ZERO(&allowed);
    if (::sched_getaffinity(0, sizeof(allowed), &allowed) != 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    long configured = ::sysconf(_SC_NPROCESSORS_CONF);
    for (int cpu = 0; cpu < width; cpu++) {
        if (CPU_ISSET(cpu, &allowed))
            process |= static_cast<DWORD_PTR>(1) << cpu;
        if (cpu < configured || CPU_ISSET(cpu, &allowed))
            system |= static_cast<DWORD_PTR>(1) << cpu;
    }
    *lpProcessAffinityMask = process;
    *lpSystemAffinityMask = system;
    return TRUE;
}
