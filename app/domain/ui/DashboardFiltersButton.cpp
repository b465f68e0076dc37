/*
 * Shows how many kinds of dashboard filter are active and opens a bottom sheet to change them. The
 * notifier holds the filter state: the button redraws itself on stateChanged, and the sheet's
 * controls write straight to the notifier. A click starts a task owned by the button, which builds
 * the sheet's content, hosts it over the window and waits for it to close.
 */
#include "domain/ui/DashboardFiltersButton.h"

#include "core/runtime/BackgroundTask.h"
#include "core/shell/AppStrings.h"
#include "core/shell/CommonTexts.h"
#include "core/ui/MaterialIcons.h"
#include "core/ui/ModalDialogs.h"
#include "core/ui/ThemeAccess.h"
#include "domain/home/DashboardFiltersNotifier.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace quorvane {

namespace {
// Sets the icon's size and also the badge's position, so a change here moves both.
constexpr int kIconSize = 18;
} // namespace

// Counts kinds of filter, not chosen items, so the result runs from 0 to 3. Three trucks and a
// date range with no customers give 1 + 1 + 0 = 2.
int activeFilterCount(const DashboardFilters& filters)
{
    return (filters.truckIds.isEmpty() ? 0 : 1) + (filters.dateRange ? 1 : 0) + (filters.customerIds.isEmpty() ? 0 : 1);
}

DashboardFiltersButton::DashboardFiltersButton(DashboardFiltersNotifier& filters, TruckFieldFactory truckField,
                                               QWidget* parent)
    : ThemedPushButton(parent), m_filters(&filters), m_truckField(std::move(truckField))
{
    setObjectName(QStringLiteral("dashboardFiltersButton"));
    setCursor(Qt::PointingHandCursor);
    setIconSize(QSize(kIconSize, kIconSize));
    connect(&filters, &DashboardFiltersNotifier::stateChanged, this, &DashboardFiltersButton::refresh);
    connect(this, &QPushButton::clicked, this, &DashboardFiltersButton::openSheet);
    // Gives m_count, the colours and the text their first values, before any state change arrives.
    refresh();
}

void DashboardFiltersButton::refresh()
{
    m_count = m_filters ? activeFilterCount(m_filters->state()) : 0;
    const bool active = m_count > 0;
    const AppTheme& theme = themeOf(this);
    const QColor border = active ? theme.scheme.primary : theme.palette.neutral300;
    const QColor foreground = active ? theme.scheme.primary : theme.palette.neutral700;
    setStyleSheet(QStringLiteral("QPushButton { background: transparent; border: 1px solid %1; border-radius: 6px; "
                                 "color: %2; padding: 8px 14px; }")
                      .arg(cssColor(border), cssColor(foreground)));
    setIcon(materialIconOf(materialIcon::filterList, foreground, kIconSize));
    setText(AppStrings::of(this)(commonTexts::filters));
    // Going from 1 to 2 active filters can leave the text and colours as they were, but the
    // painted digit must still change.
    update();
}

void DashboardFiltersButton::paintEvent(QPaintEvent* event)
{
    // The base class paints first so that the badge lies over the icon.
    QPushButton::paintEvent(event);
    if (m_count <= 0)
        return;
    // The badge sits on the icon's top-right corner.
    const AppTheme& theme = themeOf(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The left edge is 14 + 18 - 7 = 25: the style sheet's left padding, plus the icon's width,
    // less half the badge's width. The padding in refresh and this 14 must change together.
    const QRect badge(14 + kIconSize - 7, 3, 14, 14);
    painter.setPen(Qt::NoPen);
    painter.setBrush(theme.scheme.error);
    painter.drawEllipse(badge);
    QFont font = this->font();
    font.setPixelSize(10);
    font.setBold(true);
    painter.setFont(font);
    painter.setPen(theme.scheme.onError);
    painter.drawText(badge, Qt::AlignCenter, QString::number(m_count));
}

void DashboardFiltersButton::openSheet()
{
    if (!m_filters)
        return;
    startOwnedTask(this, QStringLiteral("dashboardFiltersSheet"),
        [this] { return openDashboardFiltersSheet(this, *m_filters, m_truckField); });
}

namespace {

// The sheet's content, before it joins the window: what it reads as it is made (the truck field's
// texts and colours) is the language and theme of the window it opens over.
QWidget* dashboardFiltersContent(QWidget* over, DashboardFiltersNotifier& filters,
                                 const DashboardFiltersButton::TruckFieldFactory& truckField)
{
    // Has to stay a named local: it lasts until the function returns, so the call to the truck
    // field factory below still runs inside it.
    const AppStrings::BuildingIn building(over);
    const AppStrings& strings = AppStrings::of(over);
    const AppTheme& theme = themeOf(over);
    auto* content = new QWidget;
    content->setObjectName(QStringLiteral("dashboardFiltersSheet"));
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto* header = new QHBoxLayout;
    auto* title = new QLabel(strings(commonTexts::filters), content);
    title->setFont(theme.font(TextStyleRole::titleLarge));
    title->setWordWrap(true);
    header->addWidget(title, 1);
    // The handlers run later, while the sheet is open. If the notifier has been destroyed by then
    // this pointer is null, and the buttons still close the sheet.
    QPointer<DashboardFiltersNotifier> guarded = &filters;
    // Decided once, as the sheet is built. Picking a truck in an open sheet does not make the
    // clear button appear.
    if (activeFilterCount(filters.state()) > 0) {
        auto* clear = new QPushButton(strings(commonTexts::clearAll), content);
        clear->setObjectName(QStringLiteral("dashboardFiltersClearAll"));
        clear->setProperty("variant", "text");
        header->addWidget(clear);
        QObject::connect(clear, &QPushButton::clicked, content, [content, guarded] {
            if (guarded)
                guarded->clearAll();
            finishEnclosingSheet(content, true);
        });
    }
    column->addLayout(header);
    column->addSpacing(16);
    if (truckField) {
        // A picked set goes to the notifier as soon as the field confirms it, not when the sheet
        // is applied. The apply button therefore has nothing to save and only closes the sheet.
        column->addWidget(truckField(filters.state().truckIds, [guarded](QSet<QString> ids) {
            if (guarded)
                guarded->setTruckIds(std::move(ids));
        }));
        column->addSpacing(12);
    }
    auto* apply = new QPushButton(strings(commonTexts::apply), content);
    apply->setObjectName(QStringLiteral("dashboardFiltersApply"));
    apply->setProperty("variant", "filled");
    column->addWidget(apply);
    QObject::connect(apply, &QPushButton::clicked, content, [content] { finishEnclosingSheet(content, true); });
    return content;
}

} // namespace

// Both references are used only before the coroutine suspends; after that the click handlers hold
// their own guarded pointer. The factory is taken by value, so the frame has its own copy.
QCoro::Task<> openDashboardFiltersSheet(QWidget* over, DashboardFiltersNotifier& filters,
                                        DashboardFiltersButton::TruckFieldFactory truckField)
{
    QWidget* content = dashboardFiltersContent(over, filters, truckField);
    AppBottomSheet::Options options;
    options.showCloseButton = false;
    options.maxHeightFactor = 1.0;
    // The content reads its language and theme from the widget passed in, but the host is given
    // that widget's top-level window, so a sheet opened from the button is not confined to the
    // button.
    auto* sheet = new AppBottomSheet(over->window(), content, options);
    sheet->setObjectName(QStringLiteral("dashboardFiltersSheetHost"));
    // The sheet's result is dropped, so a caller learns only that it closed and reads the outcome
    // from the notifier.
    co_await awaitSheet(sheet);
}

} // namespace quorvane
