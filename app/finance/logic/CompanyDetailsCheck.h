#pragma once

// Whether a finance PDF will show usable details of the own company and of the counterparty, and
// the awaited check every PDF action runs first. Missing details never block a document: the user
// chooses to edit them, to generate anyway, or to stop.

#include "core/models/CompanyRecords.h"
#include "core/runtime/TextPair.h"
#include "domain/catalogue/FinanceEnums.h"
#include "domain/catalogue/FinanceRecords.h"

#include <QList>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

#include <qcoro/qcorotask.h>

namespace quorvane {

struct MissingPdfCompanyField {
    FinancialPdfCompanyParty party;
    FinancialPdfCompanyField field;
    friend bool operator==(const MissingPdfCompanyField&, const MissingPdfCompanyField&) = default;
};

struct DocumentCounterparty {
    std::optional<QString> documentNumber;
    std::optional<QString> clientName;
    std::optional<QString> clientAddress;
    std::optional<QString> clientVatNumber;
    std::optional<QString> clientEik;
    friend bool operator==(const DocumentCounterparty&, const DocumentCounterparty&) = default;
};

DocumentCounterparty documentCounterparty(const Invoice& invoice);
DocumentCounterparty documentCounterparty(const CreditNote& note);
DocumentCounterparty documentCounterparty(const DebitNote& note);

enum class CompanyDetailsDialogChoice { edit, generate };

// Empty, blank and placeholder texts ("n/a", "client name", ...) are no value.
bool isMeaningfulPartyText(const std::optional<QString>& text);
// Also no country alone (name or code) and more than 3 characters besides separators.
bool isMeaningfulAddress(const std::optional<QString>& text);
std::vector<MissingPdfCompanyField> findMissingPdfCompanyFields(const std::optional<CompanyProfile>& profile,
    const DocumentCounterparty& counterparty, bool includeOwnCompany = true);

// One listed document of the dialog: its number and its missing fields.
struct IncompleteDocumentDetails {
    DocumentCounterparty counterparty;
    std::vector<MissingPdfCompanyField> missing;
};
// The dialog's paragraph of one document: the number, then a line per party with missing fields.
QString incompleteDocumentParagraph(const IncompleteDocumentDetails& document, Language language);

// The document editors' banner: "Company details are incomplete", then a line per party with
// missing fields, own company first; empty when nothing is missing.
QString companyDetailsBannerText(const std::vector<MissingPdfCompanyField>& missing, Language language);

inline constexpr TextPair kCompanyDetailsEditorHint{
    "Complete the listed company fields in the document editor, then try again.",
    "Попълнете посочените фирмени данни в редактора на документа и опитайте отново."};

// What the check needs of the screen it runs for; each screen implements it once.
class CompanyDetailsCheckSurface {
public:
    virtual ~CompanyDetailsCheckSurface() = default;

    virtual bool mounted() = 0;
    // The document session's generation; a change means another account or company.
    virtual quint64 sessionGeneration() = 0;
    // Shows the incomplete-details dialog; none when it is closed without a choice.
    virtual QCoro::Task<std::optional<CompanyDetailsDialogChoice>> showDialog(QList<IncompleteDocumentDetails> documents) = 0;
    // Opens the company details of the settings and finishes when they are left; false at once
    // where the screen has no way there (the check then shows the editor hint).
    virtual QCoro::Task<bool> openCompanySettings() = 0;
    virtual void showMessage(QString message) = 0;
    virtual Language language() = 0;
};

// True when the caller goes on and makes the PDF: nothing is missing, or the user chose to
// generate anyway while the screen, the session and `stillWanted` held.
QCoro::Task<bool> ensureCompanyDetailsComplete(std::optional<CompanyProfile> profile,
    std::shared_ptr<CompanyDetailsCheckSurface> surface, QList<DocumentCounterparty> counterparties,
    std::function<bool()> stillWanted = {});

} // namespace quorvane
