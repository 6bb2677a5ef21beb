// The Qt view: one QWidget window per top-level model window, one widget per control, and an
// event filter that turns a person's input into the model's input entry points.
#pragma once

#include <QObject>
#include <QPointer>
#include <memory>
#include <unordered_map>
#include <vector>

#include "user32/view.h"

class QAbstractEventDispatcher;
class QApplication;
class QKeyEvent;
class QWidget;

namespace user32 {
struct Window;
}

namespace view::qt {

class QtBackend final : public QObject, public Backend {
public:
    QtBackend(int& argc, char** argv);
    ~QtBackend() override;

    const char* name() const override { return "qt"; }
    void baseUnits(const std::wstring& face, int pointSize, int weight, int& cx, int& cy) override;
    void create(HWND topLevel) override;
    void destroy(HWND topLevel) override;
    void show(HWND topLevel, int cmdShow) override;
    void textChanged(HWND hwnd) override;
    void checkChanged(HWND hwnd) override;
    void enabledChanged(HWND hwnd) override;
    void focusChanged(HWND hwnd) override;
    void selectionChanged(HWND edit) override;
    void progressChanged(HWND hwnd) override;
    void imageChanged(HWND hwnd) override;
    size_t charFromPoint(HWND edit, int x, int y) override;
    int popupMenu(HWND owner, int x, int y, const std::vector<MenuItem>& items) override;
    bool clipboardText(std::wstring& text) override;
    void setClipboardText(const std::wstring& text) override;
    bool primarySelection(std::wstring& text) override;
    void setPrimarySelection(const std::wstring& text) override;
    bool ownsClipboard() override;
    void waitForInput() override;
    bool runFileDialog(const FileDialogRequest& request, std::wstring& chosen) override;
    int runMessageBox(const MessageBoxRequest& request) override;
    void waitForInputFor(DWORD milliseconds) override;
    void wake() override;
    void busyCursor(bool busy) override;

    // The widget that draws a window or control, or null.
    QWidget* widgetOf(HWND hwnd) const;
    // The window or control that a widget draws, or null.
    HWND handleOfWidget(const QObject* widget) const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* makeControl(const user32::Window& control, QWidget* parent);
    HWND handleOf(const QObject* object) const;
    HWND ourTopLevelOf(const QObject* object) const;
    bool filterKey(HWND topLevel, QKeyEvent* event);
    void applyFocus(HWND hwnd);
    void activateModalOf(HWND disabledTopLevel);
    bool filterEditInput(HWND edit, QEvent* event);
    void onFocusChanged(QWidget* now);
    void renameWindows(HWND topLevel);
    void showStaticText(const user32::Window& w, QWidget* widget);

    std::unique_ptr<QApplication> application_;  // when the view made it
    std::unordered_map<HWND, QWidget*> widgets_;
    std::unordered_map<const QObject*, HWND> handles_;
    std::vector<QPointer<QWidget>> doomed_;  // destroyed windows' widgets, deleted before the next wait
    bool passThrough_ = false;     // an input method's composition is on its way to be drawn
    bool applyingFocus_ = false;   // the view moves the focus where the model put it
    QAbstractEventDispatcher* dispatcher_ = nullptr;  // the window thread's, for wake()
    bool busyCursor_ = false;
};

// The Qt backend in use, or null when another backend is installed.
QtBackend* activeQtBackend();

}  // namespace view::qt
