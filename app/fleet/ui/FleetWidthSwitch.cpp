/*
 * Holds one child page at a time and swaps it when a resize carries the widget across the compact
 * breakpoint, starting from the wide form before any resize has arrived.
 */
#include "fleet/ui/FleetWidthSwitch.h"

#include "core/ui/NavigationModel.h"
#include "core/ui/ThemeAccess.h"

#include <QResizeEvent>
#include <QVBoxLayout>

namespace quorvane {

FleetWidthSwitch::FleetWidthSwitch(const QString& objectName, Make make, QWidget* parent) : QWidget(parent), m_make(std::move(make))
{
    setObjectName(objectName);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    place(false);
}

void FleetWidthSwitch::place(bool compact)
{
    // A resize on the same side of the breakpoint keeps the page and whatever the user entered in
    // it.
    if (m_current && compact == m_compact)
        return;
    if (m_current) {
        // Hidden at once because deleteLater leaves it alive until the event loop runs again.
        m_current->hide();
        m_current->deleteLater();
    }
    m_compact = compact;
    m_current = m_make(compact, this);
    layout()->addWidget(m_current);
    refreshFromScope(m_current);
}

void FleetWidthSwitch::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    place(event->size().width() < navigationMetrics::compactBreakpoint);
}

} // namespace quorvane
