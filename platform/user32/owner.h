// While a modal box of the view runs (a file dialog, a message box), its owner takes no input.
#pragma once

#include "win32.h"

namespace user32 {

// Disables the owner for the life of the object and gives it back enabled afterwards, unless it
// was disabled already (an owner that a busy command disabled stays so).
class OwnerDisabled {
public:
    explicit OwnerDisabled(HWND owner) {
        if (owner != nullptr && IsWindow(owner) && IsWindowEnabled(owner)) {
            owner_ = owner;
            EnableWindow(owner_, FALSE);
        }
    }
    ~OwnerDisabled() {
        if (owner_ != nullptr && IsWindow(owner_)) EnableWindow(owner_, TRUE);
    }
    OwnerDisabled(const OwnerDisabled&) = delete;
    OwnerDisabled& operator=(const OwnerDisabled&) = delete;

private:
    HWND owner_ = nullptr;
};

}  // namespace user32
