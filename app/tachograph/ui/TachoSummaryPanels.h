#pragma once

// The day and period summary panels of a saved import's day view.

// moc cannot expand the enumeration macros.
#ifndef Q_MOC_RUN
#include "domain/catalogue/TachographRecords.h"
#include "tachograph/import/TachoDayRange.h"
#endif

#include <QColor>
#include <QList>
#include <QString>
#include <QWidget>

#include <optional>

namespace quorvane {

// One figure of a summary panel; what it leaves open comes from its activity type.
struct SummaryMetric {
    TachoActivityType type = TachoActivityType::driving;
    qint64 minutes = 0;
    std::optional<QString> label;
    std::optional<QString> valueText;
    std::optional<char16_t> icon;
    std::optional<QColor> color;
    bool overLimit = false;
};
QWidget* makeSummaryMetricTile(const SummaryMetric& metric, QWidget* parent);
// A bordered panel with an icon, a title, an optional subtitle and its tiles; `key` is its object name.
QWidget* makeTachoSummaryPanel(const QString& key, const QString& title, const QString& subtitle, char16_t icon,
                               const QList<QWidget*>& children, QWidget* parent);
// The selected day's figures; driving over 10 h carries the limit badge.
QWidget* makeDailySummaryPanel(const std::optional<TachoDailyRecord>& record, QWidget* parent);
// A period's figures; `emptyMessage` shows while the period holds nothing.
QWidget* makePeriodSummaryPanel(const TachoActivityTotals& totals, const std::optional<TachoDayRange>& range,
                                const QString& title, const std::optional<QString>& emptyMessage, char16_t icon,
                                QWidget* parent);
// The two panels side by side (day first) at 1200 px and wider, else the period above the day.
class SummaryPanels : public QWidget {
    Q_OBJECT
public:
    SummaryPanels(std::optional<TachoDailyRecord> record, TachoActivityTotals totals, std::optional<TachoDayRange> range,
                  QWidget* parent = nullptr);
    bool sideBySide() const { return m_sideBySide; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void arrange(bool sideBySide);
    QWidget* m_daily;
    QWidget* m_period;
    bool m_sideBySide = false;
    bool m_arranged = false;
};

} // namespace quorvane
