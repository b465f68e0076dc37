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

#include <functional>
#include <optional>

#include <qcoro/qcorotask.h>

namespace quorvane {

class Clock;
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

// What a send reads and calls; `workOrderEmailServices` fills it from the account.
struct WorkOrderEmailServices {
    Language language = Language::english;
    Clock* clock = nullptr;
    std::function<QCoro::Task<std::optional<Trip>>(QString id)> reloadTrip;
    std::function<QCoro::Task<Customer>(QString id)> loadCustomer;
    // False: the user went back to assign the goods.
    std::function<QCoro::Task<bool>(Trip)> confirmGoods;
    // The stored PDF; none when the download did not answer with its bytes.
    std::function<QCoro::Task<std::optional<QByteArray>>(QString reference)> loadPdfBytes;
    // The sending company's name; none when no profile is at hand.
    std::function<QCoro::Task<std::optional<QString>>()> senderName;
    std::function<QCoro::Task<bool>(std::function<void()> guard, QString htmlBody, QByteArray pdf, QString fileName,
        QString subject, QString recipient)> sendWithPdf;
    // Throws WorkOrderEmailAbandoned once the screen is gone or the account's document session
    // moved on.
    std::function<void()> guard = [] {};
};

WorkOrderEmailServices workOrderEmailServices(ProviderContainer& account, Language language, std::function<bool()> mounted,
    std::function<QCoro::Task<bool>(Trip)> confirmGoods);

inline constexpr TextPair kSendingWorkOrderEmail{"Downloading PDF and sending email...", "Изтегляне на PDF и изпращане на имейл..."};
inline constexpr TextPair kWorkOrderPdfMissing{"Work order saved but PDF generation failed.",
    "Заявката е запазена, но генерирането на PDF не бе успешно."};
inline constexpr TextPair kWorkOrderPdfDownloadFailed{"Failed to download PDF file", "Неуспешно изтегляне на PDF файла"};
inline constexpr TextPair kWorkOrderPdfDownloadTimedOut{"PDF download timed out. You can access it from Attachments.",
    "Времето за изтегляне на PDF изтече. Можете да го отворите от прикачените файлове."};
inline constexpr TextPair kWorkOrderSendFailed{"Failed to send work order. Please check your Gmail connection.",
    "Неуспешно изпращане на заявка. Моля, проверете Gmail връзката."};

// Ends with exactly one message, the progress dialog closed first; fails only on what none of its
// steps expects, which the caller reports. A screen that went away ends it quietly.
QCoro::Task<void> sendWorkOrderEmail(WorkOrderSendController& controller, WorkOrderEmailServices services, Trip trip,
    WorkOrderEmailOptions options = {});

} // namespace quorvane
