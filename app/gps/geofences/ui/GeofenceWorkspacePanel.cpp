/*
 * Builds the card from fixed parts and connects its buttons directly to signals. Control comes
 * back through setTab and setCanCreate, which change what is shown and emit nothing, so an owner
 * may call them while handling a signal. The stacked pages depend on their order: create first,
 * manage second. Texts, icons and colours are set in retranslate, at the end of the constructor
 * and again on a language or palette change.
 */
#include "gps/geofences/ui/GeofenceWorkspacePanel.h"

#include "core/runtime/TextPair.h"
#include "core/shell/AppStrings.h"
#include "core/shell/AppTheme.h"
#include "core/shell/CommonTexts.h"
#include "core/ui/FilledButtonIcon.h"
#include "core/ui/MaterialIcons.h"
#include "core/ui/TextLabels.h"
#include "core/ui/ThemeAccess.h"
#include "gps/api/GpsSharedTexts.h"

#include <QEvent>
#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace quorvane {

namespace {

using namespace Qt::Literals::StringLiterals;


// The line gets its colour from the panel's style sheet, which finds it by this object name.
QFrame* divider(QWidget* parent)
{
    auto* line = new QFrame(parent);
    line->setObjectName(u"geofence-workspace-divider"_s);
    line->setFixedHeight(1);
    return line;
}

} // namespace

GeofenceWorkspacePanel::GeofenceWorkspacePanel(QWidget* createContent, QWidget* manageContent,
    GeofenceWorkspacePanelOptions options, QWidget* parent)
    : QFrame(parent), m_options(options)
{
    setObjectName(u"geofence-workspace"_s);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    m_header = new QWidget(this);
    auto* header = new QHBoxLayout(m_header);
    header->setContentsMargins(12, 8, 4, 0);
    m_icon = plainTextLabel(QString(), u"geofence-workspace-icon"_s, m_header);
    header->addWidget(m_icon);
    m_title = plainTextLabel(QString(), u"geofence-workspace-title"_s, m_header);
    header->addWidget(m_title, 1);
    m_close = variantButton(u"geofence-workspace-close"_s, QString(), "text", m_header);
    connect(m_close, &QPushButton::clicked, this, &GeofenceWorkspacePanel::closeRequested);
    header->addWidget(m_close);
    // The header is built even when it stays hidden, so retranslate can fill its parts without
    // testing for null.
    m_header->setVisible(options.showHeader);
    column->addWidget(m_header);

    auto* tabs = new QFrame(this);
    tabs->setObjectName(u"geofence-workspace-tabs"_s);
    auto* tabRow = new QHBoxLayout(tabs);
    tabRow->setContentsMargins(8, 4, 8, 4);
    m_createTab = variantButton(u"geofence-tab-create"_s, QString(), "text", tabs);
    m_manageTab = variantButton(u"geofence-tab-manage"_s, QString(), "text", tabs);
    for (QPushButton* tab : {m_createTab, m_manageTab}) {
        tab->setCheckable(true);
        tabRow->addWidget(tab, 1);
    }
    // A press leaves the checked state to the owner's answer.
    connect(m_createTab, &QPushButton::clicked, this, [this] {
        // Qt has already flipped the checkable button when clicked arrives, so this puts it back
        // to match m_tab. If Create is open and Manage is pressed, Manage is unchecked here and
        // checked again by the owner's setTab. A press on the open tab would otherwise uncheck it.
        m_createTab->setChecked(m_tab == GeofenceWorkspaceTab::create);
        // Emitted last, so what the owner sets in its answer is not overwritten by the line above.
        emit tabChosen(GeofenceWorkspaceTab::create);
    });
    connect(m_manageTab, &QPushButton::clicked, this, [this] {
        m_manageTab->setChecked(m_tab == GeofenceWorkspaceTab::manage);
        emit tabChosen(GeofenceWorkspaceTab::manage);
    });
    column->addWidget(tabs);
    column->addWidget(divider(this));

    m_pages = new QStackedWidget(this);
    // The order matters: setTab picks index 0 for create and 1 for manage. The stack also becomes
    // the parent of both contents.
    m_pages->addWidget(createContent);
    m_pages->addWidget(manageContent);
    column->addWidget(m_pages, 1);

    m_footer = new QWidget(this);
    auto* footerColumn = new QVBoxLayout(m_footer);
    footerColumn->setContentsMargins(0, 0, 0, 0);
    footerColumn->setSpacing(0);
    footerColumn->addWidget(divider(m_footer));
    auto* footer = new QHBoxLayout;
    footer->setContentsMargins(12, 8, 12, 12);
    m_cancel = variantButton(u"geofence-workspace-cancel"_s, QString(), "outlined", m_footer);
    connect(m_cancel, &QPushButton::clicked, this, &GeofenceWorkspacePanel::cancelRequested);
    footer->addWidget(m_cancel, 1);
    m_create = variantButton(u"geofence-workspace-create"_s, QString(), "filled", m_footer);
    // Stays disabled until the owner calls setCanCreate(true).
    m_create->setEnabled(false);
    connect(m_create, &QPushButton::clicked, this, &GeofenceWorkspacePanel::createRequested);
    // Stretch 2 against 1 gives this button about twice the width of Cancel.
    footer->addWidget(m_create, 2);
    footerColumn->addLayout(footer);
    column->addWidget(m_footer);

    if (!options.embedded) {
        // Elevation 3: black at 20 %, 3 px down, blur 9.
        auto* shadow = new QGraphicsDropShadowEffect(this);
        shadow->setOffset(0, 3);
        shadow->setBlurRadius(9);
        // Alpha runs from 0 to 255, and 20 % of 255 is 51.
        shadow->setColor(QColor(0, 0, 0, 51));
        setGraphicsEffect(shadow);
    }
    // Touches tabs, pages and footer, so it can only run once all of them exist.
    setTab(GeofenceWorkspaceTab::create);
    retranslate();
}

// Brings checked tabs, visible page and footer in line with the given tab. It emits no tabChosen,
// so calling it from that signal's handler starts no loop.
void GeofenceWorkspacePanel::setTab(GeofenceWorkspaceTab tab)
{
    m_tab = tab;
    const bool creating = tab == GeofenceWorkspaceTab::create;
    m_createTab->setChecked(creating);
    m_manageTab->setChecked(!creating);
    m_pages->setCurrentIndex(creating ? 0 : 1);
    // Both conditions are needed: with showFooter off the footer stays hidden on the Create tab
    // too.
    m_footer->setVisible(m_options.showFooter && creating);
}

// The panel does not work out the answer itself, so the owner has to call this after each change
// that affects it.
void GeofenceWorkspacePanel::setCanCreate(bool can)
{
    m_create->setEnabled(can);
}

void GeofenceWorkspacePanel::changeEvent(QEvent* event)
{
    QFrame::changeEvent(event);
    // m_create is the last button made. While it is null the constructor is still running and
    // calls retranslate itself at its end.
    if (m_create && (event->type() == QEvent::LanguageChange || event->type() == QEvent::PaletteChange))
        retranslate();
}

void GeofenceWorkspacePanel::retranslate()
{
    const AppStrings& s = AppStrings::of(this);
    const AppTheme& theme = themeOf(this);
    // %2 stands twice and takes the same outline colour for the left border and the dividers. The
    // names in the selectors keep the rules off other frames inside the contents.
    setStyleSheetIfChanged(this, u"QFrame#geofence-workspace { background: %1; border-left: 1px solid %2; }"
                                 u" QFrame#geofence-workspace-divider { background: %2; }"_s.arg(
        cssColor(theme.scheme.surface), cssColor(theme.scheme.outlineVariant)));
    m_icon->setPixmap(materialIconOf(materialIcon::place, theme.scheme.primary, 20).pixmap(20, 20));
    m_title->setText(s(gpsSharedTexts::geofences));
    m_close->setToolTip(s(commonTexts::close));
    // The button shows just an icon, so screen readers need this name.
    m_close->setAccessibleName(s(commonTexts::close));
    m_close->setIcon(materialIconOf(materialIcon::close, theme.scheme.onSurfaceVariant, 20));
    m_createTab->setText(s(commonTexts::create));
    m_createTab->setIcon(materialIconOf(materialIcon::addLocation, theme.scheme.primary, 18));
    m_manageTab->setText(s(commonTexts::manage));
    m_manageTab->setIcon(materialIconOf(materialIcon::list, theme.scheme.primary, 18));
    // The open tab: the primary colour at 12 % behind it.
    const QColor primary = theme.scheme.primary;
    // Each arg fills the lowest marker left, so the order is red, green, blue, name. A primary of
    // #336699 gives rgba(51, 102, 153, 31) behind and #336699 as text; 31 is 12 % of 255, rounded.
    const QString tabSheet = u"QPushButton:checked { background: rgba(%1, %2, %3, 31); color: %4; }"_s.arg(primary.red())
                                 .arg(primary.green())
                                 .arg(primary.blue())
                                 .arg(primary.name());
    setStyleSheetIfChanged(m_createTab, tabSheet);
    setStyleSheetIfChanged(m_manageTab, tabSheet);
    m_cancel->setText(s(commonTexts::cancel));
    m_create->setText(s(gpsSharedTexts::createGeofence));
    m_create->setIcon(filledButtonIconOf(materialIcon::addLocation, theme.scheme, 18));
}

} // namespace quorvane
