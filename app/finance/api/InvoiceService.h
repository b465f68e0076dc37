#pragma once

// The application-level entry for saving an invoice, with or without producing and storing its
// PDF, for numbering it in the company's mode, and for turning the editor's values into the
// Invoice that is saved.

#include "core/models/CompanyRecords.h"
#include "core/runtime/AsyncGuard.h"
#include "domain/catalogue/FinanceEnums.h"
#include "domain/catalogue/FinanceRecords.h"
#include "finance/api/InvoicePdfRenderer.h"

#include <QByteArray>
#include <QString>

#include <functional>
#include <optional>

#include <qcoro/qcorotask.h>

class QObject;

namespace quorvane {

class ExchangeRateService;
class InvoiceRepository;

// The account's settings that shape a work-order line, read once for a whole batch.
struct WorkOrderLineOptions {
    bool includeLoadComment = false;
    bool includeTruck = true;
    bool includeNumber = true;
    // "en" or "bg".
    QString documentLanguage = QStringLiteral("en");
    InvoiceQuantityType quantityType = InvoiceQuantityType::none;
    friend bool operator==(const WorkOrderLineOptions&, const WorkOrderLineOptions&) = default;
};

// The invoicing preferences the invoices and notes are numbered and laid out with, read each
// time they are needed. The settings area implements them (invoiceServicePreferencesProvider).
class InvoiceServicePreferences {
public:
    virtual ~InvoiceServicePreferences() = default;

    // Monthly when nothing (or something unknown) is stored.
    virtual QCoro::Task<InvoiceNumberingMode> numberingMode() const = 0;
    // The last number of consecutive numbering; none counts as 0.
    virtual QCoro::Task<std::optional<qint64>> lastUsedNumber() const = 0;
    // Unset counts as on.
    virtual std::optional<bool> showAmountInWords() const = 0;
    virtual std::optional<bool> showPaymentTerms() const = 0;
    // The invoice language ("en" or "bg") and payment method of the PDFs; none when not set.
    virtual std::optional<QString> invoiceLanguage() const = 0;
    virtual std::optional<QString> paymentMethod() const = 0;
    // Calls `changed` after any of the four PDF preferences above changed (or finished loading),
    // for as long as `context` lives.
    virtual void watchPdfPreferences(QObject* context, std::function<void()> changed) const = 0;
    // Calls `changed` after the numbering mode or the last used number changed, for as long as
    // `context` lives; nothing where the preferences cannot change.
    virtual void watchNumbering(QObject* /*context*/, std::function<void()> /*changed*/) const {}
    // The line settings of work-order lines once all of them have loaded.
    virtual QCoro::Task<WorkOrderLineOptions> workOrderLineOptions() const = 0;
    // The tax rate (per cent) a new invoice starts with, once loaded; none when not set.
    virtual QCoro::Task<std::optional<double>> defaultTaxRate() const = 0;
};

// The editor's values of an invoice, as buildInvoice takes them.
struct InvoiceBuildValues {
    std::optional<QString> id;
    QString invoiceNumber;
    Instant issueDate;
    Instant dueDate;
    std::optional<Instant> paymentTermStartDate;
    QString clientName;
    std::optional<QString> clientMol;
    std::optional<QString> clientEmail;
    std::optional<QString> clientAddress;
    std::optional<QString> clientVatNumber;
    std::optional<QString> clientEik;
    std::optional<QString> clientPhoneNumber;
    std::optional<QString> iban;
    std::optional<QString> notes;
    QList<InvoiceLineItem> items;
    InvoiceStatus status = InvoiceStatus::draft;
    PaymentType paymentType = PaymentType::debit;
    std::optional<QString> paymentTerms;
    std::optional<QString> purchaseOrderNumber;
    double taxRate = 20;
    std::optional<double> taxAmountOverride;
    std::optional<double> totalAmountOverride;
    std::optional<double> sourceTotalAmount;
    std::optional<Instant> updatedAt;
    std::optional<QString> fileUrl;
    QString currency = QStringLiteral("EUR");
    bool isProforma = false;
    bool isCopy = false;
    QList<QString> tripIds;
};

struct SaveWithPdfOptions {
    std::function<void(const QString& message)> onError;
    std::function<void(const Invoice& saved)> onSaved;
    std::optional<CompanyProfile> profile;
    // Run between the steps; what it throws ends the operation.
    std::function<void()> activeCheck;
};

class InvoiceService {
public:
    InvoiceService(InvoiceRepository& repository, std::function<QCoro::Task<std::optional<CompanyProfile>>()> fetchProfile,
        ExchangeRateService& rates, const InvoiceServicePreferences& preferences, InvoicePdfRenderer* renderer);
    // `rates` gives the exchange-rate service of the moment: it is made anew when the user's
    // profile changes, and a save under way must not hold the one that went.
    InvoiceService(InvoiceRepository& repository, std::function<QCoro::Task<std::optional<CompanyProfile>>()> fetchProfile,
        std::function<ExchangeRateService&()> rates, const InvoiceServicePreferences& preferences,
        InvoicePdfRenderer* renderer);

    InvoiceRepository& repository() const { return m_repository; }

    QCoro::Task<Invoice> save(Invoice invoice, std::optional<QByteArray> pdf = std::nullopt);
    // Saved (a new invoice first without PDF), rendered and stored with its PDF; an old stored
    // PDF that was replaced is removed. Every failure reaches onError as "Error generating PDF: "
    // and its text before it is passed on.
    QCoro::Task<Invoice> saveWithPdf(Invoice invoice, QString language, QString paymentMethod, SaveWithPdfOptions options = {});
    QCoro::Task<QByteArray> renderPdf(Invoice invoice, CompanyProfile profile, QString language, QString paymentMethod);

    QCoro::Task<QString> nextInvoiceNumber(Instant issueDate);
    // Numbered in the company's mode; five attempts 50, 100, 150, 200 ms apart on taken numbers.
    QCoro::Task<Invoice> createWithNextNumber(Invoice invoice, std::optional<QByteArray> pdf);
    // DuplicateInvoiceNumberException when a stored invoice's number is used elsewhere.
    QCoro::Task<void> ensureNumberUnique(Invoice invoice);

    // The Invoice to save from the editor's values: a new incoming draft becomes received and a
    // new outgoing pro forma a draft; a changed payment-term start moves an unchanged due date by
    // the term's calendar days and takes an overdue invoice whose new due day is not past back to
    // open; a new invoice gets the live rate snapshot of its currency, an edited one keeps its
    // rates while the currency stays.
    QCoro::Task<Invoice> buildInvoice(InvoiceBuildValues values, std::optional<Invoice> stored);

private:
    // Valid while the service and its repository live.
    AsyncGuard::Ticket lifetime() const;

    InvoiceRepository& m_repository;
    std::function<QCoro::Task<std::optional<CompanyProfile>>()> m_fetchProfile;
    std::function<ExchangeRateService&()> m_rates;
    const InvoiceServicePreferences& m_preferences;
    InvoicePdfRenderer* m_renderer;
    // Valid while the service lives; declared last.
    AsyncGuard m_lifetime;
};

} // namespace quorvane
