#pragma once

// The settings overview: one card per section with a live summary, the search button and, in
// the compact form, the groups, Sign Out and the version.

#ifndef Q_MOC_RUN
#include "settings/api/SettingsSections.h"
#endif

#include <QLabel>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>
#include <vector>

class QGridLayout;

namespace quorvane {

class ProviderContainer;

class SettingsHub : public QWidget {
    Q_OBJECT
public:
    SettingsHub(QList<SettingsDestination> destinations, bool compact, QWidget* parent = nullptr);

    // A section's summary line; none or empty: no line.
    std::function<QString(SettingsSection)> summary;

    // Lays the cards out; with an account, their summaries follow its profile and bank accounts
    // while both this hub and `owner`, whose code `summary` runs, exist.
    void build(ProviderContainer* account, QObject* owner);

signals:
    void sectionRequested(SettingsSection section);
    void searchRequested();
    // The compact form's Sign Out.
    void signOutRequested();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void refreshSummaries();
    void stopFollowing();
    // Two cards a row from 720 px of width on, else one.
    void arrangeCards();

    QList<SettingsDestination> m_destinations;
    bool m_compact;
    std::vector<std::pair<SettingsSection, QPointer<QLabel>>> m_summaries;
    std::vector<QMetaObject::Connection> m_follows;
    QPointer<QGridLayout> m_grid;
    QList<QPointer<QWidget>> m_cards;
    int m_columns = 0;
};

} // namespace quorvane
