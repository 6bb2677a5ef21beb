// Widgets of the Qt view that Qt has no exact match for.
#include "view/qt_widgets.h"

#include <QFontMetrics>
#include <QPainter>

namespace view::qt {

GroupFrame::GroupFrame(const QString& title, QWidget* parent) : QWidget(parent), title_(title) {
    setFocusPolicy(Qt::NoFocus);
    // Clicks reach the controls inside the frame, which lie under it in the Z-order.
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void GroupFrame::setTitle(const QString& title) {
    title_ = title;
    update();
}

void GroupFrame::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const QFontMetrics metrics(font());
    const int lineY = metrics.height() / 2;
    const QRect frame(0, lineY, width() - 2, height() - lineY - 2);

    // An etched line: a shadow line with a highlight line beside it.
    painter.setPen(palette().color(QPalette::Mid));
    painter.drawRect(frame);
    painter.setPen(palette().color(QPalette::Light));
    painter.drawRect(frame.translated(1, 1));

    if (title_.isEmpty()) return;
    const int textX = metrics.averageCharWidth() + 2;
    const QRect textRect(textX, 0, metrics.horizontalAdvance(title_) + 2, metrics.height());
    painter.fillRect(textRect, palette().color(QPalette::Window));
    painter.setPen(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::WindowText));
    painter.drawText(textRect.adjusted(1, 0, 0, 0), Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, title_);
}

}  // namespace view::qt
