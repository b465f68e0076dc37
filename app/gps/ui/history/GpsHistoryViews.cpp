/*
 * Shows the body of the history screen as either one status view or the map with its details
 * panel. New inputs are copied, then refresh chooses the view, rebuilds the status page or updates
 * the lasting content widgets, and for content ends in placeContent, which sets positions by hand.
 * Resizing repeats the placement, while a language or palette change repeats the whole refresh.
 * Choices made in the map, panel, banner and chip go out through the actions interface, and their
 * effect comes back with the next setInputs. The card for a too long period is built separately by
 * a free function.
 */
#include "gps/ui/history/GpsHistoryViews.h"

#include "core/shell/CommonTexts.h"
#include "gps/ui/history/GpsHistoryViewParts.h"
#include "core/enums/EnumSupport.h"
#include "core/runtime/BackgroundTask.h"
#include "core/runtime/Clock.h"
#include "core/runtime/TextPair.h"
#include "core/shell/AppStrings.h"
#include "core/shell/AppTheme.h"
#include "core/shell/SupportedLocales.h"
#include "core/ui/MaterialIcons.h"
#include "core/ui/TextLabels.h"
#include "core/ui/ThemeAccess.h"
#include "core/ui/MessageHost.h"
#include "core/util/NumberText.h"
#include "core/util/SofiaTime.h"
#include "gps/history/screen/GpsHistoryRules.h"
#include "gps/maps/ui/GpsHistoryMap.h"
#include "gps/ui/GpsUiTexts.h"
#include "gps/ui/SheetToggleHandle.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QResizeEvent>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace quorvane {

using namespace Qt::Literals::StringLiterals;

namespace {

constexpr TextPair kLoading{"Loading history...", "Зареждане на история..."};
constexpr TextPair kErrorTitle{"Error loading history", "Грешка при зареждане на историята"};
constexpr TextPair kPromptTitle{"History View", "Преглед на история"};
constexpr TextPair kPromptText{"Select a vehicle and date range to view history",
    "Изберете превозно средство и период за преглед на историята"};
constexpr TextPair kEmptyText{"No GPS data found for the selected vehicle and date range.\n\nThis could mean:\n"
                              "- No tracking data exists for this time period\n- The date range is in the future\n"
                              "- The vehicle was not active during this period",
    "Не са намерени GPS данни за избраното превозно средство и период.\n\nТова може да означава:\n"
    "- Няма данни за проследяване за този период\n- Периодът е в бъдещето\n"
    "- Превозното средство не е било активно през този период"};
constexpr TextPair kTooLargeTitle{"Date range too large", "Периодът е твърде голям"};
// Here too the number is part of the text and is not read from a constant.
constexpr TextPair kTooLargeText{"Total range number of days cannot exceed 32", "Общият брой дни не може да надвишава 32"};
constexpr TextPair kRetryMissing{"Retry missing history", "Опитай отново за липсващата история"};
constexpr TextPair kClearFilter{"Clear filter", "Изчисти филтъра"};

} // namespace

// ---------------------------------------------------------------------------------------------
// Workspace

GpsHistoryWorkspace::GpsHistoryWorkspace(MapTileSource& tiles, GpsHistoryWorkspaceActions& actions, QWidget* parent)
    : QWidget(parent), m_actions(actions)
{
    // The widgets are created once here, and refresh later fills, moves, shows or hides them. The
    // actions object is kept by reference and must outlive the workspace.
    setObjectName(u"gps-history-workspace"_s);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    m_stack = new QStackedWidget(this);
    outer->addWidget(m_stack);
    m_statusPage = new QWidget(m_stack);
    // No pointer to this layout is kept; refresh reaches it through m_statusPage->layout().
    new QVBoxLayout(m_statusPage);
    m_stack->addWidget(m_statusPage);

    // This page gets no layout, because the sheet, banner and chip have to overlap the map;
    // placeContent sets the geometry of its children.
    m_content = new QWidget(m_stack);
    m_content->setObjectName(u"gps-history-content"_s);
    m_map = new GpsHistoryMap(tiles, m_content);
    m_divider = new QFrame(m_content);
    m_divider->setObjectName(u"gpsHistoryDivider"_s);
    m_panelHolder = new QWidget(m_content);
    m_panelHolder->setObjectName(u"gps-history-desktop-details-surface"_s);
    m_panelHolder->setAutoFillBackground(true);
    auto* holderColumn = new QVBoxLayout(m_panelHolder);
    holderColumn->setContentsMargins(0, 0, 0, 0);
    // The panel starts in the wide layout's holder; refresh moves this same object into the sheet
    // and back.
    m_panel = new GpsHistoryRangesPanel([this](std::optional<GpsDrivingRange> range) { m_actions.selectRange(std::move(range)); },
        &m_actions, m_panelHolder);
    // A stop picked in the list always asks for focus, to bring it into the map's view. For a stop
    // picked on the map, the map itself passes the flag.
    m_panel->setStopActions([this](const HistoryStop& stop) { m_actions.selectStop(stop, true); },
        [this](double latitude, double longitude) { return m_actions.lookUpPlaceName(latitude, longitude); });
    m_map->onSelectStop = [this](const HistoryStop& stop, bool focus) { m_actions.selectStop(stop, focus); };
    m_map->onSelectPoint = [this](const GpsHistoryPoint& point) { m_actions.selectPoint(point); };
    holderColumn->addWidget(m_panel);
    // The sheet starts with an empty widget as content, since the panel is still in the holder;
    // refresh removes that widget when the panel moves in.
    m_sheet = new GpsHistoryDetailsSheet(new QWidget, m_content);
    m_sheet->hide();

    m_banner = new QFrame(m_content);
    m_banner->setObjectName(u"gps-history-progress-banner"_s);
    m_banner->setMaximumWidth(360);
    auto* bannerRow = new QHBoxLayout(m_banner);
    m_bannerText = historyViews::plainLabel(u"gps-history-progress-text"_s, m_banner);
    bannerRow->addWidget(m_bannerText, 1);
    // The text is empty because refresh gives this button an icon and a tooltip.
    m_bannerRetry = variantButton(u"gps-history-progress-retry"_s, {}, "text", m_banner);
    connect(m_bannerRetry, &QPushButton::clicked, this, [this] { m_actions.retryHistory(); });
    bannerRow->addWidget(m_bannerRetry);

    m_chip = new QFrame(m_content);
    m_chip->setObjectName(u"gps-history-viewing-range-chip"_s);
    m_chip->setMaximumWidth(480);
    auto* chipRow = new QHBoxLayout(m_chip);
    m_chipIcon = new MaterialIconLabel(materialIcon::filterAlt, 16, m_chip);
    chipRow->addWidget(m_chipIcon);
    m_chipText = historyViews::plainLabel(u"gps-history-viewing-range-text"_s, m_chip);
    chipRow->addWidget(m_chipText, 1);
    // No member points to this button, so refresh finds it again by its object name; changing the
    // name here means changing it there.
    auto* clear = iconToolButton(u"gps-history-viewing-range-clear"_s, materialIcon::close, themeOf(this).scheme.onPrimary, {}, m_chip);
    fixToolButtonSize(clear, QSize(24, 24));
    connect(clear, &QToolButton::clicked, this, [this] { m_actions.clearViewingRange(); });
    chipRow->addWidget(clear);
    m_stack->addWidget(m_content);
    // This first pass runs on default inputs, where m_inputs.history is still null. It works
    // because refresh reads m_shown instead.
    refresh();
}

// The caller's history need not outlive this call, as its state is copied into m_shown. Passing
// null keeps the history shown so far while the other inputs are replaced.
void GpsHistoryWorkspace::setInputs(const Inputs& inputs)
{
    m_inputs = inputs;
    if (inputs.history)
        m_shown = *inputs.history;
    // Points the stored inputs at the workspace's own copy, so that no pointer to the caller's
    // object is kept.
    m_inputs.history = &m_shown;
    refresh();
}

void GpsHistoryWorkspace::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // The children of m_content have no layout to follow the new size, so they are placed again.
    placeContent();
}

void GpsHistoryWorkspace::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    // Texts and colours are written into labels, icons and style sheets, so they do not follow a
    // new language or palette by themselves. The palette set in refresh belongs to a child, so it
    // does not lead back here.
    if (event->type() == QEvent::LanguageChange || event->type() == QEvent::PaletteChange)
        refresh();
}

// Brings the widgets in line with m_inputs and m_shown. It can run at any time after construction
// and as often as needed, since it derives the view afresh.
void GpsHistoryWorkspace::refresh()
{
    const AppStrings& s = AppStrings::of(this);
    const AppTheme& theme = themeOf(this);
    const GpsHistoryState& h = m_shown;
    // The choice rests on loading, points present, error present, vehicle chosen, start chosen and
    // the number of missing intervals. The end of the period is not part of it.
    m_view = chooseGpsHistoryView({h.isLoading, !h.points.isEmpty(), h.errorMessage.has_value(), m_inputs.vehicleKey.has_value(),
        m_inputs.from.has_value(), int(h.missingIntervals.size())});

    // A status view is built anew on each pass and the method returns early, leaving the content
    // widgets with what they last showed.
    if (m_view != GpsHistoryView::content) {
        QLayout* layout = m_statusPage->layout();
        // takeAt passes ownership of the item to this loop, and deleting an item does not delete
        // its widget, so the two are disposed of separately.
        while (QLayoutItem* item = layout->takeAt(0)) {
            // The retry button being clicked may sit in this view if the retry leads straight back
            // to refresh, hence the delayed deletion.
            historyViews::retire(item->widget());
            delete item;
        }
        QWidget* view = nullptr;
        // Stays null for views without a retry button; the error and missing cases fill it in.
        QPushButton* retry = nullptr;
        const QColor muted = theme.scheme.onSurfaceVariant;
        switch (m_view) {
        case GpsHistoryView::loading:
            view = historyViews::statusView(u"gps-history-loading"_s, materialIcon::history, 48, theme.scheme.primary, s(kLoading), {}, m_statusPage);
            break;
        case GpsHistoryView::error:
            // The message names the provider when the history carries its label, and otherwise
            // falls back to the vehicle's label.
            view = historyViews::statusView(u"gps-history-error"_s, materialIcon::errorOutline, 64, theme.scheme.error, s(kErrorTitle),
                historyErrorText(h.errorType, h.providerLabel.value_or(m_inputs.vehicleLabel), s.language()), m_statusPage,
                &retry, s(commonTexts::retry));
            break;
        case GpsHistoryView::missing:
            // Shares its object names and title with the error view; the text differs and is made
            // from the number of missing intervals.
            view = historyViews::statusView(u"gps-history-error"_s, materialIcon::errorOutline, 64, theme.scheme.error, s(kErrorTitle),
                historyMissingIntervalsText(int(h.missingIntervals.size()), s.language()), m_statusPage, &retry, s(commonTexts::retry));
            break;
        case GpsHistoryView::prompt:
            view = historyViews::statusView(u"gps-history-prompt"_s, materialIcon::history, 64, muted, s(kPromptTitle), s(kPromptText), m_statusPage);
            break;
        case GpsHistoryView::empty:
            view = historyViews::statusView(u"gps-history-empty"_s, materialIcon::history, 64, muted, s(historyViews::kEmptyTitle), s(kEmptyText), m_statusPage);
            break;
        // Ruled out by the condition above, so view is not left null.
        case GpsHistoryView::content:
            break;
        }
        if (retry)
            connect(retry, &QPushButton::clicked, this, [this] { m_actions.retryHistory(); });
        layout->addWidget(view);
        m_stack->setCurrentWidget(m_statusPage);
        // A child created under an already visible parent starts hidden, so it is shown
        // explicitly.
        view->show();
        return;
    }

    m_stack->setCurrentWidget(m_content);
    // With a viewing range the map gets just the points inside it, both ends included: for 08:00
    // to 09:00, points at exactly 08:00 and 09:00 stay and one at 09:01 is dropped. The second
    // argument tells the map whether a range is set.
    m_map->setHistoryPoints(m_inputs.viewingRange ? [&] {
        QList<GpsHistoryPoint> inRange;
        for (const GpsHistoryPoint& p : h.points)
            if (p.happens >= m_inputs.viewingRange->startTime && p.happens <= m_inputs.viewingRange->endTime)
                inRange.append(p);
        return inRange;
    }() : h.points, m_inputs.viewingRange.has_value());
    m_map->setStops(m_inputs.stops.stops, m_inputs.selectedStop, m_inputs.stopFocus);
    // The panel gets the full list of points even when the map is narrowed, so it can still offer
    // the other ranges.
    m_panel->setInputs(h.points, m_inputs.viewingRange, !m_inputs.wideLayout, m_inputs.selectedPointTime);
    m_panel->setStops(m_inputs.stops, m_inputs.selectedStop, m_inputs.longRange);
    m_panel->setTolls(m_inputs.tolls, m_inputs.canCalculateTolls);

    // The panel lives beside the map when wide, in the sheet when narrow.
    auto* sheetSurface = m_sheet->findChild<QFrame*>(u"gps-history-mobile-sheet-surface"_s);
    // The cast relies on the sheet's surface having a QVBoxLayout, and the lookup on its object
    // name; both must stay in step with the sheet.
    auto* sheetColumn = static_cast<QVBoxLayout*>(sheetSurface->layout());
    // Comparing parents moves the panel only when the layout kind has changed. Adding it to the
    // other layout also reparents it, and since it is the same object, its view state survives the
    // move.
    if (m_inputs.wideLayout && m_panel->parentWidget() != m_panelHolder) {
        m_panelHolder->layout()->addWidget(m_panel);
    } else if (!m_inputs.wideLayout && m_panel->parentWidget() != sheetSurface) {
        // The second item is the sheet's content. Whatever widget sits there, if it is not the
        // panel, is removed first; the count check covers a sheet the panel has already left.
        if (QLayoutItem* placeholder = sheetColumn->count() > 1 ? sheetColumn->itemAt(1) : nullptr)
            if (QWidget* w = placeholder->widget(); w && w != m_panel) {
                sheetColumn->removeWidget(w);
                w->deleteLater();
            }
        sheetColumn->addWidget(m_panel, 1);
    }
    m_panelHolder->setVisible(m_inputs.wideLayout);
    m_divider->setVisible(m_inputs.wideLayout);
    m_sheet->setVisible(!m_inputs.wideLayout);
    m_divider->setStyleSheet(u"background: %1;"_s.arg(cssColor(theme.scheme.outlineVariant)));
    // The holder fills its background from the Window role, so the theme's surface colour goes
    // there.
    QPalette surface = m_panelHolder->palette();
    surface.setColor(QPalette::Window, theme.scheme.surface);
    m_panelHolder->setPalette(surface);

    // Points already loaded can be on show while parts are missing or an error is set; the banner
    // then reports it over the map. During plain loading it appears too, but without the retry
    // button and in the normal text colour.
    const bool problem = !h.missingIntervals.isEmpty() || h.errorMessage;
    m_banner->setVisible(h.isLoading || problem);
    m_bannerText->setText(historyProgressText(h.loadedIntervals, h.totalIntervals, h.missingIntervals,
        h.errorMessage.has_value(), s.language()));
    m_bannerText->setStyleSheet(u"font-weight: 600; color: %1;"_s.arg(cssColor(problem ? theme.scheme.error : theme.scheme.onSurface)));
    m_bannerRetry->setVisible(problem);
    m_bannerRetry->setIcon(materialIconOf(materialIcon::refresh, theme.scheme.primary, 18));
    m_bannerRetry->setToolTip(s(kRetryMissing));
    // The selector names the frame because QLabel derives from QFrame: a bare QFrame rule would
    // draw the border around the text label as well.
    m_banner->setStyleSheet(u"QFrame#gps-history-progress-banner { background: %1; border-radius: 8px; border: 1px solid %2; }"_s.arg(
        cssColor(theme.scheme.surface), cssColor(theme.scheme.outlineVariant)));

    m_chip->setVisible(m_inputs.viewingRange.has_value());
    if (m_inputs.viewingRange) {
        // The time comes with the inputs and not from a clock, so the "ago" texts move on when new
        // inputs arrive.
        const Instant now = m_inputs.now;
        m_chipText->setText(s({"Viewing range: ", "Преглед на период: "}) + formatAgo(m_inputs.viewingRange->startTime, now)
            + u" - "_s + formatAgo(m_inputs.viewingRange->endTime, now));
        m_chip->setAccessibleName(u"Viewing range filter from "_s + formatAgo(m_inputs.viewingRange->startTime, now) + u" to "_s
            + formatAgo(m_inputs.viewingRange->endTime, now));
        // The chip lies on the primary colour, which is light in the dark theme: its text and icons
        // take the colour drawn on primary, not a fixed white.
        const QColor onChip = theme.scheme.onPrimary;
        m_chipText->setStyleSheet(u"color: %1;"_s.arg(cssColor(onChip)));
        m_chipIcon->setColor(onChip);
        m_chip->setStyleSheet(u"QFrame#gps-history-viewing-range-chip { background: %1; border-radius: 8px; }"_s.arg(
            cssColor(withAlpha(theme.scheme.primary, 0.9))));
        if (auto* clear = m_chip->findChild<QToolButton*>(u"gps-history-viewing-range-clear"_s)) {
            clear->setToolTip(s(kClearFilter));
            clear->setIcon(materialIconOf(materialIcon::close, onChip, 20));
        }
    }
    // Placed last, because the new texts and the shown or hidden parts change the sizes that
    // placeContent measures.
    placeContent();
}

void GpsHistoryWorkspace::placeContent()
{
    const QRect area = m_content->rect();
    if (m_inputs.wideLayout) {
        // Integer division leaves an odd pixel to the panel's side: a width of 1001 gives a map of
        // 500, a divider of 1 at x = 500 and a panel of 500 from x = 501.
        const int half = area.width() / 2;
        m_map->setGeometry(0, 0, half, area.height());
        m_divider->setGeometry(half, 0, 1, area.height());
        m_panelHolder->setGeometry(half + 1, 0, area.width() - half - 1, area.height());
    } else {
        // In the narrow layout the map fills the whole area and the sheet covers its lower part.
        m_map->setGeometry(area);
        m_sheet->place();
    }
    const int top = m_inputs.wideLayout ? 12 : 84;
    // The size must follow the current text before moving; the maximum width set in the
    // constructor still limits it.
    m_banner->adjustSize();
    m_banner->move(12, top);
    // Raising keeps the banner above its siblings, the map and the sheet.
    m_banner->raise();
    m_chip->adjustSize();
    const int mapWidth = m_inputs.wideLayout ? area.width() / 2 : area.width();
    // Keeps the chip 12 pixels from the map's right edge but never left of x = 12. On a map 400
    // wide, a chip of 300 goes to x = 88, while one of 480 would come to -92 and is held at 12.
    // Where it meets the banner, the chip lies on top because it is raised later.
    m_chip->move(std::max(12, mapWidth - 12 - m_chip->width()), m_inputs.wideLayout ? 12 : 84);
    m_chip->raise();
}

// The parent owns the returned holder and also supplies the language and theme. These are read
// once, so showing the card in another language or theme takes a new call.
QWidget* makeGpsHistoryRangeTooLargeView(int days, QWidget* parent)
{
    const AppStrings& s = AppStrings::of(parent);
    const AppTheme& theme = themeOf(parent);
    auto* holder = new QWidget(parent);
    holder->setObjectName(u"gps-history-range-too-large"_s);
    auto* outer = new QVBoxLayout(holder);
    auto* card = new QFrame(holder);
    card->setObjectName(u"gpsHistoryTooLargeCard"_s);
    card->setStyleSheet(u"QFrame#gpsHistoryTooLargeCard { border: 1px solid %1; border-radius: 8px; }"_s.arg(
        cssColor(theme.scheme.outlineVariant)));
    auto* column = new QVBoxLayout(card);
    column->setContentsMargins(24, 24, 24, 24);
    // No button pointer is passed, so this status view has no retry button.
    column->addWidget(historyViews::statusView(u"gps-history-too-large-body"_s, materialIcon::errorOutline, 48, theme.scheme.error,
        s(kTooLargeTitle), s(kTooLargeText), card));
    // The chosen length gets its own label under the fixed explanation: 40 gives "Selected: 40
    // days".
    QLabel* selected = historyViews::plainLabel(u"gps-history-too-large-days"_s, card);
    selected->setAlignment(Qt::AlignCenter);
    selected->setText(s.isEnglish() ? u"Selected: %1 days"_s.arg(days) : u"Избрани: %1 дни"_s.arg(days));
    column->addWidget(selected);
    // The stretches above and below, with the centred alignment, keep the card at its own size in
    // the middle of the holder.
    outer->addStretch();
    outer->addWidget(card, 0, Qt::AlignHCenter);
    outer->addStretch();
    return holder;
}

} // namespace quorvane
