// Widgets of the Qt view that Qt has no exact match for.
#pragma once

#include <QString>
#include <QWidget>

namespace view::qt {

// A group box as a dialog template means it: a captioned etched frame drawn beside its sibling
// controls, never their parent, that takes no input. The frame's top line runs through the middle
// of the caption, and the frame fills the control's whole rectangle whatever the style.
class GroupFrame final : public QWidget {
    Q_OBJECT

public:
    GroupFrame(const QString& title, QWidget* parent);

    QString title() const { return title_; }
    void setTitle(const QString& title);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString title_;
};

// A top-level window of the model: a dialog, or a window of a class of the program's own. Its own
// class so that a screen reader can be told which role it plays.
class TopLevelWindow final : public QWidget {
    Q_OBJECT

public:
    TopLevelWindow(bool dialog, QWidget* parent, Qt::WindowFlags flags)
        : QWidget(parent, flags), dialog_(dialog) {}

    bool isDialog() const { return dialog_; }

private:
    bool dialog_;
};

}  // namespace view::qt
