/*
 * Takes picked files through size and count checks into the selection, then reads each accepted
 * one and hands the result to the host editor. The three source methods lead to pickWith, except
 * the camera, which ends in an error text; pickWith feeds addPickedDocument one path at a time,
 * and that awaits extractFromDocument. m_busy keeps a second pick or extraction from starting
 * through these entry points. After each wait the code tests its guard ticket and the generations
 * before it uses the panel again, because the selection, the session or the panel itself may have
 * changed meanwhile.
 */
#include "work_orders/documents/TripDocumentsPanel.h"

#include <algorithm>
#include <bit>

#include "core/runtime/AppErrors.h"
#include "core/runtime/FailureText.h"

namespace quorvane {

namespace {

QString fileNameOf(const QString& path)
{
    const qsizetype slash = path.lastIndexOf(u'/');
    return slash < 0 ? path : path.mid(slash + 1);
}

} // namespace

QString describeTripOcrFailure(const TripExtractionResult& result, Language language)
{
    // The first two slots share one text, so those failures read the same to the user.
    static constexpr OcrFailureTexts workOrderTexts{
        tripDocumentTexts::parseFailed, tripDocumentTexts::parseFailed, tripDocumentTexts::validationFailed};
    return describeOcrFailure(workOrderTexts, result, language);
}

QList<TripImportIssue> tripImportWarnings(const TripOcrData& data, Language language)
{
    struct MissingStop {
        ActivityType kind;
        const char16_t* code;
        TextPair message;
    };
    // The table's order is the order of the issues. With no activities read at all, both are
    // reported.
    static constexpr MissingStop kMissing[] = {
        {ActivityType::loading, u"missing-loading",
            {"OCR import is missing a loading activity. Review before saving.",
                "При OCR импорта липсва товарене. Прегледайте преди запазване."}},
        {ActivityType::unloading, u"missing-unloading",
            {"OCR import is missing an unloading activity. Review before saving.",
                "При OCR импорта липсва разтоварване. Прегледайте преди запазване."}},
    };
    QList<TripImportIssue> issues;
    for (const MissingStop& missing : kMissing) {
        const bool read = std::any_of(data.activities.cbegin(), data.activities.cend(),
            [&](const TripOcrActivity& activity) { return activity.type == missing.kind; });
        if (!read)
            issues.append({QString::fromUtf16(missing.code), missing.message.pick(language), true});
    }
    return issues;
}

QCoro::Task<TripExtractionResult> UnavailableTripDocumentExtractor::extract(QByteArray, QString)
{
    // Ends without waiting on anything; extractFromDocument then shows it as an ordinary
    // extraction failure.
    co_return TripExtractionResult::failure(OcrFailureReason::unknown);
}

QString pickedFileName(const QString& path)
{
    return path.section(u'/', -1);
}

QString formatImportFileSize(qint64 bytes)
{
    if (bytes < 1)
        return QStringLiteral("0 B");
    static const char* const units[] = {"B", "KB", "MB", "GB"};
    // Each unit spans ten bits, so the highest set bit selects it: 1023 has bit width 10, giving 9
    // / 10 = 0 and "1023.0 B"; 1536 has width 11, giving 10 / 10 = 1 and "1.5 KB". Zero and
    // negative sizes have returned above.
    int k = (int(std::bit_width(quint64(bytes))) - 1) / 10;
    // Keeps the index inside units: sizes from 1024 GB up stay in GB.
    k = std::min(k, 3);
    const double value = double(bytes) / double(quint64(1) << (10 * k));
    return QString::number(value, 'f', 1) + u' ' + QLatin1String(units[k]);
}

QString pickedFileSymbol(const QString& path)
{
    const QString name = pickedFileName(path);
    const qsizetype dot = name.lastIndexOf(u'.');
    // A name without a dot has an empty extension and gets the clip.
    const QString extension = dot < 0 ? QString() : name.mid(dot + 1).toLower();
    if (extension == u"pdf")
        return QString::fromUtf8("\U0001F4C4");
    if (extension == u"jpg" || extension == u"jpeg" || extension == u"png" || extension == u"tif" || extension == u"tiff")
        return QString::fromUtf8("\U0001F5BC\uFE0F");
    return QString::fromUtf8("\U0001F4CE");
}

const QStringList& TripDocumentsPanel::allowedExtensions()
{
    static const QStringList extensions{u"jpg"_qs, u"jpeg"_qs, u"png"_qs, u"pdf"_qs, u"tif"_qs, u"tiff"_qs};
    return extensions;
}

TripDocumentsPanel::TripDocumentsPanel(TripDocumentExtractor& extractor, std::shared_ptr<TripDocumentsPanelHost> host,
    Language language, QObject* parent)
    : QObject(parent)
    , m_extractor(extractor)
    , m_host(std::move(host))
    , m_language(language)
{
}

qint64 TripDocumentsPanel::fileSizeOf(const QString& path) const
{
    try {
        // The host throws for an unreadable file; catching it here lets the file list still be
        // drawn after a file has vanished.
        return m_host->fileSize(path);
    } catch (...) {
        return 0;
    }
}

void TripDocumentsPanel::addFiles(const QStringList& files)
{
    m_files.append(files);
    // The new generation makes any extraction already running stale. The host is not told here, so
    // a caller must pass the new selection on with setSelectedFiles, as addPickedDocument does.
    ++m_generation;
    m_error.reset();
    emit changed();
}

void TripDocumentsPanel::removeFileAt(int index)
{
    if (index < 0 || index >= m_files.size())
        return;
    m_files.removeAt(index);
    // Removing any file, not just the one being read, makes a running extraction's result
    // unwanted.
    ++m_generation;
    m_error.reset();
    emit changed();
    m_host->setSelectedFiles(m_files);
}

void TripDocumentsPanel::setError(QString text)
{
    m_error = std::move(text);
    emit changed();
}

void TripDocumentsPanel::clearError()
{
    // Without an error there is nothing to redraw, so no signal goes out.
    if (!m_error)
        return;
    m_error.reset();
    emit changed();
}

void TripDocumentsPanel::setExtractionFailure(const TripExtractionResult& result)
{
    setError(describeTripOcrFailure(result, m_language));
}

bool TripDocumentsPanel::isExtractionCurrent(const QString& file, std::uint64_t sessionGeneration, int selectionGeneration) const
{
    // All three must hold: the same session, an unchanged selection and the file still in it.
    return m_host->sessionGeneration() == sessionGeneration && m_generation == selectionGeneration && m_files.contains(file);
}

QCoro::Task<void> TripDocumentsPanel::takeDocumentPhoto()
{
    if (m_busy)
        co_return;
    setError(tripDocumentTexts::pickFailed.pick(m_language) + tripDocumentTexts::cameraUnsupported.pick(m_language));
}

QCoro::Task<void> TripDocumentsPanel::chooseDocumentFromGallery()
{
    // Built beforehand: GCC 12 cannot keep an initializer list alive across co_await.
    static const QStringList pictures{u"jpg"_qs, u"jpeg"_qs, u"png"_qs};
    co_await pickWith(pictures);
}

QCoro::Task<void> TripDocumentsPanel::pickFiles()
{
    co_await pickWith(allowedExtensions());
}

QCoro::Task<void> TripDocumentsPanel::pickWith(QStringList extensions)
{
    if (m_busy)
        co_return;
    const auto ticket = m_guard.ticket();
    const std::uint64_t session = m_host->sessionGeneration();
    std::optional<QStringList> chosen;
    std::exception_ptr failure;
    try {
        // This copy keeps the host alive while the dialog is open, even if the panel goes away
        // first.
        const std::shared_ptr<TripDocumentsPanelHost> host = m_host;
        QCoro::Task<std::optional<QStringList>> choosing = host->chooseFiles(extensions);
        chosen = co_await std::move(choosing);
    } catch (...) {
        // Only stored here, so that the checks below can drop it if the panel or the session is
        // gone.
        failure = std::current_exception();
    }
    // The ticket is tested first: once it no longer holds, m_host must not be read.
    if (!ticket || m_host->sessionGeneration() != session)
        co_return;
    if (failure) {
        setError(tripDocumentTexts::pickFailed.pick(m_language) + failureText(failure));
        co_return;
    }
    if (!chosen)
        co_return;
    for (const QString& path : std::as_const(*chosen)) {
        const int before = int(m_files.size());
        co_await addPickedDocument(path);
        // A refused file ends the pick; so does a change of the account.
        if (!ticket || m_host->sessionGeneration() != session || m_files.size() == before)
            co_return;
    }
}

QCoro::Task<void> TripDocumentsPanel::addPickedDocument(QString file)
{
    if (m_busy)
        co_return;
    const auto ticket = m_guard.ticket();
    const std::uint64_t session = m_host->sessionGeneration();
    qint64 size = 0;
    try {
        // The size is read before any byte of the file.
        size = m_host->fileSize(file);
    } catch (...) {
        setError(tripDocumentTexts::pickFailed.pick(m_language) + failureText(std::current_exception()));
        co_return;
    }
    if (!ticket || m_host->sessionGeneration() != session || m_busy)
        co_return;
    // Exactly 52428800 bytes (50 MB) passes; one byte more is refused.
    if (size / 1048576.0 > double(kMaxMegabytes)) {
        setError(tripDocumentTexts::tooLargeStart.pick(m_language) + fileNameOf(file) + tripDocumentTexts::tooLargeEnd.pick(m_language));
        co_return;
    }
    if (m_files.size() >= kMaxFiles) {
        setError(tripDocumentTexts::tooMany.pick(m_language));
        co_return;
    }
    // Must come before the extraction, which records the generation that addFiles has just raised
    // and requires the file to be in the selection.
    addFiles({file});
    m_host->setSelectedFiles(m_files);
    m_busy = true;
    emit changed();
    co_await extractFromDocument(file);
    // Without a valid ticket the members may no longer exist, so m_busy is left alone.
    if (!ticket)
        co_return;
    m_busy = false;
    emit changed();
}

QCoro::Task<void> TripDocumentsPanel::extractFromDocument(QString file)
{
    const auto ticket = m_guard.ticket();
    const std::uint64_t session = m_host->sessionGeneration();
    const int generation = m_generation;
    // Asked again after each wait. The ticket comes first because isExtractionCurrent reads
    // members of the panel.
    const auto wanted = [&] { return ticket && isExtractionCurrent(file, session, generation); };
    // The host, the extractor pointer and the language are copied into the coroutine so that the
    // steps after a wait need not go through the panel to reach them.
    const std::shared_ptr<TripDocumentsPanelHost> host = m_host;
    TripDocumentExtractor* extractor = &m_extractor;
    const Language language = m_language;
    host->showProgress(tripDocumentTexts::extracting.pick(language));
    bool progressOpen = true;
    std::exception_ptr failure;
    try {
        const QByteArray bytes = host->readFile(file);
        // Typed and checked; a photo also gets its PDF copy, the one the work order keeps, made on
        // the background runner.
        std::optional<PreparedOcrDocument> prepared;
        if (wanted()) {
            QCoro::Task<PreparedOcrDocument> preparing = prepareOcrDocumentInBackground(bytes, fileNameOf(file), language);
            prepared = co_await std::move(preparing);
        }
        if (prepared && wanted()) {
            // Named before the wait: GCC 12 destroys an awaited expression's temporaries twice.
            QCoro::Task<TripExtractionResult> extracting = extractor->extract(prepared->originalBytes, prepared->mimeType);
            const TripExtractionResult result = co_await std::move(extracting);
            if (wanted()) {
                // Closed before the import is applied, and noted in progressOpen so that the end
                // of the method does not close it twice.
                host->closeProgress();
                progressOpen = false;
                if (!result.success || !result.data) {
                    setExtractionFailure(result);
                } else {
                    // The extractor read the original bytes, but the import carries the prepared
                    // ones.
                    QueuedDocumentImport queued{*result.data, prepared->preparedBytes, prepared->fileName,
                        tripImportWarnings(*result.data, language)};
                    // The warnings travel twice, in the queued import and in its data; this has to
                    // happen before queued is moved away.
                    queued.data.importIssues += queued.issues;
                    QCoro::Task<void> applying = host->applyQueuedImport(std::move(queued), file);
                    co_await std::move(applying);
                }
            }
        }
    } catch (...) {
        failure = std::current_exception();
    }
    // Reached with progress still open when the work threw early or went stale. The local host
    // allows closing it even after the panel has gone.
    if (progressOpen)
        host->closeProgress();
    // A failure of an extraction nobody waits for any more is dropped without a message.
    if (failure && wanted())
        setError(tripDocumentTexts::processingFailed.pick(language) + failureText(failure));
}

} // namespace quorvane
