#pragma once

// The application's announcements of new notifications: the banner in the window's message host
// (5 s, with "Open") and the desktop notification through the host's desktop runtime, whose first
// click opens the item; later clicks on it do nothing.

#include "core/runtime/TextPair.h"
#include "messaging/NotificationAnnouncements.h"

#include <QHash>
#include <QObject>
#include <QString>

#include <chrono>
#include <deque>
#include <functional>

namespace quorvane {

class DesktopRuntime;

class AppNotificationAnnouncer final : public QObject, public NotificationAnnouncer {
    Q_OBJECT
public:
    static constexpr std::chrono::seconds kBannerTime{5};
    // Desktop notifications kept openable; the oldest beyond it no longer opens.
    static constexpr int kOpenable = 200;

    AppNotificationAnnouncer(DesktopRuntime* desktop, std::function<Language()> language, QObject* parent = nullptr);
    ~AppNotificationAnnouncer() override;

    void showBanner(const QString& title, const QString& body, std::function<void()> open) override;
    void showDesktop(const QString& id, const QString& title, const QString& body, std::function<void()> open) override;

private:
    void activated(const QString& id);

    DesktopRuntime* m_desktop;
    std::function<Language()> m_language;
    QString m_bannerText;
    QHash<QString, std::function<void()>> m_openable;
    std::deque<QString> m_openableOrder;
};

} // namespace quorvane
