#pragma once

// The operations preferences' own rows: which dates a work order's attachments carry, and the
// traffic-ban alert chips.

#include "core/runtime/TextPair.h"

#include <QWidget>
#include <memory>
#include <vector>

namespace quorvane {

class ProviderContainer;
class ProviderSubscription;

// The company-wide attachment-dates switch: only the owner changes it, never while a save runs;
// it follows the company settings live and offers a retry when they cannot be read.
class AttachmentDatesRow : public QWidget {
    Q_OBJECT
public:
    AttachmentDatesRow(ProviderContainer& account, QWidget* parent = nullptr);
    ~AttachmentDatesRow() override;

private:
    void rebuild();
    ProviderContainer& m_account;
    std::vector<std::unique_ptr<ProviderSubscription>> m_subscriptions;
    QWidget* m_body = nullptr;
};

// One chip per country ("Germany alerts", "Известия за Germany"), selected while the country's
// traffic bans raise alerts. A chip follows the stored set: it moves once the change is stored,
// and a change that could not be saved leaves it where it was, with a message.
class TrafficBanAlertChips : public QWidget {
    Q_OBJECT
public:
    TrafficBanAlertChips(ProviderContainer& account, QWidget* parent = nullptr);
    ~TrafficBanAlertChips() override;

private:
    void bind();
    void refresh();
    ProviderContainer& m_account;
    std::unique_ptr<ProviderSubscription> m_subscription;
    QMetaObject::Connection m_changed;
};

} // namespace quorvane
