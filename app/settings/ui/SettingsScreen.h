#pragma once

// The settings screen ("/settings" and "/settings/<segment>?anchor=…"): the sections of the
// signed-in user, wide with a sidebar or compact with one page per section, the hub, the search
// over sections and rows, and sign-out.

#include "core/shell/PageContext.h"
#include "settings/api/SettingsSections.h"

#include <QPointer>
#include <QPropertyAnimation>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include <qcoro/qcorotask.h>

namespace quorvane {

class ProviderSubscription;

class SettingsScreen : public QWidget {
public:
    static constexpr int kWideBreakpoint = 600;

    SettingsScreen(PageContext context, SettingsSection section, std::optional<QString> anchor = std::nullopt,
        std::optional<QString> entityType = std::nullopt, std::optional<QString> entityId = std::nullopt,
        QWidget* parent = nullptr);
    ~SettingsScreen() override;

    // The section shown: the asked one when this user may see it, else the overview.
    SettingsSection currentSection() const { return m_current; }
    QList<SettingsDestination> destinations() const;

    void navigateTo(SettingsSection section, bool pushFromOverview, std::optional<QString> anchor = std::nullopt);
    QCoro::Task<void> openSearch();
    QCoro::Task<void> signOut();
    // "Unsaved Changes": true only when the user chose to discard them.
    QCoro::Task<bool> confirmDiscardChanges();
    bool hasUnsavedChanges() const { return m_hasUnsavedChanges; }
    // Puts the error reporter's recent events on the clipboard and says so.
    void copySupportDiagnostics();
    // Scrolls the group of `anchor` into view, animated (no effect for an anchor no group carries).
    bool scrollToAnchor(const QString& anchor);
    // The running or last anchor scroll, none before the first.
    QPropertyAnimation* anchorScroll() const { return m_anchorScroll; }

protected:
    void changeEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void rebuild();
    QList<SettingsSection> visibleSections() const;
    QWidget* buildWide();
    QWidget* buildCompact();
    QWidget* buildSidebar();
    QWidget* buildContent(bool compact);
    QWidget* buildSectionBody(bool compact);
    QWidget* buildGeneralSection();
    QWidget* buildPlaceholderSection();

    PageContext m_context;
    SettingsSection m_asked;
    SettingsSection m_current = SettingsSection::overview;
    std::optional<QString> m_anchor;
    std::optional<QString> m_entityType;
    std::optional<QString> m_entityId;
    bool m_wide = true;
    bool m_building = false;
    bool m_hasUnsavedChanges = false;
    QList<SettingsSection> m_shownSections;
    QPointer<QWidget> m_body;
    QPointer<QPropertyAnimation> m_anchorScroll;
    std::vector<std::unique_ptr<ProviderSubscription>> m_subscriptions;
};

// The full-screen search over the index; the chosen entry, or none.
QCoro::Task<std::optional<SettingsSearchEntry>> showSettingsSearch(QWidget* context, QList<SettingsSearchEntry> entries);

} // namespace quorvane
