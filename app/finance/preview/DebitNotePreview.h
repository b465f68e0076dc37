#pragma once

// The debit-note editor's live preview without widgets: the pane's request (the form's data with
// the preferences' display switches, the copy flag, the language and the form's revision), the
// manual refresh, and the binding of one pane to the account's per-pane generator.

// moc cannot read the record macros.
#ifndef Q_MOC_RUN
#include "core/runtime/ProviderContainer.h"
#include "finance/notes/DebitNotePreviewForm.h"
#include "finance/preview/DebitNotePreviewService.h"
#include "finance/preview/InvoicePreview.h"
#include "finance/preview/LivePreviewPaneModel.h"
#include "finance/preview/PreviewProviders.h"
#endif

#include <QObject>

#include <memory>

namespace quorvane {

using DebitNotePreviewPaneModel = LivePreviewPaneModel<DebitNotePreviewRequest>;

DebitNotePreviewRequest buildDebitNotePreviewRequest(const DebitNotePreviewForm& form,
    const InvoicePreviewPreferences& preferences);

// Refresh and Retry: the request as the form and the preferences stand, rendered again even when
// unchanged, then a waiting refresh of the form pulled forward.
void refreshDebitNotePreview(DebitNotePreviewPaneModel& model, DebitNotePreviewForm& form,
    const InvoicePreviewPreferences& preferences);

// One debit-note pane over the account: its generator is kept while the binding lives; each
// revision step of the form and each change of the PDF preferences schedules a render. The form
// may outlive the binding, never the other way round.
class DebitNotePreview : public QObject {
public:
    DebitNotePreview(ProviderContainer& account, DebitNotePreviewForm& form, QObject* parent = nullptr);
    ~DebitNotePreview() override;

    DebitNotePreviewPaneModel& model() { return m_model; }
    DebitNotePreviewRequest request() const;
    void refreshNow();

private:
    ProviderContainer& m_account;
    DebitNotePreviewForm& m_form;
    PreviewPaneKey m_key;
    std::unique_ptr<ProviderSubscription> m_generator;
    DebitNotePreviewPaneModel m_model;
};

} // namespace quorvane
