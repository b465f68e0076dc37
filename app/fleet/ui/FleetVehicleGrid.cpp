/*
 * Shows vehicles as a scrolling grid of equally sized cards and creates widgets just for the rows
 * near the viewport. New data is stored as a list of view models with availability; place()
 * derives columns, card size and canvas height from it and the viewport width, and populate() then
 * drops, creates and positions cards for the current scroll offset. Scrolling repeats just the
 * last step, a resize the last two, and a change of data, language or palette discards the cards
 * first. A card is filled once in its constructor and has no update path, so new content means a
 * new card.
 */
#include "fleet/ui/FleetVehicleGrid.h"

#include "core/runtime/Clock.h"
#include "core/shell/AppRouter.h"
#include "core/shell/AppStrings.h"
#include "core/shell/CommonTexts.h"
#include "core/ui/ElidedLabel.h"
#include "core/ui/MaterialIcons.h"
#include "core/ui/TextLabels.h"
#include "core/ui/ThemeAccess.h"
#include "domain/fleet/FleetRows.h"
#include "fleet/api/FleetExtensions.h"
#include "fleet/logic/FleetListQuery.h"
#include "fleet/logic/FleetProviders.h"
#include "fleet/logic/FleetSharedTexts.h"
#include "fleet/logic/FleetVehicleCardTexts.h"
#include "fleet/logic/FleetVisibleList.h"
#include "fleet/logic/TruckViewModels.h"
#include "fleet/ui/FleetTexts.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QScrollBar>
#include <QStyle>
#include <QVBoxLayout>
#include <cmath>

namespace quorvane {

namespace {

constexpr int kMaxCardWidth = 400;
constexpr int kSpacing = 12;
// These two status colours are fixed and do not follow the theme, unlike the card's other colours.
const QColor kRed(0xF4, 0x43, 0x36);
const QColor kGreen(0x4C, 0xAF, 0x50);

QLabel* glyph(char16_t icon, const QColor& color, int size, QWidget* parent)
{
    auto* label = plainTextLabel(parent);
    label->setPixmap(materialIconOf(icon, color, size).pixmap(size, size));
    label->setFixedSize(size, size);
    return label;
}

// The Ignored width policy lets a layout make the label narrower than its text, so a long plate or
// subtitle cannot force the card wider than its grid column.
QLabel* textLabel(const QString& text, const QString& objectName, int pixelSize, QWidget* parent, int weight = 400)
{
    auto* label = plainTextLabel(text, parent);
    label->setObjectName(objectName);
    QFont font = label->font();
    font.setPixelSize(pixelSize);
    font.setWeight(QFont::Weight(weight));
    label->setFont(font);
    label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    return label;
}

// A one-line value beside its caption: what the card's width does not hold is cut with an
// ellipsis, the whole value in its tooltip.
QLabel* valueLabel(const QString& text, const QString& objectName, int pixelSize, QWidget* parent)
{
    auto* label = new ElidedLabel(text, 1, parent);
    label->setObjectName(objectName);
    QFont font = label->font();
    font.setPixelSize(pixelSize);
    label->setFont(font);
    return label;
}

// An icon, the label with ": " in bold (also the tooltip) and the one-line value.
QWidget* infoRow(char16_t icon, const QColor& iconColor, const QString& label, QLabel* value, QWidget* parent)
{
    auto* row = new QWidget(parent);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    layout->addWidget(glyph(icon, iconColor, 16, row));
    QLabel* caption = textLabel(label + QStringLiteral(": "), QString(), 13, row, 700);
    // Undoes the Ignored width set by textLabel: the caption keeps its full width and the value,
    // which has the stretch, gives way and is elided.
    caption->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    caption->setToolTip(label);
    layout->addWidget(caption);
    // Callers create the value under the card; moving it here ties its visibility and lifetime to
    // the row.
    value->setParent(row);
    layout->addWidget(value, 1);
    return row;
}

} // namespace

FleetVehicleCard::FleetVehicleCard(ProviderContainer* account, const TruckViewModel& model, FleetAvailability availability,
    Instant now, QWidget* parent)
    : QFrame(parent), m_truckId(model.truck.id)
{
    setObjectName(QStringLiteral("fleetVehicleCard_") + model.truck.plateNumber);
    setCursor(Qt::PointingHandCursor);
    const AppTheme& theme = themeOf(parent);
    const AppStrings& strings = AppStrings::of(parent);
    const FleetVehicleCardTexts texts = fleetVehicleCardTexts(model, availability, now, strings.language());
    // Qt style sheets write the namespace separator as two hyphens. Selecting by class keeps the
    // border and background off the child labels, which are QFrames as well.
    setStyleSheet(QStringLiteral("quorvane--FleetVehicleCard { border: 1px solid %1; border-radius: 12px; background: %2; }")
                      .arg(cssColor(theme.scheme.outlineVariant), cssColor(theme.scheme.surface)));
    const QColor muted = theme.scheme.onSurfaceVariant;
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 14, 16, 14);
    layout->setSpacing(6);

    auto* header = new QHBoxLayout;
    auto* titles = new QVBoxLayout;
    titles->setSpacing(2);
    QLabel* plate = textLabel(texts.plate, QStringLiteral("fleetCardPlate"), 18, this, 600);
    titles->addWidget(plate);
    if (!texts.subtitle.isEmpty())
        titles->addWidget(textLabel(texts.subtitle, QStringLiteral("fleetCardSubtitle"), 14, this));
    header->addLayout(titles, 1);
    QLabel* status = texts.status == FleetCardStatus::alert ? glyph(materialIcon::warning, kRed, 22, this)
                     : texts.status == FleetCardStatus::ok  ? glyph(materialIcon::checkCircle, kGreen, 22, this)
                                                            : glyph(materialIcon::help, theme.scheme.onSurface, 22, this);
    // The object name carries the maintenance state, so the state can be found without inspecting
    // the pixmap.
    status->setObjectName(texts.status == FleetCardStatus::unknown ? QStringLiteral("maintenance-unknown")
                          : texts.status == FleetCardStatus::alert ? QStringLiteral("maintenance-alert")
                                                                   : QStringLiteral("maintenance-ok"));
    header->addWidget(status, 0, Qt::AlignTop);
    // The driver button comes from an extension point. Without an account, for a vehicle that is
    // not a truck, or when the point yields nothing, the header simply ends with the status icon.
    if (account && isTruck(model.truck)) {
        if (const std::shared_ptr<FleetExtensions> fleet = account->read(fleetExtensionsPoint))
            header->addWidget(fleet->driverButton(*account, model.truck, this).widget, 0, Qt::AlignTop);
    }
    layout->addLayout(header);

    const TextPair kOperator{"Operator", "Оператор"};
    // The Bulgarian word differs from the one in fleetTexts::mileage, so the two pairs are not
    // interchangeable.
    const TextPair kMileage{"Mileage", "Километраж"};
    layout->addWidget(infoRow(materialIcon::person, muted, strings(kOperator), valueLabel(texts.operatorText, u"fleetCardOperator"_qs, 13, this), this));
    layout->addWidget(infoRow(materialIcon::speed, muted, strings(kMileage), valueLabel(texts.mileage, u"fleetCardMileage"_qs, 13, this), this));
    layout->addWidget(infoRow(texts.gpsMatched ? materialIcon::gpsFixed : materialIcon::gpsOff, muted, QStringLiteral("GPS"),
        valueLabel(texts.gps, u"fleetCardGps"_qs, 13, this), this));
    QLabel* availabilityLabel = textLabel(texts.availability, QStringLiteral("fleetCardAvailability"), 12, this, 500);
    availabilityLabel->setStyleSheet(u"color: "_qs + cssColor(muted) + u';');
    layout->addWidget(availabilityLabel);
    QLabel* trailer = valueLabel(texts.trailerPlate.isEmpty() ? strings(fleetSharedTexts::noTrailer) : texts.trailerPlate,
        QStringLiteral("fleetCardTrailer"), 13, this);
    // An empty plate means no trailer: the placeholder is muted and italic, while a real plate
    // gets the primary colour.
    trailer->setStyleSheet(texts.trailerPlate.isEmpty() ? u"font-style: italic; color: "_qs + cssColor(muted) + u';'
                                                        : u"color: "_qs + cssColor(theme.scheme.primary) + u';');
    layout->addWidget(infoRow(materialIcon::rvHookup, muted, strings(commonTexts::trailer), trailer, this));
    if (texts.nextFullService) {
        layout->addWidget(infoRow(materialIcon::build, muted, strings(TextPair{"Next Full Service", "Следващо пълно обслужване"}),
            valueLabel(*texts.nextFullService, u"fleetCardNextService"_qs, 13, this), this));
    }

    auto* maintenance = new QWidget(this);
    maintenance->setObjectName(QStringLiteral("fleetCardMaintenance"));
    auto* block = new QVBoxLayout(maintenance);
    block->setContentsMargins(0, 6, 0, 0);
    block->setSpacing(3);
    // With data missing, this one line stands in for the title, the count and the warning line
    // alike.
    if (texts.needsData) {
        block->addWidget(textLabel(strings(TextPair{"Maintenance needs data", "Нужни данни за поддръжката"}),
            QStringLiteral("fleetCardNeedsData"), 13, maintenance));
    } else {
        const QColor titleColor = texts.anyAlert ? theme.scheme.error : theme.scheme.primary;
        auto* titleRow = new QHBoxLayout;
        QLabel* title = textLabel(strings(TextPair{"Maintenance", "Поддръжка"}), QStringLiteral("fleetCardMaintenanceTitle"), 13,
            maintenance, 700);
        title->setStyleSheet(u"color: "_qs + cssColor(titleColor) + u';');
        titleRow->addWidget(title, 1);
        if (!texts.warningCount.isEmpty()) {
            QLabel* count = textLabel(texts.warningCount, QStringLiteral("fleetCardWarningCount"), 12, maintenance);
            count->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
            count->setStyleSheet(u"font-style: italic; color: "_qs + cssColor(titleColor) + u';');
            titleRow->addWidget(count);
        }
        block->addLayout(titleRow);
        // The line has its own alert flag, separate from the one that colours the title, so the
        // two can differ.
        const QColor lineColor = texts.warningLineAlert ? kRed : kGreen;
        auto* line = new QHBoxLayout;
        line->setSpacing(6);
        line->addWidget(glyph(texts.warningLineAlert ? materialIcon::warning : materialIcon::check, lineColor, 14, maintenance));
        QLabel* warning = valueLabel(texts.warningLine, QStringLiteral("fleetCardWarningLine"), 12, maintenance);
        warning->setStyleSheet(u"color: "_qs + cssColor(lineColor) + u';');
        line->addWidget(warning, 1);
        block->addLayout(line);
        if (texts.showMoreHint) {
            QLabel* hint = textLabel(strings(TextPair{"Tap to see all maintenance items", "Докоснете за да видите всички"}),
                QStringLiteral("fleetCardMoreHint"), 12, maintenance);
            hint->setStyleSheet(QStringLiteral("font-style: italic;"));
            block->addWidget(hint);
        }
    }
    layout->addWidget(maintenance);
    // The grid gives every card the same height; the stretch collects what a shorter card leaves
    // over at the bottom, so its rows are not spread apart.
    layout->addStretch(1);
}

void FleetVehicleCard::mouseReleaseEvent(QMouseEvent* event)
{
    QFrame::mouseReleaseEvent(event);
    // The mouse stays grabbed after a press, so a release can arrive from outside the card. The
    // rectangle check lets the user cancel by dragging away.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        emit opened(m_truckId);
}

FleetVehicleGrid::FleetVehicleGrid(ProviderContainer* account, AppRouter* router, QWidget* parent)
    : QScrollArea(parent), m_account(account), m_router(router), m_canvas(new QWidget)
{
    setObjectName(QStringLiteral("fleetVehicleGrid"));
    setFrameShape(QFrame::NoFrame);
    setWidgetResizable(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_canvas->setObjectName(QStringLiteral("fleetVehicleGridCanvas"));
    // The canvas was created without a parent; the scroll area takes ownership of it here.
    setWidget(m_canvas);
    // Scrolling changes neither columns nor card size, so populate() is enough.
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, &FleetVehicleGrid::populate);
}

void FleetVehicleGrid::setVehicles(const QList<Truck>& visible, const FleetListInputs& inputs, const Clock& clock)
{
    // Just the address is kept, and cards made later while scrolling read the time through it, so
    // the clock has to outlive its use by the grid. It is set before the comparison below, so an
    // unchanged list still switches to the new clock.
    m_clock = &clock;
    const FleetListContext context = inputs.context();
    // The loop below pairs by position: models[i] has to belong to visible[i].
    const QList<TruckViewModel> models = fleetViewModelsOf(m_account, visible, inputs);
    QList<std::pair<TruckViewModel, FleetAvailability>> shown;
    shown.reserve(visible.size());
    for (qsizetype i = 0; i < visible.size(); ++i)
        shown.append({models[i], context.availability.value(visible[i].id, FleetAvailability::unknown)});
    // Equal data keeps the existing cards and avoids rebuilding them on a refresh that changed
    // nothing.
    if (shown == m_shown)
        return;
    m_shown = std::move(shown);
    rebuild();
}

void FleetVehicleGrid::rebuild()
{
    // Later, not now: a theme or language change that asks for new cards may still be walking
    // through the old ones.
    for (FleetVehicleCard* card : std::as_const(m_cards)) {
        // Hiding and detaching take the old card off the canvas at once; its memory is freed when
        // control is back in the event loop.
        card->hide();
        card->setParent(nullptr);
        card->deleteLater();
    }
    // The map has to be empty before place(), because populate() keeps any card it finds under an
    // index and would go on using one that is due for deletion.
    m_cards.clear();
    place();
}

// Needs the clock from setVehicles. That holds because cards are made only for entries of m_shown,
// which is filled after the clock is set.
FleetVehicleCard* FleetVehicleGrid::makeCard(int index)
{
    const auto& [model, availability] = m_shown[index];
    auto* card = new FleetVehicleCard(m_account, model, availability, m_clock->now(), m_canvas);
    connect(card, &FleetVehicleCard::opened, this, [this](const QString& id) {
        if (m_router)
            m_router->push(QStringLiteral("/transport/fleet/trucks/") + id);
    });
    // A child added to a parent that is already visible stays hidden until it is shown.
    card->show();
    return card;
}

void FleetVehicleGrid::place()
{
    const int width = std::max(1, viewport()->width());
    // As many columns as cards of at most 400 px fit, the width shared evenly.
    m_columns = std::max(1, int(std::ceil(double(width) / (kMaxCardWidth + kSpacing))));
    m_cardWidth = std::max(1, (width - kSpacing * (m_columns - 1)) / m_columns);
    // Text scaling comes with the screen's device pixels here, so a 14 px text stays 14 logical px.
    m_cardHeight = int(std::lround(fleetGridCardHeight(14)));
    // Division rounded up, so a partly filled last row counts: 7 vehicles in 3 columns make (7 +
    // 2) / 3 = 3 rows.
    const int rows = (int(m_shown.size()) + m_columns - 1) / m_columns;
    // The minimum height is what gives the scroll bar its range, since most cards may not exist as
    // widgets. Gaps lie between rows and not after the last, and an empty list gives 0.
    m_canvas->setMinimumHeight(rows > 0 ? rows * m_cardHeight + (rows - 1) * kSpacing : 0);
    populate();
}

// Relies on the columns and card size set by place(). One spare row is kept above and below the
// visible ones: with a row height of 312, an offset of 1000 and a viewport 600 high, rows 2 to 6
// are kept, which in 3 columns means indexes 6 to 20, cut to the number of vehicles.
void FleetVehicleGrid::populate()
{
    const int rowHeight = m_cardHeight + kSpacing;
    const int top = verticalScrollBar()->value();
    const int firstRow = std::max(0, top / rowHeight - 1);
    const int lastRow = (top + viewport()->height()) / rowHeight + 1;
    const int first = firstRow * m_columns;
    const int end = std::min(int(m_shown.size()), (lastRow + 1) * m_columns);
    for (auto it = m_cards.begin(); it != m_cards.end();) {
        if (it.key() < first || it.key() >= end) {
            it.value()->hide();
            it.value()->deleteLater();
            // erase() returns the next entry; advancing the erased iterator would be invalid.
            it = m_cards.erase(it);
        } else {
            ++it;
        }
    }
    for (int i = first; i < end; ++i) {
        // Looking up a missing index inserts a null pointer, which the reference then fills.
        // makeCard() must leave m_cards alone, or the reference could become invalid.
        FleetVehicleCard*& card = m_cards[i];
        if (!card)
            card = makeCard(i);
        // Existing cards are positioned again too, which is how a resize moves them without new
        // widgets. Index 7 in 3 columns lands in column 1 of row 2, at x = 337 for cards 325 px
        // wide.
        card->setGeometry((i % m_columns) * (m_cardWidth + kSpacing), (i / m_columns) * rowHeight, m_cardWidth, m_cardHeight);
    }
}

void FleetVehicleGrid::resizeEvent(QResizeEvent* event)
{
    QScrollArea::resizeEvent(event);
    // The width may now fit another number of columns, so the whole layout is worked out again,
    // while cards still in range are reused.
    place();
}

void FleetVehicleGrid::changeEvent(QEvent* event)
{
    QScrollArea::changeEvent(event);
    // Texts and colours are drawn into the cards when they are made.
    if ((event->type() == QEvent::LanguageChange || event->type() == QEvent::PaletteChange) && !m_shown.isEmpty())
        rebuild();
}

} // namespace quorvane
