#pragma once

// E-mailing one work order's transport-order PDF to its customer from the user's Gmail account:
// the bilingual mail body, and the send itself with its one progress dialog and one result
// message, over the send controller of the screen that started it.

#include "core/runtime/TextPair.h"
#include "domain/catalogue/CustomerRecords.h"
#include "domain/catalogue/WorkOrderRecords.h"
#include "work_orders/pdf/WorkOrderSendController.h"

#include <QByteArray>

#include <stdexcept>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

#include <qcoro/qcorotask.h>

namespace quorvane {

class Clock;
class DocumentSession;
class ProviderContainer;

// The mail document: greeting, the work order's details and vehicle tables, the closing.
QString buildWorkOrderEmailHtml(const QString& senderName, const QString& recipientName, Language language, const Trip& trip);

// From the lists, the detail view and the board all three are on; right after a save in the
// editor all three are off (the save already asked, stored and rendered).
struct WorkOrderEmailOptions {
    bool refreshFirst = true;
    bool confirmGoods = true;
    bool regeneratePdf = true;
};

// The screen left or the account moved on: the send ends without a word.
class WorkOrderEmailAbandoned : public std::runtime_error {
public:
    WorkOrderEmailAbandoned() : std::runtime_error("Work order e-mail abandoned") {}
};

// What a send reads and calls.
class WorkOrderEmailServices {
public:
    virtual ~WorkOrderEmailServices() = default;
    virtual Language language() const = 0;
    virtual Clock& clock() const = 0;
    virtual QCoro::Task<std::optional<Trip>> reloadTrip(QString id) = 0;
    virtual QCoro::Task<Customer> loadCustomer(QString id) = 0;
    // False: the user went back to assign the goods.
    virtual QCoro::Task<bool> confirmGoods(Trip trip) = 0;
    // The stored PDF; none when the download did not answer with its bytes.
    virtual QCoro::Task<std::optional<QByteArray>> loadPdfBytes(QString reference) = 0;
    // The sending company's name; none when no profile is at hand.
    virtual QCoro::Task<std::optional<QString>> senderName() = 0;
    virtual QCoro::Task<bool> sendWithPdf(std::function<void()> guard, QString htmlBody, QByteArray pdf, QString fileName,
        QString subject, QString recipient) = 0;
    // Throws WorkOrderEmailAbandoned once the screen is gone or the account's document session
    // moved on.
    virtual void guard() = 0;
};

// The account's work orders, customers, stored documents, company profile and Gmail connection.
// `mounted` false ends the send quietly. It asks nothing about the goods: a screen that asks
// overrides confirmGoods.
class AccountWorkOrderEmailServices : public WorkOrderEmailServices {
public:
    AccountWorkOrderEmailServices(ProviderContainer& account, Language language, std::function<bool()> mounted);

    Language language() const override { return m_language; }
    Clock& clock() const override;
    QCoro::Task<std::optional<Trip>> reloadTrip(QString id) override;
    QCoro::Task<Customer> loadCustomer(QString id) override;
    QCoro::Task<bool> confirmGoods(Trip trip) override;
    QCoro::Task<std::optional<QByteArray>> loadPdfBytes(QString reference) override;
    QCoro::Task<std::optional<QString>> senderName() override;
    QCoro::Task<bool> sendWithPdf(std::function<void()> guard, QString htmlBody, QByteArray pdf, QString fileName, QString subject,
        QString recipient) override;
    void guard() override;

protected:
    ProviderContainer& account() const { return m_account; }

private:
    ProviderContainer& m_account;
    Language m_language;
    std::function<bool()> m_mounted;
    const DocumentSession& m_session;
    std::uint64_t m_generation = 0;
};

inline constexpr TextPair kWorkOrderPdfDownloadTimedOut{"PDF download timed out. You can access it from Attachments.",
    "Времето за изтегляне на PDF изтече. Можете да го отворите от прикачените файлове."};
inline constexpr TextPair kWorkOrderSendFailed{"Failed to send work order. Please check your Gmail connection.",
    "Неуспешно изпращане на заявка. Моля, проверете Gmail връзката."};

// Ends with exactly one message, the progress dialog closed first; fails only on what none of its
// steps expects, which the caller reports. A screen that went away ends it quietly.
QCoro::Task<void> sendWorkOrderEmail(WorkOrderSendController& controller, std::shared_ptr<WorkOrderEmailServices> services, Trip trip,
    WorkOrderEmailOptions options = {});

} // namespace quorvane
