#pragma once

// One open scanner: its pages, the selected page, the running import or PDF build, the last saved
// PDF and the last failure, and every operation the scan screen calls on them. The pages' files
// live in the session's own folder, deleted with "Clear all", after an attach and when the session
// ends.

#include "documents/api/AttachmentFiles.h"
#include "documents/scan/ScanPages.h"

#include <QList>
#include <QObject>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

#include <qcoro/qcorotask.h>

namespace quorvane {

struct CmrScanState {
    QList<ScanPage> pages;
    std::optional<QString> selectedPageId;
    bool importing = false;
    bool buildingPdf = false;
    std::optional<QString> savedPdfPath;
    std::optional<CmrCropErrorCode> error;

    // At least one page, nothing running, and every page without error, not busy, reviewed and
    // with a usable quad.
    bool canBuildPdf() const;
    int errorPageCount() const;
    int pagesToReviewCount() const;
};

bool isScanPageReady(const ScanPage& page);

// The save dialog (`choosePath`), then `bytes` written where it pointed (".pdf" added when the
// path does not end in it, in any case), committed to disk: the path, none when cancelled. Throws
// StateError when the file cannot be written. No size limit.
QCoro::Task<std::optional<QString>> saveScanPdfAs(QByteArray bytes,
    std::function<QCoro::Task<std::optional<QString>>()> choosePath);

class CmrScanNotifier : public QObject {
    Q_OBJECT
public:
    explicit CmrScanNotifier(std::shared_ptr<ScanImageStore> store, QObject* parent = nullptr);
    ~CmrScanNotifier() override;

    const CmrScanState& state() const { return m_state; }
    std::optional<ScanPage> selectedPage() const;
    const std::shared_ptr<ScanImageStore>& store() const { return m_store; }

    void updatePage(const ScanPage& page);
    void selectPage(const QString& id);
    void removePage(const QString& id);
    void reorderPages(int oldIndex, int newIndex);
    void confirmSelectedPage();
    void resetSelectedCrop();
    void updateSelectedQuad(const DocumentQuad& quad);

    // Files chosen or dropped, one after the other, each page appended as soon as it is ready.
    // Nothing while an import runs.
    QCoro::Task<void> importFiles(QStringList paths);
    QCoro::Task<void> rotateSelectedPage(bool clockwise);
    QCoro::Task<void> detectSelectedPageAgain();

    // The PDF as a picked file named `fileName` for attaching (at most 50 MiB), none when it
    // cannot be built now or failed (the state's error says why).
    std::optional<PickedAttachmentFile> buildPdf(const QString& fileName);
    // The PDF written to the path `choosePath` gives (".pdf" added when missing); none chosen
    // leaves no saved path.
    QCoro::Task<void> saveScanPdf(std::function<QCoro::Task<std::optional<QString>>()> choosePath);

    // Deletes the session's folder and empties the state.
    void reset();

Q_SIGNALS:
    void stateChanged();

private:
    void publish(CmrScanState state);
    void appendImported(const ScanPage& page);

    std::shared_ptr<ScanImageStore> m_store;
    CmrScanState m_state;
};

} // namespace quorvane
