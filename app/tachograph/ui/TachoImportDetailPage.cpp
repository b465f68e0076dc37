#include "tachograph/ui/TachoImportDetailPage.h"

#include "core/auth/AuthProviders.h"
#include "core/auth/CompanyMemberProviders.h"
#include "core/backend/BackendClient.h"
#include "core/runtime/BackgroundTask.h"
#include "core/runtime/ProviderContainer.h"
#include "core/shell/AppStrings.h"
#include "core/ui/MessageHost.h"
#include "core/ui/TextLabels.h"
#include "tachograph/ui/TachoImportDetailView.h"
#include "tachograph/ui/TachoPageParts.h"
#include "tachograph/api/TachoFileModel.h"
#include "tachograph/import/TachoImportDetail.h"
#include "tachograph/live/TachoImportsLive.h"
#include "tachograph/data/TachoRepository.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace quorvane {

namespace tachoImportDetailPageTexts {
constexpr TextPair loading{"Loading import...", "Зареждане на импорта..."};
constexpr TextPair retry{"Retry", "Опитай отново"};
constexpr TextPair remove{"Delete", "Изтрий"};
constexpr TextPair confirmTitle{"Delete import", "Изтриване на импорт"};
constexpr TextPair confirmMessage{"The import and all its tachograph data will be removed.",
    "Импортът и всички негови тахографски данни ще бъдат премахнати."};
constexpr TextPair deleteFailed{"The import could not be deleted.", "Импортът не можа да бъде изтрит."};
constexpr TextPair unknownDriver{"Unknown driver", "Неизвестен шофьор"};
} // namespace tachoImportDetailPageTexts

QString tachoImportTitle(const TachoDriver& driver, const AppStrings& strings)
{
    if (driver.cardNumber.startsWith(u"VU_"))
        return driver.cardNumber.mid(3);
    QStringList parts;
    if (driver.firstName && !driver.firstName->trimmed().isEmpty())
        parts << driver.firstName->trimmed();
    if (driver.lastName && !driver.lastName->trimmed().isEmpty())
        parts << driver.lastName->trimmed();
    if (!parts.isEmpty())
        return parts.join(u' ');
    return driver.cardNumber.trimmed().isEmpty() ? strings(tachoImportDetailPageTexts::unknownDriver) : driver.cardNumber;
}

TachoImportDetailPage::TachoImportDetailPage(Dependencies deps, QWidget* parent) : QWidget(parent), m_deps(std::move(deps))
{
    setObjectName(QStringLiteral("tachoImportDetailPage"));
    setAutoFillBackground(true);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 16, 24, 16);
    auto* bar = new QHBoxLayout;
    m_title = tachoPageTitle(QStringLiteral("tachoDetailTitle"), this);
    m_title->setWordWrap(true);
    bar->addWidget(m_title, 1);
    m_delete = new QPushButton(this);
    m_delete->setObjectName(QStringLiteral("tachoDetailDelete"));
    bar->addWidget(m_delete);
    layout->addLayout(bar);
    m_body = plainTextLabel(QString(), QStringLiteral("tachoDetailBody"), this);
    m_body->setWordWrap(true);
    m_body->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    layout->addWidget(m_body);
    m_retry = new QPushButton(this);
    m_retry->setObjectName(QStringLiteral("tachoDetailRetry"));
    layout->addWidget(m_retry, 0, Qt::AlignLeft);
    m_stretch = new QWidget(this);
    layout->addWidget(m_stretch, 1);
    if (m_deps.account && !m_deps.importId.isEmpty()) {
        m_controller = &m_deps.account->read(tachoImportDetailControllerProvider(m_deps.importId));
        // Each page opens on the whole download, read afresh unless a read is under way.
        m_controller->setPickedRange(std::nullopt);
        if (!std::holds_alternative<TachoStateLoading>(m_controller->state()))
            m_controller->load();
        m_view = new TachoImportDetailView(*m_controller, m_deps.account->read(backendClientProvider).clock(), m_deps.back, this);
        layout->insertWidget(layout->indexOf(m_stretch), m_view, 1);
        m_relay = std::make_unique<QObject>();
        connect(&m_controller->notifier(), &TachoImportSignals::stateChanged, m_relay.get(), [this] { rebuild(); });
        m_subscriptions.push_back(m_deps.account->listen(currentCompanyMemberProvider, [this] { rebuild(); }));
    }
    connect(m_retry, &QPushButton::clicked, this, [this] {
        if (m_controller)
            m_controller->load();
    });
    connect(m_delete, &QPushButton::clicked, this, [this] {
        startOwnedTask(this, QStringLiteral("tachoImportDelete"), [this] { return deleteImport(); });
    });
    rebuild();
}

TachoImportDetailPage::~TachoImportDetailPage() = default;

void TachoImportDetailPage::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange)
        rebuild();
    QWidget::changeEvent(event);
}

void TachoImportDetailPage::rebuild()
{
    using namespace tachoImportDetailPageTexts;
    const AppStrings& s = AppStrings::of(this);
    m_retry->setText(s(retry));
    m_delete->setText(s(remove));
    const bool manager = m_deps.account && isTachoManager(*m_deps.account);
    const TachoState state = m_controller ? m_controller->state() : TachoState(TachoStateInitial{});
    const auto* loaded = std::get_if<TachoStateLoaded>(&state);
    m_delete->setVisible(manager && loaded);
    m_delete->setEnabled(!m_deleting);
    m_retry->setVisible(std::holds_alternative<TachoStateError>(state));
    m_body->setVisible(!loaded);
    m_stretch->setVisible(!loaded);
    if (m_view)
        m_view->setVisible(loaded);
    if (const auto* error = std::get_if<TachoStateError>(&state)) {
        m_title->setText(QString());
        m_body->setText(error->message == tachoImportDetailTexts::loadFailed.english() ? s(tachoImportDetailTexts::loadFailed)
                                                                                       : error->message);
        return;
    }
    if (!loaded) {
        m_title->setText(QString());
        m_body->setText(s(loading));
        return;
    }
    m_title->setText(tachoImportTitle(loaded->file.driver, s));
}

QCoro::Task<void> TachoImportDetailPage::deleteImport()
{
    using namespace tachoImportDetailPageTexts;
    QPointer<TachoImportDetailPage> self(this);
    if (!m_deps.account || m_deleting)
        co_return;
    const AppStrings& s = AppStrings::of(this);
    if (m_deps.confirm) {
        const std::optional<bool> sure = co_await m_deps.confirm(this, s(confirmTitle), s(confirmMessage), s(remove));
        if (!self || !sure.value_or(false))
            co_return;
    }
    m_deleting = true;
    rebuild();
    TachoRepository& repository = m_deps.account->read(tachoRepositoryProvider);
    const bool deleted = co_await repository.deleteImport(m_deps.importId);
    if (!self)
        co_return;
    m_deleting = false;
    rebuild();
    if (!deleted) {
        showErrorSnackMessage(this, s(deleteFailed));
        co_return;
    }
    m_deps.account->read(tachoImportsLiveProvider).refresh();
    if (m_deps.back)
        m_deps.back();
}

} // namespace quorvane
