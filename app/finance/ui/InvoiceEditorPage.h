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
class NavigationGuardRegistry;
class DocumentNumberSuggestions;
class InvoiceEditorController;
class InvoiceEditorFields;
class InvoiceEditorText;
class InvoiceEditorActionBar;
class InvoiceLineItemRow;
class InvoiceTotalsPanel;
class LineItemSettingsBar;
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
    // The PDF switches as the preferences hold them when the page opens.
    bool showAmountInWords = true;
    bool showPaymentTerms = true;
    QString homeCurrency = QStringLiteral("BGN");
};

// What the page needs of the account it edits for, cut by what each part of the page asks: its own
// work, the fields and panels other features make, the files, the work orders that become lines,
// and the ways out. The screen implements them all over the signed-in account; tests give their
// own. Where a member may give none, the page leaves out what it adds.

// The editor's own work: its clock, the preparation, the save and what follows it.
class InvoiceEditorWork {
public:
    virtual ~InvoiceEditorWork() = default;
    // The editor's clock (debounce, "now" of a new invoice).
    virtual Clock& clock() = 0;
    virtual QCoro::Task<void> prepare() = 0;
    virtual QString describeFailure(std::exception_ptr failure, Language language) = 0;
    // The save chain; the saved invoice, or none when it stopped.
    virtual QCoro::Task<std::optional<Invoice>> save(InvoiceEditorController& controller) = 0;
    virtual QCoro::Task<void> printInvoice(InvoiceEditorController& controller) = 0;
    virtual QCoro::Task<void> generatePdf(InvoiceEditorController& controller) = 0;
    virtual QCoro::Task<void> emailInvoice(InvoiceEditorController& controller) = 0;
    virtual QCoro::Task<void> lookupVatNumber(InvoiceEditorController& controller, QWidget* context) = 0;
    // The live conversion of `amount` between two currencies; none when it gave nothing.
    virtual QCoro::Task<std::optional<double>> convert(QString from, QString to, double amount) = 0;
};

// The fields and panels that other features make for the form.
class InvoiceEditorFieldViews {
public:
    virtual ~InvoiceEditorFieldViews() = default;
    // The client name with customer suggestions and the MOL with the customer's MOLs; none:
    // plain text fields.
    virtual std::optional<InvoiceClientTextField> makeClientNameField(const QString& text,
        std::function<void(const QString&)> typed, std::function<void(const Customer&)> chosen, QWidget* parent) = 0;
    virtual std::optional<InvoiceClientTextField> makeMolField(const QString& text, std::optional<QString> customerId,
        std::function<void(const QString&)> typed, QWidget* parent) = 0;
    // A line's category field and the "Edit Categories" dialog it leads to; none: a plain text.
    virtual QWidget* makeCategoryField(std::optional<QString> current, PaymentType paymentType,
        std::function<void(const QString& itemType)> picked, QWidget* parent) = 0;
    // The template buttons under the notes; `loaded` runs after a template replaced them. None: no buttons.
    virtual QWidget* makeTemplateButtons(InvoiceEditorText& notes, std::function<void()> loaded, QWidget* parent) = 0;
    // The live preview beside an outgoing invoice's wide form; none: the form takes the width.
    virtual QWidget* makePreview(InvoiceEditorController& controller, QWidget* parent) = 0;
    // The incomplete-company-details banner above the form where no preview card holds it; none: no banner.
    virtual QWidget* makeCompanyDetailsBanner(InvoiceEditorController& controller, QWidget* parent) = 0;
    // The payments of a saved invoice that is not a pro forma; none: no payments section.
    virtual QWidget* makePaymentsPanel(const Invoice& invoice, QWidget* parent) = 0;
    // The next-number hints of a new invoice's empty number; none: no hint.
    virtual DocumentNumberSuggestions* numberSuggestions() { return nullptr; }
};

// The files of the invoice and of its linked work orders.
class InvoiceEditorAttachmentFiles {
public:
    virtual ~InvoiceEditorAttachmentFiles() = default;
    // The files attached to a linked work order, newest first, with whether they still load and
    // the reason they could not be read.
    virtual WorkOrderAttachmentsRead workOrderAttachments(const QString& tripId) = 0;
    // The files added to the saved invoice, newest first (the section is drawn from them).
    virtual QList<InvoiceCustomAttachment> addedAttachments(const QString& invoiceId) = 0;
    virtual void openAttachment(const QString& fileUrl, const std::optional<QString>& bucket,
        const std::optional<QString>& path) = 0;
    virtual QCoro::Task<bool> confirmDeleteAttachment(QWidget* context, QString title) = 0;
    virtual QCoro::Task<void> deleteAttachment(InvoiceEditorController& controller, QString attachmentId) = 0;
    // "Attach Files": the dialog, then the upload.
    virtual QCoro::Task<void> addAttachments(InvoiceEditorController& controller, QWidget* context) = 0;
};

// The work orders that become lines.
class InvoiceEditorWorkOrderLines {
public:
    virtual ~InvoiceEditorWorkOrderLines() = default;
    // The other active outgoing invoices that bill any of the work orders (the edited one left out).
    virtual QCoro::Task<QList<TripInvoiceLink>> fetchWorkOrderInvoiceLinks(std::optional<QString> excludedInvoiceId,
        QList<QString> tripIds) = 0;
    // The company's work orders matching a number (the newest ones for a blank text).
    virtual QCoro::Task<QList<Trip>> searchWorkOrders(QString query) = 0;
    // "Import company work orders for a period": the client's work orders of a chosen period
    // become lines.
    virtual QCoro::Task<void> importWorkOrdersForPeriod(QWidget* context) = 0;
    // The account's settings of lines made from work orders, once loaded.
    virtual QCoro::Task<WorkOrderLineOptions> workOrderLineOptions() = 0;
};

// Where the page goes when it is left.
class InvoiceEditorPageExits {
public:
    virtual ~InvoiceEditorPageExits() = default;
    // Goes to a route after the page was left ("/transport/work-orders/edit-trip/" + id).
    virtual void navigate(const QString& route) = 0;
    // Closes the page once the guard lets it go.
    virtual void leave() = 0;
    // The router the leave guard follows; none: only the page's own Close is guarded.
    virtual AppRouter* router() = 0;
    // The app-wide navigations (an opened notification) that ask the editor first; none: they
    // do not.
    virtual NavigationGuardRegistry* navigationGuards() { return nullptr; }
};

// Every part at once: what the page is given.
class InvoiceEditorPageServices : public InvoiceEditorWork,
                                  public InvoiceEditorFieldViews,
                                  public InvoiceEditorAttachmentFiles,
                                  public InvoiceEditorWorkOrderLines,
                                  public InvoiceEditorPageExits {
};

class InvoiceEditorPage : public QWidget {
    Q_OBJECT
public:
    InvoiceEditorPage(InvoiceEditorPageParams params, std::unique_ptr<InvoiceEditorPageServices> services,
        QWidget* parent = nullptr);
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
    // The form's sections in the order of the compact or the wide form.
    void addFormSections(QScrollArea* scroll, QWidget* sheet, QVBoxLayout* sections);
    QWidget* buildAttachments(QWidget* parent);
    InvoiceEditorActionBar* buildActionBar(bool outgoing, QWidget* parent);
    void refreshState();
    void refreshTotals();
    // The scrim over the page while it prepares.
    QWidget* buildPreparationOverlay();
    void placeOverlay();
    // The overlay: progress while preparing, the error with Retry after a failure.
    void refreshOverlay();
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
    // The parts of the services each part of the page calls.
    InvoiceEditorWork& editorWork() const { return *m_services; }
    InvoiceEditorFieldViews& fieldViews() const { return *m_services; }
    InvoiceEditorAttachmentFiles& attachmentFiles() const { return *m_services; }
    InvoiceEditorWorkOrderLines& workOrderLines() const { return *m_services; }
    InvoiceEditorPageExits& pageExits() const { return *m_services; }

    std::unique_ptr<InvoiceEditorPageServices> m_services;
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
