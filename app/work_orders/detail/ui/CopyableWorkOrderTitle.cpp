/*
 * Shows a work-order title as one line of plain labels with the number set among them as a flat
 * button that copies it. The title widget joins the localized prefix and the number, splits the
 * result around the number and fills its own row with the pieces, while the button keeps its own
 * copy of the number and handles the click itself. On a language change the button renews its
 * tooltip and the title replaces its pieces.
 */
#include "work_orders/detail/ui/CopyableWorkOrderTitle.h"

#include "core/runtime/TextPair.h"
#include "core/shell/AppStrings.h"
#include "core/shell/CommonTexts.h"
#include "core/ui/ScreenState.h"
#include "core/ui/SystemOpener.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QTimer>

using namespace Qt::StringLiterals;

namespace quorvane {


// `display` is what the reader sees and `number` is what a click copies, so the two may differ.
// The title passes the same string for both.
CopyableWorkOrderNumber::CopyableWorkOrderNumber(QString number, QString display, QWidget* parent)
    : QToolButton(parent)
    , m_number(std::move(number))
{
    setObjectName(u"copyableWorkOrderNumber"_s);
    setText(display);
    setAutoRaise(true);
    setCursor(Qt::PointingHandCursor);
    setToolButtonStyle(Qt::ToolButtonTextOnly);
    setStyleSheet(u"QToolButton { padding: 0 2px; border-radius: 6px; font: inherit; }"_s);
    retranslate();
    connect(this, &QToolButton::clicked, this, [this] { copyTextToClipboard(this, m_number); });
}

void CopyableWorkOrderNumber::retranslate()
{
    const AppStrings& strings = AppStrings::of(this);
    const QString tip = strings(commonTexts::copy) + u' ' + strings(commonTexts::workOrder) + u' ' + m_number;
    setToolTip(tip);
    setAccessibleName(tip);
}

void CopyableWorkOrderNumber::changeEvent(QEvent* event)
{
    QToolButton::changeEvent(event);
    if (event->type() == QEvent::LanguageChange)
        retranslate();
}

CopyableWorkOrderTitle::CopyableWorkOrderTitle(QString number, QWidget* parent)
    : QWidget(parent)
    , m_number(std::move(number))
{
    setObjectName(u"copyableWorkOrderTitle"_s);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    rebuild();
}

QString CopyableWorkOrderTitle::text() const
{
    return AppStrings::of(this)(commonTexts::workOrderTitleCasePrefix) + m_number;
}

void CopyableWorkOrderTitle::rebuild()
{
    QLayout* layout = this->layout();
    clearLayoutNow(layout);
    const QString title = text();
    // An empty number is ruled out first, because indexOf finds an empty string at 0 and would
    // lead to a button without text. For "Work Order 1042" and "1042", `at` is 11: the piece
    // before is "Work Order ", and the piece after is empty and gets no label.
    const qsizetype at = m_number.isEmpty() ? -1 : title.indexOf(m_number);
    const auto part = [&](const QString& piece, const QString& name) {
        if (piece.isEmpty())
            return;
        auto* label = new QLabel(piece, this);
        label->setObjectName(name);
        label->setTextFormat(Qt::PlainText);
        layout->addWidget(label);
        static_cast<QHBoxLayout*>(layout)->setAlignment(label, Qt::AlignVCenter);
    };
    if (at < 0) {
        part(title, u"copyableWorkOrderTitleBefore"_s);
    } else {
        part(title.left(at), u"copyableWorkOrderTitleBefore"_s);
        layout->addWidget(new CopyableWorkOrderNumber(m_number, m_number, this));
        part(title.mid(at + m_number.size()), u"copyableWorkOrderTitleAfter"_s);
    }
    // The stretch takes the spare width, so the pieces stay together at the start of the row.
    static_cast<QHBoxLayout*>(layout)->addStretch();
}

void CopyableWorkOrderTitle::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    // Waits for the next turn of the event loop, so that the children are not replaced while this
    // event is still being delivered. With `this` as context the call is dropped if the title is
    // destroyed first.
    if (event->type() == QEvent::LanguageChange)
        QTimer::singleShot(0, this, [this] { rebuild(); });
}

} // namespace quorvane
