// Threads, events and waits over POSIX threads: one table of signalable objects behind one lock.
// Each wait has a condition variable of its own, listed on the objects it waits for, and a signal
// wakes only the waits listed on its object: a pass's reader and workers signal for every piece,
// and waking every waiting thread of the process each time would cost them the processor.
#include "kernel32/threads.h"

#include <pthread.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <new>
#include <unordered_map>
#include <vector>

#include "common/errors.h"
#include "common/seams.h"

namespace kernel32 {

namespace {

struct Waiter {
    std::condition_variable woken;
};

struct SyncObject {
    bool manualReset = true;
    bool signalled = false;
    bool thread = false;
    DWORD exitCode = STILL_ACTIVE;
    std::vector<Waiter*> waiters;  // the waits on this object now, under the table's lock
};

class SyncTable {
public:
    HANDLE add(std::shared_ptr<SyncObject> object) {
        std::lock_guard lock(mutex_);
        const uintptr_t value = next_;
        next_ += 4;
        objects_.emplace(value, std::move(object));
        return reinterpret_cast<HANDLE>(value);
    }

    bool remove(HANDLE handle) {
        std::lock_guard lock(mutex_);
        return objects_.erase(reinterpret_cast<uintptr_t>(handle)) != 0;
    }

    std::shared_ptr<SyncObject> find(HANDLE handle) {
        std::lock_guard lock(mutex_);
        return findLocked(handle);
    }

    // Sets or clears an object's state; wakes every waiter when it becomes signalled.
    void signal(SyncObject& object, bool state) {
        std::lock_guard lock(mutex_);
        object.signalled = state;
        if (!state) return;
        wake(object);
    }

    void finishThread(SyncObject& object, DWORD code) {
        std::lock_guard lock(mutex_);
        object.exitCode = code;
        object.signalled = true;
        wake(object);
    }

    DWORD exitCodeOf(SyncObject& object) {
        std::lock_guard lock(mutex_);
        return object.exitCode;
    }

    void setWaker(std::function<void()> waker) {
        std::lock_guard lock(mutex_);
        waker_ = std::move(waker);
    }

    DWORD wait(DWORD count, const HANDLE* handles, bool waitAll, DWORD milliseconds) {
        if (count == 0 || count > MAXIMUM_WAIT_OBJECTS || handles == nullptr)
            return platform::fail(ERROR_INVALID_PARAMETER, WAIT_FAILED);
        std::unique_lock lock(mutex_);
        std::shared_ptr<SyncObject> objects[MAXIMUM_WAIT_OBJECTS];
        for (DWORD i = 0; i < count; ++i) {
            objects[i] = findLocked(handles[i]);
            if (!objects[i]) return platform::fail(ERROR_INVALID_HANDLE, WAIT_FAILED);
        }
        const DWORD first = take(objects, count, waitAll);
        if (first != WAIT_TIMEOUT || milliseconds == 0) return first;
        Waiter self;
        const Listed listed(objects, count, self);  // off the lists again, the lock still held
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
        for (;;) {
            if (milliseconds == INFINITE) {
                self.woken.wait(lock);
            } else if (self.woken.wait_until(lock, deadline) == std::cv_status::timeout) {
                return take(objects, count, waitAll);
            }
            const DWORD result = take(objects, count, waitAll);
            if (result != WAIT_TIMEOUT) return result;
        }
    }

private:
    // A wait's place on the lists of the objects it waits for, for as long as it waits.
    class Listed {
    public:
        Listed(std::shared_ptr<SyncObject>* objects, DWORD count, Waiter& waiter)
            : objects_(objects), count_(count), waiter_(waiter) {
            for (DWORD i = 0; i < count_; ++i) objects_[i]->waiters.push_back(&waiter_);
        }
        ~Listed() {
            for (DWORD i = 0; i < count_; ++i) {
                auto& waiters = objects_[i]->waiters;
                waiters.erase(std::find(waiters.begin(), waiters.end(), &waiter_));
            }
        }
        Listed(const Listed&) = delete;
        Listed& operator=(const Listed&) = delete;

    private:
        std::shared_ptr<SyncObject>* objects_;
        DWORD count_;
        Waiter& waiter_;
    };

    // With the lock held: the waits on the object look again, and so does the window thread.
    void wake(SyncObject& object) {
        for (Waiter* waiter : object.waiters) waiter->woken.notify_one();
        if (waker_) waker_();
    }

    std::shared_ptr<SyncObject> findLocked(HANDLE handle) {
        const auto it = objects_.find(reinterpret_cast<uintptr_t>(handle));
        return it == objects_.end() ? nullptr : it->second;
    }

    // The index of the first signalled object (all of them, for waitAll), taking auto-reset
    // events; WAIT_TIMEOUT when the wait is not satisfied yet.
    static DWORD take(std::shared_ptr<SyncObject>* objects, DWORD count, bool waitAll) {
        if (waitAll) {
            for (DWORD i = 0; i < count; ++i)
                if (!objects[i]->signalled) return WAIT_TIMEOUT;
            for (DWORD i = 0; i < count; ++i)
                if (!objects[i]->manualReset) objects[i]->signalled = false;
            return WAIT_OBJECT_0;
        }
        for (DWORD i = 0; i < count; ++i) {
            if (objects[i]->signalled) {
                if (!objects[i]->manualReset) objects[i]->signalled = false;
                return WAIT_OBJECT_0 + i;
            }
        }
        return WAIT_TIMEOUT;
    }

    std::mutex mutex_;
    std::unordered_map<uintptr_t, std::shared_ptr<SyncObject>> objects_;
    std::function<void()> waker_;
    // Far above the file handles, which count up from 0x1000.
    uintptr_t next_ = 0x40000000;
};

// Never destroyed: a worker that outlives main still finds its objects.
SyncTable& table() {
    static auto* instance = new SyncTable;
    return *instance;
}

struct ThreadStart {
    std::shared_ptr<SyncObject> object;
    LPTHREAD_START_ROUTINE routine;
    LPVOID parameter;
};

void* runThread(void* parameter) {
    std::unique_ptr<ThreadStart> start(static_cast<ThreadStart*>(parameter));
    const DWORD code = start->routine(start->parameter);
    table().finishThread(*start->object, code);
    return nullptr;
}

}  // namespace

DWORD pollObjects(DWORD count, const HANDLE* handles, bool waitAll) { return table().wait(count, handles, waitAll, 0); }

void setSignalWaker(std::function<void()> waker) { table().setWaker(std::move(waker)); }

bool closeSyncObject(HANDLE handle) { return table().remove(handle); }

}  // namespace kernel32

HANDLE CreateThread(LPSECURITY_ATTRIBUTES /*lpThreadAttributes*/, SIZE_T dwStackSize,
                    LPTHREAD_START_ROUTINE lpStartAddress, LPVOID lpParameter, DWORD dwCreationFlags,
                    LPDWORD lpThreadId) {
    if (platform::seams::fails("CreateThread")) return nullptr;
    if (lpStartAddress == nullptr) return platform::fail(ERROR_INVALID_PARAMETER, static_cast<HANDLE>(nullptr));
    // Threads start at once here: suspended creation is not offered.
    if (dwCreationFlags != 0) return platform::fail(ERROR_INVALID_PARAMETER, static_cast<HANDLE>(nullptr));
    static std::atomic<DWORD> nextId{1};
    auto object = std::make_shared<kernel32::SyncObject>();
    object->thread = true;
    // The thread keeps its object alive: its handle may be closed long before it ends.
    auto* start = new (std::nothrow) kernel32::ThreadStart{object, lpStartAddress, lpParameter};
    if (start == nullptr) return platform::fail(ERROR_NOT_ENOUGH_MEMORY, static_cast<HANDLE>(nullptr));
    // Windows reserves 1 MiB of stack for a thread unless asked otherwise; so do we, rather than
    // the 8 MiB of address space per thread that the C library would take by default.
    pthread_attr_t attributes;
    pthread_attr_init(&attributes);
    const SIZE_T stack = dwStackSize != 0 ? dwStackSize : SIZE_T{1} << 20;
    pthread_attr_setstacksize(&attributes, std::max<SIZE_T>(stack, PTHREAD_STACK_MIN));
    pthread_attr_setdetachstate(&attributes, PTHREAD_CREATE_DETACHED);
    pthread_t thread;
    const int error = pthread_create(&thread, &attributes, kernel32::runThread, start);
    pthread_attr_destroy(&attributes);
    if (error != 0) {
        delete start;
        return platform::fail(platform::errorFromThreadErrno(error), static_cast<HANDLE>(nullptr));
    }
    if (lpThreadId != nullptr) *lpThreadId = nextId++;
    return kernel32::table().add(std::move(object));
}

BOOL GetExitCodeThread(HANDLE hThread, LPDWORD lpExitCode) {
    const auto object = kernel32::table().find(hThread);
    if (!object || !object->thread || lpExitCode == nullptr) return platform::fail(ERROR_INVALID_HANDLE, FALSE);
    *lpExitCode = kernel32::table().exitCodeOf(*object);
    return TRUE;
}

HANDLE CreateEventW(LPSECURITY_ATTRIBUTES /*lpEventAttributes*/, BOOL bManualReset, BOOL bInitialState,
                    LPCWSTR lpName) {
    if (platform::seams::fails("CreateEventW")) return nullptr;
    // Named events are shared between processes on Windows; nothing here needs them.
    if (lpName != nullptr) return platform::fail(ERROR_NOT_SUPPORTED, static_cast<HANDLE>(nullptr));
    auto object = std::make_shared<kernel32::SyncObject>();
    object->manualReset = bManualReset != FALSE;
    object->signalled = bInitialState != FALSE;
    return kernel32::table().add(std::move(object));
}

BOOL SetEvent(HANDLE hEvent) {
    const auto object = kernel32::table().find(hEvent);
    if (!object || object->thread) return platform::fail(ERROR_INVALID_HANDLE, FALSE);
    kernel32::table().signal(*object, true);
    return TRUE;
}

BOOL ResetEvent(HANDLE hEvent) {
    const auto object = kernel32::table().find(hEvent);
    if (!object || object->thread) return platform::fail(ERROR_INVALID_HANDLE, FALSE);
    kernel32::table().signal(*object, false);
    return TRUE;
}

DWORD WaitForSingleObject(HANDLE hHandle, DWORD dwMilliseconds) {
    return kernel32::table().wait(1, &hHandle, false, dwMilliseconds);
}

DWORD WaitForMultipleObjects(DWORD nCount, const HANDLE* lpHandles, BOOL bWaitAll, DWORD dwMilliseconds) {
    return kernel32::table().wait(nCount, lpHandles, bWaitAll != FALSE, dwMilliseconds);
}

DWORD GetTickCount(void) {
    using namespace std::chrono;
    return static_cast<DWORD>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}
