#pragma once

// The settings overview: one card per section with a live summary, the search button and, in
// the compact form, the groups, Sign Out and the version.

#include "settings/api/SettingsSections.h"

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
public:
    SettingsHub(QList<SettingsDestination> destinations, bool compact, QWidget* parent = nullptr);

    std::function<QString(SettingsSection)> summary;
    std::function<void(SettingsSection)> openSection;
    std::function<void()> openSearch;
    std::function<void()> signOut;

    // Lays the cards out; with an account, their summaries follow its profile and bank accounts
    // while both this hub and `owner`, whose code the callbacks run, exist.
    void build(ProviderContainer* account, QObject* owner);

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
