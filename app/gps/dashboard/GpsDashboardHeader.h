#pragma once

// The GPS dashboard's header: the title, the vehicle filter, the view switch (live map, history,
// new geofence), the match review, the accounts (a chip from 1450 px, else an icon with their
// number), Add GPS, the live status with its menu (refresh, pause, resume) and More. It follows
// the live controller; the page's actions and the views it cannot open itself go to the screen.

#ifndef Q_MOC_RUN
#include "core/runtime/Instant.h"
#include "core/runtime/TextPair.h"
#include "domain/catalogue/GpsEnums.h"
#endif

#include <QList>
#include <QSet>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

class QHBoxLayout;
class QLabel;
class QPushButton;
class QToolButton;

namespace quorvane {

class DashboardFiltersButton;
class GpsAccountsChip;
class GpsLiveController;
class ProviderContainer;
struct GpsLiveState;

// How much the header shows, from the window's width: from 2200 px `full` (labelled view switch),
// from 1450 px `compact` (the title and the accounts chip), narrower `minimal`.
DashboardHeaderDensity dashboardHeaderDensityFor(int windowWidth);

// The header's status line: "Live" or "Paused", " · " and the age of the last update.
QString gpsLiveStatusLine(bool live, const std::optional<Instant>& lastUpdated, Instant now, Language language);

class GpsDashboardHeader : public QWidget {
    Q_OBJECT
public:
    // The account's dashboard filters, fleet trucks, live controller and match suggestions.
    explicit GpsDashboardHeader(ProviderContainer& account, QWidget* parent = nullptr);

    // The live picture's status, accounts and waiting matches, read again.
    void refresh();
    // Below 600 px: the More menu's compact entries, and no view switch (the workspace bar has it).
    void setCompact(bool compact);
    // The density from the window's width.
    void applyDensity();
    // "New Geofence" reads checked while the geofence workspace is open.
    void setGeofenceWorkspaceOpen(bool open);

signals:
    // The GPS pages' shared actions: "accounts", "add", "integrations", "import", "review", "logout".
    void pageActionRequested(const QString& action);
    void historyRequested();
    void newGeofenceRequested();

protected:
    void changeEvent(QEvent* event) override;

private:
    void buildSwitches(QHBoxLayout* row);
    void buildAccounts(QHBoxLayout* row);
    void buildStatusMenu(QHBoxLayout* row);
    void buildMoreMenu(QHBoxLayout* row);
    void refreshMoreMenu(const GpsLiveState* live);
    void applyViewSwitchDensity();
    void retranslate();
    // The trucks of the filters sheet: the company's trucks ticked by the filters.
    QWidget* filterTrucksField(const QSet<QString>& selected, std::function<void(QSet<QString>)> onConfirmed);

    ProviderContainer& m_account;
    GpsLiveController* m_controller = nullptr;
    bool m_compact = false;
    DashboardHeaderDensity m_density = DashboardHeaderDensity::minimal;
    QHBoxLayout* m_row = nullptr;
    QLabel* m_title = nullptr;
    QWidget* m_titleGap = nullptr;
    QWidget* m_separator = nullptr;
    DashboardFiltersButton* m_filters = nullptr;
    // "Live Location", "History", "New Geofence".
    QList<QPushButton*> m_viewSwitch;
    QToolButton* m_review = nullptr;
    QWidget* m_accountsChipSlot = nullptr;
    GpsAccountsChip* m_accountsChip = nullptr;
    QToolButton* m_accounts = nullptr;
    QPushButton* m_add = nullptr;
    QToolButton* m_status = nullptr;
    QToolButton* m_more = nullptr;
};

} // namespace quorvane
