#pragma once

#include "core/shell/NavigationEntries.h"
#include "core/shell/PageContext.h"

#include <QObject>
#include <QSet>
#include <QString>

#include <functional>
#include <optional>

class QWidget;

namespace quorvane {

// The app-wide state the navigation pieces share: whether the side navigation is expanded (every
// start begins expanded, nothing is stored), whether a user is signed in with which profile name,
// whether the Advances entries are offered, the version label, and the entries the areas' modules
// add.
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

    // Builds the signed-in user's avatar of `size` px for the side navigation's header; the
    // composition root sets it while an account is open (the view reads that account) and clears
    // it when the account ends. None: the header shows a plain person icon.
    using AvatarView = std::function<QWidget*(int size, QWidget* parent)>;
    const AvatarView& avatarView() const { return m_avatarView; }
    void setAvatarView(AvatarView view);
    // Counts the avatar views set, so a header replaces its avatar only when the view changed.
    quint64 avatarGeneration() const { return m_avatarGeneration; }

    // Set by the start-up from the modules before any navigation is shown.
    const NavigationEntries& entries() const { return m_entries; }
    void setEntries(NavigationEntries entries) { m_entries = std::move(entries); }

    // Whether a destination shows: one with a rule only while the root has found the rule open
    // for the signed-in account.
    bool isShown(const NavigationDestination& destination) const;
    void setRuleOpen(const Provider<bool>* rule, bool open);

    // Whether a location has a built screen (the root asks its page registry); without a test
    // every location counts. Entries without a screen are shown disabled.
    using Availability = std::function<bool(const QString& location)>;
    void setAvailability(Availability availability);
    bool isAvailable(const QString& location) const { return !m_availability || m_availability(location); }
    const Availability& availability() const { return m_availability; }

    // The context the modules' side-navigation widgets are made with; the composition root sets
    // it while it lives. None: the side navigation shows no such widgets.
    using ContextSource = std::function<PageContext()>;
    void setContextSource(ContextSource source) { m_contextSource = std::move(source); }
    const ContextSource& contextSource() const { return m_contextSource; }

    // None while it loads; an empty text when it could not be read.
    const std::optional<QString>& versionLabel() const { return m_versionLabel; }
    void setVersionLabel(std::optional<QString> label);

signals:
    void changed();

private:
    bool m_sidebarExpanded = true;
    bool m_signedIn = false;
    std::optional<QString> m_profileName;
    AvatarView m_avatarView;
    quint64 m_avatarGeneration = 0;
    QSet<const Provider<bool>*> m_openRules;
    Availability m_availability;
    std::optional<QString> m_versionLabel;
    NavigationEntries m_entries;
    ContextSource m_contextSource;
};

} // namespace quorvane
