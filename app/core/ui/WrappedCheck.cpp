#include "core/ui/WrappedCheck.h"

#include <QCheckBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>

namespace quorvane {

WrappedCheck::WrappedCheck(QCheckBox* box, const QString& text, QWidget* parent)
    : QWidget(parent), m_box(box), m_label(new QLabel(text, this))
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(6);
    box->setParent(this);
    box->setAccessibleName(text);
    row->addWidget(box, 0, Qt::AlignTop);
    m_label->setObjectName(box->objectName() + QStringLiteral("Text"));
    // The words are the application's or a user's: never markup.
    m_label->setTextFormat(Qt::PlainText);
    m_label->setWordWrap(true);
    m_label->setEnabled(box->isEnabled());
    row->addWidget(m_label, 1);
    box->installEventFilter(this);
}

void WrappedCheck::mouseReleaseEvent(QMouseEvent* event)
{
    QWidget::mouseReleaseEvent(event);
    const QPoint at = event->position().toPoint();
    // click() does nothing on a disabled box, and tells what a click on the box tells.
    if (event->button() == Qt::LeftButton && rect().contains(at) && !m_box->geometry().contains(at))
        m_box->click();
}

bool WrappedCheck::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_box && event->type() == QEvent::EnabledChange)
        m_label->setEnabled(m_box->isEnabled());
    return QWidget::eventFilter(watched, event);
}

} // namespace quorvane
