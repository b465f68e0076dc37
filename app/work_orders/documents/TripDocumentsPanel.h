#pragma once

// The documents an import of a work order starts from: up to 10 files (JPG, PNG, PDF or TIF, at
// most 50 MB each), added one at a time from the camera, the picture folder or a file, that become
// the editor's attachments; every accepted file is read by the document extraction. A selection
// generation and the document session's generation make sure a slow extraction fills the editor
// only while the files and the account it was started for still stand.

#include "core/runtime/AsyncGuard.h"
#include "core/runtime/TextPair.h"
#include "extraction/api/OcrDocuments.h"
#include "extraction/api/OcrExtraction.h"
#include "extraction/api/TripDocumentExtractor.h"
#include "extraction/api/TripOcrData.h"
#include "work_orders/editor/QueuedDocumentImport.h"

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <memory>
#include <optional>

#include <qcoro/qcorotask.h>

namespace quorvane {

namespace tripDocumentTexts {
inline constexpr TextPair title{"Trip Documents", "Документи на курса"};
inline constexpr TextPair subtitle{"Upload relevant documents for this trip", "Качете необходимите документи за този курс"};
inline constexpr TextPair pickFailed{"Error picking files: ", "Грешка при избиране на файлове: "};
inline constexpr TextPair tooLargeStart{"File \"", "Файлът \""};
inline constexpr TextPair tooLargeEnd{"\" exceeds the 50MB limit", "\" надвишава ограничението от 50 MB"};
inline constexpr TextPair tooMany{"Maximum allowed file count: 10", "Максимален брой файлове: 10"};
inline constexpr TextPair extracting{"Extracting trip data from document...\nThis may take a minute.",
    "Извличане на данни за курса от документа...\nТова може да отнеме минута."};
inline constexpr TextPair parseFailed{
    "Could not read enough work-order fields from this document. Please create the work order manually.",
    "Не бяха прочетени достатъчно полета от документа. Създайте заявката ръчно."};
inline constexpr TextPair validationFailed{
    "The work-order OCR result is missing required data. Please review the document and try again.",
    "В OCR резултата за заявката липсват задължителни данни. Прегледайте документа и опитайте отново."};
inline constexpr TextPair processingFailed{"Error processing document with OCR: ", "Грешка при обработка на документа с OCR: "};
inline constexpr TextPair clickToUpload{"Click to upload files", "Натиснете, за да качите файлове"};
inline constexpr TextPair allowedFormats{"Allowed file formats: JPG, PNG, PDF, TIF", "Разрешени файлови формати: JPG, PNG, PDF, TIF"};
inline constexpr TextPair maxSize{"Maximum allowed file size: 50 MB", "Максимален размер на файл: 50 MB"};
inline constexpr TextPair selectedFiles{"Selected files (%1)", "Избрани файлове (%1)"};
inline constexpr TextPair takePhotoDetail{"Capture document with camera", "Заснемете документ с камерата"};
inline constexpr TextPair fromGalleryDetail{"Select an existing photo", "Изберете съществуваща снимка"};
inline constexpr TextPair browseFiles{"Browse files", "Преглед на файловете"};
inline constexpr TextPair browseFilesDetail{"Select a PDF or image file", "Изберете PDF или файл с изображение"};
// What the desktop answers the camera: it has none to capture with.
inline constexpr TextPair cameraUnsupported{"Camera capture is only supported on mobile devices.",
    "Заснемането с камера се поддържа само на мобилни устройства."};
} // namespace tripDocumentTexts

// What the dispatcher must settle before saving an imported work order: "missing-loading" when no
// stop read is a loading, "missing-unloading" when none is an unloading, in this order.
QList<TripImportIssue> tripImportWarnings(const TripOcrData& data, Language language);

// The name of a picked file: the text after the path's last "/".
QString pickedFileName(const QString& path);
// "0 B" below one byte, else the size in B, KB, MB or GB (powers of 1024) with one decimal.
QString formatImportFileSize(qint64 bytes);
// The symbol of a picked file by its lower-cased extension: a page, a picture or a clip.
QString pickedFileSymbol(const QString& path);

// The message a failed extraction shows in the work-order imports: quota and time-out in their
// fixed texts, every other failure as one that read too little.
QString describeTripOcrFailure(const TripExtractionResult& result, Language language);

// Answers every document with the generic failure, so that an import is entered by hand; for an
// editor whose account has no reader.
class UnavailableTripDocumentExtractor final : public TripDocumentExtractor {
public:
    QCoro::Task<TripExtractionResult> extract(QByteArray bytes, QString mimeType) override;
};

// What the panel asks of the editor it imports into. Kept alive by a running extraction, which
// may end after the panel.
class TripDocumentsPanelHost {
public:
    virtual ~TripDocumentsPanelHost() = default;
    // The system file dialog for several files of the allowed extensions; none when cancelled.
    virtual QCoro::Task<std::optional<QStringList>> chooseFiles(QStringList extensions) = 0;
    // Size and content of a picked file; both throw when the file cannot be read.
    virtual qint64 fileSize(const QString& path) = 0;
    virtual QByteArray readFile(const QString& path) = 0;
    // The document session's generation: it moves when the account or the company changes.
    virtual std::uint64_t sessionGeneration() = 0;
    // The editor's selected attachment files, replaced by a copy of the panel's.
    virtual void setSelectedFiles(QStringList files) = 0;
    // The editor's import of a read document, with the path of the file it came from.
    virtual QCoro::Task<void> applyQueuedImport(QueuedDocumentImport queued, QString path) = 0;
    virtual void showProgress(const QString& text) = 0;
    virtual void closeProgress() = 0;
};

class TripDocumentsPanel : public QObject {
    Q_OBJECT
public:
    static constexpr int kMaxFiles = 10;
    static constexpr qint64 kMaxMegabytes = 50;
    static const QStringList& allowedExtensions();

    TripDocumentsPanel(TripDocumentExtractor& extractor, std::shared_ptr<TripDocumentsPanelHost> host, Language language,
        QObject* parent = nullptr);

    const QStringList& selectedFiles() const { return m_files; }
    const std::optional<QString>& errorText() const { return m_error; }
    bool busy() const { return m_busy; }
    int selectionGeneration() const { return m_generation; }
    // The size a picked file shows; 0 when it cannot be read any more.
    qint64 fileSizeOf(const QString& path) const;

    void addFiles(const QStringList& files);
    void removeFileAt(int index);
    void setError(QString text);
    void clearError();
    void setExtractionFailure(const TripExtractionResult& result);
    bool isExtractionCurrent(const QString& file, std::uint64_t sessionGeneration, int selectionGeneration) const;

    // The source sheet's three ways. Each picks while no extraction runs; a file chosen for the
    // same account is added and extracted (several chosen files, one after the other).
    QCoro::Task<void> takeDocumentPhoto();
    QCoro::Task<void> chooseDocumentFromGallery();
    QCoro::Task<void> pickFiles();
    // One picked file: refused above 50 MB or as the eleventh, else added and extracted.
    QCoro::Task<void> addPickedDocument(QString file);
    QCoro::Task<void> extractFromDocument(QString file);

signals:
    void changed();

private:
    QCoro::Task<void> pickWith(QStringList extensions);

    TripDocumentExtractor& m_extractor;
    std::shared_ptr<TripDocumentsPanelHost> m_host;
    Language m_language;
    QStringList m_files;
    std::optional<QString> m_error;
    bool m_busy = false;
    int m_generation = 0;
    AsyncGuard m_guard;
};

} // namespace quorvane
