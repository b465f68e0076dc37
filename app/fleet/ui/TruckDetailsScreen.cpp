#include "fleet/ui/TruckDetailsScreen.h"

#include "core/auth/AccountSession.h"
#include "core/backend/BackendClient.h"
#include "core/data/FleetRows.h"
#include "core/shell/AppRouter.h"
#include "core/shell/AppStrings.h"
#include "core/ui/GenericTable.h"
#include "core/ui/MessageHost.h"
#include "core/ui/ModalDialogs.h"
#include "core/ui/ThemeAccess.h"
#include "fleet/logic/FleetProviders.h"
#include "fleet/ui/AttachmentChooserProvider.h"
#include "fleet/ui/FleetTexts.h"
#include "fleet/ui/TruckAssignmentPanel.h"
#include "fleet/ui/FleetAvailabilityWidgets.h"
#include "fleet/ui/TruckDocumentDialog.h"
#include "fleet/ui/TruckDocumentPreview.h"
#include "fleet/ui/RepairHistoryPanel.h"
#include "fleet/ui/TruckDocumentsPanel.h"

#include <QDebug>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace quorvane {

namespace {
constexpr TextPair kBack{"Back", "Назад"};
constexpr TextPair kEdit{"Edit", "Редактирай"};
constexpr TextPair kConnections{"Manage Connections", "Управление на връзки"};
constexpr TextPair kNotFound{"Truck not found", "Камионът не е намерен"};
constexpr TextPair kDeleteTitle{"Delete Document", "Изтрий документ"};
constexpr TextPair kDeleteMessage{"Are you sure you want to delete ", "Сигурни ли сте, че искате да изтриете "};
constexpr TextPair kDeleted{"Document deleted", "Документът е изтрит"};
constexpr TextPair kOpenFailed{"The document could not be opened.", "Документът не можа да се отвори."};
constexpr TextPair kLoadFailed{"Documents could not be loaded: ", "Документите не можаха да се заредят: "};

QString message(const std::exception& error)
{
    if (const auto* app = dynamic_cast<const AppError*>(&error))
        return app->message();
    return QString::fromUtf8(error.what());
}
} // namespace

TruckDetailsScreen::TruckDetailsScreen(FleetScreenContext context, QString truckId, QWidget* parent)
    : QWidget(parent), m_context(context), m_account(context.account ? context.account->container() : nullptr),
      m_truckId(std::move(truckId)), m_documents(std::make_shared<QList<TruckDocument>>())
{
    setObjectName(QStringLiteral("truckDetailsScreen"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 16, 24, 16);
    auto* top = new QHBoxLayout;
    m_back = variantButton(QStringLiteral("truckDetailsBack"), QString(), "text", this);
    m_title = new QLabel;
    m_title->setObjectName(QStringLiteral("truckDetailsTitle"));
    m_title->setStyleSheet(QStringLiteral("font-size: 22px; font-weight: 600;"));
    m_edit = variantButton(QStringLiteral("truckDetailsEdit"), QString(), "outlined", this);
    m_connections = variantButton(QStringLiteral("truckDetailsConnections"), QString(), "filled", this);
    top->addWidget(m_back);
    top->addWidget(m_title, 1);
    top->addWidget(m_edit);
    top->addWidget(m_connections);
    layout->addLayout(top);
    m_facts = new QLabel;
    m_facts->setObjectName(QStringLiteral("truckDetailsFacts"));
    m_facts->setTextFormat(Qt::RichText);
    layout->addWidget(m_facts);
    layout->addWidget(new TruckAvailabilityPanel(m_account, m_truckId, this));
    if (m_account)
        layout->addWidget(new RepairHistoryPanel(*m_account, m_truckId, this));

    TruckDocumentsPanel::Actions actions;
    actions.add = [this] { startOwnedTask(this, QStringLiteral("truckDocumentAdd"), [this] { return editDocument(std::nullopt); }); };
    actions.edit = [this](const QString& id) {
        startOwnedTask(this, QStringLiteral("truckDocumentEdit"), [this, id] { return editDocument(id); });
    };
    actions.remove = [this](const QString& id) {
        startOwnedTask(this, QStringLiteral("truckDocumentDelete"), [this, id] { return deleteDocument(id); });
    };
    actions.previewFullWindow = [this](const QString& id) { previewDocument(id); };
    actions.retry = [this] { startOwnedTask(this, QStringLiteral("truckDocumentsLoad"), [this] { return reloadDocuments(); }); };
    actions.openExternally = [this](const TruckDocument& document) {
        startOwnedTask(this, QStringLiteral("truckDocumentOpen"), [this, id = document.id] { return openDocument(id); });
    };
    actions.today = [this] { return m_account ? m_account->clock().now().toLocal().toDateTime().date() : QDate::currentDate(); };
    m_documentsPanel = new TruckDocumentsPanel(m_account, std::move(actions));
    layout->addWidget(m_documentsPanel, 1);

    connect(m_back, &QPushButton::clicked, this, [this] {
        if (!m_context.router)
            return;
        if (m_context.router->canPop())
            m_context.router->pop();
        else
            m_context.router->go(QStringLiteral("/transport/fleet"));
    });
    connect(m_edit, &QPushButton::clicked, this, [this] {
        if (m_context.router)
            m_context.router->go(QStringLiteral("/transport/fleet/edit/") + m_truckId);
    });
    connect(m_connections, &QPushButton::clicked, this, [this] {
        const Truck* current = truck();
        if (!m_account || !current)
            return;
        ProviderContainer& account = *m_account;
        startOwnedTask(this, QStringLiteral("truckConnections"),
            [&account, id = m_truckId, plate = current->plateNumber, self = QPointer<TruckDetailsScreen>(this)]() -> QCoro::Task<void> {
                co_await TruckAssignmentPanel::open(account, id, plate, self.data());
            });
    });
    if (m_account) {
        m_subscriptions.push_back(m_account->listen(fleetTrucksStreamProvider, [this] { refresh(); }));
        m_subscriptions.push_back(m_account->listen(truckDocumentsRevisionProvider, [this] {
            startOwnedTask(this, QStringLiteral("truckDocumentsLoad"), [this] { return reloadDocuments(); });
        }));
        startOwnedTask(this, QStringLiteral("truckDocumentsLoad"), [this] { return reloadDocuments(); });
    }
    refresh();
}

TruckDetailsScreen::~TruckDetailsScreen() = default;

const Truck* TruckDetailsScreen::truck() const
{
    if (!m_account)
        return nullptr;
    const QList<Truck>* vehicles = m_account->read(fleetTrucksStreamProvider).valueOrNull();
    if (!vehicles)
        return nullptr;
    for (const Truck& vehicle : *vehicles) {
        if (vehicle.id == m_truckId)
            return &vehicle;
    }
    return nullptr;
}

std::optional<TruckDocument> TruckDetailsScreen::documentById(const QString& id) const
{
    for (const TruckDocument& document : *m_documents) {
        if (document.id == id)
            return document;
    }
    return std::nullopt;
}

void TruckDetailsScreen::refresh()
{
    const AppStrings& strings = AppStrings::of(this);
    m_back->setText(u"← "_qs + strings(kBack));
    m_edit->setText(strings(kEdit));
    m_connections->setText(strings(kConnections));
    const Truck* current = truck();
    m_connections->setEnabled(current && isTruck(*current));
    m_edit->setEnabled(current != nullptr);
    if (!current) {
        const bool loading = m_account && m_account->read(fleetTrucksStreamProvider).isLoading();
        m_title->setText(loading ? QStringLiteral("…") : strings(kNotFound));
        m_facts->clear();
        return;
    }
    m_title->setText(current->plateNumber);
    const auto row = [](const QString& label, const QString& value) {
        return QStringLiteral("<tr><td style='padding-right:16px'>%1</td><td><b>%2</b></td></tr>")
            .arg(label.toHtmlEscaped(), value.toHtmlEscaped());
    };
    const QString dash = QStringLiteral("—");
    QString facts = QStringLiteral("<table cellpadding='3'>");
    facts += row(strings(fleetTexts::type), strings(isTruck(*current) ? fleetTexts::truckWord : fleetTexts::trailerWord));
    facts += row(strings(fleetTexts::make), current->make.value_or(dash));
    facts += row(strings(fleetTexts::model), current->model.value_or(dash));
    facts += row(strings(fleetTexts::year), current->year ? QString::number(*current->year) : dash);
    if (isTruck(*current)) {
        facts += row(strings(fleetTexts::operatorName), current->workerName.value_or(strings(fleetTexts::unassigned)));
        facts += row(strings(fleetTexts::trailer), current->trailerPlateNumber.value_or(strings(fleetTexts::noTrailer)));
    }
    const std::optional<double> odometer = current->lastOdometer ? current->lastOdometer : current->mileage;
    facts += row(strings(fleetTexts::mileage), odometer ? QString::number(qint64(*odometer)) + QStringLiteral(" km") : dash);
    facts += row(strings(fleetTexts::emission),
        current->emissionClass ? QStringLiteral("Euro ") + QString::number(int(*current->emissionClass) + 1) : dash);
    facts += QStringLiteral("</table>");
    m_facts->setText(facts);
}

QCoro::Task<void> TruckDetailsScreen::reloadDocuments()
{
    if (!m_account)
        co_return;
    QPointer<TruckDetailsScreen> self(this);
    try {
        QList<TruckDocument> documents = co_await m_account->read(truckDocumentsRepositoryProvider).fetchForTruck(m_truckId);
        if (!self)
            co_return;
        *m_documents = documents;
        m_documentsPanel->setDocuments(std::move(documents));
    } catch (const std::exception& error) {
        if (!self)
            co_return;
        qDebug().noquote() << AppStrings::forLanguage(Language::english)(kLoadFailed) + message(error);
        m_documentsPanel->showFailure();
    }
}

QCoro::Task<void> TruckDetailsScreen::editDocument(std::optional<QString> documentId)
{
    if (!m_account)
        co_return;
    std::optional<TruckDocument> document = documentId ? documentById(*documentId) : std::nullopt;
    auto* dialog = new TruckDocumentDialog(*m_account, m_truckId, document, std::nullopt, this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    co_await openAndAwait(dialog);
}

QCoro::Task<void> TruckDetailsScreen::deleteDocument(QString documentId)
{
    const std::optional<TruckDocument> document = documentById(documentId);
    if (!m_account || !document)
        co_return;
    const AppStrings& strings = AppStrings::of(this);
    QPointer<TruckDetailsScreen> self(this);
    const std::optional<bool> confirmed = co_await showConfirmDialog(this, strings(kDeleteTitle),
        strings(kDeleteMessage) + document->title + u'?', strings(fleetTexts::deleteWord));
    if (!self || confirmed != true)
        co_return;
    try {
        co_await m_account->read(truckDocumentEditorProvider).remove(*document);
        if (self)
            showSnackMessage(self.data(), strings(kDeleted));
    } catch (const std::exception& error) {
        if (self)
            showErrorSnackMessage(self.data(), strings(fleetTexts::errorPrefix) + message(error));
    }
}

void TruckDetailsScreen::previewDocument(const QString& documentId)
{
    const std::optional<TruckDocument> document = documentById(documentId);
    if (!m_account || !document)
        return;
    QPointer<TruckDetailsScreen> self(this);
    openTruckDocumentPreviewDialog(this, m_account, *document, [self, documentId] {
        if (self)
            startOwnedTask(self.data(), QStringLiteral("truckDocumentOpen"), [self, documentId] { return self->openDocument(documentId); });
    });
}

QCoro::Task<void> TruckDetailsScreen::openDocument(QString documentId)
{
    const std::optional<TruckDocument> document = documentById(documentId);
    if (!m_account || !document)
        co_return;
    const AppStrings& strings = AppStrings::of(this);
    QPointer<TruckDetailsScreen> self(this);
    if (!hasFile(*document)) {
        co_await editDocument(documentId);
        co_return;
    }
    ProviderContainer& account = *m_account;
    try {
        // The storage checks its session after the request: nothing opens after a sign-out or a
        // company switch.
        const QUrl url = co_await account.read(truckDocumentStorageProvider).createSignedUrl(*document->fileUrl);
        if (!self)
            co_return;
        const QUrl backend = account.read(backendClientProvider).endpoint("/");
        if (!isOpenableSignedUrl(url, backend) || !account.read(fleetSystemOpenerProvider).openUrl(url))
            showErrorSnackMessage(self.data(), strings(kOpenFailed));
    } catch (const std::exception&) {
        if (self)
            showErrorSnackMessage(self.data(), strings(kOpenFailed));
    }
}

void TruckDetailsScreen::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange)
        refresh();
    QWidget::changeEvent(event);
}

} // namespace quorvane
