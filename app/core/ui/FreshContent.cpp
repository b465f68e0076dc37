/*
 * Replaces a widget's content without a bare frame in between: the old widget stays up while the
 * fresh one is filled, and the swap happens in the destructor. The two free functions do on this
 * turn the showing and resizing that Qt would leave to posted events.
 */
#include "core/ui/FreshContent.h"

#include <QCoreApplication>
#include <QEvent>
#include <QLayout>
#include <QScrollArea>
#include <QVBoxLayout>

namespace quorvane {

void showInLayoutNow(const QList<QWidget*>& widgets)
{
    for (QWidget* widget : widgets)
        if (!widget->isHidden() || !widget->testAttribute(Qt::WA_WState_ExplicitShowHide))
            widget->show();
}

void fitInScrollAreaNow(QWidget* widget)
{
    for (QWidget* content = widget; content; content = content->parentWidget()) {
        QWidget* viewport = content->parentWidget();
        auto* area = viewport ? qobject_cast<QScrollArea*>(viewport->parentWidget()) : nullptr;
        if (!area || area->widget() != content)
            continue;
        // The layout is brought up to date first, so that the scroll area reads the new size and
        // not the old one.
        if (QLayout* layout = content->layout())
            layout->activate();
        // What the content's layout posts to the scroll area when it changes, handled now.
        QEvent request(QEvent::LayoutRequest);
        QCoreApplication::sendEvent(area, &request);
        return;
    }
}

FreshContent::FreshContent(QLayout* holderLayout, QPointer<QWidget>& content, QWidget* holder, const QString& name)
    : m_holderLayout(holderLayout), m_old(content)
{
    // m_old has already copied the pointer, so repointing `content` here does not lose the old
    // widget.
    content = m_content = new QWidget(holder);
    if (!name.isEmpty())
        m_content->setObjectName(name);
    m_column = new QVBoxLayout(m_content);
    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(8);
}

FreshContent::~FreshContent()
{
    // The old widget goes before the new one is added, so the holder is never laid out with both;
    // if it is already gone, m_old is null and the delete does nothing.
    delete m_old;
    m_holderLayout->addWidget(m_content);
    showInLayoutNow({m_content});
}

} // namespace quorvane
