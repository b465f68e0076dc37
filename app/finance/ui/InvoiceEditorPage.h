#pragma once

// The invoice editor page: the "Preparing invoice..." overlay with Retry, the header, the wide
// form (two columns, the live preview beside it for outgoing invoices) and the narrow one, and
// the action bar, all bound to the editor's form and controller. The heavy work (preparation,
// save, print, PDF, e-mail, VAT look-up, conversions, the preview and the payments panel) comes
// in through InvoiceEditorPageServices; the page only shows and edits.

// moc cannot read the record macros.
#ifndef Q_MOC_RUN
#include "core/runtime/Clock.h"
#include "core/runtime/TextPair.h"
#include "domain/catalogue/FinanceRecords.h"
#include "domain/catalogue/LookupKeys.h"
#include "domain/catalogue/WorkOrderRecords.h"
#include "finance/api/FinanceExtensions.h"
#include "finance/api/InvoiceService.h"
#include "finance/ui/InvoiceAttachmentsSection.h"
#endif

#include <QDate>
#include <QPointer>
#include <QSet>
#include <QStringList>
#include <QWidget>

#include <exception>
#include <functional>
#include <memory>
#include <optional>

#include <qcoro/qcorotask.h>

class QLabel;
class QPushButton;
class QScrollArea;
class QVBoxLayout;

namespace quorvane {

class AppRouter;
class DocumentNumberSuggestions;
class InvoiceEditorController;
class InvoiceEditorFields;
class InvoiceEditorText;
class InvoiceEditorActionBar;
class InvoiceLineItemRow;
class InvoiceTotalsPanel;
class LineItemSettingsBar;
class NavigationGuardRegistry;
class UnsavedChangesGuard;

struct InvoiceEditorPageParams {
    // The invoice to edit, or a prepared draft without an id; none for a new invoice.
    std::optional<Invoice> invoice;
    // Wins over the invoice's own payment type.
    PaymentType paymentType = PaymentType::debit;
    // An imported invoice under review holds its original document until the first save.
    bool hasOriginalDocument = false;
    // "issueDate", "dueDate": the dates the import could not read.
    QSet<QString> unreadableDateFields;
    bool validateImmediately = false;
    QString documentLanguage = QStringLiteral("en");
    QString homeCurrency = QStringLiteral("BGN");
};

struct InvoiceEditorPageServices {
    // The editor's clock (debounce, "now" of a new invoice). Required.
    Clock* clock = nullptr;
    std::function<QCoro::Task<void>()> prepare;
    std::function<QString(std::exception_ptr, Language)> describeFailure;
    // The save chain; the saved invoice, or none when it stopped.
    std::function<QCoro::Task<std::optional<Invoice>>(InvoiceEditorController&)> save;
    std::function<QCoro::Task<void>(InvoiceEditorController&)> printInvoice;
    std::function<QCoro::Task<void>(InvoiceEditorController&)> generatePdf;
    std::function<QCoro::Task<void>(InvoiceEditorController&)> emailInvoice;
    std::function<QCoro::Task<void>(InvoiceEditorController&, QWidget* context)> lookupVatNumber;
    // The client name with customer suggestions and the MOL with the customer's MOLs; none:
    // plain text fields.
    std::function<InvoiceClientTextField(const QString& text, std::function<void(const QString&)> typed,
        std::function<void(const Customer&)> chosen, QWidget* parent)>
        makeClientNameField;
    std::function<InvoiceClientTextField(const QString& text, std::optional<QString> customerId,
        std::function<void(const QString&)> typed, QWidget* parent)>
        makeMolField;
    // A line's category field and the "Edit Categories" dialog it leads to; none: a plain text.
    std::function<QWidget*(std::optional<QString> current, PaymentType paymentType,
        std::function<void(const QString& itemType)> picked, QWidget* parent)>
        makeCategoryField;
    // The template buttons under the notes; `loaded` runs after a template replaced them.
    std::function<QWidget*(InvoiceEditorText& notes, std::function<void()> loaded, QWidget* parent)> makeTemplateButtons;
    // The live conversion of `amount` between two currencies; none when it gave nothing.
    std::function<QCoro::Task<std::optional<double>>(QString from, QString to, double amount)> convert;
    // The date picker; none when it was closed without a date.
    std::function<QCoro::Task<std::optional<QDate>>(QWidget* context, QDate initial, QDate first, QDate last)> pickDate;
    // The live preview beside an outgoing invoice's wide form.
    std::function<QWidget*(InvoiceEditorController&, QWidget* parent)> makePreview;
    // The incomplete-company-details banner above the form where no preview card holds it.
    std::function<QWidget*(InvoiceEditorController&, QWidget* parent)> makeCompanyDetailsBanner;
    // The payments of a saved invoice that is not a pro forma.
    std::function<QWidget*(const Invoice& invoice, QWidget* parent)> makePaymentsPanel;
    // The files attached to a linked work order, newest first, with whether they still load and
    // the reason they could not be read.
    std::function<WorkOrderAttachmentsRead(const QString& tripId)> workOrderAttachments;
    // The files added to the saved invoice, newest first (the section is drawn from them).
    std::function<QList<InvoiceCustomAttachment>(const QString& invoiceId)> addedAttachments;
    std::function<void(const QString& fileUrl, const std::optional<QString>& bucket, const std::optional<QString>& path)>
        openAttachment;
    std::function<QCoro::Task<bool>(QWidget* context, QString title)> confirmDeleteAttachment;
    std::function<QCoro::Task<void>(InvoiceEditorController&, QString attachmentId)> deleteAttachment;
    // "Attach Files": the dialog, then the upload.
    std::function<QCoro::Task<void>(InvoiceEditorController&, QWidget* context)> addAttachments;
    // The other active outgoing invoices that bill any of the work orders (the edited one left out).
    std::function<QCoro::Task<QList<TripInvoiceLink>>(std::optional<QString> excludedInvoiceId, QList<QString> tripIds)>
        fetchWorkOrderInvoiceLinks;
    // The company's work orders matching a number (the newest ones for a blank text).
    std::function<QCoro::Task<QList<Trip>>(QString query)> searchWorkOrders;
    // "Import company work orders for a period": the client's work orders of a chosen period
    // become lines; none: no button.
    std::function<QCoro::Task<void>(QWidget* context)> importWorkOrdersForPeriod;
    // The account's settings of lines made from work orders, once loaded; none: the defaults.
    std::function<QCoro::Task<WorkOrderLineOptions>()> workOrderLineOptions;
    // Goes to a route after the page was left ("/transport/work-orders/edit-trip/" + id).
    std::function<void(const QString& route)> navigate;
    // The next-number hints shared by the account's editors; none: no hint.
    DocumentNumberSuggestions* numberSuggestions = nullptr;
    // Closes the page once the guard lets it go.
    std::function<void()> leave;
    NavigationGuardRegistry* registry = nullptr;
    AppRouter* router = nullptr;
};

class InvoiceEditorPage : public QWidget {
    Q_OBJECT
public:
    InvoiceEditorPage(InvoiceEditorPageParams params, InvoiceEditorPageServices services, QWidget* parent = nullptr);
    ~InvoiceEditorPage() override;

    InvoiceEditorFields& fields() { return *m_fields; }
    InvoiceEditorController& controller() { return *m_controller; }
    UnsavedChangesGuard* guard() const { return m_guard; }
    bool isCompact() const { return m_compact; }

    // The page's operations, as its controls run them.
    void close();
    QCoro::Task<bool> save();
    void selectCurrency(const QString& code);
    void setPaymentType(PaymentType type);
    void setStatus(InvoiceStatus status);
    void setProforma(bool flag);
    void setCopy(bool flag);
    void addLine();
    // One line changed in its row: stored, the totals and the preview follow.
    void replaceLine(qsizetype index, const LineItemDraft& line);
    // Every line takes the unit; nothing else of them changes.
    void setUnitForAllLines(InvoiceQuantityType unit);
    void moveLine(qsizetype from, qsizetype to);
    void removeLine(qsizetype index);
    void clearClient();
    // A customer chosen from the suggestions: the client block is filled from it.
    void selectCustomer(const Customer& customer);
    void linkWorkOrder(const Trip& trip);
    // Links the work orders and adds their lines once the line settings have loaded; the number
    // newly linked (0 when the page went away meanwhile).
    QCoro::Task<int> addLinesFromWorkOrders(QList<Trip> workOrders, bool skipLines = false);
    void unlinkWorkOrder(const QString& tripId);
    // Leaves through the guard, then opens the work order.
    void openLinkedWorkOrder(const QString& tripId);
    bool isClientEmailValid() const;
    // The saved invoice's added files or a linked work order's files changed: the attachments
    // are drawn again.
    void attachmentsChanged();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void rebuildForm();
    void refreshState();
    void refreshTotals();
    void placeOverlay();
    void run(const char* name, std::function<QCoro::Task<void>()> action);
    QWidget* buildHeader(QWidget* parent);
    QWidget* buildDetails(QWidget* parent);
    QWidget* buildDates(QWidget* parent);
    QWidget* buildClient(QWidget* parent);
    QWidget* buildWorkOrders(QWidget* parent);
    QWidget* buildLinkedWorkOrders(QWidget* parent);
    // The price-difference notice follows every edit of the lines.
    void refreshPriceNotice();
    QWidget* buildBank(QWidget* parent);
    QWidget* buildLines(QWidget* parent);
    QWidget* buildTotals(QWidget* parent);
    QWidget* buildNotes(QWidget* parent);
    QWidget* buildStatusPaymentBar(QWidget* parent);
    QWidget* buildProformaToggle(QWidget* parent);
    void pickDate(bool issue);
    // Runs the already-invoiced check again when its key (the linked work orders, the invoice's
    // id) changed; the form is built again with its answer.
    void checkInvoicedWorkOrders();
    void addInvoicedNotice(QWidget* box, QVBoxLayout* column);

    InvoiceEditorPageParams m_params;
    InvoiceEditorPageServices m_services;
    std::unique_ptr<InvoiceEditorFields> m_fields;
    std::unique_ptr<InvoiceEditorController> m_controller;
    UnsavedChangesGuard* m_guard = nullptr;
    // Forms replaced by a rebuild, outside the page until their deferred deletion.
    QList<QPointer<QWidget>> m_retiredForms;
    QWidget* m_content = nullptr;
    QVBoxLayout* m_contentLayout = nullptr;
    QWidget* m_form = nullptr;
    QWidget* m_overlay = nullptr;
    QPointer<QLabel> m_title;
    QPointer<InvoiceEditorActionBar> m_actionBar;
    QPointer<InvoiceTotalsPanel> m_totals;
    QList<QPointer<QWidget>> m_emailButtons;
    QPointer<LineItemSettingsBar> m_settingsBar;
    QPointer<QWidget> m_workOrdersLoading;
    QPointer<QWidget> m_priceNotice;
    QStringList m_priceNoticeLines;
    QList<QPointer<InvoiceLineItemRow>> m_lineRows;
    std::optional<QString> m_workOrderToOpen;
    enum class LinksCheck { none, running, failed, done };
    LinksCheck m_linksCheck = LinksCheck::none;
    QString m_linksKey;
    QList<TripInvoiceLink> m_invoiceLinks;
    quint64 m_linksGeneration = 0;
    std::function<void(const std::optional<QString>&)> m_molCustomer;
    bool m_compact = false;
    bool m_built = false;
    bool m_rebuildPending = false;
};

} // namespace quorvane
