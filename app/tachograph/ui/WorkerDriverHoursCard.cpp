/*
 * Shows one worker's driving hours and opens the tachograph screen when clicked. The constructor
 * puts up a loading bar and, given an account, starts reload(), which picks this worker's entry
 * out of the fetched driver hours and keeps it in m_hours. render() then clears the layout and
 * makes the rows from m_hours. m_read marks that a read has ended; until then language and palette
 * changes leave the loading bar in place.
 */
#include "tachograph/ui/WorkerDriverHoursCard.h"

#include "core/format/DateTimeFormat.h"
#include "core/runtime/BackgroundTask.h"
#include "core/runtime/Clock.h"
#include "core/runtime/FailureText.h"
#include "core/runtime/ProviderContainer.h"
#include "core/shell/AppPalette.h"
#include "core/shell/AppStrings.h"
#include "tachograph/api/TachoFileModel.h"
#include "core/ui/Dividers.h"
#include "core/ui/MaterialIcons.h"
#include "core/ui/TextLabels.h"
#include "tachograph/data/TachoRepository.h"
#include "core/backend/BackendErrorClassification.h"
#include "tachograph/data/TachographSharedTexts.h"
#include "tachograph/ui/TachoPageParts.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPointer>
#include <QProgressBar>
#include <QVBoxLayout>

namespace quorvane {

namespace workerDriverHoursTexts {
constexpr TextPair noTimeline{"No linked tachograph timeline. Open Tacho to link or sync data.",
    "Няма свързана времева линия от тахографа. Отворете „Тахограф“, за да свържете или синхронизирате данните."};
constexpr TextPair title{"Driver hours", "Часове на шофьора"};
constexpr TextPair driveToday{"Drive today", "Шофиране днес"};
constexpr TextPair sourceTitle{"Source", "Източник"};
constexpr TextPair untilBreak{"Until break", "До почивката"};
constexpr TextPair incomplete{"Recent tachograph coverage is incomplete.", "Последното покритие от тахографа е непълно."};
constexpr TextPair findings{"%1 compliance finding(s) need review.", "%1 нарушение/я за съответствие изискват преглед."};
} // namespace workerDriverHoursTexts

namespace {
// Empties a layout but keeps the layout object for reuse. Nested layouts are emptied before they
// are deleted, because their widgets belong to the parent widget and would stay on the card if
// only the layout went. For spacers and nested layouts widget() is null, and deleting null does
// nothing.
void clearLayout(QLayout* layout)
{
    while (QLayoutItem* item = layout->takeAt(0)) {
        if (QLayout* inner = item->layout())
            clearLayout(inner);
        delete item->widget();
        delete item;
    }
}
} // namespace

WorkerDriverHoursCard::WorkerDriverHoursCard(PageContext context, QString workerId, QWidget* parent)
    : QFrame(parent), m_context(std::move(context)), m_workerId(std::move(workerId))
{
    setObjectName(QStringLiteral("workerDriverHoursCard"));
    setFrameShape(QFrame::StyledPanel);
    setCursor(Qt::PointingHandCursor);
    m_layout = new QVBoxLayout(this);
    m_layout->addWidget(tachoLoadingBar(this));
    // reload() dereferences the account without a test, so it may be started only when there is
    // one.
    if (m_context.account)
        startOwnedTask(this, QStringLiteral("workerDriverHours"), [this] { return reload(); });
}

WorkerDriverHoursCard::~WorkerDriverHoursCard() = default;

// Acts on release, and only if the pointer is still inside the card, so a press can be called off
// by dragging away before letting go.
void WorkerDriverHoursCard::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && m_context.navigate)
        m_context.navigate(QStringLiteral("/tacho"), true);
    QFrame::mouseReleaseEvent(event);
}

// Needs a non-null account. Whatever the outcome of the read, a card that still exists leaves the
// loading bar: with no matching entry, or after a failed read, m_hours is empty and render() shows
// the no-timeline row.
QCoro::Task<void> WorkerDriverHoursCard::reload()
{
    QPointer<WorkerDriverHoursCard> self(this);
    const Instant now = m_context.account->clock().now();
    std::optional<TachoDriverHours> mine;
    try {
        const QList<TachoDriverHours> hours = co_await m_context.account->read(tachoRepositoryProvider).fetchDriverHours(now);
        // m_workerId belongs to the card, which may have been destroyed during the await, so the
        // search runs only while `self` is alive. If several entries carry this worker's id, the
        // first one is kept.
        if (self)
            for (const TachoDriverHours& h : hours)
                if (!mine && h.workerId == m_workerId)
                    mine = h;
    } catch (...) {
        // A read cut short by the end of the card or of its account failed nothing anyone sees.
        if (self && !isAbortedRequestError(std::current_exception()))
            qWarning().noquote() << "The worker's driver hours could not be loaded:" << failureText(std::current_exception());
    }
    if (!self)
        co_return;
    m_hours = mine;
    // Must be set before later change events can redraw: an empty m_hours alone cannot tell "still
    // reading" from "nothing found".
    m_read = true;
    render();
}

void WorkerDriverHoursCard::changeEvent(QEvent* event)
{
    // The rows set their texts and colours once: they are made again in the new ones.
    if (m_read && (event->type() == QEvent::LanguageChange || event->type() == QEvent::PaletteChange))
        render();
    QFrame::changeEvent(event);
}

// Redraws everything from m_hours, with no new read. Without hours the card is a single row of
// icon, text and chevron; otherwise it gets a header, a rule, the value pairs and possibly a note.
void WorkerDriverHoursCard::render()
{
    using namespace workerDriverHoursTexts;
    clearLayout(m_layout);
    const std::optional<TachoDriverHours>& mine = m_hours;
    const AppStrings& s = AppStrings::of(this);
    const AppPalette& palette = AppPalette::of(this);
    auto iconLabel = [&](char16_t glyph) {
        QLabel* icon = plainTextLabel(QString(), this);
        icon->setPixmap(materialIconOf(glyph, palette.accent, 20).pixmap(20, 20));
        return icon;
    };
    auto* header = new QHBoxLayout;
    header->addWidget(iconLabel(materialIcon::timer));
    if (!mine) {
        QLabel* none = plainTextLabel(s(noTimeline), QStringLiteral("workerDriverHoursNone"), this);
        none->setWordWrap(true);
        header->addWidget(none, 1);
        header->addWidget(iconLabel(materialIcon::chevronRight));
        m_layout->addLayout(header);
        return;
    }
    QLabel* heading = plainTextLabel(s(title), QStringLiteral("workerDriverHoursTitle"), this);
    QFont bold = heading->font();
    bold.setBold(true);
    heading->setFont(bold);
    header->addWidget(heading, 1);
    header->addWidget(iconLabel(materialIcon::chevronRight));
    m_layout->addLayout(header);
    m_layout->addWidget(horizontalRule(this));
    auto* values = new QHBoxLayout;
    values->setSpacing(24);
    // A pair's caption and value keep the card's own spacing: a layout without one of its own
    // would take the 24 px meant between the pairs.
    const auto pairLayout = [this] {
        auto* pair = new QVBoxLayout;
        pair->setSpacing(m_layout->spacing());
        return pair;
    };
    // The minutes are paired with their captions here, so a further figure needs just one more
    // entry; the array order is the order on screen.
    const std::pair<TextPair, qint64> shown[] = {{driveToday, mine->dailyDrivingMinutes}, {untilBreak, mine->minutesUntilBreak},
        {tachographSharedTexts::weekLeft, mine->weeklyRemainingMinutes}};
    for (const auto& [label, minutes] : shown) {
        QVBoxLayout* pair = pairLayout();
        pair->addWidget(plainTextLabel(s(label), QStringLiteral("workerDriverHoursCaption"), this));
        QLabel* value = plainTextLabel(durationHmText(minutes, s.language()), QStringLiteral("workerDriverHoursValue"), this);
        value->setFont(bold);
        pair->addWidget(value);
        values->addLayout(pair);
    }
    QVBoxLayout* source = pairLayout();
    source->addWidget(plainTextLabel(s(sourceTitle), QStringLiteral("workerDriverHoursCaption"), this));
    QLabel* sourceValue = plainTextLabel(tachoSourceLabelText(mine->sourceLabel, s.language()), QStringLiteral("workerDriverHoursSource"), this);
    sourceValue->setFont(bold);
    source->addWidget(sourceValue);
    values->addLayout(source);
    // The stretch takes the spare width, so the pairs stay together on the left instead of
    // spreading over the card.
    values->addStretch(1);
    m_layout->addLayout(values);
    // There is room for one note, and findings win over missing coverage: with reviewCount 2 and
    // incomplete coverage the text is "2 compliance finding(s) need review.", and the coverage
    // text appears only when the count is below 1.
    if (!mine->hasCompleteCoverage || mine->reviewCount >= 1) {
        QLabel* note = plainTextLabel(mine->reviewCount >= 1 ? s(findings).arg(mine->reviewCount) : s(incomplete),
                                      QStringLiteral("workerDriverHoursNote"), this);
        note->setWordWrap(true);
        m_layout->addWidget(note);
    }
}

} // namespace quorvane
