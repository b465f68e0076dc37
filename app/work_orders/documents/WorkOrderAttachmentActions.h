#pragma once

// What the work-order screens do with one attached document: where its file is read from, its
// deletion (the stored file first, then the row) and the names its document type goes by.

#ifndef Q_MOC_RUN
#include "domain/catalogue/WorkOrderRecords.h"
#endif
#include "core/runtime/TextPair.h"
#include "core/shell/ExternalOpening.h"

#include <QString>

#include <functional>
#include <optional>

#include <qcoro/qcorotask.h>

namespace quorvane {

class CompanyDocumentStorage;
class ProviderContainer;

namespace attachmentTexts {
inline constexpr TextPair deleted{"Attachment deleted", "Прикаченият файл е изтрит"};
inline constexpr TextPair deleteFailed{"Error deleting attachment: ", "Грешка при изтриване на прикачения файл: "};
inline constexpr TextPair openFailed{"Error opening file: ", "Грешка при отваряне на файла: "};
inline constexpr TextPair saveFailed{"Error saving: ", "Грешка при запазване: "};
} // namespace attachmentTexts

// The stored reference of the bucket and path when both are given (checked: an unsupported bucket
// or unsafe path fails with FormatError), else the url.
QString attachmentStorageReference(const QString& url, const std::optional<QString>& bucket, const std::optional<QString>& path);

// The cache kind a work order's documents are kept under when opened.
inline constexpr char tripAttachmentCacheKind[] = "trip-attachment";

// A work order's documents opened through the account's storage: read anew or from the session's
// document cache, where they are kept under their own kind.
class TripAttachmentFiles final : public DocumentFileSource {
public:
    explicit TripAttachmentFiles(CompanyDocumentStorage& storage) : m_storage(storage) {}
    QCoro::Task<QString> openDocumentFile(QString storedAddress, QString fallbackFileName) override;
    std::uint64_t cacheGeneration() const override;

private:
    CompanyDocumentStorage& m_storage;
};

// The document type keys in the order the edit dialog offers them.
const QList<QString>& tripDocumentTypeKeys();
// The default English label of a type key; the key itself for "other" and any unknown key.
QString defaultTripDocumentTypeLabel(const QString& key);
// A name the user gave (a label other than the key's default) as given; else the key's label in
// `language`, or the label for a key that is none of the document types.
QString tripDocumentTypeLabel(Language language, const QString& label, const std::optional<QString>& key);
// The type a label and file name point at: "cmr_consignment_note" for the word CMR, ЧМР,
// товарителница or товарителници standing alone (not inside a longer word of Latin or Cyrillic
// letters or digits), else "delivery_document" for the word POD standing alone or a label that is
// exactly one of the delivery names; none otherwise. Letter case does not count.
std::optional<QString> detectTripDocumentType(const QString& label, const QString& fileName);
// What the edit dialog starts with: the label (else the file name) and the type key (else the
// driver's "cmr" / "pod" kind, else detectTripDocumentType, else "other").
std::pair<QString, QString> documentEditStart(const TripCustomAttachment& attachment);

struct AttachmentDeletionHooks {
    // Deletes the stored file (CompanyDocumentStorage::deleteDocument); throws when it cannot.
    std::function<QCoro::Task<void>(QString reference)> deleteDocument;
    std::function<void(const QString& text, bool error)> showMessage = [](const QString&, bool) {};
};

// Deletes an attachment of the work order shown: looked up in the loaded list, else read; its
// file, then its row; the list loses it at once and loads again. Says what happened and answers
// whether it was deleted; never throws. False without a work order, and false without a word
// when the account ended while a step waited (nothing of it is touched then).
QCoro::Task<bool> deleteTripCustomAttachment(ProviderContainer& account, AttachmentDeletionHooks hooks, QString attachmentId,
    std::optional<Trip> trip, Language language);

} // namespace quorvane
