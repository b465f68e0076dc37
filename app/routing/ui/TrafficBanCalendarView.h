#pragma once

// The scrolling traffic-ban calendar: its status line and a block per day.

#ifndef Q_MOC_RUN
#include "routing/traffic_bans/TrafficBanCalendar.h"
#endif

#include <QFrame>
#include <QString>
#include <QUrl>

#include <optional>

class QScrollArea;

namespace quorvane {

class TrafficBanCalendarView : public QFrame {
    Q_OBJECT
public:
    TrafficBanCalendarView(const TrafficBanCalendar& calendar, const QString& updatedText,
        const std::optional<QString>& cachedLabel, QWidget* parent = nullptr);

signals:
    void openLink(const QUrl& link);

private:
    QScrollArea* m_scroll;
};

} // namespace quorvane
