/*
 * Builds the collapsible navigation panel and the shell that swaps it for a bottom bar by width.
 * The panel has two inputs, the shared NavigationState and the width of its parent, and expanded()
 * turns them into one answer. When either changes, syncWidth moves the panel width and the label
 * opacity towards that answer, and rebuild refreshes texts, icons, availability and header on the
 * existing widgets. Items are made once in the constructor; a click on one goes to the router by
 * its path.
 */
#include "core/ui/Dividers.h"
#include "core/ui/SideNavigation.h"

#include "core/shell/AppRouter.h"
#include "core/shell/AppStrings.h"
#include "core/shell/CommonTexts.h"
#include "core/ui/MaterialIcons.h"
#include "core/ui/ModalDialogs.h"
#include "core/ui/NavigationState.h"
#include "core/ui/NavigationWidgets.h"
#include "core/ui/NavigationWidgetsParts.h"
#include "core/ui/TextLabels.h"
#include "core/ui/ThemeAccess.h"

#include <QAbstractButton>
#include <QEvent>
#include <QGraphicsOpacityEffect>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QToolButton>
#include <QVariantAnimation>
#include <QVBoxLayout>

namespace quorvane {

namespace {

using navigationWidgetsParts::activateOnEnter;
using navigationWidgetsParts::dividerColor;
using navigationWidgetsParts::navigationItemStyle;

QToolButton* flatButton(QWidget* parent, const char* objectName)
{
    auto* button = new QToolButton(parent);
    // rebuild looks both header toggles up by these names to set their icons, so a rename has to
    // be made there too.
    button->setObjectName(QString::fromLatin1(objectName));
    button->setAutoRaise(true);
    button->setCursor(Qt::PointingHandCursor);
    // Tab reaches the button, but a click on it does not move the keyboard focus.
    button->setFocusPolicy(Qt::TabFocus);
    return button;
}

} // namespace

// ---------------------------------------------------------------------------------------------
SideNavigation::SideNavigation(AppRouter& router, NavigationState& state, QWidget* parent)
    : QWidget(parent), m_router(router), m_state(state),
      m_width(state.sidebarExpanded() ? navigationMetrics::sideExpandedWidth : navigationMetrics::sideCollapsedWidth),
      m_lastExpanded(state.sidebarExpanded()), m_labelOpacity(state.sidebarExpanded() ? 1.0 : 0.0)
{
    setObjectName(QStringLiteral("sideNavigation"));
    // The shared state gives the first width; a narrow frame is taken into account only at the end
    // of the constructor.
    setFixedWidth(m_width);
    // The animation writes through the Qt property of this name, so each of its steps runs
    // setPanelWidth and with it the header check.
    m_animation = new QPropertyAnimation(this, "panelWidth", this);
    m_animation->setDuration(animationMs);
    m_animation->setEasingCurve(QEasingCurve::InOutCubic);
    m_labelFade = new QVariantAnimation(this);
    m_labelFade->setObjectName(QStringLiteral("sideNavLabelFade"));
    m_labelFade->setDuration(animationMs);
    m_labelFade->setEasingCurve(QEasingCurve::Linear);
    connect(m_labelFade, &QVariantAnimation::valueChanged, this,
            [this](const QVariant& value) { setLabelOpacity(value.toDouble()); });

    auto* column = new QVBoxLayout(this);
    // The one pixel on the right stays free for the divider that paintEvent draws there.
    column->setContentsMargins(0, 0, 1, 0);
    column->setSpacing(0);

    m_header = new QWidget(this);
    m_header->setObjectName(QStringLiteral("sideNavHeader"));
    m_header->setFixedHeight(56);
    auto* headerStack = new QHBoxLayout(m_header);
    headerStack->setContentsMargins(0, 0, 0, 0);

    // Both forms of the header are built up front and updateHeader shows one of them, so a toggle
    // creates no widgets.
    m_headerCompact = new QWidget(m_header);
    auto* compactRow = new QHBoxLayout(m_headerCompact);
    compactRow->setContentsMargins(0, 0, 0, 0);
    compactRow->addStretch(1);
    auto* compactToggle = flatButton(m_headerCompact, "sideNavToggleCompact");
    // The header's toggles keep their narrow columns beside the profile, which the app's tool
    // buttons would widen.
    fixToolButtonSize(compactToggle, QSize(36, 56));
    compactRow->addWidget(compactToggle);
    connect(compactToggle, &QToolButton::clicked, this, &SideNavigation::toggle);

    m_headerExpanded = new QWidget(m_header);
    auto* expandedRow = new QHBoxLayout(m_headerExpanded);
    expandedRow->setContentsMargins(0, 0, 0, 0);
    expandedRow->setSpacing(0);
    auto* profile = new QPushButton(m_headerExpanded);
    profile->setObjectName(QStringLiteral("sideNavProfile"));
    profile->setFlat(true);
    profile->setCursor(Qt::PointingHandCursor);
    activateOnEnter(profile);
    profile->setFixedHeight(56);
    auto* profileRow = new QHBoxLayout(profile);
    profileRow->setContentsMargins(16, 0, 4, 0);
    profileRow->setSpacing(8);
    m_profileRow = profileRow;
    m_profileName = plainTextLabel(QString(), profile);
    m_profileName->setObjectName(QStringLiteral("sideNavProfileName"));
    m_profileName->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_profileName->setMinimumWidth(0);
    // An ignored width hint keeps a long name from claiming more than the row has left beside the
    // avatar and the toggle.
    m_profileName->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    // A first and a last name take two lines of the 56 px row rather than losing their end to the
    // panel's edge.
    m_profileName->setWordWrap(true);
    profileRow->addWidget(m_profileName, 1);
    // updateAvatar reaches the button as the parent of the name label and inserts into
    // m_profileRow, so both have to be set by now.
    updateAvatar();
    expandedRow->addWidget(profile, 1);
    connect(profile, &QPushButton::clicked, this, [this] {
        if (const QString& path = m_state.entries().profilePath(); !path.isEmpty())
            m_router.push(path);
    });
    auto* expandedToggle = flatButton(m_headerExpanded, "sideNavToggle");
    fixToolButtonSize(expandedToggle, QSize(40, 56));
    expandedRow->addWidget(expandedToggle);
    connect(expandedToggle, &QToolButton::clicked, this, &SideNavigation::toggle);

    headerStack->addWidget(m_headerCompact);
    headerStack->addWidget(m_headerExpanded);
    column->addWidget(m_header);

    auto* list = new QWidget(this);
    m_items = new QVBoxLayout(list);
    m_items->setContentsMargins(0, 0, 0, 0);
    m_items->setSpacing(0);
    // The set of items is fixed here. Later changes of state only refresh them, and show or hide
    // those that have a shownWhile condition.
    for (const NavigationDestination& item : state.entries().destinations(NavigationPlace::side))
        m_items->addWidget(makeItem(item));
    m_items->addStretch(1);
    column->addWidget(list, 1);
    column->addWidget(hairline(this, dividerColor(themeOf(this))));
    if (const NavigationDestination* footer = state.entries().sideFooter())
        column->addWidget(makeItem(*footer));
    // The context is taken once, at construction, and handed to each factory in turn. A factory
    // that returns null adds nothing, and without a context source none is called.
    if (state.contextSource()) {
        const PageContext context = state.contextSource()();
        for (const SideNavigationWidget& make : state.entries().sideWidgets()) {
            if (QWidget* widget = make(context, this))
                column->addWidget(widget, 0, Qt::AlignHCenter);
        }
    }
    column->addWidget(hairline(this, dividerColor(themeOf(this))));
    m_version = new VersionTag(state, state.sidebarExpanded(), this);
    column->addWidget(m_version);

    connect(&state, &NavigationState::changed, this, [this] {
        syncWidth(true);
        updateAvatar();
        rebuild();
    });
    // The opacity was chosen in the initialiser list, but labels and icons exist only now; this
    // call applies it to them.
    setLabelOpacity(m_labelOpacity);
    // The frame's width decides the rail; a frame made later is not there to watch.
    if (parentWidget()) {
        parentWidget()->installEventFilter(this);
        // A frame that is not on screen yet has no settled width, so it counts as wide until
        // eventFilter sees its next resize.
        m_narrow = parentWidget()->width() < navigationMetrics::railBreakpoint && parentWidget()->isVisible();
        // m_lastExpanded still holds the shared state's value, so this acts only if the narrow
        // frame disagrees: with the sidebar expanded, expanded() is now false and the panel takes
        // its collapsed width at once.
        syncWidth(false);
    }
    rebuild();
}

// Makes one row and registers it for later refreshes; the caller places it in a layout. Text,
// colours and tooltip stay unset until rebuild fills them in.
QWidget* SideNavigation::makeItem(const NavigationDestination& destination)
{
    auto* item = new QPushButton(this);
    item->setObjectName(QString::fromLatin1(destination.objectName));
    item->setFlat(true);
    item->setFixedHeight(48);
    item->setCursor(Qt::PointingHandCursor);
    item->setFocusPolicy(Qt::StrongFocus);
    activateOnEnter(item);
    auto* row = new QHBoxLayout(item);
    row->setContentsMargins(28, 0, 0, 0);
    row->setSpacing(0);
    auto* icon = new MaterialIconLabel(destination.icon, 24, item);
    // Icon and label let the mouse through, so a press anywhere on the row reaches the button
    // beneath them.
    icon->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto* label = new QLabel(item);
    label->setObjectName(QString::fromLatin1(destination.objectName) + QStringLiteral("Label"));
    label->setContentsMargins(16, 0, 16, 0);
    label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    // The label owns the effect. setLabelOpacity casts it back without a check, so each label in
    // m_itemLabels needs one of exactly this type.
    label->setGraphicsEffect(new QGraphicsOpacityEffect(label));
    row->addWidget(icon);
    row->addWidget(label, 1);
    // These three additions belong together: rebuild walks m_itemWidgets and uses the same index
    // on icons and labels, so an item missing from one list would shift the ones after it.
    m_itemIcons.push_back(icon);
    m_itemLabels.push_back(label);
    m_itemWidgets.emplace_back(item, &m_itemDestinations.emplace_back(destination));
    // The click handler keeps its own copy of the path, since the reference passed in need not
    // outlive this call.
    const QString path = destination.path;
    connect(item, &QPushButton::clicked, this, [this, path] { m_router.go(path); });
    return item;
}

// Brings the existing widgets up to date with language, theme and state. It creates no items, so
// it can be run again after any change, but it needs every part the constructor makes.
void SideNavigation::rebuild()
{
    const AppStrings& strings = AppStrings::of(this);
    const AppTheme& theme = themeOf(this);
    for (std::size_t i = 0; i < m_itemWidgets.size(); ++i) {
        auto [widget, destination] = m_itemWidgets[i];
        m_itemLabels[i]->setText(strings(destination->label));
        m_itemLabels[i]->setFont(theme.font(TextStyleRole::bodyMedium));
        // Collapsed, the icon alone does not say where it leads: the label comes as a tooltip.
        const bool collapsed = !expanded();
        const bool available = m_state.isAvailable(destination->path);
        widget->setEnabled(available);
        // Being unavailable comes first and explains itself. Otherwise the label is the tooltip of
        // a collapsed item or of one with a shownWhile condition; the empty string removes a
        // tooltip left from an earlier state.
        if (!available)
            widget->setToolTip(strings(navigationTexts::notAvailable));
        else
            widget->setToolTip(collapsed || destination->shownWhile ? strings(destination->label) : QString());
        m_itemIcons[i]->setEnabled(available);
        if (auto* glyph = qobject_cast<MaterialIconLabel*>(m_itemIcons[i])) {
            QColor dimmed = theme.scheme.onSurface;
            dimmed.setAlphaF(0.38);
            glyph->setColor(available ? QColor() : dimmed);
        }
        m_itemLabels[i]->setEnabled(available);
        widget->setStyleSheet(navigationItemStyle(theme));
        // Items without a condition are left alone here, so their visibility is not forced on each
        // refresh.
        if (destination->shownWhile)
            widget->setVisible(m_state.isShown(*destination));
    }
    // The header's profile button is made once; its focus ring follows the theme like the items'.
    if (auto* profile = m_headerExpanded->findChild<QPushButton*>(QStringLiteral("sideNavProfile")))
        profile->setStyleSheet(navigationItemStyle(theme));
    const bool open = expanded();
    for (const char* name : {"sideNavToggleCompact", "sideNavToggle"}) {
        if (auto* toggle = findChild<QToolButton*>(QString::fromLatin1(name))) {
            toggle->setIcon(materialIconOf(open ? materialIcon::chevronLeft : materialIcon::chevronRight,
                                           theme.scheme.onSurface, 20));
            toggle->setIconSize(QSize(20, 20));
        }
    }
    QFont nameFont = theme.font(TextStyleRole::titleMedium);
    nameFont.setWeight(QFont::Bold);
    m_profileName->setFont(nameFont);
    // A missing name and an empty one end alike: both become an empty string and show the general
    // word for a user.
    const QString name = m_state.profileName().value_or(QString());
    m_profileName->setText(name.isEmpty() ? strings(commonTexts::user) : name);
    m_version->setExpanded(open);
    updateHeader();
    update();
}

void SideNavigation::updateAvatar()
{
    // State changes of other kinds come through here too, and the generation number keeps them
    // from making the avatar again. On the first call m_avatar is null, so one is made even if
    // both generations are 0.
    if (m_avatar && m_avatarGeneration == m_state.avatarGeneration())
        return;
    m_avatarGeneration = m_state.avatarGeneration();
    // Deleting the widget also takes it out of the row, so the new one can go in at index 0,
    // before the name.
    delete m_avatar;
    auto* profile = m_profileName->parentWidget();
    const NavigationState::AvatarView& view = m_state.avatarView();
    m_avatar = view ? view(navigationMetrics::sideAvatarSize, profile) : nullptr;
    // Reached when no view is set as well as when the view returns null; the outline icon stands
    // in for both.
    if (!m_avatar)
        m_avatar = new MaterialIconLabel(materialIcon::personOutline, navigationMetrics::sideAvatarSize, profile);
    m_avatar->setObjectName(QStringLiteral("sideNavAvatar"));
    // The whole row opens the personal settings; the avatar itself never takes the click.
    m_avatar->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_profileRow->insertWidget(0, m_avatar);
}

// In a narrow frame the shared value is ignored: with the sidebar expanded and m_openWhileNarrow
// false, the result is false.
bool SideNavigation::expanded() const
{
    return m_narrow ? m_openWhileNarrow : m_state.sidebarExpanded();
}

void SideNavigation::toggle()
{
    // In a wide frame the shared state is what changes, and the panel follows through its slot on
    // NavigationState::changed. The narrow choice is private to this panel and signals nothing, so
    // width and contents are updated directly below.
    if (!m_narrow) {
        m_state.toggleSidebar();
        return;
    }
    m_openWhileNarrow = !m_openWhileNarrow;
    syncWidth(true);
    rebuild();
}

void SideNavigation::setNarrow(bool narrow)
{
    if (narrow == m_narrow)
        return;
    m_narrow = narrow;
    // Cleared in both directions: a panel opened in a narrow frame is collapsed again when the
    // frame has been wide in between.
    m_openWhileNarrow = false;
    // The frame's width changed at once: the panel follows without an animation.
    syncWidth(false);
    rebuild();
}

bool SideNavigation::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == parentWidget() && event->type() == QEvent::Resize)
        setNarrow(parentWidget()->width() < navigationMetrics::railBreakpoint);
    // The filter only watches; the event goes on, so the parent still handles its own resize.
    return QWidget::eventFilter(watched, event);
}

void SideNavigation::syncWidth(bool animate)
{
    const bool open = expanded();
    // State changes that leave the form as it was end here, so they neither restart nor cut short
    // a running animation.
    if (open == m_lastExpanded)
        return;
    m_lastExpanded = open;
    const int target = open ? navigationMetrics::sideExpandedWidth : navigationMetrics::sideCollapsedWidth;
    const double opacity = open ? 1.0 : 0.0;
    // Both animations stop first, since a running one would overwrite directly set values at its
    // next step.
    m_animation->stop();
    m_labelFade->stop();
    if (!animate || !isVisible()) {
        setPanelWidth(target);
        setLabelOpacity(opacity);
        return;
    }
    // Starting from the present width keeps a reversal smooth: a panel closing from 250 to 80 that
    // is toggled at 170 grows from 170 back to 250.
    m_animation->setStartValue(m_width);
    m_animation->setEndValue(target);
    m_animation->start();
    m_labelFade->setStartValue(m_labelOpacity);
    m_labelFade->setEndValue(opacity);
    m_labelFade->start();
}

void SideNavigation::setLabelOpacity(double opacity)
{
    m_labelOpacity = opacity;
    // With the labels gone the icons stand in the middle of the narrow panel.
    for (QWidget* icon : m_itemIcons) {
        auto* row = static_cast<QHBoxLayout*>(icon->parentWidget()->layout());
        // With a collapsed width of 80, a margin of 28 and an icon of 24 leave 28 on the right, so
        // the change to centring moves the icon by a pixel at most.
        row->setContentsMargins(opacity > 0 ? 28 : 0, 0, 0, 0);
        row->setAlignment(icon, opacity > 0 ? Qt::Alignment() : Qt::AlignCenter);
    }
    for (QLabel* label : m_itemLabels) {
        label->setVisible(opacity > 0);
        // A fully shown label draws directly; only a fading one takes the effect's extra pass.
        auto* effect = static_cast<QGraphicsOpacityEffect*>(label->graphicsEffect());
        effect->setOpacity(opacity);
        effect->setEnabled(opacity < 1);
    }
}

void SideNavigation::setPanelWidth(int width)
{
    m_width = width;
    setFixedWidth(width);
    // The header depends on the width as well as on the state, so it is checked again at each step
    // of an animation.
    updateHeader();
}

bool SideNavigation::showsExpandedHeader() const
{
    // Opening, the compact header stays until the panel is wide enough for the profile row.
    // Closing, expanded() is false from the start, so the compact header returns at once.
    return expanded() && m_width >= navigationMetrics::sideHeaderMinWidth;
}

void SideNavigation::updateHeader()
{
    m_header->setVisible(m_state.signedIn());
    const bool full = showsExpandedHeader();
    m_headerExpanded->setVisible(full);
    m_headerCompact->setVisible(!full);
}

void SideNavigation::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange || event->type() == QEvent::PaletteChange)
        rebuild();
    QWidget::changeEvent(event);
}

void SideNavigation::paintEvent(QPaintEvent*)
{
    const AppTheme& theme = themeOf(this);
    QPainter painter(this);
    // The surface colour goes down first and the primary colour at 8 % over it; the divider comes
    // last so that the tint does not cover it.
    painter.fillRect(rect(), theme.scheme.surface);
    QColor tint = theme.scheme.primary;
    tint.setAlphaF(0.08);
    painter.fillRect(rect(), tint);
    painter.fillRect(QRect(width() - 1, 0, 1, height()), dividerColor(theme));
}

// ---------------------------------------------------------------------------------------------
NavigationShell::NavigationShell(AppRouter& router, NavigationState& state, QWidget* page, QWidget* parent)
    : QWidget(parent), m_page(page)
{
    setObjectName(QStringLiteral("navigationShell"));
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(0);
    // The shell is the panel's parent and so the frame whose resizes the panel watches.
    m_side = new SideNavigation(router, state, this);
    m_bottomBar = new MainNavigationBar(router, state, this);
    grid->addWidget(m_side, 0, 0);
    grid->addWidget(page, 0, 1);
    // The bar spans both columns. A hidden widget takes no room in the grid, so one layout serves
    // both forms.
    grid->addWidget(m_bottomBar, 1, 0, 1, 2);
    grid->setColumnStretch(1, 1);
    grid->setRowStretch(0, 1);
    // The wide form holds until the first resize event brings a real width.
    applyForm(false);
}

void NavigationShell::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // The panel's event filter sees this event before the shell does, so its rail form is settled
    // by the time it is shown. A width equal to the breakpoint counts as wide.
    applyForm(width() < navigationMetrics::compactBreakpoint);
}

void NavigationShell::applyForm(bool compact)
{
    m_compact = compact;
    m_side->setVisible(!compact);
    m_bottomBar->setVisible(compact);
}

} // namespace quorvane
