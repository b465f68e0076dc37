#include "tachograph/ui/TachoDayView.h"

#include "core/format/DateTimeFormat.h"
#include "core/runtime/BackgroundTask.h"
#include "core/runtime/Clock.h"
#include "core/runtime/TextPair.h"
#include "core/shell/AppPalette.h"
#include "core/shell/AppStrings.h"
#include "core/ui/FlowLayout.h"
#include "core/ui/MaterialIcons.h"
#include "core/ui/TachographDatePicker.h"
#include "core/ui/TextLabels.h"
#include "core/ui/ThemeAccess.h"
#include "core/ui/FontSizes.h"

#include <QFontDatabase>
#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPainterPath>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QResizeEvent>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace quorvane {

namespace tachoDayTexts {
constexpr TextPair noActivityData{"No activity data for this day", "Няма данни за активност за този ден"};
constexpr TextPair noActivityRecords{"No activity records for this day", "Няма записи за активност за този ден"};
constexpr TextPair start{"Start", "Начало"};
constexpr TextPair end{"End", "Край"};
constexpr TextPair activity{"ACTIVITY", "АКТИВНОСТ"};
constexpr TextPair duration{"Duration", "Продължителност"};
constexpr TextPair restLabel{"Rest", "Почивка"};
constexpr TextPair available{"Available", "На разположение"};
constexpr TextPair availability{"Availability", "Готовност"};
constexpr TextPair work{"Work", "Работа"};
constexpr TextPair drive{"Drive", "Шофиране"};
constexpr TextPair driving{"Driving", "Шофиране"};
constexpr TextPair unknown{"Unknown", "Неизвестно"};
constexpr TextPair distance{"Distance", "Разстояние"};
constexpr TextPair limit{"Limit", "Лимит"};
constexpr TextPair limitTip{"Exceeds the 10h absolute daily driving limit", "Над абсолютния лимит от 10 ч. дневно шофиране"};
constexpr TextPair dailySummary{"Daily Summary", "Дневно обобщение"};
constexpr TextPair periodSummary{"Period / Weekly Summary", "Обобщение за период"};
constexpr TextPair selectDate{"SELECT DATE", "ИЗБЕРЕТЕ ДАТА"};
constexpr TextPair availableDates{"AVAILABLE DATES", "НАЛИЧНИ ДАТИ"};
constexpr TextPair previousDay{"Previous day", "Предишен ден"};
constexpr TextPair nextDay{"Next day", "Следващ ден"};
constexpr TextPair vehicleUnitHeading{"VEHICLE UNIT", "ПРЕВОЗНО СРЕДСТВО"};
constexpr TextPair driverHeading{"DRIVER INFORMATION", "ИНФОРМАЦИЯ ЗА ШОФЬОРА"};
constexpr TextPair unknownDriver{"Unknown driver", "Неизвестен шофьор"};
constexpr TextPair vehicleUnit{"Vehicle unit", "Vehicle unit"};
constexpr TextPair noDailyRecords{"No daily records found", "Няма намерени дневни записи"};
constexpr TextPair noDailyRecordsText{"This import was loaded, but it does not contain daily tachograph records for the selected range.",
    "Този импорт е зареден, но не съдържа дневни записи от тахографа за избрания диапазон."};
constexpr TextPair backToImports{"Back to imports", "Назад към импортите"};
constexpr TextPair manualEntry{"Manual entry", "Ръчно въвеждане"};
constexpr TextPair manualEntryTip{"Entered by hand while the card was not inserted",
    "Въведено ръчно, докато картата не е била поставена"};
constexpr TextPair noCard{"No card", "Без карта"};
constexpr TextPair noCardTip{"Recorded by the vehicle unit with no card in the slot",
    "Записано от бордовото устройство без карта в слота"};
constexpr TextPair dayVehicles{"Vehicles: %1", "Превозни средства: %1"};
constexpr TextPair damagedNotice{"This download is damaged in %1. Only the days read whole were kept: %2.",
    "Файлът е повреден в %1. Запазени са само изцяло прочетените дни: %2."};
constexpr TextPair damagedNoDays{"none", "няма"};
constexpr TextPair damagedBlockChain{"the file's structure", "структурата на файла"};
constexpr TextPair damagedIdentification{"the card identification", "идентификацията на картата"};
constexpr TextPair damagedDriverActivity{"the driver activity data", "данните за дейността на водача"};
constexpr TextPair damagedVehiclesUsed{"the vehicles used", "използваните превозни средства"};
constexpr TextPair damagedVuTransfer{"the vehicle unit's data", "данните от бордовото устройство"};
} // namespace tachoDayTexts

namespace {

namespace glyph {
constexpr char16_t bed = 0xe53a;
constexpr char16_t grid = 0xe9b0;
constexpr char16_t build = 0xe869;
constexpr char16_t car = 0xe531;
constexpr char16_t help = 0xe8fd;
constexpr char16_t timeline = 0xe922;
constexpr char16_t eventBusy = 0xe615;
constexpr char16_t calendar = 0xe935;
constexpr char16_t dateRange = 0xe916;
constexpr char16_t route = 0xeacd;
constexpr char16_t warning = 0xe002;
constexpr char16_t schedule = 0xe8b5;
constexpr char16_t truck = 0xe558;
constexpr char16_t hotelBed = 0xe53a;
constexpr char16_t workBag = 0xe8f9;
constexpr char16_t person = 0xe7fd;
constexpr char16_t card = 0xe870;
constexpr char16_t flag = 0xe153;
constexpr char16_t pin = 0xe0c8;
constexpr char16_t numbers = 0xeac7;
constexpr char16_t business = 0xe0af;
constexpr char16_t arrowBack = 0xe5c4;
} // namespace glyph

constexpr double kMinutesPerDay = 1440.0;

char16_t activityGlyph(TachoActivityType type)
{
    switch (type) {
    case TachoActivityType::rest: return glyph::bed;
    case TachoActivityType::availability: return glyph::grid;
    case TachoActivityType::work: return glyph::build;
    case TachoActivityType::driving: return glyph::car;
    case TachoActivityType::unknown: break;
    }
    return glyph::help;
}

TextPair activityLabel(TachoActivityType type)
{
    using namespace tachoDayTexts;
    switch (type) {
    case TachoActivityType::rest: return restLabel;
    case TachoActivityType::availability: return available;
    case TachoActivityType::work: return work;
    case TachoActivityType::driving: return drive;
    case TachoActivityType::unknown: break;
    }
    return unknown;
}

// The summary tiles name availability and driving their own way.
QString metricLabel(const AppStrings& s, TachoActivityType type)
{
    using namespace tachoDayTexts;
    switch (type) {
    case TachoActivityType::rest: return s(restLabel);
    case TachoActivityType::availability: return s(availability);
    case TachoActivityType::work: return s(work);
    case TachoActivityType::driving: return s(driving);
    case TachoActivityType::unknown: break;
    }
    return s(unknown);
}

QLabel* iconLabel(char16_t icon, const QColor& color, int pixels, QWidget* parent)
{
    QLabel* label = plainTextLabel(QString(QChar(icon)), parent);
    label->setFont(materialIconFont(pixels));
    label->setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(cssColor(color)));
    label->setAlignment(Qt::AlignCenter);
    return label;
}

// A square tile holding an icon on a tint of its colour.
QLabel* iconTile(char16_t icon, const QColor& color, const QColor& fill, int side, int pixels, int radius, QWidget* parent)
{
    QLabel* label = iconLabel(icon, color, pixels, parent);
    label->setFixedSize(side, side);
    label->setStyleSheet(QStringLiteral("color: %1; background: %2; border-radius: %3px;")
                             .arg(cssColor(color), cssColor(fill)).arg(radius));
    return label;
}

QLabel* styledText(const QString& text, const QString& objectName, QWidget* parent, int weight = QFont::Normal,
                   std::optional<QColor> color = std::nullopt, double scale = 1.0)
{
    QLabel* label = plainTextLabel(text, objectName, parent);
    QFont font = label->font();
    font.setWeight(static_cast<QFont::Weight>(weight));
    if (scale != 1.0)
        font = scaledBy(font, scale);
    label->setFont(font);
    if (color)
        label->setStyleSheet(QStringLiteral("color: %1;").arg(cssColor(*color)));
    return label;
}

QFont monospaceFont(const QFont& base, int weight = QFont::Normal)
{
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    if (base.pixelSize() > 0)
        font.setPixelSize(base.pixelSize());
    else
        font.setPointSizeF(base.pointSizeF());
    font.setWeight(static_cast<QFont::Weight>(weight));
    return font;
}

QString clockText(Instant instant)
{
    const int minute = tachoMinuteOfDay(instant);
    return formatTimeOfDay(minute / 60, minute % 60);
}

QFrame* borderedCard(const QString& objectName, int radius, QWidget* parent)
{
    auto* card = new QFrame(parent);
    card->setObjectName(objectName);
    const AppPalette& p = AppPalette::of(parent);
    card->setStyleSheet(QStringLiteral("QFrame#%1 { border: 1px solid %2; border-radius: %3px; }")
                            .arg(objectName, cssColor(p.neutral200))
                            .arg(radius));
    return card;
}

QLabel* durationChip(const QString& text, QWidget* parent)
{
    const AppPalette& p = AppPalette::of(parent);
    auto* chip = plainTextLabel(text, QStringLiteral("tachoActivityDuration"), parent);
    chip->setFont(monospaceFont(chip->font(), QFont::DemiBold));
    chip->setStyleSheet(QStringLiteral("background: %1; border-radius: 4px; padding: 2px 6px;").arg(cssColor(p.neutral100)));
    return chip;
}

// A known activity with no card in the slot: entered by hand on a card, or recorded by a vehicle
// unit with no card (driving without a card among it).
QLabel* entryMark(const TachoActivity& activity, const AppStrings& s, QWidget* parent)
{
    using namespace tachoDayTexts;
    if (activity.cardInserted || activity.type == TachoActivityType::unknown)
        return nullptr;
    const AppPalette& p = AppPalette::of(parent);
    const bool manual = activity.manualEntry;
    const QColor color = manual ? p.neutral700 : p.warning;
    QLabel* mark = plainTextLabel(s(manual ? manualEntry : noCard),
        manual ? QStringLiteral("tachoManualEntryMark") : QStringLiteral("tachoNoCardMark"), parent);
    mark->setToolTip(s(manual ? manualEntryTip : noCardTip));
    mark->setStyleSheet(QStringLiteral("color: %1; background: %2; border-radius: 4px; padding: 1px 6px;")
                            .arg(cssColor(color), cssColor(withAlpha(color, 0.12))));
    return mark;
}

QString driverDisplayName(const TachoDriver& driver)
{
    QStringList parts;
    if (driver.firstName && !driver.firstName->trimmed().isEmpty())
        parts << driver.firstName->trimmed();
    if (driver.lastName && !driver.lastName->trimmed().isEmpty())
        parts << driver.lastName->trimmed();
    return parts.join(u' ');
}

bool isVehicleUnit(const TachoDriver& driver)
{
    return driver.cardNumber.startsWith(u"VU_");
}

} // namespace

TimelineDayBar::TimelineDayBar(QList<TachoActivity> activities, QWidget* parent) : QFrame(parent), m_activities(std::move(activities))
{
    setObjectName(QStringLiteral("tachoTimelineBar"));
    setFixedHeight(80);
    setMinimumWidth(120);
    const AppPalette& p = AppPalette::of(parent);
    setStyleSheet(QStringLiteral("QFrame#tachoTimelineBar { background: %1; border: 1px solid %2; border-radius: 6px; }")
                      .arg(cssColor(p.neutral100), cssColor(p.neutral200)));
    if (m_activities.isEmpty()) {
        auto* layout = new QHBoxLayout(this);
        layout->addStretch(1);
        layout->addWidget(iconLabel(glyph::timeline, p.neutral500, 20, this));
        layout->addWidget(styledText(AppStrings::of(parent)(tachoDayTexts::noActivityData), QStringLiteral("tachoTimelineEmpty"), this,
                                     QFont::Normal, p.neutral500));
        layout->addStretch(1);
    }
}

void TimelineDayBar::paintEvent(QPaintEvent* event)
{
    QFrame::paintEvent(event);
    if (m_activities.isEmpty())
        return;
    QPainter painter(this);
    QPainterPath clip;
    clip.addRoundedRect(QRectF(rect()), 6, 6);
    painter.setClipPath(clip);
    const QSizeF canvas(width(), height());
    DayActivityStripPainter(m_activities, canvas.width() / kMinutesPerDay).paint(painter, canvas, AppPalette::of(this));
}

TimelineHourRuler::TimelineHourRuler(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("tachoTimelineRuler"));
    setFixedHeight(24);
}

QList<double> TimelineHourRuler::labelLefts(double width, double lastLabelWidth)
{
    QList<double> lefts;
    for (int hour = 0; hour <= 24; hour += 4) {
        if (hour == 0)
            lefts.append(0);
        else if (hour == 24)
            lefts.append(width - lastLabelWidth);
        else
            lefts.append(hour / 24.0 * width - 10);
    }
    return lefts;
}

void TimelineHourRuler::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    QFont font = this->font();
    font = scaledBy(font, 0.85);
    font.setWeight(QFont::Medium);
    painter.setFont(font);
    painter.setPen(AppPalette::of(this).neutral500);
    const QFontMetricsF metrics(font);
    const double lastWidth = metrics.horizontalAdvance(QStringLiteral("24"));
    const QList<double> lefts = labelLefts(width(), lastWidth);
    for (int i = 0; i < lefts.size(); ++i) {
        const QString text = QStringLiteral("%1").arg(i * 4, 2, 10, QLatin1Char('0'));
        painter.drawText(QPointF(lefts[i], (height() + metrics.ascent() - metrics.descent()) / 2), text);
    }
}

QWidget* makeTachoDayTimeline(const QList<TachoActivity>& activities, QWidget* parent)
{
    auto* box = new QWidget(parent);
    box->setObjectName(QStringLiteral("tachoDayTimeline"));
    auto* layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(new TimelineHourRuler(box));
    layout->addSpacing(8);
    layout->addWidget(new TimelineDayBar(activities, box));
    layout->addSpacing(16);
    auto* legend = new QWidget(box);
    legend->setObjectName(QStringLiteral("tachoActivityLegend"));
    auto* flow = new FlowLayout(legend, 16);
    const AppPalette& p = AppPalette::of(parent);
    const AppStrings& s = AppStrings::of(parent);
    for (TachoActivityType type : {TachoActivityType::rest, TachoActivityType::availability, TachoActivityType::work, TachoActivityType::driving}) {
        auto* item = new QWidget(legend);
        auto* row = new QHBoxLayout(item);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(8);
        auto* swatch = new QFrame(item);
        swatch->setFixedSize(14, 14);
        swatch->setStyleSheet(QStringLiteral("background: %1; border-radius: 4px;").arg(cssColor(tachoActivityColor(type, p))));
        row->addWidget(swatch);
        row->addWidget(styledText(s(activityLabel(type)), QStringLiteral("tachoLegendItem"), item, QFont::Medium, p.neutral700, 0.9));
        flow->addWidget(item);
    }
    layout->addWidget(legend);
    return box;
}

// ---------------------------------------------------------------------------------------------
// Activity records

ActivityRecordsView::ActivityRecordsView(QList<TachoActivity> activities, QWidget* parent) : QWidget(parent), m_activities(std::move(activities))
{
    setObjectName(QStringLiteral("tachoActivityRecords"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    build(width() >= 640);
}

void ActivityRecordsView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    const bool table = event->size().width() >= 640;
    if (table != m_table && !m_activities.isEmpty())
        build(table);
}

void ActivityRecordsView::build(bool table)
{
    using namespace tachoDayTexts;
    m_table = table;
    if (m_content) {
        m_content->hide();
        m_content->deleteLater();
    }
    const AppPalette& p = AppPalette::of(parentWidget() ? parentWidget() : this);
    const AppStrings& s = AppStrings::of(parentWidget() ? parentWidget() : this);
    m_content = new QWidget(this);
    auto* column = new QVBoxLayout(m_content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    layout()->addWidget(m_content);
    if (m_activities.isEmpty()) {
        m_content->setObjectName(QStringLiteral("tachoNoActivityRecords"));
        column->setContentsMargins(16, 24, 16, 24);
        column->addWidget(iconLabel(glyph::eventBusy, p.neutral300, 40, m_content), 0, Qt::AlignHCenter);
        QLabel* text = styledText(s(noActivityRecords), QStringLiteral("tachoNoActivityRecordsText"), m_content, QFont::Normal, p.neutral500);
        text->setAlignment(Qt::AlignCenter);
        column->addWidget(text);
        return;
    }
    m_content->setObjectName(table ? QStringLiteral("tachoActivityTable") : QStringLiteral("tachoActivityCards"));
    // The duration column is as wide as its heading needs: "ПРОДЪЛЖИТЕЛНОСТ" is wider than 120 px.
    int durationWidth = 120;
    if (table) {
        auto* header = new QFrame(m_content);
        header->setObjectName(QStringLiteral("tachoActivityHeader"));
        header->setStyleSheet(QStringLiteral("QFrame#tachoActivityHeader { background: %1; border-bottom: 1px solid %2; }")
                                  .arg(cssColor(p.neutral100), cssColor(p.neutral200)));
        auto* row = new QHBoxLayout(header);
        row->setContentsMargins(16, 8, 16, 8);
        const auto cell = [&](const QString& text, int width, Qt::Alignment align) {
            QLabel* label = styledText(text, QStringLiteral("tachoActivityHeaderCell"), header, QFont::DemiBold, p.neutral600, 0.85);
            label->setAlignment(align | Qt::AlignVCenter);
            if (width > 0)
                label->setFixedWidth(std::max(width, label->sizeHint().width()));
            row->addWidget(label, width > 0 ? 0 : 2);
            return label;
        };
        cell(s(start).toUpper(), 100, Qt::AlignLeft);
        cell(s(end).toUpper(), 100, Qt::AlignLeft);
        cell(s(activity), 0, Qt::AlignLeft);
        durationWidth = cell(s(duration).toUpper(), durationWidth, Qt::AlignRight)->width();
        column->addWidget(header);
    }
    for (int i = 0; i < m_activities.size(); ++i) {
        const TachoActivity& a = m_activities[i];
        const QColor color = tachoActivityColor(a.type, p);
        const QColor fill = i % 2 == 0 ? themeOf(this).scheme.surface : p.neutral50;
        auto* item = new QFrame(m_content);
        item->setObjectName(table ? QStringLiteral("tachoActivityRow") : QStringLiteral("tachoActivityCard"));
        const bool last = i + 1 == m_activities.size();
        const QColor border = !table && last ? QColor(Qt::transparent) : withAlpha(p.neutral200, table ? 0.5 : 0.6);
        item->setStyleSheet(QStringLiteral("QFrame#%1 { background: %2; border-bottom: 1px solid %3; }%4")
                                .arg(item->objectName(), cssColor(fill), cssColor(border),
                                     table ? QStringLiteral(" QFrame#tachoActivityRow:hover { background: %1; }").arg(cssColor(p.neutral100))
                                           : QString()));
        const QString typeText = s(activityLabel(a.type));
        if (table) {
            auto* row = new QHBoxLayout(item);
            row->setContentsMargins(16, 8, 16, 8);
            for (const Instant time : {a.startTime, a.endTime}) {
                QLabel* label = plainTextLabel(clockText(time), QStringLiteral("tachoActivityTime"), item);
                label->setFont(monospaceFont(label->font()));
                label->setFixedWidth(100);
                row->addWidget(label);
            }
            auto* type = new QWidget(item);
            auto* typeRow = new QHBoxLayout(type);
            typeRow->setContentsMargins(0, 0, 0, 0);
            typeRow->setSpacing(12);
            typeRow->addWidget(iconTile(activityGlyph(a.type), color, withAlpha(color, 0.15), 28, 16, 4, type));
            typeRow->addWidget(styledText(typeText, QStringLiteral("tachoActivityType"), type, QFont::Medium));
            if (QLabel* mark = entryMark(a, s, type))
                typeRow->addWidget(mark);
            typeRow->addStretch(1);
            row->addWidget(type, 2);
            auto* durationBox = new QWidget(item);
            durationBox->setFixedWidth(durationWidth);
            auto* durationRow = new QHBoxLayout(durationBox);
            durationRow->setContentsMargins(0, 0, 0, 0);
            durationRow->addStretch(1);
            durationRow->addWidget(durationChip(formatTachoMinutes(a.durationMinutes, s.language()), durationBox));
            row->addWidget(durationBox);
        } else {
            auto* lines = new QVBoxLayout(item);
            lines->setContentsMargins(12, 10, 12, 10);
            auto* top = new QHBoxLayout;
            top->setSpacing(12);
            top->addWidget(iconTile(activityGlyph(a.type), color, withAlpha(color, 0.15), 32, 18, 4, item));
            top->addWidget(styledText(typeText, QStringLiteral("tachoActivityType"), item, QFont::DemiBold));
            if (QLabel* mark = entryMark(a, s, item))
                top->addWidget(mark);
            top->addStretch(1);
            top->addWidget(durationChip(formatTachoMinutes(a.durationMinutes, s.language()), item));
            lines->addLayout(top);
            auto* bottom = new QHBoxLayout;
            bottom->addWidget(iconLabel(glyph::schedule, p.neutral500, 14, item));
            QLabel* times = plainTextLabel(clockText(a.startTime) + QStringLiteral(" → ") + clockText(a.endTime),
                                           QStringLiteral("tachoActivityTimes"), item);
            times->setFont(monospaceFont(times->font()));
            bottom->addWidget(times, 1);
            lines->addLayout(bottom);
        }
        column->addWidget(item);
    }
}

// ---------------------------------------------------------------------------------------------
// Summary panels

QWidget* makeSummaryMetricTile(const SummaryMetric& metric, QWidget* parent)
{
    using namespace tachoDayTexts;
    const AppPalette& p = AppPalette::of(parent);
    const AppStrings& s = AppStrings::of(parent);
    const QColor color = metric.color.value_or(tachoActivityColor(metric.type, p));
    auto* tile = new QFrame(parent);
    tile->setObjectName(QStringLiteral("tachoMetricTile"));
    tile->setProperty("overLimit", metric.overLimit);
    tile->setMinimumWidth(132);
    tile->setMaximumWidth(190);
    tile->setStyleSheet(QStringLiteral("QFrame#tachoMetricTile { background: %1; border: %2px solid %3; border-radius: 8px; }")
                            .arg(cssColor(themeOf(parent).scheme.surface))
                            .arg(metric.overLimit ? 2 : 1)
                            .arg(cssColor(metric.overLimit ? p.statusOverdue : p.neutral200)));
    auto* column = new QVBoxLayout(tile);
    column->setContentsMargins(12, 8, 12, 8);
    column->setSpacing(0);
    auto* top = new QHBoxLayout;
    top->addWidget(iconTile(metric.icon.value_or(activityGlyph(metric.type)), color, p.neutral100, 36, 20, 6, tile));
    top->addStretch(1);
    if (metric.overLimit) {
        auto* badge = new QFrame(tile);
        badge->setObjectName(QStringLiteral("tachoLimitBadge"));
        badge->setToolTip(s(limitTip));
        badge->setStyleSheet(QStringLiteral("QFrame#tachoLimitBadge { background: %1; border-radius: 4px; }")
                                 .arg(cssColor(withAlpha(p.statusOverdue, 0.1))));
        auto* row = new QHBoxLayout(badge);
        row->setContentsMargins(8, 4, 8, 4);
        row->setSpacing(4);
        row->addWidget(iconLabel(glyph::warning, p.statusOverdue, 14, badge));
        row->addWidget(styledText(s(limit), QStringLiteral("tachoLimitText"), badge, QFont::DemiBold, p.statusOverdue));
        top->addWidget(badge);
    }
    column->addLayout(top);
    column->addSpacing(12);
    QLabel* label = styledText(metric.label.value_or(metricLabel(s, metric.type)), QStringLiteral("tachoMetricLabel"), tile, QFont::Medium);
    column->addWidget(label);
    column->addSpacing(4);
    QLabel* value = styledText(metric.valueText.value_or(formatTachoMinutes(metric.minutes, s.language())), QStringLiteral("tachoMetricValue"), tile,
                               QFont::Bold, color, 1.15);
    QFont font = value->font();
    font.setLetterSpacing(QFont::AbsoluteSpacing, -0.5);
    value->setFont(font);
    column->addWidget(value);
    return tile;
}

QWidget* makeTachoSummaryPanel(const QString& key, const QString& title, const QString& subtitle, char16_t icon,
                               const QList<QWidget*>& children, QWidget* parent)
{
    const AppPalette& p = AppPalette::of(parent);
    auto* panel = new QFrame(parent);
    panel->setObjectName(key);
    panel->setStyleSheet(QStringLiteral("QFrame#%1 { border: 1px solid %2; border-radius: 10px; }").arg(key, cssColor(p.neutral200)));
    auto* column = new QVBoxLayout(panel);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(0);
    auto* head = new QHBoxLayout;
    head->setSpacing(12);
    head->addWidget(iconTile(icon, p.accentDark, p.neutral100, 36, 20, 6, panel));
    auto* texts = new QVBoxLayout;
    texts->setSpacing(4);
    texts->addWidget(styledText(title, QStringLiteral("tachoSummaryTitle"), panel, QFont::DemiBold));
    if (!subtitle.isEmpty())
        texts->addWidget(styledText(subtitle, QStringLiteral("tachoSummarySubtitle"), panel, QFont::Normal, p.neutral500, 0.9));
    head->addLayout(texts, 1);
    column->addLayout(head);
    column->addSpacing(12);
    for (QWidget* child : children) {
        child->setParent(panel);
        column->addWidget(child);
    }
    return panel;
}

namespace {

QWidget* metricWrap(const QList<SummaryMetric>& metrics, QWidget* parent)
{
    auto* wrap = new QWidget(parent);
    auto* flow = new FlowLayout(wrap, 8);
    for (const SummaryMetric& metric : metrics)
        flow->addWidget(makeSummaryMetricTile(metric, wrap));
    return wrap;
}

} // namespace

QWidget* makeDailySummaryPanel(const std::optional<TachoDailyRecord>& record, QWidget* parent)
{
    using namespace tachoDayTexts;
    const AppStrings& s = AppStrings::of(parent);
    QList<SummaryMetric> metrics;
    const qint64 drivingMinutes = record ? record->totalDrivingMinutes : 0;
    metrics.append(SummaryMetric{.type = TachoActivityType::driving, .minutes = drivingMinutes, .overLimit = drivingMinutes > 600});
    metrics.append(SummaryMetric{.type = TachoActivityType::rest, .minutes = record ? record->totalRestMinutes : 0});
    metrics.append(SummaryMetric{.type = TachoActivityType::work, .minutes = record ? record->totalWorkMinutes : 0});
    metrics.append(SummaryMetric{.type = TachoActivityType::availability, .minutes = record ? record->totalAvailabilityMinutes : 0});
    if (record && record->distanceKm)
        metrics.append(SummaryMetric{.type = TachoActivityType::driving, .label = s(distance), .valueText = formatDistanceKm(*record->distanceKm, s.language()),
                                     .icon = glyph::route});
    auto* wrap = metricWrap(metrics, parent);
    QList<QWidget*> children{wrap};
    if (record && !record->vehicleRegistrations.isEmpty()) {
        QLabel* vehicles = plainTextLabel(s(dayVehicles).arg(record->vehicleRegistrations.join(QStringLiteral(", "))),
            QStringLiteral("tachoDayVehicles"), parent);
        vehicles->setWordWrap(true);
        vehicles->setContentsMargins(0, 8, 0, 0);
        children.append(vehicles);
    }
    return makeTachoSummaryPanel(QStringLiteral("tacho-daily-summary-panel"), s(dailySummary),
                                 record ? formatTachoDay(tachoRecordDay(record->date), s.language()) : QString(), glyph::calendar, children, parent);
}

QWidget* makePeriodSummaryPanel(const TachoActivityTotals& totals, const std::optional<TachoDayRange>& range, const QString& title,
                                const std::optional<QString>& emptyMessage, char16_t icon, QWidget* parent)
{
    using namespace tachoDayTexts;
    const AppStrings& s = AppStrings::of(parent);
    const AppPalette& p = AppPalette::of(parent);
    QList<QWidget*> children;
    const bool empty = totals.drivingMinutes == 0 && totals.restMinutes == 0 && totals.workMinutes == 0 && totals.availabilityMinutes == 0
                       && !totals.distanceKm;
    if (emptyMessage && empty) {
        QLabel* message = styledText(*emptyMessage, QStringLiteral("tachoPeriodEmpty"), parent, QFont::Normal, p.neutral500, 0.9);
        message->setWordWrap(true);
        message->setContentsMargins(0, 0, 0, 8);
        children.append(message);
    }
    QList<SummaryMetric> metrics{
        SummaryMetric{.type = TachoActivityType::driving, .minutes = totals.drivingMinutes, .label = s(driving), .icon = glyph::truck, .color = QColor(0x3E7DDC)},
        SummaryMetric{.type = TachoActivityType::rest, .minutes = totals.restMinutes, .label = s(restLabel), .icon = glyph::hotelBed, .color = QColor(0x2FA56A)},
        SummaryMetric{.type = TachoActivityType::work, .minutes = totals.workMinutes, .label = s(work), .icon = glyph::workBag, .color = QColor(0xD8940F)},
        SummaryMetric{.type = TachoActivityType::availability, .minutes = totals.availabilityMinutes, .label = s(availability), .icon = glyph::schedule,
         .color = QColor(0x64748B)},
    };
    if (totals.distanceKm)
        metrics.append(SummaryMetric{.type = TachoActivityType::driving, .label = s(distance), .valueText = formatDistanceKm(*totals.distanceKm, s.language()),
                                     .icon = glyph::route, .color = QColor(0x475569)});
    children.append(metricWrap(metrics, parent));
    const QString subtitle = range ? formatTachoDay(range->start, s.language()) + QStringLiteral(" – ") + formatTachoDay(range->end, s.language()) : QString();
    return makeTachoSummaryPanel(QStringLiteral("tacho-period-summary-panel"), title.isEmpty() ? s(periodSummary) : title, subtitle, icon,
                                 children, parent);
}

SummaryPanels::SummaryPanels(std::optional<TachoDailyRecord> record, TachoActivityTotals totals, std::optional<TachoDayRange> range,
                             QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("tachoSummaryPanels"));
    m_daily = makeDailySummaryPanel(record, parent ? parent : this);
    m_period = makePeriodSummaryPanel(totals, range, QString(), std::nullopt, glyph::dateRange, parent ? parent : this);
    m_daily->setParent(this);
    m_period->setParent(this);
    arrange(false);
}

void SummaryPanels::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    const bool side = event->size().width() >= 1200;
    if (side != m_sideBySide)
        arrange(side);
}

void SummaryPanels::arrange(bool sideBySide)
{
    if (m_arranged && sideBySide == m_sideBySide)
        return;
    m_sideBySide = sideBySide;
    m_arranged = true;
    delete layout();
    QBoxLayout* box = sideBySide ? static_cast<QBoxLayout*>(new QHBoxLayout(this)) : new QVBoxLayout(this);
    box->setContentsMargins(0, 0, 0, 0);
    box->setSpacing(16);
    if (sideBySide) {
        box->addWidget(m_daily, 1, Qt::AlignTop);
        box->addWidget(m_period, 1, Qt::AlignTop);
    } else {
        box->addWidget(m_period);
        box->addWidget(m_daily);
    }
}

// ---------------------------------------------------------------------------------------------
// Day selector

TachoDaySelector::TachoDaySelector(QDate selected, QList<TachoDailyRecord> records, const Clock& clock, std::function<void(QDate)> select,
                                   QWidget* parent)
    : QFrame(parent), m_clock(clock), m_selected(selected), m_select(std::move(select))
{
    using namespace tachoDayTexts;
    setObjectName(QStringLiteral("tachoDaySelector"));
    const AppPalette& p = AppPalette::of(parent);
    const AppStrings& s = AppStrings::of(parent);
    const QColor surface = themeOf(parent).scheme.surface;
    setStyleSheet(QStringLiteral("QFrame#tachoDaySelector { background: %1; border: 1px solid %2; border-radius: 10px; }")
                      .arg(cssColor(surface), cssColor(p.neutral200)));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(12, 12, 12, 12);
    column->setSpacing(8);
    const auto caption = [&](const TextPair& text) {
        QLabel* label = styledText(s(text), QStringLiteral("tachoDaySelectorCaption"), this, QFont::DemiBold, p.neutral500, 0.85);
        QFont font = label->font();
        font.setLetterSpacing(QFont::AbsoluteSpacing, 0.5);
        label->setFont(font);
        return label;
    };
    column->addWidget(caption(selectDate));

    auto* navigator = new QHBoxLayout;
    navigator->setSpacing(8);
    const auto step = [&](const QString& name, char16_t icon, const TextPair& tip, int days) {
        auto* button = new QToolButton(this);
        button->setObjectName(name);
        button->setFixedSize(36, 36);
        button->setIcon(materialIconOf(icon, p.neutral700, 20));
        button->setToolTip(s(tip));
        button->setStyleSheet(QStringLiteral("QToolButton { background: %1; border: none; border-radius: 8px; }").arg(cssColor(p.neutral100)));
        connect(button, &QToolButton::clicked, this, [this, days] {
            if (m_select)
                m_select(m_selected.addDays(days));
        });
        return button;
    };
    navigator->addWidget(step(QStringLiteral("tachoDayPrevious"), materialIcon::chevronLeft, previousDay, -1));
    auto* field = new QPushButton(this);
    field->setObjectName(QStringLiteral("tachoDayField"));
    field->setIcon(materialIconOf(glyph::calendar, p.neutral600, 18));
    // "EEE, d MMM yyyy" in the interface language.
    field->setText(QLocale(AppStrings::of(parent).localeName()).toString(m_selected, QStringLiteral("ddd, d MMM yyyy")));
    field->setStyleSheet(QStringLiteral("QPushButton { background: %1; border: none; border-radius: 8px; padding: 8px; font-weight: 500; }")
                             .arg(cssColor(p.neutral100)));
    connect(field, &QPushButton::clicked, this, [this] {
        QPointer<TachoDaySelector> self(this);
        startOwnedTask(this, QStringLiteral("tachoPickDay"), [self]() -> QCoro::Task<> {
            if (!self)
                co_return;
            const std::optional<QDate> picked = co_await pickTachographDate(self, self->m_clock, self->m_selected);
            if (self && picked && self->m_select)
                self->m_select(*picked);
        });
    });
    navigator->addWidget(field, 1);
    navigator->addWidget(step(QStringLiteral("tachoDayNext"), materialIcon::chevronRight, nextDay, 1));
    column->addLayout(navigator);

    if (!records.isEmpty()) {
        auto* divider = new QFrame(this);
        divider->setFrameShape(QFrame::HLine);
        divider->setStyleSheet(QStringLiteral("color: %1;").arg(cssColor(p.neutral200)));
        column->addWidget(divider);
        column->addWidget(caption(availableDates));
        auto* strip = new QWidget(this);
        strip->setObjectName(QStringLiteral("tachoAvailableDates"));
        auto* flow = new FlowLayout(strip, 8);
        const QColor primary = themeOf(parent).scheme.primary;
        const QColor onPrimary = themeOf(parent).scheme.onPrimary;
        const QLocale locale = QLocale(AppStrings::of(parent).localeName());
        for (const TachoDailyRecord& record : records.mid(0, 14)) {
            const QDate day = tachoRecordDay(record.date);
            const bool chosen = day == m_selected;
            const bool over = record.totalDrivingMinutes > 600;
            auto* chip = new QPushButton(strip);
            chip->setObjectName(QStringLiteral("tachoDateChip"));
            chip->setProperty("day", day);
            chip->setProperty("selected", chosen);
            chip->setProperty("overLimit", over);
            chip->setMinimumWidth(60);
            // The day and month as the reader writes them: "4/12", "04.12".
            const QString dayMonth = s.isEnglish() ? QStringLiteral("%1/%2").arg(day.day()).arg(day.month()) : day.toString(QStringLiteral("dd.MM"));
            QString text = locale.toString(day, QStringLiteral("ddd")) + u'\n' + dayMonth;
            if (over)
                chip->setIcon(materialIconOf(glyph::warning, chosen ? onPrimary : p.statusOverdue, 14));
            chip->setText(text);
            chip->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: %2; border: %3; border-radius: 8px; padding: 6px 8px; "
                                               "font-weight: 600; }")
                                    .arg(cssColor(chosen ? primary : p.neutral100), cssColor(chosen ? onPrimary : p.neutral900),
                                         over ? QStringLiteral("2px solid %1").arg(cssColor(withAlpha(p.statusOverdue, 0.6)))
                                              : QStringLiteral("none")));
            connect(chip, &QPushButton::clicked, this, [this, day] {
                if (m_select)
                    m_select(day);
            });
            flow->addWidget(chip);
        }
        column->addWidget(strip);
    }
}

// ---------------------------------------------------------------------------------------------
// Identity

QString tachoUsagePlate(const TachoVehicleUsage& usage)
{
    if (usage.vehicleCountry && !usage.vehicleCountry->isEmpty())
        return *usage.vehicleCountry + u'-' + usage.vehicleRegistration;
    return usage.vehicleRegistration;
}

QWidget* makeTachoIdentityCard(const TachoDriver& identity, const QList<TachoVehicleUsage>& usages, QWidget* parent)
{
    using namespace tachoDayTexts;
    const AppPalette& p = AppPalette::of(parent);
    const AppStrings& s = AppStrings::of(parent);
    const bool unit = isVehicleUnit(identity);
    QFrame* card = borderedCard(QStringLiteral("tachoIdentityCard"), 10, parent);
    auto* column = new QVBoxLayout(card);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(10);
    column->addWidget(styledText(s(unit ? vehicleUnitHeading : driverHeading), QStringLiteral("tachoIdentityHeading"), card, QFont::DemiBold,
                                 p.neutral500, 0.85));
    auto* row = new QHBoxLayout;
    row->setSpacing(12);
    row->addWidget(iconTile(unit ? glyph::truck : glyph::person, p.accentDark, p.neutral100, 44, 24, 8, card), 0, Qt::AlignTop);
    auto* right = new QVBoxLayout;
    right->setSpacing(6);
    QString name = unit ? identity.cardNumber.mid(3) : driverDisplayName(identity);
    if (name.isEmpty())
        name = identity.cardNumber.isEmpty() ? s(unknownDriver) : identity.cardNumber;
    QLabel* nameLabel = styledText(name, QStringLiteral("tachoIdentityName"), card, QFont::DemiBold, std::nullopt, 1.15);
    right->addWidget(nameLabel);
    auto* chips = new QWidget(card);
    auto* flow = new FlowLayout(chips, 6);
    const auto chip = [&](char16_t icon, const QString& value) {
        auto* box = new QFrame(chips);
        box->setObjectName(QStringLiteral("tachoIdentityChip"));
        box->setToolTip(value);
        box->setStyleSheet(QStringLiteral("QFrame#tachoIdentityChip { background: %1; border-radius: 6px; }").arg(cssColor(p.neutral100)));
        auto* line = new QHBoxLayout(box);
        line->setContentsMargins(6, 3, 8, 3);
        line->setSpacing(4);
        line->addWidget(iconLabel(icon, p.neutral600, 14, box));
        QLabel* text = plainTextLabel(value, QStringLiteral("tachoIdentityChipText"), box);
        text->setFont(monospaceFont(text->font()));
        line->addWidget(text);
        flow->addWidget(box);
    };
    if (unit) {
        if (!usages.isEmpty()) {
            const TachoVehicleUsage& usage = usages.first();
            chip(glyph::pin, tachoUsagePlate(usage));
            if (usage.vin && !usage.vin->isEmpty())
                chip(glyph::numbers, *usage.vin);
            if (usage.startOdometer && usage.endOdometer)
                chip(glyph::route, formatDistanceKm(static_cast<double>(*usage.endOdometer - *usage.startOdometer), s.language()));
        }
    } else {
        chip(glyph::card, identity.cardNumber);
    }
    chip(glyph::flag, identity.countryCode);
    right->addWidget(chips);
    row->addLayout(right, 1);
    column->addLayout(row);
    QString subtitle;
    if (identity.issuingAuthority && !identity.issuingAuthority->isEmpty())
        subtitle = *identity.issuingAuthority;
    else if (unit)
        subtitle = s(vehicleUnit);
    if (!subtitle.isEmpty()) {
        auto* divider = new QFrame(card);
        divider->setFrameShape(QFrame::HLine);
        divider->setStyleSheet(QStringLiteral("color: %1;").arg(cssColor(p.neutral200)));
        column->addWidget(divider);
        auto* line = new QHBoxLayout;
        line->addWidget(iconLabel(glyph::business, p.neutral500, 16, card));
        line->addWidget(styledText(subtitle, QStringLiteral("tachoIdentitySubtitle"), card, QFont::Normal, p.neutral600), 1);
        column->addLayout(line);
    }
    return card;
}

QWidget* makeNoDailyRecordsView(const std::optional<TachoDriver>& identity, const QList<TachoVehicleUsage>& usages, std::function<void()> back,
                                QWidget* parent, QWidget* linkPanel)
{
    using namespace tachoDayTexts;
    const AppPalette& p = AppPalette::of(parent);
    const AppStrings& s = AppStrings::of(parent);
    auto* view = new QWidget(parent);
    view->setObjectName(QStringLiteral("tachoNoDailyRecords"));
    auto* outer = new QHBoxLayout(view);
    auto* column = new QVBoxLayout;
    column->setSpacing(12);
    auto* inner = new QWidget(view);
    inner->setMaximumWidth(460);
    inner->setLayout(column);
    outer->addStretch(1);
    outer->addWidget(inner, 4);
    outer->addStretch(1);
    if (identity)
        column->addWidget(makeTachoIdentityCard(*identity, usages, inner));
    if (linkPanel) {
        linkPanel->setParent(inner);
        column->addWidget(linkPanel);
        linkPanel->show();
    }
    column->addWidget(iconLabel(glyph::eventBusy, p.neutral300, 64, inner), 0, Qt::AlignHCenter);
    QLabel* title = styledText(s(noDailyRecords), QStringLiteral("tachoNoDailyRecordsTitle"), inner, QFont::Bold);
    title->setAlignment(Qt::AlignCenter);
    column->addWidget(title);
    QLabel* text = styledText(s(noDailyRecordsText), QStringLiteral("tachoNoDailyRecordsText"), inner, QFont::Normal, p.neutral500);
    text->setAlignment(Qt::AlignCenter);
    text->setWordWrap(true);
    column->addWidget(text);
    auto* button = new QPushButton(materialIconOf(glyph::arrowBack, p.neutral700, 18), s(backToImports), inner);
    button->setObjectName(QStringLiteral("tachoBackToImports"));
    QObject::connect(button, &QPushButton::clicked, inner, [back = std::move(back)] {
        if (back)
            back();
    });
    column->addWidget(button, 0, Qt::AlignHCenter);
    column->addStretch(1);
    return view;
}

QWidget* makeTachoDamagedNotice(const TachoFile& file, QWidget* parent)
{
    using namespace tachoDayTexts;
    if (!file.damagedPart)
        return nullptr;
    const AppStrings& s = AppStrings::of(parent);
    const AppPalette& p = AppPalette::of(parent);
    const QString& part = *file.damagedPart;
    const TextPair partText = part == u"identification"    ? damagedIdentification
                              : part == u"driver_activity" ? damagedDriverActivity
                              : part == u"vehicles_used"   ? damagedVehiclesUsed
                              : part == u"vu_transfer"     ? damagedVuTransfer
                                                           : damagedBlockChain;
    QString kept = s(damagedNoDays);
    if (!file.dailyRecords.isEmpty()) {
        const auto [first, last] = std::minmax_element(file.dailyRecords.cbegin(), file.dailyRecords.cend(),
            [](const TachoDailyRecord& a, const TachoDailyRecord& b) { return a.date < b.date; });
        kept = QString::number(file.dailyRecords.size()) + QStringLiteral(" (") + formatDateOrDash(tachoRecordDay(first->date))
               + QStringLiteral(" – ") + formatDateOrDash(tachoRecordDay(last->date)) + u')';
    }
    auto* box = new QFrame(parent);
    box->setObjectName(QStringLiteral("tachoDamagedNotice"));
    box->setStyleSheet(QStringLiteral("QFrame#tachoDamagedNotice { background: %1; border: 1px solid %2; border-radius: 8px; }")
                           .arg(cssColor(p.warningTint), cssColor(withAlpha(p.warning, 0.5))));
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(12, 10, 12, 10);
    row->setSpacing(10);
    row->addWidget(iconLabel(glyph::warning, p.warning, 20, box), 0, Qt::AlignTop);
    QLabel* text = plainTextLabel(s(damagedNotice).arg(s(partText), kept), QStringLiteral("tachoDamagedNoticeText"), box);
    text->setWordWrap(true);
    row->addWidget(text, 1);
    return box;
}

} // namespace quorvane
