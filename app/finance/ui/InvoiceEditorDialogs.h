#pragma once

// The questions the invoice editor and the invoicing screens ask: which copies to print, whether
// to take a stored customer's data, whether to invoice a work order that another invoice already
// bills, whether to save despite a work-order price difference; and the panel shown when invoices
// cannot be loaded. Each is awaited without a nested event loop.

// moc cannot read the record macros.
#ifndef Q_MOC_RUN
#include "core/runtime/TextPair.h"
#include "domain/catalogue/CustomerRecords.h"
#include "domain/catalogue/LookupKeys.h"
#include "finance/editor/InvoiceSaveFlow.h"
#include "finance/editor/WorkOrderAmountMismatches.h"
#endif

#include <QDialog>
#include <QHash>
#include <QList>
#include <QString>

#include <optional>

#include <qcoro/qcorotask.h>

class QCheckBox;
class QPushButton;

namespace quorvane {

class Clock;

struct PrintCopiesSelection {
    bool original = true;
    bool copy = true;
    friend bool operator==(const PrintCopiesSelection&, const PrintCopiesSelection&) = default;
};

// "Print Options": Original and Copy; Print is enabled while at least one is ticked.
class PrintCopiesDialog : public QDialog {
    Q_OBJECT
public:
    PrintCopiesDialog(PrintCopiesSelection initial, QWidget* parent);
    PrintCopiesSelection selection() const;

private:
    void follow();
    QCheckBox* m_original = nullptr;
    QCheckBox* m_copy = nullptr;
    QPushButton* m_print = nullptr;
};

// Opens with both ticked; none when cancelled or dismissed.
QCoro::Task<std::optional<PrintCopiesSelection>> showPrintCopiesDialog(QWidget* context);

// "Existing Customer Found": true "Use This Data", false "Update from API", none cancelled.
QCoro::Task<std::optional<bool>> showExistingCustomerDialog(QWidget* context, Customer customer);

// "Work order already invoiced": the question's title and the editor's notice heading.
QString alreadyInvoicedHeading(Language language);

// "Work order already invoiced", one line per link; true "Invoice anyway", false "Cancel", none
// when dismissed. `numbersById` names the work orders (the id where it has no entry).
QCoro::Task<std::optional<bool>> confirmAlreadyInvoicedWorkOrders(QWidget* context, QList<TripInvoiceLink> links,
    QHash<QString, QString> numbersById);

// The price-difference question of the save: "Cancel" rejects, "Save anyway" accepts.
QDialog* buildWorkOrderPriceDifferenceDialog(QWidget* context, const QList<WorkOrderAmountMismatch>& mismatches,
    const QString& currency);

// "Start payment terms from today?": "Change date", "No" (keepExisting) and the filled "Yes"
// (today, also Enter); none when dismissed. The text names the attachment day when there is one.
QCoro::Task<std::optional<InvoiceAttachmentPaymentTermOverrideChoice>> showPaymentTermStartDialog(QWidget* context,
    std::optional<QDate> attachmentDate);

// The question, then for "Change date" the day picker (five years either side of today, widened
// to the attachment's year); none when dismissed or cancelled. `today` is the editor's today.
QCoro::Task<std::optional<PaymentTermStartChoice>> choosePaymentTermStart(QWidget* context,
    std::optional<QDate> attachmentDate, QDate today, const Clock& clock);

// The centred error panel of the invoicing screens, without a retry.
QWidget* buildInvoiceLoadErrorPanel(const QString& error, QWidget* parent);

} // namespace quorvane
