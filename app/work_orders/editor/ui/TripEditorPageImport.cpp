#include "work_orders/editor/ui/TripEditorPage.h"
#include "core/runtime/AppErrors.h"
#include "core/runtime/AsyncGuard.h"
#include "core/runtime/ProviderContainer.h"
#include "core/ui/MessageHost.h"
#include "core/ui/ModalDialogs.h"
#include "documents/api/CompanyDocumentStorage.h"
#include "documents/api/DocumentProviders.h"
#include "extraction/api/TripDocumentExtractor.h"
#include "partners/api/PlacesProviders.h"
#include "work_orders/documents/TripDocumentsPanel.h"
#include "work_orders/editor/ExtractedWorkOrderReading.h"
#include "work_orders/editor/TripEditorForm.h"
#include "work_orders/editor/TripEditorStart.h"
#include "work_orders/editor/TripImportController.h"
#include "work_orders/stops/RouteDraftStopImport.h"

#include <QDialog>
#include <QFile>
#include <QFileInfo>

#include <qcoro/qcorotimer.h>

namespace quorvane {

namespace {

// The stages of taking a read document into the form.
constexpr TextPair kImportReviewingStage{
    "Reviewing the OCR result and preparing matches.", "Преглед на OCR резултата и подготовка на съвпаденията."};
constexpr TextPair kImportReadingDetail{"Reading imported data…", "Четене на импортираните данни…"};
constexpr TextPair kImportCheckingStage{"Checking customer, vehicle, trailer, and driver data.",
    "Проверка на клиента, превозното средство, ремаркето и шофьора."};
constexpr TextPair kImportMatchingDetail{"Matching work order details…", "Съпоставяне на данните за заявката…"};
constexpr TextPair kImportFillingStage{
    "Filling the imported values into the work order form.", "Попълване на импортираните стойности във формуляра на заявката."};
constexpr TextPair kImportPopulatingDetail{"Populating fields…", "Попълване на полетата…"};

// One pass of the event loop after the form was written: the fields take over the written values
// (and lay themselves out) before the import counts as done.
QCoro::Task<void> settleImportedForm(QWidget* page)
{
    page->update();
    QCoro::Task<> turning = QCoro::sleepFor(std::chrono::milliseconds(0));
    co_await std::move(turning);
}

} // namespace

QCoro::Task<bool> TripEditorPage::applyImportedDocument(Language language, int run)
{
    // Three announced stages: the working form and its matches, the form written, then one pass
    // of the event loop so that the fields take the written values before the message. After
    // every wait the run must still be the applier's current one: a document taken out of the
    // selection meanwhile (or overtaken by another) fills nothing, nor does one whose account
    // ended meanwhile (a sign-out while the page stays): the form is the account's.
    const QPointer<TripEditorPage> self(this);
    const AsyncGuard::Ticket alive = AsyncGuard::ticketFor(this) & m_account.lifetimeTicket();
    const auto current = [&] { return alive && m_editor->importApplier.isCurrentApplication(run) && m_editor->pendingImport; };
    if (!current())
        co_return false;
    const TripOcrData order = m_editor->pendingImport->data;
    if (!m_importController)
        m_importController = std::make_shared<TripImportController>(m_account, TripImportLookups::of(m_account));
    // The review's matches finish even when the page goes meanwhile.
    const std::shared_ptr<TripImportController> controller = m_importController;
    m_editor->setLoadingStage(kImportReadingDetail.pick(language), kImportReviewingStage.pick(language));
    auto reviewing = controller->reviewImportedTrip(order);
    co_await std::move(reviewing);
    if (!current())
        co_return false;
    m_importIssues = controller->review().issues;
    m_editor->setLoadingStage(kImportMatchingDetail.pick(language), kImportCheckingStage.pick(language));
    const int activities = controller->fillEditorFromImportReview(order);
    const int generation = controller->importGeneration();
    QList<ImportedStop> stops = importedStopsFromExtraction(order);
    if (!stops.isEmpty()) {
        // The stops' banner names what the document lacked until a stop settles it.
        QList<StopPlanIssue> open;
        for (const TripImportIssue& issue : m_importIssues)
            open.append(StopPlanIssue{issue.code, issue.message, issue.blocksSave});
        auto placing = m_stopImport->apply(std::move(stops), std::move(open), m_account.read(stopAddressValidatorProvider), {});
        co_await std::move(placing);
    }
    if (!current() || generation != controller->importGeneration())
        co_return false;
    m_editor->setLoadingStage(kImportPopulatingDetail.pick(language), kImportFillingStage.pick(language));
    auto settling = settleImportedForm(this);
    co_await std::move(settling);
    if (!self)
        co_return true;
    if (MessageHost* host = MessageHost::of(self))
        host->showMessage(extractionAppliedMessage(activities, language));
    co_return true;
}

class TripEditorPage::ImportHost final : public TripDocumentsPanelHost {
public:
    ImportHost(TripEditorPage* page, ProviderContainer& account) : m_page(page), m_account(account) {}

    QCoro::Task<std::optional<QStringList>> chooseFiles(QStringList extensions) override
    {
        if (!m_page)
            co_return std::nullopt;
        AttachmentChooser choose = m_page->m_chooseFiles;
        auto choosing = choose(std::move(extensions), true);
        QStringList files = co_await std::move(choosing);
        files.removeAll(QString());
        if (files.isEmpty())
            co_return std::nullopt;
        co_return files;
    }

    qint64 fileSize(const QString& path) override
    {
        const QFileInfo info(path);
        if (!info.isFile())
            throw StateError(u"File not found: "_qs + info.fileName());
        return info.size();
    }

    QByteArray readFile(const QString& path) override
    {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            throw StateError(file.errorString());
        return file.readAll();
    }

    std::uint64_t sessionGeneration() override { return m_account.read(companyDocumentStorageProvider).session().generation(); }

    void setSelectedFiles(QStringList files) override
    {
        if (m_page)
            m_page->m_editor->setSelectedFiles(std::move(files));
    }

    QCoro::Task<void> applyQueuedImport(QueuedDocumentImport queued, QString path) override
    {
        const QPointer<TripEditorPage> self = m_page;
        if (!self)
            co_return;
        auto applying = self->m_start->applyQueuedDocumentImport(std::move(queued), std::move(path));
        co_await std::move(applying);
    }

    void showProgress(const QString& text) override
    {
        if (m_page)
            m_progress = showBlockingProgressDialog(m_page, text);
    }

    void closeProgress() override
    {
        if (m_progress)
            m_progress->close();
    }

private:
    QPointer<TripEditorPage> m_page;
    ProviderContainer& m_account;
    QPointer<QDialog> m_progress;
};

void TripEditorPage::createImportPanel(Language language)
{
    // Without an extraction service the stand-in reads nothing and the form is filled by hand.
    m_extractor = m_account.read(tripDocumentExtractorProvider);
    if (!m_extractor)
        m_extractor = std::make_shared<UnavailableTripDocumentExtractor>();
    m_importPanel = std::make_unique<TripDocumentsPanel>(*m_extractor, std::make_shared<ImportHost>(this, m_account), language);
}

} // namespace quorvane
