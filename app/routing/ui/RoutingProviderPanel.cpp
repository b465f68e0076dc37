/*
 * Shows two panels beside the editor's route: one names the routing engine with its explanation,
 * error and retry, the other lists truck access notices and lets the user choose another entrance
 * for a stop. Both hold an EditorRouteWatch, read the draft through it and run rebuild when it
 * reports a change. The provider panel keeps its widgets and rewrites their contents; the access
 * panel throws its widgets away and builds new ones. Choosing an entrance waits for an answer, so
 * the stop is looked up again afterwards, before the result goes to the owner's callback.
 */
#include "routing/ui/RoutingProviderPanel.h"

#include "core/runtime/BackgroundTask.h"
#include "core/runtime/ProviderContainer.h"
#include "core/shell/AppStrings.h"
#include "core/shell/CommonTexts.h"
#include "core/ui/Dividers.h"
#include "core/ui/FlowLayout.h"
#include "core/ui/MaterialIcons.h"
#include "core/ui/MessageHost.h"
#include "core/ui/PlainToolTip.h"
#include "core/ui/ScreenState.h"
#include "core/ui/TextLabels.h"
#include "core/ui/ThemeAccess.h"
#include "routing/api/CompanyRoutingSettings.h"
#include "routing/api/CompanyRoutingSettingsWatch.h"
#include "routing/api/RoutingServiceSettings.h"
#include "routing/planning/EditorRouteMap.h"
#include "routing/planning/RouteLegs.h"
#include "routing/planning/TruckAccess.h"
#include "routing/ui/EditorRoutePanels.h"
#include "routing/ui/EditorRoutePanelsParts.h"
#include "routing/ui/RouteStatusPanelView.h"
#include "work_orders/api/WorkOrderEditorProviders.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace quorvane {

using namespace Qt::Literals::StringLiterals;

// Builds the widgets first and connects the data sources last, because rebuild writes to each of
// the labels and buttons. The texts stay empty until the first rebuild at the end.
RoutingProviderPanel::RoutingProviderPanel(ProviderContainer& account, std::function<void(const QString&)> navigate, QWidget* parent)
    : QFrame(parent)
    , m_account(account)
    , m_navigate(std::move(navigate))
{
    setObjectName(u"work-order-routing-provider"_s);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(12, 10, 12, 10);
    column->setSpacing(6);
    auto* row = new QHBoxLayout;
    m_label = plainTextLabel(QString(), this);
    m_label->setObjectName(u"routingProviderLabel"_s);
    row->addWidget(m_label);
    m_engine = plainTextLabel(QString(), this);
    m_engine->setObjectName(u"routingProviderEngine"_s);
    QFont bold = m_engine->font();
    bold.setWeight(QFont::DemiBold);
    m_engine->setFont(bold);
    row->addWidget(m_engine, 1);
    m_change = new QPushButton(this);
    m_change->setObjectName(u"routingProviderChange"_s);
    m_change->setProperty("variant", u"text"_s);
    // The navigate function may be empty; the button then does nothing.
    connect(m_change, &QPushButton::clicked, this, [this] {
        if (m_navigate)
            m_navigate(u"/settings/operations?anchor=routing"_s);
    });
    row->addWidget(m_change);
    column->addLayout(row);
    m_explanation = plainTextLabel(QString(), this);
    m_explanation->setObjectName(u"routingProviderExplanation"_s);
    m_explanation->setWordWrap(true);
    column->addWidget(m_explanation);
    m_error = plainTextLabel(QString(), this);
    m_error->setObjectName(u"routingProviderError"_s);
    m_error->setWordWrap(true);
    column->addWidget(m_error);
    m_retry = new QPushButton(this);
    m_retry->setObjectName(u"routingProviderRetry"_s);
    // m_watch is assigned further down. That works because the lambda reads the member at the
    // click, not when it is connected.
    connect(m_retry, &QPushButton::clicked, this, [this] { m_watch->draft().restartCalculation(); });
    column->addWidget(m_retry, 0, Qt::AlignLeft);

    // Three sources feed the panel: the route draft, the vehicle profile and the company's routing
    // settings. A new input to rebuild needs its own listener here, or the panel shows old data
    // until one of these changes.
    m_watch = new EditorRouteWatch(account, [this] { rebuild(); }, this);
    m_profileHold = m_account.listen(editorVehicleProfileProvider, [this] { rebuild(); });
    m_settings = std::make_unique<CompanyRoutingSettingsFollower>(this, m_account, [this] { rebuild(); });
    rebuild();
}

// Deleting through a unique_ptr needs the complete type, which this file has from its includes.
RoutingProviderPanel::~RoutingProviderPanel() = default;

void RoutingProviderPanel::changeEvent(QEvent* event)
{
    QFrame::changeEvent(event);
    if (event->type() == QEvent::LanguageChange || event->type() == QEvent::PaletteChange)
        rebuild();
}

// Writes every text, colour and visibility afresh from the current data, so it can run at any time
// after construction and as often as needed.
void RoutingProviderPanel::rebuild()
{
    const AppStrings& s = AppStrings::of(this);
    const AppTheme& theme = themeOf(this);
    // Can be null when there are no current settings. The engine is then worked out from nullopt
    // instead of a provider, so the panel still gets an engine name.
    const CompanyRoutingSettings* settings = m_account.read(companyRoutingSettingsProvider).current();
    const WorkOrderRoutingEngine engine = workOrderRoutingEngineOf(settings ? std::optional(settings->provider) : std::nullopt);
    // Only whether countries are excluded matters to the texts, not which ones.
    const bool excluded = !m_account.read(editorVehicleProfileProvider).excludeCountries.isEmpty();
    const RoutingProviderPanelTexts texts = routingProviderPanelTexts(engine, m_account.read(routingServiceSettingsProvider).tomTomConfigured(),
        excluded, m_watch->draft().state(), s);
    m_label->setText(s(editorRoutePanelTexts::provider));
    m_engine->setText(texts.engineName);
    m_change->setText(s(editorRoutePanelTexts::change));
    m_explanation->setText(texts.explanation);
    // A hidden label takes no room in the column, while an empty visible one would leave a gap.
    m_explanation->setVisible(!texts.explanation.isEmpty());
    m_error->setText(texts.error);
    m_error->setVisible(!texts.error.isEmpty());
    QPalette errorPalette = m_error->palette();
    errorPalette.setColor(QPalette::WindowText, theme.scheme.error);
    m_error->setPalette(errorPalette);
    m_retry->setText(s(commonTexts::retry));
    // The icon is made with the theme's colour, so a palette change has to make it again.
    m_retry->setIcon(materialIconOf(materialIcon::refresh, theme.scheme.primary, 18));
    // Follows its own flag, not the error text, so the two can be shown independently.
    m_retry->setVisible(texts.retry);
}

TruckAccessPanel::TruckAccessPanel(ProviderContainer& account, Actions actions, QWidget* parent)
    : QWidget(parent)
    , m_account(account)
    , m_actions(std::move(actions))
{
    setObjectName(u"work-order-truck-access"_s);
    m_column = new QVBoxLayout(this);
    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(8);
    // Must be set before rebuild, which reads the stops through it.
    m_watch = new EditorRouteWatch(account, [this] { rebuild(); }, this);
    rebuild();
}

void TruckAccessPanel::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LanguageChange)
        rebuild();
}

// The item number counts the entries in content.items, not the stops of the route. The content is
// worked out again from the current rows, so a number from an older list is checked: with two
// items, 0 and 1 pass and 2 returns without opening anything.
void TruckAccessPanel::chooseEntrance(int item)
{
    const TruckAccessContent content = truckAccessContent(m_watch->draft().state().rows, AppStrings::of(this).language());
    if (item < 0 || item >= content.items.size() || !m_actions.chooseEntrance)
        return;
    // The stop as it was when the dialog opened: a row moved or readdressed meanwhile is left alone.
    const QString identity = content.items[item].identity;
    // Identity finds the stop even at another index; the revision tells whether its address is
    // still the same. A stop that was row 2 and is now row 0 gets the entrance at 0; if its
    // revision went from 4 to 5, no row matches and nothing is called.
    const int revision = content.items[item].addressRevision;
    startOwnedTask(this, u"chooseTruckEntrance"_s, [guard = QPointer<TruckAccessPanel>(this), identity, revision]() -> QCoro::Task<void> {
        auto choose = guard->m_actions.chooseEntrance(guard.data());
        const std::optional<AddressSelection> entrance = co_await choose;
        // The panel may have been destroyed during the wait, so the guard is tested before any
        // member is used. No entrance means nothing was chosen.
        if (!guard || !entrance)
            co_return;
        // Read after the wait, because rows from before it could give the wrong index.
        const QList<ActivityFormRow>& rows = guard->m_watch->draft().state().rows;
        for (int i = 0; i < rows.size(); ++i) {
            if (rows[i].identity == identity && rows[i].addressRevision == revision) {
                if (guard->m_actions.entranceChosen)
                    guard->m_actions.entranceChosen(i, *entrance);
                // Leaves at once, since the callback may change the draft whose rows this loop
                // walks through.
                co_return;
            }
        }
    });
}

// Builds the notices first, then one foldable section with the items. The column is emptied
// beforehand, or each change of the draft would add a second set below the first.
void TruckAccessPanel::rebuild()
{
    clearLayoutLater(m_column);
    const AppStrings& s = AppStrings::of(this);
    const AppTheme& theme = themeOf(this);
    const TruckAccessContent content = truckAccessContent(m_watch->draft().state().rows, s.language());
    // Takes an object name and a colour. Selecting by name keeps the border off the labels inside,
    // which are QFrames too.
    const QString frame = u"QFrame#%1 { border: 1px solid %2; border-radius: 8px; }"_s;
    for (int i = 0; i < content.notices.size(); ++i) {
        auto* box = new QFrame(this);
        box->setObjectName(u"truckAccessNotice-%1"_s.arg(i));
        box->setStyleSheet(frame.arg(box->objectName(), theme.scheme.outlineVariant.name()));
        auto* lines = new QVBoxLayout(box);
        lines->setContentsMargins(12, 8, 12, 8);
        QLabel* text = plainTextLabel(content.notices[i].text, box);
        text->setObjectName(u"truckAccessNoticeText"_s);
        text->setWordWrap(true);
        lines->addWidget(text);
        if (!content.notices[i].cityLine.isEmpty()) {
            QLabel* city = plainTextLabel(content.notices[i].cityLine, box);
            city->setObjectName(u"truckAccessNoticeCity"_s);
            city->setWordWrap(true);
            lines->addWidget(city);
        }
        m_column->addWidget(box);
    }
    // Has to come before the early return: notices without items still show the panel, and with
    // neither it is hidden.
    setVisible(!content.notices.isEmpty() || !content.items.isEmpty());
    if (content.items.isEmpty())
        return;
    auto* section = new QFrame(this);
    section->setObjectName(u"truckAccessDetails"_s);
    section->setStyleSheet(frame.arg(section->objectName(), theme.scheme.outlineVariant.name()));
    auto* column = new QVBoxLayout(section);
    column->setContentsMargins(12, 8, 12, 10);
    auto* toggle = new QToolButton(section);
    toggle->setObjectName(u"truckAccessToggle"_s);
    toggle->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    toggle->setIcon(materialIconOf(materialIcon::localShipping, theme.scheme.primary, 20));
    toggle->setText(s(editorRoutePanelTexts::accessTitle));
    toggle->setCheckable(true);
    // The open or closed state lives in the panel, so it survives the replacement of this button.
    // It is set before the toggled handler is connected, so the handler does not run for it.
    toggle->setChecked(m_expanded);
    toggle->setAutoRaise(true);
    column->addWidget(toggle, 0, Qt::AlignLeft);
    auto* body = new QWidget(section);
    body->setObjectName(u"truckAccessBody"_s);
    auto* bodyColumn = new QVBoxLayout(body);
    bodyColumn->setContentsMargins(0, 0, 0, 0);
    bodyColumn->setSpacing(6);
    QLabel* note = plainTextLabel(s(editorRoutePanelTexts::accessNote), body);
    note->setObjectName(u"truckAccessNote"_s);
    note->setWordWrap(true);
    bodyColumn->addWidget(note);
    // A rule goes before each item, so the first one also parts the note from the list.
    for (int i = 0; i < content.items.size(); ++i) {
        bodyColumn->addWidget(horizontalRule(body));
        auto* item = new QWidget(body);
        item->setObjectName(u"truckAccessItem-%1"_s.arg(i));
        auto* lines = new QVBoxLayout(item);
        lines->setContentsMargins(0, 0, 0, 0);
        for (const QString& line : content.items[i].lines) {
            QLabel* label = plainTextLabel(line, item);
            label->setObjectName(u"truckAccessLine"_s);
            label->setWordWrap(true);
            lines->addWidget(label);
        }
        QLabel* address = plainTextLabel(content.items[i].address, item);
        address->setObjectName(u"truckAccessAddress"_s);
        address->setWordWrap(true);
        lines->addWidget(address);
        QLabel* endpoint = plainTextLabel(content.items[i].endpoint, item);
        endpoint->setObjectName(u"truckAccessEndpoint"_s);
        endpoint->setTextInteractionFlags(Qt::TextSelectableByMouse);
        lines->addWidget(endpoint);
        auto* button = new QPushButton(s(commonTexts::chooseEntrance), item);
        button->setObjectName(u"truckAccessChooseEntrance"_s);
        button->setProperty("variant", u"outlined"_s);
        // The captured index belongs to the list built here; the next rebuild replaces button and
        // index together.
        connect(button, &QPushButton::clicked, this, [this, i] { chooseEntrance(i); });
        lines->addWidget(button, 0, Qt::AlignLeft);
        bodyColumn->addWidget(item);
    }
    body->setVisible(m_expanded);
    // The raw body pointer holds because button and body are children of the same section and go
    // away with it.
    connect(toggle, &QToolButton::toggled, this, [this, body](bool on) {
        m_expanded = on;
        body->setVisible(on);
    });
    column->addWidget(body);
    m_column->addWidget(section);
}

} // namespace quorvane
