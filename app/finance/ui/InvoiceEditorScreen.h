#pragma once

// The invoice editor page over the signed-in account: the real services behind
// InvoiceEditorPageServices (the linked work orders, the save with its questions, the PDF stored
// through the invoice service, conversions, the live preview, the payments panel, the work-order
// search), and openInvoiceEditor, which puts the page on top of the current one.

// moc cannot read the record macros.
#ifndef Q_MOC_RUN
#include "domain/catalogue/FinanceRecords.h"
#include "domain/catalogue/WorkOrderRecords.h"
#include "finance/ui/InvoiceEditorPage.h"
#endif
#include "core/runtime/ProviderContainer.h"

#include <QByteArray>
#include <QList>
#include <QSet>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

#include <qcoro/qcorotask.h>

class QWidget;

namespace quorvane {

class AppRouter;
struct PageContext;

class PrintService;

// The printing of the editor's Print over its window; the system's print dialog unless overridden.
extern const Provider<std::function<std::unique_ptr<PrintService>(QWidget* window)>> invoicePrintServiceProvider;

// The route the editor is pushed on; its extra value is InvoiceEditorRouteInputs.
inline constexpr char invoiceEditorRoute[] = "/finance/invoicing/editor";

// Hears the editor's saves.
class InvoiceEditorSaveListener {
public:
    virtual ~InvoiceEditorSaveListener() = default;
    // After each save, with the stored invoice.
    virtual void saved(const Invoice& invoice) = 0;
    // After the user's Save has stored the invoice (not the saves that a PDF or an e-mail make
    // first, whose result the page still shows).
    virtual void savedBySave(const Invoice& invoice) = 0;
};

// The dialog the editor page lies in.
class InvoiceEditorDialogHost {
public:
    virtual ~InvoiceEditorDialogHost() = default;
    // An imported draft under review: false once its account or company changed, and no save is
    // made then.
    virtual bool mayStore() const = 0;
    // Close, in the place of going back.
    virtual void leave() = 0;
};

struct InvoiceEditorRouteInputs {
    std::optional<Invoice> invoice;
    std::optional<PaymentType> paymentType;
    QList<Trip> workOrders;
    std::optional<QByteArray> originalDocument;
    // The dates an imported draft's reading could not read: the editor asks for them first.
    QSet<QString> unreadableDateFields;
    // None: nobody hears the saves.
    std::shared_ptr<InvoiceEditorSaveListener> listener;
    // None: the page is a page of its own, which saves whenever asked and goes back on Close.
    std::shared_ptr<InvoiceEditorDialogHost> dialog;
};

// The page over `context`'s account; none without an account. A saved invoice's linked work
// orders are read while the page prepares.
InvoiceEditorPage* createInvoiceEditorPage(const PageContext& context, InvoiceEditorRouteInputs inputs,
    QWidget* parent = nullptr);

// Pushes the editor for a new invoice (none) or the given one, with the work orders and an
// imported document. Close goes back, and so does the user's Save once it has stored the invoice
// (Generate PDF and Email, which store the form first, keep the editor open).
void openInvoiceEditor(const PageContext& context, std::optional<Invoice> invoice,
    std::optional<PaymentType> paymentType = std::nullopt, QList<Trip> workOrders = {},
    std::optional<QByteArray> originalDocument = std::nullopt);

// The editor pushed on `invoice` as openInvoiceEditor does, ending when the page below it is
// shown again.
QCoro::Task<void> openInvoiceEditorUntilClosed(AppRouter& router, Invoice invoice);

} // namespace quorvane
