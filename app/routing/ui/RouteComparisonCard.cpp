/*
 * Compares a trip's planned route with the path recorded for it, in a card whose body shows one
 * page at a time. The constructor builds the pages once. New inputs are stored and, when their key
 * has changed, start a background comparison. Its outcome passes through show(), which either
 * picks a page or hands the comparison to the map. A generation count shared with the running
 * tasks lets the result of an overtaken load be dropped. Texts, icons and colours are set in
 * retranslate(), which runs again when the inputs, the language or the palette change.
 */
#include "routing/ui/RouteComparisonCard.h"

#include "core/runtime/BackgroundTask.h"
#include "core/shell/CommonTexts.h"
#include "routing/planning/RouteComparisonProviders.h"
#include "core/shell/AppStrings.h"
#include "core/ui/MaterialIcons.h"
#include "core/ui/TextLabels.h"
#include "core/ui/ThemeAccess.h"
#include "core/ui/FontSizes.h"
#include "core/ui/LanguageFollowingDialog.h"
#include "routing/planning/RoutingSharedTexts.h"

#include <QDialog>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedLayout>
#include <QToolButton>
#include <QVBoxLayout>

namespace quorvane {

using namespace Qt::Literals::StringLiterals;

namespace {

const QColor kSevere{0xD3, 0x2F, 0x2F};
const QColor kMild{0xF5, 0x7C, 0x00};
// RouteComparisonMap::inputsOf cuts its markers to five as well. The two limits must agree, or the
// dialog would have cards without a marker on the map, or the reverse.
constexpr int kShownSections = 5;

QLabel* centred(const QString& text, QWidget* parent)
{
    QLabel* label = plainTextLabel(text, parent);
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    return label;
}

// A centred label for a page's icon, which the card draws in the theme's colours.
QLabel* iconLabel(const QString& name, QWidget* parent)
{
    auto* label = plainTextLabel(parent);
    // retranslate() finds these labels by object name and skips one it can't find, so a renamed
    // label would simply stay without an icon.
    label->setObjectName(name);
    label->setAlignment(Qt::AlignCenter);
    return label;
}

// Names what a comparison was loaded for, so that setInputs() can tell new inputs from repeated
// ones. A missing instant becomes an empty part: without a GPS result the key is "id|updated||".
// The measured distance is not part of it, so a change of that alone starts no load.
QString key(const Trip& trip, const std::optional<TripActualDistanceResult>& gps)
{
    const auto instant = [](const std::optional<Instant>& at) { return at ? at->toIsoUtc() : QString(); };
    return trip.id + u'|' + trip.updatedAt.toIsoUtc() + u'|' + instant(gps ? gps->query_start_at : std::nullopt) + u'|'
        + instant(gps ? gps->query_end_at : std::nullopt);
}

// The number counts from 1 and appears in the object name, the badge, the title and the marker
// line, so one value ties the card to its place in the list.
QWidget* sectionCard(const OffRouteSection& section, int number, const AppStrings& s, QWidget* parent)
{
    const QColor colour = isSevereOffRouteSection(section) ? kSevere : kMild;
    QColor tint = colour;
    tint.setAlphaF(0.08);
    auto* card = new QFrame(parent);
    card->setObjectName(u"offRouteSectionCard-%1"_s.arg(number));
    card->setProperty("severe", isSevereOffRouteSection(section));
    // The selector names this one frame because QLabel is a QFrame too: a plain QFrame rule would
    // put the border around every label in the card. HexArgb keeps the tint's alpha, which the
    // default name() drops; the severe colour at 0.08 becomes #14d32f2f.
    card->setStyleSheet(u"QFrame#%1 { background: %2; border: 1px solid %3; border-radius: 8px; }"_s.arg(
        card->objectName(), tint.name(QColor::HexArgb), colour.name()));
    auto* row = new QHBoxLayout(card);
    row->setContentsMargins(10, 10, 10, 10);
    row->setSpacing(10);
    QLabel* badge = plainTextLabel(QString::number(number), card);
    // A 26 pixel square with a corner radius of 13, half its side, comes out as a circle.
    badge->setFixedSize(26, 26);
    badge->setAlignment(Qt::AlignCenter);
    badge->setStyleSheet(u"background: %1; color: white; border-radius: 13px; border: none; font-weight: 600;"_s.arg(colour.name()));
    row->addWidget(badge, 0, Qt::AlignTop);
    auto* lines = new QVBoxLayout;
    lines->setSpacing(3);
    const Language language = s.language();
    // Adds one wrapped label to the column. It captures by reference, which holds because it is
    // called only before this function returns. Without a tone the text keeps its inherited
    // colour.
    const auto line = [&](const QString& text, const char* name, bool strong, std::optional<QColor> tone = std::nullopt) {
        QLabel* label = plainTextLabel(text, card);
        label->setObjectName(QString::fromLatin1(name));
        label->setWordWrap(true);
        label->setStyleSheet(u"border: none; background: transparent;"_s + (tone ? u" color: %1;"_s.arg(tone->name()) : QString()));
        if (strong) {
            QFont font = label->font();
            font.setWeight(QFont::DemiBold);
            label->setFont(font);
        }
        lines->addWidget(label);
    };
    line(s(routeComparisonTexts::sectionTitle) + QString::number(number), "offRouteSectionTitle", true, colour);
    line(s(routeComparisonTexts::sectionText), "offRouteSectionText", false);
    line(s(routeComparisonTexts::marker) + QString::number(number), "offRouteSectionMarker", true);
    // One decimal is kept, so a gap of 1.26 reads as 1.3.
    line(s(routeComparisonTexts::gap) + QString::number(section.worstGapKm, 'f', 1) + s(sharedTexts::km), "offRouteSectionGap", false);
    line(s(routeComparisonTexts::period) + offRouteSectionPeriod(section, language), "offRouteSectionPeriod", false);
    line(s(routeComparisonTexts::duration) + offRouteSectionDuration(section, language), "offRouteSectionDuration", false);
    row->addLayout(lines, 1);
    return card;
}

// The largest off-route sections, one card each. Its texts and cards are made again when the
// language it is shown in changes.
class OffRouteSectionsDialog final : public LanguageFollowingDialog {
public:
    // Builds only the frame that outlasts a language change: the scroll area and the button.
    // present() writes to both, so they have to exist before presentTexts() is called at the end.
    OffRouteSectionsDialog(QList<OffRouteSection> sections, QWidget* parent)
        : LanguageFollowingDialog(parent), m_sections(std::move(sections))
    {
        setObjectName(u"offRouteSectionsDialog"_s);
        // The dialog deletes itself once it is closed, so a pointer to it must not be used after
        // that unless it is guarded.
        setAttribute(Qt::WA_DeleteOnClose);
        auto* outer = new QVBoxLayout(this);
        m_scroll = new QScrollArea(this);
        m_scroll->setWidgetResizable(true);
        m_scroll->setFrameShape(QFrame::NoFrame);
        m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        // The content is fixed at 430 and the horizontal bar is off, so a narrower area would cut
        // off the right edge with no way to scroll to it. The extra 24 keeps the area wider than
        // its content.
        m_scroll->setMinimumWidth(430 + 24);
        outer->addWidget(m_scroll, 1);
        m_close = new QPushButton(this);
        m_close->setObjectName(u"offRouteSectionsClose"_s);
        QObject::connect(m_close, &QPushButton::clicked, this, &QDialog::accept);
        outer->addWidget(m_close, 0, Qt::AlignRight);
        presentTexts();
    }

private:
    // Builds the whole content anew instead of changing labels one by one, since the heading, the
    // cards and the last line all hold text in the current language. m_sections stays as it was
    // given, so each run shows the same sections.
    void present() override
    {
        const AppStrings& s = AppStrings::of(this);
        setWindowTitle(offRouteSectionsLabel(int(m_sections.size()), s.language()));
        auto* content = new QWidget(m_scroll);
        content->setFixedWidth(430);
        auto* column = new QVBoxLayout(content);
        column->setSpacing(10);
        QLabel* heading = plainTextLabel(offRouteSectionsLabel(int(m_sections.size()), s.language()), content);
        heading->setObjectName(u"offRouteSectionsHeading"_s);
        QFont bold = heading->font();
        bold.setWeight(QFont::Bold);
        bold = scaledBy(bold, 1.15);
        heading->setFont(bold);
        column->addWidget(heading);
        QLabel* intro = plainTextLabel(s(routeComparisonTexts::dialogIntro), content);
        intro->setObjectName(u"offRouteSectionsIntro"_s);
        intro->setWordWrap(true);
        column->addWidget(intro);
        // With seven sections this makes cards 1 to 5 and the line below says "+2"; with three it
        // makes three cards and no such line; an empty list leaves the heading and the intro.
        for (int i = 0; i < std::min<int>(kShownSections, int(m_sections.size())); ++i)
            column->addWidget(sectionCard(m_sections[i], i + 1, s, content));
        if (m_sections.size() > kShownSections) {
            QLabel* rest =
                plainTextLabel(u"+"_s + QString::number(m_sections.size() - kShownSections) + s(routeComparisonTexts::smaller), content);
            rest->setObjectName(u"offRouteSectionsRest"_s);
            QFont italic = rest->font();
            italic.setItalic(true);
            rest->setFont(italic);
            rest->setStyleSheet(u"color: grey;"_s);
            column->addWidget(rest);
        }
        column->addStretch(1);
        // takeWidget() hands the old content over to the caller, who has to delete it. On the
        // first run it returns null, and deleting null does nothing.
        delete m_scroll->takeWidget();
        // The content goes in only after its layout is filled, as QScrollArea expects the layout
        // to be there before setWidget().
        m_scroll->setWidget(content);
        m_close->setText(s(commonTexts::close));
    }

    QList<OffRouteSection> m_sections;
    QScrollArea* m_scroll = nullptr;
    QPushButton* m_close = nullptr;
};

} // namespace

// The context must not be null, as its window becomes the parent and limits the height: a window
// 500 high gives a dialog of 500, one of 900 gives 640. open() returns at once, so the caller gets
// the dialog while it is still showing.
QDialog* showOffRouteSectionsDialog(QWidget* context, const QList<OffRouteSection>& sections)
{
    auto* dialog = new OffRouteSectionsDialog(sections, context->window());
    dialog->resize(430 + 48, std::min(640, context->window()->height()));
    dialog->open();
    return dialog;
}

// Makes every page up front and keeps pointers to the labels, so later changes only set texts and
// switch the current page. No load starts here; the first one comes with setInputs().
RouteComparisonCard::RouteComparisonCard(Dependencies deps, QWidget* parent)
    : QFrame(parent)
    , m_deps(std::move(deps))
{
    setObjectName(u"routeComparisonCard"_s);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(12, 10, 12, 12);
    layout->setSpacing(8);

    auto* header = new QHBoxLayout;
    header->setSpacing(8);
    auto* icon = plainTextLabel(this);
    icon->setObjectName(u"routeComparisonIcon"_s);
    header->addWidget(icon);
    m_title = plainTextLabel(QString(), this);
    m_title->setObjectName(u"routeComparisonTitle"_s);
    m_title->setMinimumWidth(40);
    // Ignored keeps the length of the title out of the layout's reckoning. The label takes the
    // width that is left and elideTitle() fits the text to it; otherwise a long title could push
    // the card wider.
    m_title->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    QFont titleFont = m_title->font();
    titleFont.setWeight(QFont::DemiBold);
    m_title->setFont(titleFont);
    header->addWidget(m_title, 1);
    m_fullscreenButton = new QToolButton(this);
    m_fullscreenButton->setObjectName(u"routeComparisonFullscreen"_s);
    m_fullscreenButton->setAutoRaise(true);
    // The callback is looked up at the click and not captured, because setInputs() can replace or
    // clear it at any time.
    connect(m_fullscreenButton, &QToolButton::clicked, this, [this] {
        if (m_toggleFullscreen)
            m_toggleFullscreen();
    });
    header->addWidget(m_fullscreenButton);
    m_refresh = new QToolButton(this);
    m_refresh->setObjectName(u"routeComparisonRefresh"_s);
    m_refresh->setAutoRaise(true);
    connect(m_refresh, &QToolButton::clicked, this, &RouteComparisonCard::refreshFromGps);
    header->addWidget(m_refresh);
    layout->addLayout(header);

    auto* body = new QWidget(this);
    m_body = new QStackedLayout(body);
    layout->addWidget(body, 1);

    m_loadingPage = new QWidget(body);
    m_loadingPage->setObjectName(u"routeComparisonLoading"_s);
    auto* loading = new QVBoxLayout(m_loadingPage);
    loading->addStretch(1);
    auto* bar = new QProgressBar(m_loadingPage);
    // A range of 0 to 0 turns the bar into a busy indicator, as the length of the load isn't
    // known.
    bar->setRange(0, 0);
    bar->setTextVisible(false);
    bar->setMaximumHeight(4);
    loading->addWidget(bar);
    m_loadingText = centred(QString(), m_loadingPage);
    m_loadingText->setObjectName(u"routeComparisonLoadingText"_s);
    loading->addWidget(m_loadingText);
    loading->addStretch(1);
    m_body->addWidget(m_loadingPage);

    m_errorPage = new QWidget(body);
    m_errorPage->setObjectName(u"routeComparisonError"_s);
    auto* error = new QVBoxLayout(m_errorPage);
    error->addStretch(1);
    error->addWidget(iconLabel(u"routeComparisonErrorIcon"_s, m_errorPage));
    m_errorText = centred(QString(), m_errorPage);
    m_errorText->setObjectName(u"routeComparisonErrorText"_s);
    error->addWidget(m_errorText);
    m_retry = new QPushButton(m_errorPage);
    m_retry->setObjectName(u"routeComparisonRetry"_s);
    connect(m_retry, &QPushButton::clicked, this, &RouteComparisonCard::retry);
    error->addWidget(m_retry, 0, Qt::AlignCenter);
    error->addStretch(1);
    m_body->addWidget(m_errorPage);

    // The explanation scrolls when the card is low.
    auto* noneScroll = new QScrollArea(body);
    // The stack holds the scroll area, not the page inside it, so show() has to switch to
    // m_noneScroll and not to m_nonePage.
    m_noneScroll = noneScroll;
    noneScroll->setObjectName(u"routeComparisonNone"_s);
    noneScroll->setWidgetResizable(true);
    noneScroll->setFrameShape(QFrame::NoFrame);
    m_nonePage = new QWidget(noneScroll);
    auto* none = new QVBoxLayout(m_nonePage);
    none->addStretch(1);
    none->addWidget(iconLabel(u"routeComparisonNoneIcon"_s, m_nonePage));
    m_noneTitle = centred(QString(), m_nonePage);
    m_noneTitle->setObjectName(u"routeComparisonNoneTitle"_s);
    none->addWidget(m_noneTitle);
    m_noneText = centred(QString(), m_nonePage);
    m_noneText->setObjectName(u"routeComparisonNoneText"_s);
    none->addWidget(m_noneText);
    none->addStretch(1);
    noneScroll->setWidget(m_nonePage);
    m_body->addWidget(noneScroll);

    m_map = new RouteComparisonMap(m_deps.map, body);
    m_body->addWidget(m_map);
    // This has to come last: retranslate() uses the labels and buttons made above without checking
    // them for null.
    retranslate();
}

// Moving the count on makes a comparison still under way fail the generation check in load(), so
// it doesn't write to a card that is being destroyed.
RouteComparisonCard::~RouteComparisonCard()
{
    ++*m_generation;
}

void RouteComparisonCard::setInputs(Trip trip, std::optional<TripActualDistanceResult> gps, bool fullscreen,
    std::function<void()> onToggleFullscreen)
{
    // The key is taken first, because the moves below leave trip and gps without their values.
    const QString next = key(trip, gps);
    m_trip = std::move(trip);
    m_gps = std::move(gps);
    m_fullscreen = fullscreen;
    m_toggleFullscreen = std::move(onToggleFullscreen);
    // Runs even when nothing is loaded, since the full-screen state, the callback and the trip
    // number affect the header without being part of the key.
    retranslate();
    // m_loadedKey starts without a value, so the first call always loads.
    if (m_loadedKey != next) {
        // The key is noted before the outcome is known. After a failure the same inputs therefore
        // don't load again by themselves; that takes retry() or a refresh.
        m_loadedKey = next;
        load(false);
    }
}

// Ignored while a load is running. Otherwise it repeats the load for the stored inputs and passes
// true for refresh, where setInputs() and retry() pass false.
void RouteComparisonCard::refreshFromGps()
{
    if (m_state != State::loading)
        load(true);
}

void RouteComparisonCard::retry()
{
    load(false);
}

// Starts a comparison for the stored inputs. The loading state is shown at once, and the task
// later ends in error, none or comparison. Without a source the card goes straight to none and no
// task starts.
void RouteComparisonCard::load(bool refresh)
{
    // Each load takes the next number and so retires the ones before it. If load 1 is still
    // waiting when load 2 begins, its result finds the count at 2 and is dropped, even if it
    // arrives last.
    const int generation = ++*m_generation;
    m_comparison.reset();
    show(State::loading);
    if (!m_deps.compare) {
        show(State::none);
        return;
    }
    // The task works on its own copies, so a setInputs() call during the wait can't change what is
    // being compared, and the shared pointer keeps the source alive until the task is done with
    // it.
    auto compare = m_deps.compare;
    auto trip = m_trip;
    const std::optional<Instant> from = m_gps ? m_gps->query_start_at : std::nullopt;
    const std::optional<Instant> to = m_gps ? m_gps->query_end_at : std::nullopt;
    // The captures belong to the lambda object and not to the coroutine's frame, so that object
    // has to live until the coroutine has ended.
    startOwnedTask(this, u"routeComparison"_s,
        [this, guard = QPointer<RouteComparisonCard>(this), current = std::weak_ptr<int>(m_generation), generation, compare, trip,
            from, to, refresh]() -> QCoro::Task<void> {
            std::optional<RouteComparison> result;
            bool failed = false;
            // Covers both the call and the wait, so an exception from either one leads to the
            // error page and doesn't leave the card loading.
            try {
                auto task = compare->compare(trip, from, to, refresh);
                result = co_await task;
            } catch (...) {
                failed = true;
            }
            // The card may be gone or loading something else after the wait, so no member is
            // touched before this check. The weak pointer is locked first, as the count can only
            // be read while it still exists.
            const std::shared_ptr<int> alive = current.lock();
            if (!guard || !alive || *alive != generation)
                co_return;
            m_comparison = std::move(result);
            // Failure is tested first because it too leaves the result empty; an empty result
            // without a failure means there is nothing to compare.
            show(failed ? State::error : m_comparison ? State::comparison : State::none);
        });
}

// Makes the body match the state. It can be called again with the same state, as changeEvent()
// does, and then builds the state's extra widgets afresh. For State::comparison, m_comparison must
// already hold a value.
void RouteComparisonCard::show(State state)
{
    m_state = state;
    // The map's legend row keeps the place of a hidden control: the old ones leave their layouts
    // now and go once the events under way are delivered.
    for (QWidget* old : {static_cast<QWidget*>(m_sectionsButton.data()), m_loadingBelow.data()}) {
        if (!old)
            continue;
        // The map has given these widgets a new parent, the legend row or the map itself, so the
        // layout to leave is that of the current parent and not one of the card's.
        if (QWidget* holder = old->parentWidget(); holder && holder->layout())
            holder->layout()->removeWidget(old);
        old->hide();
        old->deleteLater();
    }
    // The old widgets live on until their deferred deletion. Clearing the pointers keeps another
    // show() before then from retiring them a second time.
    m_sectionsButton = nullptr;
    m_loadingBelow = nullptr;
    m_refresh->setEnabled(state != State::loading);
    const AppStrings& s = AppStrings::of(this);
    switch (state) {
    case State::loading: {
        const RouteComparison planned = plannedOnlyComparison(m_trip);
        // A line needs two points. With them the planned route is already on the map while the
        // rest loads, with the bar below it; with none or one, the plain loading page is shown.
        if (planned.plannedPoints.size() >= 2) {
            // Made without a parent: setComparison() adopts it, which is certain here because
            // there are planned points.
            auto* progress = new QWidget;
            progress->setObjectName(u"routeComparisonLoadingBelowMap"_s);
            auto* column = new QVBoxLayout(progress);
            column->setContentsMargins(0, 0, 0, 0);
            auto* bar = new QProgressBar(progress);
            bar->setRange(0, 0);
            bar->setTextVisible(false);
            bar->setMaximumHeight(4);
            column->addWidget(bar);
            column->addWidget(centred(s(routeComparisonTexts::loading), progress));
            m_loadingBelow = progress;
            m_map->setComparison(planned, {}, nullptr, progress);
            m_body->setCurrentWidget(m_map);
        } else {
            m_body->setCurrentWidget(m_loadingPage);
        }
        break;
    }
    case State::error:
        m_body->setCurrentWidget(m_errorPage);
        break;
    case State::none:
        m_body->setCurrentWidget(m_noneScroll);
        break;
    case State::comparison: {
        const Language language = s.language();
        const int count = int(m_comparison->offRouteSections.size());
        QPushButton* sections = nullptr;
        if (count > 0) {
            sections = new QPushButton(offRouteSectionsLabel(count, language));
            sections->setObjectName(u"routeComparisonSections"_s);
            sections->setProperty("variant", u"text"_s);
            sections->setIcon(materialIconOf(materialIcon::route, themeOf(this).scheme.primary, 18));
            // The button keeps its own copy of the list, so a click still has its sections after
            // m_comparison has been reset.
            const QList<OffRouteSection> list = m_comparison->offRouteSections;
            connect(sections, &QPushButton::clicked, this, [this, list] { showOffRouteSectionsDialog(this, list); });
        }
        m_sectionsButton = sections;
        m_map->setComparison(*m_comparison, routeComparisonNote(*m_comparison, m_gps && m_gps->actual_distance_meters, language), sections);
        m_body->setCurrentWidget(m_map);
        break;
    }
    }
}

void RouteComparisonCard::resizeEvent(QResizeEvent* event)
{
    QFrame::resizeEvent(event);
    elideTitle();
}

// Cuts the text from m_titleText and not from the label. Starting from the shortened text, the
// title could never grow back when the card gets wider. The floor of 40 covers a label that has
// not been laid out yet.
void RouteComparisonCard::elideTitle()
{
    m_title->setText(m_title->fontMetrics().elidedText(m_titleText, Qt::ElideRight, std::max(40, m_title->width())));
}

void RouteComparisonCard::changeEvent(QEvent* event)
{
    QFrame::changeEvent(event);
    if (event->type() == QEvent::LanguageChange || event->type() == QEvent::PaletteChange) {
        retranslate();
        // The note and the sections' label follow the language.
        if (m_state == State::comparison || m_state == State::loading)
            show(m_state);
    }
}

void RouteComparisonCard::retranslate()
{
    const AppStrings& s = AppStrings::of(this);
    const AppTheme& theme = themeOf(this);
    if (auto* icon = findChild<QLabel*>(u"routeComparisonIcon"_s))
        icon->setPixmap(materialIconOf(materialIcon::route, theme.scheme.primary, 20).pixmap(20, 20));
    // The pages' icons are drawn in the theme's colours, so a switch of theme draws them again.
    if (auto* icon = findChild<QLabel*>(u"routeComparisonErrorIcon"_s))
        icon->setPixmap(materialIconOf(materialIcon::error, theme.scheme.error, 32).pixmap(32, 32));
    if (auto* icon = findChild<QLabel*>(u"routeComparisonNoneIcon"_s))
        icon->setPixmap(materialIconOf(materialIcon::map, theme.scheme.outline, 32).pixmap(32, 32));
    // In full screen the trip number follows the title after a dot; otherwise the title stands
    // alone.
    const QString title = s(routeComparisonTexts::title) + (m_fullscreen ? u" · "_s + m_trip.tripNumber : QString());
    m_titleText = title;
    m_title->setToolTip(title);
    elideTitle();
    // Without a callback the switch would do nothing, so it is hidden.
    m_fullscreenButton->setVisible(bool(m_toggleFullscreen));
    m_fullscreenButton->setToolTip(s(m_fullscreen ? routeComparisonTexts::exitFullscreen : routingSharedTexts::viewFullscreen));
    m_fullscreenButton->setIcon(materialIconOf(m_fullscreen ? materialIcon::fullscreenExit : materialIcon::fullscreen, theme.scheme.onSurface, 20));
    m_refresh->setToolTip(s(routeComparisonTexts::refresh));
    m_refresh->setIcon(materialIconOf(materialIcon::refresh, theme.scheme.onSurface, 20));
    m_loadingText->setText(s(routeComparisonTexts::loading));
    m_errorText->setText(s(routeComparisonTexts::error));
    m_retry->setText(s(commonTexts::retry));
    m_noneTitle->setText(s(routingSharedTexts::noRouteGeometryAvailable));
    // The explanation depends on the GPS result: with a measured distance it is the odometer text,
    // without one the text about the history that is required.
    m_noneText->setText(s(m_gps && m_gps->actual_distance_meters ? routeComparisonTexts::odometerOnly : routeComparisonTexts::historyRequired));
    // A new sheet is itself a palette change: set it only when it differs.
    const QString sheet = u"QFrame#routeComparisonCard { background: %1; border: 1px solid %2; border-radius: 10px; }"_s.arg(
        theme.scheme.surface.name(), theme.scheme.outlineVariant.name());
    if (styleSheet() != sheet)
        setStyleSheet(sheet);
}

} // namespace quorvane
