// The handle table: HANDLE values are counted up and never reused, so a handle that was closed
// stays invalid for ever rather than coming to mean some later file.
#include "kernel32/handles.h"

#include <cstdint>
#include <mutex>
#include <unordered_map>

namespace kernel32 {

namespace {

class HandleTable {
public:
    HANDLE add(std::shared_ptr<OpenFile> file) {
        std::lock_guard lock(mutex_);
        const uintptr_t value = next_;
        next_ += 4;  // multiples of four, as Windows' own handles are
        files_.emplace(value, std::move(file));
        return reinterpret_cast<HANDLE>(value);
    }

    std::shared_ptr<OpenFile> find(HANDLE handle) {
        std::lock_guard lock(mutex_);
        const auto it = files_.find(reinterpret_cast<uintptr_t>(handle));
        return it == files_.end() ? nullptr : it->second;
    }

    std::shared_ptr<OpenFile> remove(HANDLE handle) {
        std::lock_guard lock(mutex_);
        const auto it = files_.find(reinterpret_cast<uintptr_t>(handle));
        if (it == files_.end()) return nullptr;
        auto file = std::move(it->second);
        files_.erase(it);
        return file;
    }

private:
    std::mutex mutex_;
    std::unordered_map<uintptr_t, std::shared_ptr<OpenFile>> files_;
    uintptr_t next_ = 0x1000;  // far from 0 and from INVALID_HANDLE_VALUE (all ones)
};

// Never destroyed: a handle closed from another static's destructor at exit still finds it.
HandleTable& table() {
    static auto* instance = new HandleTable;
    return *instance;
}

}  // namespace

HANDLE addHandle(std::shared_ptr<OpenFile> file) { return table().add(std::move(file)); }
std::shared_ptr<OpenFile> findHandle(HANDLE handle) { return table().find(handle); }
std::shared_ptr<OpenFile> removeHandle(HANDLE handle) { return table().remove(handle); }

}  // namespace kernel32
