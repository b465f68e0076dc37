/*
 * Runs one scanning session: pages enter through an import, are corrected and confirmed, and leave
 * as one PDF, either handed back in memory or written to disk. An operation that changes something
 * copies the state, edits the copy and hands it to publish, which replaces m_state and signals.
 * Editing a page clears the path of the last saved PDF, and a new crop, turn or detection also
 * withdraws the confirmation a PDF needs. Operations that suspend hold a QPointer to the notifier
 * and read m_state afresh on resuming, since pages may have changed or the scanner may have closed
 * meanwhile.
 */
#include "documents/scan/CmrScanSession.h"

#include "core/runtime/AppErrors.h"
#include "core/runtime/AsyncGuard.h"
#include "core/runtime/SerializedBackground.h"
#include "documents/scan/PageDetection.h"
#include "documents/scan/ScanPdf.h"

#include <QPointer>
#include <QSaveFile>

namespace quorvane {

using namespace Qt::Literals::StringLiterals;

namespace {

// 50 × 1024 × 1024 bytes. buildPdf refuses only a larger result, so a PDF of exactly this size
// passes.
constexpr qsizetype kScanPdfMaxBytes = 52'428'800;

// Both inputs of a turn in one value, because turnPreview is handed to the background runner with
// a single argument.
struct TurnRequest {
    QByteArray png;
    bool clockwise = true;
};

QByteArray turnPreview(TurnRequest request)
{
    return rotateScanImage(std::move(request.png), request.clockwise);
}

// "scan" becomes "scan.pdf" and "scan.txt" becomes "scan.txt.pdf", while "scan.PDF" stays as it
// is.
QString withPdfExtension(const QString& chosen)
{
    return chosen.endsWith(u".pdf"_s, Qt::CaseInsensitive) ? chosen : chosen + u".pdf"_s;
}

} // namespace

// An error outweighs the other fields, so one failed page blocks the PDF for as long as it is in
// the list.
bool isScanPageReady(const ScanPage& page)
{
    return !page.error && !page.busy && page.reviewed && isUsableQuad(page.quad);
}

bool CmrScanState::canBuildPdf() const
{
    // The test for an empty list is needed because all_of is true for no pages.
    if (pages.isEmpty() || importing || buildingPdf)
        return false;
    return std::all_of(pages.begin(), pages.end(), isScanPageReady);
}

int CmrScanState::errorPageCount() const
{
    return int(std::count_if(pages.begin(), pages.end(), [](const ScanPage& p) { return p.error.has_value(); }));
}

// Pages with an error are left out, so no page is counted both here and in errorPageCount. The
// remaining tests negate isScanPageReady: when both counts are zero, every page is ready.
int CmrScanState::pagesToReviewCount() const
{
    return int(std::count_if(pages.begin(), pages.end(),
        [](const ScanPage& p) { return !p.error && (!p.reviewed || p.busy || !isUsableQuad(p.quad)); }));
}

CmrScanNotifier::CmrScanNotifier(std::shared_ptr<ScanImageStore> store, QObject* parent)
    : QObject(parent), m_store(std::move(store))
{
}

CmrScanNotifier::~CmrScanNotifier()
{
    // The photos of a scan left open are company documents: they go with it.
    m_store->removeFolder();
}

// The one place that assigns m_state. The new state is in place before the signal, so a directly
// connected slot reads it through state().
void CmrScanNotifier::publish(CmrScanState state)
{
    m_state = std::move(state);
    Q_EMIT stateChanged();
}

// An unset id, or one that matches no page, falls back to the first page. The result is a copy:
// edits reach the state only when they are published.
std::optional<ScanPage> CmrScanNotifier::selectedPage() const
{
    if (m_state.pages.isEmpty())
        return std::nullopt;
    if (m_state.selectedPageId) {
        for (const ScanPage& page : m_state.pages) {
            if (page.id == *m_state.selectedPageId)
                return page;
        }
    }
    return m_state.pages.first();
}

// Replaces the page with the same id. If that page was removed meanwhile, no page changes, so a
// turn can finish after its page is gone.
void CmrScanNotifier::updatePage(const ScanPage& page)
{
    CmrScanState next = m_state;
    for (ScanPage& existing : next.pages) {
        if (existing.id == page.id)
            existing = page;
    }
    // The PDF on disk no longer matches the pages.
    next.savedPdfPath.reset();
    publish(std::move(next));
}

void CmrScanNotifier::selectPage(const QString& id)
{
    if (std::none_of(m_state.pages.begin(), m_state.pages.end(), [&id](const ScanPage& p) { return p.id == id; }))
        return;
    CmrScanState next = m_state;
    next.selectedPageId = id;
    publish(std::move(next));
}

void CmrScanNotifier::removePage(const QString& id)
{
    const auto it = std::find_if(m_state.pages.begin(), m_state.pages.end(), [&id](const ScanPage& p) { return p.id == id; });
    if (it == m_state.pages.end())
        return;
    const qsizetype index = it - m_state.pages.begin();
    // Read before the removal and through selectedPage, so the first page counts as selected when
    // no id is set.
    const bool wasSelected = selectedPage() && selectedPage()->id == id;
    CmrScanState next = m_state;
    next.pages.removeAt(index);
    // Selects the page that moved into the gap, or else the new last one: of three pages, removing
    // index 1 selects the former third, and removing index 2 is clamped to index 1.
    if (wasSelected) {
        if (next.pages.isEmpty())
            next.selectedPageId.reset();
        else
            next.selectedPageId = next.pages.at(std::clamp<qsizetype>(index, 0, next.pages.size() - 1)).id;
    }
    next.savedPdfPath.reset();
    publish(std::move(next));
}

// newIndex counts in the list after the page was taken out: moving index 0 of A, B, C to 2 gives
// B, C, A. It is clamped, whereas an oldIndex out of range changes nothing.
void CmrScanNotifier::reorderPages(int oldIndex, int newIndex)
{
    if (oldIndex < 0 || oldIndex >= m_state.pages.size())
        return;
    CmrScanState next = m_state;
    const ScanPage moved = next.pages.takeAt(oldIndex);
    next.pages.insert(std::clamp<qsizetype>(newIndex, 0, next.pages.size()), moved);
    next.savedPdfPath.reset();
    publish(std::move(next));
}

void CmrScanNotifier::confirmSelectedPage()
{
    const std::optional<ScanPage> page = selectedPage();
    if (!page || page->error || !isUsableQuad(page->quad))
        return;
    ScanPage confirmed = *page;
    confirmed.reviewed = true;
    confirmed.edgesUncertain = false;
    CmrScanState next = m_state;
    qsizetype index = 0;
    for (qsizetype i = 0; i < next.pages.size(); ++i) {
        if (next.pages[i].id == confirmed.id) {
            next.pages[i] = confirmed;
            index = i;
        }
    }
    next.savedPdfPath.reset();
    const qsizetype n = next.pages.size();
    next.selectedPageId = confirmed.id;
    // Walks the other pages once, wrapping round: with four pages and index 2 it visits 3, 0 and
    // 1. The confirmed page stays selected when no other page awaits review.
    for (qsizetype k = 1; k < n; ++k) {
        const ScanPage& candidate = next.pages.at((index + k) % n);
        if (!candidate.error && !candidate.reviewed) {
            next.selectedPageId = candidate.id;
            break;
        }
    }
    publish(std::move(next));
}

void CmrScanNotifier::resetSelectedCrop()
{
    std::optional<ScanPage> page = selectedPage();
    if (!page || page->error)
        return;
    // Goes back to the default quad, not to detectedQuad.
    page->quad = DocumentQuad{};
    page->reviewed = false;
    page->edgesUncertain = true;
    updatePage(*page);
}

void CmrScanNotifier::updateSelectedQuad(const DocumentQuad& quad)
{
    std::optional<ScanPage> page = selectedPage();
    if (!page)
        return;
    page->quad = {quad.topLeft.clamped(), quad.topRight.clamped(), quad.bottomRight.clamped(), quad.bottomLeft.clamped()};
    page->reviewed = false;
    page->edgesUncertain = !isUsableQuad(quad);
    updatePage(*page);
}

void CmrScanNotifier::appendImported(const ScanPage& page)
{
    CmrScanState next = m_state;
    next.pages.append(page);
    // An import sets the selection only when there is none, so the page being worked on stays
    // selected.
    if (!next.selectedPageId)
        next.selectedPageId = page.id;
    publish(std::move(next));
}

QCoro::Task<void> CmrScanNotifier::importFiles(QStringList paths)
{
    if (paths.isEmpty() || m_state.importing)
        co_return;
    // The notifier may be destroyed during a wait. The weak pointer reveals that, and the
    // coroutine's own reference keeps the store object alive.
    QPointer<CmrScanNotifier> alive(this);
    const std::shared_ptr<ScanImageStore> store = m_store;
    CmrScanState started = m_state;
    started.importing = true;
    started.error.reset();
    started.savedPdfPath.reset();
    publish(std::move(started));
    for (const QString& path : paths) {
        QCoro::Task<ScanPage> importing = importScanFile(store, path);
        const ScanPage page = co_await importing;
        if (!alive)
            co_return;
        appendImported(page);
    }
    // Copied from the present state, so the pages appended by the loop are kept.
    CmrScanState ended = m_state;
    ended.importing = false;
    publish(std::move(ended));
}

QCoro::Task<void> CmrScanNotifier::rotateSelectedPage(bool clockwise)
{
    std::optional<ScanPage> page = selectedPage();
    if (!page || page->error || page->busy)
        co_return;
    const ScanPage before = *page;
    // While busy is set, a second turn or detection is refused and no PDF can be built.
    page->busy = true;
    updatePage(*page);
    QPointer<CmrScanNotifier> alive(this);
    std::optional<QByteArray> turned;
    try {
        QCoro::Task<QByteArray> turning = runSerializedInBackground(turnPreview, TurnRequest{before.previewPng, clockwise});
        turned = co_await turning;
    } catch (...) {
        turned.reset();
    }
    if (!alive)
        co_return;
    ScanPage next = before;
    next.busy = false;
    if (!turned) {
        // A failed turn marks the page itself; its picture and quad stay as they were before.
        next.error = CmrCropErrorCode::processingFailed;
        updatePage(next);
        co_return;
    }
    next.previewPng = *turned;
    std::swap(next.width, next.height);
    next.quad = turnQuad(before.quad, clockwise);
    next.detectedQuad = turnQuad(before.detectedQuad, clockwise);
    // Three clockwise quarter turns equal one counter-clockwise, which keeps the count within 0 to
    // 3: from 0, a turn to the left gives (0 + 3) % 4 = 3.
    next.rotationQuarterTurns = (before.rotationQuarterTurns + (clockwise ? 1 : 3)) % 4;
    next.reviewed = false;
    updatePage(next);
}

QCoro::Task<void> CmrScanNotifier::detectSelectedPageAgain()
{
    std::optional<ScanPage> page = selectedPage();
    if (!page || page->error || page->busy)
        co_return;
    ScanPage next = *page;
    std::optional<QuadDetectionResult> found;
    try {
        found = detectDocumentQuad(next.previewPng);
    } catch (...) {
        found.reset();
    }
    // A detection that threw is treated like a default result, so the page still gets a quad and
    // needs confirming again.
    const QuadDetectionResult result = found.value_or(QuadDetectionResult{});
    next.quad = result.quad;
    next.detectedQuad = result.quad;
    next.confidence = result.confidence;
    next.edgesUncertain = !result.detected;
    next.reviewed = false;
    next.busy = false;
    updatePage(next);
    if (!found) {
        // Copied after updatePage, otherwise this publish would bring back the old page.
        CmrScanState failed = m_state;
        failed.error = CmrCropErrorCode::detectionUnavailable;
        publish(std::move(failed));
    }
    co_return;
}

std::optional<PickedAttachmentFile> CmrScanNotifier::buildPdf(const QString& fileName)
{
    if (!m_state.canBuildPdf())
        return std::nullopt;
    CmrScanState building = m_state;
    building.buildingPdf = true;
    building.error.reset();
    building.savedPdfPath.reset();
    publish(std::move(building));
    // Copied after the publish above, so the earlier error and saved path are already cleared.
    CmrScanState ended = m_state;
    ended.buildingPdf = false;
    try {
        QByteArray pdf = renderScanPdf(m_state.pages);
        if (pdf.size() > kScanPdfMaxBytes) {
            ended.error = CmrCropErrorCode::outputTooLarge;
            publish(std::move(ended));
            return std::nullopt;
        }
        publish(std::move(ended));
        PickedAttachmentFile file;
        file.name = fileName;
        file.content = std::move(pdf);
        return file;
    } catch (...) {
        ended.error = CmrCropErrorCode::saveFailed;
        publish(std::move(ended));
        return std::nullopt;
    }
}

QCoro::Task<std::optional<QString>> saveScanPdfAs(QByteArray bytes,
    std::function<QCoro::Task<std::optional<QString>>()> choosePath)
{
    QCoro::Task<std::optional<QString>> choosing = choosePath();
    const std::optional<QString> chosen = co_await choosing;
    if (!chosen || chosen->isEmpty())
        co_return std::nullopt;
    const QString path = withPdfExtension(*chosen);
    // QSaveFile writes to a temporary file and replaces the target only on commit, so a failed
    // write leaves an existing PDF untouched.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        throw StateError(u"The PDF could not be written to "_s + path);
    co_return path;
}

QCoro::Task<void> CmrScanNotifier::saveScanPdf(std::function<QCoro::Task<std::optional<QString>>()> choosePath)
{
    if (!m_state.canBuildPdf())
        co_return;
    QPointer<CmrScanNotifier> alive(this);
    CmrScanState building = m_state;
    building.buildingPdf = true;
    building.error.reset();
    building.savedPdfPath.reset();
    publish(std::move(building));
    bool failed = false;
    QByteArray pdf;
    try {
        pdf = renderScanPdf(m_state.pages);
    } catch (...) {
        failed = true;
    }
    std::optional<QString> saved;
    if (!failed) {
        try {
            QCoro::Task<std::optional<QString>> saving = saveScanPdfAs(std::move(pdf), std::move(choosePath));
            saved = co_await saving;
        } catch (...) {
            failed = true;
        }
        // Checked after success and failure alike, because the notifier may have gone while the
        // dialog was open.
        if (!alive)
            co_return;
    }
    CmrScanState ended = m_state;
    ended.buildingPdf = false;
    // Empty after a cancelled dialog, which ends the build without an error.
    ended.savedPdfPath = saved;
    if (failed)
        ended.error = CmrCropErrorCode::saveFailed;
    publish(std::move(ended));
}

void CmrScanNotifier::reset()
{
    m_store->removeFolder();
    publish(CmrScanState{});
}

} // namespace quorvane
