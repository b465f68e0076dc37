/*
 * Resolves, opens, names and deletes the documents attached to a work order. The label lookups and
 * the list of type keys draw on one table, while type detection matches words in the label and
 * file name with patterns of its own and feeds the edit dialog's starting values. Deletion is a
 * coroutine that finds the attachment, deletes its stored file, then its row, then drops it from
 * the loaded list. It checks after its waits that the account still lives, and gathers a failure
 * to show one message at the end.
 */
#include "work_orders/documents/WorkOrderAttachmentActions.h"

#include "core/runtime/AppErrors.h"
#include "core/runtime/FailureText.h"
#include "core/runtime/OwnerGone.h"
#include "core/runtime/ProviderContainer.h"
#include "documents/api/CompanyDocumentStorage.h"
#include "documents/api/DocumentLocation.h"
#include "work_orders/api/TripCustomAttachments.h"

#include <QRegularExpression>

namespace quorvane {

namespace {

struct DocumentType {
    const char* key;
    TextPair label;
};

// "other" has no entry here: the key list adds it by hand, and a lookup of it finds nothing.
constexpr DocumentType kDocumentTypes[] = {
    {"cmr_consignment_note", {"CMR consignment note", "CMR товарителница"}},
    {"delivery_note", {"Delivery note", "Доставна бележка"}},
    {"packing_list", {"Packing list", "Опаковъчен лист"}},
    {"customs_document", {"Customs document", "Митнически документ"}},
    {"delivery_document", {"Delivery document", "Документ за доставка"}},
};

// Null for "other" and for unknown keys, so callers need a fallback. A found pointer leads into
// the constant table and never dangles.
const DocumentType* documentType(const QString& key)
{
    for (const DocumentType& type : kDocumentTypes) {
        if (key == QLatin1String(type.key))
            return &type;
    }
    return nullptr;
}

} // namespace

QString attachmentStorageReference(const QString& url, const std::optional<QString>& bucket, const std::optional<QString>& path)
{
    // Half a location is not enough: a bucket with a missing or empty path gives the url.
    if (bucket && path && !bucket->isEmpty() && !path->isEmpty())
        return DocumentLocation::create(*bucket, *path).toReference();
    return url;
}

QCoro::Task<QString> TripAttachmentFiles::openDocumentFile(QString storedAddress, QString)
{
    // The fallback file name is ignored here; only the address and the cache kind reach the
    // storage.
    return m_storage.openDocumentFile(std::move(storedAddress), QString::fromLatin1(tripAttachmentCacheKind));
}

std::uint64_t TripAttachmentFiles::cacheGeneration() const
{
    return m_storage.session().generation();
}

const QList<QString>& tripDocumentTypeKeys()
{
    // Built on the first call and kept, so the returned reference stays valid: the five table keys
    // in table order, then "other".
    static const QList<QString> keys = [] {
        QList<QString> out;
        for (const DocumentType& type : kDocumentTypes)
            out.append(QString::fromLatin1(type.key));
        out.append(u"other"_qs);
        return out;
    }();
    return keys;
}

QString defaultTripDocumentTypeLabel(const QString& key)
{
    const DocumentType* type = documentType(key);
    return type ? type->label.english() : key;
}

QString tripDocumentTypeLabel(Language language, const QString& label, const std::optional<QString>& key)
{
    if (!key)
        return label;
    // The comparison is exact. With key "packing_list", the label "Packing list" is taken as the
    // default and shown in Bulgarian as "Опаковъчен лист", while "Packing List 2" counts as the
    // user's own name and comes back unchanged.
    if (label != defaultTripDocumentTypeLabel(*key))
        return label;
    const DocumentType* type = documentType(*key);
    return type ? type->label.pick(language) : label;
}

std::pair<QString, QString> documentEditStart(const TripCustomAttachment& attachment)
{
    const QString name = attachment.label && !attachment.label->isEmpty() ? *attachment.label : attachment.fileName;
    // A stored key wins over the driver's kind, and that over detection, so a type once chosen is
    // not guessed again.
    if (attachment.labelKey && !attachment.labelKey->isEmpty())
        return {name, *attachment.labelKey};
    if (attachment.driverDocumentKind == u"cmr"_qs)
        return {name, u"cmr_consignment_note"_qs};
    if (attachment.driverDocumentKind == u"pod"_qs)
        return {name, u"delivery_document"_qs};
    // Detection gets the raw label, not `name`, because the file name is passed beside it and
    // would otherwise be searched twice when there is no label.
    return {name, detectTripDocumentType(attachment.label.value_or(QString()), attachment.fileName).value_or(u"other"_qs)};
}

std::optional<QString> detectTripDocumentType(const QString& label, const QString& fileName)
{
    // "_", "-", blanks and dots separate words; a digit or letter joins them ("scan_cmr2").
    static const QRegularExpression consignment(
        u"(^|[^a-zа-я0-9])(cmr|чмр|товарителниц[аи])([^a-zа-я0-9]|$)"_qs, QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression delivery(u"(^|[^a-zа-я0-9])pod([^a-zа-я0-9]|$)"_qs, QRegularExpression::CaseInsensitiveOption);
    // The blank keeps the end of the label and the start of the file name from joining into one
    // word. An empty label and "scan_cmr.pdf" match the first pattern, since "_" and "." both end
    // a word.
    const QString names = label + u' ' + fileName;
    // Tested before the delivery pattern, so a name with both words, such as "cmr pod.pdf",
    // becomes a consignment note.
    if (consignment.match(names).hasMatch())
        return u"cmr_consignment_note"_qs;
    if (delivery.match(names).hasMatch())
        return u"delivery_document"_qs;
    static const QStringList deliveryLabels{u"proof of delivery"_qs, u"delivery note"_qs, u"delivery document"_qs,
        u"документ за доставка"_qs, u"доставна бележка"_qs};
    // Here the whole label must equal a phrase once trimmed and lower-cased; the file name plays
    // no part. " Proof of Delivery " matches, "proof of delivery 2" does not.
    if (deliveryLabels.contains(label.trimmed().toLower()))
        return u"delivery_document"_qs;
    return std::nullopt;
}

QCoro::Task<bool> deleteTripCustomAttachment(ProviderContainer& account, AttachmentDeletionHooks hooks, QString attachmentId,
    std::optional<Trip> trip, Language language)
{
    if (!trip)
        co_return false;
    const QString tripId = trip->id;
    // The account may end (a sign-out) while a step waits: after each wait it is touched only
    // while it lives, and its end is not said as a failure.
    const AsyncGuard::Ticket alive = account.lifetimeTicket();
    // Kept instead of reported in the catch block, so that the check for an ended account comes
    // before any message.
    std::exception_ptr failure;
    try {
        TripCustomAttachmentsNotifier& list = account.read(tripCustomAttachmentsProvider(tripId));
        std::optional<TripCustomAttachment> attachment;
        // The match is copied out of the list, so it does not depend on the list staying unchanged
        // during the waits below.
        if (const QList<TripCustomAttachment>* loaded = list.state().valueOrNull()) {
            for (const TripCustomAttachment& each : *loaded) {
                if (each.id == attachmentId)
                    attachment = each;
            }
        }
        // Reached when the list is not loaded or does not hold the id; the repository is then
        // asked directly.
        if (!attachment)
            attachment = co_await account.read(tripAttachmentsRepositoryProvider).findTripCustomAttachment(attachmentId, tripId);
        throwIfOwnerGone(alive);
        if (!attachment)
            throw StateError(u"Attachment "_qs + attachmentId + u" was not found"_qs);

        bool fileDeleted = false;
        // A failed file deletion only leaves the flag false, as does an empty hook. Whether that
        // stops the deletion is decided below, from the row's bucket and path.
        try {
            const QString reference =
                attachmentStorageReference(attachment->fileUrl, attachment->storageBucket, attachment->storagePath);
            if (hooks.deleteDocument) {
                co_await hooks.deleteDocument(reference);
                fileDeleted = true;
            }
        } catch (...) {
            fileDeleted = false;
        }
        // Stands outside the inner try on purpose: its catch-all would swallow this exception and
        // the work would go on with an ended account.
        throwIfOwnerGone(alive);
        // An older row without bucket and path may point at a file that is long gone: the row
        // still goes.
        if (!fileDeleted && attachment->storageBucket && attachment->storagePath)
            throw StateError(u"The attachment file could not be deleted"_qs);
        if (!co_await account.read(tripAttachmentsRepositoryProvider).deleteTripCustomAttachmentRow(attachmentId))
            throw StateError(u"The attachment record could not be deleted"_qs);
        throwIfOwnerGone(alive);
        // Takes the entry out of a list that is still held, so the row disappears without waiting
        // for the reload that the invalidation asks for.
        if (account.exists(tripCustomAttachmentsProvider(tripId)))
            account.read(tripCustomAttachmentsProvider(tripId)).removeLocally(attachmentId);
        account.invalidate(tripCustomAttachmentsProvider(tripId));
    } catch (...) {
        failure = std::current_exception();
    }
    // Also catches the exceptions of throwIfOwnerGone, which end up in `failure` and are dropped
    // here without a message.
    if (!alive)
        co_return false;
    if (failure) {
        hooks.showMessage(attachmentTexts::deleteFailed.pick(language) + failureText(failure), true);
        co_return false;
    }
    hooks.showMessage(attachmentTexts::deleted.pick(language), false);
    co_return true;
}

} // namespace quorvane
