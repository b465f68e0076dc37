/*
 * Shows a loaded import as a body of widgets that is thrown away and built again whenever the
 * controller's state, the language, the palette or the width class changes. All of it runs through
 * refresh(): it derives the values, lets the selected day follow a changed range, sets the link
 * panel aside, drops the old body, builds a wide or a narrow one and puts the scroll positions
 * back. The day selector and the range chip change nothing here themselves: they write to the
 * controller, whose stateChanged signal leads back to refresh(). The link panel is the one widget
 * carried over between builds.
 */
#include "tachograph/ui/TachoImportDetailView.h"

#include "core/models/DateTimeRange.h"
#include "core/runtime/Clock.h"
#include "core/runtime/TextPair.h"
#include "core/shell/AppPalette.h"
#include "core/shell/AppStrings.h"
#include "core/ui/DateRangeControls.h"
#include "core/ui/TextLabels.h"
#include "core/ui/ThemeAccess.h"
#include "core/shell/CountText.h"
#include "core/util/DateRangePresets.h"
#include "tachograph/data/TachoRangeFiles.h"
#include "tachograph/import/TachoImportDetail.h"
#include "tachograph/ui/TachoDayTimeline.h"
#include "tachograph/ui/TachoDayView.h"
#include "tachograph/ui/TachoSummaryPanels.h"

#include <QEvent>
#include <QHash>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QResizeEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <memory>

namespace quorvane {

namespace tachoDetailViewTexts {
constexpr TextPair pickDay{"Pick day", "Избери ден"};
// The leading space belongs to the text: the pair goes to countText together with the number of
// days, with no %1 to place it.
constexpr TextPair dayInRange{" day in range", " ден в диапазона"};
constexpr TextPair daysInRange{" days in range", " дни в диапазона"};
constexpr TextPair timeline{"24-Hour Activity Timeline", "24-часова времева линия на активността"};
constexpr TextPair timelineSubtitle{"Visual breakdown of daily activities", "Визуално представяне на дневните активности"};
constexpr TextPair recordsTitle{"Activity Records", "Записи на активността"};
// A placeholder and not a joined number, since the count stands first in English and last in
// Bulgarian.
constexpr TextPair recordsSubtitle{"%1 activities recorded", "Записани активности: %1"};
} // namespace tachoDetailViewTexts

namespace {

// The colour is read from the parent's palette once, at build time, so a palette change reaches
// the heading only through a new build.
QWidget* sectionHeading(const QString& title, const QString& subtitle, QWidget* parent)
{
    auto* box = new QWidget(parent);
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    QLabel* head = plainTextLabel(title, QStringLiteral("tachoSectionTitle"), box);
    QFont font = head->font();
    font.setWeight(QFont::DemiBold);
    head->setFont(font);
    column->addWidget(head);
    QLabel* sub = plainTextLabel(subtitle, QStringLiteral("tachoSectionSubtitle"), box);
    sub->setStyleSheet(QStringLiteral("color: %1;").arg(cssColor(AppPalette::of(parent).neutral500)));
    column->addWidget(sub);
    return box;
}

// The frame's layout is a QVBoxLayout and has to stay one: buildNarrow casts it back to that type
// to add its rows.
QFrame* card(const QString& name, int padding, QWidget* parent)
{
    auto* frame = new QFrame(parent);
    outlineFrame(frame, name, AppPalette::of(parent).neutral200, 10);
    auto* column = new QVBoxLayout(frame);
    column->setContentsMargins(padding, padding, padding, padding);
    return frame;
}

// A scroll area with its content widget, made inside `parent` so that the content reads the
// language and theme of the page while it is built.
std::pair<QScrollArea*, QWidget*> scrolling(QWidget* parent)
{
    auto* area = new QScrollArea(parent);
    area->setFrameShape(QFrame::NoFrame);
    // The content follows the viewport's width. With the horizontal bar switched off, there would
    // be no other way to reach content that stayed wider.
    area->setWidgetResizable(true);
    area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* content = new QWidget(area->viewport());
    area->setWidget(content);
    return {area, content};
}

// The scroll areas of a body, the body itself when it is one.
QList<QScrollArea*> scrollAreasOf(QWidget* body)
{
    QList<QScrollArea*> areas = body->findChildren<QScrollArea*>();
    // findChildren looks at descendants only, so a body that is itself the scroll area, as
    // buildNarrow returns it, has to be added by hand.
    if (auto* area = qobject_cast<QScrollArea*>(body))
        areas.prepend(area);
    return areas;
}

// How far down the user had scrolled each named scroll area of a body about to be built again.
QHash<QString, int> scrolledDown(QWidget* body)
{
    QHash<QString, int> at;
    // An area at the top needs no entry, because a new one starts there. The right area of the
    // wide layout gets no name in buildWide, so there it is the left panel whose place is kept.
    for (const QScrollArea* area : scrollAreasOf(body))
        if (!area->objectName().isEmpty() && area->verticalScrollBar()->value() > 0)
            at.insert(area->objectName(), area->verticalScrollBar()->value());
    return at;
}

// Brings each named scroll area of the new body back to where its namesake stood. The new body
// is laid out on the loop's next turns: the position comes back as the area grows to it, unless
// the user scrolls first.
void scrollBack(QWidget* body, const QHash<QString, int>& at)
{
    for (QScrollArea* area : scrollAreasOf(body)) {
        const auto kept = at.constFind(area->objectName());
        if (kept == at.constEnd())
            continue;
        QScrollBar* bar = area->verticalScrollBar();
        // Each of the two handlers ends both connections, its own included, and a connection is
        // known only after connect() returns. The shared handles let the lambdas hold it before it
        // is filled in.
        auto grown = std::make_shared<QMetaObject::Connection>();
        auto moved = std::make_shared<QMetaObject::Connection>();
        const int value = *kept;
        *grown = QObject::connect(bar, &QScrollBar::rangeChanged, bar, [bar, value, grown, moved](int, int maximum) {
            // With 600 kept, a first range of 0 to 250 moves the bar to 250 and keeps listening;
            // when the maximum then grows to 800, the bar goes to 600 and both connections end.
            bar->setValue(std::min(value, maximum));
            if (maximum >= value) {
                QObject::disconnect(*grown);
                QObject::disconnect(*moved);
            }
        });
        *moved = QObject::connect(bar, &QScrollBar::actionTriggered, bar, [grown, moved] {
            // actionTriggered comes from the user's scrolling and not from setValue(), so the
            // handler above does not cancel itself.
            QObject::disconnect(*grown);
            QObject::disconnect(*moved);
        });
    }
}

} // namespace

TachoImportDetailView::TachoImportDetailView(TachoImportDetailController& controller, const Clock& clock, std::function<void()> backToImports,
                                             QWidget* parent)
    : QWidget(parent), m_controller(controller), m_clock(clock), m_back(std::move(backToImports)), m_relay(std::make_unique<QObject>())
{
    // The layout has to exist before the first refresh(), which adds the body to it.
    setObjectName(QStringLiteral("tachoImportDetailView"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // The relay is the receiver, so the connection ends when the relay is destroyed with the
    // view's members, before the QWidget part goes; a late signal cannot reach a half-destroyed
    // view.
    connect(&m_controller.notifier(), &TachoImportSignals::stateChanged, m_relay.get(), [this] { refresh(); });
    refresh();
}

TachoImportDetailView::~TachoImportDetailView() = default;

// Takes effect at once through refresh(). A panel that was already made stays in use, because
// linkPanel() asks for the existing widget before it runs the factory.
void TachoImportDetailView::setLinkPanel(LinkPanelFactory make)
{
    m_linkPanel = std::move(make);
    refresh();
}

// Returns the one panel, placed under the given parent. The factory gets identity and usages on
// the first call only; later calls just move the widget. If the panel has been deleted meanwhile,
// the QPointer is null and a new one is made.
QWidget* TachoImportDetailView::linkPanel(const TachoDriver& identity, const QList<TachoVehicleUsage>& usages, QWidget* parent)
{
    if (!m_linkPanel)
        return nullptr;
    if (m_linkPanelWidget) {
        m_linkPanelWidget->setParent(parent);
        // setParent() leaves a widget hidden, so it has to be shown again explicitly.
        m_linkPanelWidget->show();
    } else {
        m_linkPanelWidget = m_linkPanel(identity, usages, parent);
    }
    return m_linkPanelWidget;
}

// The limits belong to the larger form: 1200 is wide, 1199 and 768 are medium, 767 is narrow.
// Medium and narrow share buildNarrow and differ in its outer padding.
TachoImportDetailView::Form TachoImportDetailView::formForWidth(double width)
{
    if (width >= 1200)
        return Form::wide;
    return width >= 768 ? Form::medium : Form::narrow;
}

// Measures the whole window and not this view, so whatever stands beside the view does not change
// the form.
double TachoImportDetailView::windowWidth() const
{
    return window() ? window()->width() : width();
}

void TachoImportDetailView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // Builds again only when the width crosses a limit, not for each pixel of a drag. The empty
    // form has no variants by width and is left alone.
    if (m_form != Form::empty && formForWidth(windowWidth()) != m_form)
        refresh();
}

void TachoImportDetailView::changeEvent(QEvent* event)
{
    // Texts and colours are fixed while the widgets are built, so a new language or palette needs
    // a new body.
    if (event->type() == QEvent::LanguageChange || event->type() == QEvent::PaletteChange)
        refresh();
    QWidget::changeEvent(event);
}

// The order matters: the selection is settled first, the link panel is taken out before the old
// body is dropped, and the scroll positions are read while the old body and its form are still the
// current ones.
void TachoImportDetailView::refresh()
{
    const TachoDetailValues values = deriveTachoDetail(m_controller.state(), m_controller.pickedRange());
    if (values.dailyRecords.isEmpty()) {
        // Forgetting the range makes the next build with days count as a first one, which leaves
        // the selection as it is.
        m_listenedRange.reset();
    } else {
        // The selection follows a changed range only, never the range the view was first built with.
        if (m_listenedRange && *m_listenedRange != values.effectiveRange) {
            const std::optional<QDate> day = dayToSelectForRange(values.effectiveRange, values);
            // Stored before selectDate(), so that the refresh it sets off finds the range
            // unchanged and does not select again. That refresh builds the body, which is why this
            // one returns.
            m_listenedRange = values.effectiveRange;
            if (day) {
                m_controller.selectDate(*day);
                return;
            }
        }
        m_listenedRange = values.effectiveRange;
    }
    if (m_linkPanelWidget) {
        // Has to happen before the old body is deleted: as its child, the panel would be destroyed
        // with it, together with an action it may be running.
        m_linkPanelWidget->hide();
        m_linkPanelWidget->setParent(this);
    }
    // A day picked lower down (the strip of dates under the holder and the link) builds the body
    // again: the user stays where they were in it.
    QHash<QString, int> scrolled;
    if (m_content) {
        // m_form still holds the form of the old body here. Positions are kept only within the
        // same form, since the other layout has different areas and heights.
        if (m_form != Form::empty && formForWidth(windowWidth()) == m_form)
            scrolled = scrolledDown(m_content);
        m_content->hide();
        // Not deleted at once: this refresh may have been started by a signal of a widget inside
        // the old body, such as the day selector or the range chip.
        m_content->deleteLater();
    }
    const auto* loaded = std::get_if<TachoStateLoaded>(&m_controller.state());
    if (!loaded) {
        // The old body is already due for deletion, so the plain pointer must not keep pointing at
        // it.
        m_content = nullptr;
        m_form = Form::empty;
        return;
    }
    QWidget* body = nullptr;
    if (values.dailyRecords.isEmpty()) {
        m_form = Form::empty;
        QWidget* panel = linkPanel(loaded->file.driver, values.vehicleUsages, this);
        body = makeNoDailyRecordsView(loaded->file.driver, values.vehicleUsages, m_back, this, panel);
    } else {
        // Set before the body is built, because buildNarrow reads m_form for its padding.
        m_form = formForWidth(windowWidth());
        body = m_form == Form::wide ? buildWide(values, this) : buildNarrow(values, this);
    }
    // A damaged download says so above what it kept.
    if (QWidget* notice = makeTachoDamagedNotice(loaded->file, this)) {
        // The notice and the body were both made under the view and now move into a common column,
        // where the body takes all the height that the notice leaves.
        m_content = new QWidget(this);
        m_content->setObjectName(QStringLiteral("tachoDamagedDetail"));
        auto* column = new QVBoxLayout(m_content);
        column->setContentsMargins(16, 12, 16, 0);
        column->setSpacing(12);
        notice->setParent(m_content);
        body->setParent(m_content);
        column->addWidget(notice);
        column->addWidget(body, 1);
    } else {
        m_content = body;
    }
    layout()->addWidget(m_content);
    scrollBack(m_content, scrolled);
    // Shown on this turn instead of waiting for the layout. In a view that is not visible yet, the
    // body appears together with it.
    if (isVisible())
        m_content->show();
}

QWidget* TachoImportDetailView::rangeChip(const TachoDetailValues& values, QWidget* parent)
{
    // Without an effective range the chip still needs one to show, and gets a single fixed day.
    const TachoDayRange range = values.effectiveRange.value_or(TachoDayRange{QDate(2015, 1, 1), QDate(2015, 1, 1)});
    // The end is the last second of the last day: 86399 seconds after midnight is 23:59:59, so a
    // range of one day runs from 00:00:00 to 23:59:59.
    const DateTimeRange shown{.start = localMidnight(range.start), .end = localMidnight(range.end).addSecs(86399)};
    auto* chip = new DateRangePresetChip(shown, DateRangePreset::custom, m_clock, parent);
    chip->setObjectName(QStringLiteral("tachoDetailRangeChip"));
    connect(chip, &DateRangePresetChip::changed, this, [this](DateTimeRange picked, DateRangePreset) {
        // The picked times are turned into whole days first, as the controller's range counts
        // days.
        m_controller.setPickedRange(tachoWholeDays(picked.start, picked.end));
    });
    return chip;
}

// Needs a selected date, which it dereferences unchecked; both callers test for one first.
QWidget* TachoImportDetailView::daySelector(const TachoDetailValues& values, QWidget* parent)
{
    return new TachoDaySelector(*values.selectedDate, values.rangeRecords, m_clock, [this](QDate day) { m_controller.selectDate(day); }, parent);
}

// The part that both layouts share. buildWide asks for the summary panels here, while buildNarrow
// has placed them higher up and passes false.
QWidget* TachoImportDetailView::dayCards(const TachoDetailValues& values, int gap, bool withPanels, QWidget* parent)
{
    using namespace tachoDetailViewTexts;
    const AppStrings& s = AppStrings::of(this);
    // A selected day without a record gives an empty list: both cards are still built and the
    // subtitle counts 0 activities.
    const QList<TachoActivity> activities = values.selectedDayRecord ? values.selectedDayRecord->activities : QList<TachoActivity>();
    auto* box = new QWidget(parent);
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    if (withPanels) {
        column->addWidget(new SummaryPanels(values.selectedDayRecord, values.rangeTotals, values.effectiveRange, box));
        column->addSpacing(gap);
    }
    column->addWidget(sectionHeading(s(timeline), s(timelineSubtitle), box));
    column->addSpacing(12);
    QFrame* timelineCard = card(QStringLiteral("tachoTimelineCard"), 16, box);
    timelineCard->layout()->addWidget(makeTachoDayTimeline(activities, timelineCard));
    column->addWidget(timelineCard);
    column->addSpacing(gap);
    column->addWidget(sectionHeading(s(recordsTitle), s(recordsSubtitle).arg(activities.size()), box));
    column->addSpacing(12);
    QFrame* recordsCard = card(QStringLiteral("tachoRecordsCard"), 0, box);
    recordsCard->layout()->addWidget(new ActivityRecordsView(activities, recordsCard));
    column->addWidget(recordsCard);
    column->addSpacing(24);
    // Takes up spare height, so that the cards stay at the top instead of being spread out.
    column->addStretch(1);
    return box;
}

QWidget* TachoImportDetailView::buildNarrow(const TachoDetailValues& values, QWidget* parent)
{
    using namespace tachoDetailViewTexts;
    const AppStrings& s = AppStrings::of(this);
    // Dereferenced below without a check: refresh() calls the builders only in the loaded state.
    const auto* loaded = std::get_if<TachoStateLoaded>(&m_controller.state());
    auto [area, content] = scrolling(parent);
    area->setObjectName(QStringLiteral("tachoDetailNarrow"));
    auto* column = new QVBoxLayout(content);
    const int padding = m_form == Form::medium ? 24 : 16;
    column->setContentsMargins(padding, padding, padding, padding);
    column->setSpacing(0);
    column->addWidget(makeTachoIdentityCard(loaded->file.driver, values.vehicleUsages, content));
    column->addSpacing(16);
    if (QWidget* panel = linkPanel(loaded->file.driver, values.vehicleUsages, content)) {
        column->addWidget(panel);
        column->addSpacing(16);
    }
    column->addWidget(new SummaryPanels(values.selectedDayRecord, values.rangeTotals, values.effectiveRange, content));
    column->addSpacing(16);
    QFrame* rangeCard = card(QStringLiteral("tachoRangeCard"), 12, content);
    auto* rangeColumn = static_cast<QVBoxLayout*>(rangeCard->layout());
    rangeColumn->addWidget(rangeChip(values, rangeCard), 0, Qt::AlignLeft);
    if (values.selectedDate) {
        rangeColumn->addSpacing(8);
        auto* header = new QToolButton(rangeCard);
        header->setObjectName(QStringLiteral("tachoPickDaySection"));
        header->setCheckable(true);
        // Each build starts with the section open, in step with the arrow set below.
        header->setChecked(true);
        header->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        header->setArrowType(Qt::DownArrow);
        header->setText(s(pickDay) + QStringLiteral("  ·  ") + countText(values.rangeRecords.size(), dayInRange, daysInRange, s.language()));
        header->setAutoRaise(true);
        rangeColumn->addWidget(header, 0, Qt::AlignLeft);
        QWidget* selector = daySelector(values, rangeCard);
        rangeColumn->addWidget(selector);
        // The selector is the context object, so the connection ends with it.
        connect(header, &QToolButton::toggled, selector, [header, selector](bool open) {
            selector->setVisible(open);
            header->setArrowType(open ? Qt::DownArrow : Qt::RightArrow);
        });
    }
    column->addWidget(rangeCard);
    column->addSpacing(24);
    // The summary panels stand above the range card here.
    column->addWidget(dayCards(values, 24, false, content));
    return area;
}

// A fixed left panel and a right side that takes the remaining width, each scrolling on its own.
// As in buildNarrow, the state must be the loaded one.
QWidget* TachoImportDetailView::buildWide(const TachoDetailValues& values, QWidget* parent)
{
    const auto* loaded = std::get_if<TachoStateLoaded>(&m_controller.state());
    auto* row = new QWidget(parent);
    row->setObjectName(QStringLiteral("tachoDetailWide"));
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    auto [leftArea, left] = scrolling(row);
    auto* leftColumn = new QVBoxLayout(left);
    leftColumn->setContentsMargins(16, 16, 16, 16);
    leftColumn->setSpacing(0);
    leftColumn->addWidget(makeTachoIdentityCard(loaded->file.driver, values.vehicleUsages, left));
    if (QWidget* panel = linkPanel(loaded->file.driver, values.vehicleUsages, left)) {
        leftColumn->addSpacing(16);
        leftColumn->addWidget(panel);
    }
    leftColumn->addSpacing(24);
    // The range chip below stays even without a selected day, so that another range can be picked.
    if (values.selectedDate)
        leftColumn->addWidget(daySelector(values, left));
    leftColumn->addSpacing(16);
    leftColumn->addWidget(rangeChip(values, left), 0, Qt::AlignLeft);
    leftColumn->addStretch(1);
    leftArea->setObjectName(QStringLiteral("tachoDetailLeftPanel"));
    leftArea->setFixedWidth(320);
    layout->addWidget(leftArea);
    auto* line = new QFrame(row);
    line->setFrameShape(QFrame::VLine);
    line->setStyleSheet(QStringLiteral("color: %1;").arg(cssColor(AppPalette::of(this).neutral200)));
    layout->addWidget(line);

    auto [rightArea, right] = scrolling(row);
    auto* rightColumn = new QVBoxLayout(right);
    rightColumn->setContentsMargins(24, 24, 24, 24);
    rightColumn->addWidget(dayCards(values, 32, true, right));
    layout->addWidget(rightArea, 1);
    return row;
}

} // namespace quorvane
