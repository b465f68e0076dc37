#pragma once

// The live number of the company's invoices: counted at once, again (coalesced) on every change
// of `invoices` heard on a channel of its own ("invoice-count:" user ":" instance), and 2 s after
// a failure, keeping the last count.

#include <QObject>
#include <QString>

#include <memory>
#include <optional>

namespace quorvane {

class InvoiceRepository;

class InvoiceCountFeed : public QObject {
    Q_OBJECT
public:
    // `userId`: the signed-in user, none for anonymous.
    InvoiceCountFeed(InvoiceRepository& repository, std::optional<QString> userId, QObject* parent = nullptr);
    ~InvoiceCountFeed() override;

    const std::optional<qint64>& count() const;
    const std::optional<QString>& error() const;
    QString channelName() const;
    bool isSubscribed() const;

signals:
    void changed();

private:
    friend struct InvoiceCountFeedRun;
    struct State;
    std::shared_ptr<State> m_state;
};

} // namespace quorvane
