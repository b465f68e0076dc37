/*
 * Builds the parts of a saved import's day view: the list of a day's activities, the day selector,
 * the identity card, the page for an import with no days and the notice for a damaged file. The
 * activity list switches between a table and cards as its width crosses 640 px, rebuilding its
 * content each time. The selector does not move its own selection: arrows, date picker and date
 * chips all report a day through one callback, and its texts and colours are set once when it is
 * built. The remaining parts are free functions that build a widget from the data they are given
 * and keep no state.
 */
#include "tachograph/ui/TachoDayView.h"

#include "core/shell/CommonTexts.h"
#include "tachograph/data/TachographSharedTexts.h"
#include "tachograph/import/TachoDayRange.h"
#include "tachograph/ui/DayActivityStrip.h"
#include "tachograph/ui/TachoDayViewParts.h"

#include "core/format/DateTimeFormat.h"
#include "core/runtime/BackgroundTask.h"
#include "core/runtime/Clock.h"
#include "core/runtime/TextPair.h"
#include "core/shell/AppPalette.h"
#include "core/shell/AppStrings.h"
#include "core/ui/Dividers.h"
#include "core/ui/FlowLayout.h"
#include "core/ui/FreshContent.h"
#include "core/ui/MaterialIcons.h"
#include "core/ui/TachographDatePicker.h"
#include "core/ui/TextLabels.h"
#include "core/ui/ThemeAccess.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPointer>
#include <QPushButton>
#include <QResizeEvent>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace quorvane {

namespace {

// The minute of the day is split into hour and minute: 525 becomes 8 and 45.
QString clockText(Instant instant)
{
    const int minute = tachoMinuteOfDay(instant);
    return formatTimeOfDay(minute / 60, minute % 60);
}

QLabel* durationChip(const QString& text, QWidget* parent)
{
    const AppPalette& p = AppPalette::of(parent);
    auto* chip = plainTextLabel(text, QStringLiteral("tachoActivityDuration"), parent);
    chip->setFont(tachoDayParts::monospaceFont(chip->font(), QFont::DemiBold));
    chip->setStyleSheet(QStringLiteral("background: %1; border-radius: 4px; padding: 2px 6px;").arg(cssColor(p.neutral100)));
    return chip;
}

// A known activity with no card in the slot: entered by hand on a card, or recorded by a vehicle
// unit with no card (driving without a card among it).
QLabel* entryMark(const TachoActivity& activity, const AppStrings& s, QWidget* parent)
{
    using namespace tachoDayTexts;
    // Null means there is nothing to mark, so callers test the result before adding it to a
    // layout. An unknown activity gets no mark even when no card was inserted.
    if (activity.cardInserted || activity.type == TachoActivityType::unknown)
        return nullptr;
    const AppPalette& p = AppPalette::of(parent);
    // A manual entry is shown in a neutral colour; only a missing card without one takes the
    // warning colour. The same colour at 12% opacity fills the background.
    const bool manual = activity.manualEntry;
    const QColor color = manual ? p.neutral700 : p.warning;
    QLabel* mark = plainTextLabel(s(manual ? manualEntry : noCard),
        manual ? QStringLiteral("tachoManualEntryMark") : QStringLiteral("tachoNoCardMark"), parent);
    mark->setToolTip(s(manual ? manualEntryTip : noCardTip));
    mark->setStyleSheet(QStringLiteral("color: %1; background: %2; border-radius: 4px; padding: 1px 6px;")
                            .arg(cssColor(color), cssColor(withAlpha(color, 0.12))));
    return mark;
}

QFrame* borderedCard(const QString& objectName, int radius, QWidget* parent)
{
    auto* card = new QFrame(parent);
    card->setObjectName(objectName);
    const AppPalette& p = AppPalette::of(parent);
    // The rule names the object, so the border stays on the card and is not inherited by the
    // frames and labels inside it.
    card->setStyleSheet(QStringLiteral("QFrame#%1 { border: 1px solid %2; border-radius: %3px; }")
                            .arg(objectName, cssColor(p.neutral200))
                            .arg(radius));
    return card;
}

// Missing or blank names are skipped, so one name alone carries no stray space. With neither the
// result is empty, and the identity card then falls back to the card number.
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
    // The prefix in the card number is the only sign used to tell a vehicle unit from a driver.
    // makeTachoIdentityCard cuts the same three characters off for display, so the two must change
    // together.
    return driver.cardNumber.startsWith(u"VU_");
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Activity records

ActivityRecordsView::ActivityRecordsView(QList<TachoActivity> activities, QWidget* parent) : QWidget(parent), m_activities(std::move(activities))
{
    setObjectName(QStringLiteral("tachoActivityRecords"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // The parent has not laid this widget out yet, so its width here is provisional. If the real
    // one falls on the other side of 640, resizeEvent builds the other form.
    build(width() >= 640);
}

void ActivityRecordsView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    const bool table = event->size().width() >= 640;
    // Rebuilds only when the form changes: 639 to 640 brings the table, 700 to 800 does nothing.
    // The empty message is the same at both widths, so it is never rebuilt here.
    if (table != m_table && !m_activities.isEmpty())
        build(table);
}

void ActivityRecordsView::build(bool table)
{
    using namespace tachoDayTexts;
    // Recorded before anything else, also for an empty list, because resizeEvent compares the new
    // width's form with it to decide whether to build again.
    m_table = table;
    const AppPalette& p = AppPalette::of(parentWidget() ? parentWidget() : this);
    const AppStrings& s = AppStrings::of(parentWidget() ? parentWidget() : this);
    // The other form takes the place of this one in one step: a window narrowed or widened across
    // the table's width drew a frame of the card with neither.
    const FreshContent fresh(layout(), m_content, this);
    QVBoxLayout* column = fresh.column();
    column->setSpacing(0);
    if (m_activities.isEmpty()) {
        m_content->setObjectName(QStringLiteral("tachoNoActivityRecords"));
        column->setContentsMargins(16, 24, 16, 24);
        column->addWidget(tachoDayParts::iconLabel(materialIcon::eventBusy, p.neutral300, 40, m_content), 0, Qt::AlignHCenter);
        QLabel* text = tachoDayParts::styledText(s(noActivityRecords), QStringLiteral("tachoNoActivityRecordsText"), m_content, QFont::Normal, p.neutral500);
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
        // A width above zero is a minimum for a fixed column: asked for 120, a heading that needs
        // 134 gets 134 and one that needs 90 gets 120. Zero makes the column flexible, with
        // stretch 2 like the type cell in the rows below.
        const auto cell = [&](const QString& text, int width, Qt::Alignment align) {
            QLabel* label = tachoDayParts::styledText(text, QStringLiteral("tachoActivityHeaderCell"), header, QFont::DemiBold, p.neutral600, 0.85);
            label->setAlignment(align | Qt::AlignVCenter);
            if (width > 0)
                label->setFixedWidth(std::max(width, label->sizeHint().width()));
            row->addWidget(label, width > 0 ? 0 : 2);
            return label;
        };
        cell(s(commonTexts::start).toUpper(), 100, Qt::AlignLeft);
        cell(s(commonTexts::end).toUpper(), 100, Qt::AlignLeft);
        cell(s(activity), 0, Qt::AlignLeft);
        // setFixedWidth resizes the label at once, so its width can be read here before any layout
        // has run. The rows below take it over, which keeps the durations under their heading.
        durationWidth = cell(s(commonTexts::duration).toUpper(), durationWidth, Qt::AlignRight)->width();
        column->addWidget(header);
    }
    for (int i = 0; i < m_activities.size(); ++i) {
        const TachoActivity& a = m_activities[i];
        const QColor color = tachoActivityColor(a.type, p);
        // Rows alternate between two fills: indexes 0, 2, 4 take the surface colour and 1, 3, 5
        // the light grey.
        const QColor fill = i % 2 == 0 ? themeOf(this).scheme.surface : p.neutral50;
        auto* item = new QFrame(m_content);
        item->setObjectName(table ? QStringLiteral("tachoActivityRow") : QStringLiteral("tachoActivityCard"));
        const bool last = i + 1 == m_activities.size();
        // The last card's line is made transparent instead of being removed, so it keeps the same
        // 1 px as the others. In the table the last row keeps a visible line.
        const QColor border = !table && last ? QColor(Qt::transparent) : withAlpha(p.neutral200, table ? 0.5 : 0.6);
        item->setStyleSheet(QStringLiteral("QFrame#%1 { background: %2; border-bottom: 1px solid %3; }%4")
                                .arg(item->objectName(), cssColor(fill), cssColor(border),
                                     table ? QStringLiteral(" QFrame#tachoActivityRow:hover { background: %1; }").arg(cssColor(p.neutral100))
                                           : QString()));
        const QString typeText = s(tachoDayParts::activityLabel(a.type));
        if (table) {
            auto* row = new QHBoxLayout(item);
            // The same margins as the header's, and below the same 100 px time columns and the
            // same stretch: header and rows are separate layouts, so they line up only while these
            // values match.
            row->setContentsMargins(16, 8, 16, 8);
            for (const Instant time : {a.startTime, a.endTime}) {
                QLabel* label = plainTextLabel(clockText(time), QStringLiteral("tachoActivityTime"), item);
                label->setFont(tachoDayParts::monospaceFont(label->font()));
                label->setFixedWidth(100);
                row->addWidget(label);
            }
            auto* type = new QWidget(item);
            auto* typeRow = new QHBoxLayout(type);
            typeRow->setContentsMargins(0, 0, 0, 0);
            typeRow->setSpacing(12);
            typeRow->addWidget(tachoDayParts::iconTile(tachoDayParts::activityGlyph(a.type), color, withAlpha(color, 0.15), 28, 16, 4, type));
            typeRow->addWidget(tachoDayParts::styledText(typeText, QStringLiteral("tachoActivityType"), type, QFont::Medium));
            if (QLabel* mark = entryMark(a, s, type))
                typeRow->addWidget(mark);
            typeRow->addStretch(1);
            row->addWidget(type, 2);
            // The chip is only as wide as its text, so a box of the column's width with a stretch
            // in front pushes it to the right edge, under the right-aligned heading.
            auto* durationBox = new QWidget(item);
            durationBox->setFixedWidth(durationWidth);
            auto* durationRow = new QHBoxLayout(durationBox);
            durationRow->setContentsMargins(0, 0, 0, 0);
            durationRow->addStretch(1);
            durationRow->addWidget(durationChip(formatTachoMinutes(a.durationMinutes, s.language()), durationBox));
            row->addWidget(durationBox);
        } else {
            // The narrow form uses two lines per activity: icon, type, mark and duration on the
            // first, the start and end times on the second.
            auto* lines = new QVBoxLayout(item);
            lines->setContentsMargins(12, 10, 12, 10);
            auto* top = new QHBoxLayout;
            top->setSpacing(12);
            top->addWidget(tachoDayParts::iconTile(tachoDayParts::activityGlyph(a.type), color, withAlpha(color, 0.15), 32, 18, 4, item));
            top->addWidget(tachoDayParts::styledText(typeText, QStringLiteral("tachoActivityType"), item, QFont::DemiBold));
            if (QLabel* mark = entryMark(a, s, item))
                top->addWidget(mark);
            top->addStretch(1);
            top->addWidget(durationChip(formatTachoMinutes(a.durationMinutes, s.language()), item));
            lines->addLayout(top);
            auto* bottom = new QHBoxLayout;
            bottom->addWidget(tachoDayParts::iconLabel(materialIcon::schedule, p.neutral500, 14, item));
            QLabel* times = plainTextLabel(clockText(a.startTime) + QStringLiteral(" → ") + clockText(a.endTime),
                                           QStringLiteral("tachoActivityTimes"), item);
            times->setFont(tachoDayParts::monospaceFont(times->font()));
            bottom->addWidget(times, 1);
            lines->addLayout(bottom);
        }
        column->addWidget(item);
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
        QLabel* label = tachoDayParts::styledText(s(text), QStringLiteral("tachoDaySelectorCaption"), this, QFont::DemiBold, p.neutral500, 0.85);
        QFont font = label->font();
        font.setLetterSpacing(QFont::AbsoluteSpacing, 0.5);
        label->setFont(font);
        return label;
    };
    column->addWidget(caption(commonTexts::selectDate));

    auto* navigator = new QHBoxLayout;
    navigator->setSpacing(8);
    // One builder for both arrows; `days` is -1 or 1. There is no limit on the day asked for, so a
    // step can land on a day that has no record.
    const auto step = [&](const QString& name, char16_t icon, const TextPair& tip, int days) {
        auto* button = new QToolButton(this);
        button->setObjectName(name);
        button->setFixedSize(36, 36);
        button->setIcon(materialIconOf(icon, p.neutral700, 20));
        button->setToolTip(s(tip));
        // Its own least size and padding: the app's tool buttons are larger than this square,
        // and the day row would push the panel's cards past its edge.
        button->setStyleSheet(QStringLiteral("QToolButton { background: %1; border: none; border-radius: 8px; %2 }")
                                  .arg(cssColor(p.neutral100), toolButtonSizeRules(QSize(36, 36))));
        connect(button, &QToolButton::clicked, this, [this, days] {
            // The callback may be empty, in which case a click does nothing. addDays crosses month
            // ends: one day back from 1 March 2024 is 29 February.
            if (m_select)
                m_select(m_selected.addDays(days));
        });
        return button;
    };
    navigator->addWidget(step(QStringLiteral("tachoDayPrevious"), materialIcon::chevronLeft, previousDay, -1));
    auto* field = new QPushButton(this);
    field->setObjectName(QStringLiteral("tachoDayField"));
    field->setIcon(materialIconOf(materialIcon::calendarToday, p.neutral600, 18));
    // "EEE, d MMM yyyy" in the interface language.
    field->setText(QLocale(AppStrings::of(parent).localeName()).toString(m_selected, QStringLiteral("ddd, d MMM yyyy")));
    field->setStyleSheet(QStringLiteral("QPushButton { background: %1; border: none; border-radius: 8px; padding: 8px; font-weight: 500; }")
                             .arg(cssColor(p.neutral100)));
    connect(field, &QPushButton::clicked, this, [this] {
        // The selector can be destroyed while the date picker is open, for instance when the view
        // around it is replaced. The guarded pointer turns null then, and it is tested before the
        // picker opens and again after the wait.
        QPointer<TachoDaySelector> self(this);
        startOwnedTask(this, QStringLiteral("tachoPickDay"), [self]() -> QCoro::Task<> {
            if (!self)
                co_return;
            const std::optional<QDate> picked = co_await pickTachographDate(self, self->m_clock, self->m_selected);
            // No date picked leaves the day as it is. A picked one goes through the same callback
            // as the arrows, even if it equals the day already shown.
            if (self && picked && self->m_select)
                self->m_select(*picked);
        });
    });
    navigator->addWidget(field, 1);
    navigator->addWidget(step(QStringLiteral("tachoDayNext"), materialIcon::chevronRight, nextDay, 1));
    column->addLayout(navigator);

    // Without records the rule, the caption and the strip are all left out, and only the navigator
    // remains.
    if (!records.isEmpty()) {
        column->addWidget(horizontalRule(this, p.neutral200));
        column->addWidget(caption(availableDates));
        auto* strip = new QWidget(this);
        strip->setObjectName(QStringLiteral("tachoAvailableDates"));
        auto* flow = new FlowLayout(strip, 8);
        const QColor primary = themeOf(parent).scheme.primary;
        const QColor onPrimary = themeOf(parent).scheme.onPrimary;
        const QLocale locale = QLocale(AppStrings::of(parent).localeName());
        // Takes the first 14 records in the order given, or all of them if there are fewer.
        // Nothing is sorted here, so the caller's order decides which days appear and how they
        // follow each other.
        for (const TachoDailyRecord& record : records.mid(0, 14)) {
            const QDate day = tachoRecordDay(record.date);
            const bool chosen = day == m_selected;
            // More than 600 minutes, that is ten hours: 600 is not marked, 601 is.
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
            // Chosen and over the limit are shown independently: the first sets the fill, the
            // second the icon and border. On a chip that is both, the icon takes the onPrimary
            // colour to stand out from the primary fill.
            if (over)
                chip->setIcon(materialIconOf(materialIcon::warning, chosen ? onPrimary : p.statusOverdue, 14));
            chip->setText(text);
            chip->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: %2; border: %3; border-radius: 8px; padding: 6px 8px; "
                                               "font-weight: 600; }")
                                    .arg(cssColor(chosen ? primary : p.neutral100), cssColor(chosen ? onPrimary : p.neutral900),
                                         over ? QStringLiteral("2px solid %1").arg(cssColor(withAlpha(p.statusOverdue, 0.6)))
                                              : QStringLiteral("none")));
            // The day is captured by value because the record belongs to a list that is gone by
            // the time of the click.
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
    // A country "D" with registration "AB 123" gives "D-AB 123"; with the country missing or empty
    // the registration stands alone, without a leading dash.
    if (usage.vehicleCountry && !usage.vehicleCountry->isEmpty())
        return *usage.vehicleCountry + u'-' + usage.vehicleRegistration;
    return usage.vehicleRegistration;
}

QWidget* makeTachoIdentityCard(const TachoDriver& identity, const QList<TachoVehicleUsage>& usages, QWidget* parent)
{
    using namespace tachoDayTexts;
    const AppPalette& p = AppPalette::of(parent);
    const AppStrings& s = AppStrings::of(parent);
    // This one choice decides the heading, the icon, where the name comes from, which chips appear
    // and the fallback subtitle.
    const bool unit = isVehicleUnit(identity);
    QFrame* card = borderedCard(QStringLiteral("tachoIdentityCard"), 10, parent);
    auto* column = new QVBoxLayout(card);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(10);
    column->addWidget(tachoDayParts::styledText(s(unit ? vehicleUnitHeading : driverHeading), QStringLiteral("tachoIdentityHeading"), card, QFont::DemiBold,
                                 p.neutral500, 0.85));
    auto* row = new QHBoxLayout;
    row->setSpacing(12);
    row->addWidget(tachoDayParts::iconTile(unit ? materialIcon::localShipping : materialIcon::person, p.accentDark, p.neutral100, 44, 24, 8, card), 0, Qt::AlignTop);
    auto* right = new QVBoxLayout;
    right->setSpacing(6);
    // "VU_AB123" is shown as "AB123". If the name comes out empty, as for a bare "VU_" or a driver
    // without names, the full card number is used, and the unknown driver text only when that is
    // empty too.
    QString name = unit ? identity.cardNumber.mid(3) : driverDisplayName(identity);
    if (name.isEmpty())
        name = identity.cardNumber.isEmpty() ? s(tachographSharedTexts::unknownDriver) : identity.cardNumber;
    QLabel* nameLabel = tachoDayParts::styledText(name, QStringLiteral("tachoIdentityName"), card, QFont::DemiBold, std::nullopt, 1.15);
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
        line->addWidget(tachoDayParts::iconLabel(icon, p.neutral600, 14, box));
        QLabel* text = plainTextLabel(value, QStringLiteral("tachoIdentityChipText"), box);
        text->setFont(tachoDayParts::monospaceFont(text->font()));
        line->addWidget(text);
        flow->addWidget(box);
    };
    if (unit) {
        if (!usages.isEmpty()) {
            // Only the first usage describes the unit, further ones are ignored. With no usage at
            // all the country is the only chip.
            const TachoVehicleUsage& usage = usages.first();
            chip(materialIcon::locationOn, tachoUsagePlate(usage));
            if (usage.vin && !usage.vin->isEmpty())
                chip(materialIcon::numbers, *usage.vin);
            // The distance needs both readings: 123400 at the start and 123950 at the end give 550
            // km. With either one missing the chip is left out.
            if (usage.startOdometer && usage.endOdometer)
                chip(materialIcon::route, formatDistanceKm(static_cast<double>(*usage.endOdometer - *usage.startOdometer), s.language()));
        }
    } else {
        chip(materialIcon::creditCard, identity.cardNumber);
    }
    chip(materialIcon::flag, identity.countryCode);
    right->addWidget(chips);
    row->addLayout(right, 1);
    column->addLayout(row);
    // The issuing authority wins for both kinds of identity. Without it a vehicle unit shows a
    // general text, while a driver gets neither the line nor the rule above it.
    QString subtitle;
    if (identity.issuingAuthority && !identity.issuingAuthority->isEmpty())
        subtitle = *identity.issuingAuthority;
    else if (unit)
        subtitle = s(vehicleUnit);
    if (!subtitle.isEmpty()) {
        column->addWidget(horizontalRule(card, p.neutral200));
        auto* line = new QHBoxLayout;
        line->addWidget(tachoDayParts::iconLabel(materialIcon::business, p.neutral500, 16, card));
        line->addWidget(tachoDayParts::styledText(subtitle, QStringLiteral("tachoIdentitySubtitle"), card, QFont::Normal, p.neutral600), 1);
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
    // The stretches share the width 1 : 4 : 1, so of 600 px the middle gets about 400. Past its
    // limit of 460 px the extra space goes to the sides, which keeps it centred.
    outer->addStretch(1);
    outer->addWidget(inner, 4);
    outer->addStretch(1);
    if (identity)
        column->addWidget(makeTachoIdentityCard(*identity, usages, inner));
    if (linkPanel) {
        // The panel is optional and is handed over: `inner` becomes its parent and deletes it.
        // Changing a widget's parent hides it, so without the show() below it would stay
        // invisible.
        linkPanel->setParent(inner);
        column->addWidget(linkPanel);
        linkPanel->show();
    }
    column->addWidget(tachoDayParts::iconLabel(materialIcon::eventBusy, p.neutral300, 64, inner), 0, Qt::AlignHCenter);
    QLabel* title = tachoDayParts::styledText(s(noDailyRecords), QStringLiteral("tachoNoDailyRecordsTitle"), inner, QFont::Bold);
    title->setAlignment(Qt::AlignCenter);
    column->addWidget(title);
    QLabel* text = tachoDayParts::styledText(s(noDailyRecordsText), QStringLiteral("tachoNoDailyRecordsText"), inner, QFont::Normal, p.neutral500);
    text->setAlignment(Qt::AlignCenter);
    text->setWordWrap(true);
    column->addWidget(text);
    auto* button = new QPushButton(materialIconOf(materialIcon::arrowBack, p.neutral700, 18), s(backToImports), inner);
    button->setObjectName(QStringLiteral("tachoBackToImports"));
    // `inner` is the connection's context, so the connection ends with it. The callback is moved
    // into the lambda and may be empty, and the button then does nothing.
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
    // An undamaged file has no notice: the result is null, and a caller has to test it before
    // adding it to a layout.
    if (!file.damagedPart)
        return nullptr;
    const AppStrings& s = AppStrings::of(parent);
    const AppPalette& p = AppPalette::of(parent);
    const QString& part = *file.damagedPart;
    // The keys must match the stored text exactly. Any key not listed here falls through to the
    // block chain text.
    const TextPair partText = part == u"identification"    ? damagedIdentification
                              : part == u"driver_activity" ? damagedDriverActivity
                              : part == u"vehicles_used"   ? damagedVehiclesUsed
                              : part == u"vu_transfer"     ? damagedVuTransfer
                                                           : damagedBlockChain;
    QString kept = s(damagedNoDays);
    if (!file.dailyRecords.isEmpty()) {
        // The records are not assumed to be in date order, so the earliest and latest are searched
        // for. Both iterators can be dereferenced because the list is not empty; a single record
        // gives the same date twice. The number in front counts records, not the days between the
        // two dates.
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
    row->addWidget(tachoDayParts::iconLabel(materialIcon::warning, p.warning, 20, box), 0, Qt::AlignTop);
    // Both values go into one arg() call, which fills the places in a single pass, so a percent
    // sign followed by a digit in the first value cannot be taken for the second place.
    QLabel* text = plainTextLabel(s(damagedNotice).arg(s(partText), kept), QStringLiteral("tachoDamagedNoticeText"), box);
    text->setWordWrap(true);
    row->addWidget(text, 1);
    return box;
}

} // namespace quorvane
