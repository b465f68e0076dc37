#pragma once

// moc cannot expand the enumeration macros.
#ifndef Q_MOC_RUN
#include "core/enums/StartupEnums.h"
#endif
#include "core/shell/ComponentTexts.h"
#include "core/shell/PageContext.h"
#include "core/shell/PageRegistry.h"
#include "root/AppResumeTracker.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace quorvane {

class AppServices;
class ConnectionBanner;
class MessageHost;
class UpdateBannerHost;
class ProviderSubscription;
class SystemOpener;
struct BootstrapResult;
struct ConnectionSnapshot;
struct RouteResolution;

// The top of the visible application once the start-up succeeded: the routed page inside the
// update banner host, with the connection banner above it and the app-wide message host; the
// theme and language of the preferences on the whole window; and app-wide state kept in step with
// the signed-in user.
class AppRoot : public QWidget {
    Q_OBJECT
public:
    AppRoot(AppServices& services, std::unique_ptr<BootstrapResult> result, QWidget* parent = nullptr);
    ~AppRoot() override;

    BootstrapResult& result() const { return *m_result; }
    PageRegistry& pages() { return m_pages; }
    QWidget* currentPage() const { return m_page; }

    // Runs when the signed-in user changes (and on every change during a recovery), before the
    // router re-runs its redirects: the account's container is replaced there, and caches of the
    // previous account outside the container are dropped.
    void addAccountResetHook(std::function<void()> hook) { m_resetHooks.push_back(std::move(hook)); }
    int accountResets() const { return m_accountResets; }
    int reconnectRefreshes() const { return m_reconnectRefreshes; }

    // Called with the application's lifecycle; a return from the background re-checks the
    // connection and the release feed.
    void onLifecycleChange(AppResumeTracker::Lifecycle state);

    // Re-applies the theme mode and the language of the preferences to the window.
    void applyPreferences();

signals:
    // The areas left for later could not be loaded or registered (`reason`: what failed); the
    // application cannot go on with this root.
    void startFailed(const QString& reason);

private:
    void installPages();
    // Registers the areas the start-up left for later, if it has not yet, and installs their
    // pages; false (and startFailed) when that failed.
    bool ensureAreas();
    void onNavigated(const RouteResolution& resolution);
    // Brings the shown pages in line with the navigations noted since the last call.
    void showPendingNavigation();
    // What the page of one navigation is built with.
    PageContext pageContext();
    QWidget* buildPage(const RouteResolution& resolution);
    void showOnTop();
    void onAuthChanged();
    void resetAccountState();
    void followAccount();
    // Builds the top page again once the account it waited for has opened.
    void rebuildPageThatWaitedForAccount();
    void onConnectionChanged(const ConnectionSnapshot& snapshot);
    void updateNavigationAccount();
    void updateShownEntries();
    void retirePages();
    // Keeps `page`, whose deletion is deferred, to end it with the root when that comes first.
    void keepRetired(QWidget* page);

    AppServices& m_services;
    std::unique_ptr<BootstrapResult> m_result;
    // Qt's own texts and formats (dialog buttons, date pickers, numbers) in the window's language.
    ComponentTexts m_componentTexts;
    PageRegistry m_pages;
    // What the screens hand to the operating system (maps, links, documents), and where they
    // choose files.
    std::unique_ptr<SystemOpener> m_opener;
    AttachmentChooser m_chooser;
    QWidget* m_pageArea;
    // The router's pages, bottom first; the covered ones are kept alive, hidden.
    struct StackedPage {
        QWidget* widget;
        QString key;
    };
    std::vector<StackedPage> m_pageStack;
    // Pages taken off the stack whose deferred deletion has not run yet.
    std::vector<QPointer<QWidget>> m_retiredPages;
    QWidget* m_page = nullptr; // the top of the stack
    QString m_pageKey;
    // The router's navigations not shown yet, reduced to what they do to the shown stack: all of
    // it replaced, or some pages taken off the top, then the pages put on it, bottom first.
    struct PendingNavigation {
        bool replaceAll = false;
        int pops = 0;
        std::vector<RouteResolution> pushes;
    };
    PendingNavigation m_pending;
    bool m_navigationQueued = false;
    // The top page is the not-found placeholder of an account page asked for before the account
    // had opened (right after sign-in).
    bool m_pageWaitsForAccount = false;
    ConnectionBanner* m_banner;
    UpdateBannerHost* m_updateHost;
    QPointer<MessageHost> m_messages;
    AppResumeTracker m_resumeTracker;
    std::optional<QString> m_lastSeenUserId;
    bool m_firstAuthEvent = true;
    std::vector<std::function<void()>> m_resetHooks;
    std::unique_ptr<ProviderSubscription> m_profileSubscription;
    std::vector<std::unique_ptr<ProviderSubscription>> m_ruleSubscriptions;
    std::unique_ptr<ProviderSubscription> m_companySubscription;
    // The company the open pages were built for.
    std::optional<QString> m_pagesCompany;
    // The modules' feeds of the open account (a removed member goes back to onboarding).
    std::vector<std::unique_ptr<QObject>> m_accountFeeds;
    int m_accountResets = 0;
    int m_reconnectRefreshes = 0;
    AppConnectionStatus m_lastConnectionStatus = AppConnectionStatus::connected;
};

} // namespace quorvane
