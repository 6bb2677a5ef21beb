// The forwarding test backend passes every call of the view's table on to its inner backend, with
// its arguments and its answer: a call it forgot would fall back to the table's default and a test
// built on it would watch a view that is not the one it meant.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "forwarding_backend.h"
#include "user32/view.h"

namespace {

// A made-up handle that is only passed along and compared, so no window needs to exist behind it.
HWND const kWindow = reinterpret_cast<HWND>(0x1234);

// Notes each call it gets, with enough of its arguments to tell that they came through.
class Recorder final : public view::Backend {
public:
    // In the order they arrive. Public, so that the test can empty it before each case and compare
    // it afterwards.
    std::vector<std::string> calls;

    const char* name() const override { return "recorder"; }
    // The answer goes back through the two references. 7 and 15 differ from each other and from
    // the caller's zeros, so a swapped or missing answer shows.
    void baseUnits(const std::wstring& face, int pointSize, int, int& cx, int& cy) override {
        note("baseUnits", face == L"Face" && pointSize == 9);
        cx = 7;
        cy = 15;
    }
    void create(HWND h) override { note("create", h == kWindow); }
    void destroy(HWND h) override { note("destroy", h == kWindow); }
    void show(HWND h, int cmdShow) override { note("show", h == kWindow && cmdShow == SW_SHOWNORMAL); }
    void textChanged(HWND h) override { note("textChanged", h == kWindow); }
    void checkChanged(HWND h) override { note("checkChanged", h == kWindow); }
    void enabledChanged(HWND h) override { note("enabledChanged", h == kWindow); }
    void focusChanged(HWND h) override { note("focusChanged", h == kWindow); }
    void selectionChanged(HWND h) override { note("selectionChanged", h == kWindow); }
    void progressChanged(HWND h) override { note("progressChanged", h == kWindow); }
    // The coordinates differ, so passing them in the wrong order is noticed as well.
    size_t charFromPoint(HWND h, int x, int y) override {
        note("charFromPoint", h == kWindow && x == 3 && y == 4);
        return 42;
    }
    // Looks into the list too: a forwarder that passed on an empty one would be noted as having
    // lost its arguments. The size is tested before items[0] is read.
    int popupMenu(HWND h, int x, int y, const std::vector<MenuItem>& items) override {
        note("popupMenu", h == kWindow && x == 5 && y == 6 && items.size() == 1 && items[0].id == 77);
        return 77;
    }
    // Nothing comes in to be checked, so the note is always good; the test looks at the text and
    // the result that go back.
    bool clipboardText(std::wstring& text) override {
        note("clipboardText", true);
        text = L"clip";
        return true;
    }
    void setClipboardText(const std::wstring& text) override { note("setClipboardText", text == L"set clip"); }
    bool primarySelection(std::wstring& text) override {
        note("primarySelection", true);
        text = L"primary";
        return true;
    }
    void setPrimarySelection(const std::wstring& text) override { note("setPrimarySelection", text == L"set primary"); }
    void waitForInput() override { note("waitForInput", true); }
    bool runFileDialog(const view::FileDialogRequest& request, std::wstring& chosen) override {
        note("runFileDialog", request.title == L"Open");
        chosen = L"/chosen";
        return true;
    }
    int runMessageBox(const view::MessageBoxRequest& request) override {
        note("runMessageBox", request.text == L"text");
        return IDRETRY;
    }
    void waitForInputFor(DWORD milliseconds) override { note("waitForInputFor", milliseconds == 250); }
    void wake() override { note("wake", true); }
    // The flag itself serves as the check, so the call has to be made with true: false would be
    // noted as lost.
    void busyCursor(bool busy) override { note("busyCursor", busy); }

private:
    // Puts both findings into one string: "show" when all is well, "show (arguments lost)"
    // otherwise. One comparison then covers the call and its arguments, and a failure prints which
    // of them went wrong.
    void note(const char* call, bool argumentsCameThrough) {
        calls.push_back(std::string(call) + (argumentsCameThrough ? "" : " (arguments lost)"));
    }
};

TEST(ForwardingBackend, PassesEveryCallOnWithItsArgumentsAndAnswer) {
    auto recorder = std::make_unique<Recorder>();
    // Taken before the move below, which leaves the pointer empty. The recorder then belongs to
    // the forwarding backend, and this reference is good for as long as that one lives.
    Recorder& inner = *recorder;
    qtest::ForwardingBackend forwarding(std::move(recorder));
    view::Backend& b = forwarding;  // through the table, as the layer calls it

    struct Case {
        const char* call;
        std::function<bool()> run;  // false when the answer did not come back
    };
    // The list is kept by hand: a call added to the view's table needs an override in Recorder and
    // an entry here, or it goes untested. Calls that return nothing report true, and the
    // recorder's note alone judges them. The others compare their result with the fixed value that
    // Recorder gives back, such as 42 for charFromPoint.
    const std::vector<Case> cases = {
        {"baseUnits", [&] { int cx = 0, cy = 0; b.baseUnits(L"Face", 9, 400, cx, cy); return cx == 7 && cy == 15; }},
        {"create", [&] { b.create(kWindow); return true; }},
        {"destroy", [&] { b.destroy(kWindow); return true; }},
        {"show", [&] { b.show(kWindow, SW_SHOWNORMAL); return true; }},
        {"textChanged", [&] { b.textChanged(kWindow); return true; }},
        {"checkChanged", [&] { b.checkChanged(kWindow); return true; }},
        {"enabledChanged", [&] { b.enabledChanged(kWindow); return true; }},
        {"focusChanged", [&] { b.focusChanged(kWindow); return true; }},
        {"selectionChanged", [&] { b.selectionChanged(kWindow); return true; }},
        {"progressChanged", [&] { b.progressChanged(kWindow); return true; }},
        {"charFromPoint", [&] { return b.charFromPoint(kWindow, 3, 4) == 42; }},
        {"popupMenu", [&] { return b.popupMenu(kWindow, 5, 6, {{L"&Item", 77, true}}) == 77; }},
        {"clipboardText", [&] { std::wstring t; return b.clipboardText(t) && t == L"clip"; }},
        {"setClipboardText", [&] { b.setClipboardText(L"set clip"); return true; }},
        {"primarySelection", [&] { std::wstring t; return b.primarySelection(t) && t == L"primary"; }},
        {"setPrimarySelection", [&] { b.setPrimarySelection(L"set primary"); return true; }},
        {"waitForInput", [&] { b.waitForInput(); return true; }},
        {"runFileDialog", [&] {
             // Only the title is filled in, since it is the one field the recorder compares; the
             // path has to come back through chosen.
             view::FileDialogRequest request;
             request.title = L"Open";
             std::wstring chosen;
             return b.runFileDialog(request, chosen) && chosen == L"/chosen";
         }},
        {"runMessageBox", [&] {
             view::MessageBoxRequest request;
             request.text = L"text";
             return b.runMessageBox(request) == IDRETRY;
         }},
        {"waitForInputFor", [&] { b.waitForInputFor(250); return true; }},
        {"wake", [&] { b.wake(); return true; }},
        {"busyCursor", [&] { b.busyCursor(true); return true; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.call);
        // Each case is judged on its own calls, without those of the cases before it.
        inner.calls.clear();
        EXPECT_TRUE(c.run()) << "the inner backend's answer did not come back";
        // Compares the whole list, so the call must arrive exactly once and alone. A call
        // forwarded twice, one sent to a different function and one never passed on all fail here,
        // even when the answer looked right.
        EXPECT_EQ(inner.calls, std::vector<std::string>{c.call});
    }
}

}  // namespace
