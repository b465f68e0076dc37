#pragma once

// The narrow GPS dashboard's pieces around its map: the bar that switches between the live map,
// the history and the geofences, and the "Directions" button that opens the route planner and,
// once a route is planned, shows its length and duration.

#include "core/runtime/TextPair.h"
// moc cannot expand the enumeration macros.
#ifndef Q_MOC_RUN
#include "domain/catalogue/GpsEnums.h"
#endif

#include <QFrame>
#include <QList>
#include <QPushButton>

#include <optional>
#include <utility>

class QLabel;

namespace quorvane {

class GpsMobileWorkspaceBar : public QFrame {
    Q_OBJECT
public:
    // `current` is the workspace of the screen that shows the bar.
    explicit GpsMobileWorkspaceBar(GpsMobileWorkspace current, QWidget* parent = nullptr);

Q_SIGNALS:
    // Also for the entry already chosen.
    void chosen(GpsMobileWorkspace workspace);

protected:
    void changeEvent(QEvent* event) override;

private:
    void restyle();

    GpsMobileWorkspace m_current = GpsMobileWorkspace::live;
    bool m_restyling = false;
    QList<QPushButton*> m_items;
};

// "123.5 km · 1 h 3 min" of a planned route, in the interface language's number format.
QString gpsDirectionsSummary(qint64 metres, qint64 seconds, Language language);

class GpsDirectionsButton : public QPushButton {
    Q_OBJECT
public:
    explicit GpsDirectionsButton(QWidget* parent = nullptr);

    // The planned route's length (metres) and duration (seconds); none: the title alone.
    void setRoute(std::optional<std::pair<qint64, qint64>> route);
    QSize sizeHint() const override;

protected:
    void changeEvent(QEvent* event) override;

private:
    void restyle();

    std::optional<std::pair<qint64, qint64>> m_route;
    bool m_restyling = false;
    QLabel* m_icon = nullptr;
    QLabel* m_title = nullptr;
    QLabel* m_summary = nullptr;
};

} // namespace quorvane
