#include "fleet/ui/TruckGpsLinkPanel.h"

#include "core/shell/AppRouter.h"
#include "core/shell/AppStrings.h"
#include "core/ui/MaterialIcons.h"
#include "core/ui/MessageHost.h"
#include "core/ui/TextLabels.h"
#include "core/ui/ThemeAccess.h"
#include "core/runtime/BackgroundTask.h"
#include "core/runtime/FailureText.h"
#include "core/runtime/ProviderContainer.h"
#include "fleet/api/TruckGpsLinkActions.h"
#include "fleet/ui/FleetSharedViews.h"

#include <QPointer>

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace quorvane {

namespace {
constexpr TextPair kGpsLinkTitle{"Linked GPS vehicle", "Свързано GPS превозно средство"};
constexpr TextPair kPersisted{"Persisted link", "Запазена връзка"};
constexpr TextPair kSuggested{"Suggested", "Предложение"};
constexpr TextPair kGpsUnassigned{"Unassigned", "Без връзка"};
constexpr TextPair kNoLink{"No GPS vehicle is linked to this Fleet truck yet.",
    "Към този камион все още няма свързано GPS превозно средство."};
constexpr TextPair kOpen{"Open in GPS", "Отвори в GPS"};
constexpr TextPair kLinkDifferent{"Link different truck", "Свържи друг камион"};
constexpr TextPair kAssign{"Assign GPS vehicle", "Свържи GPS превозно средство"};
constexpr TextPair kNoLiveVehicles{"No live GPS vehicles are available right now.",
    "В момента няма налични активни GPS превозни средства."};
constexpr TextPair kConfirmLink{"Confirm link", "Потвърди връзката"};
constexpr TextPair kClearLink{"Clear link", "Премахни връзката"};
constexpr TextPair kCleared{"GPS link cleared.", "GPS връзката е премахната."};
constexpr TextPair kSaved{"GPS assignment saved for ", "Запазена GPS връзка за "};
constexpr TextPair kError{"Error: ", "Грешка: "};
constexpr char16_t kSatellite = 0xe562;

std::shared_ptr<TruckGpsLinkActions> linkActionsOf(ProviderContainer* account)
{
    return account ? account->read(truckGpsLinkActionsPoint) : nullptr;
}
const QColor kOrange(0xFF, 0x98, 0x00);
} // namespace

TruckGpsLinkPanel::TruckGpsLinkPanel(AppRouter* router, bool mobile, QWidget* parent)
    : QFrame(parent), m_router(router), m_mobile(mobile)
{
    setObjectName(QStringLiteral("truckGpsLinkPanel"));
    setProperty("card", true);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 16, 20, 16);
    layout->setSpacing(10);
    auto* head = new QHBoxLayout;
    head->setSpacing(10);
    auto* icon = new MaterialIconLabel(kSatellite, 22, this);
    icon->setColor(themeOf(this).scheme.onSurfaceVariant);
    head->addWidget(icon);
    m_title = plainTextLabel(this);
    m_title->setObjectName(QStringLiteral("truckGpsLinkTitle"));
    head->addWidget(m_title, 1);
    m_badge = plainTextLabel(this);
    m_badge->setObjectName(QStringLiteral("truckGpsLinkBadge"));
    head->addWidget(m_badge);
    layout->addLayout(head);
    m_value = plainTextLabel(this);
    m_value->setObjectName(QStringLiteral("truckGpsLinkValue"));
    m_value->setWordWrap(true);
    layout->addWidget(m_value);
    m_details = new QVBoxLayout;
    m_details->setSpacing(2);
    layout->addLayout(m_details);
    auto* actions = new QHBoxLayout;
    actions->setSpacing(8);
    m_open = variantButton(QStringLiteral("truckGpsLinkOpen"), QString(), "outlined", this);
    m_assign = variantButton(QStringLiteral("truckGpsLinkAssign"), QString(), "filled", this);
    m_confirm = variantButton(QStringLiteral("truckGpsLinkConfirm"), QString(), "filled", this);
    m_clear = variantButton(QStringLiteral("truckGpsLinkClear"), QString(), "outlined", this);
    actions->addWidget(m_open);
    actions->addWidget(m_confirm);
    actions->addWidget(m_assign);
    actions->addWidget(m_clear);
    actions->addStretch(1);
    layout->addLayout(actions);
    connect(m_open, &QPushButton::clicked, this, [this] {
        if (m_router && m_row && m_row->gpsVehicle)
            m_router->go(QStringLiteral("/gps/dashboard"));
    });
    connect(m_assign, &QPushButton::clicked, this, &TruckGpsLinkPanel::assign);
    connect(m_confirm, &QPushButton::clicked, this, &TruckGpsLinkPanel::confirm);
    connect(m_clear, &QPushButton::clicked, this, &TruckGpsLinkPanel::clear);
    refresh();
}

void TruckGpsLinkPanel::setRow(const FleetVehicleRow* row)
{
    m_row = row ? std::optional<FleetVehicleRow>(*row) : std::nullopt;
    refresh();
}

void TruckGpsLinkPanel::assign()
{
    const std::shared_ptr<TruckGpsLinkActions> actions = linkActionsOf(m_account);
    // The live GPS state is the only source of vehicles to pick from.
    const QList<GpsVehicle> vehicles = actions ? actions->liveVehicles() : QList<GpsVehicle>();
    if (vehicles.isEmpty() || !m_row) {
        showFleetSnackBar(this, AppStrings::of(this)(kNoLiveVehicles), true);
        return;
    }
    startOwnedTask(this, QStringLiteral("truckGpsLinkAssign"),
        [self = QPointer<TruckGpsLinkPanel>(this), actions, vehicles, current = m_row->gpsVehicle]() -> QCoro::Task<void> {
            auto picking = actions->pickVehicle(self.data(), current, vehicles);
            const std::optional<GpsVehicle> chosen = co_await std::move(picking);
            if (self && chosen)
                self->save(*chosen);
        });
}

void TruckGpsLinkPanel::confirm()
{
    if (m_row && m_row->gpsVehicle)
        save(*m_row->gpsVehicle);
}

void TruckGpsLinkPanel::save(GpsVehicle vehicle)
{
    const std::shared_ptr<TruckGpsLinkActions> actions = linkActionsOf(m_account);
    if (!actions || !m_row)
        return;
    const Truck truck = m_row->truck;
    runStep(QStringLiteral("truckGpsLinkSave"), [actions, truckId = truck.id, vehicle] { return actions->link(truckId, vehicle); },
        AppStrings::of(this)(kSaved) + truck.plateNumber);
}

void TruckGpsLinkPanel::clear()
{
    const std::shared_ptr<TruckGpsLinkActions> actions = linkActionsOf(m_account);
    if (!actions || !m_row)
        return;
    runStep(QStringLiteral("truckGpsLinkClear"), [actions, truckId = m_row->truck.id] { return actions->unlink(truckId); },
        AppStrings::of(this)(kCleared));
}

void TruckGpsLinkPanel::runStep(QString operation, std::function<QCoro::Task<void>()> step, QString success)
{
    startOwnedTask(this, std::move(operation), [self = QPointer<TruckGpsLinkPanel>(this), step, success]() -> QCoro::Task<void> {
        std::optional<QString> failure;
        try {
            auto running = step();
            co_await std::move(running);
        } catch (...) {
            failure = failureText(std::current_exception());
        }
        if (!self)
            co_return;
        if (failure)
            showFleetSnackBar(self.data(), self->m_mobile ? *failure : AppStrings::of(self.data())(kError) + *failure, true);
        else
            showFleetSnackBar(self.data(), success);
    });
}

void TruckGpsLinkPanel::refresh()
{
    const AppTheme& theme = themeOf(this);
    const AppStrings& strings = AppStrings::of(this);
    m_title->setText(strings(kGpsLinkTitle));
    QFont titleFont = theme.font(TextStyleRole::titleMedium);
    titleFont.setWeight(QFont::DemiBold);
    m_title->setFont(titleFont);

    const FleetGpsLinkSource source = m_row ? m_row->linkSource : FleetGpsLinkSource::unassigned;
    const bool hasVehicle = m_row && m_row->gpsVehicle;
    QColor badgeColor = theme.scheme.outline;
    TextPair badge = kGpsUnassigned;
    if (source == FleetGpsLinkSource::persisted) {
        badgeColor = theme.scheme.primary;
        badge = kPersisted;
    } else if (source == FleetGpsLinkSource::autoMatched) {
        badgeColor = kOrange;
        badge = kSuggested;
    }
    m_badge->setText(strings(badge));
    m_badge->setStyleSheet(QStringLiteral("color: %1; border: 1px solid %1; border-radius: 10px; padding: 2px 10px; font-size: 12px;")
                               .arg(cssColor(badgeColor)));

    const QString plate = m_row ? m_row->plate.trimmed() : QString();
    const bool hasPlate = !plate.isEmpty() && (hasVehicle || source == FleetGpsLinkSource::persisted);
    m_value->setText(hasPlate ? plate : strings(kNoLink));
    m_value->setFont(hasPlate ? theme.font(TextStyleRole::titleLarge) : theme.font(TextStyleRole::bodyMedium));
    m_value->setStyleSheet(hasPlate ? QString() : QStringLiteral("color: %1;").arg(cssColor(theme.scheme.onSurfaceVariant)));

    while (QLayoutItem* item = m_details->takeAt(0)) {
        if (QWidget* widget = item->widget()) {
            widget->hide();
            widget->deleteLater();
        }
        delete item;
    }
    QStringList lines;
    if (m_row) {
        const QString provider = m_row->providerLabel.trimmed();
        const QString account = m_row->accountLabel.trimmed();
        if (!provider.isEmpty() && !account.isEmpty())
            lines.append(provider + (m_mobile ? u" - "_qs : u" • "_qs) + account);
        else if (!provider.isEmpty())
            lines.append(provider);
        if (hasVehicle) {
            const QString name = m_row->gpsVehicle->name.trimmed();
            if (!name.isEmpty() && name != plate)
                lines.append(name);
        }
    }
    for (const QString& text : lines) {
        auto* line = plainTextLabel(text, this);
        line->setObjectName(QStringLiteral("truckGpsLinkDetail"));
        line->setStyleSheet(QStringLiteral("color: %1;").arg(cssColor(theme.scheme.onSurfaceVariant)));
        m_details->addWidget(line);
    }

    m_open->setText(strings(kOpen));
    m_open->setVisible(hasVehicle);
    m_assign->setText(strings(source == FleetGpsLinkSource::persisted || hasVehicle ? kLinkDifferent : kAssign));
    m_confirm->setText(strings(kConfirmLink));
    m_confirm->setVisible(source == FleetGpsLinkSource::autoMatched && hasVehicle);
    m_clear->setText(strings(kClearLink));
    m_clear->setVisible(source == FleetGpsLinkSource::persisted);
}

void TruckGpsLinkPanel::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange)
        refresh();
    QFrame::changeEvent(event);
}

} // namespace quorvane
