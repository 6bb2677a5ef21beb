// A style over the application's own that draws the focus mark as a dotted rectangle.
#include "view/qt_focus.h"

#include <QApplication>
#include <QPainter>
#include <QPen>
#include <QProxyStyle>
#include <QStyleFactory>
#include <QStyleOption>

namespace view::qt {

namespace {

class FocusMarkStyle final : public QProxyStyle {
public:
    using QProxyStyle::QProxyStyle;

    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget) const override {
        const auto* button = qstyleoption_cast<const QStyleOptionButton*>(option);
        if ((element != CE_PushButton && element != CE_CheckBox) || button == nullptr ||
            !(option->state & State_HasFocus)) {
            QProxyStyle::drawControl(element, option, painter, widget);
            return;
        }
        // Many styles draw their mark only after a key moved the focus, and some in the button's
        // bevel: the control is drawn without the focus, and the dotted rectangle over it.
        QStyleOptionButton plain = *button;
        plain.state &= ~State_HasFocus;
        QProxyStyle::drawControl(element, &plain, painter, widget);
        QStyleOptionFocusRect mark;
        mark.QStyleOption::operator=(*option);
        mark.rect = subElementRect(element == CE_PushButton ? SE_PushButtonFocusRect : SE_CheckBoxFocusRect, option, widget);
        drawPrimitive(PE_FrameFocusRect, &mark, painter, widget);
    }

    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget) const override {
        if (element != PE_FrameFocusRect) {
            QProxyStyle::drawPrimitive(element, option, painter, widget);
            return;
        }
        // Dots one pixel apart, in the text's colour.
        painter->save();
        QPen pen(option->palette.color(QPalette::WindowText), 1);
        pen.setCosmetic(true);
        pen.setDashPattern({1.0, 1.0});
        painter->setPen(pen);
        painter->setBrush(Qt::NoBrush);
        painter->drawRect(option->rect.adjusted(0, 0, -1, -1));
        painter->restore();
    }
};

}  // namespace

void installFocusMarks() {
    static bool installed = false;
    if (installed || QApplication::instance() == nullptr) return;
    installed = true;
    QStyle* base = QStyleFactory::create(QApplication::style()->name());
    // The application takes the style and deletes it when it ends.
    QApplication::setStyle(new FocusMarkStyle(base));
}

}  // namespace view::qt
