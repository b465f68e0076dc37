#include "fleet/ui/CompactFleetListParts.h"

#include "core/shell/AppStrings.h"
#include "core/ui/CompactBlocks.h"
#include "core/ui/MaterialIcons.h"
#include "core/ui/TextLabels.h"
#include "core/ui/ThemeAccess.h"
#include "domain/fleet/FleetRows.h"
#include "fleet/logic/FleetCompactRows.h"
#include "fleet/logic/FleetFilters.h"
#include "fleet/ui/FleetTexts.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace quorvane {

namespace {

constexpr char16_t kRowTrailerHitchIcon = 0xe642;
constexpr char16_t kRowUncheckedIcon = 0xe836; // radio_button_unchecked
constexpr TextPair kRowSelectAll{"Select All", "Избиране на всички"};
constexpr TextPair kRowSwipeConfirm{"Are you sure you want to delete this?", "Сигурни ли сте, че искате да изтриете това?"};

QColor rowAccentColor(CompactRowAccent accent)
{
    switch (accent) {
    case CompactRowAccent::danger:
        return QColor(0xD0, 0x4B, 0x4B);
    case CompactRowAccent::darkNeutral:
        return QColor(0x64, 0x74, 0x8B);
    case CompactRowAccent::lightNeutral:
        break;
    }
    return QColor(0x94, 0xA3, 0xB8);
}

QLabel* rowIcon(char16_t glyph, const QColor& color, int size, QWidget* parent)
{
    auto* label = plainTextLabel(parent);
    label->setPixmap(materialIconOf(glyph, color, size).pixmap(size, size));
    return label;
}

} // namespace

FleetWarningBadge::FleetWarningBadge(int count, bool hasAlert, QWidget* parent) : QLabel(QString::number(count), parent)
{
    setObjectName(QStringLiteral("fleetWarningBadge"));
    const QColor badge = hasAlert ? QColor(0xF4, 0x43, 0x36) : QColor(0xFF, 0x98, 0x00);
    setStyleSheet(QStringLiteral("color: %1; background: rgba(%2, %3, %4, 30); border-radius: 8px; "
                                 "padding: 2px 6px; font-weight: 600;")
                      .arg(badge.name())
                      .arg(badge.red())
                      .arg(badge.green())
                      .arg(badge.blue()));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

CompactFleetVehicleRow::CompactFleetVehicleRow(const TruckViewModel& model, Options options, QWidget* parent) : QWidget(parent)
{
    const Truck& truck = model.truck;
    setObjectName(QStringLiteral("compactFleetVehicleRow_") + truck.plateNumber);
    const AppStrings& strings = AppStrings::of(parent ? parent : this);
    const AppTheme& theme = themeOf(parent ? parent : this);
    const CompactVehicleRowTexts texts = compactVehicleRowTexts(model);
    const bool trailer = !isTruck(truck);
    const QColor tint = trailer ? QColor(0x9C, 0x27, 0xB0) : QColor(0x21, 0x96, 0xF3);
    auto* leading = rowIcon(trailer ? kRowTrailerHitchIcon : materialIcon::localShipping, tint, 24, this);
    leading->setFixedSize(44, 44);
    leading->setAlignment(Qt::AlignCenter);
    leading->setStyleSheet(QStringLiteral("background: rgba(%1, %2, %3, 31); border-radius: 10px;")
                               .arg(tint.red())
                               .arg(tint.green())
                               .arg(tint.blue()));
    auto* trailing = new QWidget(this);
    auto* trailingLayout = new QHBoxLayout(trailing);
    trailingLayout->setContentsMargins(0, 0, 0, 0);
    if (truck.workerName) {
        auto* worker = plainTextLabel(*truck.workerName, trailing);
        worker->setObjectName(QStringLiteral("fleetCompactRowWorker"));
        worker->setWordWrap(true);
        worker->setMaximumWidth(120);
        worker->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        trailingLayout->addWidget(worker);
    }
    if (texts.warningCount > 0)
        trailingLayout->addWidget(new FleetWarningBadge(texts.warningCount, texts.warningAlert, trailing), 0, Qt::AlignVCenter);
    const char16_t mark = !options.selectionMode ? materialIcon::chevronRight
        : options.selected                       ? materialIcon::checkCircle
                                                 : kRowUncheckedIcon;
    trailingLayout->addWidget(
        rowIcon(mark, options.selected ? theme.scheme.primary : theme.scheme.onSurfaceVariant, 20, trailing));

    m_card = new ListCard(
        ListCard::Content{truck.plateNumber, texts.subtitle, texts.detail, rowAccentColor(texts.accent), leading, trailing}, this);
    m_card->setObjectName(QStringLiteral("fleetCompactRow_") + truck.plateNumber);
    m_card->setSelected(options.selected);
    if (options.onTap)
        connect(m_card, &ListCard::tapped, this, options.onTap);
    if (options.onLongPress)
        connect(m_card, &ListCard::longPressed, this, options.onLongPress);
    SwipeActions::Actions actions;
    actions.confirmationMessage = strings(kRowSwipeConfirm);
    if (!options.selectionMode)
        actions.onDelete = std::move(options.onDelete);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new SwipeActions(m_card, std::move(actions), this));
}

CompactFleetSelectionBar::CompactFleetSelectionBar(Actions actions, QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("fleetCompactSelectionBar"));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(8, 4, 8, 4);
    QToolButton* close = compactIconButton(this, materialIcon::close, QString(), this);
    close->setObjectName(QStringLiteral("fleetCompactSelectionClose"));
    m_count = plainTextLabel(this);
    m_count->setObjectName(QStringLiteral("fleetCompactSelectionCount"));
    m_selectAll = variantButton(QStringLiteral("fleetCompactSelectAll"), QString(), "text", this);
    m_delete = compactIconButton(this, materialIcon::deleteOutline, QString(), this);
    m_delete->setObjectName(QStringLiteral("fleetCompactDeleteSelected"));
    layout->addWidget(close);
    layout->addWidget(m_count, 1);
    layout->addWidget(m_selectAll);
    layout->addWidget(m_delete);
    connect(close, &QToolButton::clicked, this, [action = std::move(actions.onClose)] {
        if (action)
            action();
    });
    connect(m_selectAll, &QPushButton::clicked, this, [action = std::move(actions.onSelectAll)] {
        if (action)
            action();
    });
    connect(m_delete, &QToolButton::clicked, this, [action = std::move(actions.onDelete)] {
        if (action)
            action();
    });
    retranslate();
}

void CompactFleetSelectionBar::setCounts(int selected, int total)
{
    m_selected = selected;
    m_selectAll->setEnabled(selected != total);
    retranslate();
}

void CompactFleetSelectionBar::retranslate()
{
    const AppStrings& strings = AppStrings::of(this);
    m_count->setText(QString::number(m_selected) + strings(fleetTexts::selected));
    m_selectAll->setText(strings(kRowSelectAll));
    m_delete->setToolTip(strings(fleetTexts::deleteWord));
}

void CompactFleetSelectionBar::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange)
        retranslate();
    QWidget::changeEvent(event);
}

FleetActiveFilterBar::FleetActiveFilterBar(std::function<void(const FleetFilters&)> onChanged, std::function<void()> onClearAll,
    QWidget* parent)
    : QWidget(parent), m_onChanged(std::move(onChanged)), m_onClearAll(std::move(onClearAll))
{
    setObjectName(QStringLiteral("fleetActiveFilterBar"));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(16, 0, 16, 4);
    layout->setSpacing(6);
}

void FleetActiveFilterBar::setFilters(const FleetFilters& filters)
{
    auto* layout = static_cast<QHBoxLayout*>(this->layout());
    while (QLayoutItem* item = layout->takeAt(0)) {
        if (item->widget())
            item->widget()->deleteLater();
        delete item;
    }
    if (filters.activeFilterCount() == 0)
        return;
    const AppStrings& strings = AppStrings::of(this);
    for (const FleetFilterChip& chip : fleetActiveFilterChips(filters, strings.language())) {
        auto* button = new QPushButton(chip.label + QStringLiteral("  ✕"), this);
        button->setObjectName(QStringLiteral("fleetFilterChip_") + chip.id);
        connect(button, &QPushButton::clicked, this, [this, next = chip.without] {
            if (m_onChanged)
                m_onChanged(next);
        });
        layout->addWidget(button);
    }
    auto* clearAll = variantButton(QStringLiteral("fleetFilterChipsClearAll"), strings(fleetTexts::clearAll), "text", this);
    connect(clearAll, &QPushButton::clicked, this, [this] {
        if (m_onClearAll)
            m_onClearAll();
    });
    layout->addWidget(clearAll);
    layout->addStretch(1);
}

FleetEmptyState::FleetEmptyState(std::function<void()> onAdd, QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("fleetEmptyState"));
    auto* layout = new QVBoxLayout(this);
    layout->addStretch(1);
    QLabel* icon = rowIcon(materialIcon::localShipping, themeOf(this).scheme.onSurfaceVariant, 64, this);
    icon->setAlignment(Qt::AlignCenter);
    layout->addWidget(icon);
    m_title = plainTextLabel(this);
    m_title->setObjectName(QStringLiteral("fleetEmptyStateTitle"));
    m_title->setAlignment(Qt::AlignCenter);
    m_title->setStyleSheet(QStringLiteral("font-weight: 600;"));
    m_text = plainTextLabel(this);
    m_text->setObjectName(QStringLiteral("fleetEmptyStateText"));
    m_text->setAlignment(Qt::AlignCenter);
    m_text->setWordWrap(true);
    layout->addWidget(m_title);
    layout->addWidget(m_text);
    m_add = variantButton(QStringLiteral("fleetEmptyStateAdd"), QString(), "filled", this);
    m_add->setIcon(materialIconOf(materialIcon::add, themeOf(this).scheme.onPrimary, 18));
    connect(m_add, &QPushButton::clicked, this, [onAdd = std::move(onAdd)] {
        if (onAdd)
            onAdd();
    });
    layout->addWidget(m_add, 0, Qt::AlignHCenter);
    layout->addStretch(1);
    retranslate();
}

void FleetEmptyState::retranslate()
{
    const AppStrings& strings = AppStrings::of(this);
    m_title->setText(strings(fleetTexts::noTrucks));
    m_text->setText(strings(fleetTexts::addFirst));
    m_add->setText(strings(fleetTexts::addVehicle));
}

void FleetEmptyState::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange)
        retranslate();
    QWidget::changeEvent(event);
}

} // namespace quorvane
