#pragma once

// One day of the traffic-ban calendar: its block of country cards, laid out in as many columns as
// fit. Texts from the calendar are plain text.

#ifndef Q_MOC_RUN
#include "routing/traffic_bans/TrafficBanCalendar.h"
#endif

#include <QFrame>
#include <QList>
#include <QUrl>
#include <QWidget>

#include <optional>

namespace quorvane {

class TrafficBanCountryCard : public QFrame {
    Q_OBJECT
public:
    explicit TrafficBanCountryCard(const TrafficBanCountry& country, QWidget* parent = nullptr);
    bool isTappable() const { return m_link.has_value(); }

signals:
    void openLink(const QUrl& link);

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    std::optional<QUrl> m_link;
};

class TrafficBanDayBlock : public QWidget {
    Q_OBJECT
public:
    explicit TrafficBanDayBlock(const TrafficBanRestriction& day, QWidget* parent = nullptr);
    int columns() const { return m_columns; }

signals:
    void openLink(const QUrl& link);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void placeCards();
    QWidget* m_grid;
    QList<TrafficBanCountryCard*> m_cards;
    int m_columns = 0;
};

} // namespace quorvane
