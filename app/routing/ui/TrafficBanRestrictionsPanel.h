#pragma once

// The collapsible card of the published traffic-ban calendar. It asks its loader once when it
// starts expanded and keeps that request: collapsing and expanding again do not ask again, Retry
// does.

#ifndef Q_MOC_RUN
#include "routing/traffic_bans/TrafficBanCalendar.h"
#endif

#include <QDate>
#include <QFrame>
#include <QUrl>

#include <functional>
#include <optional>

#include <qcoro/qcorotask.h>

class QVBoxLayout;
class QVariantAnimation;

namespace quorvane {

class TrafficBanPanelHeader;

class TrafficBanRestrictionsPanel : public QFrame {
    Q_OBJECT
public:
    using Loader = std::function<QCoro::Task<TrafficBanCalendar>()>;
    // `today` decides whether the calendar is stale; `openLink` gets none for the source's site.
    TrafficBanRestrictionsPanel(Loader loader, std::function<QDate()> today,
        std::function<void(std::optional<QUrl>)> openLink, QWidget* parent = nullptr);
    ~TrafficBanRestrictionsPanel() override;

    bool isExpanded() const { return m_expanded; }
    void setExpanded(bool expanded);
    void retry();
    int loadCount() const { return m_loads; }

protected:
    void changeEvent(QEvent* event) override;

private:
    enum class Stage { none, loading, ready, failed };
    void request();
    void showBody();
    void applyOutline();
    QCoro::Task<void> await(QCoro::Task<TrafficBanCalendar> task, int generation);

    Loader m_loader;
    std::function<QDate()> m_today;
    std::function<void(std::optional<QUrl>)> m_openLink;
    bool m_expanded = true;
    int m_loads = 0;
    int m_generation = 0;
    Stage m_stage = Stage::none;
    std::optional<TrafficBanCalendar> m_calendar;
    QString m_error;
    TrafficBanPanelHeader* m_header = nullptr;
    QWidget* m_bodyHost = nullptr;
    QVBoxLayout* m_bodyLayout = nullptr;
    QVariantAnimation* m_animation = nullptr;
    bool m_restyling = false; // setting the outline raises a palette change of its own
};

} // namespace quorvane
