/*
 * Turns one work order's distance variance into widgets: a static function picks the facts that
 * have something to show, and a helper draws them as chips, three totals in the panel and the GPS
 * facts in a dialog opened from it. The panel holds a fixed copy of its row and reacts to language
 * and palette changes only. The live wrapper listens to the work order's record and its GPS
 * distance, and on a change clears its upper layout and makes a new panel from the freshest
 * figures. A route comparison card, when there is one, sits outside that layout so that it
 * outlives the redraws.
 */
#include "work_orders/hub/ui/WorkOrderVarianceDetail.h"

#include "core/runtime/FutureProvider.h"
#include "core/runtime/TextPair.h"
#include "core/shell/AppStrings.h"
#include "core/shell/CommonTexts.h"
#include "core/ui/FlowLayout.h"
#include "core/ui/MaterialIcons.h"
#include "core/ui/ProgressIndicators.h"
#include "core/ui/ScreenState.h"
#include "core/ui/TextLabels.h"
#include "core/ui/ThemeAccess.h"
#include "core/util/NumberText.h"
#include "work_orders/api/WorkOrderProviders.h"
#include "work_orders/hub/TransportHubDataProviders.h"
#include "work_orders/hub/ui/DistanceVarianceExplorer.h"
#include "work_orders/hub/ui/DistanceVarianceExplorerParts.h"
#include "work_orders/hub/ui/PlannedVsActualDistanceCard.h"
#include "work_orders/lists/TripGpsActuals.h"
#include "work_orders/views/WorkOrderSharedTexts.h"

#include <QAction>
#include <QDialogButtonBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>
#include <cmath>

using namespace Qt::StringLiterals;

namespace quorvane {

namespace {

using distanceVarianceExplorerParts::clearLayout;
using distanceVarianceExplorerParts::makeBold;
using distanceVarianceExplorerParts::showChildren;

// The facts as chips, a wrapping row 4 px apart; each chip is named after the box and its place.
QWidget* factChips(const QList<VarianceFact>& facts, const QString& name, QWidget* parent)
{
    const AppTheme& theme = themeOf(parent);
    auto* box = new QWidget(parent);
    // The name is also the prefix of the chip names: "varianceGpsFacts" gives
    // "varianceGpsFactsChip0", "varianceGpsFactsChip1" and so on. An empty list gives an empty
    // box, not null.
    box->setObjectName(name);
    auto* flow = new FlowLayout(box, 4);
    flow->setContentsMargins(0, 0, 0, 0);
    for (qsizetype i = 0; i < facts.size(); ++i) {
        // The caption, two blanks and the value in bold.
        QLabel* chip = richTextLabel(RichText::fromHtml(u"%1&nbsp;&nbsp;<b>%2</b>"_s).arg(facts[i].caption).arg(facts[i].value), box);
        chip->setObjectName(u"%1Chip%2"_s.arg(name).arg(i));
        chip->setStyleSheet(u"border: 1px solid %1; border-radius: 6px; padding: 4px 8px;"_s.arg(cssColor(theme.scheme.outlineVariant)));
        flow->addWidget(chip);
    }
    return box;
}

// The GPS facts behind a work order's actual distance, built again in a new language.
class GpsDetailsDialog : public QDialog {
public:
    GpsDetailsDialog(TripDistanceVariance row, QWidget* parent) : QDialog(parent), m_row(std::move(row))
    {
        setObjectName(u"varianceGpsDetailsDialog"_s);
        // The dialog frees itself once closed, so a pointer to it must not be kept past that.
        setAttribute(Qt::WA_DeleteOnClose);
        // Room for a few chips a line in either language; more lines scroll.
        setMinimumSize(420, 220);
        m_column = new QVBoxLayout(this);
        // Needs m_column, which build() empties and fills again.
        build();
    }

protected:
    void changeEvent(QEvent* event) override
    {
        QDialog::changeEvent(event);
        if (event->type() == QEvent::LanguageChange)
            runOnceNextTurn(this, m_rebuildQueued, [this] { build(); });
    }

private:
    void build()
    {
        clearLayout(m_column);
        const AppStrings& strings = AppStrings::of(this);
        setWindowTitle(strings(workOrderSharedTexts::gpsDetails));
        // The same row is asked again on a rebuild; only the captions and formatted values follow
        // the language.
        const QList<VarianceFact> gpsFacts = WorkOrderVarianceDetail::facts(m_row, true, strings.language());
        // Without any fact the status says what is known.
        if (gpsFacts.isEmpty()) {
            m_column->addWidget(plainTextLabel(varianceStatusText(m_row.status, strings.language()), u"varianceGpsDetailsStatus"_s, this));
        } else {
            auto* scroll = new QScrollArea(this);
            scroll->setObjectName(u"varianceGpsDetailsFacts"_s);
            // The box takes the viewport's width, so the chips wrap to it; without this the
            // missing horizontal scroll bar could leave chips out of reach.
            scroll->setWidgetResizable(true);
            scroll->setFrameShape(QFrame::NoFrame);
            scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
            scroll->setWidget(factChips(gpsFacts, u"varianceGpsFacts"_s, scroll));
            // The stretch gives spare height to the facts and keeps the button row at the bottom.
            m_column->addWidget(scroll, 1);
        }
        auto* buttons = new QDialogButtonBox(this);
        // The reject role makes the box emit rejected(), which the connection below turns into
        // closing the dialog.
        QPushButton* closeButton = buttons->addButton(strings(commonTexts::close), QDialogButtonBox::RejectRole);
        closeButton->setObjectName(u"varianceGpsDetailsClose"_s);
        connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
        m_column->addWidget(buttons);
        // Widgets made after the dialog became visible start hidden, which is the case on a
        // rebuild for a new language.
        showChildren(this);
    }

    // The dialog's own copy: it keeps showing the facts it was opened with.
    TripDistanceVariance m_row;
    QVBoxLayout* m_column = nullptr;
    bool m_rebuildQueued = false;
};

} // namespace

// Empty callbacks are allowed and leave out their button: no onBack means no back arrow, no onOpen
// means no open button and a null m_open. The tooltips, totals and route colour are not set while
// building but by retranslate() and recolour() at the end, the same two that later changes use.
WorkOrderVarianceDetail::WorkOrderVarianceDetail(TripDistanceVariance row, OpenVarianceWorkOrder onOpen,
    std::function<void()> onBack, QWidget* parent)
    : QWidget(parent), m_row(std::move(row))
{
    setObjectName(u"variance-detail-"_s + m_row.trip.id);
    const QColor ink = themeOf(parent ? parent : this).scheme.onSurface;
    auto* column = new QVBoxLayout(this);
    m_column = column;
    column->setContentsMargins(12, 12, 12, 12);
    column->setSpacing(8);
    auto* header = new QHBoxLayout;
    if (onBack) {
        QToolButton* back = iconToolButton(u"varianceDetailBack"_s, materialIcon::arrowBack, ink, QString(), this);
        connect(back, &QToolButton::clicked, this, [onBack] { onBack(); });
        header->addWidget(back);
        header->addSpacing(4);
    }
    auto* titles = new QVBoxLayout;
    QLabel* number = plainTextLabel(m_row.trip.tripNumber, u"varianceDetailNumber"_s, this);
    makeBold(number);
    titles->addWidget(number);
    QLabel* route = plainTextLabel(m_row.routeLabel, u"varianceDetailRoute"_s, this);
    route->setWordWrap(true);
    titles->addWidget(route);
    header->addLayout(titles, 1);
    m_info = iconToolButton(u"varianceDetailGps"_s, materialIcon::info, ink, QString(), this);
    connect(m_info, &QToolButton::clicked, this, [this] { openGpsDetails(); });
    header->addWidget(m_info);
    if (onOpen) {
        m_open = iconToolButton(u"varianceDetailOpen"_s, materialIcon::openInNew, ink, QString(), this);
        connect(m_open, &QToolButton::clicked, this, [this, onOpen] { onOpen(m_row); });
        header->addWidget(m_open);
    }
    column->addLayout(header);
    // The stretch takes the spare height below the content. It is item 1 until retranslate() puts
    // the totals before it.
    column->addStretch(1);
    retranslate();
    recolour();
}

void WorkOrderVarianceDetail::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    // Change events can arrive while the constructor is still running. m_info is made after the
    // back button and the route label, so once it is set recolour() can find them.
    if (m_info && event->type() == QEvent::LanguageChange)
        retranslate();
    // The detail is made in the theme of its moment; a switch of theme reaches it as a palette change.
    if (m_info && event->type() == QEvent::PaletteChange)
        recolour();
}

void WorkOrderVarianceDetail::recolour()
{
    const AppTheme& theme = themeOf(this);
    // No field is kept for the back button, so it is found by name, and it may be absent. The
    // route label always exists, hence no check on it below.
    if (auto* back = findChild<QToolButton*>(u"varianceDetailBack"_s, Qt::FindDirectChildrenOnly))
        back->setIcon(materialIconOf(materialIcon::arrowBack, theme.scheme.onSurface, 20));
    findChild<QLabel*>(u"varianceDetailRoute"_s, Qt::FindDirectChildrenOnly)
        ->setStyleSheet(u"color: %1;"_s.arg(cssColor(theme.scheme.onSurfaceVariant)));
    m_info->setIcon(materialIconOf(materialIcon::info, theme.scheme.onSurface, 20));
    if (m_open)
        m_open->setIcon(materialIconOf(materialIcon::openInNew, theme.scheme.onSurface, 20));
}

// The tooltips and the totals in the language the detail is shown in; the chips are made again.
void WorkOrderVarianceDetail::retranslate()
{
    const AppStrings& strings = AppStrings::of(this);
    m_info->setToolTip(strings(workOrderSharedTexts::gpsDetails));
    if (m_open)
        m_open->setToolTip(strings(explorerTexts::workOrderDetails));
    QWidget* totals = factChips(facts(m_row, false, strings.language()), u"varianceDetailTotals"_s, this);
    if (m_totals) {
        m_column->replaceWidget(m_totals, totals);
        delete m_totals;
    } else {
        // First call only: the column holds the header at 0 and the stretch at 1, so inserting at
        // 1 puts the totals between them. Later calls swap the box in that same place.
        m_column->insertWidget(1, totals);
    }
    m_totals = totals;
}

// With gps false the result is always three totals, with a dash for a planned distance of 0 or
// less and the status text where there is no actual distance. With gps true a fact without data is
// left out, so the list may be empty, and the dialog relies on that to show the status instead.
QList<VarianceFact> WorkOrderVarianceDetail::facts(const TripDistanceVariance& row, bool gps, Language language)
{
    const auto fact = [language](const TextPair& caption, const QString& value) { return VarianceFact{caption.pick(language), value}; };
    QList<VarianceFact> facts;
    if (!gps) {
        facts.append(fact(explorerTexts::totalPlanned, row.plannedKm > 0 ? formatTruncatedKilometres(row.plannedKm, language) : u"—"_s));
        facts.append(fact(explorerTexts::totalActual,
            row.actualKm ? formatTruncatedKilometres(*row.actualKm, language) : varianceStatusText(row.status, language)));
        facts.append(fact(explorerTexts::totalVariance, formatSignedKilometres(row.varianceKm(), language)));
        return facts;
    }
    // Absent and blank text both become empty here, so a provider label of two spaces makes no
    // chip.
    const auto text = [](const std::optional<QString>& value) { return value.value_or(QString()).trimmed(); };
    if (!text(row.providerLabel).isEmpty())
        facts.append(fact(explorerTexts::gpsProvider, text(row.providerLabel)));
    if (!text(row.providerVehicleName).isEmpty())
        facts.append(fact(explorerTexts::gpsVehicle, text(row.providerVehicleName)));
    if (!text(row.source).isEmpty())
        facts.append(fact(explorerTexts::dataSource, text(row.source)));
    // One known end is enough for the window, while the odometer below needs both readings.
    if (row.queryStartAt || row.queryEndAt)
        facts.append(fact(explorerTexts::window, formatVarianceWindow(row.queryStartAt, row.queryEndAt, language)));
    if (row.startOdometerKm && row.endOdometerKm)
        facts.append(fact(explorerTexts::odometer,
            formatTruncatedDecimal(*row.startOdometerKm) + u" - "_s + formatTruncatedDecimal(*row.endOdometerKm) + u" km"_s));
    // Tests presence, not size: a recorded 0 litres still makes a chip.
    if (row.fuelConsumedLiters)
        facts.append(fact(explorerTexts::fuelUsed, formatTruncatedDecimal(*row.fuelConsumedLiters) + u" L"_s));
    if (row.fuelConsumptionLPer100Km)
        facts.append(fact(explorerTexts::fuelConsumption, formatTruncatedDecimal(*row.fuelConsumptionLPer100Km) + u" L/100 km"_s));
    return facts;
}

QDialog* WorkOrderVarianceDetail::openGpsDetails()
{
    // The detail is the dialog's parent, so the dialog goes with it if the detail is destroyed
    // first. open() returns at once, without waiting for the dialog to close.
    auto* dialog = new GpsDetailsDialog(m_row, this);
    dialog->open();
    return dialog;
}

LiveWorkOrderVarianceDetail::LiveWorkOrderVarianceDetail(ProviderContainer& account, TripDistanceVariance row,
    OpenVarianceWorkOrder onOpen, std::function<void()> onBack, bool fullscreen, std::function<void()> onToggleFullscreen,
    QWidget* parent)
    : QWidget(parent), m_account(account), m_row(std::move(row)), m_onOpen(std::move(onOpen)), m_onBack(std::move(onBack)),
      m_fullscreen(fullscreen),
      m_onToggleFullscreen(std::move(onToggleFullscreen))
{
    setObjectName(u"liveVarianceDetail"_s);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    // An inner layout for what redraw() throws away; the comparison card goes into the outer
    // column, out of its reach.
    m_layout = new QVBoxLayout;
    m_layout->setContentsMargins(0, 0, 0, 0);
    column->addLayout(m_layout);
    // The comparison card stays across redraws: it compares again only for a new record or window.
    if (const std::shared_ptr<TransportHubRouteViews> routing = m_account.read(transportHubRouteViewsPoint)) {
        m_comparison = routing->routeComparison(m_account, this);
        if (QWidget* card = m_comparison ? m_comparison->card() : nullptr) {
            card->setObjectName(u"varianceRouteComparison"_s);
            card->setMinimumHeight(360);
            column->addWidget(card, 1);
        }
    }
    // Both reads share one queued redraw and its flag. The callback captures this, so the
    // subscriptions are kept as a member of the widget.
    const auto later = [this] { runOnceNextTurn(this, m_redrawQueued, [this] { redraw(); }); };
    m_subscriptions.push_back(m_account.listen(workOrderByIdProvider(m_row.trip.id), later));
    m_subscriptions.push_back(m_account.listen(tripGpsActualsProvider(m_row.trip.id), later));
    // Draws the first state from whatever the two reads hold now, without waiting for a
    // notification.
    redraw();
}

LiveWorkOrderVarianceDetail::~LiveWorkOrderVarianceDetail() = default;

void LiveWorkOrderVarianceDetail::setFullscreen(bool fullscreen)
{
    // An unchanged value must not rebuild the detail. A real change goes through redraw(), which
    // both hides or restores the detail and passes the flag on to the comparison.
    if (m_fullscreen == fullscreen)
        return;
    m_fullscreen = fullscreen;
    redraw();
}

void LiveWorkOrderVarianceDetail::redraw()
{
    clearLayout(m_layout);
    const AsyncValue<std::optional<Trip>>& record = m_account.read(workOrderByIdProvider(m_row.trip.id));
    // The row keeps only what the period's figures need: the whole record comes from its read.
    const std::optional<Trip> current = record.hasValue() && record.value() ? record.value() : std::nullopt;
    const AsyncValue<std::optional<TripActualDistanceResult>>& gps = m_account.read(tripGpsActualsProvider(m_row.trip.id));
    std::optional<TripActualDistanceResult> result;
    if (gps.hasValue() && gps.value())
        result = gps.value();
    else if ((!current || current->updatedAt == m_row.trip.updatedAt) && m_row.actualDistance)
        result = *m_row.actualDistance;
    // Full screen the comparison stands alone: no header, facts or progress above it.
    const bool comparisonAlone = m_fullscreen && m_comparison && m_comparison->card();
    // The progress bar shows only when there is no distance to offer. If the read ends without
    // one, the detail is drawn with an empty result.
    if (!comparisonAlone && !result && gps.isLoading()) {
        QProgressBar* progress = busyBar(u"liveVarianceDetailLoading"_s, this);
        m_layout->addWidget(progress, 0, Qt::AlignCenter);
    } else if (!comparisonAlone) {
        m_layout->addWidget(new WorkOrderVarianceDetail(
            current ? buildTripDistanceVariance(*current, result) : m_row.withActualDistance(result), m_onOpen, m_onBack, this));
    }
    // The comparison needs the whole record, so it gets no inputs until that is loaded. This also
    // runs in full screen, where the step above draws nothing.
    if (m_comparison && current)
        m_comparison->setInputs(*current, result, m_fullscreen, m_onToggleFullscreen);
    showChildren(this);
}

} // namespace quorvane
