/*
 * Builds a driver's tachograph card from a model and a set of options. The card stacks its
 * sections in one frame and places a TachoAllowancesPanel inside it, passing on the same options,
 * so flat and compact act on both. Both views keep their data and create their widgets in build(),
 * which rebuild() runs again. The card also rebuilds itself when its width crosses a limit that
 * changes the number of columns.
 */
#include "gps/ui/vehicle/GpsTachoViews.h"

#include "core/ui/Dividers.h"
#include "core/ui/MaterialIcons.h"
#include "core/ui/ThemeAccess.h"

#include <QFile>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QResizeEvent>
#include <QVBoxLayout>

#include <cmath>

namespace quorvane {

using namespace Qt::Literals::StringLiterals;
using namespace gpsTiles;

namespace {


// A ring filled to score / 100 with the whole score in its centre.
class BehaviorRing : public QWidget {
public:
    // The score is kept as given; only the painting limits it, so the ring and the number can
    // differ for a score outside 0 to 100.
    BehaviorRing(double score, bool flat, QWidget* parent) : QWidget(parent), m_score(score), m_flat(flat)
    {
        const int side = flat ? 48 : 58;
        setFixedSize(side, side);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        const AppTheme& theme = themeOf(this);
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const int stroke = m_flat ? 4 : 5;
        // The pen is centred on the outline, so half of it falls outside this rectangle. At 58 px
        // with a stroke of 5 the ring is 48 px wide, its paint reaches 2.5 px further on each
        // side, and 2.5 px stay free. Without the inset the widget's edge would cut the ring.
        const QRectF ring = QRectF(rect()).adjusted(stroke, stroke, -stroke, -stroke);
        // The faint full circle goes first, so that the arc covers it and the rest stays visible
        // as the track.
        p.setPen(QPen(withAlpha(theme.scheme.primary, 0.15), stroke));
        p.drawEllipse(ring);
        QPen pen(theme.scheme.primary, stroke);
        pen.setCapStyle(Qt::RoundCap);
        p.setPen(pen);
        // The clamp keeps the arc within one turn: 120 fills the ring once and a negative score
        // leaves it empty.
        const double fraction = std::clamp(m_score / 100.0, 0.0, 1.0);
        // QPainter counts in sixteenths of a degree, counterclockwise from three o'clock. 90 * 16
        // starts at the top and the minus sign runs clockwise: a score of 75 gives -4320, which is
        // 270 degrees, and ends at nine o'clock.
        p.drawArc(ring, 90 * 16, -static_cast<int>(fraction * 360 * 16));
        QFont font = p.font();
        font.setPixelSize(m_flat ? 14 : 16);
        font.setWeight(QFont::Black);
        p.setFont(font);
        p.setPen(theme.scheme.onSurface);
        // The number is rounded down, so 79.9 reads 79 and a score just under 100 never reads 100.
        p.drawText(rect(), Qt::AlignCenter, QString::number(static_cast<int>(std::floor(m_score))));
    }

private:
    double m_score;
    bool m_flat;
};

// Joins the parts as "label: value context", and leaves out the last space when there is no
// context.
QString allowanceTooltip(const TachoAllowanceRow& row)
{
    return row.label + u": "_s + row.value + (row.context ? u' ' + *row.context : QString());
}

// The activity chips, one or two a row.
QWidget* activityChips(const QList<TachoActivityEntry>& entries, const TachoCardOptions& options, bool twoPerRow,
    Language language, const AppTheme& th, QWidget* parent)
{
    const bool flat = options.flat;
    auto* chips = new QWidget(parent);
    chips->setObjectName(u"gpsTachoActivityChips"_s);
    auto* grid = new QGridLayout(chips);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(flat ? 4 : 8);
    // Also the divisor that places the chips below: with two a row, three entries land at (0,0),
    // (0,1) and (1,0).
    const int perRow = twoPerRow ? 2 : 1;
    for (int i = 0; i < entries.size(); ++i) {
        const TachoActivityEntry& entry = entries.at(i);
        auto* chip = new QFrame(chips);
        // The key makes the name differ from chip to chip, and the style sheet below selects by
        // that name, so the fill does not spread to the labels inside.
        chip->setObjectName(u"gps-tacho-activity-"_s + entry.key);
        if (!options.compact)
            chip->setStyleSheet(u"QFrame#%1 { background: %2; border-radius: 6px; }"_s.arg(chip->objectName(),
                cssColor(withAlpha(th.scheme.primary, 0.07))));
        chip->setMinimumHeight(options.compact ? 34 : (flat ? 42 : 52));
        auto* chipRow = new QHBoxLayout(chip);
        chipRow->setContentsMargins(8, 4, 8, 4);
        chipRow->setSpacing(8);
        // No tachograph artwork ships with the application: the category's icon stands in.
        chipRow->addWidget(icon(entry.fallbackGlyph, options.compact ? 18 : (flat ? 20 : 24), th.scheme.primary, chip));
        auto* texts = new QVBoxLayout();
        texts->setSpacing(0);
        QLabel* title = text(tachoActivityTitle(language, entry.category), chip, u"gpsTachoActivityTitle"_s);
        styleText(title, 12, QFont::Normal, muted(th));
        QLabel* value = text(entry.value, chip, u"gpsTachoActivityValue"_s);
        styleText(value, 14, QFont::Bold);
        // Compact chips set no line limit here, so their texts keep whatever text() gives them.
        if (!options.compact) {
            limitLines(title, 2);
            limitLines(value, 2);
        }
        texts->addWidget(title);
        texts->addWidget(value);
        chipRow->addLayout(texts, 1);
        grid->addWidget(chip, i / perRow, i % perRow);
    }
    // Equal stretch shares the width evenly, as far as the chips' least widths allow, however long
    // the texts are.
    for (int c = 0; c < perRow; ++c)
        grid->setColumnStretch(c, 1);
    return chips;
}

} // namespace

TachoAllowancesPanel::TachoAllowancesPanel(std::optional<GpsDriverRemainingTimes> allowances, TachoCardOptions options, QWidget* parent)
    : GpsRebuildingView(parent), m_allowances(std::move(allowances)), m_options(options)
{
    setObjectName(u"gps-tacho-allowance-box"_s);
    // The first build is started here and not in the base constructor, where a virtual call would
    // not yet reach this class's build().
    rebuild();
}

// Makes one of two forms from the same rows: compact gives a table of cells with the context on
// its own line, otherwise a filled box with one line a row.
void TachoAllowancesPanel::build()
{
    const Language language = strings().language();
    const AppTheme& th = theme();
    const QList<TachoAllowanceRow> rows =
        tachoAllowanceRows(language, m_allowances, m_options.drivingMinutes, m_options.workPeriodStart, m_options.showWorkToday);
    if (m_options.compact) {
        auto* table = new QWidget(this);
        table->setObjectName(u"gps-tacho-allowance-compact-table"_s);
        auto* grid = new QGridLayout(table);
        grid->setContentsMargins(0, 0, 0, 0);
        grid->setHorizontalSpacing(12);
        grid->setVerticalSpacing(8);
        // Only the table reorders the rows, since two columns put neighbours side by side; the
        // list form keeps the order it was given.
        const QList<TachoAllowanceRow> ordered = orderAllowanceRowsByGroup(rows);
        for (int i = 0; i < ordered.size(); ++i) {
            const TachoAllowanceRow& row = ordered.at(i);
            auto* cell = new QWidget(table);
            cell->setObjectName(u"gps-tacho-allowance-"_s + row.key);
            cell->setToolTip(allowanceTooltip(row));
            auto* cellColumn = new QVBoxLayout(cell);
            cellColumn->setContentsMargins(0, 0, 0, 0);
            cellColumn->setSpacing(2);
            QLabel* label = text(row.label, cell, cell->objectName() + u"-label"_s);
            styleText(label, 14, QFont::DemiBold, muted(th));
            cellColumn->addWidget(label);
            QLabel* value = text(row.value, cell, cell->objectName() + u"-value"_s);
            styleText(value, 14, QFont::Bold);
            cellColumn->addWidget(value);
            if (row.context) {
                QLabel* context = text(*row.context, cell, cell->objectName() + u"-context"_s);
                styleText(context, 12, QFont::Medium, muted(th));
                cellColumn->addSpacing(-1);
                cellColumn->addWidget(context);
            }
            // An even index on the last row means an odd number of cells. Of five, the last has
            // index 4, sits at row 2, column 0 and spans both columns; of six, the last has index
            // 5 and spans one.
            const bool lastAlone = i == ordered.size() - 1 && i % 2 == 0;
            grid->addWidget(cell, i / 2, i % 2, 1, lastAlone ? 2 : 1);
        }
        grid->setColumnStretch(0, 1);
        grid->setColumnStretch(1, 1);
        column()->addWidget(table);
        // The table is the whole compact form; going on would add the list below it.
        return;
    }
    auto* box = new QFrame(this);
    box->setObjectName(u"gpsTachoAllowanceList"_s);
    box->setStyleSheet(u"QFrame#gpsTachoAllowanceList { background: %1; border-radius: 6px; }"_s.arg(cssColor(withAlpha(th.scheme.primary, 0.05))));
    auto* lines = new QVBoxLayout(box);
    lines->setContentsMargins(m_options.flat ? 8 : 12, m_options.flat ? 4 : 8, m_options.flat ? 8 : 12, m_options.flat ? 4 : 8);
    lines->setSpacing(2);
    const int size = m_options.flat ? 12 : 15;
    for (const TachoAllowanceRow& row : rows) {
        auto* line = new QWidget(box);
        line->setObjectName(u"gps-tacho-allowance-"_s + row.key);
        auto* layout = new QHBoxLayout(line);
        layout->setContentsMargins(0, 0, 0, 0);
        QLabel* label = text(row.label, line, line->objectName() + u"-label"_s);
        styleText(label, size, QFont::Bold, muted(th));
        label->setToolTip(row.label);
        layout->addWidget(label, 1);
        // In the list the context shares the value's line, so both text and tooltip use the joined
        // string.
        const QString shown = row.value + (row.context ? u' ' + *row.context : QString());
        QLabel* value = text(shown, line, line->objectName() + u"-value"_s);
        value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        styleText(value, size, QFont::ExtraBold);
        // The tooltip holds the full text, which the two-line limit below may cut on screen.
        value->setToolTip(shown);
        if (!m_options.flat) {
            limitLines(label, 2);
            limitLines(value, 2);
        }
        layout->addWidget(value, 1);
        lines->addWidget(line);
    }
    column()->addWidget(box);
}

TachoDriverCard::TachoDriverCard(TachoDriverCardModel model, TachoCardOptions options, QWidget* parent)
    : GpsRebuildingView(parent), m_model(std::move(model)), m_options(options)
{
    setObjectName(u"gpsTachoDriverCard"_s);
    rebuild();
}

// Derives the two column flags from the new width and rebuilds only when one of them changes, so
// dragging a window edge does not recreate the widgets at each step.
void TachoDriverCard::resizeEvent(QResizeEvent* event)
{
    GpsRebuildingView::resizeEvent(event);
    // 24 is the frame's left and right margin of 12 each, which the flat form lacks. A framed card
    // thus goes to two chips a row at 254 px and to four gauges at 544 px; a flat one does so at
    // 230 and 520.
    const int width = event->size().width() - (m_options.flat ? 0 : 24);
    const bool twoPerRow = width >= 230;
    const bool fourGauges = width >= 520;
    if (twoPerRow != m_twoPerRow || fourGauges != m_fourGauges) {
        // The flags are stored before rebuild() because build() reads them. The first build, in
        // the constructor, has no width to go by and uses their initial values: two chips a row
        // and two gauge columns.
        m_twoPerRow = twoPerRow;
        m_fourGauges = fourGauges;
        rebuild();
    }
}

// Adds the sections from top to bottom: name, activity chips, allowances, work-time note,
// behaviour scores or the note in their place, and the note on old data. A section without data
// adds no widget, so the order of these blocks is the order on screen.
void TachoDriverCard::build()
{
    const Language language = strings().language();
    const AppTheme& th = theme();
    const bool flat = m_options.flat;
    auto* frame = new QFrame(this);
    frame->setObjectName(u"gpsTachoDriverCardFrame"_s);
    // The selector names this frame alone; a plain QFrame rule would also draw the border around
    // the labels and frames inside it.
    if (!flat)
        frame->setStyleSheet(u"QFrame#gpsTachoDriverCardFrame { background: %1; border: 1px solid %2; border-radius: 6px; }"_s.arg(
            cssColor(withAlpha(th.scheme.primary, 0.04)), cssColor(withAlpha(th.scheme.primary, 0.18))));
    auto* body = new QVBoxLayout(frame);
    body->setContentsMargins(flat ? 0 : 12, flat ? 0 : 12, flat ? 0 : 12, flat ? 0 : 12);
    body->setSpacing(flat ? 4 : 8);
    column()->addWidget(frame);

    if (m_options.showDriverName && m_model.driverName) {
        auto* header = new QWidget(frame);
        header->setObjectName(u"gpsTachoDriverName"_s);
        auto* row = new QHBoxLayout(header);
        row->setContentsMargins(0, 0, 0, flat ? 0 : 4);
        row->addWidget(icon(materialIcon::permIdentity, 18, th.scheme.primary, header));
        QLabel* name = text(*m_model.driverName, header, u"gpsTachoDriverNameText"_s);
        styleText(name, 14, QFont::Bold);
        limitLines(name, 2);
        row->addWidget(name, 1);
        body->addWidget(header);
    }

    // These are the entries to show, picked with the driving minutes at hand; the work-time note
    // further down looks at the model's own activities instead.
    const QList<TachoActivityEntry> entries = m_model.shownActivities(m_options.drivingMinutes);
    if (!entries.isEmpty()) {
        body->addWidget(activityChips(entries, m_options, m_twoPerRow, language, th, frame));
    }

    // Known driving minutes are enough for a panel even without allowances, provided the work of
    // today is wanted. With allowances the panel comes in either case.
    if (m_model.allowances || (m_options.showWorkToday && m_options.drivingMinutes)) {
        // Compact chips and cells have no fill of their own, so a line marks where the allowances
        // begin.
        if (m_options.compact)
            body->addWidget(hairline(frame, withAlpha(th.scheme.outlineVariant, 0.7)));
        body->addWidget(new TachoAllowancesPanel(m_model.allowances, m_options, frame));
    }

    // Adds one note line to the body at the point where it is called. When the status has no text
    // nothing is added, so callers need not check for that. The behavior flag picks both the
    // wording and the object name.
    const auto note = [&](GpsTelemetryFeatureStatus status, bool behavior) {
        const std::optional<QString> noteText = gpsFeatureStatusNote(language, status, behavior);
        if (!noteText)
            return;
        auto* line = new QFrame(frame);
        line->setObjectName(behavior ? u"gpsBehaviorStatusNote"_s : u"gpsWorkTimeStatusNote"_s);
        line->setStyleSheet(u"QFrame#%1 { background: %2; border-radius: 6px; }"_s.arg(line->objectName(),
            cssColor(withAlpha(th.scheme.primary, 0.06))));
        auto* row = new QHBoxLayout(line);
        row->setContentsMargins(8, 6, 8, 6);
        row->addWidget(icon(status == GpsTelemetryFeatureStatus::notEntitled ? materialIcon::lock : materialIcon::info, 16, muted(th), line));
        QLabel* label = text(*noteText, line, u"gpsFeatureStatusNoteText"_s);
        styleText(label, 12, QFont::Medium, muted(th));
        row->addWidget(label, 1);
        body->addWidget(line);
    };
    // The note is for a driver with no work-time data at all: one activity or one allowance value
    // is enough to drop it. Allowances that exist but hold no value do not count, so an allowances
    // panel and this note can appear together.
    if (m_model.workTimeStatus != GpsTelemetryFeatureStatus::available && m_model.activities.isEmpty()
        && !allowancesHaveValue(m_model.allowances))
        note(m_model.workTimeStatus, false);

    // Scores at hand win over the status: they are shown even when the status is not available,
    // and the note is used only without them.
    if (m_model.behaviorScores) {
        const GpsDriverScore& scores = *m_model.behaviorScores;
        auto* card = new QFrame(frame);
        card->setObjectName(u"gpsDriverBehaviorCard"_s);
        card->setStyleSheet(u"QFrame#gpsDriverBehaviorCard { background: %1; border-radius: 6px; }"_s.arg(cssColor(withAlpha(th.scheme.primary, 0.05))));
        auto* cardColumnLayout = new QVBoxLayout(card);
        const int margin = flat ? 8 : 12;
        cardColumnLayout->setContentsMargins(margin, margin, margin, margin);
        // The row has no parent until addLayout() below; its widgets are given the card as parent,
        // so their ownership does not depend on it.
        auto* titleRow = new QHBoxLayout();
        titleRow->addWidget(icon(materialIcon::directionsCar, 18, th.scheme.primary, card));
        QLabel* title = text(t({"Driver behavior", "Поведение на шофьора"}), card, u"gpsDriverBehaviorTitle"_s);
        styleText(title, 14, QFont::Black);
        titleRow->addWidget(title, 1);
        if (scores.rank) {
            QLabel* rank = text(t({"Rank #", "Позиция №"}) + QString::number(*scores.rank), card, u"gpsDriverBehaviorRank"_s);
            styleText(rank, 12, QFont::Bold, muted(th));
            titleRow->addWidget(rank);
        }
        cardColumnLayout->addLayout(titleRow);
        auto* gauges = new QGridLayout();
        gauges->setSpacing(flat ? 8 : 12);
        // The order here is the reading order of the gauges. The texts stay in both languages
        // until t() picks one below.
        const std::pair<TextPair, double> values[4] = {{{"Overall", "Общ резултат"}, scores.overall},
            {{"Driving", "Шофиране"}, scores.drive}, {{"Eco", "Еко"}, scores.eco}, {{"Wear", "Износване"}, scores.wearAndTear}};
        // Two columns put the third gauge at row 1, column 0, making a square of four; four
        // columns keep all of them in row 0.
        const int columns = m_fourGauges ? 4 : 2;
        for (int i = 0; i < 4; ++i) {
            auto* gauge = new QWidget(card);
            gauge->setObjectName(u"gpsDriverBehaviorGauge"_s);
            auto* gaugeColumn = new QVBoxLayout(gauge);
            gaugeColumn->setContentsMargins(0, 0, 0, 0);
            gaugeColumn->addWidget(new BehaviorRing(values[i].second, flat, gauge), 0, Qt::AlignHCenter);
            QLabel* label = text(t(values[i].first), gauge, u"gpsDriverBehaviorGaugeLabel"_s);
            label->setAlignment(Qt::AlignHCenter);
            styleText(label, 12, QFont::Medium);
            limitLines(label, 2);
            gaugeColumn->addWidget(label);
            gauges->addWidget(gauge, i / columns, i % columns);
        }
        cardColumnLayout->addLayout(gauges);
        body->addWidget(card);
    } else if (m_model.behaviorStatus != GpsTelemetryFeatureStatus::available) {
        note(m_model.behaviorStatus, true);
    }

    // Either flag is enough, and both together still give a single line, as the text does not say
    // which data is old.
    if (m_model.workTimeStale || m_model.behaviorStale) {
        auto* stale = new QWidget(frame);
        stale->setObjectName(u"gpsStaleProviderDataNote"_s);
        auto* row = new QHBoxLayout(stale);
        row->setContentsMargins(0, 0, 0, 0);
        row->addWidget(icon(materialIcon::history, 14, muted(th), stale));
        QLabel* label = text(t({"Showing the last successful Eurowag data.", "Показват се последните успешно заредени данни от Eurowag."}),
            stale, u"gpsStaleProviderDataNoteText"_s);
        styleText(label, 12, QFont::Normal, muted(th));
        row->addWidget(label, 1);
        body->addWidget(stale);
    }
}

} // namespace quorvane
