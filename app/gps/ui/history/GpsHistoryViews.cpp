#include "gps/ui/history/GpsHistoryViews.h"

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

#include <QCalendarWidget>
#include <QClipboard>
#include <QGuiApplication>
#include <QScrollBar>
#include <QTimer>
#include <QComboBox>
#include <QEasingCurve>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QResizeEvent>
#include <QShowEvent>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTextCharFormat>
#include <QToolButton>
#include <QVariantAnimation>
#include <QVBoxLayout>

namespace quorvane {

using namespace Qt::Literals::StringLiterals;

namespace {

namespace icon {
constexpr char16_t history = 0xe889;
constexpr char16_t errorOutline = 0xe001;
constexpr char16_t info = 0xe88e;
constexpr char16_t myLocation = 0xe55c;
constexpr char16_t calendar = 0xe916;
constexpr char16_t tune = 0xe429;
constexpr char16_t filter = 0xef4f;
constexpr char16_t close = 0xe5cd;
constexpr char16_t route = 0xeacd;
constexpr char16_t dateRange = 0xe916;
} // namespace icon

constexpr TextPair kHistory{"History", "История"};
constexpr TextPair kHistoryInfo{"History is available for authenticated providers",
    "Историята е налична за удостоверените доставчици"};
constexpr TextPair kNoVehicles{"No vehicles available", "Няма налични превозни средства"};
constexpr TextPair kSelectVehicle{"Select Vehicle", "Изберете превозно средство"};
constexpr TextPair kChooseVehicle{"Choose Vehicle", "Изберете превозно средство"};
constexpr TextPair kSelectRange{"Select Range", "Изберете период"};
constexpr TextPair kMaxRange{"Maximum range: 32 days", "Максимален период: 32 дни"};
constexpr TextPair kLiveLocation{"Live Location", "Проследяване на живо"};
constexpr TextPair kFrom{"From", "От"};
constexpr TextPair kTo{"To", "До"};
constexpr TextPair kCardHint{"Selected truck and date. Tap to change the history search.",
    "Избрани камион и дата. Докоснете, за да промените търсенето в историята."};
constexpr TextPair kSheetLabel{"Drag to review trip totals, movement ranges, and toll tools.",
    "Плъзнете, за да прегледате обобщенията, периодите на движение и пътните такси."};
constexpr TextPair kLoading{"Loading history...", "Зареждане на история..."};
constexpr TextPair kErrorTitle{"Error loading history", "Грешка при зареждане на историята"};
constexpr TextPair kPromptTitle{"History View", "Преглед на история"};
constexpr TextPair kPromptText{"Select a vehicle and date range to view history",
    "Изберете превозно средство и период за преглед на историята"};
constexpr TextPair kEmptyTitle{"No history data", "Няма данни за история"};
constexpr TextPair kEmptyText{"No GPS data found for the selected vehicle and date range.\n\nThis could mean:\n"
                              "- No tracking data exists for this time period\n- The date range is in the future\n"
                              "- The vehicle was not active during this period",
    "Не са намерени GPS данни за избраното превозно средство и период.\n\nТова може да означава:\n"
    "- Няма данни за проследяване за този период\n- Периодът е в бъдещето\n"
    "- Превозното средство не е било активно през този период"};
constexpr TextPair kTooLargeTitle{"Date range too large", "Периодът е твърде голям"};
constexpr TextPair kTooLargeText{"Total range number of days cannot exceed 32", "Общият брой дни не може да надвишава 32"};
constexpr TextPair kRetryMissing{"Retry missing history", "Опитай отново за липсващата история"};
constexpr TextPair kClearFilter{"Clear filter", "Изчисти филтъра"};
constexpr TextPair kDetails{"History Details", "Детайли за историята"};
constexpr TextPair kMovement{"Movement", "Движение"};
constexpr TextPair kNoRanges{"No ranges detected", "Не са открити периоди"};
constexpr TextPair kNoRangesText{"No movement detected with ignition on", "Не е открито движение със запалено запалване"};
constexpr TextPair kNoPointsText{"Select a vehicle and date range", "Изберете превозно средство и период"};
constexpr TextPair kDetailedRanges{"Detailed Ranges - ", "Детайлни периоди - "};
constexpr TextPair kSelectDateTime{"Select date/time", "Изберете дата/час"};
constexpr TextPair kClear{"Clear", "Изчисти"};
constexpr TextPair kCancel{"Cancel", "Отказ"};
constexpr TextPair kApply{"Apply", "Приложи"};
constexpr TextPair kChooseRange{"Choose Range", "Изберете период"};

// A card that runs its action when tapped (its labels let the tap through; its buttons keep theirs).
class TapCard final : public QFrame {
public:
    TapCard(std::function<void()> tapped, QWidget* parent) : QFrame(parent), m_tapped(std::move(tapped))
    {
        setCursor(Qt::PointingHandCursor);
    }

protected:
    void mouseReleaseEvent(QMouseEvent* event) override
    {
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && m_tapped)
            m_tapped();
    }

private:
    std::function<void()> m_tapped;
};

// The history point at an instant (the points are in time order), or none.
const GpsHistoryPoint* historyPointAt(const QList<GpsHistoryPoint>& points, Instant at)
{
    const auto found = std::lower_bound(
        points.cbegin(), points.cend(), at, [](const GpsHistoryPoint& p, Instant t) { return p.happens < t; });
    return found != points.cend() && found->happens == at ? &*found : nullptr;
}

std::int64_t floorMillis(Instant t)
{
    const std::int64_t micros = t.toUtc().microsSinceEpoch();
    return micros / 1000 - (micros % 1000 < 0 ? 1 : 0);
}

// Takes a rebuilt view out of the tree at once (it may be the sender of the click being handled,
// so it is deleted later).
void retire(QWidget* widget)
{
    if (!widget)
        return;
    widget->hide();
    widget->setParent(nullptr);
    widget->deleteLater();
}

QString rangesWord(int n, const AppStrings& s)
{
    return n == 1 ? s({"range", "период"}) : s({"ranges", "периода"});
}

QLabel* plainLabel(const QString& objectName, QWidget* parent)
{
    auto* label = new QLabel(parent);
    label->setObjectName(objectName);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    return label;
}

// A centred column of an icon, a title, a text and an optional button.
QWidget* statusView(const QString& key, char16_t glyph, int iconSize, const QColor& iconColor, const QString& title,
    const QString& text, QWidget* parent, QPushButton** button = nullptr, const QString& buttonText = {})
{
    auto* view = new QWidget(parent);
    view->setObjectName(key);
    auto* column = new QVBoxLayout(view);
    column->addStretch();
    auto* glyphLabel = new MaterialIconLabel(glyph, iconSize, view);
    glyphLabel->setColor(iconColor);
    column->addWidget(glyphLabel, 0, Qt::AlignHCenter);
    column->addSpacing(16);
    QLabel* titleLabel = plainLabel(key + u"-title"_s, view);
    titleLabel->setText(title);
    titleLabel->setFont(themeOf(parent).font(TextStyleRole::titleLarge));
    titleLabel->setAlignment(Qt::AlignCenter);
    column->addWidget(titleLabel);
    if (!text.isEmpty()) {
        column->addSpacing(8);
        QLabel* textLabel = plainLabel(key + u"-text"_s, view);
        textLabel->setText(text);
        textLabel->setAlignment(Qt::AlignCenter);
        // Across the view's width, centred in it: an item the layout aligns keeps its one-line
        // height however many lines its text wraps to.
        column->addWidget(textLabel);
    }
    if (button) {
        column->addSpacing(16);
        *button = variantButton(key + u"-retry"_s, buttonText, "filled", view);
        (*button)->setIcon(materialIconOf(materialIcon::refresh, themeOf(parent).scheme.onPrimary, 18));
        column->addWidget(*button, 0, Qt::AlignHCenter);
    }
    column->addStretch();
    return view;
}

void fillVehicleBox(QComboBox* box, const QList<GpsVehicle>& vehicles, const std::optional<QString>& key,
    const QString& hint)
{
    box->clear();
    box->setPlaceholderText(hint);
    for (const GpsVehicle& v : vehicles) {
        QPixmap dot(10, 10);
        dot.fill(Qt::transparent);
        {
            QPainter painter(&dot);
            painter.setRenderHint(QPainter::Antialiasing);
            painter.setPen(Qt::NoPen);
            painter.setBrush(v.provider == GpsProvider::advanceGps ? QColor(0xFF4CAF50) : QColor(0xFF2196F3));
            painter.drawEllipse(0, 0, 10, 10);
        }
        box->addItem(QIcon(dot), v.name, v.key());
        box->setItemData(box->count() - 1, v.name, Qt::ToolTipRole);
    }
    box->setCurrentIndex(key ? box->findData(*key) : -1);
}

void fillPresetBox(QComboBox* box, std::optional<DateRange> preset, Language language, const QString& hint)
{
    box->clear();
    box->setPlaceholderText(hint);
    for (DateRange range : {DateRange::currentDay, DateRange::yesterday, DateRange::currentWeek, DateRange::previousWeek,
             DateRange::currentMonth, DateRange::previousMonth, DateRange::rangeFromCalendar})
        box->addItem(enumLabel(range, language), int(range));
    box->setCurrentIndex(preset ? box->findData(int(*preset)) : -1);
}


// One line from the first to the last point: times, then duration and distance.
QWidget* compactSummary(const GpsRangeFigures& f, bool withDate, bool stacked, Language language, const AppTheme& theme,
    QWidget* parent)
{
    auto* box = new QWidget(parent);
    box->setObjectName(u"gps-history-summary-compact"_s);
    QBoxLayout* layout = stacked ? static_cast<QBoxLayout*>(new QVBoxLayout(box)) : new QHBoxLayout(box);
    layout->setContentsMargins(0, 4, 0, 0);
    layout->setSpacing(8);
    const QString muted = cssColor(theme.scheme.onSurfaceVariant);
    QLabel* times = plainLabel(u"gps-history-summary-times"_s, box);
    times->setTextFormat(Qt::RichText);
    times->setWordWrap(false);
    times->setText(u"<b>%1</b>&nbsp;&nbsp;<span style='color:%2'>-&gt;</span>&nbsp;&nbsp;<b>%3</b>"_s.arg(
        formatGpsPointTime(f.startTime, withDate, language).toHtmlEscaped(), muted,
        formatGpsPointTime(f.endTime, withDate, language).toHtmlEscaped()));
    QLabel* stats = plainLabel(u"gps-history-summary-stats"_s, box);
    stats->setTextFormat(Qt::RichText);
    stats->setWordWrap(false);
    stats->setText(u"<span style='color:%1'>%4 </span>%2&nbsp;&nbsp;&nbsp;&nbsp;<span style='color:%1'>%5 </span><b>%3</b>"_s.arg(
        muted, formatGpsDuration(f.durationSeconds), formatGpsKm(f.distanceKm, language),
        TextPair{"Duration:", "Продължителност:"}.pick(language), TextPair{"Distance:", "Разстояние:"}.pick(language)));
    layout->addWidget(times);
    if (!stacked)
        layout->addStretch();
    layout->addWidget(stats);
    return box;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Search bar

GpsHistorySearchBar::GpsHistorySearchBar(GpsHistorySearchActions& actions, QWidget* parent) : QFrame(parent), m_actions(actions)
{
    setObjectName(u"gps-history-search-bar"_s);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(12, 6, 12, 6);

    m_wide = new QWidget(this);
    m_wide->setObjectName(u"gps-history-search-row"_s);
    auto* row = new QHBoxLayout(m_wide);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    auto* titleBlock = new QWidget(m_wide);
    titleBlock->setFixedWidth(180);
    auto* titleRow = new QHBoxLayout(titleBlock);
    titleRow->setContentsMargins(0, 0, 0, 0);
    auto* historyIcon = new MaterialIconLabel(icon::history, 22, titleBlock);
    historyIcon->setObjectName(u"gpsHistoryTitleIcon"_s);
    titleRow->addWidget(historyIcon);
    m_title = plainLabel(u"gps-history-title"_s, titleBlock);
    titleRow->addWidget(m_title, 1);
    auto* infoIcon = new MaterialIconLabel(icon::info, 17, titleBlock);
    infoIcon->setObjectName(u"gps-history-info"_s);
    titleRow->addWidget(infoIcon);
    row->addWidget(titleBlock);
    m_warning = plainLabel(u"gps-history-no-vehicles"_s, m_wide);
    row->addWidget(m_warning, 1);
    m_vehicleBox = new QComboBox(m_wide);
    m_vehicleBox->setObjectName(u"gps-history-vehicle"_s);
    m_presetBox = new QComboBox(m_wide);
    m_presetBox->setObjectName(u"gps-history-preset"_s);
    m_rangeButton = variantButton(u"gps-history-range-button"_s, {}, "outlined", m_wide);
    m_rangeButton->setMinimumHeight(42);
    row->addWidget(m_vehicleBox, 11);
    row->addWidget(m_presetBox, 6);
    row->addWidget(m_rangeButton, 10);
    m_live = variantButton(u"gps-history-live-location"_s, {}, "outlined", m_wide);
    m_live->setMinimumHeight(40);
    row->addWidget(m_live);
    outer->addWidget(m_wide);

    m_card = new QFrame(this);
    m_card->setObjectName(u"gps-history-mobile-query-summary"_s);
    m_card->setMinimumHeight(56);
    m_card->setCursor(Qt::PointingHandCursor);
    m_card->setAccessibleName(QString());
    auto* cardRow = new QHBoxLayout(m_card);
    auto* cardIcon = new MaterialIconLabel(icon::history, 22, m_card);
    cardIcon->setObjectName(u"gpsHistoryCardIcon"_s);
    cardRow->addWidget(cardIcon);
    auto* lines = new QVBoxLayout;
    m_cardVehicle = plainLabel(u"gps-history-summary-vehicle"_s, m_card);
    m_cardPeriod = plainLabel(u"gps-history-summary-period"_s, m_card);
    lines->addWidget(m_cardVehicle);
    lines->addWidget(m_cardPeriod);
    cardRow->addLayout(lines, 1);
    auto* tune = new MaterialIconLabel(icon::tune, 20, m_card);
    tune->setObjectName(u"gpsHistoryCardTune"_s);
    cardRow->addWidget(tune);
    outer->addWidget(m_card);

    connect(m_vehicleBox, &QComboBox::activated, this, [this](int index) {
        if (index >= 0)
            m_actions.selectVehicle(m_vehicleBox->itemData(index).toString());
    });
    connect(m_presetBox, &QComboBox::activated, this, [this](int index) {
        if (index >= 0)
            m_actions.selectPreset(static_cast<DateRange>(m_presetBox->itemData(index).toInt()));
    });
    connect(m_rangeButton, &QPushButton::clicked, this, [this] { m_actions.openRangePicker(); });
    connect(m_live, &QPushButton::clicked, this, [this] { m_actions.liveLocation(); });
    relayout();
    refresh();
}

void GpsHistorySearchBar::setInputs(QList<GpsVehicle> historyVehicles, const GpsHistorySelection& selection)
{
    m_vehicles = std::move(historyVehicles);
    m_selection = selection;
    refresh();
}

void GpsHistorySearchBar::resizeEvent(QResizeEvent* event)
{
    QFrame::resizeEvent(event);
    relayout();
}

void GpsHistorySearchBar::changeEvent(QEvent* event)
{
    QFrame::changeEvent(event);
    if (event->type() == QEvent::LanguageChange || event->type() == QEvent::PaletteChange)
        refresh();
}

void GpsHistorySearchBar::mouseReleaseEvent(QMouseEvent* event)
{
    QFrame::mouseReleaseEvent(event);
    if (m_compact && m_card->geometry().contains(event->position().toPoint()))
        m_actions.openRangePicker();
}

void GpsHistorySearchBar::relayout()
{
    const bool compact = width() < kWideFrom;
    m_compact = compact;
    m_wide->setVisible(!compact);
    m_card->setVisible(compact);
    m_card->setAttribute(Qt::WA_TransparentForMouseEvents, true);
}

void GpsHistorySearchBar::refresh()
{
    if (m_refreshing)
        return;
    m_refreshing = true;
    const AppStrings& s = AppStrings::of(this);
    const AppTheme& theme = themeOf(this);
    setStyleSheetIfChanged(this, u"QFrame#gps-history-search-bar { background: %1; border-bottom: 1px solid %2; }"_s.arg(
        cssColor(theme.scheme.surface), cssColor(theme.scheme.outlineVariant)));
    m_title->setText(s(kHistory));
    m_title->setStyleSheet(u"font-weight: 700;"_s);
    for (auto* glyph : findChildren<MaterialIconLabel*>())
        glyph->setColor(theme.scheme.primary);
    if (auto* info = findChild<MaterialIconLabel*>(u"gps-history-info"_s))
        info->setToolTip(s(kHistoryInfo));
    const bool none = m_vehicles.isEmpty();
    m_warning->setVisible(none);
    m_warning->setText(s(kNoVehicles));
    m_warning->setStyleSheet(u"QLabel { background: %1; border: 1px solid %2; border-radius: 6px; padding: 8px; font-weight: 600; }"_s.arg(
        cssColor(withAlpha(theme.scheme.errorContainer, 0.18)), cssColor(withAlpha(theme.scheme.error, 0.35))));
    m_vehicleBox->setVisible(!none);
    m_presetBox->setVisible(!none);
    m_rangeButton->setVisible(!none);
    fillVehicleBox(m_vehicleBox, m_vehicles, m_selection.vehicleKey, s(kSelectVehicle));
    m_vehicleBox->setToolTip(s(kChooseVehicle));
    fillPresetBox(m_presetBox, m_selection.preset, s.language(), s(kSelectRange));
    m_presetBox->setToolTip(s(kMaxRange));
    const QString from = formatSofiaDateTime(m_selection.from, s.language());
    const QString to = formatSofiaDateTime(m_selection.to, s.language());
    m_rangeButton->setText(from + u"  →  "_s + to);
    m_rangeButton->setIcon(materialIconOf(icon::calendar, theme.scheme.primary, 16));
    m_rangeButton->setToolTip(s(kFrom) + u": "_s + from + u'\n' + s(kTo) + u": "_s + to);
    m_live->setText(s(kLiveLocation));
    m_live->setIcon(materialIconOf(icon::myLocation, theme.scheme.primary, 18));

    QString vehicleName = s(kSelectVehicle);
    for (const GpsVehicle& v : m_vehicles)
        if (m_selection.vehicleKey && v.key() == *m_selection.vehicleKey)
            vehicleName = v.name;
    m_cardVehicle->setText(vehicleName);
    m_cardVehicle->setStyleSheet(u"font-weight: 700;"_s);
    if (m_selection.from && m_selection.to)
        m_cardPeriod->setText(from + u" → "_s + to);
    else
        m_cardPeriod->setText(m_selection.preset ? enumLabel(*m_selection.preset, s.language()) : s(kSelectRange));
    m_card->setAccessibleName(s(kCardHint));
    m_card->setStyleSheet(u"QFrame#gps-history-mobile-query-summary { background: %1; border: 1px solid %2; border-radius: 8px; }"_s.arg(
        cssColor(withAlpha(theme.scheme.primaryContainer, 0.32)), cssColor(theme.scheme.outline)));
    m_refreshing = false;
}

// ---------------------------------------------------------------------------------------------
// Details sheet

GpsHistoryDetailsSheet::GpsHistoryDetailsSheet(QWidget* content, QWidget* parent) : QFrame(parent)
{
    setObjectName(u"gps-history-mobile-details-sheet"_s);
    auto* surface = new QFrame(this);
    surface->setObjectName(u"gps-history-mobile-sheet-surface"_s);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(surface);
    auto* column = new QVBoxLayout(surface);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    m_handle = new SheetToggleHandle(u"gps-history-sheet-toggle"_s, kSheetSwipeUpHint, kSheetSwipeDownHint, surface);
    column->addWidget(m_handle);
    column->addWidget(content, 1);
    m_animation = new QVariantAnimation(this);
    m_animation->setDuration(260);
    QEasingCurve curve(QEasingCurve::BezierSpline);
    curve.addCubicBezierSegment(QPointF(0.215, 0.61), QPointF(0.355, 1.0), QPointF(1.0, 1.0));
    m_animation->setEasingCurve(curve);
    connect(m_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) { setFraction(value.toDouble()); });
    // The interpolation may miss the end by a rounding step; the sheet ends exactly on it.
    connect(m_animation, &QVariantAnimation::finished, this, [this] { setFraction(m_animation->endValue().toDouble()); });
    connect(m_handle, &QAbstractButton::clicked, this, &GpsHistoryDetailsSheet::toggle);
    m_handle->installEventFilter(this);
    changeEvent(nullptr);
}

void GpsHistoryDetailsSheet::setFraction(double fraction)
{
    m_fraction = std::clamp(fraction, kMinimum, kMaximum);
    m_handle->setExpanded(m_fraction >= kExpandedFrom);
    place();
}

void GpsHistoryDetailsSheet::toggle()
{
    if (!isVisible() || !parentWidget() || parentWidget()->height() <= 0)
        return;
    m_animation->stop();
    m_animation->setStartValue(m_fraction);
    m_animation->setEndValue(isSheetExpanded() ? kMinimum : kMaximum);
    m_animation->start();
}

bool GpsHistoryDetailsSheet::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != m_handle || !parentWidget())
        return QFrame::eventFilter(watched, event);
    auto* mouse = dynamic_cast<QMouseEvent*>(event);
    const int area = std::max(1, parentWidget()->height());
    switch (event->type()) {
    case QEvent::MouseButtonPress:
        if (mouse->button() == Qt::LeftButton) {
            m_dragStartY = m_handle->mapTo(parentWidget(), mouse->position()).y();
            m_dragStartFraction = m_fraction;
            m_dragging = false;
        }
        break;
    case QEvent::MouseMove:
        if (m_dragStartY && (mouse->buttons() & Qt::LeftButton)) {
            // In the workspace's coordinates: the strip moves with the sheet while it is dragged.
            const double dy = m_handle->mapTo(parentWidget(), mouse->position()).y() - *m_dragStartY;
            if (!m_dragging && std::abs(dy) >= 6) {
                m_dragging = true;
                m_animation->stop();
            }
            if (m_dragging) {
                setFraction(m_dragStartFraction - dy / area);
                m_dragStartFraction = m_fraction;
                *m_dragStartY += dy;
                return true;
            }
        }
        break;
    case QEvent::MouseButtonRelease:
        if (m_dragging) {
            m_dragging = false;
            m_dragStartY.reset();
            double nearest = kSnapSizes[0];
            for (double size : kSnapSizes)
                if (std::abs(size - m_fraction) < std::abs(nearest - m_fraction))
                    nearest = size;
            m_animation->stop();
            m_animation->setStartValue(m_fraction);
            m_animation->setEndValue(nearest);
            m_animation->start();
            // The press ends here: no tap.
            m_handle->setDown(false);
            return true;
        }
        m_dragStartY.reset();
        break;
    default:
        break;
    }
    return QFrame::eventFilter(watched, event);
}

void GpsHistoryDetailsSheet::place()
{
    if (!parentWidget())
        return;
    const QRect area = parentWidget()->rect();
    const int h = int(area.height() * m_fraction);
    setGeometry(0, area.height() - h, area.width(), h);
    raise();
}

void GpsHistoryDetailsSheet::changeEvent(QEvent* event)
{
    if (event)
        QFrame::changeEvent(event);
    if (event && event->type() != QEvent::PaletteChange && event->type() != QEvent::LanguageChange)
        return;
    const AppTheme& theme = themeOf(this);
    setStyleSheetIfChanged(this, u"QFrame#gps-history-mobile-sheet-surface { background: %1; border-top-left-radius: 18px; "
                                 "border-top-right-radius: 18px; border: 1px solid %2; }"_s.arg(
        cssColor(theme.scheme.surface), cssColor(QColor(0, 0, 0, 0x42))));
    setAccessibleName(AppStrings::of(this)(kSheetLabel));
}

// ---------------------------------------------------------------------------------------------
// Ranges panel

GpsHistoryRangesPanel::GpsHistoryRangesPanel(std::function<void(std::optional<GpsDrivingRange>)> selectRange,
    GpsHistoryWorkspaceActions* tollActions, QWidget* parent)
    : QWidget(parent), m_selectRange(std::move(selectRange))
{
    setObjectName(u"gps-history-ranges-panel"_s);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* scroll = new QScrollArea(this);
    m_scroll = scroll;
    scroll->setObjectName(u"gps-history-details-scroll"_s);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* body = new QWidget(scroll);
    body->setObjectName(u"gpsHistoryPanelBody"_s);
    auto* bodyColumn = new QVBoxLayout(body);
    bodyColumn->setContentsMargins(12, 8, 12, 12);
    bodyColumn->setSpacing(6);
    m_header = plainLabel(u"gps-history-details-header"_s, body);
    m_header->hide();
    m_tolls = new GpsHistoryTollPanel(tollActions, body);
    m_tolls->hide();
    auto* rest = new QWidget(body);
    m_column = new QVBoxLayout(rest);
    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(6);
    bodyColumn->addWidget(m_header);
    bodyColumn->addWidget(m_tolls);
    bodyColumn->addWidget(rest, 1);
    scroll->setWidget(body);
    outer->addWidget(scroll);
    // The pinned day header lies over the list's viewport and lets every press through.
    m_pinned = plainLabel(u"gps-history-pinned-date-header"_s, scroll->viewport());
    m_pinned->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_pinned->setFixedHeight(kDayHeaderHeight);
    m_pinned->hide();
    connect(scroll->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] {
        buildRowsInView();
        updatePinnedHeader();
    });
    rebuild();
}

void GpsHistoryRangesPanel::setInputs(const QList<GpsHistoryPoint>& points,
    const std::optional<GpsDrivingRange>& viewingRange, bool stacked, std::optional<Instant> selectedPointTime)
{
    // Another vehicle's track of the same span and count is another list: compared by content.
    const bool samePoints = !m_pointsSync.takePoints(points, false);
    if (samePoints && viewingRange == m_viewing && stacked == m_stacked && selectedPointTime == m_selectedPointTime
        && !(points.isEmpty() && m_column->count() == 0))
        return;
    m_stacked = stacked;
    // In the bottom sheet the whole column is the one scroll view of the sheet.
    m_scroll->setObjectName(stacked ? u"gps-history-mobile-details-scroll"_s : u"gps-history-details-scroll"_s);
    m_selectedPointTime = selectedPointTime;
    if (!samePoints) {
        m_points = points;
        m_ranges = gpsDrivingRanges(points);
    }
    m_viewing = viewingRange;
    rebuild();
}

GpsHistoryRangesPanel::~GpsHistoryRangesPanel() = default;

void GpsHistoryRangesPanel::setStopActions(
    std::function<void(const HistoryStop&)> selectStop, GpsHistoryPlaceNames::Lookup placeLookup)
{
    m_selectStop = std::move(selectStop);
    m_placeNames = std::make_unique<GpsHistoryPlaceNames>(std::move(placeLookup));
}

void GpsHistoryRangesPanel::setStops(
    const HistoryStopScan& analysis, const std::optional<HistoryStop>& selected, bool longRange)
{
    const QString before = m_selectedStop ? m_selectedStop->key() : QString();
    const QString after = selected ? selected->key() : QString();
    if (analysis == m_stops && before == after && longRange == m_longRange)
        return;
    if (selected && after != before)
        m_showStops = true;
    m_stops = analysis;
    m_selectedStop = selected;
    m_longRange = longRange;
    rebuild();
}

void GpsHistoryRangesPanel::setTolls(const HistoryTollPanelState& state, bool canCalculate)
{
    m_tolls->setInputs(state, canCalculate);
}

void GpsHistoryRangesPanel::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LanguageChange || event->type() == QEvent::PaletteChange)
        rebuild();
}

void GpsHistoryRangesPanel::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    schedulePinnedHeaderUpdate();
    scheduleRowBuild();
}

void GpsHistoryRangesPanel::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    scheduleRowBuild();
}

void GpsHistoryRangesPanel::schedulePinnedHeaderUpdate()
{
    if (std::exchange(m_pinnedUpdateScheduled, true))
        return;
    // After the rebuilt list is laid out.
    QTimer::singleShot(0, this, [this] {
        m_pinnedUpdateScheduled = false;
        updatePinnedHeader();
    });
}

void GpsHistoryRangesPanel::updatePinnedHeader()
{
    // Headers are measured where they stand now, rows built since included.
    if (isVisible())
        layOutContent();
    QWidget* viewport = m_scroll->viewport();
    QList<QString> keys;
    QList<std::pair<QString, int>> tops;
    const QLabel* widthFrom = nullptr;
    for (const auto& [key, header] : std::as_const(m_dayHeaders)) {
        keys.append(key);
        if (header && header->isVisibleTo(this)) {
            tops.append({key, header->mapTo(viewport, QPoint(0, 0)).y()});
            widthFrom = header;
        }
    }
    const std::optional<PinnedDayHeader> pinned = m_showStops ? std::nullopt : pinnedDayHeader(keys, tops);
    if (!pinned || !pinned->reached || !widthFrom) {
        m_pinnedState.reset();
        m_pinned->hide();
        return;
    }
    const QRect at(widthFrom->mapTo(viewport, QPoint(0, 0)).x(), pinned->offset, widthFrom->width(), kDayHeaderHeight);
    if (pinned == m_pinnedState && m_pinned->geometry() == at && m_pinned->isVisibleTo(viewport))
        return;
    m_pinnedState = pinned;
    m_pinned->setText(m_dayHeaderTexts.value(pinned->dayKey));
    m_pinned->setProperty("dayKey", pinned->dayKey);
    m_pinned->setGeometry(at);
    m_pinned->show();
    m_pinned->raise();
}

void GpsHistoryRangesPanel::rebuild()
{
    if (m_rebuilding || !m_column)
        return;
    m_dayHeaders.clear();
    m_dayHeaderTexts.clear();
    m_pendingRows.clear();
    schedulePinnedHeaderUpdate();
    // The column is built anew in a container not shown yet and shown once whole: a widget added
    // to a shown list is shown on its own later, each such show laying out the whole list again.
    QWidget* oldColumn = m_column->parentWidget();
    auto* column = new QWidget(oldColumn->parentWidget());
    column->hide();
    m_column = new QVBoxLayout(column);
    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(6);
    fillColumn();
    if (QLayout* outer = m_scroll->widget()->layout())
        delete outer->replaceWidget(oldColumn, column);
    retire(oldColumn);
    column->show();
    if (isVisible())
        buildRowsInView();
    else
        scheduleRowBuild();
}

void GpsHistoryRangesPanel::fillColumn()
{
    m_rebuilding = true;
    const AppStrings& s = AppStrings::of(this);
    const AppTheme& theme = themeOf(this);
    const Language language = s.language();
    QWidget* body = m_column->parentWidget();

    m_tolls->setVisible(!m_points.isEmpty());
    m_header->setVisible(!m_points.isEmpty());
    if (m_points.isEmpty()) {
        m_column->addWidget(statusView(u"gps-history-panel-empty"_s, icon::history, 48, theme.scheme.onSurfaceVariant,
            s(kEmptyTitle), s(kNoPointsText), body));
        m_rebuilding = false;
        return;
    }
    const int n = int(m_ranges.size());
    m_header->setText(s(kDetails) + u" · "_s + QString::number(n) + u' ' + rangesWord(n, s));
    m_header->setFont(theme.font(TextStyleRole::titleMedium));

    if (!m_ranges.isEmpty()) {
        const GpsHistoryPoint* first = historyPointAt(m_points, m_ranges.constFirst().startTime);
        const GpsHistoryPoint* last = historyPointAt(m_points, m_ranges.constLast().endTime);
        auto* summary = new QFrame(body);
        summary->setObjectName(u"gps-history-summary"_s);
        summary->setStyleSheet(u"QFrame#gps-history-summary { border: 1px solid %1; border-radius: 8px; }"_s.arg(
            cssColor(theme.scheme.outlineVariant)));
        auto* summaryColumn = new QVBoxLayout(summary);
        summaryColumn->setContentsMargins(10, 6, 10, 10);
        auto* head = new TapCard(
            [this] {
                if (m_viewing && m_selectRange)
                    m_selectRange(std::nullopt);
                m_summaryExpanded = !m_summaryExpanded;
                rebuild();
            },
            summary);
        head->setObjectName(u"gps-history-total-summary"_s);
        auto* headRow = new QHBoxLayout(head);
        headRow->setContentsMargins(0, 0, 0, 0);
        auto* calendar = new MaterialIconLabel(icon::calendar, 18, head);
        calendar->setColor(theme.scheme.primary);
        headRow->addWidget(calendar);
        QLabel* title = plainLabel(u"gps-history-summary-title"_s, head);
        title->setText(s({"Total Range Summary", "Обобщение на периода"}));
        title->setStyleSheet(u"font-weight: 600;"_s);
        headRow->addWidget(title, 1);
        if (m_viewing) {
            auto* filterIcon = new MaterialIconLabel(icon::filter, 18, head);
            filterIcon->setColor(theme.scheme.primary);
            headRow->addWidget(filterIcon);
        }
        auto* expandIcon =
            new MaterialIconLabel(m_summaryExpanded ? materialIcon::expandLess : materialIcon::expandMore, 20, head);
        expandIcon->setColor(theme.scheme.onSurfaceVariant);
        headRow->addWidget(expandIcon);
        summaryColumn->addWidget(head);
        if (first && last) {
            const GpsRangeFigures figures = gpsHistorySummaryFigures(*first, *last);
            const bool withDate = spansTwoDays(figures.startTime, figures.endTime);
            summaryColumn->addWidget(m_summaryExpanded
                    ? rangeCard(figures, withDate, u"day_summary_first"_s, u"day_summary_last"_s, summary)
                    : compactSummary(figures, withDate, m_stacked, language, theme, summary));
        }
        m_column->addWidget(summary);
    }

    auto* tabs = new QWidget(body);
    auto* tabRow = new QHBoxLayout(tabs);
    tabRow->setContentsMargins(0, 0, 0, 0);
    QPushButton* movement =
        variantButton(u"gps-history-movement-tab"_s, s(kMovement), m_showStops ? "outlined" : "filled", tabs);
    QPushButton* stopsTab = variantButton(u"gps-history-stops-tab"_s,
        s({"Stops (", "Престои ("}) + QString::number(m_stops.stops.size()) + u')', m_showStops ? "filled" : "outlined", tabs);
    connect(movement, &QPushButton::clicked, this, [this] {
        if (std::exchange(m_showStops, false))
            rebuild();
    });
    connect(stopsTab, &QPushButton::clicked, this, [this] {
        if (!std::exchange(m_showStops, true))
            rebuild();
    });
    tabRow->addWidget(movement);
    tabRow->addWidget(stopsTab);
    tabRow->addStretch();
    m_column->addWidget(tabs);

    if (m_showStops) {
        addStops(body);
        m_rebuilding = false;
        return;
    }
    if (m_ranges.isEmpty()) {
        m_column->addWidget(statusView(u"gps-history-no-ranges"_s, icon::route, 40, theme.scheme.onSurfaceVariant,
            s(kNoRanges), s(kNoRangesText), body));
        m_column->addStretch();
        m_rebuilding = false;
        return;
    }
    for (const GpsDrivingDay& day : groupDrivingRangesByDay(m_ranges)) {
        QLabel* dayHeader = plainLabel(u"gps-history-date-header-"_s + day.dayKey, body);
        const int count = int(day.ranges.size());
        dayHeader->setText(s(kDetailedRanges) + day.dayKey + u" ("_s + QString::number(count) + u' ' + rangesWord(count, s)
            + u')');
        dayHeader->setMinimumHeight(kDayHeaderHeight);
        dayHeader->setStyleSheet(u"QLabel { font-weight: 600; border-bottom: 1px solid %1; background: %2; }"_s.arg(
            cssColor(theme.scheme.outlineVariant), cssColor(withAlpha(theme.scheme.surface, 0.5))));
        m_column->addWidget(dayHeader);
        m_dayHeaders.append({day.dayKey, dayHeader});
        m_dayHeaderTexts.insert(day.dayKey, dayHeader->text());
        if (m_dayHeaders.size() == 1) {
            // The pinned copy has an opaque background.
            m_pinned->setStyleSheet(u"QLabel { font-weight: 600; border-bottom: 1px solid %1; background: %2; }"_s.arg(
                cssColor(theme.scheme.outlineVariant), cssColor(theme.scheme.surface)));
        }
        for (const GpsDrivingRange& range : day.ranges) {
            // A long history holds a thousand ranges: a row is built when it comes into view.
            auto* place = new QWidget(body);
            place->setObjectName(u"gps-history-range-place"_s);
            place->setFixedHeight(m_rowHeight > 0 ? m_rowHeight : kDayHeaderHeight * 3);
            m_column->addWidget(place);
            m_pendingRows.append({place, range});
        }
    }
    m_column->addStretch();
    m_rebuilding = false;
}

void GpsHistoryRangesPanel::scheduleRowBuild()
{
    if (m_pendingRows.isEmpty() || std::exchange(m_rowBuildScheduled, true))
        return;
    // After the list is laid out, where the places are known.
    QTimer::singleShot(0, this, [this] {
        m_rowBuildScheduled = false;
        buildRowsInView();
    });
}

QWidget* GpsHistoryRangesPanel::rangeRow(const GpsDrivingRange& range, QWidget* parent)
{
    const AppTheme& theme = themeOf(this);
    auto* row = new TapCard(
        [this, range] {
            if (m_selectRange)
                m_selectRange(range);
        },
        parent);
    const std::int64_t startMs = floorMillis(range.startTime);
    row->setObjectName(u"gps-history-range-"_s + QString::number(startMs));
    const bool selected = m_viewing && *m_viewing == range;
    const bool holdsPoint = m_selectedPointTime && !(*m_selectedPointTime < range.startTime)
        && !(range.endTime < *m_selectedPointTime);
    row->setProperty("selectedRange", selected);
    row->setProperty("holdsMapPoint", holdsPoint);
    row->setStyleSheet(u"QFrame#%1 { border: none; border-bottom: 1px solid %2; %3 }"_s.arg(row->objectName(),
        cssColor(withAlpha(theme.scheme.outline, 0.5)),
        selected ? u"background: %1; border-left: 3px solid %2;"_s.arg(cssColor(withAlpha(theme.scheme.primary, 0.2)),
                       cssColor(theme.scheme.primary))
                 : holdsPoint ? u"background: %1;"_s.arg(cssColor(withAlpha(theme.scheme.primary, 0.1)))
                              : QString()));
    auto* rowColumn = new QVBoxLayout(row);
    rowColumn->setContentsMargins(8, 8, 8, 8);
    const GpsRangeFigures figures =
        gpsDrivingRangeFigures(range, historyPointAt(m_points, range.startTime), historyPointAt(m_points, range.endTime));
    rowColumn->addWidget(rangeCard(figures, false, u"start_"_s + QString::number(startMs),
        u"end_"_s + QString::number(floorMillis(range.endTime)), row));
    return row;
}

void GpsHistoryRangesPanel::layOutContent()
{
    // The column at its full height, as the scroll view sizes it, with its entries placed.
    QWidget* content = m_scroll->widget();
    const int width = m_scroll->viewport()->width();
    const int height = std::max(m_scroll->viewport()->height(),
        content->hasHeightForWidth() ? content->heightForWidth(width) : content->sizeHint().height());
    if (content->size() != QSize(width, height))
        content->resize(width, height);
    if (content->layout())
        content->layout()->activate();
}

void GpsHistoryRangesPanel::buildRowsInView()
{
    if (m_pendingRows.isEmpty() || m_rebuilding || !isVisible())
        return;
    QWidget* body = m_column->parentWidget();
    layOutContent();
    QWidget* viewport = m_scroll->viewport();
    const int viewHeight = std::max(viewport->height(), 400);
    const int top = -viewHeight;
    const int bottom = 2 * viewHeight;
    bool built = false;
    for (qsizetype i = 0; i < m_pendingRows.size();) {
        QWidget* place = m_pendingRows[i].place;
        if (!place) {
            m_pendingRows.removeAt(i);
            continue;
        }
        const int y = place->mapTo(viewport, QPoint(0, 0)).y();
        if (y + place->height() < top || y > bottom) {
            ++i;
            continue;
        }
        QWidget* row = rangeRow(m_pendingRows[i].range, body);
        const int index = m_column->indexOf(place);
        m_column->insertWidget(index, row);
        retire(place);
        m_pendingRows.removeAt(i);
        if (m_rowHeight <= 0) {
            // The rows share one shape: the first tells the height of the places still waiting.
            m_rowHeight = row->sizeHint().height();
            for (const PendingRow& pending : std::as_const(m_pendingRows))
                if (pending.place)
                    pending.place->setFixedHeight(m_rowHeight);
        }
        built = true;
    }
    if (built)
        schedulePinnedHeaderUpdate();
}

void GpsHistoryRangesPanel::addStops(QWidget* body)
{
    auto* list = new GpsStopsByDayList(m_stops, m_selectedStop, m_longRange,
        [this](const HistoryStop& stop) {
            if (m_selectStop)
                m_selectStop(stop);
        },
        m_placeNames.get(), body);
    m_column->addWidget(list);
    m_column->addStretch();
    list->revealSelected(m_scroll);
}

// ---------------------------------------------------------------------------------------------
// Place names, location lines and the stops by day

GpsHistoryPlaceNames::GpsHistoryPlaceNames(Lookup lookup) : m_lookup(std::move(lookup)) {}

GpsHistoryPlaceNames::~GpsHistoryPlaceNames() = default;

std::optional<QString> GpsHistoryPlaceNames::placeName(LatLng position, std::function<void()> answered)
{
    // Shortest round-trip digits: nearby positions never share a key (and a name).
    const QString key = shortestNumberText(position.latitude) + u',' + shortestNumberText(position.longitude);
    if (const auto known = m_names.constFind(key); known != m_names.constEnd())
        return *known;
    if (!m_lookup)
        return QString();
    const bool asking = m_waiting.contains(key);
    if (answered)
        m_waiting[key].append(std::move(answered));
    else
        m_waiting[key];
    if (!asking)
        startOwnedTask(m_guard.ticket(), u"gpsHistoryPlaceName"_s,
            [this, key, position, ticket = m_guard.ticket()] { return ask(key, position, ticket); });
    return std::nullopt;
}

QCoro::Task<void> GpsHistoryPlaceNames::ask(QString key, LatLng position, AsyncGuard::Ticket ticket)
{
    std::optional<QString> name;
    try {
        name = co_await m_lookup(position.latitude, position.longitude);
    } catch (const std::exception&) {
        name.reset();
    }
    if (!ticket)
        co_return;
    m_names.insert(key, name.value_or(QString()).trimmed());
    const QList<std::function<void()>> waiting = m_waiting.take(key);
    for (const std::function<void()>& tell : waiting)
        if (tell)
            tell();
}

namespace {

constexpr TextPair kCopyAddress{"Copy address", "Копиране на адреса"};
constexpr TextPair kCopyCoordinates{"Copy coordinates", "Копиране на координатите"};
constexpr TextPair kAddressCopied{"Address copied to clipboard", "Адресът е копиран в клипборда"};
constexpr TextPair kCoordinatesCopied{"Coordinates copied to clipboard", "Координатите са копирани в клипборда"};

QString formatLatLng(LatLng p)
{
    return QString::number(p.latitude, 'f', 6) + u", "_s + QString::number(p.longitude, 'f', 6);
}

} // namespace

GpsLocationLines::GpsLocationLines(LatLng position, std::optional<QString> knownAddress, GpsHistoryPlaceNames* placeNames,
    bool expanded, std::function<void()> toggleExpanded, QWidget* parent)
    : QWidget(parent), m_position(position), m_known(std::move(knownAddress)), m_placeNames(placeNames),
      m_expanded(expanded), m_toggle(std::move(toggleExpanded))
{
    setObjectName(u"gps-location-lines"_s);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
    new QVBoxLayout(this);
    layout()->setContentsMargins(0, 0, 0, 0);
    layout()->setSpacing(4);
    rebuild();
}

void GpsLocationLines::rebuild()
{
    while (QLayoutItem* item = layout()->takeAt(0)) {
        retire(item->widget());
        delete item;
    }
    const AppStrings& s = AppStrings::of(this);
    const AppTheme& theme = themeOf(this);
    QString address = m_known.value_or(QString()).trimmed();
    if (address.isEmpty() && m_placeNames) {
        QPointer<GpsLocationLines> self(this);
        address = m_placeNames->placeName(m_position, [self] {
                                   if (self)
                                       self->rebuild();
                               })
                      .value_or(QString());
    }
    const auto line = [&](const QString& key, const QString& text, bool wrap, const QColor& color, int weight,
                          const TextPair& tip, const TextPair& copied) {
        auto* row = new QWidget(this);
        row->setObjectName(key);
        row->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
        auto* h = new QHBoxLayout(row);
        h->setContentsMargins(0, 0, 0, 0);
        h->setSpacing(4);
        QLabel* label = plainLabel(key + u"-text"_s, row);
        label->setWordWrap(wrap);
        label->setText(wrap ? text : QFontMetrics(label->font()).elidedText(text, Qt::ElideRight, 260));
        label->setToolTip(text);
        label->setSizePolicy(QSizePolicy::Expanding, wrap ? QSizePolicy::Preferred : QSizePolicy::Fixed);
        label->setStyleSheet(u"color: %1; font-weight: %2;"_s.arg(cssColor(color)).arg(weight));
        h->addWidget(label, 1);
        QToolButton* copy = iconToolButton(key + u"-copy"_s, materialIcon::contentCopy, theme.scheme.onSurfaceVariant, s(tip), row);
        copy->setIconSize(QSize(14, 14));
        copy->setFixedSize(24, 24);
        copy->setStyleSheet(u"QToolButton { min-width: 0px; min-height: 0px; padding: 2px; }"_s);
        copy->setCursor(Qt::PointingHandCursor);
        connect(copy, &QToolButton::clicked, this, [this, text, message = s(copied)] {
            QGuiApplication::clipboard()->setText(text);
            showSnackMessage(QPointer<QWidget>(this), message);
        });
        h->addWidget(copy);
        layout()->addWidget(row);
        return h;
    };
    if (!address.isEmpty()) {
        // Wrapped only when it would not fit: a short address stays one line high.
        QHBoxLayout* row = line(u"gps-location-address"_s, address, m_expanded && address.size() > kLongAddress,
            theme.scheme.onSurface, 500, kCopyAddress, kAddressCopied);
        if (address.size() > kLongAddress && m_toggle) {
            QToolButton* more = iconToolButton(u"gps-location-expand"_s,
                m_expanded ? materialIcon::expandLess : materialIcon::expandMore, theme.scheme.onSurfaceVariant, {}, this);
            more->setIconSize(QSize(16, 16));
            more->setFixedSize(24, 24);
            more->setStyleSheet(u"QToolButton { min-width: 0px; min-height: 0px; padding: 2px; }"_s);
            connect(more, &QToolButton::clicked, this, [toggle = m_toggle] { toggle(); });
            row->addWidget(more);
        }
    }
    line(u"gps-location-coordinates"_s, formatLatLng(m_position), false, theme.scheme.onSurfaceVariant, 400,
        kCopyCoordinates, kCoordinatesCopied);
}

namespace {

constexpr TextPair kObservedTotal{"Observed stopped time: ", "Наблюдавано време в престой: "};
constexpr TextPair kStopRule{"GPS-based stops of 15 minutes or more. Gaps over 10 minutes are excluded.",
    "Престои по GPS от поне 15 минути. Липси на данни над 10 минути не се включват."};
constexpr TextPair kStopZone{"Times: Europe/Sofia", "Часове: Europe/Sofia"};
constexpr TextPair kMayBeIncomplete{"; stopped time may be incomplete.", "; времето в престой може да е непълно."};
constexpr TextPair kInvalidPoints{
    "Some route points lack measured timing or speed. They cannot establish stop durations.",
    "Някои точки от маршрута нямат измерен час или скорост. По тях не може да се определи продължителност на престой."};
constexpr TextPair kNoStops{"No stops of 15 minutes or more could be detected from the available GPS data.",
    "По наличните GPS данни не са открити престои от поне 15 минути."};
constexpr char16_t kPauseIcon = 0xe034;

QString stopCountText(qsizetype n, Language language)
{
    if (language == Language::english)
        return n == 1 ? u"1 stop"_s : u"%1 stops"_s.arg(n);
    return n == 1 ? u"1 престой"_s : u"%1 престоя"_s.arg(n);
}

QString gapCountText(int n, Language language)
{
    if (language == Language::english)
        return n == 1 ? u"1 GPS gap excluded"_s : u"%1 GPS gaps excluded"_s.arg(n);
    return n == 1 ? u"1 липса на GPS данни не е включена"_s : u"%1 липси на GPS данни не са включени"_s.arg(n);
}

} // namespace

GpsStopsByDayList::GpsStopsByDayList(const HistoryStopScan& analysis, const std::optional<HistoryStop>& selected,
    bool longRange, std::function<void(const HistoryStop&)> selectStop, GpsHistoryPlaceNames* placeNames, QWidget* parent)
    : QWidget(parent)
{
    setObjectName(u"gps-stops-by-day"_s);
    const AppStrings& s = AppStrings::of(parent);
    const AppTheme& theme = themeOf(parent);
    const Language language = s.language();
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 4, 0, 0);
    column->setSpacing(6);

    struct Day {
        QString key;
        QList<HistoryStop> stops;
        std::int64_t seconds = 0;
    };
    QList<Day> days;
    std::int64_t total = 0;
    for (const HistoryStop& stop : analysis.stops) {
        const QString key = formatDayKey(stop.start);
        auto day = std::find_if(days.begin(), days.end(), [&](const Day& d) { return d.key == key; });
        if (day == days.end()) {
            days.append(Day{key, {}, 0});
            day = days.end() - 1;
        }
        day->stops.append(stop);
        day->seconds += stop.durationSeconds();
        total += stop.durationSeconds();
    }

    const QString selectedKey = selected ? selected->key() : QString();
    auto* header = new QFrame(this);
    header->setObjectName(u"gps-stops-header"_s);
    auto* headerColumn = new QVBoxLayout(header);
    headerColumn->setContentsMargins(0, 0, 0, 0);
    const auto note = [&](const QString& key, const QString& text, const QColor& color = QColor()) {
        QLabel* label = plainLabel(key, header);
        label->setText(text);
        if (color.isValid())
            label->setStyleSheet(u"color: %1;"_s.arg(cssColor(color)));
        headerColumn->addWidget(label);
        return label;
    };
    note(u"gps-stops-total"_s, s(kObservedTotal) + formatDurationHoursMinutes(total, language))
        ->setStyleSheet(u"font-weight: 600;"_s);
    note(u"gps-stops-rule"_s, s(kStopRule), theme.scheme.onSurfaceVariant);
    note(u"gps-stops-zone"_s, s(kStopZone), theme.scheme.onSurfaceVariant);
    if (analysis.dataBreaks >= 1)
        note(u"gps-stops-gaps"_s, gapCountText(analysis.dataBreaks, language) + s(kMayBeIncomplete), theme.scheme.error);
    if (analysis.speedDataMissing)
        note(u"gps-stops-invalid-points"_s, s(kInvalidPoints), theme.scheme.onSurfaceVariant);
    if (days.isEmpty()) {
        headerColumn->addSpacing(16);
        note(u"gps-stops-none"_s, s(kNoStops));
    }
    column->addWidget(header);

    for (const Day& day : days) {
        const bool anySelected = std::any_of(day.stops.cbegin(), day.stops.cend(),
            [&](const HistoryStop& stop) { return !selectedKey.isEmpty() && stop.key() == selectedKey; });
        const bool expanded = !longRange || anySelected;
        auto* section = new QFrame(this);
        section->setObjectName(u"gps-stops-day-%1-%2"_s.arg(day.key, anySelected ? u"true"_s : u"false"_s));
        section->setStyleSheet(u"QFrame#%1 { background: %2; border-radius: 8px; }"_s.arg(section->objectName(),
            cssColor(theme.scheme.surface)));
        auto* sectionColumn = new QVBoxLayout(section);
        sectionColumn->setContentsMargins(8, 4, 8, 8);
        auto* title = new QToolButton(section);
        title->setObjectName(u"gps-stops-day-title-"_s + day.key);
        title->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        title->setAutoRaise(true);
        title->setCheckable(true);
        title->setChecked(expanded);
        title->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        title->setText(day.key + u"\n"_s + stopCountText(day.stops.size(), language) + u" · "_s
            + formatDurationHoursMinutes(day.seconds, language));
        title->setIcon(materialIconOf(expanded ? materialIcon::expandLess : materialIcon::expandMore,
            theme.scheme.onSurfaceVariant, 18));
        sectionColumn->addWidget(title);
        auto* content = new QWidget(section);
        content->setObjectName(u"gps-stops-day-content-"_s + day.key);
        auto* contentColumn = new QVBoxLayout(content);
        contentColumn->setContentsMargins(0, 0, 0, 0);
        contentColumn->setSpacing(6);
        content->setVisible(expanded);
        connect(title, &QToolButton::toggled, content, [content, title, color = theme.scheme.onSurfaceVariant](bool on) {
            content->setVisible(on);
            title->setIcon(materialIconOf(on ? materialIcon::expandLess : materialIcon::expandMore, color, 18));
        });
        for (const HistoryStop& stop : day.stops) {
            const bool isSelected = stop.key() == selectedKey;
            auto* card = new TapCard([selectStop, stop] { if (selectStop) selectStop(stop); }, content);
            card->setObjectName(u"gps-history-stop-"_s + stop.key());
            card->setProperty("selectedStop", isSelected);
            const QColor background = isSelected ? theme.scheme.primaryContainer : theme.scheme.surface;
            const QColor text = isSelected ? theme.scheme.onPrimaryContainer : theme.scheme.onSurface;
            card->setStyleSheet(u"QFrame[selectedStop] { background: %1; border: 1px solid %2; border-radius: 8px; }"
                                u" QLabel { color: %3; background: transparent; border: none; }"_s.arg(cssColor(background),
                                    cssColor(theme.scheme.outlineVariant), cssColor(text)));
            auto* cardColumn = new QVBoxLayout(card);
            cardColumn->setContentsMargins(10, 8, 10, 8);
            cardColumn->setSpacing(2);
            auto* first = new QHBoxLayout;
            auto* pause = new MaterialIconLabel(kPauseIcon, 18, card);
            pause->setColor(text);
            first->addWidget(pause);
            QLabel* duration = plainLabel(u"gps-history-stop-duration"_s, card);
            duration->setText(formatDurationHoursMinutes(stop.durationSeconds(), language));
            duration->setStyleSheet(u"font-weight: 600;"_s);
            first->addWidget(duration, 1);
            if (isSelected) {
                auto* pin = new MaterialIconLabel(materialIcon::locationOn, 18, card);
                pin->setColor(theme.scheme.primary);
                first->addWidget(pin);
            }
            cardColumn->addLayout(first);
            QLabel* times = plainLabel(u"gps-history-stop-times"_s, card);
            times->setText(s(kStopObservedArrival) + u": "_s + formatSofiaDayMonthYearTime(stop.start) + u"\n"_s + s(kStopObservedDeparture) + u": "_s
                + formatSofiaDayMonthYearTime(stop.end));
            cardColumn->addWidget(times);
            if (stop.startUncertain || stop.endUncertain) {
                QLabel* partial = plainLabel(u"gps-history-stop-partial"_s, card);
                partial->setText(s(kStopPartialDuration));
                cardColumn->addWidget(partial);
            }
            if (isSelected) {
                cardColumn->addWidget(new GpsLocationLines(stop.position, stop.address, placeNames, true, {}, card));
                m_selectedCard = card;
            } else {
                QLabel* place = plainLabel(u"gps-history-stop-place"_s, card);
                const QString address = stop.address.value_or(QString()).trimmed();
                place->setText(address.isEmpty() ? formatLatLng(stop.position) : address);
                cardColumn->addWidget(place);
            }
            contentColumn->addWidget(card);
        }
        sectionColumn->addWidget(content);
        column->addWidget(section);
    }
}

void GpsHistoryRangesPanel::toggleExpanded(const QString& key)
{
    if (!m_expandedKeys.remove(key))
        m_expandedKeys.insert(key);
    rebuild();
}

QWidget* GpsHistoryRangesPanel::rangeCard(
    const GpsRangeFigures& f, bool withDate, const QString& firstKey, const QString& lastKey, QWidget* parent)
{
    const AppStrings& s = AppStrings::of(this);
    const AppTheme& theme = themeOf(this);
    const Language language = s.language();
    const QString muted = cssColor(theme.scheme.onSurfaceVariant);
    auto* card = new QWidget(parent);
    card->setObjectName(u"gps-history-range-card"_s);

    auto* ends = new QWidget(card);
    auto* endsColumn = new QVBoxLayout(ends);
    endsColumn->setContentsMargins(0, 0, 0, 0);
    endsColumn->setSpacing(8);
    const auto end = [&](const QString& key, Instant time, LatLng position, const std::optional<QString>& address) {
        auto* block = new QWidget(ends);
        block->setObjectName(u"gps-history-end-"_s + key);
        auto* column = new QVBoxLayout(block);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(4);
        QLabel* when = plainLabel(u"gps-history-end-time"_s, block);
        when->setText(formatGpsPointTime(time, withDate, language));
        when->setStyleSheet(u"font-weight: 700;"_s);
        column->addWidget(when);
        column->addWidget(new GpsLocationLines(position, address, m_placeNames.get(), m_expandedKeys.contains(key),
            [this, key] { toggleExpanded(key); }, block));
        endsColumn->addWidget(block);
    };
    end(firstKey, f.startTime, f.startPosition, f.startAddress);
    end(lastKey, f.endTime, f.endPosition, f.endAddress);

    const auto figure = [&](QVBoxLayout* column, QWidget* owner, const QString& key, const QString& label,
                            const QString& value, bool bold) {
        QLabel* name = plainLabel(key + u"-label"_s, owner);
        name->setText(label);
        name->setStyleSheet(u"color: %1;"_s.arg(muted));
        QLabel* text = plainLabel(key, owner);
        text->setText(value);
        text->setWordWrap(false);
        if (bold)
            text->setStyleSheet(u"font-weight: 700;"_s);
        column->addWidget(name);
        column->addWidget(text);
        column->addSpacing(8);
    };
    auto* odometer = new QWidget(card);
    auto* odometerColumn = new QVBoxLayout(odometer);
    odometerColumn->setContentsMargins(0, 0, 0, 0);
    odometerColumn->setSpacing(0);
    figure(odometerColumn, odometer, u"gps-history-odometer-start"_s, s({"Beginning odometer:", "Начален километраж:"}),
        f.startOdometerKm ? formatGpsKm(*f.startOdometerKm, language) : QString(), false);
    figure(odometerColumn, odometer, u"gps-history-odometer-end"_s, s({"Ending odometer:", "Краен километраж:"}),
        f.endOdometerKm ? formatGpsKm(*f.endOdometerKm, language) : QString(), false);
    odometerColumn->addStretch();
    auto* stats = new QWidget(card);
    auto* statsColumn = new QVBoxLayout(stats);
    statsColumn->setContentsMargins(0, 0, 0, 0);
    statsColumn->setSpacing(0);
    figure(statsColumn, stats, u"gps-history-duration"_s, s({"Duration:", "Продължителност:"}), formatGpsDuration(f.durationSeconds), false);
    figure(statsColumn, stats, u"gps-history-distance"_s, s({"Distance:", "Разстояние:"}), formatGpsKm(f.distanceKm, language), true);
    if (f.fuelUsedLiters)
        figure(statsColumn, stats, u"gps-history-fuel-used"_s, s({"Fuel used:", "Изразходвано гориво:"}),
            QString::number(*f.fuelUsedLiters, 'f', 2) + s(sharedTexts::litres), false);
    if (f.averageLitersPer100Km)
        figure(statsColumn, stats, u"gps-history-average"_s, s({"Avg consumption:", "Среден разход:"}),
            QString::number(*f.averageLitersPer100Km, 'f', 1) + s(sharedTexts::litresPer100Km), false);
    statsColumn->addStretch();

    if (m_stacked) {
        auto* column = new QVBoxLayout(card);
        column->setContentsMargins(0, 0, 0, 0);
        column->addWidget(ends);
        column->addSpacing(12);
        auto* figures = new QHBoxLayout;
        figures->setSpacing(16);
        figures->addWidget(odometer, 1);
        figures->addWidget(stats, 1);
        column->addLayout(figures);
    } else {
        auto* row = new QHBoxLayout(card);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(16);
        row->addWidget(ends, 1);
        row->addWidget(odometer);
        row->addWidget(stats);
    }
    return card;
}

void GpsStopsByDayList::revealSelected(QScrollArea* scroll)
{
    if (!m_selectedCard || !scroll)
        return;
    QPointer<QScrollArea> area(scroll);
    QTimer::singleShot(0, this, [this, area] {
        if (!area || !m_selectedCard || !isVisible() || !area->widget())
            return;
        const int top = m_selectedCard->mapTo(area->widget(), QPoint(0, 0)).y();
        area->verticalScrollBar()->setValue(top - int(area->viewport()->height() * 0.2));
    });
}

// ---------------------------------------------------------------------------------------------
// Toll panel

namespace {

constexpr char16_t kTollIcon = 0xe531;       // toll
constexpr char16_t kCalculatorIcon = 0xea5f; // calculate
constexpr TextPair kTollFailed{"Toll calculation could not be completed. Please try again.",
    "Изчисляването на пътните такси не може да бъде завършено. Опитайте отново."};

QString euros(double amount)
{
    return QString::number(amount, 'f', 2) + u" EUR"_s;
}

QLabel* pill(const QString& key, const QString& text, const AppTheme& theme, QWidget* parent)
{
    QLabel* label = plainLabel(key, parent);
    label->setWordWrap(false);
    label->setText(text);
    label->setStyleSheet(u"QLabel { border: 1px solid %1; border-radius: 6px; padding: 2px 6px; }"_s.arg(
        cssColor(theme.scheme.outlineVariant)));
    return label;
}

} // namespace

GpsHistoryTollPanel::GpsHistoryTollPanel(GpsHistoryWorkspaceActions* actions, QWidget* parent) : QFrame(parent), m_actions(actions)
{
    setObjectName(u"gps-history-toll-panel"_s);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(10, 8, 10, 8);
    auto* header = new QHBoxLayout;
    auto* tollIcon = new MaterialIconLabel(kTollIcon, 20, this);
    tollIcon->setObjectName(u"gpsHistoryTollIcon"_s);
    header->addWidget(tollIcon);
    m_summary = plainLabel(u"gps-history-toll-summary"_s, this);
    m_summary->setMaximumHeight(40);
    header->addWidget(m_summary, 1);
    m_details = iconToolButton(u"gps-history-toll-details"_s, materialIcon::expandMore, QColor(), {}, this);
    header->addWidget(m_details);
    m_clear = variantButton(u"gps-history-toll-clear"_s, {}, "text", this);
    header->addWidget(m_clear);
    m_calculate = variantButton(u"gps-history-toll-calculate"_s, {}, "filled", this);
    header->addWidget(m_calculate);
    column->addLayout(header);
    m_body = new QWidget(this);
    m_bodyColumn = new QVBoxLayout(m_body);
    m_bodyColumn->setContentsMargins(0, 0, 0, 0);
    column->addWidget(m_body);
    connect(m_details, &QToolButton::clicked, this, [this] {
        m_detailsExpanded = !m_detailsExpanded;
        rebuild();
    });
    connect(m_clear, &QPushButton::clicked, this, [this] {
        if (m_actions)
            m_actions->clearTolls();
    });
    connect(m_calculate, &QPushButton::clicked, this, [this] {
        if (m_canCalculate && !m_state.calculating && m_actions)
            m_actions->calculateTolls();
    });
    rebuild();
}

void GpsHistoryTollPanel::setInputs(const HistoryTollPanelState& state, bool canCalculate)
{
    m_state = state;
    m_canCalculate = canCalculate;
    rebuild();
}

void GpsHistoryTollPanel::changeEvent(QEvent* event)
{
    QFrame::changeEvent(event);
    if (event->type() == QEvent::LanguageChange || event->type() == QEvent::PaletteChange)
        rebuild();
}

void GpsHistoryTollPanel::rebuild()
{
    if (m_rebuilding || !m_body)
        return;
    m_rebuilding = true;
    const AppStrings& s = AppStrings::of(this);
    const AppTheme& theme = themeOf(this);
    const HistoryTollPanelState& st = m_state;
    setStyleSheetIfChanged(this, u"QFrame#gps-history-toll-panel { border: 1px solid %1; border-radius: 8px; }"_s.arg(
        cssColor(theme.scheme.outlineVariant)));
    if (auto* tollIcon = findChild<MaterialIconLabel*>(u"gpsHistoryTollIcon"_s))
        tollIcon->setColor(theme.scheme.primary);
    const QString calls = QString::number(st.preview ? st.preview->estimatedApiCalls : 0);
    m_summary->setText((st.result ? s({"Total toll: ", "Общо такси: "}) + euros(st.result->totalToll) : s({"Total toll: --", "Общо такси: --"}))
        + u" • "_s + s({"Estimated API calls: ", "Прогнозни API заявки: "}) + calls + u" / 250"_s);
    m_details->setIcon(materialIconOf(m_detailsExpanded ? materialIcon::expandLess : materialIcon::expandMore,
        theme.scheme.onSurface, 20));
    m_details->setToolTip(m_detailsExpanded ? s({"Hide details", "Скрий детайли"}) : s({"Show details", "Покажи детайли"}));
    const bool hasSomething = st.result || st.error || st.preview || st.previewError;
    m_clear->setVisible(hasSomething);
    m_clear->setText(s({"Clear", "Изчисти"}));
    m_calculate->setText(s({"Calculate Tolls", "Изчисли такси"}) + (st.calculating ? u" …"_s : QString()));
    m_calculate->setIcon(st.calculating ? QIcon() : materialIconOf(kCalculatorIcon, theme.scheme.onPrimary, 18));
    m_calculate->setEnabled(m_canCalculate && !st.calculating);

    while (QLayoutItem* item = m_bodyColumn->takeAt(0)) {
        retire(item->widget());
        delete item;
    }
    m_body->setVisible(m_detailsExpanded);
    auto line = [&](const QString& key, const QString& text, const QColor& color = QColor(), bool bold = false) {
        QLabel* label = plainLabel(key, m_body);
        label->setText(text);
        QString style;
        if (color.isValid())
            style += u"color: %1;"_s.arg(cssColor(color));
        if (bold)
            style += u"font-weight: 600;"_s;
        label->setStyleSheet(style);
        m_bodyColumn->addWidget(label);
    };
    const QColor amber(0xff, 0x8f, 0x00);
    if (m_detailsExpanded) {
        if (st.previewing) {
            line(u"gps-history-toll-estimating"_s, s({"Estimating API calls...", "Изчисляване на прогноза за API заявки..."}));
        } else if (st.preview) {
            line(u"gps-history-toll-estimate"_s, s({"Estimated API calls: ", "Прогнозни API заявки: "}) + calls + u" / 250"_s);
            line(u"gps-history-toll-estimate-ranges"_s,
                (s.isEnglish() ? u"Estimated movement ranges: %1, estimated cache hits: %2, estimated fallback ranges: %3"_s
                               : u"Прогнозни диапазони на движение: %1, прогнозни кеш попадения: %2, прогнозни резервни диапазони: %3"_s)
                    .arg(st.preview->ranges)
                    .arg(st.preview->cachedRanges)
                    .arg(st.preview->cachedFallbackRanges));
            if (st.preview->overBudget)
                line(u"gps-history-toll-over-budget"_s,
                    s({"Selection is too large to price accurately. Narrow the date range or calculate a single movement range.",
                        "Изборът е твърде голям за точно изчисляване. Ограничете периода или изчислете един диапазон на движение."}),
                    amber, true);
        }
        if (!st.previewing && st.previewError)
            line(u"gps-history-toll-estimate-error"_s, s(kTollFailed), theme.scheme.error);
        if (st.calculating && st.rangesTotal > 0)
            line(u"gps-history-toll-progress"_s, (s.isEnglish() ? u"Processed movement ranges: %1/%2"_s
                                                                : u"Обработени диапазони на движение: %1/%2"_s)
                                                      .arg(st.rangesDone)
                                                      .arg(st.rangesTotal));
        if (st.error)
            line(u"gps-history-toll-error"_s, s(kTollFailed), theme.scheme.error);
        if (st.result) {
            auto* chips = new QWidget(m_body);
            chips->setObjectName(u"gps-history-toll-result"_s);
            auto* row = new QHBoxLayout(chips);
            row->setContentsMargins(0, 0, 0, 0);
            const HistoryTollResult& r = *st.result;
            row->addWidget(pill(u"gps-history-toll-total"_s, s({"Total toll", "Общо такси"}) + u": "_s + euros(r.totalToll), theme, chips));
            row->addWidget(pill(u"gps-history-toll-calls"_s, s({"API calls", "API заявки"}) + u": "_s + QString::number(r.apiRequests), theme, chips));
            row->addWidget(pill(u"gps-history-toll-ptv"_s, s({"PTV transactions", "PTV транзакции"}) + u": "_s
                    + QString::number(r.billableTransactions), theme, chips));
            row->addWidget(pill(u"gps-history-toll-cache"_s, s({"Cache hits", "Кеш попадения"}) + u": "_s + QString::number(r.cachedRanges), theme, chips));
            row->addWidget(pill(u"gps-history-toll-ranges"_s, s({"Ranges", "Диапазони"}) + u": "_s + QString::number(r.ranges), theme, chips));
            if (r.fallbackRanges > 0)
                row->addWidget(pill(u"gps-history-toll-fallback"_s, s({"Fallback ranges", "Резервни диапазони"}) + u": "_s
                        + QString::number(r.fallbackRanges), theme, chips));
            row->addStretch();
            m_bodyColumn->addWidget(chips);
            if (r.anyFallback)
                line(u"gps-history-toll-approximated"_s, s({"Some movement ranges were approximated via waypoint fallback.",
                                                              "Някои диапазони на движение са изчислени приблизително чрез резервен маршрут по точки."}),
                    amber, true);
            if (!r.tollsByCountry.isEmpty()) {
                auto* countries = new QWidget(m_body);
                countries->setObjectName(u"gps-history-toll-countries"_s);
                auto* countryRow = new QHBoxLayout(countries);
                countryRow->setContentsMargins(0, 0, 0, 0);
                for (auto it = r.tollsByCountry.cbegin(); it != r.tollsByCountry.cend(); ++it)
                    countryRow->addWidget(pill(u"gps-history-toll-country-"_s + it.key(), it.key() + u": "_s + euros(it.value()), theme, countries));
                countryRow->addStretch();
                m_bodyColumn->addWidget(countries);
            }
        }
    }
    m_rebuilding = false;
}

// ---------------------------------------------------------------------------------------------
// Workspace

GpsHistoryWorkspace::GpsHistoryWorkspace(MapTileSource& tiles, GpsHistoryWorkspaceActions& actions, QWidget* parent)
    : QWidget(parent), m_actions(actions)
{
    setObjectName(u"gps-history-workspace"_s);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    m_stack = new QStackedWidget(this);
    outer->addWidget(m_stack);
    m_statusPage = new QWidget(m_stack);
    new QVBoxLayout(m_statusPage);
    m_stack->addWidget(m_statusPage);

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
    m_panel = new GpsHistoryRangesPanel([this](std::optional<GpsDrivingRange> range) { m_actions.selectRange(std::move(range)); },
        &m_actions, m_panelHolder);
    m_panel->setStopActions([this](const HistoryStop& stop) { m_actions.selectStop(stop, true); },
        [this](double latitude, double longitude) { return m_actions.lookUpPlaceName(latitude, longitude); });
    m_map->onSelectStop = [this](const HistoryStop& stop, bool focus) { m_actions.selectStop(stop, focus); };
    m_map->onSelectPoint = [this](const GpsHistoryPoint& point) { m_actions.selectPoint(point); };
    holderColumn->addWidget(m_panel);
    m_sheet = new GpsHistoryDetailsSheet(new QWidget, m_content);
    m_sheet->hide();

    m_banner = new QFrame(m_content);
    m_banner->setObjectName(u"gps-history-progress-banner"_s);
    m_banner->setMaximumWidth(360);
    auto* bannerRow = new QHBoxLayout(m_banner);
    m_bannerText = plainLabel(u"gps-history-progress-text"_s, m_banner);
    bannerRow->addWidget(m_bannerText, 1);
    m_bannerRetry = variantButton(u"gps-history-progress-retry"_s, {}, "text", m_banner);
    connect(m_bannerRetry, &QPushButton::clicked, this, [this] { m_actions.retryHistory(); });
    bannerRow->addWidget(m_bannerRetry);

    m_chip = new QFrame(m_content);
    m_chip->setObjectName(u"gps-history-viewing-range-chip"_s);
    m_chip->setMaximumWidth(480);
    auto* chipRow = new QHBoxLayout(m_chip);
    auto* filter = new MaterialIconLabel(icon::filter, 16, m_chip);
    filter->setColor(Qt::white);
    chipRow->addWidget(filter);
    m_chipText = plainLabel(u"gps-history-viewing-range-text"_s, m_chip);
    chipRow->addWidget(m_chipText, 1);
    auto* clear = iconToolButton(u"gps-history-viewing-range-clear"_s, icon::close, Qt::white, {}, m_chip);
    clear->setFixedSize(24, 24);
    connect(clear, &QToolButton::clicked, this, [this] { m_actions.clearViewingRange(); });
    chipRow->addWidget(clear);
    m_stack->addWidget(m_content);
    refresh();
}

void GpsHistoryWorkspace::setInputs(const Inputs& inputs)
{
    m_inputs = inputs;
    if (inputs.history)
        m_shown = *inputs.history;
    m_inputs.history = &m_shown;
    refresh();
}

void GpsHistoryWorkspace::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    placeContent();
}

void GpsHistoryWorkspace::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LanguageChange || event->type() == QEvent::PaletteChange)
        refresh();
}

void GpsHistoryWorkspace::refresh()
{
    const AppStrings& s = AppStrings::of(this);
    const AppTheme& theme = themeOf(this);
    const GpsHistoryState& h = m_shown;
    m_view = chooseGpsHistoryView({h.isLoading, !h.points.isEmpty(), h.errorMessage.has_value(), m_inputs.vehicleKey.has_value(),
        m_inputs.from.has_value(), int(h.missingIntervals.size())});

    if (m_view != GpsHistoryView::content) {
        QLayout* layout = m_statusPage->layout();
        while (QLayoutItem* item = layout->takeAt(0)) {
            retire(item->widget());
            delete item;
        }
        QWidget* view = nullptr;
        QPushButton* retry = nullptr;
        const QColor muted = theme.scheme.onSurfaceVariant;
        switch (m_view) {
        case GpsHistoryView::loading:
            view = statusView(u"gps-history-loading"_s, icon::history, 48, theme.scheme.primary, s(kLoading), {}, m_statusPage);
            break;
        case GpsHistoryView::error:
            view = statusView(u"gps-history-error"_s, icon::errorOutline, 64, theme.scheme.error, s(kErrorTitle),
                historyErrorText(h.errorType, h.providerLabel.value_or(m_inputs.vehicleLabel), s.language()), m_statusPage,
                &retry, s(kGpsRetry));
            break;
        case GpsHistoryView::missing:
            view = statusView(u"gps-history-error"_s, icon::errorOutline, 64, theme.scheme.error, s(kErrorTitle),
                historyMissingIntervalsText(int(h.missingIntervals.size()), s.language()), m_statusPage, &retry, s(kGpsRetry));
            break;
        case GpsHistoryView::prompt:
            view = statusView(u"gps-history-prompt"_s, icon::history, 64, muted, s(kPromptTitle), s(kPromptText), m_statusPage);
            break;
        case GpsHistoryView::empty:
            view = statusView(u"gps-history-empty"_s, icon::history, 64, muted, s(kEmptyTitle), s(kEmptyText), m_statusPage);
            break;
        case GpsHistoryView::content:
            break;
        }
        if (retry)
            connect(retry, &QPushButton::clicked, this, [this] { m_actions.retryHistory(); });
        layout->addWidget(view);
        m_stack->setCurrentWidget(m_statusPage);
        view->show();
        return;
    }

    m_stack->setCurrentWidget(m_content);
    m_map->setHistoryPoints(m_inputs.viewingRange ? [&] {
        QList<GpsHistoryPoint> inRange;
        for (const GpsHistoryPoint& p : h.points)
            if (p.happens >= m_inputs.viewingRange->startTime && p.happens <= m_inputs.viewingRange->endTime)
                inRange.append(p);
        return inRange;
    }() : h.points, m_inputs.viewingRange.has_value());
    m_map->setStops(m_inputs.stops.stops, m_inputs.selectedStop, m_inputs.stopFocus);
    m_panel->setInputs(h.points, m_inputs.viewingRange, !m_inputs.wideLayout, m_inputs.selectedPointTime);
    m_panel->setStops(m_inputs.stops, m_inputs.selectedStop, m_inputs.longRange);
    m_panel->setTolls(m_inputs.tolls, m_inputs.canCalculateTolls);

    // The panel lives beside the map when wide, in the sheet when narrow.
    auto* sheetSurface = m_sheet->findChild<QFrame*>(u"gps-history-mobile-sheet-surface"_s);
    auto* sheetColumn = static_cast<QVBoxLayout*>(sheetSurface->layout());
    if (m_inputs.wideLayout && m_panel->parentWidget() != m_panelHolder) {
        m_panelHolder->layout()->addWidget(m_panel);
    } else if (!m_inputs.wideLayout && m_panel->parentWidget() != sheetSurface) {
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
    QPalette surface = m_panelHolder->palette();
    surface.setColor(QPalette::Window, theme.scheme.surface);
    m_panelHolder->setPalette(surface);

    const bool problem = !h.missingIntervals.isEmpty() || h.errorMessage;
    m_banner->setVisible(h.isLoading || problem);
    m_bannerText->setText(historyProgressText(h.loadedIntervals, h.totalIntervals, h.missingIntervals,
        h.errorMessage.has_value(), s.language()));
    m_bannerText->setStyleSheet(u"font-weight: 600; color: %1;"_s.arg(cssColor(problem ? theme.scheme.error : theme.scheme.onSurface)));
    m_bannerRetry->setVisible(problem);
    m_bannerRetry->setIcon(materialIconOf(materialIcon::refresh, theme.scheme.primary, 18));
    m_bannerRetry->setToolTip(s(kRetryMissing));
    m_banner->setStyleSheet(u"QFrame#gps-history-progress-banner { background: %1; border-radius: 8px; border: 1px solid %2; }"_s.arg(
        cssColor(theme.scheme.surface), cssColor(theme.scheme.outlineVariant)));

    m_chip->setVisible(m_inputs.viewingRange.has_value());
    if (m_inputs.viewingRange) {
        const Instant now = m_inputs.now;
        m_chipText->setText(s({"Viewing range: ", "Преглед на период: "}) + formatAgo(m_inputs.viewingRange->startTime, now)
            + u" - "_s + formatAgo(m_inputs.viewingRange->endTime, now));
        m_chip->setAccessibleName(u"Viewing range filter from "_s + formatAgo(m_inputs.viewingRange->startTime, now) + u" to "_s
            + formatAgo(m_inputs.viewingRange->endTime, now));
        m_chipText->setStyleSheet(u"color: white;"_s);
        m_chip->setStyleSheet(u"QFrame#gps-history-viewing-range-chip { background: %1; border-radius: 8px; }"_s.arg(
            cssColor(withAlpha(theme.scheme.primary, 0.9))));
        if (auto* clear = m_chip->findChild<QToolButton*>(u"gps-history-viewing-range-clear"_s))
            clear->setToolTip(s(kClearFilter));
    }
    placeContent();
}

void GpsHistoryWorkspace::placeContent()
{
    const QRect area = m_content->rect();
    if (m_inputs.wideLayout) {
        const int half = area.width() / 2;
        m_map->setGeometry(0, 0, half, area.height());
        m_divider->setGeometry(half, 0, 1, area.height());
        m_panelHolder->setGeometry(half + 1, 0, area.width() - half - 1, area.height());
    } else {
        m_map->setGeometry(area);
        m_sheet->place();
    }
    const int top = m_inputs.wideLayout ? 12 : 84;
    m_banner->adjustSize();
    m_banner->move(12, top);
    m_banner->raise();
    m_chip->adjustSize();
    const int mapWidth = m_inputs.wideLayout ? area.width() / 2 : area.width();
    m_chip->move(std::max(12, mapWidth - 12 - m_chip->width()), m_inputs.wideLayout ? 12 : 84);
    m_chip->raise();
}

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
    column->addWidget(statusView(u"gps-history-too-large-body"_s, icon::errorOutline, 48, theme.scheme.error,
        s(kTooLargeTitle), s(kTooLargeText), card));
    QLabel* selected = plainLabel(u"gps-history-too-large-days"_s, card);
    selected->setAlignment(Qt::AlignCenter);
    selected->setText(s.isEnglish() ? u"Selected: %1 days"_s.arg(days) : u"Избрани: %1 дни"_s.arg(days));
    column->addWidget(selected);
    outer->addStretch();
    outer->addWidget(card, 0, Qt::AlignHCenter);
    outer->addStretch();
    return holder;
}

// ---------------------------------------------------------------------------------------------
// Date-range sheet

GpsDateRangeSheet::GpsDateRangeSheet(Inputs inputs, QWidget* parent) : QDialog(parent), m_inputs(std::move(inputs))
{
    setObjectName(u"gps-history-range-sheet"_s);
    setModal(true);
    setMaximumWidth(840);
    const AppStrings& s = AppStrings::of(parent);
    setWindowTitle(enumLabel(DateRange::rangeFromCalendar, s.language()));
    m_vehicleKey = m_inputs.vehicleKey;
    m_preset = m_inputs.preset.value_or(DateRange::rangeFromCalendar);
    m_start = sofiaCalendarDay(m_inputs.initialFrom.toUtc());
    m_end = sofiaCalendarDay(m_inputs.initialTo.toUtc());

    auto* column = new QVBoxLayout(this);
    QLabel* title = plainLabel(u"gps-history-range-title"_s, this);
    title->setText(enumLabel(DateRange::rangeFromCalendar, s.language()));
    title->setFont(themeOf(parent).font(TextStyleRole::titleMedium));
    column->addWidget(title);
    QLabel* max = plainLabel(u"gps-history-range-max"_s, this);
    max->setText(s(kMaxRange));
    max->setStyleSheet(u"color: #ff8f00;"_s);
    column->addWidget(max);

    auto* fields = new QHBoxLayout;
    m_vehicleBox = new QComboBox(this);
    m_vehicleBox->setObjectName(u"gps-history-range-vehicle"_s);
    m_vehicleBox->setToolTip(s(kChooseVehicle));
    fillVehicleBox(m_vehicleBox, m_inputs.vehicles, m_vehicleKey, s(kSelectVehicle));
    m_presetBox = new QComboBox(this);
    m_presetBox->setObjectName(u"gps-history-range-preset"_s);
    m_presetBox->setToolTip(s(kChooseRange));
    fillPresetBox(m_presetBox, m_preset, s.language(), s(kSelectRange));
    fields->addWidget(m_vehicleBox, 1);
    fields->addSpacing(12);
    fields->addWidget(m_presetBox, 1);
    column->addLayout(fields);

    m_summary = plainLabel(u"gps-history-range-summary"_s, this);
    column->addWidget(m_summary);
    // The month's title between the month arrows, over the calendar whose weekday heads read
    // "Mon" … "Sun" or "пн" … "нд": both in the interface language.
    auto* monthRow = new QHBoxLayout;
    const auto monthArrow = [this](const QString& name, Qt::ArrowType direction) {
        auto* arrow = new QToolButton(this);
        arrow->setObjectName(name);
        arrow->setArrowType(direction);
        arrow->setAutoRaise(true);
        return arrow;
    };
    QToolButton* previousMonth = monthArrow(u"gps-history-range-previous-month"_s, Qt::LeftArrow);
    QToolButton* nextMonth = monthArrow(u"gps-history-range-next-month"_s, Qt::RightArrow);
    auto* monthTitle = plainLabel(u"gps-history-range-month-title"_s, this);
    monthTitle->setAlignment(Qt::AlignCenter);
    monthTitle->setStyleSheet(u"font-weight: 700;"_s);
    monthRow->addWidget(previousMonth);
    monthRow->addWidget(monthTitle, 1);
    monthRow->addWidget(nextMonth);
    column->addLayout(monthRow);
    m_calendar = new QCalendarWidget(this);
    m_calendar->setObjectName(u"gps-history-range-calendar"_s);
    m_calendar->setLocale(componentLocale(s.language()));
    m_calendar->setNavigationBarVisible(false);
    m_calendar->setHorizontalHeaderFormat(QCalendarWidget::ShortDayNames);
    m_calendar->setMinimumDate(m_inputs.firstDate);
    m_calendar->setMaximumDate(m_inputs.lastDate);
    m_calendar->setFirstDayOfWeek(Qt::Monday);
    m_calendar->setGridVisible(false);
    m_calendar->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
    const QLocale titleLocale = componentLocale(s.language());
    const auto showMonth = [this, monthTitle, previousMonth, nextMonth, titleLocale](int year, int month) {
        const QDate first(year, month, 1);
        monthTitle->setText(titleLocale.standaloneMonthName(month, QLocale::LongFormat) + u' ' + QString::number(year));
        previousMonth->setEnabled(first > m_calendar->minimumDate());
        nextMonth->setEnabled(first.addMonths(1) <= m_calendar->maximumDate());
    };
    connect(m_calendar, &QCalendarWidget::currentPageChanged, this, showMonth);
    connect(previousMonth, &QToolButton::clicked, m_calendar, &QCalendarWidget::showPreviousMonth);
    connect(nextMonth, &QToolButton::clicked, m_calendar, &QCalendarWidget::showNextMonth);
    if (m_start)
        m_calendar->setCurrentPage(m_start->year(), m_start->month());
    showMonth(m_calendar->yearShown(), m_calendar->monthShown());
    column->addWidget(m_calendar);

    auto* times = new QHBoxLayout;
    m_fromText = new QLineEdit(formatSofiaTimeOfDay(m_inputs.initialFrom), this);
    m_fromText->setObjectName(u"gps-history-range-from-time"_s);
    m_fromText->setPlaceholderText(s(kFrom));
    m_toText = new QLineEdit(formatSofiaTimeOfDay(m_inputs.initialTo), this);
    m_toText->setObjectName(u"gps-history-range-to-time"_s);
    m_toText->setPlaceholderText(s(kTo));
    times->addWidget(plainTextLabel(s(kFrom), this));
    times->addWidget(m_fromText);
    times->addSpacing(12);
    times->addWidget(plainTextLabel(s(kTo), this));
    times->addWidget(m_toText);
    column->addLayout(times);

    m_errorLabel = plainLabel(u"gps-history-range-error"_s, this);
    m_errorLabel->setStyleSheet(u"color: %1;"_s.arg(cssColor(themeOf(parent).scheme.error)));
    column->addWidget(m_errorLabel);

    auto* buttons = new QHBoxLayout;
    QPushButton* clearButton = variantButton(u"gps-history-range-clear"_s, s(kClear), "text", this);
    QPushButton* cancelButton = variantButton(u"gps-history-range-cancel"_s, s(kCancel), "outlined", this);
    QPushButton* applyButton = variantButton(u"gps-history-range-apply"_s, s(kApply), "filled", this);
    buttons->addWidget(clearButton);
    buttons->addStretch();
    buttons->addWidget(cancelButton);
    buttons->addWidget(applyButton);
    column->addLayout(buttons);

    connect(m_vehicleBox, &QComboBox::activated, this, [this](int index) {
        m_vehicleKey = m_vehicleBox->itemData(index).toString();
        m_error.reset();
        m_errorText.reset();
        refresh();
    });
    connect(m_presetBox, &QComboBox::activated, this,
        [this](int index) { selectPreset(static_cast<DateRange>(m_presetBox->itemData(index).toInt())); });
    connect(m_calendar, &QCalendarWidget::clicked, this, &GpsDateRangeSheet::pickDay);
    for (QLineEdit* edit : {m_fromText, m_toText})
        connect(edit, &QLineEdit::textEdited, this, [this] {
            m_preset = DateRange::rangeFromCalendar;
            m_error.reset();
            m_errorText.reset();
            refresh();
        });
    connect(clearButton, &QPushButton::clicked, this, &GpsDateRangeSheet::clear);
    connect(cancelButton, &QPushButton::clicked, this, &QDialog::reject);
    connect(applyButton, &QPushButton::clicked, this, &GpsDateRangeSheet::apply);
    refresh();
}

QString GpsDateRangeSheet::errorText() const
{
    return m_errorLabel->text();
}

void GpsDateRangeSheet::selectPreset(DateRange preset)
{
    m_preset = preset;
    m_error.reset();
    m_errorText.reset();
    if (preset != DateRange::rangeFromCalendar) {
        const GpsHistoryPeriod period = resolveDateRange(preset, m_inputs.clock->now());
        m_start = sofiaCalendarDay(period.from);
        m_end = sofiaCalendarDay(period.to);
        m_calendar->setCurrentPage(m_start->year(), m_start->month());
        m_fromText->setText(formatSofiaTimeOfDay(period.from));
        m_toText->setText(formatSofiaTimeOfDay(period.to));
    }
    refresh();
}

void GpsDateRangeSheet::pickDay(QDate day)
{
    m_error.reset();
    m_errorText.reset();
    m_preset = DateRange::rangeFromCalendar;
    if (m_start && !m_end && day >= *m_start) {
        m_end = day;
    } else {
        m_start = day;
        m_end.reset();
    }
    refresh();
}

void GpsDateRangeSheet::clear()
{
    m_preset = DateRange::rangeFromCalendar;
    m_start.reset();
    m_end.reset();
    m_error.reset();
    m_errorText.reset();
    m_fromText->setText(u"00:00"_s);
    m_toText->setText(u"23:59"_s);
    refresh();
}

void GpsDateRangeSheet::apply()
{
    m_error.reset();
    m_errorText.reset();
    const auto fromTime = parseTimeOfDayText(m_fromText->text());
    const auto toTime = parseTimeOfDayText(m_toText->text());
    if (!m_vehicleKey || m_vehicleKey->isEmpty()) {
        m_error = kSelectVehicle;
    } else if (!m_start || !m_end || !fromTime || !toTime) {
        m_error = kSelectDateTime;
    } else if (const int days = int(m_start->daysTo(*m_end)) + 1; days > kGpsHistoryMaxDays) {
        const AppStrings& s = AppStrings::of(this);
        m_errorText = s.isEnglish() ? u"Total range number of days cannot exceed 32 (selected: %1 days)"_s.arg(days)
                                    : u"Общият брой дни не може да надвишава 32 (избрани: %1 дни)"_s.arg(days);
    } else {
        // The chosen wall times are Sofia's, whatever the machine's zone.
        const Instant from = sofiaDateTimeToUtc(*m_start, fromTime->first, fromTime->second);
        const Instant to = sofiaDateTimeToUtc(*m_end, toTime->first, toTime->second);
        if (to < from) {
            m_error = kSelectDateTime;
        } else {
            m_choice = GpsHistoryScreenState::RangeChoice{from, to, *m_vehicleKey, m_preset};
            accept();
            return;
        }
    }
    refresh();
}

void GpsDateRangeSheet::refresh()
{
    if (m_refreshing)
        return;
    m_refreshing = true;
    const AppStrings& s = AppStrings::of(this);
    m_presetBox->setCurrentIndex(m_presetBox->findData(int(m_preset)));
    auto side = [&](const std::optional<QDate>& day, const QLineEdit* time) {
        return day ? day->toString(u"dd-MM-yyyy"_s) + u' ' + time->text() : s(kSelectDateTime);
    };
    m_summary->setText(s(kFrom) + u": "_s + side(m_start, m_fromText) + u"  →  "_s + s(kTo) + u": "_s + side(m_end, m_toText));
    QTextCharFormat plain;
    m_calendar->setDateTextFormat(QDate(), plain);
    if (m_start) {
        // The first and the last day filled in the primary colour, the days between tinted.
        const AppTheme& theme = themeOf(this);
        QTextCharFormat between;
        between.setBackground(withAlpha(theme.scheme.primary, 0.12));
        between.setFontWeight(QFont::DemiBold);
        QTextCharFormat end;
        end.setBackground(theme.scheme.primary);
        end.setForeground(theme.scheme.onPrimary);
        end.setFontWeight(QFont::ExtraBold);
        const QDate last = m_end.value_or(*m_start);
        for (QDate d = *m_start; d <= last; d = d.addDays(1))
            m_calendar->setDateTextFormat(d, d == *m_start || d == last ? end : between);
    }
    m_errorLabel->setText(m_errorText ? *m_errorText : m_error ? s(*m_error) : QString());
    m_errorLabel->setVisible(m_error || m_errorText);
    m_refreshing = false;
}

} // namespace quorvane
