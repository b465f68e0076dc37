#pragma once

// The invoice editor's Generate PDF: the checks Save makes (with the lines a document must carry),
// the company details asked for, the invoice stored as sent with its PDF, the lists refreshed and
// the file opened; and the first half of sending it by e-mail, which makes sure a stored PDF
// exists and reads the invoice back. Questions, messages and the opening come in through an
// InvoicePdfSurface, so the runs need no widgets.

#include "core/models/CompanyRecords.h"
#include "core/runtime/TextPair.h"
#include "domain/catalogue/FinanceRecords.h"
#include "finance/editor/InvoiceSaveFlow.h"

#include <QString>

#include <functional>
#include <optional>

#include <qcoro/qcorotask.h>

namespace quorvane {

class InvoiceEditorController;
class InvoiceRepository;
class InvoiceService;

// What Generate PDF needs of the editor besides what the save needs (the messages, the mounted
// and active tests, the price and already-invoiced questions, the progress dialog, the lists, the
// views and the customer registration, which announces a new customer here).
class InvoicePdfSurface : public InvoiceSaveSurface {
public:
    // The company profile; throws ("Company profile not found. Please set up your profile first.")
    // when there is none.
    virtual QCoro::Task<CompanyProfile> readProfile() = 0;
    // The company-details check for the client as the form shows it; true is the go-ahead.
    virtual QCoro::Task<bool> confirmCompanyDetails(CompanyProfile profile) = 0;
    // The PDF's language and payment-method preferences, read when the PDF is made.
    virtual QString pdfLanguage() const = 0;
    virtual QString paymentMethod() const = 0;
    // The run's own failure, "Error generating PDF: " and the error: error colour, 7 s, with the
    // error offered for copying.
    virtual void showFailure(const QString& text) = 0;
    // Whether the stored file is opened once made.
    virtual bool opensStoredPdf() const = 0;
    // Opens the stored file; its messages are its own.
    virtual QCoro::Task<void> openPdf(QString fileUrl) = 0;
};

// "Copy error": the action beside a failure that copies its text.
QString copyErrorText(Language language);

// The invoice stored as sent with its PDF, or none when a check stopped the run, the user turned
// the company details down, it failed (said through showFailure) or the editor went away. A
// write that went through is the controller's saved invoice even when a later step fails, so the
// next action updates it rather than storing a second invoice.
QCoro::Task<std::optional<Invoice>> runInvoicePdfGeneration(InvoiceEditorController& controller,
    InvoiceRepository& repository, InvoiceService& service, InvoicePdfSurface& surface);

// Before an e-mail: without a stored file and without a supplier's document on its way to become
// it, the PDF is generated (not opened); otherwise the invoice is saved. The stored invoice read
// again with its lines, or none (a vanished invoice says "Could not find the invoice. Please try
// again." in the error colour while the editor is shown).
QCoro::Task<std::optional<Invoice>> prepareInvoiceForEmail(InvoiceEditorController& controller,
    InvoiceRepository& repository, std::function<QCoro::Task<std::optional<Invoice>>()> generatePdf,
    std::function<QCoro::Task<std::optional<Invoice>>()> save, std::function<bool()> stillValid,
    std::function<void(const QString& text, bool error)> showMessage, Language language);

} // namespace quorvane
