// Message boxes: owned by the top-level window of the handle given, answered on the null view
// with their first button or a scripted one, and the owner given back enabled.
#include <gtest/gtest.h>

#include "resources/resource.h"
#include "testing.h"
#include "user32/model.h"

namespace {

// Claiming only WM_INITDIALOG lets the dialog manager set the first focus; the 0 for every other
// message leaves it to default handling.
INT_PTR CALLBACK QuietDlgProc(HWND, UINT message, WPARAM, LPARAM) { return message == WM_INITDIALOG; }

class MessageBox : public ::testing::Test {
protected:
    void SetUp() override {
        platform::testing::resetWindows();
        platform::testing::clearMessageBoxes();
        // A modeless dialog, so the call returns at once and each test has a live window to own
        // its boxes.
        owner_ = CreateDialogParamW(user32::moduleInstance(), MAKEINTRESOURCEW(IDD_MAIN), nullptr, QuietDlgProc, 0);
        ASSERT_NE(owner_, nullptr);
    }
    void TearDown() override {
        platform::testing::clearMessageBoxes();
        platform::testing::resetWindows();
    }
    HWND owner_ = nullptr;
};

TEST_F(MessageBox, IsOwnedByTheTopLevelWindowAndAnsweredWithItsFirstButton) {
    const struct {
        UINT type;
        int answer;
    } cases[] = {{MB_OK | MB_ICONERROR, IDOK}, {MB_OKCANCEL, IDOK}, {MB_YESNO | MB_ICONQUESTION, IDYES},
                 {MB_RETRYCANCEL, IDRETRY}, {MB_ABORTRETRYIGNORE, IDABORT}};
    for (const auto& c : cases) {
        // The handle given is a child control, the path field, yet the owner recorded below must
        // be the dialog that holds it.
        EXPECT_EQ(MessageBoxW(GetDlgItem(owner_, IDC_PATH), L"It went wrong.", L"Quintarrow", c.type), c.answer);
        const auto& seen = platform::testing::messageBoxes().back();
        EXPECT_EQ(seen.owner, owner_);
        EXPECT_EQ(seen.text, L"It went wrong.");
        EXPECT_EQ(seen.caption, L"Quintarrow");
        EXPECT_EQ(seen.type, c.type);
        EXPECT_TRUE(IsWindowEnabled(owner_));
    }
}

TEST_F(MessageBox, TakesAScriptedAnswerAndLeavesADisabledOwnerDisabled) {
    platform::testing::scriptMessageBoxAnswer(IDCANCEL);
    // The owner is disabled before the box opens, so the box must put back the state it found, not
    // simply enable the window.
    EnableWindow(owner_, FALSE);
    EXPECT_EQ(MessageBoxW(owner_, L"Go on?", nullptr, MB_OKCANCEL), IDCANCEL);
    EXPECT_FALSE(IsWindowEnabled(owner_));
    EXPECT_EQ(MessageBoxW(nullptr, L"No owner.", nullptr, MB_OK), IDOK);
    EXPECT_EQ(platform::testing::messageBoxes().back().owner, nullptr);
}

TEST_F(MessageBox, RefusesAnOwnerThatIsNoWindow) {
    // The stale handle value is kept to be passed after the window is gone.
    HWND gone = owner_;
    DestroyWindow(owner_);
    EXPECT_EQ(MessageBoxW(gone, L"Text", L"Caption", MB_OK), 0);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_WINDOW_HANDLE));
    // SetUp cleared the record, so an empty list means the refused call never counted as a box.
    EXPECT_TRUE(platform::testing::messageBoxes().empty());
}

}  // namespace
