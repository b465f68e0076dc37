/*
 * Joins the documents panel to the account: it loads the truck's documents, hands them to the
 * panel and carries out what the panel's signals ask for. Requests travel by document id and are
 * looked up again in m_documents, the list of the last successful load. Editing and deleting do
 * not touch that list here; it is replaced only by a reload, which also runs when
 * truckDocumentsRevisionProvider changes. The asynchronous work runs in tasks owned by the tab,
 * and code that resumes after a wait asks a ticket or a QPointer whether the tab is still there.
 */
#include "fleet/ui/TruckDocumentsTab.h"

#include "core/backend/BackendClient.h"
#include "core/runtime/BackgroundTask.h"
#include "core/shell/AppStrings.h"
#include "core/shell/CommonTexts.h"
#include "core/ui/MessageHost.h"
#include "core/ui/ModalDialogs.h"
#include "fleet/logic/FleetProviders.h"
#include "fleet/ui/AttachmentChooserProvider.h"
#include "fleet/ui/FleetTexts.h"
#include "fleet/ui/TruckDocumentDialog.h"
#include "fleet/ui/TruckDocumentPreview.h"
#include "fleet/ui/TruckDocumentsPanel.h"

#include <typeinfo>
#include <QDebug>
#include <QPointer>
#include <QVBoxLayout>

namespace quorvane {

namespace {
constexpr TextPair kLoadFailed{"Documents could not be loaded: ", "Документите не можаха да се заредят: "};

// An AppError supplies its own message; for other exceptions what() is read as UTF-8. The cast is
// made on a pointer, so a different type gives null and does not throw.
QString message(const std::exception& error)
{
    if (const auto* app = dynamic_cast<const AppError*>(&error))
        return app->message();
    return QString::fromUtf8(error.what());
}
} // namespace

TruckDocumentsTab::TruckDocumentsTab(ProviderContainer* account, QString truckId, QWidget* parent)
    : QWidget(parent), m_account(account), m_truckId(std::move(truckId)), m_documents(std::make_shared<QList<TruckDocument>>())
{
    setObjectName(QStringLiteral("truckDocumentsTab"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // Made without a parent; adding it to the layout below makes the tab its owner.
    m_panel = new TruckDocumentsPanel(m_account, m_truckId);
    connect(m_panel, &TruckDocumentsPanel::addRequested, this, [this] {
        startOwnedTask(this, QStringLiteral("truckDocumentAdd"), [this] { return editDocument(std::nullopt); });
    });
    connect(m_panel, &TruckDocumentsPanel::editRequested, this, [this](const QString& id) {
        startOwnedTask(this, QStringLiteral("truckDocumentEdit"), [this, id] { return editDocument(id); });
    });
    connect(m_panel, &TruckDocumentsPanel::removeRequested, this, [this](const QString& id) {
        startOwnedTask(this, QStringLiteral("truckDocumentDelete"), [this, id] { return deleteDocument(id); });
    });
    connect(m_panel, &TruckDocumentsPanel::fullWindowPreviewRequested, this, [this](const QString& id) { previewDocument(id); });
    connect(m_panel, &TruckDocumentsPanel::retryRequested, this, [this] {
        startOwnedTask(this, QStringLiteral("truckDocumentsLoad"), [this] { return reloadDocuments(); });
    });
    connect(m_panel, &TruckDocumentsPanel::openExternallyRequested, this, [this](const TruckDocument& document) {
        // Only the id is passed on, so openDocument works with the record the tab holds at that
        // time and not with the panel's copy.
        startOwnedTask(this, QStringLiteral("truckDocumentOpen"), [this, id = document.id] { return openDocument(id); });
    });
    layout->addWidget(m_panel, 1);
    if (m_account) {
        // The listener is in place before the first load starts, so a revision change during that
        // load is not missed.
        m_subscriptions.push_back(m_account->listen(truckDocumentsRevisionProvider, [this] {
            startOwnedTask(this, QStringLiteral("truckDocumentsLoad"), [this] { return reloadDocuments(); });
        }));
        startOwnedTask(this, QStringLiteral("truckDocumentsLoad"), [this] { return reloadDocuments(); });
    }
}

TruckDocumentsTab::~TruckDocumentsTab() = default;

// Hands out a copy because callers keep it across waits, during which a reload may replace the
// list. An id that is not in the list gives nullopt.
std::optional<TruckDocument> TruckDocumentsTab::documentById(const QString& id) const
{
    for (const TruckDocument& document : *m_documents) {
        if (document.id == id)
            return document;
    }
    return std::nullopt;
}

QCoro::Task<void> TruckDocumentsTab::reloadDocuments()
{
    if (!m_account)
        co_return;
    // The account may end (a sign-out) while the documents are read; the panel shows them through
    // the account, so they are taken only while both the tab and the account live.
    const AsyncGuard::Ticket alive = AsyncGuard::ticketFor(this) & m_account->lifetimeTicket();
    try {
        QList<TruckDocument> documents = co_await m_account->read(truckDocumentsRepositoryProvider).fetchForTruck(m_truckId);
        // Tested before any member is used: if the tab has gone during the wait, m_documents and
        // m_panel have gone with it. The catch block needs the same test, as a failure can arrive
        // just as late.
        if (!alive)
            co_return;
        *m_documents = documents;
        // m_documents is filled first, because setDocuments rebuilds at once and the ids it shows
        // must already be found by documentById.
        m_panel->setDocuments(std::move(documents));
    } catch (const std::exception& error) {
        if (!alive)
            co_return;
        // The log line is in English whatever language the user has chosen.
        qDebug().noquote() << AppStrings::forLanguage(Language::english)(kLoadFailed) + message(error);
        // Only the panel's state changes; m_documents keeps the list of the last good load.
        m_panel->showFailure();
    }
}

// Serves both adding, with no id, and editing. The id is taken by value because a coroutine may go
// on after the caller's string is gone. The dialog's result is not used: the list changes only
// through reloadDocuments().
QCoro::Task<void> TruckDocumentsTab::editDocument(std::optional<QString> documentId)
{
    if (!m_account)
        co_return;
    std::optional<TruckDocument> document = documentId ? documentById(*documentId) : std::nullopt;
    auto dialog = showTruckDocumentDialog(this, *m_account, m_truckId, std::move(document));
    co_await std::move(dialog);
}

QCoro::Task<void> TruckDocumentsTab::deleteDocument(QString documentId)
{
    const std::optional<TruckDocument> document = documentById(documentId);
    if (!m_account || !document)
        co_return;
    const AppStrings& strings = AppStrings::of(this);
    // Needed after the removal, when only the tab matters for showing a message; the ticket below
    // covers the tab and the account together.
    QPointer<TruckDocumentsTab> self(this);
    // The account may end (a sign-out) while the confirmation is open: nothing is removed then.
    const AsyncGuard::Ticket alive = AsyncGuard::ticketFor(this) & m_account->lifetimeTicket();
    const std::optional<bool> confirmed = co_await showConfirmDialog(this, strings(commonTexts::deleteDocument),
        strings(commonTexts::deleteQuestion) + document->title + u'?', strings(commonTexts::deleteText));
    // A dialog closed without an answer gives an empty optional, which is unequal to true just
    // like false, so only a clear yes goes on.
    if (!alive || confirmed != true)
        co_return;
    try {
        // Removes the copy taken before the question was asked, so a reload in the meantime cannot
        // change which document is meant.
        co_await m_account->read(truckDocumentEditorProvider).remove(*document);
        if (self)
            showSnackMessage(self.data(), strings(commonTexts::documentDeleted));
    } catch (const std::exception& error) {
        // The log names the kind of failure, never its text (which may carry a storage path).
        qDebug().noquote() << "Fleet document deletion failed: " + QString::fromUtf8(typeid(error).name());
        if (self)
            showDocumentPreviewError(self.data());
    }
}

void TruckDocumentsTab::previewDocument(const QString& documentId)
{
    const std::optional<TruckDocument> document = documentById(documentId);
    if (!m_account || !document)
        return;
    QPointer<TruckDocumentsTab> self(this);
    // The callback belongs to the dialog and may be called late, so it holds a QPointer and the id
    // and looks the document up again when used.
    openTruckDocumentPreviewDialog(this, m_account, *document, [self, documentId] {
        if (self)
            startOwnedTask(self.data(), QStringLiteral("truckDocumentOpen"), [self, documentId] { return self->openDocument(documentId); });
    });
}

QCoro::Task<void> TruckDocumentsTab::openDocument(QString documentId)
{
    const std::optional<TruckDocument> document = documentById(documentId);
    if (!m_account || !document)
        co_return;
    QPointer<TruckDocumentsTab> self(this);
    try {
        auto task = openTruckDocumentFile(QPointer<QWidget>(this), *m_account, *document);
        // False and an exception end in the same message for the user; only the exception is
        // logged, and by its type alone.
        if (!co_await std::move(task))
            showDocumentPreviewError(self.data());
    } catch (const std::exception& error) {
        qDebug().noquote() << "Fleet external attachment failed: " + QString::fromUtf8(typeid(error).name());
        showDocumentPreviewError(self.data());
    }
}

} // namespace quorvane
