// A view backend for tests that watch or change one part of what the view does: every call goes
// on to an inner backend (the null view unless another is given); a test overrides the calls it
// is about.
#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "user32/view.h"

namespace qtest {

// Wraps another view backend and hands calls on to it with the same arguments, returning its
// answers unchanged. A test derives from this class, overrides the calls it wants to record or
// alter, and reaches the wrapped backend through inner() when the normal effect should still
// happen. The forwarding goes one way: a call the inner backend makes on itself does not come back
// through the overrides.
class ForwardingBackend : public view::Backend {
public:
    // Takes ownership of the inner backend, which must not be null because the forwarding methods
    // dereference it unchecked. The default argument is evaluated at each construction, so two
    // wrappers made without an argument do not share one object through it.
    explicit ForwardingBackend(std::unique_ptr<view::Backend> inner = view::makeNullBackend())
        : inner_(std::move(inner)) {}

    // Answered here and not forwarded, so the inner backend's own name stays hidden.
    const char* name() const override { return "forwarding"; }
    // cx and cy are the caller's variables, passed on by reference for the inner backend to fill.
    void baseUnits(const std::wstring& face, int pointSize, int weight, int& cx, int& cy) override {
        inner_->baseUnits(face, pointSize, weight, cx, cy);
    }
    void create(HWND topLevel) override { inner_->create(topLevel); }
    void destroy(HWND topLevel) override { inner_->destroy(topLevel); }
    void show(HWND topLevel, int cmdShow) override { inner_->show(topLevel, cmdShow); }
    void textChanged(HWND hwnd) override { inner_->textChanged(hwnd); }
    void checkChanged(HWND hwnd) override { inner_->checkChanged(hwnd); }
    void enabledChanged(HWND hwnd) override { inner_->enabledChanged(hwnd); }
    void focusChanged(HWND hwnd) override { inner_->focusChanged(hwnd); }
    void selectionChanged(HWND edit) override { inner_->selectionChanged(edit); }
    void progressChanged(HWND hwnd) override { inner_->progressChanged(hwnd); }
    void imageChanged(HWND hwnd) override { inner_->imageChanged(hwnd); }
    void objectEvent(DWORD event, HWND hwnd) override { inner_->objectEvent(event, hwnd); }
    size_t charFromPoint(HWND edit, int x, int y) override { return inner_->charFromPoint(edit, x, y); }
    int popupMenu(HWND owner, int x, int y, const std::vector<MenuItem>& items) override {
        return inner_->popupMenu(owner, x, y, items);
    }
    bool clipboardText(std::wstring& text) override { return inner_->clipboardText(text); }
    void setClipboardText(const std::wstring& text) override { inner_->setClipboardText(text); }
    bool primarySelection(std::wstring& text) override { return inner_->primarySelection(text); }
    void setPrimarySelection(const std::wstring& text) override { inner_->setPrimarySelection(text); }
    bool ownsClipboard() override { return inner_->ownsClipboard(); }
    void waitForInput() override { inner_->waitForInput(); }
    bool runFileDialog(const view::FileDialogRequest& request, std::wstring& chosen) override {
        return inner_->runFileDialog(request, chosen);
    }
    int runMessageBox(const view::MessageBoxRequest& request) override { return inner_->runMessageBox(request); }
    void waitForInputFor(DWORD milliseconds) override { inner_->waitForInputFor(milliseconds); }
    void wake() override { inner_->wake(); }
    void busyCursor(bool busy) override { inner_->busyCursor(busy); }

protected:
    // The reference is good only as long as this object lives, since inner_ owns the backend.
    view::Backend& inner() { return *inner_; }

private:
    std::unique_ptr<view::Backend> inner_;
};

}  // namespace qtest
