/*
 * Builds the bottom bar, the More sheet and the version label. The bar and the version label
 * create their children once, in the constructor, and leave texts, fonts and colours that can
 * change to a rebuild(), which runs again when the navigation state, the language or the palette
 * changes; the bar also follows the router. A tab with a path goes straight to the router, while
 * the one without a path opens the sheet, whose rows then call the router themselves. The sheet is
 * built anew at each opening from the state of that moment, so it has no rebuild of its own.
 */
#include "core/ui/NavigationWidgets.h"

#include "core/shell/AppRouter.h"
#include "core/shell/AppStrings.h"
#include "core/shell/CommonTexts.h"
#include "core/ui/MaterialIcons.h"
#include "core/ui/ModalDialogs.h"
#include "core/ui/NavigationState.h"
#include "core/ui/NavigationWidgetsParts.h"
#include "core/ui/TextLabels.h"
#include "core/ui/ThemeAccess.h"

#include <QAbstractButton>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

namespace quorvane {

namespace {

using navigationWidgetsParts::activateOnEnter;
using navigationWidgetsParts::dividerColor;
using navigationWidgetsParts::navigationItemStyle;

} // namespace

// ---------------------------------------------------------------------------------------------
MainNavigationBar::MainNavigationBar(AppRouter& router, NavigationState& state, QWidget* parent)
    : QWidget(parent), m_router(router), m_state(state)
{
    setObjectName(QStringLiteral("mainNavigationBar"));
    setFixedHeight(navigationMetrics::bottomBarHeight);
    // paintEvent() fills the background itself, so the style sheet is not asked to draw one.
    setAttribute(Qt::WA_StyledBackground, false);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    // Taken once, here. m_tabs is filled below in the same order, so an index means the same tab
    // in both vectors; rebuild() and the click handlers rely on that.
    m_destinations = bottomBarTabs(state.entries());
    const auto& tabs = m_destinations;
    for (std::size_t i = 0; i < tabs.size(); ++i) {
        const NavigationDestination& tab = tabs[i];
        auto* button = new QPushButton(this);
        button->setObjectName(QString::fromLatin1(tab.objectName));
        button->setFlat(true);
        button->setCursor(Qt::PointingHandCursor);
        activateOnEnter(button);
        button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
        // A QPushButton sets its own icon beside its text, so the icon and the caption are child
        // widgets stacked by a layout inside the button.
        auto* column = new QVBoxLayout(button);
        column->setContentsMargins(2, 4, 2, 4);
        column->setSpacing(2);
        auto* icon = new MaterialIconLabel(tab.icon, 22, button);
        // The icon and the caption let the mouse through, so that a click on either lands on the
        // button beneath.
        icon->setAttribute(Qt::WA_TransparentForMouseEvents);
        auto* label = new QLabel(button);
        label->setAlignment(Qt::AlignCenter);
        label->setWordWrap(true);
        label->setAttribute(Qt::WA_TransparentForMouseEvents);
        column->addWidget(icon, 0, Qt::AlignHCenter);
        column->addWidget(label, 0, Qt::AlignHCenter);
        row->addWidget(button, 1);
        m_tabs.push_back({button, icon, label});
        // Keeps the index and looks the destination up at the click. m_destinations is not changed
        // after the constructor, so the index stays valid.
        connect(button, &QPushButton::clicked, this, [this, i] {
            const NavigationDestination& destination = m_destinations[i];
            // An empty path marks the More tab: it has no location of its own and opens the sheet
            // instead.
            if (destination.path.isEmpty())
                showMoreMenu(this, m_router, m_state);
            else
                m_router.go(destination.path);
        });
    }
    // The router's location decides which tab is highlighted, the state which tabs are enabled; a
    // change in either refreshes the whole bar.
    connect(&router, &AppRouter::navigated, this, [this] { rebuild(); });
    connect(&state, &NavigationState::changed, this, [this] { rebuild(); });
    // Comes after the loop because rebuild() reads m_tabs at the index of each destination.
    rebuild();
}

// Brings the existing tabs in line with the current location, availability, theme and language. It
// creates no widgets and no connections, so it can run any number of times.
void MainNavigationBar::rebuild()
{
    // The index is compared below with positions in m_destinations, so tabIndexForLocation() has
    // to count the tabs in the order in which bottomBarTabs() returned them. selectedTab() uses it
    // as a subscript without a range check.
    m_selected = tabIndexForLocation(m_state.entries(), m_router.current().state.location.path);
    const AppStrings& strings = AppStrings::of(this);
    const AppTheme& theme = themeOf(this);
    const auto& tabs = m_destinations;
    for (std::size_t i = 0; i < tabs.size(); ++i) {
        const bool selected = static_cast<std::size_t>(m_selected) == i;
        const QColor color = selected ? theme.scheme.primary : theme.scheme.onSurfaceVariant;
        Tab& tab = m_tabs[i];
        tab.icon->setGlyph(selected ? tabs[i].selectedIcon : tabs[i].icon);
        tab.icon->setColor(color);
        QFont font = theme.font(TextStyleRole::labelSmall);
        font.setPixelSize(10);
        font.setWeight(selected ? QFont::DemiBold : QFont::Medium);
        tab.label->setFont(font);
        tab.label->setText(strings(tabs[i].label));
        // Starts from the label's own palette, so that just the text colour is replaced.
        QPalette p = tab.label->palette();
        p.setColor(QPalette::WindowText, color);
        tab.label->setPalette(p);
        tab.button->setProperty("selected", selected);
        // The caption sits in a child label and the button has no text of its own, so a screen
        // reader gets the name from here.
        tab.button->setAccessibleName(strings(tabs[i].label));
        // The More tab has no path to look up and stays enabled. A disabled tab says why in its
        // tooltip; once it is available again, the empty string clears that tooltip.
        const bool available = tabs[i].path.isEmpty() || m_state.isAvailable(tabs[i].path);
        tab.button->setEnabled(available);
        tab.button->setToolTip(available ? QString() : strings(navigationTexts::notAvailable));
        tab.button->setStyleSheet(navigationItemStyle(theme));
    }
    update();
}

// rebuild() sets palettes on the child labels and not on the bar, so handling a PaletteChange here
// does not bring about another one.
void MainNavigationBar::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange || event->type() == QEvent::PaletteChange)
        rebuild();
    QWidget::changeEvent(event);
}

void MainNavigationBar::paintEvent(QPaintEvent*)
{
    const AppTheme& theme = themeOf(this);
    QPainter painter(this);
    painter.fillRect(rect(), theme.scheme.surface);
    QPen pen(dividerColor(theme));
    pen.setWidthF(0.5);
    painter.setPen(pen);
    // The pen is 0.5 wide and centred on y = 0.25, so the line spans y from 0 to 0.5 and stays
    // inside the widget's top edge.
    painter.drawLine(QPointF(0, 0.25), QPointF(width(), 0.25));
}

// ---------------------------------------------------------------------------------------------
void showMoreMenu(QWidget* context, AppRouter& router, const NavigationState& state)
{
    // The strings, the theme and the window to cover all come from the context, so without one
    // there is nothing to open.
    if (!context)
        return;
    const AppStrings& strings = AppStrings::of(context);
    const AppTheme& theme = themeOf(context);
    // Has no parent yet: it is filled first and handed to the sheet further down.
    auto* content = new QWidget;
    content->setObjectName(QStringLiteral("moreMenu"));
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 16);
    column->setSpacing(0);
    auto* header = new QWidget(content);
    auto* headerColumn = new QVBoxLayout(header);
    headerColumn->setContentsMargins(16, 8, 16, 8);
    headerColumn->setSpacing(4);
    auto* title = new QLabel(strings(commonTexts::more), header);
    QFont titleFont = theme.font(TextStyleRole::titleMedium);
    titleFont.setWeight(QFont::Bold);
    title->setFont(titleFont);
    auto* subtitle = new QLabel(moreSheetSubtitle(state.entries(), strings.language()), header);
    subtitle->setObjectName(QStringLiteral("moreMenuSubtitle"));
    subtitle->setFont(theme.font(TextStyleRole::bodySmall));
    subtitle->setStyleSheet(QStringLiteral("color: %1;").arg(cssColor(theme.scheme.onSurfaceVariant)));
    subtitle->setWordWrap(true);
    headerColumn->addWidget(title);
    headerColumn->addWidget(subtitle);
    column->addWidget(header);

    AppBottomSheet::Options options;
    options.showCloseButton = false;
    options.scrollable = true;
    QList<QPushButton*> rows;
    for (const NavigationDestination& entry : state.entries().destinations(NavigationPlace::more)) {
        // An entry that is not shown gets no row at all; one that is shown but not available gets
        // a disabled row with a tooltip, below.
        if (!state.isShown(entry))
            continue;
        auto* row = new QPushButton(content);
        row->setObjectName(QString::fromLatin1(entry.objectName));
        row->setFlat(true);
        row->setFixedHeight(56);
        row->setCursor(Qt::PointingHandCursor);
        // The hover shade is the text colour with an alpha of 20 out of 255, about 8 %.
        row->setStyleSheet(QStringLiteral("QPushButton { border: none; background: transparent; text-align: left; }"
                                          "QPushButton:hover { background: %1; }")
                               .arg(cssColor(QColor(theme.scheme.onSurface.red(), theme.scheme.onSurface.green(),
                                                    theme.scheme.onSurface.blue(), 20))));
        auto* line = new QHBoxLayout(row);
        line->setContentsMargins(16, 0, 16, 0);
        line->setSpacing(16);
        auto* icon = new MaterialIconLabel(entry.icon, 24, row);
        icon->setColor(theme.scheme.onSurface);
        auto* label = new QLabel(strings(entry.label), row);
        label->setFont(theme.font(TextStyleRole::bodyLarge));
        auto* chevron = new MaterialIconLabel(materialIcon::chevronRight, 24, row);
        chevron->setColor(theme.scheme.onSurfaceVariant);
        for (QWidget* w : std::initializer_list<QWidget*>{icon, label, chevron})
            w->setAttribute(Qt::WA_TransparentForMouseEvents);
        line->addWidget(icon);
        line->addWidget(label, 1);
        line->addWidget(chevron);
        column->addWidget(row);
        rows.push_back(row);
        // The path and the way to open it travel with the row as properties, for the click handler
        // that is connected once the sheet exists.
        row->setProperty("path", entry.path);
        row->setProperty("push", entry.push);
        if (!state.isAvailable(entry.path)) {
            row->setEnabled(false);
            row->setToolTip(strings(navigationTexts::notAvailable));
            for (QWidget* w : std::initializer_list<QWidget*>{icon, label, chevron})
                w->setEnabled(false);
        }
    }
    auto* sheet = new AppBottomSheet(context->window(), content, options);
    sheet->setObjectName(QStringLiteral("moreMenuSheet"));
    // The sheet stays open after this function returns, and the router may be gone by the time a
    // row is clicked; the guard is null then.
    QPointer<AppRouter> routerGuard(&router);
    // A second pass over the rows, because the handlers need the sheet and the sheet needs the
    // finished content.
    for (QPushButton* row : rows) {
        QObject::connect(row, &QPushButton::clicked, sheet, [sheet, row, routerGuard] {
            // Both values are copied out before dismiss(), so nothing reads the row once the sheet
            // is closing.
            const QString path = row->property("path").toString();
            const bool push = row->property("push").toBool();
            sheet->dismiss();
            if (!routerGuard)
                return;
            if (push)
                routerGuard->push(path);
            else
                routerGuard->go(path);
        });
    }
}

// ---------------------------------------------------------------------------------------------
VersionTag::VersionTag(const NavigationState& state, bool expanded, QWidget* parent)
    : QWidget(parent), m_state(state), m_expanded(expanded)
{
    setObjectName(QStringLiteral("versionTag"));
    auto* column = new QVBoxLayout(this);
    column->setSpacing(0);
    m_product = new QLabel(QStringLiteral("Quorvane"), this);
    m_product->setObjectName(QStringLiteral("versionTagProduct"));
    m_label = plainTextLabel(QString(), this);
    m_label->setObjectName(QStringLiteral("versionTagLabel"));
    column->addWidget(m_product);
    column->addWidget(m_label);
    connect(&state, &NavigationState::changed, this, &VersionTag::rebuild);
    // Needs the layout and both labels in place, as it sets the margins through layout().
    rebuild();
}

void VersionTag::setExpanded(bool expanded)
{
    if (expanded != m_expanded) {
        m_expanded = expanded;
        rebuild();
    }
}

// Tells three cases apart: no label yet reads as loading, an empty label as unavailable, and
// anything else is shown as it stands. Whoever sets the label must therefore keep unset and empty
// distinct.
QString VersionTag::labelText() const
{
    const AppStrings& strings = AppStrings::of(this);
    const auto& label = m_state.versionLabel();
    if (!label)
        return strings(navigationTexts::versionLoading);
    if (label->isEmpty())
        return strings(navigationTexts::versionUnavailable);
    return *label;
}

// Applies the label, the theme and the wide or narrow form in one go, so setExpanded(), the
// state's signal and changeEvent() all end up here.
void VersionTag::rebuild()
{
    const AppTheme& theme = themeOf(this);
    const QString label = labelText();
    m_label->setText(label);
    // Set in both forms, so the product name can still be read when the narrow one hides it.
    setToolTip(QStringLiteral("Quorvane\n") + label);
    QFont labelFont = theme.font(TextStyleRole::bodySmall);
    if (m_expanded) {
        layout()->setContentsMargins(24, 10, 24, 10);
        QFont product = theme.font(TextStyleRole::bodyMedium);
        product.setWeight(QFont::Medium);
        m_product->setFont(product);
        m_product->setStyleSheet(QStringLiteral("color: %1;").arg(cssColor(theme.scheme.primary)));
        m_product->show();
        labelFont.setPixelSize(11);
        labelFont.setItalic(true);
        m_label->setAlignment(Qt::AlignLeft);
        m_label->setStyleSheet(QStringLiteral("color: %1;").arg(cssColor(theme.scheme.onSurfaceVariant)));
    } else {
        // The narrow form drops the product name and cuts the side margins from 24 to 6, leaving
        // the width to the centred label.
        layout()->setContentsMargins(6, 10, 6, 10);
        m_product->hide();
        labelFont.setPixelSize(10);
        m_label->setAlignment(Qt::AlignCenter);
    }
    m_label->setFont(labelFont);
}

void VersionTag::changeEvent(QEvent* event)
{
    // rebuild() changes the children and the tooltip but not this widget's own palette, so it does
    // not trigger itself again.
    if (event->type() == QEvent::LanguageChange || event->type() == QEvent::PaletteChange)
        rebuild();
    QWidget::changeEvent(event);
}

} // namespace quorvane
