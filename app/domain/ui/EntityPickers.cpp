#include "domain/ui/EntityPickers.h"

#include "core/runtime/BackgroundTask.h"
#include "core/runtime/TextPair.h"
#include "core/shell/AppStrings.h"
#include "core/ui/MaterialIcons.h"
#include "core/ui/ModalDialogs.h"
#include "core/ui/TextLabels.h"
#include "core/ui/ThemeAccess.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

namespace quorvane {

namespace {
namespace pickersAndTilesTexts {
constexpr TextPair selectTrucks{"Select Trucks", "Избор на камиони"};
constexpr TextPair searchTrucks{"Search trucks...", "Търсене на камиони..."};
constexpr TextPair selectAll{"Select All", "Избиране на всички"};
constexpr TextPair clearSelection{"Clear Selection", "Изчисти избора"};
constexpr TextPair noTrucks{"No trucks found", "Няма намерени камиони"};
constexpr TextPair cancel{"Cancel", "Отказ"};
constexpr TextPair apply{"Apply", "Приложи"};
constexpr TextPair edit{"Edit", "Редактирай"};
constexpr TextPair remove{"Delete", "Изтрий"};
} // namespace pickersAndTilesTexts
} // namespace

QList<Truck> visibleTrucks(const QList<Truck>& trucks, const QString& search)
{
    if (search.isEmpty())
        return trucks;
    const QString q = search.toLower();
    QList<Truck> out;
    for (const Truck& truck : trucks) {
        const auto matches = [&](const std::optional<QString>& v) { return v && v->toLower().contains(q); };
        if (truck.plateNumber.toLower().contains(q) || matches(truck.make) || matches(truck.model))
            out << truck;
    }
    return out;
}

QCoro::Task<std::optional<QSet<QString>>> showTruckMultiPickerDialog(QWidget* context, QList<Truck> trucks,
                                                                     QSet<QString> selected)
{
    if (!context)
        co_return std::nullopt;
    const AppStrings& strings = AppStrings::of(context);
    const AppTheme& theme = themeOf(context);
    auto* dialog = new QDialog(context->window());
    dialog->setObjectName(QStringLiteral("truckMultiPickerDialog"));
    dialog->setWindowModality(Qt::WindowModal);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    auto* layout = new QVBoxLayout(dialog);
    auto* title = new QLabel(strings(pickersAndTilesTexts::selectTrucks), dialog);
    title->setFont(theme.font(TextStyleRole::titleLarge));
    layout->addWidget(title);
    auto* search = new QLineEdit(dialog);
    search->setObjectName(QStringLiteral("truckPickerSearch"));
    search->setPlaceholderText(strings(pickersAndTilesTexts::searchTrucks));
    search->addAction(materialIconOf(materialIcon::search, theme.scheme.onSurfaceVariant, 18), QLineEdit::LeadingPosition);
    layout->addWidget(search);
    auto* row = new QHBoxLayout;
    auto* all = variantButton(QStringLiteral("truckPickerSelectAll"), strings(pickersAndTilesTexts::selectAll), "text", dialog);
    all->setIcon(materialIconOf(materialIcon::selectAll, theme.scheme.primary, 18));
    auto* clear = variantButton(QStringLiteral("truckPickerClear"), strings(pickersAndTilesTexts::clearSelection), "text", dialog);
    clear->setIcon(materialIconOf(materialIcon::clearAll, theme.scheme.primary, 18));
    row->addWidget(all);
    row->addStretch(1);
    row->addWidget(clear);
    layout->addLayout(row);
    auto* list = new QListWidget(dialog);
    list->setObjectName(QStringLiteral("truckPickerList"));
    list->setFixedSize(350, 400);
    auto* empty = new QLabel(strings(pickersAndTilesTexts::noTrucks), dialog);
    empty->setObjectName(QStringLiteral("truckPickerEmpty"));
    empty->setAlignment(Qt::AlignCenter);
    layout->addWidget(list);
    layout->addWidget(empty);
    auto selection = std::make_shared<QSet<QString>>(selected);
    auto filling = std::make_shared<bool>(false);
    const auto refresh = [=] {
        *filling = true;
        list->clear();
        const QList<Truck> shown = visibleTrucks(trucks, search->text());
        for (const Truck& truck : shown) {
            QStringList makeModel;
            for (const auto& part : {truck.make, truck.model}) {
                if (part && !part->isEmpty())
                    makeModel << *part;
            }
            auto* item = new QListWidgetItem(truck.plateNumber + u'\n' + makeModel.join(u' '), list);
            item->setData(Qt::UserRole, truck.id);
            item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
            const bool on = selection->contains(truck.id);
            item->setCheckState(on ? Qt::Checked : Qt::Unchecked);
            item->setIcon(materialIconOf(materialIcon::localShipping, on ? theme.scheme.primary : theme.scheme.outline, 22));
        }
        list->setVisible(!shown.isEmpty());
        empty->setVisible(shown.isEmpty());
        *filling = false;
    };
    QObject::connect(search, &QLineEdit::textChanged, dialog, refresh);
    QObject::connect(all, &QPushButton::clicked, dialog, [=] {
        selection->clear();
        for (const Truck& truck : trucks)
            selection->insert(truck.id);
        refresh();
    });
    QObject::connect(clear, &QPushButton::clicked, dialog, [=] {
        selection->clear();
        refresh();
    });
    QObject::connect(list, &QListWidget::itemChanged, dialog, [=](QListWidgetItem* item) {
        if (*filling)
            return;
        const QString id = item->data(Qt::UserRole).toString();
        if (item->checkState() == Qt::Checked)
            selection->insert(id);
        else
            selection->remove(id);
        QTimer::singleShot(0, dialog, refresh); // the icon colour follows the tick
    });
    addDialogFooter(dialog, layout, QStringLiteral("truckPickerCancel"), strings(pickersAndTilesTexts::cancel),
                    QStringLiteral("truckPickerApply"), strings(pickersAndTilesTexts::apply));
    refresh();
    const int result = co_await openAndAwait(dialog);
    if (result != QDialog::Accepted)
        co_return std::nullopt;
    co_return *selection;
}

SavedAddressRow::SavedAddressRow(const Address& address, bool selected, QWidget* parent)
    : QFrame(parent), m_selected(selected)
{
    setObjectName(QStringLiteral("savedAddressRow"));
    setCursor(Qt::PointingHandCursor);
    const AppStrings& strings = AppStrings::of(parent);
    const AppTheme& theme = themeOf(parent);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(12, 8, 8, 8);
    auto* badge = new QLabel(this);
    badge->setFixedSize(36, 36);
    badge->setAlignment(Qt::AlignCenter);
    const QColor badgeFill = selected ? theme.scheme.primary : theme.scheme.primaryContainer;
    const QColor pin = selected ? theme.scheme.onPrimary : theme.scheme.primary;
    badge->setStyleSheet(QStringLiteral("background: %1; border-radius: 18px;").arg(cssColor(badgeFill)));
    badge->setPixmap(materialIconOf(materialIcon::locationOn, pin, 20).pixmap(20, 20));
    layout->addWidget(badge);
    auto* texts = new QVBoxLayout;
    QLabel* name = plainTextLabel(address.companyName, this);
    name->setObjectName(QStringLiteral("savedAddressName"));
    name->setFont(theme.font(TextStyleRole::titleSmall));
    QLabel* line = plainTextLabel(address.address, this);
    line->setObjectName(QStringLiteral("savedAddressLine"));
    for (auto* l : {name, line}) {
        l->setMinimumWidth(1);
        l->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    }
    texts->addWidget(name);
    texts->addWidget(line);
    layout->addLayout(texts, 1);
    auto* count = new QLabel(QString::number(address.usageCount) + u'x', this);
    count->setObjectName(QStringLiteral("savedAddressCount"));
    count->setStyleSheet(QStringLiteral("background: %1; border-radius: 8px; padding: 2px 6px;")
                             .arg(cssColor(theme.scheme.surfaceVariant)));
    layout->addWidget(count);
    m_edit = iconToolButton(QStringLiteral("savedAddressEdit"), materialIcon::edit, theme.scheme.onSurfaceVariant,
                        strings(pickersAndTilesTexts::edit), this);
    m_delete = iconToolButton(QStringLiteral("savedAddressDelete"), materialIcon::deleteOutline, theme.scheme.error,
                          strings(pickersAndTilesTexts::remove), this);
    layout->addWidget(m_edit);
    layout->addWidget(m_delete);
    connect(m_edit, &QToolButton::clicked, this, &SavedAddressRow::editRequested);
    connect(m_delete, &QToolButton::clicked, this, &SavedAddressRow::deleteRequested);
    refresh();
}

bool SavedAddressRow::actionsVisible() const
{
    return m_hovered || m_selected;
}

void SavedAddressRow::enterEvent(QEnterEvent* event)
{
    m_hovered = true;
    refresh();
    QFrame::enterEvent(event);
}

void SavedAddressRow::leaveEvent(QEvent* event)
{
    m_hovered = false;
    refresh();
    QFrame::leaveEvent(event);
}

void SavedAddressRow::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        emit tapped();
}

void SavedAddressRow::changeEvent(QEvent* event)
{
    QFrame::changeEvent(event);
    if (event->type() != QEvent::LanguageChange || !m_edit)
        return;
    const AppStrings& strings = AppStrings::of(this);
    m_edit->setToolTip(strings(pickersAndTilesTexts::edit));
    m_delete->setToolTip(strings(pickersAndTilesTexts::remove));
}

void SavedAddressRow::refresh()
{
    const AppTheme& theme = themeOf(this);
    m_edit->setVisible(actionsVisible());
    m_delete->setVisible(actionsVisible());
    const QString background = m_selected ? cssColor(withAlpha(theme.scheme.primaryContainer, 0.35))
        : m_hovered                       ? cssColor(withAlpha(theme.scheme.surfaceVariant, 0.5))
                                          : QStringLiteral("transparent");
    const QString bar = m_selected ? QStringLiteral("border-left: 3px solid %1;").arg(cssColor(theme.scheme.primary))
                                   : QStringLiteral("border-left: 3px solid transparent;");
    setStyleSheet(QStringLiteral("QFrame#savedAddressRow { background: %1; %2 }").arg(background, bar));
}

} // namespace quorvane
