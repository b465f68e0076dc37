/*
 * Gathers descriptors for the files that belong to an invoice and turns them into bytes in memory.
 * collectInvoiceRelatedDocuments joins the invoice's own attachments with those of its linked work
 * orders, and downloadRelatedDocuments then splits a descriptor list into files and failures. Work
 * order reads and downloads both run through forEachIndexInParallel and write into one slot per
 * index, so the output follows input order whatever finishes first. These coroutines hold the
 * service by shared_ptr, which keeps it alive across their suspensions. The size estimates and the
 * stored invoice PDF stand apart from that path.
 */
#include "finance/documents/RelatedDocuments.h"

#include "core/backend/BackendClient.h"
#include "core/backend/RestQuery.h"
#include "core/models/RecordJson.h"
#include "core/models/RecordLists.h"
#include "core/runtime/AppErrors.h"
#include "core/runtime/AwaitEvery.h"
#include "documents/api/CompanyDocumentStorage.h"
#include "documents/api/DocumentCache.h"
#include "documents/api/DocumentLocation.h"
#include "settings/api/EmailHtml.h"
#include "work_orders/api/InvoiceWorkOrders.h"

#include <QDebug>
#include <QRegularExpression>

#include <memory>
#include <typeinfo>

// Every task is named before it is awaited: GCC 12 destroys the temporaries of an awaited full
// expression twice.

namespace quorvane {

namespace {

// Bounds the work orders read at once as well as the downloads. Each work order can have two reads
// open, so collecting may reach eight requests at a time.
constexpr int kParallelDownloads = 4;
constexpr int kDownloadAttempts = 3;
constexpr Clock::Duration kRetryStep{200};

// Rounds up, for a >= 0 and b > 0: ceilDiv(100, 76) is 175 / 76 = 2, and ceilDiv(0, 3) is 0.
qint64 ceilDiv(qint64 a, qint64 b)
{
    return (a + b - 1) / b;
}

} // namespace

// Expects a bare extension in any letter case: "PDF" gives application/pdf, while ".pdf" with its
// dot or an unlisted type falls back to application/octet-stream.
QString mimeTypeForFileType(const QString& fileType)
{
    static const QHash<QString, QString> types = {
        {u"pdf"_qs, u"application/pdf"_qs},
        {u"jpg"_qs, u"image/jpeg"_qs},
        {u"jpeg"_qs, u"image/jpeg"_qs},
        {u"png"_qs, u"image/png"_qs},
        {u"gif"_qs, u"image/gif"_qs},
        {u"doc"_qs, u"application/msword"_qs},
        {u"docx"_qs, u"application/vnd.openxmlformats-officedocument.wordprocessingml.document"_qs},
        {u"txt"_qs, u"text/plain"_qs},
        {u"rtf"_qs, u"application/rtf"_qs},
        {u"odt"_qs, u"application/vnd.oasis.opendocument.text"_qs},
    };
    return types.value(fileType.toLower(), u"application/octet-stream"_qs);
}

// Letters and digits of every script survive, as do underscore, dot and hyphen. Each run of other
// characters becomes a single underscore, so " WO 12 / 7 " gives "WO_12_7". The fallback name
// applies only when nothing but whitespace was there.
QString safeWorkOrderNumber(const QString& number)
{
    static const QRegularExpression unsafe(u"[^\\p{L}\\p{N}_.\\-]+"_qs);
    QString safe = number.trimmed().replace(unsafe, u"_"_qs);
    return safe.isEmpty() ? u"work_order"_qs : safe;
}

// Puts the work order number in front of an attachment's name unless the name already begins with
// it, so files from several work orders can be told apart in one mail.
QString workOrderAttachmentFileName(const QString& workOrderNumber, const QString& fileName)
{
    const QString base = safeWorkOrderNumber(workOrderNumber);
    const QString name = fileName.trimmed();
    if (name.isEmpty())
        return base + u"_attachment"_qs;
    const auto startsWithPrefix = [&name](const QString& prefix) {
        // A blank number has to be turned down here, since every name starts with the empty string
        // and would then pass as already prefixed.
        if (prefix.isEmpty() || !name.startsWith(prefix, Qt::CaseInsensitive))
            return false;
        if (name.size() == prefix.size())
            return true;
        // The prefix must end at a separator: for "WO-12", "wo-12 photo.jpg" keeps its name, but
        // "WO-123.pdf" belongs to another number and becomes "WO-12_WO-123.pdf". The equal-length
        // case has returned by now, so this index exists.
        const QChar next = name.at(prefix.size());
        return next.isSpace() || next == u'_' || next == u'.' || next == u'-';
    };
    // Both spellings count, the number as typed and its cleaned form, because a name may carry
    // either "12/7" or "12_7".
    if (startsWithPrefix(workOrderNumber.trimmed()) || startsWithPrefix(base))
        return name;
    return base + u'_' + name;
}

// With an empty body and one attachment of 100 bytes, base64 takes 34 * 4 = 136 bytes, line breaks
// add 2 and part headers 512, so the result is 8192 + 650 = 8842.
qint64 estimateMimeMessageSize(const QList<qint64>& attachmentSizes, const QString& htmlBody)
{
    qint64 size = ceilDiv(htmlBody.toUtf8().size(), 3) * 4 + 8192;
    for (const qint64 a : attachmentSizes) {
        if (a <= 0)
            continue;
        const qint64 encoded = ceilDiv(a, 3) * 4;
        size += encoded + ceilDiv(encoded, 76) + 512;
    }
    return size;
}

// The main document is counted as one more attachment, and both estimates must hold, each limit
// itself still being allowed. A main document of size 0 adds nothing to the encoded estimate.
bool emailFitsGmailLimits(qint64 mainDocumentSize, const QString& htmlBody, const QList<InMemoryFile>& attachments)
{
    QList<qint64> sizes{mainDocumentSize};
    for (const InMemoryFile& file : attachments)
        sizes.append(file.bytes.size());
    return estimateEmailSizeBytes(sizes, htmlBody) <= kEmailRawSizeLimit
        && estimateMimeMessageSize(sizes, htmlBody) <= kEmailEncodedSizeLimit;
}

// The client is held by reference across the await, so the caller must keep it alive until the
// task ends.
QCoro::Task<QList<InvoiceCustomAttachment>> loadInvoiceCustomAttachments(BackendClient& client, QString invoiceId)
{
    QList<InvoiceCustomAttachment> out;
    try {
        const Json rows = co_await client.from(u"invoice_custom_attachments"_qs)
                              .select(u"*"_qs)
                              .eq(u"invoice_id"_qs, invoiceId)
                              .order(u"uploaded_at"_qs, RestOrder::desc())
                              .execute();
        out = records::listFromJsonOrNone<InvoiceCustomAttachment>(rows);
    } catch (const std::exception& error) {
        // Logs only the exception's type, which keeps the message text, and whatever it may quote
        // from the request, out of the log.
        qWarning().noquote() << u"Invoice attachments could not be read (%1)."_qs.arg(QString::fromLatin1(typeid(error).name()));
        out.clear();
    }
    co_return out;
}

// An invoice without an id yields an empty list and no service call. These descriptors leave
// bucket and path unset, so descriptorReference reads them by their file URL.
QCoro::Task<QList<RelatedDocumentDescriptor>> collectInvoiceAttachments(std::shared_ptr<InvoiceEmailService> service, Invoice invoice)
{
    QList<RelatedDocumentDescriptor> out;
    if (!invoice.id || invoice.id->isEmpty())
        co_return out;
    auto loading = service->loadInvoiceAttachments(*invoice.id);
    const QList<InvoiceCustomAttachment> rows = co_await std::move(loading);
    for (const InvoiceCustomAttachment& row : rows) {
        RelatedDocumentDescriptor d;
        d.key = u"invoice-attachment:"_qs + row.id;
        d.reference = row.fileUrl;
        d.fileName = row.fileName;
        d.label = row.label.value_or(row.fileName);
        d.mimeType = mimeTypeForFileType(row.fileType);
        d.source = RelatedDocumentSource::invoiceAttachment;
        d.sizeBytes = row.fileSize;
        out.append(d);
    }
    co_return out;
}

namespace {

QCoro::Task<QList<RelatedDocumentDescriptor>> documentsOfWorkOrder(std::shared_ptr<InvoiceEmailService> service, QString tripId,
    bool includeAttachments, bool includePdf)
{
    QList<RelatedDocumentDescriptor> out;
    // Both reads run side by side; a work order that cannot be read contributes nothing.
    std::optional<QCoro::Task<std::optional<Trip>>> tripRead;
    // A QCoro task starts running when it is called, so storing it here and awaiting it later lets
    // the second read begin before the first has finished.
    tripRead.emplace(service->fetchTrip(tripId));
    std::optional<QCoro::Task<QList<TripCustomAttachment>>> attachmentsRead;
    if (includeAttachments)
        attachmentsRead.emplace(service->loadTripAttachments(tripId));
    std::optional<Trip> trip;
    QList<TripCustomAttachment> attachments;
    try {
        if (tripRead)
            trip = co_await std::move(*tripRead);
    } catch (const std::exception&) {
        trip.reset();
    }
    // Handled apart from the trip: when only this read fails, the work order's PDF is still
    // listed.
    try {
        if (attachmentsRead)
            attachments = co_await std::move(*attachmentsRead);
    } catch (const std::exception&) {
        attachments.clear();
    }
    // Without the trip its attachments are dropped too, even if they were read, because their
    // names and descriptors need the work order number.
    if (!trip)
        co_return out;
    const QString number = trip->tripNumber;
    if (includePdf && !trip->pdfUrl.value_or(QString()).isEmpty()) {
        RelatedDocumentDescriptor d;
        d.key = u"work-order-pdf:"_qs + tripId;
        d.reference = *trip->pdfUrl;
        // Only the file name uses the cleaned number; the label shows it as stored. Number "12/7"
        // gives "Work_Order_12_7.pdf" and "Work Order 12/7".
        d.fileName = u"Work_Order_"_qs + safeWorkOrderNumber(number) + u".pdf"_qs;
        d.label = u"Work Order "_qs + number;
        d.mimeType = u"application/pdf"_qs;
        d.source = RelatedDocumentSource::workOrderPdf;
        d.workOrderNumber = number;
        out.append(d);
    }
    for (const TripCustomAttachment& a : attachments) {
        RelatedDocumentDescriptor d;
        d.key = u"work-order-attachment:"_qs + a.id;
        d.reference = a.fileUrl;
        d.fileName = workOrderAttachmentFileName(number, a.fileName);
        d.label = a.label.value_or(a.fileName);
        d.mimeType = mimeTypeForFileType(a.fileType);
        d.source = RelatedDocumentSource::workOrderAttachment;
        d.sizeBytes = a.fileSize;
        d.workOrderNumber = number;
        d.storageBucket = a.storageBucket;
        d.storagePath = a.storagePath;
        out.append(d);
    }
    co_return out;
}

// Runs `step` for every index with at most `width` running at once; the next free worker takes
// the next index.
QCoro::Task<void> forEachIndexInParallel(int count, int width, std::function<QCoro::Task<void>(int)> step)
{
    // Shared by the workers as their one queue position. The test and the increment below have no
    // await between them, so workers resumed on one thread cannot take the same index.
    auto next = std::make_shared<int>(0);
    // A coroutine lambda reads its captures from the closure object, not from its own frame. This
    // closure must therefore outlive every worker, which holds because this function awaits them
    // all before it returns.
    const auto worker = [next, count, step]() -> QCoro::Task<void> {
        while (*next < count) {
            const int index = (*next)++;
            auto running = step(index);
            co_await std::move(running);
        }
    };
    std::vector<QCoro::Task<void>> workers;
    // Count 2 at width 4 starts two workers and count 10 starts four. Count 0 still starts one,
    // which ends at once, so awaitEvery is not handed an empty list.
    const int started = std::min(std::max(count, 1), width);
    for (int i = 0; i < started; ++i)
        workers.push_back(worker());
    QCoro::Task<void> awaiting = awaitEvery(std::move(workers));
    co_await std::move(awaiting);
}

} // namespace

QCoro::Task<QList<RelatedDocumentDescriptor>> collectWorkOrderDocuments(std::shared_ptr<InvoiceEmailService> service, Invoice invoice,
    bool includeAttachments, bool includeWorkOrderPdfs)
{
    const QList<QString> ids = invoiceLinkedTripIds(invoice);
    QList<RelatedDocumentDescriptor> out;
    if (ids.isEmpty())
        co_return out;
    // Sized once and not resized afterwards, so each step can assign its own element while others
    // are still running.
    auto results = std::make_shared<std::vector<QList<RelatedDocumentDescriptor>>>(ids.size());
    const std::function<QCoro::Task<void>(int)> step = [service, ids, results, includeAttachments,
                                                           includeWorkOrderPdfs](int index) -> QCoro::Task<void> {
        auto reading = documentsOfWorkOrder(service, ids[index], includeAttachments, includeWorkOrderPdfs);
        (*results)[std::size_t(index)] = co_await std::move(reading);
    };
    auto running = forEachIndexInParallel(int(ids.size()), kParallelDownloads, step);
    co_await std::move(running);
    for (const auto& list : *results)
        out.append(list);
    co_return out;
}

// Awaits the two parts in output order, the invoice's own attachments before the work orders,
// though both are already under way by then.
QCoro::Task<QList<RelatedDocumentDescriptor>> collectInvoiceRelatedDocuments(std::shared_ptr<InvoiceEmailService> service,
    Invoice invoice, bool includeWorkOrderPdfs, bool includeAttachments)
{
    QList<RelatedDocumentDescriptor> out;
    if (!includeWorkOrderPdfs && !includeAttachments)
        co_return out;
    std::optional<QCoro::Task<QList<RelatedDocumentDescriptor>>> own;
    if (includeAttachments)
        own.emplace(collectInvoiceAttachments(service, invoice));
    // The two flags stand in the opposite order to this function's own parameters. Both are bool,
    // so a swap would compile without complaint.
    auto workOrders = collectWorkOrderDocuments(service, invoice, includeAttachments, includeWorkOrderPdfs);
    if (own)
        out = co_await std::move(*own);
    out.append(co_await std::move(workOrders));
    co_return out;
}

// A bucket without a path, or either one empty, is not enough to build a location, and the
// reference text is used instead.
QString descriptorReference(const RelatedDocumentDescriptor& descriptor)
{
    if (descriptor.storageBucket && descriptor.storagePath && !descriptor.storageBucket->isEmpty()
        && !descriptor.storagePath->isEmpty())
        return DocumentLocation::create(*descriptor.storageBucket, *descriptor.storagePath).toReference();
    return descriptor.reference;
}

QCoro::Task<std::optional<InMemoryFile>> downloadRelatedDocument(std::shared_ptr<InvoiceEmailService> service,
    RelatedDocumentDescriptor descriptor)
{
    for (int attempt = 1; attempt <= kDownloadAttempts; ++attempt) {
        QByteArray bytes;
        bool failed = false;
        try {
            auto downloading = service->download(descriptorReference(descriptor));
            bytes = co_await std::move(downloading);
        } catch (const std::exception&) {
            // The language forbids co_await inside a handler, so the failure leaves it as a flag
            // and the pause happens below.
            failed = true;
        }
        if (!failed) {
            // An empty object stays empty: asking again cannot help.
            if (bytes.isEmpty())
                co_return std::nullopt;
            co_return InMemoryFile{bytes, descriptor.fileName, descriptor.mimeType};
        }
        Clock* clock = service->retryClock();
        // The pause grows with the attempt number, and the last attempt has none, as nothing
        // follows it.
        if (attempt < kDownloadAttempts && clock)
            co_await clock->sleep(kRetryStep * attempt);
    }
    co_return std::nullopt;
}

// A descriptor whose file came back empty lands in `failed` like one that could not be read. If
// the second of three fails, `downloaded` holds the first and third, so its positions no longer
// match those of the descriptors.
QCoro::Task<RelatedDocumentDownload> downloadRelatedDocuments(std::shared_ptr<InvoiceEmailService> service,
    QList<RelatedDocumentDescriptor> descriptors)
{
    RelatedDocumentDownload result;
    if (descriptors.isEmpty())
        co_return result;
    auto answers = std::make_shared<std::vector<std::optional<InMemoryFile>>>(descriptors.size());
    const std::function<QCoro::Task<void>(int)> step = [service, descriptors, answers](int index) -> QCoro::Task<void> {
        auto downloading = downloadRelatedDocument(service, descriptors[index]);
        (*answers)[std::size_t(index)] = co_await std::move(downloading);
    };
    auto running = forEachIndexInParallel(int(descriptors.size()), kParallelDownloads, step);
    co_await std::move(running);
    for (qsizetype i = 0; i < descriptors.size(); ++i) {
        if (const auto& file = (*answers)[std::size_t(i)])
            result.downloaded.append(*file);
        else
            result.failed.append(descriptors[i]);
    }
    co_return result;
}

// Storage and cache must outlive the task, since both are used again after the download. A null
// cache means every call goes to storage.
QCoro::Task<std::optional<QByteArray>> loadStoredInvoicePdf(CompanyDocumentStorage& storage, DocumentCache* cache,
    QString reference)
{
    const QString kind = u"invoice"_qs;
    try {
        // Has to be read before the download: taken afterwards, it would name the session that is
        // current by then and not the one that asked for the bytes.
        const std::uint64_t generation = storage.session().generation();
        // An empty cached entry counts as a miss and is downloaded again.
        if (cache)
            if (std::optional<QByteArray> cached = cache->readDocumentCache(reference, kind); cached && !cached->isEmpty())
                co_return cached;
        auto downloading = storage.downloadDocument(reference);
        QByteArray bytes = co_await std::move(downloading);
        if (cache) {
            // A session that moved on during the download must not get the bytes.
            cache->writeDocumentCache(reference, bytes, generation, kind);
        }
        co_return bytes;
    } catch (const std::exception& error) {
        qWarning().noquote() << u"Document download failed (%1)."_qs.arg(QString::fromLatin1(typeid(error).name()));
    }
    co_return std::nullopt;
}

} // namespace quorvane
