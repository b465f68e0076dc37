#pragma once

// The editor's arrival notifications: GPS arrival geofences and predictive-ETA late alerts with
// their stop kinds and channels, the recipients of their e-mails, and the one-line summary. The
// panel edits only the editor's two settings; whether the truck has an active GPS link and whether
// Gmail is connected come from their owners through the sources (none by default).

#ifndef Q_MOC_RUN
#include "domain/ui/RecipientsEditor.h"
#include "work_orders/views/ArrivalNotifications.h"
#endif

#include <QLabel>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>

class QLineEdit;
class QPushButton;
class QVBoxLayout;

namespace quorvane {

class ProviderContainer;
class ProviderSubscription;

struct ArrivalPanelSources {
    // Fills the link and Gmail fields of the context for the picked truck; the default finds no
    // link and no Gmail connection.
    std::function<void(ArrivalPanelContext& context, const QString& truckId)> fill =
        [](ArrivalPanelContext&, const QString&) {};
};

class ArrivalNotificationsPanel : public QWidget {
public:
    ArrivalNotificationsPanel(ProviderContainer& account, ArrivalPanelSources sources = {}, QWidget* parent = nullptr);
    ~ArrivalNotificationsPanel() override;

    // The sources have news (a link or the Gmail connection arrived).
    void refresh();
    ArrivalPanelContext context() const;

protected:
    void changeEvent(QEvent* event) override;

private:
    void rebuild();

    ProviderContainer& m_account;
    ArrivalPanelSources m_sources;
    std::vector<std::unique_ptr<ProviderSubscription>> m_subscriptions;
    QVBoxLayout* m_layout = nullptr;
    QPointer<QWidget> m_content;
    bool m_rebuildQueued = false;
};

class ArrivalNotificationsSummary : public QLabel {
public:
    explicit ArrivalNotificationsSummary(ProviderContainer& account, QWidget* parent = nullptr);
    ~ArrivalNotificationsSummary() override;

protected:
    void changeEvent(QEvent* event) override;

private:
    void refresh();
    ProviderContainer& m_account;
    std::vector<std::unique_ptr<ProviderSubscription>> m_subscriptions;
};

} // namespace quorvane
