/*
 * Edits the appointment of one stop in a modal dialog. The widgets write each user change into
 * m_draft and call refresh(), which derives texts, visibility and errors from that draft, so the
 * draft and not the widgets holds the state. Save and Clear put a row into m_result and accept; a
 * dialog left in another way has an empty result. The row passed in is kept unchanged in m_row as
 * the base for both.
 */
#include "work_orders/ui/StopAppointmentDialog.h"

#include "core/format/DateTimeFormat.h"
#include "core/shell/AppStrings.h"
#include "core/ui/DateSelection.h"
#include "core/ui/TextLabels.h"
#include "core/ui/ThemeAccess.h"
#include "core/ui/FontSizes.h"

#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

namespace quorvane {

namespace {

// One selectable time type: `name` becomes the end of the button's object name, such as
// "appointment-type-slot", and `label` is its text in both languages.
struct TypeTile {
    ActivityTimeType type;
    const char* name;
    TextPair label;
};

// The order here is the order on screen, filled row by row in two columns: fixed and slot above,
// none and deadline below.
const TypeTile kTiles[] = {
    {ActivityTimeType::fixed, "fixed", {"Fixed", "Фиксиран час"}},
    {ActivityTimeType::slot, "slot", {"Interval", "Интервал"}},
    {ActivityTimeType::none, "none", {"Date only", "Само дата"}},
    {ActivityTimeType::deadline, "deadline", {"Deadline", "Краен срок"}},
};

constexpr TextPair kInvalidTime{"Enter a valid time", "Въведете валиден час"};

// Makes a time input that restricts characters but does not check the time: "99:99" can be typed,
// and parseAppointmentTime() judges the text later. Five characters leave room for both HH:mm and
// HHmm.
QLineEdit* timeField(const char* key, QWidget* parent)
{
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(QString::fromLatin1(key));
    edit->setPlaceholderText(u"HH:mm"_qs);
    edit->setMaxLength(5);
    edit->setValidator(new QRegularExpressionValidator(QRegularExpression(u"[0-9:]*"_qs), edit));
    return edit;
}

// One end of the window: its label, the time field named `key` and the field's error line below.
struct AppointmentTimeBox {
    QVBoxLayout* box = nullptr;
    QLabel* label = nullptr;
    QLineEdit* field = nullptr;
    QLabel* error = nullptr;
};

// Builds one labelled time input with its error line. The widgets belong to `parent` at once, but
// the layout has no owner until the caller adds it to another layout.
AppointmentTimeBox appointmentTimeBox(const char* key, QWidget* parent)
{
    AppointmentTimeBox made;
    made.box = new QVBoxLayout;
    made.label = plainTextLabel(parent);
    made.field = timeField(key, parent);
    made.error = plainTextLabel(parent);
    made.error->setObjectName(QString::fromLatin1(key) + u"-error"_qs);
    made.box->addWidget(made.label);
    made.box->addWidget(made.field);
    made.box->addWidget(made.error);
    return made;
}

} // namespace

// Creates all widgets once, fills them from the draft, connects them and calls refresh() last,
// since that touches nearly all of them. The draft is made from m_row, not from `row`, which has
// been moved from by then; this relies on m_row being declared before m_draft.
StopAppointmentDialog::StopAppointmentDialog(ActivityFormRow row, const QDateTime& now, QWidget* parent)
    : QDialog(parent), m_row(std::move(row)), m_draft(stopAppointmentDraftFor(m_row, now))
{
    setObjectName(u"appointment-dialog"_qs);
    setModal(true);
    setMaximumWidth(820);
    auto* outer = new QVBoxLayout(this);
    m_title = plainTextLabel(this);
    QFont titleFont = m_title->font();
    titleFont = scaledBy(titleFont, 1.3);
    titleFont.setWeight(QFont::DemiBold);
    m_title->setFont(titleFont);
    outer->addWidget(m_title);

    auto* body = new QHBoxLayout;
    // Today comes from the `now` that was passed in, the same moment the draft was made with, and
    // not from the system clock.
    m_calendar = new MonthCalendarPicker(QDate(1, 1, 1), QDate(2100, 12, 31), m_draft.date, m_draft.date, now.date(), this);
    m_calendar->setObjectName(u"appointment-calendar"_qs);
    m_calendar->setFixedWidth(340);
    body->addWidget(m_calendar, 0, Qt::AlignTop);
    body->addSpacing(24);
    auto* time = new QVBoxLayout;
    m_typeHeading = plainTextLabel(this);
    time->addWidget(m_typeHeading);
    auto* tiles = new QGridLayout;
    tiles->setSpacing(8);
    int i = 0;
    for (const TypeTile& tile : kTiles) {
        auto* button = new QPushButton(this);
        button->setObjectName(u"appointment-type-"_qs + QString::fromLatin1(tile.name));
        button->setCheckable(true);
        button->setProperty("variant", u"outlined"_qs);
        // Picking a type also resets `submitted`, so errors from an earlier failed save disappear
        // until the next attempt. The clicked signal comes from the user, so the setChecked()
        // calls in refresh() do not lead back here.
        connect(button, &QPushButton::clicked, this, [this, type = tile.type] {
            m_draft.timeType = type;
            m_draft.submitted = false;
            refresh();
        });
        // Two tiles per row: the third one has i = 2 and lands in row 1, column 0.
        tiles->addWidget(button, i / 2, i % 2);
        m_types.insert(tile.type, button);
        ++i;
    }
    time->addLayout(tiles);
    time->addSpacing(20);
    m_dateOnly = plainTextLabel(this);
    time->addWidget(m_dateOnly);
    m_times = new QWidget(this);
    auto* timesRow = new QHBoxLayout(m_times);
    timesRow->setContentsMargins(0, 0, 0, 0);
    const AppointmentTimeBox start = appointmentTimeBox("appointment-start", m_times);
    m_startLabel = start.label;
    m_start = start.field;
    m_startError = start.error;
    const AppointmentTimeBox end = appointmentTimeBox("appointment-end", m_times);
    m_endLabel = end.label;
    m_end = end.field;
    m_endError = end.error;
    timesRow->addLayout(start.box);
    timesRow->addSpacing(12);
    timesRow->addLayout(end.box);
    time->addWidget(m_times);
    m_hint = plainTextLabel(this);
    time->addWidget(m_hint);
    m_durations = new QWidget(this);
    auto* durations = new QHBoxLayout(m_durations);
    durations->setContentsMargins(0, 0, 0, 0);
    m_durationLabel = plainTextLabel(m_durations);
    durations->addWidget(m_durationLabel);
    for (int hours : {2, 4, 8}) {
        auto* chip = new QPushButton(m_durations);
        chip->setObjectName(u"appointment-duration-"_qs + QString::number(hours));
        chip->setCheckable(true);
        chip->setProperty("variant", u"outlined"_qs);
        // Derives the end from the start text and the chip's hours. The draft is written directly
        // because setText() does not raise textEdited, so the handler of the end field will not do
        // it.
        connect(chip, &QPushButton::clicked, this, [this, hours] {
            m_draft.endText = slotChipEndText(m_draft.startText, hours);
            m_end->setText(m_draft.endText);
            refresh();
        });
        durations->addWidget(chip);
        m_chips.insert(hours, chip);
    }
    durations->addStretch();
    time->addWidget(m_durations);
    time->addSpacing(20);
    m_preview = plainTextLabel(this);
    m_preview->setObjectName(u"appointment-preview"_qs);
    m_preview->setProperty("card", true);
    m_preview->setMargin(12);
    time->addWidget(m_preview);
    m_windowError = plainTextLabel(this);
    m_windowError->setObjectName(u"appointment-window-error"_qs);
    time->addWidget(m_windowError);
    m_zone = plainTextLabel(this);
    time->addWidget(m_zone);
    time->addStretch();
    body->addLayout(time, 1);
    outer->addLayout(body, 1);

    auto* footer = new QHBoxLayout;
    m_clear = new QPushButton(this);
    m_clear->setObjectName(u"appointment-clear"_qs);
    m_clear->setProperty("variant", u"text"_qs);
    // Clear is offered when the stop already has an appointment. m_row does not change while the
    // dialog is open, so deciding this once is enough.
    m_clear->setVisible(m_row.dateTime.has_value());
    m_cancel = new QPushButton(this);
    m_cancel->setObjectName(u"appointment-cancel"_qs);
    m_cancel->setProperty("variant", u"text"_qs);
    m_save = new QPushButton(this);
    m_save->setObjectName(u"appointment-save"_qs);
    m_save->setProperty("variant", u"filled"_qs);
    // Enter in a time box saves; without a default Qt would press the first button (a type tile).
    m_clear->setAutoDefault(false);
    m_cancel->setAutoDefault(false);
    m_save->setDefault(true);
    footer->addWidget(m_clear);
    footer->addStretch();
    footer->addWidget(m_cancel);
    footer->addWidget(m_save);
    outer->addLayout(footer);

    // The fields get their text here and from the duration chips, never from refresh(), so typing
    // does not disturb the cursor.
    m_start->setText(m_draft.startText);
    m_end->setText(m_draft.endText);
    connect(m_calendar, &MonthCalendarPicker::daySelected, this, [this](QDate day, QDate) {
        m_draft.date = day;
        m_calendar->setSelectedDay(day);
        refresh();
    });
    // textEdited reports typing alone; with textChanged, each setText() on the field would write
    // the draft and refresh a second time.
    connect(m_start, &QLineEdit::textEdited, this, [this](const QString& text) {
        m_draft.startText = text;
        refresh();
    });
    connect(m_end, &QLineEdit::textEdited, this, [this](const QString& text) {
        m_draft.endText = text;
        refresh();
    });
    connect(m_clear, &QPushButton::clicked, this, [this] {
        // Clearing is also a result: the caller gets a row without an appointment, while
        // cancelling leaves m_result empty.
        m_result = clearStopAppointment(m_row);
        accept();
    });
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_save, &QPushButton::clicked, this, [this] { save(); });
    refresh();
}

// Closes the dialog if the draft yields a row. Otherwise it stays open and is redrawn, since the
// error lines depend on the draft's `submitted` flag.
void StopAppointmentDialog::save()
{
    if (std::optional<ActivityFormRow> saved = saveStopAppointment(m_draft, m_row)) {
        m_result = std::move(saved);
        accept();
        return;
    }
    refresh();
}

// Redraws the dialog from m_draft and m_row. It runs after each edit and on a language or theme
// change, so it must stay repeatable and must not alter the draft.
void StopAppointmentDialog::refresh()
{
    const AppStrings& strings = AppStrings::of(this);
    const AppTheme& theme = themeOf(this);
    // The pair serves as a probe for the interface language: it comes back as "en" when English is
    // active.
    const bool en = strings(TextPair{"en", "bg"}) == u"en"_qs;
    const ActivityTimeType type = m_draft.timeType;
    const bool slot = type == ActivityTimeType::slot;
    m_title->setText(strings(TextPair{"Appointment", "Час на посещение"}));
    m_typeHeading->setText(strings(TextPair{"Select time type", "Изберете тип час"}));
    // The chosen tile is drawn in the primary tint; the others stay neutral.
    const QString chosenStyle = u"QPushButton { background: %1; border: 1px solid %2; border-radius: 6px; }"_qs.arg(
        cssColor(withAlpha(theme.scheme.primary, 0.10)), cssColor(withAlpha(theme.scheme.primary, 0.60)));
    const QString otherStyle = u"QPushButton { background: transparent; border: 1px solid %1; border-radius: 6px; }"_qs.arg(
        cssColor(withAlpha(theme.scheme.onSurface, 0.08)));
    for (const TypeTile& tile : kTiles) {
        // The constructor entered a button for each tile of the same array, so the lookup finds
        // one.
        QPushButton* button = m_types[tile.type];
        button->setText(strings(tile.label));
        // A checkable button toggles when clicked, so pressing the chosen tile again would uncheck
        // it; this puts the mark back.
        button->setChecked(tile.type == type);
        setStyleSheetIfChanged(button, tile.type == type ? chosenStyle : otherStyle);
    }
    m_dateOnly->setText(strings(TextPair{"Date only, no specific time", "Само дата, без конкретен час"}));
    m_dateOnly->setVisible(type == ActivityTimeType::none);
    m_times->setVisible(type != ActivityTimeType::none);
    m_hint->setVisible(type != ActivityTimeType::none);
    m_hint->setText(strings(TextPair{"24-hour time · HH:mm or HHmm", "24-часов формат · HH:mm или HHmm"}));
    // The first time box serves three types and changes its label: start of the window, deadline,
    // or the one specific time.
    m_startLabel->setText(strings(slot ? TextPair{"Start", "Начало"}
            : type == ActivityTimeType::deadline ? TextPair{"Deadline", "Краен срок"}
                                                 : TextPair{"At a specific time", "В конкретен час"}));
    m_endLabel->setText(strings(TextPair{"End", "Край"}));
    m_endLabel->setVisible(slot);
    m_end->setVisible(slot);
    // Unreadable times are flagged only once `submitted` is set, so a half-typed time shows no
    // field error before that. The end is checked for a window alone, because its field is hidden
    // for the other types.
    const bool startBad = m_draft.submitted && !parseAppointmentTime(m_draft.startText);
    const bool endBad = m_draft.submitted && slot && !parseAppointmentTime(m_draft.endText);
    const QString errorStyle = u"color: %1;"_qs.arg(cssColor(theme.scheme.error));
    m_startError->setText(strings(kInvalidTime));
    // With a date-only appointment an unreadable start does not matter, so its error stays hidden.
    m_startError->setVisible(startBad && type != ActivityTimeType::none);
    m_endError->setText(strings(kInvalidTime));
    m_endError->setVisible(endBad);
    m_durations->setVisible(slot);
    m_durationLabel->setText(strings(TextPair{"Duration", "Продължителност"}));
    const std::optional<int> minutes = slotDurationMinutes(m_draft.startText, m_draft.endText);
    for (auto it = m_chips.cbegin(); it != m_chips.cend(); ++it) {
        it.value()->setText(QString::number(it.key()) + (en ? u" h"_qs : QString::fromUtf8(" ч")));
        // Compares an optional with a number: 120 minutes checks the 2-hour chip, 180 checks none,
        // and a missing duration equals no chip.
        it.value()->setChecked(minutes == it.key() * 60);
        it.value()->setEnabled(slotChipEnabled(m_draft.startText, it.key()));
    }
    // The medium date of the interface language: "Dec 30, 2026", "30.12.2026 г.".
    QStringList preview{formatMediumDate(m_draft.date, strings.language())};
    if (type != ActivityTimeType::none) {
        // An unreadable start leaves the time line out of the preview. For a window, a readable
        // start of 08:00 gives "08:00 – 10:00" with a readable end and "08:00 – —" without one.
        if (const std::optional<QTime> start = parseAppointmentTime(m_draft.startText)) {
            const QString startText = start->toString(u"HH:mm"_qs);
            if (slot) {
                const std::optional<QTime> end = parseAppointmentTime(m_draft.endText);
                preview.append(startText + u" – "_qs + (end ? end->toString(u"HH:mm"_qs) : QString::fromUtf8("—")));
            } else if (type == ActivityTimeType::deadline) {
                preview.append(strings(TextPair{"deadline ", "краен срок "}) + startText);
            } else {
                preview.append(startText);
            }
        }
    }
    // A missing, zero or negative duration adds no line, which also makes the dereference below
    // valid.
    if (slot && minutes.value_or(0) > 0)
        preview.append(strings(TextPair{"Window duration: ", "Продължителност: "})
            + windowDurationText(*minutes, en ? Language::english : Language::bulgarian));
    m_preview->setText(preview.join(u'\n'));
    const bool bothParse = parseAppointmentTime(m_draft.startText) && parseAppointmentTime(m_draft.endText);
    m_windowError->setText(strings(TextPair{"End time must be after the start time", "Крайният час трябва да е след началния"}));
    // With two readable times the error appears while typing, as soon as the duration is missing
    // or below one minute. If one of them is unreadable, it waits for `submitted`.
    m_windowError->setVisible(slot && ((bothParse && minutes.value_or(0) < 1) || (!bothParse && m_draft.submitted)));
    for (QLabel* label : {m_startError, m_endError, m_windowError})
        label->setStyleSheet(errorStyle);
    m_zone->setVisible(m_row.timeZone.has_value());
    if (m_row.timeZone)
        m_zone->setText(strings(TextPair{"Times are local to ", "Часовете са местни за "}) + *m_row.timeZone);
    m_clear->setText(strings(TextPair{"Clear", "Изчисти"}));
    m_cancel->setText(strings(TextPair{"Cancel", "Отказ"}));
    m_save->setText(strings(TextPair{"Save", "Запази"}));
}

void StopAppointmentDialog::changeEvent(QEvent* event)
{
    // The style sheets set in refresh() contain theme colours as fixed text, so a palette change
    // needs them built again.
    if (event->type() == QEvent::LanguageChange || event->type() == QEvent::PaletteChange)
        refresh();
    QDialog::changeEvent(event);
}

} // namespace quorvane
