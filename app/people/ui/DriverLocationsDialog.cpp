/*
 * Shows the drivers' locations in a dialog fed by one provider, driverLiveLocationsProvider. A
 * subscription leads each change to showState, which reads the provider's state, picks which of
 * the progress bar, the retry button and the list are visible, and passes the rows on to the view.
 * Refresh and retry both just invalidate the provider, so new data comes back along that same
 * path. build creates the widgets on its first run and only renews texts and icons on later ones.
 */
#include "people/ui/DriverLocationsDialog.h"

#include "core/runtime/ProviderContainer.h"
#include "core/shell/AppStrings.h"
#include "core/shell/CommonTexts.h"
#include "core/ui/MapTileSource.h"
#include "core/ui/MaterialIcons.h"
#include "core/ui/ScreenState.h"
#include "core/ui/TextLabels.h"
#include "core/ui/ThemeAccess.h"
#include "core/ui/TileMapWidget.h"
#include "people/DriverAppProviders.h"
#include "people/ui/DriverAppWidgets.h"
#include "people/ui/DriverLocationsViews.h"
#include "people/ui/DriverLocationsViewsParts.h"

#include <QEvent>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>
#include <cmath>

namespace quorvane {

void openDriverLocationsDialog(QWidget* context, const PageContext& people)
{
    auto* dialog = new DriverLocationsDialog(people, context ? context->window() : nullptr);
    // open() returns at once and no pointer is kept here, so the dialog has to delete itself when
    // it closes.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->open();
}

DriverLocationsDialog::DriverLocationsDialog(PageContext context, QWidget* parent)
    : QDialog(parent), m_context(std::move(context))
{
    setObjectName(QStringLiteral("driverLocationsDialog"));
    setMaximumWidth(960);
    // A parent of 1200 by 800 gives 960 by 680; one 800 wide gives a width of 776, which leaves 24
    // pixels of the parent uncovered.
    if (parent)
        resize(std::min(960, parent->width() - 24), int(parent->height() * 0.85));
    else
        resize(960, 640);
    QPointer<DriverLocationsDialog> self(this);
    // The zero timer moves showState out of the provider's notification and into the event loop,
    // where it reads whatever state holds by then. The QPointer covers a dialog that is deleted
    // between the notification and that later turn.
    m_subscription = m_context.account->listen(driverLiveLocationsProvider, [self] {
        QTimer::singleShot(0, self, [self] {
            if (self)
                self->showState();
        });
    });
    build();
}

// Defined here because the header only forward declares ProviderSubscription, and unique_ptr needs
// the complete type to delete it.
DriverLocationsDialog::~DriverLocationsDialog() = default;

void DriverLocationsDialog::build()
{
    const AppStrings& strings = AppStrings::of(this);
    const AppTheme& theme = themeOf(this);
    setWindowTitle(strings(driverLocationsViewsTexts::title));
    // A layout exists from the second call on. Without this branch a language or theme change
    // would create every widget again.
    if (layout()) {
        // Texts and icons follow the language and theme; the view and its camera stay.
        findChild<QLabel*>(QStringLiteral("driverLocationsTitle"))->setText(strings(driverLocationsViewsTexts::title));
        auto* refresh = findChild<QToolButton*>(QStringLiteral("driverLocationsRefresh"));
        refresh->setToolTip(strings(commonTexts::refresh));
        refresh->setIcon(materialIconOf(materialIcon::refresh, theme.scheme.onSurface, 22));
        auto* close = findChild<QToolButton*>(QStringLiteral("driverLocationsClose"));
        close->setToolTip(strings(commonTexts::close));
        close->setIcon(materialIconOf(materialIcon::close, theme.scheme.onSurface, 22));
        // m_retry is declared as a plain QWidget but is only ever set from the button created
        // below, so the cast must change if that widget does.
        auto* retry = static_cast<QPushButton*>(m_retry);
        retry->setText(strings(driverLocationsViewsTexts::unavailable));
        retry->setIcon(materialIconOf(materialIcon::refresh, theme.scheme.primary, 18));
        return;
    }
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(12, 12, 12, 12);
    // The prefix given here has to stay in step with the object names that the branch above looks
    // up.
    addDialogTitleRow(this, layout, QStringLiteral("driverLocations"), strings(driverLocationsViewsTexts::title), strings(commonTexts::refresh),
        strings(commonTexts::close), [this] { m_context.account->invalidate(driverLiveLocationsProvider); });
    auto* spinner = new QProgressBar(this);
    spinner->setObjectName(QStringLiteral("driverLocationsProgress"));
    // An equal minimum and maximum of 0 turns the bar into Qt's busy indicator, as no progress
    // figure is known.
    spinner->setRange(0, 0);
    spinner->setTextVisible(false);
    spinner->setMaximumHeight(4);
    m_spinner = spinner;
    layout->addWidget(spinner);
    auto* retry = variantButton(QStringLiteral("driverLocationsRetry"), strings(driverLocationsViewsTexts::unavailable), "text", this);
    retry->setIcon(materialIconOf(materialIcon::refresh, theme.scheme.primary, 18));
    connect(retry, &QPushButton::clicked, this, [this] { m_context.account->invalidate(driverLiveLocationsProvider); });
    m_retry = retry;
    layout->addWidget(retry, 0, Qt::AlignCenter);
    m_scroll = new QScrollArea(this);
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_view = new DriverLocationsView(m_context, m_scroll);
    m_scroll->setWidget(m_view);
    layout->addWidget(m_scroll, 1);
    // Shows the state the provider already has instead of waiting for its next change; all the
    // widgets that showState touches must exist by now.
    showState();
}

void DriverLocationsDialog::showState()
{
    // The three checks are independent: a state that is loading and still holds a value shows the
    // bar above the list. Without a value the view keeps its last rows but is hidden with the
    // scroll area.
    const auto& state = m_context.account->read(driverLiveLocationsProvider);
    m_spinner->setVisible(state.isLoading());
    m_retry->setVisible(state.hasError());
    m_scroll->setVisible(state.hasValue());
    if (const auto* rows = state.valueOrNull())
        m_view->setRows(*rows);
}

void DriverLocationsDialog::changeEvent(QEvent* event)
{
    QDialog::changeEvent(event);
    rebuildOnLookChange(this, event, m_buildPending, [this] { build(); });
}

} // namespace quorvane
