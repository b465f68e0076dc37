#pragma once

// The live previews' services per preview pane: the pane's company-profile source, the invoice
// generator and the debit-note generator, each a family member keyed by the pane and gone as soon
// as the pane stops listening, so a load that ends after the pane closed publishes nothing.

#include "core/runtime/ProviderContainer.h"
#include "finance/preview/DebitNotePreviewService.h"
#include "finance/preview/InvoicePreview.h"
#include "finance/preview/PreviewCompanyProfile.h"

#include <QObject>

#include <functional>

namespace quorvane {

struct InvoiceServicePreferences;

// One key per pane for its life (a pane's address may be reused by the next one).
using PreviewPaneKey = quint64;
PreviewPaneKey nextPreviewPaneKey();

// The company profile of one pane: one load at a time; a load that ends in the document session
// it started in is recorded in previewCompanyProfileState with that session's generation.
extern const ProviderFamily<PreviewCompanyProfileLoader, PreviewPaneKey> previewCompanyProfileSourceProvider;
// The pane's invoice preview, laid out with the account's invoice layout off the UI thread.
extern const ProviderFamily<InvoicePreviewPdfGenerator, PreviewPaneKey> invoicePreviewPdfGeneratorProvider;
// The pane's debit-note preview, laid out by the account's note renderer as a stored debit note is.
extern const ProviderFamily<DebitNotePreviewService, PreviewPaneKey> debitNotePreviewGeneratorProvider;

// The four preferences the previews print with, as they stand now (unset: "en", "none", on, on).
InvoicePreviewPreferences invoicePreviewPreferencesOf(const InvoiceServicePreferences& stored);

// The company profile the document editors' banner checks: the one a preview recorded in the
// current document session, else the one the settings hold already, else none. Reading it makes
// sure later preview loads are recorded.
std::optional<CompanyProfile> documentEditorCompanyProfile(ProviderContainer& account);

// Calls `changed` whenever one of the four preferences changes, for as long as `context` lives.
void watchInvoicePreviewPreferences(ProviderContainer& account, QObject* context, std::function<void()> changed);

} // namespace quorvane
