/*
 * Builds the two widgets around a sign-in form: a layout that pairs an introduction with the
 * form's card, and a page with a title bar above a scrolling area. Both constructors create their
 * text labels, buttons and menu entries without text and end in retranslate(), which fills them
 * from the current strings and theme. changeEvent runs the same function again on a language or
 * palette change, so texts and theme colours are set in one place. Feature lines and menu entries
 * are matched to their texts by position alone, so a constructor and its retranslate() must keep
 * the same order.
 */
#include "gps/ui/GpsConnectFrame.h"

#include "core/runtime/TextPair.h"
#include "core/shell/AppStrings.h"
#include "core/shell/AppTheme.h"
#include "core/shell/CommonTexts.h"
#include "core/ui/FontSizes.h"
#include "core/ui/MaterialIcons.h"
#include "core/ui/TextLabels.h"
#include "core/ui/ThemeAccess.h"
#include "gps/api/GpsSharedTexts.h"
#include "gps/ui/GpsUiTexts.h"

#include <QBoxLayout>
#include <QEvent>
#include <QFrame>
#include <QLabel>
#include <QMenu>
#include <QResizeEvent>
#include <QScrollArea>
#include <QToolButton>

namespace quorvane {

using namespace Qt::Literals::StringLiterals;

namespace {

constexpr TextPair kConnectYourGps{"Connect your GPS", "Свържете своя GPS"};
constexpr TextPair kConnectIntro{
    "Choose your GPS provider and sign in to see your vehicles. You can add more accounts anytime.",
    "Изберете GPS доставчик и влезте, за да видите превозните средства. Можете да добавите още акаунти по всяко време."};
constexpr TextPair kFeatureLive{"Live vehicle locations", "Местоположение в реално време"};
constexpr TextPair kFeatureRoutes{"Routes and trip history", "Маршрути и история на пътуванията"};
constexpr TextPair kFeatureAccounts{"Multiple accounts, one fleet view", "Няколко акаунта, един изглед на автопарка"};

} // namespace

// --- layout ----------------------------------------------------------------------------------------

GpsConnectLayout::GpsConnectLayout(QWidget* form, QWidget* belowIntro, QWidget* parent) : QWidget(parent)
{
    setObjectName(u"gpsConnectLayout"_s);
    // A plain QBoxLayout because resizeEvent switches its direction in place; it begins stacked,
    // as on a narrow page.
    auto* row = new QBoxLayout(QBoxLayout::TopToBottom, this);
    row->setContentsMargins(24, 24, 24, 24);
    row->setSpacing(24);
    m_intro = new QWidget(this);
    auto* intro = new QVBoxLayout(m_intro);
    auto* badge = new MaterialIconLabel(materialIcon::sensors, 28, m_intro);
    badge->setObjectName(u"gpsConnectBadge"_s);
    intro->addWidget(badge);
    m_heading = plainTextLabel(QString(), u"gpsConnectHeading"_s, m_intro);
    QFont heading = m_heading->font();
    heading.setBold(true);
    heading = scaledBy(heading, 1.6);
    m_heading->setFont(heading);
    intro->addWidget(m_heading);
    m_text = plainTextLabel(QString(), u"gpsConnectIntro"_s, m_intro);
    m_text->setWordWrap(true);
    intro->addWidget(m_text);
    m_features = new QWidget(m_intro);
    auto* features = new QVBoxLayout(m_features);
    features->setContentsMargins(0, 8, 0, 0);
    // The order must be that of features[] in retranslate(): locationOn gets kFeatureLive, route
    // gets kFeatureRoutes and hub gets kFeatureAccounts.
    for (const char16_t glyph : {materialIcon::locationOn, materialIcon::route, materialIcon::hub}) {
        auto* line = new QHBoxLayout();
        line->addWidget(new MaterialIconLabel(glyph, 20, m_features));
        QLabel* text = plainTextLabel(QString(), u"gpsConnectFeature"_s, m_features);
        m_featureLabels.append(text);
        line->addWidget(text, 1);
        features->addLayout(line);
    }
    intro->addWidget(m_features);
    // Null leaves it out. Once added, the widget is a child of the introduction and is deleted
    // with it; the form passes to the card in the same way.
    if (belowIntro)
        intro->addWidget(belowIntro);
    intro->addStretch(1);
    m_card = new QFrame(this);
    m_card->setObjectName(u"gpsConnectCard"_s);
    auto* card = new QVBoxLayout(m_card);
    card->addWidget(form);
    // The stretch factors act along the current direction. Side by side at 1000 wide, 1000 - 48 -
    // 24 = 928 remain, shared as about 371 for the introduction and 557 for the card unless a
    // minimum size asks for more.
    row->addWidget(m_intro, 4);
    row->addWidget(m_card, 6);
    retranslate();
}

void GpsConnectLayout::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // Measured on this widget, not on the window: 899 stacks the parts and hides the feature
    // lines, 900 sets them side by side and shows them.
    const bool wide = event->size().width() >= 900;
    // The cast relies on the constructor having installed a QBoxLayout.
    auto* row = static_cast<QBoxLayout*>(layout());
    row->setDirection(wide ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);
    m_features->setVisible(wide);
}

void GpsConnectLayout::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    // Before the heading exists there are no labels to fill, and retranslate() would work on null
    // pointers.
    if (m_heading && (event->type() == QEvent::LanguageChange || event->type() == QEvent::PaletteChange))
        retranslate();
}

void GpsConnectLayout::retranslate()
{
    const AppStrings& s = AppStrings::of(this);
    const AppTheme& theme = themeOf(this);
    setLabelText(m_heading, s(kConnectYourGps));
    setLabelText(m_text, s(kConnectIntro));
    // The colour is written into the style sheet as fixed text, so it has to be set again after a
    // palette change.
    m_text->setStyleSheet(u"color: %1;"_s.arg(theme.scheme.onSurfaceVariant.name()));
    const TextPair features[] = {kFeatureLive, kFeatureRoutes, kFeatureAccounts};
    for (int i = 0; i < m_featureLabels.size(); ++i)
        setLabelText(m_featureLabels[i], s(features[i]));
    // The selector names the card itself; without it the border and the rounded corners would
    // spread to the widgets of the form inside.
    m_card->setStyleSheet(u"QFrame#gpsConnectCard { background: %1; border: 1px solid %2; border-radius: 12px; }"_s.arg(
        theme.scheme.surface.name(), theme.scheme.outlineVariant.name()));
}

// --- frame -----------------------------------------------------------------------------------------

GpsConnectPageFrame::GpsConnectPageFrame(QWidget* child, bool showBack, Actions actions, QWidget* parent) : QWidget(parent)
{
    setObjectName(u"gpsConnectPage"_s);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    auto* bar = new QHBoxLayout();
    bar->setContentsMargins(12, 8, 12, 8);
    // Both the flag and a callback are needed. Otherwise m_back stays null and the title starts
    // the bar.
    if (showBack && actions.back) {
        auto* back = new QToolButton(this);
        back->setObjectName(u"gpsConnectBack"_s);
        // The callback is copied into the connection because `actions` ends with the constructor.
        connect(back, &QToolButton::clicked, this, [back = actions.back] { back(); });
        m_back = back;
        bar->addWidget(back);
    }
    m_title = plainTextLabel(QString(), u"gpsConnectTitle"_s, this);
    QFont title = m_title->font();
    title.setBold(true);
    title = scaledBy(title, 1.3);
    m_title->setFont(title);
    bar->addWidget(m_title, 1);
    if (actions.menu) {
        auto* more = new QToolButton(this);
        more->setObjectName(u"gpsPageMore"_s);
        more->setPopupMode(QToolButton::InstantPopup);
        auto* menu = new QMenu(more);
        // Each value is the entry's object name and also what the menu callback receives.
        // retranslate() labels the entries by index, so a new value here needs its text at the
        // same place there.
        for (const char* value : {"accounts", "integrations", "review", "import", "share", "logout"}) {
            QAction* entry = menu->addAction(QString());
            entry->setObjectName(QString::fromLatin1(value));
            // Capturing the bare pointer is enough, since the values are string literals and
            // outlive the loop.
            connect(entry, &QAction::triggered, this, [handle = actions.menu, value] { handle(QString::fromLatin1(value)); });
        }
        more->setMenu(menu);
        m_menu = more;
        bar->addWidget(more);
    }
    column->addLayout(bar);
    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    // The scroll area takes ownership of the child and, being resizable, passes its own width on,
    // which is how a GpsConnectLayout inside learns that it is wide or narrow.
    scroll->setWidget(child);
    column->addWidget(scroll, 1);
    retranslate();
}

void GpsConnectPageFrame::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (m_title && (event->type() == QEvent::LanguageChange || event->type() == QEvent::PaletteChange))
        retranslate();
}

void GpsConnectPageFrame::retranslate()
{
    const AppStrings& s = AppStrings::of(this);
    const AppTheme& theme = themeOf(this);
    setLabelText(m_title, s(gpsSharedTexts::gpsTracking));
    // The cast gives null for a button that was never created, so a page without back action or
    // menu skips its block.
    if (auto* back = qobject_cast<QToolButton*>(m_back)) {
        back->setToolTip(s(commonTexts::back));
        back->setIcon(materialIconOf(materialIcon::arrowBack, theme.scheme.onSurface, 20));
    }
    if (auto* more = qobject_cast<QToolButton*>(m_menu)) {
        more->setToolTip(s(commonTexts::more));
        more->setIcon(materialIconOf(materialIcon::moreVert, theme.scheme.onSurface, 20));
        // Index 0 is "accounts" and index 5 is "logout", whose visible text is the one for
        // disconnecting all.
        const QList<QAction*> entries = more->menu()->actions();
        entries[0]->setText(s(gpsSharedTexts::gpsAccounts));
        entries[1]->setText(s(gpsSharedTexts::geofencingIntegrations));
        entries[2]->setText(s(gpsSharedTexts::reviewMatches));
        entries[3]->setText(s(gpsSharedTexts::importToFleet));
        entries[4]->setText(s(gpsSharedTexts::shareLocation));
        entries[5]->setText(s(kGpsDisconnectAll));
    }
}

} // namespace quorvane
