/*
 * Announces a notification either as a banner in the app's message host or as a desktop
 * notification, each with an action that opens it. A banner carries its action along, while a
 * desktop notification's action is kept here under its id. A click comes back from the desktop
 * runtime with that id, through the handler registered on construction, and takes the action out.
 * The map of actions and the list of their order must hold the same ids.
 */
#include "messaging/ui/NotificationBanner.h"

#include "core/format/RichText.h"
#include "core/runtime/BackgroundTask.h"
#include "core/shell/CommonTexts.h"
#include "core/shell/DesktopRuntime.h"
#include "core/ui/MessageHost.h"

#include <QPointer>

namespace quorvane {

AppNotificationAnnouncer::AppNotificationAnnouncer(DesktopRuntime* desktop, std::function<Language()> language,
                                                   QObject* parent)
    : QObject(parent), m_desktop(desktop), m_language(std::move(language))
{
    if (m_desktop) {
        // The pointer turns null when the announcer is destroyed, so a click arriving later does
        // nothing.
        QPointer<AppNotificationAnnouncer> self(this);
        m_desktop->setNotificationActivation(this, [self](const QString& id) {
            if (self)
                self->activated(id);
        });
    }
}

AppNotificationAnnouncer::~AppNotificationAnnouncer()
{
    // The next account's announcer may have taken the clicks already.
    if (m_desktop)
        m_desktop->clearNotificationActivation(this);
}

void AppNotificationAnnouncer::showBanner(const QString& title, const QString& body, std::function<void()> open)
{
    MessageHost* host = MessageHost::appHost();
    if (!host)
        return;
    // Each banner replaces the one before it.
    if (!m_bannerText.isEmpty() && host->currentText() == m_bannerText)
        host->dismissCurrent();
    // The title and body are the item's plain text, escaped into the banner's two lines.
    RichText text = RichText::fromHtml(QStringLiteral("<b>%1</b>")).arg(title);
    if (!body.isEmpty())
        text = text + RichText::fromHtml(QStringLiteral("<br>")) + RichText::escaped(body);
    // Kept to recognise this banner later: the next one dismisses the host's current message only
    // if its text matches, so another sender's message stays.
    m_bannerText = text.html();
    MessageExtras extras;
    extras.actionText = commonTexts::open.pick(m_language());
    extras.action = std::move(open);
    host->showMessage(text, MessageHost::Tone::floating, kBannerTime, std::move(extras));
}

void AppNotificationAnnouncer::showDesktop(const QString& id, const QString& title, const QString& body,
                                           std::function<void()> open)
{
    if (!m_desktop || id.isEmpty())
        return;
    // An id shown again gets the new action but keeps its old place in the order, so it counts
    // once towards the limit and is not renewed.
    if (!m_openable.contains(id))
        m_openableOrder.push_back(id);
    m_openable.insert(id, std::move(open));
    while (int(m_openableOrder.size()) > kOpenable) {
        m_openable.remove(m_openableOrder.front());
        m_openableOrder.pop_front();
    }
    // Copied into locals so that the task's callable does not reach through this object.
    DesktopRuntime* desktop = m_desktop;
    const QString label = commonTexts::open.pick(m_language());
    startOwnedTask(this, QStringLiteral("desktopNotification"), [desktop, id, title, body, label] {
        return desktop->showDesktopNotification(id, title, body, label);
    });
}

void AppNotificationAnnouncer::activated(const QString& id)
{
    // Opens once: the first click takes the action.
    const auto found = m_openable.find(id);
    if (found == m_openable.end())
        return;
    // Taken out and erased before the call, so nothing here touches a member after open(),
    // whatever it does to the announcer.
    const std::function<void()> open = std::move(found.value());
    m_openable.erase(found);
    std::erase(m_openableOrder, id);
    if (open)
        open();
}

} // namespace quorvane
