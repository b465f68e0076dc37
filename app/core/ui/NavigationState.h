#pragma once

#include <QObject>
#include <QString>

#include <optional>

namespace quorvane {

// The app-wide state the navigation pieces share: whether the side navigation is expanded (every
// start begins expanded, nothing is stored), whether a user is signed in with which profile name,
// whether the Advances entries are offered, and the version label.
class NavigationState : public QObject {
    Q_OBJECT
public:
    explicit NavigationState(QObject* parent = nullptr) : QObject(parent) {}

    bool sidebarExpanded() const { return m_sidebarExpanded; }
    void setSidebarExpanded(bool expanded);
    void toggleSidebar() { setSidebarExpanded(!m_sidebarExpanded); }

    bool signedIn() const { return m_signedIn; }
    // None: the profile has no name (yet).
    const std::optional<QString>& profileName() const { return m_profileName; }
    void setAccount(bool signedIn, std::optional<QString> profileName);

    bool advancesVisible() const { return m_advancesVisible; }
    void setAdvancesVisible(bool visible);

    // None while it loads; an empty text when it could not be read.
    const std::optional<QString>& versionLabel() const { return m_versionLabel; }
    void setVersionLabel(std::optional<QString> label);

signals:
    void changed();

private:
    bool m_sidebarExpanded = true;
    bool m_signedIn = false;
    std::optional<QString> m_profileName;
    bool m_advancesVisible = false;
    std::optional<QString> m_versionLabel;
};

} // namespace quorvane
