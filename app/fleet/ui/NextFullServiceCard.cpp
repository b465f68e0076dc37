/*
 * Draws the card in two parts: a heading and two buttons that live as long as the card, and a body
 * that is thrown away and built again on each refresh(). setFigures() stores the state, model,
 * live odometer and day, and refresh() turns them into a progress bar, an error line, a "not
 * configured" line or the two columns of figures. Because the inputs are kept, a language change
 * can rebuild the body without asking the page for data.
 */
#include "fleet/ui/NextFullServiceCard.h"

#include "core/shell/AppStrings.h"
#include "core/ui/MaterialIcons.h"
#include "core/ui/TextLabels.h"
#include "core/ui/ThemeAccess.h"
#include "domain/fleet/FleetRows.h"
#include "fleet/logic/FleetSharedTexts.h"
#include "fleet/logic/VehicleSummaryTexts.h"
#include "fleet/ui/FleetTexts.h"
#include "fleet/ui/FlowGrid.h"
#include "fleet/ui/TruckFactCardsParts.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace quorvane {

namespace {

using truckFactCardsParts::kDueDate;
using truckFactCardsParts::kNotConfigured;
using truckFactCardsParts::kOdometerTarget;
using truckFactCardsParts::mutedLabel;

// Empties a layout at any depth. Widgets go through deleteLater(), so they outlive this call until
// the event loop runs; they are hidden first so that they do not show beside their replacements.
// Until then, old and new widgets can carry the same object name.
void clearLayout(QLayout* layout)
{
    // The remaining items move down after each take, so index 0 is right until takeAt() returns
    // null for an empty layout.
    while (QLayoutItem* item = layout->takeAt(0)) {
        if (QWidget* widget = item->widget()) {
            widget->hide();
            widget->deleteLater();
        } else if (QLayout* inner = item->layout()) {
            clearLayout(inner);
        }
        // For a nested layout the item is the layout itself, so this frees it after its contents.
        // For a widget it frees just the wrapper, not the widget.
        delete item;
    }
}

} // namespace

NextFullServiceCard::NextFullServiceCard(QWidget* parent) : QFrame(parent)
{
    setObjectName(QStringLiteral("nextFullServiceCard"));
    setProperty("card", true);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 16, 20, 20);
    layout->setSpacing(14);
    const truckFactCardsParts::CardHead head =
        truckFactCardsParts::cardHead(this, materialIcon::buildCircle, themeOf(this).scheme.primary, QStringLiteral("nextFullServiceTitle"));
    m_title = head.title;
    m_mark = head.mark;
    layout->addLayout(head.row);
    // The one part that clearLayout() empties; the heading above and the buttons below stay
    // outside it.
    m_body = new QVBoxLayout;
    layout->addLayout(m_body);
    // Under the figures, so that a narrow page keeps both buttons in view.
    auto* actions = new QHBoxLayout;
    actions->addStretch(1);
    m_configure = variantButton(QStringLiteral("nextFullServiceConfigure"), QString(), "text", this);
    m_record = variantButton(QStringLiteral("nextFullServiceRecord"), QString(), "filled", this);
    // The clicks are passed on as signals, so the card itself neither opens the schedules nor
    // records anything.
    connect(m_configure, &QPushButton::clicked, this, &NextFullServiceCard::configureRequested);
    connect(m_record, &QPushButton::clicked, this, &NextFullServiceCard::recordRequested);
    actions->addWidget(m_configure);
    actions->addWidget(m_record);
    layout->addLayout(actions);
    // No model is stored yet, so this first call shows the progress bar.
    refresh();
}

// The new model, odometer and day are stored even when the old state is kept. For example, loading
// after loaded stays loaded and draws the figures from the model just passed, while loading after
// failed keeps the error line.
void NextFullServiceCard::setFigures(State state, const TruckViewModel& model, std::optional<double> liveOdometerKm, const QDate& today)
{
    // A reload keeps the last figures; only the first load shows the indicator.
    if (state == State::loading && m_model)
        state = m_state;
    m_state = state;
    m_model = model;
    m_live = liveOdometerKm;
    m_today = today;
    refresh();
}

void NextFullServiceCard::refresh()
{
    const AppTheme& theme = themeOf(this);
    const Language language = AppStrings::of(this).language();
    m_mark->setColor(theme.scheme.primary);
    m_title->setText(fleetTexts::nextFullService.pick(language));
    m_configure->setText(fleetSharedTexts::configure.pick(language));
    m_record->setText(fleetSharedTexts::record.pick(language));
    QFont titleFont = theme.font(TextStyleRole::titleMedium);
    titleFont.setWeight(QFont::DemiBold);
    m_title->setFont(titleFont);
    // From here on exactly one form of the body is added; the early returns below depend on the
    // body being empty.
    clearLayout(m_body);
    const QString muted = QStringLiteral("color: %1;").arg(cssColor(theme.scheme.onSurfaceVariant));
    const QString error = QStringLiteral("color: %1;").arg(cssColor(theme.scheme.error));
    // The test for a missing model also protects the dereference of m_model further down.
    if (m_state == State::loading || !m_model) {
        auto* progress = new QProgressBar(this);
        progress->setObjectName(QStringLiteral("nextFullServiceProgress"));
        progress->setRange(0, 0);
        progress->setTextVisible(false);
        progress->setFixedHeight(4);
        m_body->addWidget(progress);
        return;
    }
    if (m_state == State::failed) {
        auto* line = mutedLabel(QStringLiteral("nextFullServiceError"), this);
        line->setText(fleetSharedTexts::errorLoadingMaintenanceData.pick(language));
        line->setStyleSheet(error);
        m_body->addWidget(line);
        return;
    }
    // Worked out on each refresh and not stored, because the view's texts depend on the language.
    const NextFullServiceView view = nextFullServiceView(*m_model, m_live, m_today, language);
    if (!view.configured) {
        auto* line = mutedLabel(QStringLiteral("nextFullServiceNone"), this);
        line->setText(kNotConfigured.pick(language));
        line->setStyleSheet(muted);
        m_body->addWidget(line);
        return;
    }
    auto* blocks = new QHBoxLayout;
    blocks->setSpacing(32);
    // Adds a caption with its figure beneath and returns the column, so that the caller can append
    // further lines. The name is a prefix for object names: "nextFullServiceDate" gives
    // "nextFullServiceDateLabel" and "nextFullServiceDateValue". The labels get the card as parent
    // explicitly, since the layouts are not attached to it yet.
    const auto block = [&](const char* name, const TextPair& label, const QString& value, bool valueInError) {
        auto* column = new QVBoxLayout;
        column->setSpacing(4);
        auto* caption = mutedLabel(QString::fromLatin1(name) + u"Label"_qs, this);
        caption->setText(label.pick(language));
        caption->setStyleSheet(muted);
        caption->setFont(theme.font(TextStyleRole::bodySmall));
        auto* figure = mutedLabel(QString::fromLatin1(name) + u"Value"_qs, this);
        figure->setText(value);
        figure->setFont(theme.font(TextStyleRole::titleMedium));
        if (valueInError)
            figure->setStyleSheet(error);
        column->addWidget(caption);
        column->addWidget(figure);
        blocks->addLayout(column);
        return column;
    };
    // The odometer target keeps its normal colour even when passed; the kilometres line below it
    // turns red instead. The date column colours the due date itself.
    QVBoxLayout* odometer = block("nextFullServiceOdometer", kOdometerTarget, view.target, false);
    if (view.kilometres) {
        auto* left = mutedLabel(QStringLiteral("nextFullServiceKilometres"), this);
        left->setText(*view.kilometres);
        // An empty style sheet leaves the text in the inherited colour while there are kilometres
        // left.
        left->setStyleSheet(view.kilometresOverdue ? error : QString());
        odometer->addWidget(left);
    }
    if (view.mileageUnavailable) {
        auto* none = mutedLabel(QStringLiteral("nextFullServiceNoMileage"), this);
        none->setText(fleetSharedTexts::mileageUnavailable.pick(language));
        none->setStyleSheet(muted);
        odometer->addWidget(none);
    }
    QVBoxLayout* date = block("nextFullServiceDate", kDueDate, view.dueDate, view.dateOverdue);
    // Has a value just when there are overdue days to tell, so the line needs no second colour.
    if (view.daysOverdue) {
        auto* overdue = mutedLabel(QStringLiteral("nextFullServiceDaysOverdue"), this);
        overdue->setText(*view.daysOverdue);
        overdue->setStyleSheet(error);
        date->addWidget(overdue);
    }
    // Takes up the spare width, which keeps both columns together at the left.
    blocks->addStretch(1);
    m_body->addLayout(blocks);
}

void NextFullServiceCard::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange)
        refresh();
    QFrame::changeEvent(event);
}

} // namespace quorvane
