#pragma once

// The collapsible "Payments" section under a saved invoice: the summary (adjusted total, paid,
// remaining, linked notes, every payment including voided ones), the inline form that records a
// payment and the void button of each active one. After a change the editor re-reads the invoice.

// moc cannot read the record macros.
#ifndef Q_MOC_RUN
#include "core/runtime/TextPair.h"
#include "domain/catalogue/FinanceRecords.h"
#include "finance/api/InvoicePayments.h"
#endif

#include <QDate>
#include <QPointer>
#include <QWidget>

#include <exception>
#include <memory>
#include <optional>

#include <qcoro/qcorotask.h>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;

namespace quorvane {

class AppStrings;

// What the section reads, writes and asks of the editor around it.
class InvoicePaymentsSource {
public:
    virtual ~InvoicePaymentsSource() = default;
    virtual QCoro::Task<InvoicePaymentSummary> fetchSummary(QString invoiceId) = 0;
    virtual QCoro::Task<void> recordPayment(qint64 amountCents, QString currency, QString invoiceId,
        InvoicePaymentMethod method, QString note, QDate paidOn, QString reference, QString requestId) = 0;
    virtual QCoro::Task<void> voidPayment(QString paymentId) = 0;
    // "Void payment?" with cancel and the filled "Void payment"; true to go on.
    virtual QCoro::Task<bool> confirmVoid(QWidget* context) = 0;
    // A 4-second message of the current screen.
    virtual void showMessage(const TextPair& message) = 0;
    // The editor re-reads the saved invoice (its status may have changed).
    virtual QCoro::Task<void> paymentsChanged() = 0;
    // The company's today, from the account's clock: the day a new payment is dated.
    virtual QDate today() = 0;
    // The key that makes a repeated save of one payment record it once.
    virtual QString newRequestId() = 0;
    // The day picker over `context` on `initial`, offering `first` ... `last`; none when cancelled.
    virtual QCoro::Task<std::optional<QDate>> pickDate(QWidget* context, QDate initial, QDate first, QDate last) = 0;
};

class InvoicePaymentsPanel : public QWidget {
    Q_OBJECT
public:
    InvoicePaymentsPanel(Invoice invoice, std::shared_ptr<InvoicePaymentsSource> source, QWidget* parent = nullptr);

    void setExpanded(bool expanded);
    bool isExpanded() const { return m_expanded; }
    const std::optional<QString>& requestId() const { return m_requestId; }
    void reload();

private:
    void rebuild();
    QWidget* buildForm(const AppStrings& strings, const QString& currency);
    void openForm();
    // The payment's day from the picker: 1 January 2000 up to today.
    void pickPaymentDate();
    void savePayment();
    void voidPayment(QString paymentId);
    // The summary again, then the editor re-reads the invoice.
    QCoro::Task<void> afterChange();

    Invoice m_invoice;
    std::shared_ptr<InvoicePaymentsSource> m_source;
    std::optional<InvoicePaymentSummary> m_summary;
    bool m_loading = false;
    bool m_failed = false;
    bool m_expanded = false;
    bool m_formOpen = false;
    bool m_busy = false;
    quint64 m_loadGeneration = 0;
    QDate m_paidOn;
    InvoicePaymentMethod m_method = InvoicePaymentMethod::bankTransfer;
    QString m_amount;
    QString m_reference;
    QString m_note;
    std::optional<QString> m_requestId;
    QWidget* m_body = nullptr;
    QLabel* m_status = nullptr;
    QLabel* m_arrow = nullptr;
    QWidget* m_spinner = nullptr;
    QVBoxLayout* m_column = nullptr;
};

} // namespace quorvane
