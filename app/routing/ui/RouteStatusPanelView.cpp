/*
 * Turns a route status input into a box with a running seconds count. setInput stores the input,
 * decides whether the box shows and whether the count starts again, then calls render, which
 * writes the widgets from the stored input and count. While the box is shown, a one-second timer
 * raises the count, schedules its successor and renders; an input that is not visible cancels it.
 * Language and palette changes render once more without touching the count.
 */
#include "routing/ui/RouteStatusPanelView.h"

#include "core/shell/AppPalette.h"
#include "core/shell/AppStrings.h"
#include "core/ui/MaterialIcons.h"
#include "core/ui/ScreenState.h"
#include "core/ui/ThemeAccess.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QVBoxLayout>

#include <chrono>

namespace quorvane {

RouteStatusPanelView::RouteStatusPanelView(Clock& clock, QWidget* parent) : QFrame(parent), m_clock(clock)
{
    // The frame rule in render's style sheet selects by this name, so the border is lost if only
    // one of the two changes.
    setObjectName(QStringLiteral("work-order-route-loading-status"));
    auto* column = new QVBoxLayout(this);
    column->setSpacing(8);
    auto* header = new QHBoxLayout;
    m_icon = new MaterialIconLabel(materialIcon::map, 20, this);
    m_icon->setObjectName(QStringLiteral("routeStatusIcon"));
    header->addWidget(m_icon);
    m_title = new QLabel(this);
    m_title->setObjectName(QStringLiteral("routeStatusTitle"));
    m_title->setTextFormat(Qt::PlainText);
    header->addWidget(m_title, 1);
    m_elapsedLabel = new QLabel(this);
    m_elapsedLabel->setObjectName(QStringLiteral("route-loading-elapsed"));
    m_elapsedLabel->setTextFormat(Qt::PlainText);
    header->addWidget(m_elapsedLabel);
    column->addLayout(header);
    m_bar = new QProgressBar(this);
    m_bar->setObjectName(QStringLiteral("route-loading-progress"));
    // Minimum and maximum both 0 put QProgressBar into its busy animation, which needs no
    // percentage.
    m_bar->setRange(0, 0);
    m_bar->setTextVisible(false);
    m_bar->setFixedHeight(3);
    column->addWidget(m_bar);
    m_details = new QLabel(this);
    m_details->setObjectName(QStringLiteral("routeStatusDetails"));
    m_details->setTextFormat(Qt::PlainText);
    m_details->setWordWrap(true);
    column->addWidget(m_details);
    m_notes = new QWidget(this);
    m_notesLayout = new QVBoxLayout(m_notes);
    m_notesLayout->setContentsMargins(0, 0, 0, 0);
    column->addWidget(m_notes);
    setVisible(false);
}

RouteStatusPanelView::~RouteStatusPanelView() = default;

// Busy followed by busy keeps the count: at 40 seconds another busy input leaves 40, while a step
// from visible but not busy to busy sets it to 0.
void RouteStatusPanelView::setInput(const RouteStatusInput& input)
{
    // Both must be read before the new input replaces the old one, or the change could not be
    // seen.
    const bool wasShown = m_shown;
    const bool wasBusy = m_input.busy();
    m_input = input;
    m_shown = input.visible();
    if (!m_shown) {
        m_timer.cancel();
        m_elapsed = 0;
    } else if (!wasShown || (!wasBusy && input.busy())) {
        // A new calculation that began while alternatives or tolls were loading counts afresh.
        m_elapsed = 0;
        scheduleTick();
    }
    render();
}

void RouteStatusPanelView::scheduleTick()
{
    QPointer<RouteStatusPanelView> self(this);
    m_timer = m_clock.startTimer(std::chrono::seconds(1), [self] {
        if (!self)
            return;
        // Counts ticks, not clock time, so late timer calls make the figure lag behind.
        ++self->m_elapsed;
        self->scheduleTick();
        self->render();
    });
}

void RouteStatusPanelView::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange || event->type() == QEvent::PaletteChange)
        render();
    QFrame::changeEvent(event);
}

void RouteStatusPanelView::render()
{
    setVisible(m_shown);
    if (!m_shown)
        return;
    const RouteStatusTexts texts = routeStatusTexts(m_input, m_elapsed, AppStrings::of(this).language());
    const bool dark = themeOf(this).isDark();
    const AppPalette& p = AppPalette::of(this);
    const QColor accent = dark ? p.accentLight : p.accent;
    const int padding = m_input.compact ? 12 : 16;
    layout()->setContentsMargins(padding, padding, padding, padding);
    // QLabel is itself a QFrame, so the rule names this one frame; a plain QFrame rule would put
    // borders round the labels too.
    setStyleSheet(QStringLiteral("QFrame#work-order-route-loading-status { border: 1px solid %1; border-radius: 12px; }"
                                 "QProgressBar { border: none; border-radius: 1px; background: %2; }"
                                 "QProgressBar::chunk { background: %3; border-radius: 1px; }")
                      .arg(cssColor(p.neutral200), cssColor(p.neutral100), cssColor(accent)));
    m_icon->setGlyph(texts.checkIcon ? materialIcon::checkCircle : materialIcon::map);
    m_icon->setColor(accent);
    m_icon->setFixedHeight(m_input.compact ? 18 : 20);
    m_title->setText(texts.title);
    QPalette titlePalette = m_title->palette();
    titlePalette.setColor(QPalette::WindowText, accent);
    m_title->setPalette(titlePalette);
    m_elapsedLabel->setText(texts.elapsed);
    m_bar->setAccessibleName(texts.title);
    m_details->setText(texts.details);
    m_details->setVisible(!texts.details.isEmpty());
    // This runs on each tick as well, so without clearing, two notes would become four after one
    // second.
    clearLayoutNow(m_notesLayout);
    for (const QString& note : texts.notes) {
        auto* label = new QLabel(note, m_notes);
        label->setObjectName(QStringLiteral("routeStatusNote"));
        label->setTextFormat(Qt::PlainText);
        label->setWordWrap(true);
        m_notesLayout->addWidget(label);
    }
}

} // namespace quorvane
