/*
 * Connects one debit note form to its preview pane. A revision step of the form or a change of
 * preferences builds a fresh request and offers it to the pane model, which gets its PDF from the
 * generator registered under this pane's key. A manual refresh takes the same request but skips
 * the check for a change.
 */
#include "finance/preview/DebitNotePreview.h"

#include "finance/api/FinanceProviders.h"
#include "finance/api/InvoiceService.h"

#include <QPointer>

namespace quorvane {

DebitNotePreviewRequest buildDebitNotePreviewRequest(const DebitNotePreviewForm& form,
    const InvoicePreviewPreferences& preferences)
{
    DebitNotePreviewData data = debitNotePreviewDataFromForm(form);
    // The preferences replace whatever the form's data held for these two switches.
    data.showAmountInWords = preferences.showAmountInWords;
    data.showPaymentTerms = preferences.showPaymentTerms;
    // The revision takes part in the request's equality, so a step of the form makes a different
    // request even when the data is the same.
    return DebitNotePreviewRequest{form.isCopy(), preferences.language, std::move(data), form.previewRevision()};
}

void refreshDebitNotePreview(DebitNotePreviewPaneModel& model, DebitNotePreviewForm& form,
    const InvoicePreviewPreferences& preferences)
{
    model.refreshNow(buildDebitNotePreviewRequest(form, preferences));
    form.flushPreview();
}

// The key is declared before the subscription and the model because both are initialised from it.
DebitNotePreview::DebitNotePreview(ProviderContainer& account, DebitNotePreviewForm& form, QObject* parent)
    : QObject(parent), m_account(account), m_form(form), m_key(nextPreviewPaneKey()),
      m_generator(account.listen(debitNotePreviewGeneratorProvider(m_key))),
      m_model([&account, key = m_key](DebitNotePreviewRequest request) {
          return account.read(debitNotePreviewGeneratorProvider(key))
              .buildPreviewPdf(request.isCopy, request.language, std::move(request.data));
      }, this)
{
    // The form may outlive the pane: a step after the pane went reaches nobody.
    m_form.setPreviewRevisionListener([self = QPointer<DebitNotePreview>(this)] {
        if (self)
            self->m_model.schedulePreviewIfChanged(self->request());
    });
    watchInvoicePreviewPreferences(account, this, [this] { m_model.schedulePreviewIfChanged(request()); });
    // Schedules the first render, without waiting for an edit.
    m_model.schedulePreviewIfChanged(request());
}

DebitNotePreview::~DebitNotePreview()
{
    // Members are destroyed after this body, so the model is disposed while the subscription still
    // holds the generator.
    m_model.dispose();
}

DebitNotePreviewRequest DebitNotePreview::request() const
{
    return buildDebitNotePreviewRequest(m_form, invoicePreviewPreferencesOf(m_account.read(invoiceServicePreferencesProvider)));
}

void DebitNotePreview::refreshNow()
{
    refreshDebitNotePreview(m_model, m_form, invoicePreviewPreferencesOf(m_account.read(invoiceServicePreferencesProvider)));
}

} // namespace quorvane
