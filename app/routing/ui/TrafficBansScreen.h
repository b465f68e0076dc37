#pragma once

// The traffic-ban page: the calendar's restrictions panel, the country filter with the alert
// chips, and the work orders that cross a country on a ban day, grouped by country, day and
// period. The filter and the night-ban switch live while the page is shown.

#include <QString>
#include <QUrl>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include <qcoro/qcorotask.h>

class QCheckBox;
class QComboBox;
class QScrollArea;
class QToolButton;
class QVBoxLayout;

namespace quorvane {

class ProviderContainer;
class ProviderSubscription;
class SystemOpener;
class RefreshablePage;
class TrafficBanRestrictionsPanel;

class TrafficBansScreen : public QWidget {
    Q_OBJECT
public:
    struct Dependencies {
        ProviderContainer* account = nullptr;
        SystemOpener* opener = nullptr;
    };
    explicit TrafficBansScreen(Dependencies deps, QWidget* parent = nullptr);
    ~TrafficBansScreen() override;

    std::optional<QString> selectedCountry() const { return m_selectedCountry; }
    bool showsRoutineNightBans() const { return m_showNight; }
    bool isNarrow() const;
    // Invalidates the calendar, the work orders and the warnings, and ends once the warnings are
    // worked out again (with their failure, when that is how they end). The pull down and the
    // narrow page's button run it with the page's refresh indicator.
    QCoro::Task<void> refresh();
    bool isRefreshing() const;

signals:
    // A warning's work order was tapped: its editor replaces the current location.
    void navigationRequested(const QString& location);

protected:
    void changeEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void rebuildFilter();
    void rebuildWarnings();
    void openLink(std::optional<QUrl> link);
    void applyWidth();

    Dependencies m_deps;
    std::optional<QString> m_selectedCountry;
    bool m_showNight = false;
    QWidget* m_titleBar = nullptr;
    QToolButton* m_refresh = nullptr;
    RefreshablePage* m_refreshable = nullptr;
    QWidget* m_bottomSpace = nullptr;
    TrafficBanRestrictionsPanel* m_panel = nullptr;
    QWidget* m_filterHost = nullptr;
    QWidget* m_warningsHost = nullptr;
    std::vector<std::unique_ptr<ProviderSubscription>> m_subscriptions;
};

} // namespace quorvane
