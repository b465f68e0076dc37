/*
 * Keeps one editor filling the page and swaps its class by width: at 599 px the narrow one, at 600
 * px the wide one. The constructor builds no editor; the first resizeEvent does, so a null
 * m_editor means that no layout has been chosen yet.
 */
#include "gps/geofences/ui/PolygonGeofencePage.h"

#include "gps/geofences/ui/PolygonGeofenceEditor.h"

#include <QLayout>
#include <QResizeEvent>
#include <QVBoxLayout>

namespace quorvane {

using namespace Qt::Literals::StringLiterals;

PolygonGeofencePage::PolygonGeofencePage(ProviderContainer& account, QString geofenceId, std::function<void()> goBack,
    QWidget* parent)
    : QWidget(parent), m_account(account), m_id(std::move(geofenceId)), m_goBack(std::move(goBack))
{
    setObjectName(u"polygon-geofence-page"_s);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
}

void PolygonGeofencePage::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    const bool narrow = width() < kNarrowBelow;
    if (m_editor && narrow == m_narrow)
        return;
    // The other layout starts from the stored geofence: unsaved vertices stay with the one that goes.
    if (m_editor) {
        // Hidden at once, it takes no room in the layout beside its successor; deleteLater() keeps
        // it alive until control is back in the event loop.
        m_editor->hide();
        m_editor->deleteLater();
    }
    m_narrow = narrow;
    m_editor = narrow ? new MobilePolygonGeofenceEditor(m_account, m_id, m_goBack, this)
                      : new PolygonGeofenceEditor(m_account, m_id, m_goBack, this);
    layout()->addWidget(m_editor);
}

} // namespace quorvane
