#pragma once

// The selected finance documents mailed to one address: each bundled into one PDF with its
// chosen files, packed into numbered ZIPs under the encoded mail limit, one mail per ZIP, drafts
// (and received notes) that went out with their PDF marked sent, under a progress dialog the user
// can stop before the next mail, and an overview of every document at the end.

#include "core/runtime/ProviderContainer.h"
#include "core/runtime/TextPair.h"
#include "domain/catalogue/FinanceRecords.h"
#include "finance/documents/DocumentBundleRun.h"
#include "finance/documents/EmailZipPackaging.h"
#include "finance/documents/FinanceDocumentActions.h"
#include "finance/logic/CompanyDetailsCheck.h"

#include <QHash>
#include <QList>
#include <QString>

#include <chrono>
#include <functional>
#include <optional>

#include <qcoro/qcorotask.h>

namespace quorvane {

class GmailService;

struct BulkEmailProgress {
    QString phase;
    QString message;
    int total = 0;
    int processed = 0;
    int emailsSent = 0;
    std::optional<QString> currentDocument;
    friend bool operator==(const BulkEmailProgress&, const BulkEmailProgress&) = default;
};

// "Processed 2 of 5 document(s) • Sent 1 email(s)".
QString bulkEmailCountsLine(const BulkEmailProgress& progress, Language language);

enum class BulkEmailDocumentStatus { prepared, sent, failed };

struct BulkEmailDocumentResult {
    QString id;
    QString number;
    BulkEmailDocumentStatus status = BulkEmailDocumentStatus::prepared;
    bool pdfGenerated = false;
    qint64 pdfSizeBytes = 0;
    int includedDocuments = 0;
    QStringList separateOriginals;
    std::optional<QString> message;
    friend bool operator==(const BulkEmailDocumentResult&, const BulkEmailDocumentResult&) = default;

    static BulkEmailDocumentResult fromBundle(const DocumentBundle& bundle);
    // A new status; the message replaced only when one is given.
    BulkEmailDocumentResult withStatus(BulkEmailDocumentStatus next, std::optional<QString> newMessage = std::nullopt) const;
};

// "Invoice <number>", whatever the kind.
QString bulkEmailResultTitle(const BulkEmailDocumentResult& result, Language language);
// A failure's message ("Failed" without one); else the PDF, its documents, the originals, the
// message and "sent", joined with " • ".
QString bulkEmailResultSubtitle(const BulkEmailDocumentResult& result, Language language);

struct BulkEmailOverview {
    int documents = 0;
    int preparedPdfs = 0;
    int zipFiles = 0;
    int pdfsGenerated = 0;
    int sentDocuments = 0;
    int failed = 0;
    int emailsSent = 0;
    QList<BulkEmailDocumentResult> results;
};

struct BulkEmailOptionsAnswer {
    QString recipient;
    BulkEmailContentOptions options;
};

struct EmailPackageOutcome {
    QList<PackagedDocument> documents;
    bool success = false;
    std::optional<QString> error;
    // By document key.
    QHash<QString, QString> statusErrors;
};

inline constexpr TextPair kBulkEmailStopped{"Not sent: stopped", "Не е изпратено: спряно"};
inline constexpr TextPair kBulkEmailAccountChanged{
    "Bulk email stopped because the account or page changed. Check the Sent folder before starting another batch.",
    "Груповото изпращане е спряно, защото профилът или страницата се промени. Проверете папка „Изпратени“, преди да започнете ново изпращане."};

// The one mail of a package, sent again once after a 429 or 5xx (after `retryPause`, or the longer
// wait its Retry-After asks, when Gmail deems it worth waiting); drafts and received notes of it that carried their PDF marked sent,
// each failure kept by document. Never throws.
QCoro::Task<EmailPackageOutcome> sendEmailPackage(ProviderContainer& account, std::function<void()> abortCheck,
    EmailZipPackage package, GmailService& gmail, QString recipient,
    std::chrono::milliseconds retryPause = std::chrono::seconds(1));

// The progress dialog of a run: shows each value, and tells whether the user pressed Stop.
struct BulkEmailProgressHandle {
    std::function<void(BulkEmailProgress)> update = [](BulkEmailProgress) {};
    std::function<bool()> stopRequested = [] { return false; };
    std::function<void()> close = [] {};
};

struct BulkEmailSurface {
    FinanceRowActionSurface screen;
    std::function<QCoro::Task<std::optional<BulkEmailOptionsAnswer>>(int count)> showOptions;
    std::function<BulkEmailProgressHandle()> showProgress;
    std::function<void(BulkEmailOverview)> showOverview;
    std::shared_ptr<CompanyDetailsCheckSurface> companyDetails;
    // The encoded size of one ZIP mail.
    qint64 packageLimitBytes = kEmailZipMaxEncodedBytes;
    std::chrono::milliseconds retryPause = std::chrono::seconds(1);
};

// The whole run over the invoicing screen's loaded rows; reports only through the surface. One
// run at a time per `running` flag. A stop shows the overview and leaves only the unsent
// documents selected; an account or company change ends it with its message and nothing else.
QCoro::Task<void> sendBulkDocumentEmail(ProviderContainer& account, BulkEmailSurface surface, QList<Invoice> rows,
    std::shared_ptr<bool> running);

} // namespace quorvane
