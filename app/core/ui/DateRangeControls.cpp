/*
 * Implements two controls that display a period and open dialogs to change it. A click starts a
 * coroutine that waits for a dialog and then emits a signal with the result; the displayed values
 * stay as they were until the owner passes new ones in through setValue or setDates. Both controls
 * rebuild their texts in a refresh step, which runs after construction, after new values and after
 * a language change.
 */
#include "core/ui/DateRangeControls.h"

#include "core/format/DateTimeFormat.h"
#include "core/runtime/BackgroundTask.h"
#include "core/shell/AppStrings.h"
#include "core/shell/CommonTexts.h"
#include "core/ui/DateSelection.h"
#include "core/ui/DateSelectionParts.h"
#include "core/ui/MaterialIcons.h"
#include "core/ui/TextLabels.h"
#include "core/ui/ThemeAccess.h"
#include "core/util/DateRangePresets.h"

#include <QEvent>
#include <QPointer>
#include <QVBoxLayout>

namespace quorvane {

DateRangePresetChip::DateRangePresetChip(DateTimeRange range, std::optional<DateRangePreset> preset, const Clock& clock,
                                         QWidget* parent)
    : QPushButton(parent), m_clock(clock), m_range(range), m_preset(preset)
{
    setObjectName(QStringLiteral("dateRangePresetChip"));
    setProperty("variant", "outlined");
    setIcon(materialIconOf(materialIcon::dateRange, themeOf(parent).scheme.primary, 18));
    // The click handler starts choose as a task owned by the chip, since a plain slot cannot wait
    // for the dialog.
    connect(this, &QPushButton::clicked, this,
            [this] { startOwnedTask(this, QStringLiteral("dateRangePresetChip.choose"), [this] { return choose(); }); });
    refresh();
}

// Emits no changed signal, so an owner can call it from its own handler of changed without
// starting a loop.
void DateRangePresetChip::setValue(DateTimeRange range, std::optional<DateRangePreset> preset)
{
    m_range = range;
    m_preset = preset;
    refresh();
}

// Cancelling the dialog emits nothing. The chip's own range and preset are not touched here.
QCoro::Task<> DateRangePresetChip::choose()
{
    // The chip may be destroyed while the dialog is open; the weak pointer is tested after the
    // wait, before the signal is emitted.
    QPointer<DateRangePresetChip> self(this);
    const auto result = co_await showDateRangePresetDialog(this, m_preset, m_range, m_clock);
    if (result && self)
        emit self->changed(result->range, result->preset);
}

void DateRangePresetChip::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange)
        refresh();
    QPushButton::changeEvent(event);
}

void DateRangePresetChip::refresh()
{
    // A missing preset is treated like a custom one: there is no label that would describe the
    // period, so its dates are written out.
    if (!m_preset || *m_preset == DateRangePreset::custom)
        setText(formatShortDateRange(m_range, AppStrings::of(this).language()));
    else
        setText(dateRangePresetLabel(*m_preset, AppStrings::of(this).language()));
}

DateRangeField::DateRangeField(std::optional<QDate> start, std::optional<QDate> end, bool clearable, const Clock& clock,
                               QWidget* parent)
    : QWidget(parent), m_clock(clock), m_start(start), m_end(end)
{
    setObjectName(QStringLiteral("dateRangeField"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_startBox = variantButton(QStringLiteral("dateRangeStart"), {}, "outlined", this);
    m_endBox = variantButton(QStringLiteral("dateRangeEnd"), {}, "outlined", this);
    for (auto* box : {m_startBox, m_endBox}) {
        box->setStyleSheet(QStringLiteral("QPushButton { text-align: left; padding: 6px 10px; }"));
        box->setIcon(materialIconOf(materialIcon::event, themeOf(parent).scheme.onSurfaceVariant, 20));
        layout->addWidget(box);
    }
    m_clear = variantButton(QStringLiteral("dateRangeClear"), {}, "text", this);
    // The clearable flag decides whether the button can be pressed; whether it is seen depends on
    // the dates, in refresh.
    m_clear->setEnabled(clearable);
    layout->addWidget(m_clear, 0, Qt::AlignLeft);
    connect(m_startBox, &QPushButton::clicked, this,
            [this] { startOwnedTask(this, QStringLiteral("dateRangeField.start"), [this] { return pick(true); }); });
    connect(m_endBox, &QPushButton::clicked, this,
            [this] { startOwnedTask(this, QStringLiteral("dateRangeField.end"), [this] { return pick(false); }); });
    connect(m_clear, &QPushButton::clicked, this, &DateRangeField::cleared);
    refresh();
}

// Replaces both dates at once and emits nothing, so it can be called from handlers of
// startChanged, endChanged and cleared.
void DateRangeField::setDates(std::optional<QDate> start, std::optional<QDate> end)
{
    m_start = start;
    m_end = end;
    refresh();
}

QCoro::Task<> DateRangeField::pick(bool start)
{
    QPointer<DateRangeField> self(this);
    // With no start and an end of 14 March, tapping the start box opens the dialog on 14 March.
    // With neither date set, initial stays empty and the dialog falls back to today.
    const std::optional<QDate> initial = start ? (m_start ? m_start : m_end) : (m_end ? m_end : m_start);
    const QString title = AppStrings::of(this)(start ? commonTexts::startDate : commonTexts::endDate);
    const auto day = co_await showSingleDateDialog(this, initial, title, m_clock);
    // A cancelled dialog and a field destroyed during the wait both end here, before any member is
    // used again.
    if (!day || !self)
        co_return;
    if (start)
        emit self->startChanged(*day);
    else
        emit self->endChanged(*day);
}

void DateRangeField::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange)
        refresh();
    QWidget::changeEvent(event);
}

void DateRangeField::refresh()
{
    const AppStrings& strings = AppStrings::of(this);
    // A set date goes on a second line under the label; an unset one leaves the label alone, so
    // the box still says what it is for.
    const auto text = [&](const TextPair& label, const std::optional<QDate>& day) {
        return day ? strings(label) + u'\n' + formatDateOrDash(*day) : strings(label);
    };
    m_startBox->setText(text(commonTexts::startDate, m_start));
    m_endBox->setText(text(commonTexts::endDate, m_end));
    m_clear->setText(strings(dateSelectionTexts::clearDates));
    m_clear->setVisible(m_start || m_end);
}

} // namespace quorvane
