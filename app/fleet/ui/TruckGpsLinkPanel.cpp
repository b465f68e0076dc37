#include "fleet/ui/TruckGpsLinkPanel.h"

#include "core/shell/AppRouter.h"
#include "core/shell/AppStrings.h"
#include "core/ui/MaterialIcons.h"
#include "core/ui/MessageHost.h"
#include "core/ui/TextLabels.h"
#include "core/ui/ThemeAccess.h"
#include "fleet/ui/FleetSharedViews.h"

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
constexpr char16_t kSatellite = 0xe562;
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
    actions->addWidget(m_open);
    actions->addWidget(m_assign);
    actions->addStretch(1);
    layout->addLayout(actions);
    connect(m_open, &QPushButton::clicked, this, [this] {
        if (m_router && m_row && m_row->gpsVehicle)
            m_router->go(QStringLiteral("/gps/dashboard"));
    });
    connect(m_assign, &QPushButton::clicked, this, &TruckGpsLinkPanel::assign);
    refresh();
}

void TruckGpsLinkPanel::setRow(const FleetVehicleRow* row)
{
    m_row = row ? std::optional<FleetVehicleRow>(*row) : std::nullopt;
    refresh();
}

void TruckGpsLinkPanel::assign()
{
    // The live GPS state is the only source of vehicles to pick from, and there is none yet.
    showFleetSnackBar(this, AppStrings::of(this)(kNoLiveVehicles), true);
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
}

void TruckGpsLinkPanel::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange)
        refresh();
    QFrame::changeEvent(event);
}

} // namespace quorvane
