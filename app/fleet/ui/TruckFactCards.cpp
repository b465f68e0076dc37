#include "fleet/ui/TruckFactCards.h"

#include "core/shell/AppStrings.h"
#include "core/ui/MaterialIcons.h"
#include "core/ui/TextLabels.h"
#include "core/ui/ThemeAccess.h"
#include "domain/fleet/FleetRows.h"
#include "fleet/logic/VehicleSummaryTexts.h"
#include "fleet/ui/FleetTexts.h"
#include "fleet/ui/FlowGrid.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>


namespace quorvane {

namespace {
constexpr TextPair kSpecifications{"Vehicle specifications", "Характеристики на автомобила"};
constexpr TextPair kMaintenanceLoadError{"Error loading maintenance data", "Грешка при зареждане на данните за поддръжката"};
constexpr TextPair kNotConfigured{"No Full Service schedule configured", "Няма настроен график за пълно обслужване"};
constexpr TextPair kOdometerTarget{"Odometer target", "Километраж за обслужване"};
constexpr TextPair kConfigure{"Configure", "Конфигурирай"};
constexpr TextPair kRecord{"Record", "Запиши"};
constexpr TextPair kDueDate{"Service due date", "Дата за обслужване"};
constexpr char16_t kFactCheck = 0xf0c5;
constexpr char16_t kShuttle = 0xeb3c;
constexpr int kAcross = 16;
constexpr int kDown = 24;

QLabel* mutedLabel(const QString& objectName, QWidget* parent)
{
    auto* label = plainTextLabel(parent);
    label->setObjectName(objectName);
    label->setWordWrap(true);
    return label;
}

void clearLayout(QLayout* layout)
{
    while (QLayoutItem* item = layout->takeAt(0)) {
        if (QWidget* widget = item->widget()) {
            widget->hide();
            widget->deleteLater();
        } else if (QLayout* inner = item->layout()) {
            clearLayout(inner);
        }
        delete item;
    }
}
} // namespace

VehicleSpecificationsCard::VehicleSpecificationsCard(ProviderContainer* account, QWidget* parent)
    : QFrame(parent), m_account(account)
{
    setObjectName(QStringLiteral("vehicleSpecificationsCard"));
    setProperty("card", true);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 16, 20, 20);
    layout->setSpacing(16);
    auto* head = new QHBoxLayout;
    head->setSpacing(10);
    auto* icon = new MaterialIconLabel(kFactCheck, 22, this);
    icon->setColor(themeOf(this).scheme.onSurfaceVariant);
    head->addWidget(icon);
    m_title = plainTextLabel(this);
    m_title->setObjectName(QStringLiteral("vehicleSpecificationsTitle"));
    head->addWidget(m_title, 1);
    if (m_account) {
        if (const std::shared_ptr<FleetExtensions> fleet = m_account->read(fleetExtensionsPoint)) {
            m_driver = fleet->driverButton(*m_account, std::nullopt, this);
            m_driver.widget->hide();
            head->addWidget(m_driver.widget);
        }
    }
    layout->addLayout(head);
    m_pairsArea = new FlowGrid(factColumns, kAcross, kDown, this);
    m_pairsArea->setObjectName(QStringLiteral("vehicleSpecificationsPairs"));
    layout->addWidget(m_pairsArea);
    refresh();
}

void VehicleSpecificationsCard::setModel(const TruckViewModel& model)
{
    m_model = model;
    refresh();
}

int VehicleSpecificationsCard::columns() const
{
    return m_pairsArea->columns();
}

QString VehicleSpecificationsCard::valueOf(const QString& label) const
{
    for (QWidget* pair : m_pairsArea->items()) {
        const auto labels = pair->findChildren<QLabel*>();
        if (labels.size() == 2 && labels[0]->text() == label)
            return labels[1]->text();
    }
    return {};
}

void VehicleSpecificationsCard::refresh()
{
    const AppTheme& theme = themeOf(this);
    const Language language = AppStrings::of(this).language();
    m_title->setText(kSpecifications.pick(language));
    m_title->setFont(theme.font(TextStyleRole::titleMedium));
    if (!m_model)
        return;
    const Truck& truck = m_model->truck;
    if (m_driver.widget) {
        m_driver.widget->setVisible(isTruck(truck));
        m_driver.setTruck(truck);
    }
    QList<QWidget*> pairs;
    for (const auto& [label, value] : vehicleFactPairs(truck, language)) {
        auto* pair = new QWidget(m_pairsArea);
        pair->setObjectName(QStringLiteral("vehicleSpecificationPair"));
        auto* column = new QVBoxLayout(pair);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(4);
        auto* caption = plainTextLabel(label, pair);
        caption->setFont(theme.font(TextStyleRole::bodySmall));
        caption->setStyleSheet(QStringLiteral("color: %1;").arg(cssColor(theme.scheme.onSurfaceVariant)));
        auto* text = plainTextLabel(value, pair);
        text->setFont(theme.font(TextStyleRole::bodyLarge));
        text->setWordWrap(true);
        column->addWidget(caption);
        column->addWidget(text);
        pairs.append(pair);
    }
    m_pairsArea->setItems(pairs);
}

void VehicleSpecificationsCard::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange)
        refresh();
    QFrame::changeEvent(event);
}

MobileTruckSummaryCard::MobileTruckSummaryCard(ProviderContainer* account, QWidget* parent)
    : QFrame(parent), m_account(account)
{
    setObjectName(QStringLiteral("mobileTruckSummaryCard"));
    setProperty("card", true);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 14, 16, 14);
    layout->setSpacing(10);
    auto* head = new QHBoxLayout;
    head->setSpacing(12);
    m_icon = plainTextLabel(this);
    m_icon->setFixedSize(48, 48);
    m_icon->setAlignment(Qt::AlignCenter);
    head->addWidget(m_icon);
    auto* names = new QVBoxLayout;
    names->setSpacing(2);
    m_plate = plainTextLabel(this);
    m_plate->setObjectName(QStringLiteral("mobileTruckPlate"));
    m_subtitle = mutedLabel(QStringLiteral("mobileTruckSubtitle"), this);
    names->addWidget(m_plate);
    names->addWidget(m_subtitle);
    head->addLayout(names, 1);
    if (m_account) {
        if (const std::shared_ptr<FleetExtensions> fleet = m_account->read(fleetExtensionsPoint)) {
            m_driver = fleet->driverButton(*m_account, std::nullopt, this);
            m_driver.widget->hide();
            head->addWidget(m_driver.widget);
        }
    }
    layout->addLayout(head);
    m_line = mutedLabel(QStringLiteral("mobileTruckLine"), this);
    layout->addWidget(m_line);
    refresh();
}

void MobileTruckSummaryCard::setModel(const TruckViewModel& model)
{
    m_model = model;
    refresh();
}

void MobileTruckSummaryCard::refresh()
{
    const AppTheme& theme = themeOf(this);
    const Language language = AppStrings::of(this).language();
    QFont plateFont = theme.font(TextStyleRole::titleLarge);
    plateFont.setWeight(QFont::DemiBold);
    m_plate->setFont(plateFont);
    m_subtitle->setStyleSheet(QStringLiteral("color: %1;").arg(cssColor(theme.scheme.onSurfaceVariant)));
    m_line->setStyleSheet(QStringLiteral("color: %1;").arg(cssColor(theme.scheme.onSurfaceVariant)));
    m_icon->setStyleSheet(QStringLiteral("background: %1; border-radius: 12px;").arg(cssColor(withAlpha(theme.scheme.primaryContainer, 0.45))));
    if (!m_model)
        return;
    const Truck& truck = m_model->truck;
    const bool trailer = !isTruck(truck);
    m_icon->setPixmap(materialIconOf(trailer ? kShuttle : materialIcon::localShipping, theme.scheme.primary, 26).pixmap(26, 26));
    m_plate->setText(truck.plateNumber);
    const QString facts = vehicleMakeModelYear(truck);
    m_subtitle->setText(facts);
    m_subtitle->setVisible(!facts.isEmpty());
    if (m_driver.widget) {
        m_driver.widget->setVisible(!trailer);
        m_driver.setTruck(truck);
    }
    QStringList parts{m_model->hasMileage ? formatKilometres(m_model->mileage, language) + u" km"_qs : fleetTexts::mileageUnavailable.pick(language),
        truck.workerName && !truck.workerName->isEmpty() ? *truck.workerName : fleetTexts::unassigned.pick(language)};
    if (truck.trailerPlateNumber && !truck.trailerPlateNumber->isEmpty())
        parts.append(*truck.trailerPlateNumber);
    m_line->setText(parts.join(u"   ·   "));
}

void MobileTruckSummaryCard::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange)
        refresh();
    QFrame::changeEvent(event);
}

NextFullServiceCard::NextFullServiceCard(QWidget* parent) : QFrame(parent)
{
    setObjectName(QStringLiteral("nextFullServiceCard"));
    setProperty("card", true);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 16, 20, 20);
    layout->setSpacing(14);
    auto* head = new QHBoxLayout;
    head->setSpacing(10);
    auto* icon = new MaterialIconLabel(materialIcon::buildCircle, 22, this);
    icon->setColor(themeOf(this).scheme.primary);
    head->addWidget(icon);
    m_title = plainTextLabel(this);
    m_title->setObjectName(QStringLiteral("nextFullServiceTitle"));
    head->addWidget(m_title, 1);
    layout->addLayout(head);
    m_body = new QVBoxLayout;
    layout->addLayout(m_body);
    // Under the figures, so that a narrow page keeps both buttons in view.
    auto* actions = new QHBoxLayout;
    actions->addStretch(1);
    m_configure = variantButton(QStringLiteral("nextFullServiceConfigure"), QString(), "text", this);
    m_record = variantButton(QStringLiteral("nextFullServiceRecord"), QString(), "filled", this);
    connect(m_configure, &QPushButton::clicked, this, &NextFullServiceCard::configureRequested);
    connect(m_record, &QPushButton::clicked, this, &NextFullServiceCard::recordRequested);
    actions->addWidget(m_configure);
    actions->addWidget(m_record);
    layout->addLayout(actions);
    refresh();
}

void NextFullServiceCard::setFigures(State state, const TruckViewModel& model, std::optional<double> liveOdometerKm, const QDate& today)
{
    // A reload keeps the last figures; only the first load shows the indicator.
    if (state == State::loading && m_model)
        state = m_state;
    m_state = state;
    m_model = model;
    m_live = liveOdometerKm;
    m_today = today;
    refresh();
}

void NextFullServiceCard::refresh()
{
    const AppTheme& theme = themeOf(this);
    const Language language = AppStrings::of(this).language();
    m_title->setText(fleetTexts::nextFullService.pick(language));
    m_configure->setText(kConfigure.pick(language));
    m_record->setText(kRecord.pick(language));
    QFont titleFont = theme.font(TextStyleRole::titleMedium);
    titleFont.setWeight(QFont::DemiBold);
    m_title->setFont(titleFont);
    clearLayout(m_body);
    const QString muted = QStringLiteral("color: %1;").arg(cssColor(theme.scheme.onSurfaceVariant));
    const QString error = QStringLiteral("color: %1;").arg(cssColor(theme.scheme.error));
    if (m_state == State::loading || !m_model) {
        auto* progress = new QProgressBar(this);
        progress->setObjectName(QStringLiteral("nextFullServiceProgress"));
        progress->setRange(0, 0);
        progress->setTextVisible(false);
        progress->setFixedHeight(4);
        m_body->addWidget(progress);
        return;
    }
    if (m_state == State::failed) {
        auto* line = mutedLabel(QStringLiteral("nextFullServiceError"), this);
        line->setText(kMaintenanceLoadError.pick(language));
        line->setStyleSheet(error);
        m_body->addWidget(line);
        return;
    }
    const NextFullServiceView view = nextFullServiceView(*m_model, m_live, m_today, language);
    if (!view.configured) {
        auto* line = mutedLabel(QStringLiteral("nextFullServiceNone"), this);
        line->setText(kNotConfigured.pick(language));
        line->setStyleSheet(muted);
        m_body->addWidget(line);
        return;
    }
    auto* blocks = new QHBoxLayout;
    blocks->setSpacing(32);
    const auto block = [&](const char* name, const TextPair& label, const QString& value, bool valueInError) {
        auto* column = new QVBoxLayout;
        column->setSpacing(4);
        auto* caption = mutedLabel(QString::fromLatin1(name) + u"Label"_qs, this);
        caption->setText(label.pick(language));
        caption->setStyleSheet(muted);
        caption->setFont(theme.font(TextStyleRole::bodySmall));
        auto* figure = mutedLabel(QString::fromLatin1(name) + u"Value"_qs, this);
        figure->setText(value);
        figure->setFont(theme.font(TextStyleRole::titleMedium));
        if (valueInError)
            figure->setStyleSheet(error);
        column->addWidget(caption);
        column->addWidget(figure);
        blocks->addLayout(column);
        return column;
    };
    QVBoxLayout* odometer = block("nextFullServiceOdometer", kOdometerTarget, view.target, false);
    if (view.kilometres) {
        auto* left = mutedLabel(QStringLiteral("nextFullServiceKilometres"), this);
        left->setText(*view.kilometres);
        left->setStyleSheet(view.kilometresOverdue ? error : QString());
        odometer->addWidget(left);
    }
    if (view.mileageUnavailable) {
        auto* none = mutedLabel(QStringLiteral("nextFullServiceNoMileage"), this);
        none->setText(fleetTexts::mileageUnavailable.pick(language));
        none->setStyleSheet(muted);
        odometer->addWidget(none);
    }
    QVBoxLayout* date = block("nextFullServiceDate", kDueDate, view.dueDate, view.dateOverdue);
    if (view.daysOverdue) {
        auto* overdue = mutedLabel(QStringLiteral("nextFullServiceDaysOverdue"), this);
        overdue->setText(*view.daysOverdue);
        overdue->setStyleSheet(error);
        date->addWidget(overdue);
    }
    blocks->addStretch(1);
    m_body->addLayout(blocks);
}

void NextFullServiceCard::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange)
        refresh();
    QFrame::changeEvent(event);
}

} // namespace quorvane
