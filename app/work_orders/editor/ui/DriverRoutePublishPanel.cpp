#include "work_orders/editor/ui/DriverRoutePublishPanel.h"

#include "core/auth/AccountProviders.h"
#include "core/auth/CompanyController.h"
#include "core/runtime/BackgroundTask.h"
#include "core/runtime/ProviderContainer.h"
#include "core/runtime/TextPair.h"
#include "core/shell/AppStrings.h"
#include "core/shell/CommonTexts.h"
#include "core/ui/MaterialIcons.h"
#include "core/ui/MessageHost.h"
#include "core/ui/ScreenState.h"
#include "core/ui/TextLabels.h"
#include "work_orders/api/WorkOrderRoutePlan.h"
#include "work_orders/editor/TripEditorForm.h"
#include "work_orders/editor/ui/EditorHeading.h"
#include "work_orders/views/WorkOrderSharedTexts.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace quorvane {

namespace {

constexpr TextPair kCardTitle{"Driver route", "Маршрут на водача"};
constexpr TextPair kCardSubtitle{"Send the saved route and instructions to the driver app.",
    "Изпрати запазения маршрут и инструкции в приложението на шофьора."};
constexpr TextPair kMapNote{
    "Select an alternative or drag the route directly on the main map. Publishing to the driver remains a separate action.",
    "Изберете алтернативен маршрут или преместете маршрута чрез плъзгане директно на основната карта. Изпращането към водача остава отделно действие."};
constexpr TextPair kUnpublished{"The planned route has not been sent to the driver yet.", "Планираният маршрут още не е изпратен към водача."};
constexpr TextPair kSummaryLabel{"Change summary", "Обобщение на промяната"};
constexpr TextPair kSummaryHint{"Required operational change for the driver", "Задължителна оперативна промяна за водача"};
constexpr TextPair kSaveBeforePublishing{"Save work order before publishing", "Запазете заявката преди публикуване"};
constexpr TextPair kPublishedTo{"Route published to ", "Маршрутът е публикуван за "};

} // namespace

DriverRoutePublishPanel::DriverRoutePublishPanel(ProviderContainer& account, std::optional<QString> tripId, QWidget* parent)
    : QWidget(parent), m_account(account), m_tripId(std::move(tripId))
{
    setObjectName(u"driver-route-publish-panel"_qs);
    const Language language = AppStrings::of(parent ? parent : this).language();
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    m_body = new QWidget(this);
    outer->addWidget(m_body);
    auto* layout = new QVBoxLayout(m_body);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(10);
    layout->addWidget(editorHeading(kCardTitle.pick(language), 1, m_body));
    QLabel* subtitle = plainTextLabel(kCardSubtitle.pick(language), m_body);
    subtitle->setWordWrap(true);
    layout->addWidget(subtitle);
    QLabel* note = plainTextLabel(kMapNote.pick(language), m_body);
    note->setWordWrap(true);
    layout->addWidget(note);

    m_routeBlock = new QWidget(m_body);
    auto* route = new QVBoxLayout(m_routeBlock);
    route->setContentsMargins(0, 0, 0, 0);
    route->setSpacing(8);
    m_unpublished = plainTextLabel(kUnpublished.pick(language), m_routeBlock);
    m_unpublished->setObjectName(u"driver-route-unpublished"_qs);
    m_unpublished->setWordWrap(true);
    route->addWidget(m_unpublished);
    m_summary = new QPlainTextEdit(m_routeBlock);
    m_summary->setObjectName(u"driver-route-change-summary"_qs);
    m_summary->setPlaceholderText(kSummaryHint.pick(language));
    m_summary->setFixedHeight(m_summary->fontMetrics().lineSpacing() * 4 + 12);
    route->addWidget(editorLabelledField(kSummaryLabel.pick(language), m_summary, m_routeBlock));
    m_publish = new QPushButton(m_routeBlock);
    m_publish->setObjectName(u"driver-route-publish"_qs);
    m_publish->setIcon(materialIconOf(materialIcon::send, palette().color(QPalette::ButtonText), 18));
    connect(m_publish, &QPushButton::clicked, this, [this] { publish(); });
    route->addWidget(m_publish, 0, Qt::AlignLeft);
    layout->addWidget(m_routeBlock);

    m_retry = new QPushButton(materialIconOf(materialIcon::refresh, palette().color(QPalette::ButtonText), 18), commonTexts::retry.pick(language), m_body);
    m_retry->setObjectName(u"driver-route-retry"_qs);
    m_retry->setFlat(true);
    connect(m_retry, &QPushButton::clicked, this, [this] {
        if (const std::shared_ptr<WorkOrderRouteSettings> settings = m_account.read(workOrderRouteSettingsPoint))
            startOwnedTask(this, u"retrySavedPlanRestore"_qs, [this, settings] { return settings->retrySavedPlanRestore(m_account); });
    });
    layout->addWidget(m_retry, 0, Qt::AlignLeft);
    m_error = plainTextLabel(QString(), m_body);
    m_error->setObjectName(u"driver-route-error"_qs);
    m_error->setWordWrap(true);
    QPalette errorColours = m_error->palette();
    errorColours.setColor(QPalette::WindowText, QColor(0xd3, 0x2f, 0x2f));
    m_error->setPalette(errorColours);
    layout->addWidget(m_error);

    // Every change of the route, the stops, the goods, the vehicle, the driver or the company is
    // shown once per turn of the event loop.
    auto later = [this] { runOnceNextTurn(this, m_refreshPending, [this] { refresh(); }); };
    m_keep.push_back(m_account.listen(editorTruckProvider, later));
    m_keep.push_back(m_account.listen(editorDriverProvider, later));
    m_keep.push_back(m_account.listen(editorGoodsProvider, later));
    connect(&m_account.read(companyControllerProvider), &CompanyController::stateChanged, this, later);
    if (const std::shared_ptr<WorkOrderDriverRoute> route = m_account.read(workOrderDriverRoutePoint))
        m_routeWatch = route->watch(m_account, later);
    refresh();
}

DriverRoutePublishPanel::~DriverRoutePublishPanel() = default;

void DriverRoutePublishPanel::refresh()
{
    const Language language = AppStrings::of(this).language();
    const std::shared_ptr<WorkOrderDriverRoute> route = m_account.read(workOrderDriverRoutePoint);
    const bool truck = m_account.read(editorTruckProvider).has_value();
    m_body->setVisible(truck && route);
    if (!truck || !route)
        return;
    const std::optional<Worker> driver = m_account.read(editorDriverProvider);
    const bool linked = driver && driver->isActive && driver->userId && !driver->userId->isEmpty();
    m_linkedDriverId = linked ? std::optional<QString>(driver->id) : std::nullopt;
    m_linkedDriverName = linked ? driver->name : QString();
    const WorkOrderDriverRoute::Status status = route->status(m_account,
        driver ? std::optional<QString>(driver->id) : std::nullopt, m_account.read(editorGoodsProvider));
    const std::optional<Company> company = m_account.read(companyControllerProvider).company();
    const bool appEnabled = company && company->driverAppEnabled;

    m_routeBlock->setVisible(status.legCount > 0);
    m_unpublished->setVisible(status.unpublished);
    m_publish->setText(!m_tripId ? kSaveBeforePublishing.pick(language) : linked ? workOrderSharedTexts::sendToDriver.pick(language) : workOrderSharedTexts::selectLinkedDriver.pick(language));
    m_publish->setIcon(materialIconOf(status.publishing ? materialIcon::update : materialIcon::send, palette().color(QPalette::ButtonText), 18));
    m_publish->setEnabled(!status.restoring && !status.restoreFailed && !status.legsBusy && !status.publishing
        && m_tripId.has_value() && appEnabled && linked);
    m_retry->setVisible(status.restoreFailed);
    std::optional<QString> error;
    if (const std::shared_ptr<WorkOrderRouteSettings> settings = m_account.read(workOrderRouteSettingsPoint))
        error = settings->errorText(m_account, language);
    m_error->setVisible(error.has_value());
    m_error->setText(error.value_or(QString()));
}

void DriverRoutePublishPanel::publish()
{
    const std::shared_ptr<WorkOrderDriverRoute> route = m_account.read(workOrderDriverRoutePoint);
    if (!route || !m_tripId || !m_linkedDriverId || !m_publish->isEnabled())
        return;
    const Language language = AppStrings::of(this).language();
    const QString typed = m_summary->toPlainText();
    const QString summary = typed.trimmed().isEmpty() ? workOrderSharedTexts::updatedByDispatch.pick(language) : typed;
    m_publish->setEnabled(false);
    startOwnedTask(this, u"publishDriverRoute"_qs,
        [this, route, summary, tripId = *m_tripId, workerId = *m_linkedDriverId,
            name = m_linkedDriverName, language]() -> QCoro::Task<void> {
            QPointer<DriverRoutePublishPanel> alive(this);
            const bool published = co_await route->publish(m_account, summary, tripId, workerId);
            if (!alive)
                co_return;
            if (MessageHost* host = MessageHost::of(this))
                host->showMessage(published ? kPublishedTo.pick(language) + name + u'.' : workOrderSharedTexts::routeNotPublished.pick(language),
                    published ? MessageHost::Tone::floating : MessageHost::Tone::error);
            refresh();
        });
}

} // namespace quorvane
