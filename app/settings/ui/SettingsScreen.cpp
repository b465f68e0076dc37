/*
 * Builds the settings page for one asked section, in a wide form with a sidebar or a compact form
 * with a back button, and carries out its navigation, search and sign-out. rebuild() is the
 * centre: it works out the visible sections, settles which one is shown and replaces the page
 * through buildWide() or buildCompact(), both of which lead to buildSectionBody(). The
 * constructor, a resize across the breakpoint, a language or theme change and a changed set of
 * sections call it. Moving to another section goes through navigateTo(), which asks about unsaved
 * edits before it hands a location to the shell.
 */
#include "settings/ui/SettingsScreen.h"

#include "core/auth/AccountProviders.h"
#include "core/auth/AuthProviders.h"
#include "core/auth/CompanyController.h"
#include "core/auth/CompanyMemberProviders.h"
#include "core/backend/AppErrorReporter.h"
#include "core/runtime/BackgroundTask.h"
#include "core/shell/AppLocaleController.h"
#include "core/shell/AppStrings.h"
#include "core/shell/CommonTexts.h"
#include "core/shell/ReleaseVersion.h"
#include "core/shell/ThemeModeController.h"
#include "core/ui/MaterialIcons.h"
#include "core/ui/MessageHost.h"
#include "core/ui/ModalDialogs.h"
#include "core/ui/ThemeAccess.h"
#include "settings/api/PlatformAdministration.h"
#include "settings/api/SettingsExtensions.h"
#include "settings/data/SettingsDataProviders.h"
#include "settings/ui/AuditTrailView.h"
#include "settings/ui/BankAccountViews.h"
#include "settings/ui/CompanyViews.h"
#include "settings/ui/PersonalSectionView.h"
#include "settings/ui/PreferenceAttachmentRows.h"
#include "settings/ui/PreferenceRows.h"
#include "settings/ui/RoutingProviderSetting.h"
#include "settings/ui/SettingsHub.h"
#include "settings/ui/SettingsWidgets.h"
#include "settings/ui/TwoLineMenuItemDelegate.h"

#include <QApplication>
#include <QButtonGroup>
#include <QComboBox>
#include <QSignalBlocker>
#include <QClipboard>
#include <QDialog>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QPointer>
#include <QPropertyAnimation>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace quorvane {

namespace {

constexpr TextPair kSearchSettings{"Search settings", "Търсене в настройките"};

QPushButton* searchButton(QWidget* parent, const AppStrings& strings, bool fullWidth)
{
    auto* button = new QPushButton(strings(kSearchSettings), parent);
    button->setIcon(materialIconOf(materialIcon::search, themeOf(parent).scheme.onSurfaceVariant, 19));
    button->setObjectName(QStringLiteral("settingsSearchButton"));
    button->setProperty("variant", "outlined");
    button->setMinimumHeight(42);
    button->setStyleSheet(QStringLiteral("text-align: left; padding-left: 12px;"));
    if (!fullWidth)
        button->setFixedWidth(300);
    return button;
}

// Wraps a section body so that it scrolls while still taking the view's width. The scroll area
// takes over the content as its child, whatever parent it was made with. scrollToAnchor() looks
// for this wrapper when it climbs up from a group.
QScrollArea* scrolling(QWidget* content, QWidget* parent)
{
    auto* scroll = new QScrollArea(parent);
    scroll->setObjectName(QStringLiteral("settingsScroll"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidget(content);
    return scroll;
}

// The summary line of a hub card, from the account's loaded data.
QString summaryOf(SettingsSection section, ProviderContainer* account, const PageContext& context,
    Language language)
{
    // An empty result hides the card's line. That is the answer for sections not listed here and,
    // for the personal, company and billing ones, when there is no account.
    switch (section) {
    case SettingsSection::general:
        return generalSettingsSummary(context.themeMode ? themeModeName(context.themeMode->mode()) : QStringLiteral("system"),
            context.locale ? context.locale->localeName() : QStringLiteral("en"), language);
    case SettingsSection::personal:
        return account ? personalSummary(account->read(profileControllerProvider).state(), language) : QString();
    case SettingsSection::company:
        return account ? companySummary(account->read(companyProfileControllerProvider).state(),
                             account->read(companyControllerProvider).company(), language)
                       : QString();
    case SettingsSection::billing:
        return account ? bankAccountsSummary(account->read(bankAccountsControllerProvider).state(), language) : QString();
    default:
        return QString();
    }
}

} // namespace

SettingsScreen::SettingsScreen(PageContext context, SettingsSection section, std::optional<QString> anchor,
    std::optional<QString> entityType, std::optional<QString> entityId, QWidget* parent)
    : QWidget(parent), m_context(std::move(context)), m_asked(section), m_anchor(std::move(anchor)),
      m_entityType(std::move(entityType)), m_entityId(std::move(entityId))
{
    setObjectName(QStringLiteral("settingsScreen"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    if (m_context.account) {
        // The sections a user sees follow the membership (audit trail closed to drivers).
        // So do the platform administrators' review (closed to everyone else).
        // The change may come as the account ends (sign-out): by the queued turn it may be gone.
        const auto follow = [this, alive = m_context.account->lifetimeTicket()] {
            // The timer is bound to this screen and is dropped with it. The order of the test
            // counts: visibleSections() reads the account, so `alive` comes first. With two
            // changes queued in one turn, the first rebuild stores the new list in m_shownSections
            // and the second finds no difference.
            QTimer::singleShot(0, this, [this, alive] {
                // Only a change of the visible sections rebuilds (typed edits survive a reload).
                if (alive && visibleSections() != m_shownSections)
                    rebuild();
            });
        };
        m_subscriptions.push_back(m_context.account->listen(currentCompanyMemberProvider, follow));
        if (const auto administration = m_context.account->read(platformAdministrationPoint))
            m_subscriptions.push_back(administration->listen(*m_context.account, follow));
    }
    if (m_context.themeMode) {
        // The page reads the theme where it is made (the theme row's icon, description and segment,
        // the sidebar's colours, the general card's summary): a new mode builds it again, also one
        // whose brightness stays the same (system to light on a light desktop), when no palette
        // changes. At once, so a click right after the choice finds the new page: the root applies
        // the mode's theme on the same signal, connected before any page exists.
        connect(m_context.themeMode, &ThemeModeController::modeChanged, this, [this] { rebuild(); });
    }
    // The width chooses the form: the wide form's sidebar and sections never hold the window wide.
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    // rebuild() picks the form from m_wide, so this comes first. The width is provisional until
    // the screen is laid out; resizeEvent() builds again if the real one lies on the other side of
    // the breakpoint.
    m_wide = width() >= kWideBreakpoint;
    rebuild();
    // Waits one turn of the event loop, because inside the constructor the new page has no final
    // positions to scroll to. This happens once: a later rebuild does not jump to the anchor
    // again.
    if (m_anchor && !m_anchor->isEmpty())
        QTimer::singleShot(0, this, [this] { scrollToAnchor(*m_anchor); });
}

SettingsScreen::~SettingsScreen() = default;

// Worked out afresh at each call from the current membership and administrator state, so callers
// do not work with a stale list. Without an account the list is built with no role and no
// administrator rights.
QList<SettingsDestination> SettingsScreen::destinations() const
{
    std::optional<QString> role;
    bool platformAdmin = false;
    if (m_context.account) {
        const auto& member = m_context.account->read(currentCompanyMemberProvider);
        // Two separate tests: the provider has loaded a result, and that result holds a member.
        // Failing either leaves the role empty.
        if (member.hasValue() && member.value())
            role = member.value()->role;
        // While the check loads or after it failed the review stays hidden.
        if (const auto administration = m_context.account->read(platformAdministrationPoint))
            platformAdmin = administration->isPlatformAdmin(*m_context.account);
    }
    return buildSettingsDestinations(AppStrings::of(this).language(), platformAdmin, role);
}

QList<SettingsSection> SettingsScreen::visibleSections() const
{
    QList<SettingsSection> sections;
    for (const SettingsDestination& d : destinations())
        sections.append(d.section);
    return sections;
}

// Replaces the whole page instead of updating it. m_current has to be settled before buildWide()
// or buildCompact() runs, since the sidebar, the title and the body are chosen by it.
void SettingsScreen::rebuild()
{
    // A call that arrives while a page is being put together does nothing, so one page is finished
    // before the next begins.
    if (m_building)
        return;
    m_building = true;
    // The baseline for the account listeners in the constructor, which rebuild when the visible
    // sections differ from this list.
    m_shownSections = visibleSections();
    const QList<SettingsDestination> visible = destinations();
    // m_asked is left alone when it cannot be shown. If the asked section is missing because the
    // administrator check is still loading, the overview appears; once the check adds it to the
    // list, the listener rebuilds and the asked section opens without a new navigation.
    m_current = std::any_of(visible.cbegin(), visible.cend(), [&](const auto& d) { return d.section == m_asked; })
        ? m_asked
        : SettingsSection::overview;
    if (m_body) {
        // Out of the tree at once (look-ups find the new page), deleted once control returns.
        m_body->hide();
        m_body->setParent(nullptr);
        // The rebuild may have been started by a widget of this very page whose handler is still
        // running; hence the deferred delete.
        m_body->deleteLater();
    }
    m_body = m_wide ? buildWide() : buildCompact();
    layout()->addWidget(m_body);
    // Shown now, not on the layout's queued show: a picture or look-up right after a rebuild
    // (a language change) sees the new page.
    m_body->show();
    m_building = false;
}

// The texts are fixed when the widgets are made, so a new language takes a new page.
void SettingsScreen::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LanguageChange)
        rebuild();
}

void SettingsScreen::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    const bool wide = width() >= kWideBreakpoint;
    if (wide != m_wide) {
        m_wide = wide;
        rebuild();
    }
}

QWidget* SettingsScreen::buildWide()
{
    const AppStrings& strings = AppStrings::of(this);
    auto* page = new QWidget(this);
    page->setObjectName(QStringLiteral("settingsWide"));
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto* bar = new QFrame(page);
    bar->setProperty("appBar", true);
    auto* barLayout = new QHBoxLayout(bar);
    barLayout->setContentsMargins(24, 10, 16, 10);
    barLayout->addWidget(settingsTitleLabel(settingsScreenTitle(strings.language()), 22, bar), 1);
    QPushButton* search = searchButton(bar, strings, false);
    connect(search, &QPushButton::clicked, this, [this] { startOwnedTask(this, QStringLiteral("settingsSearch"), [this] { return openSearch(); }); });
    barLayout->addWidget(search);
    column->addWidget(bar);
    auto* body = new QHBoxLayout;
    body->setSpacing(0);
    body->addWidget(buildSidebar());
    auto* divider = new QFrame(page);
    divider->setFrameShape(QFrame::VLine);
    divider->setStyleSheet(QStringLiteral("color: %1;").arg(cssColor(themeOf(this).scheme.outlineVariant)));
    body->addWidget(divider);
    body->addWidget(buildContent(false), 1);
    // Sidebar and content were made as children of the screen. Joining this row to the page's
    // layout moves them under the page, so the next rebuild removes them with it.
    column->addLayout(body, 1);
    return page;
}

QWidget* SettingsScreen::buildSidebar()
{
    const AppStrings& strings = AppStrings::of(this);
    const AppTheme& theme = themeOf(this);
    auto* sidebar = new QFrame(this);
    sidebar->setObjectName(QStringLiteral("settingsSidebar"));
    sidebar->setFixedWidth(236);
    auto* layout = new QVBoxLayout(sidebar);
    layout->setContentsMargins(12, 12, 12, 12);
    layout->setSpacing(2);
    const QList<SettingsDestination> visible = destinations();
    for (SettingsDestinationGroup group :
         {SettingsDestinationGroup::workspace, SettingsDestinationGroup::preferences, SettingsDestinationGroup::governance}) {
        bool any = false;
        for (const SettingsDestination& d : visible) {
            if (d.group != group)
                continue;
            // The heading is made on the first match, so a group without visible sections leaves
            // neither a heading nor, through `any`, the gap after it.
            if (!any) {
                QLabel* label = settingsMutedLabel(settingsGroupLabel(group, strings.language()).toUpper(), sidebar);
                QFont f = label->font();
                f.setBold(true);
                f.setPixelSize(12);
                label->setFont(f);
                layout->addWidget(label);
                any = true;
            }
            // The mark is fixed at build time: a click does not recolour the entries but asks
            // navigateTo() for another location.
            const bool selected = d.section == m_current;
            QString title = d.title;
            // A single ampersand in a button text marks a shortcut letter and is not drawn as
            // such. Doubling it turns "A & B" into "A && B", which shows as "A & B". The
            // replacement works on the copy in `title`, as `d` is const.
            auto* item = new QPushButton(title.replace(QLatin1Char('&'), QStringLiteral("&&")), sidebar);
            item->setIcon(materialIconOf(settingsSectionIcon(d.section),
                selected ? theme.scheme.primary : theme.scheme.onSurfaceVariant, 20));
            item->setObjectName(QStringLiteral("settingsSidebarItem-") +
                (d.section == SettingsSection::overview ? QStringLiteral("overview") : settingsSectionSegment(d.section)));
            item->setFlat(true);
            item->setMinimumHeight(42);
            QFont f = item->font();
            f.setWeight(selected ? QFont::Bold : QFont::Medium);
            item->setFont(f);
            QColor tint = theme.scheme.primary;
            tint.setAlpha(30);
            item->setStyleSheet(QStringLiteral("QPushButton { text-align: left; padding-left: 10px; border: none; border-radius: 8px; color: %1; %2 }")
                                    .arg(cssColor(selected ? theme.scheme.primary : theme.scheme.onSurfaceVariant),
                                        selected ? QStringLiteral("background: rgba(%1,%2,%3,30);")
                                                       .arg(tint.red()).arg(tint.green()).arg(tint.blue())
                                                 : QStringLiteral("background: transparent;")));
            const SettingsSection section = d.section;
            connect(item, &QPushButton::clicked, this, [this, section] { navigateTo(section, false); });
            layout->addWidget(item);
        }
        if (any)
            layout->addSpacing(12);
    }
    layout->addStretch(1);
    auto* signOutButton = new QPushButton(strings(commonTexts::signOut), sidebar);
    signOutButton->setObjectName(QStringLiteral("settingsSignOut"));
    signOutButton->setProperty("variant", "text");
    signOutButton->setStyleSheet(QStringLiteral("color: %1;").arg(cssColor(theme.scheme.error)));
    connect(signOutButton, &QPushButton::clicked, this, [this] { startOwnedTask(this, QStringLiteral("settingsSignOut"), [this] { return signOut(); }); });
    layout->addWidget(signOutButton);
    QLabel* version = settingsMutedLabel(strings(commonTexts::version) + currentAppVersion(), sidebar);
    version->setObjectName(QStringLiteral("settingsVersion"));
    layout->addWidget(version);
    return sidebar;
}

QWidget* SettingsScreen::buildCompact()
{
    const AppStrings& strings = AppStrings::of(this);
    auto* page = new QWidget(this);
    page->setObjectName(QStringLiteral("settingsCompact"));
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(0, 0, 0, 0);
    auto* bar = new QFrame(page);
    bar->setProperty("appBar", true);
    auto* barLayout = new QHBoxLayout(bar);
    barLayout->setContentsMargins(8, 6, 8, 6);
    // The overview is the top of the compact form, so it has no way back. In the other sections
    // the arrow leads to the overview, whatever page came before.
    if (m_current != SettingsSection::overview) {
        auto* back = iconToolButton(QStringLiteral("settingsBack"), materialIcon::arrowBack, themeOf(this).scheme.onSurface,
            strings({"Back", "Назад"}), bar);
        connect(back, &QToolButton::clicked, this, [this] { navigateTo(SettingsSection::overview, false); });
        barLayout->addWidget(back);
    }
    QString title = settingsScreenTitle(strings.language());
    // The bar carries the section's own title, which is why buildContent() passes an empty one to
    // the section header in this form. On the overview the general screen title stays.
    for (const SettingsDestination& d : destinations())
        if (d.section == m_current && m_current != SettingsSection::overview)
            title = d.title;
    barLayout->addWidget(settingsTitleLabel(title, 20, bar), 1);
    auto* search = iconToolButton(QStringLiteral("settingsSearchIcon"), materialIcon::search, themeOf(this).scheme.onSurface,
        strings(kSearchSettings), bar);
    connect(search, &QToolButton::clicked, this, [this] { startOwnedTask(this, QStringLiteral("settingsSearch"), [this] { return openSearch(); }); });
    barLayout->addWidget(search);
    column->addWidget(bar);
    column->addWidget(buildContent(true), 1);
    return page;
}

QWidget* SettingsScreen::buildContent(bool compact)
{
    auto* content = new QWidget(this);
    content->setObjectName(QStringLiteral("settingsContent"));
    auto* layout = new QVBoxLayout(content);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    const QList<SettingsDestination> visible = destinations();
    const auto destination = std::find_if(visible.cbegin(), visible.cend(), [&](const auto& d) { return d.section == m_current; });
    // These sections get the save status in their header; for the others, and without an account,
    // the pointer stays null. The theme and language choices of the general section save through
    // the same notifier, so the outcome of those saves reaches the header.
    const bool showStatus = m_current == SettingsSection::general || m_current == SettingsSection::invoicing ||
        m_current == SettingsSection::operations;
    SettingsSaveStatusNotifier* status = nullptr;
    if (showStatus && m_context.account)
        status = &m_context.account->read(settingsSaveStatusNotifierProvider);
    // In the compact overview the hub brings its own heading, so no header is added. The end test
    // covers a list without the overview, to which rebuild() falls back without looking it up.
    if (destination != visible.cend() && !(compact && m_current == SettingsSection::overview))
        layout->addWidget(new SettingsSectionHeader(compact ? QString() : destination->title, destination->subtitle, status, content));
    layout->addWidget(buildSectionBody(compact), 1);
    return content;
}

// A case that lacks what it needs breaks out of the switch and ends in the placeholder, so the
// caller gets a widget either way. The overview and the general section are the two that can be
// drawn without an account.
QWidget* SettingsScreen::buildSectionBody(bool compact)
{
    switch (m_current) {
    case SettingsSection::overview: {
        auto* hub = new SettingsHub(destinations(), compact, this);
        // Has to be set before hub->build(), which fills the cards at its end. It holds `this`, so
        // the screen is also passed to build() as owner: when the screen goes first, the hub drops
        // the callback.
        hub->summary = [this](SettingsSection section) {
            return summaryOf(section, m_context.account, m_context, AppStrings::of(this).language());
        };
        connect(hub, &SettingsHub::sectionRequested, this, [this, compact](SettingsSection section) { navigateTo(section, compact); });
        connect(hub, &SettingsHub::searchRequested, this,
            [this] { startOwnedTask(this, QStringLiteral("settingsSearch"), [this] { return openSearch(); }); });
        connect(hub, &SettingsHub::signOutRequested, this,
            [this] { startOwnedTask(this, QStringLiteral("settingsSignOut"), [this] { return signOut(); }); });
        hub->build(m_context.account, this);
        return scrolling(hub, this);
    }
    case SettingsSection::company:
        if (m_context.account)
            return scrolling(new CompanySectionView(*m_context.account, compact, this), this);
        break;
    case SettingsSection::billing:
        if (m_context.account)
            return compact ? scrolling(new BankAccountsPanel(*m_context.account, this), this)
                           : scrolling(new BankAccountsView(*m_context.account, this), this);
        break;
    case SettingsSection::audit:
        if (m_context.account)
            return new AuditTrailView(*m_context.account, m_entityType, m_entityId, this);
        break;
    case SettingsSection::personal:
        // The view reports through this callback whether it holds unsaved edits, and navigateTo()
        // reads the flag before it leaves. No other section sets it here.
        if (m_context.account)
            return scrolling(new PersonalSectionView(*m_context.account, [this](bool unsaved) { m_hasUnsavedChanges = unsaved; }, this), this);
        break;
    case SettingsSection::team:
    case SettingsSection::companyVerification:
        // Drawn by the team area.
        if (m_context.account) {
            // Two steps may yield nothing: the extension point may be empty, or the extension may
            // have no body for this section. Both end in the placeholder.
            if (const std::shared_ptr<SettingsExtensions> extensions = m_context.account->read(settingsExtensionsPoint))
                if (QWidget* body = extensions->sectionBody(m_current, *m_context.account, compact, this))
                    return body;
        }
        break;
    case SettingsSection::general:
        return scrolling(buildGeneralSection(), this);
    case SettingsSection::invoicing:
        if (m_context.account)
            return scrolling(buildInvoicingSection(*m_context.account, this), this);
        break;
    case SettingsSection::operations:
        if (m_context.account) {
            auto* body = new QWidget(this);
            auto* layout = new QVBoxLayout(body);
            layout->setContentsMargins(24, 24, 24, 32);
            layout->setSpacing(24);
            auto* routing = new SettingsGroupBlock(AppStrings::of(this)({"Routing provider", "Доставчик на маршрути"}),
                QStringLiteral("routing"), body);
            routing->rows()->addWidget(new RoutingProviderSetting(*m_context.account, routing));
            layout->addWidget(routing);
            for (QWidget* group : buildOperationsPreferenceGroups(*m_context.account, body))
                layout->addWidget(group);
            layout->addStretch(1);
            return scrolling(body, this);
        }
        break;
    default:
        break;
    }
    return buildPlaceholderSection();
}

// Works without an account too, then with the theme and language blocks alone: diagnostics and
// traffic ban alerts are left out, as both need the account.
QWidget* SettingsScreen::buildGeneralSection()
{
    const AppStrings& strings = AppStrings::of(this);
    auto* body = new QWidget(this);
    auto* layout = new QVBoxLayout(body);
    layout->setContentsMargins(24, 24, 24, 32);
    layout->setSpacing(24);

    if (m_context.account) {
        auto* copy = new QPushButton(strings({"Copy support diagnostics", "Копиране на диагностика за поддръжка"}), body);
        copy->setObjectName(QStringLiteral("copySupportDiagnostics"));
        copy->setIcon(materialIconOf(materialIcon::bugReport, themeOf(this).scheme.primary, 20));
        copy->setFlat(true);
        copy->setMinimumHeight(44);
        copy->setStyleSheet(QStringLiteral("text-align: left; padding-left: 12px;"));
        connect(copy, &QPushButton::clicked, this, &SettingsScreen::copySupportDiagnostics);
        QFrame* card = settingsCard(body);
        auto* cardLayout = new QVBoxLayout(card);
        cardLayout->setContentsMargins(4, 4, 4, 4);
        cardLayout->addWidget(copy);
        layout->addWidget(card);
    }

    auto* display = new SettingsGroupBlock(strings({"Display", "Изглед"}), QStringLiteral("display"), body);
    // Taken once for the whole block: the checked segment, the icon and the description all come
    // from this value, and a changed mode leads to a new page.
    const ThemeMode mode = m_context.themeMode ? m_context.themeMode->mode() : ThemeMode::system;
    auto* segments = new QWidget;
    auto* segmentLayout = new QHBoxLayout(segments);
    segmentLayout->setContentsMargins(0, 0, 0, 0);
    segmentLayout->setSpacing(0);
    // A button group is exclusive by default, so checking one segment unchecks the others. The ids
    // are the ThemeMode values, which lets the click handler find the segment of a mode again.
    auto* group = new QButtonGroup(segments);
    const std::tuple<ThemeMode, TextPair, const char*> modes[] = {
        {ThemeMode::system, {"System", "Системна"}, "themeSystem"},
        {ThemeMode::light, {"Light", "Светла"}, "themeLight"},
        {ThemeMode::dark, {"Dark", "Тъмна"}, "themeDark"},
    };
    for (const auto& [value, label, name] : modes) {
        auto* button = new QPushButton(strings(label), segments);
        button->setObjectName(QString::fromLatin1(name));
        button->setCheckable(true);
        button->setChecked(value == mode);
        button->setProperty("segment", true);
        group->addButton(button, static_cast<int>(value));
        segmentLayout->addWidget(button);
        const ThemeMode chosen = value;
        // Without a controller or an account nothing is saved, and choosing the mode in force ends
        // here as well. The group is held weakly, because a mode change rebuilds the page and the
        // old group may be gone by the time the save has ended.
        connect(button, &QPushButton::clicked, this, [this, chosen, group = QPointer<QButtonGroup>(group)] {
            if (!m_context.themeMode || !m_context.account || m_context.themeMode->mode() == chosen)
                return;
            ThemeModeController* controller = m_context.themeMode;
            SettingsSaveStatusNotifier& notifier = m_context.account->read(settingsSaveStatusNotifierProvider);
            startOwnedTask(this, QStringLiteral("themeSave"), [&notifier, controller, chosen, group]() -> QCoro::Task<void> {
                // Named, not a temporary of the co_await expression: g++ 12 may destroy those twice.
                SettingsSaveStatusNotifier::Action action = [controller, chosen]() -> QCoro::Task<void> {
                    controller->setThemeMode(chosen);
                    co_return;
                };
                const bool saved = co_await notifier.run(std::move(action));
                // A mode that could not be stored is not in force: the segment goes back to the
                // one that is (the header offers the retry).
                if (!saved && group)
                    if (QAbstractButton* inForce = group->button(static_cast<int>(controller->mode())))
                        inForce->setChecked(true);
            });
        });
    }
    // Shows the chosen mode, not the resulting brightness: under the system mode the automatic
    // icon appears on a dark desktop too.
    const char16_t icon = mode == ThemeMode::dark ? materialIcon::darkMode
        : mode == ThemeMode::light                 ? materialIcon::lightMode
                                                   : materialIcon::brightnessAuto;
    const TextPair description = mode == ThemeMode::dark ? TextPair{"Currently using dark theme", "В момента използвате тъмна тема"}
        : mode == ThemeMode::light ? TextPair{"Currently using light theme", "В момента използвате светла тема"}
                                   : TextPair{"Follows your device appearance setting", "Следва настройката за изглед на устройството"};
    display->rows()->addWidget(settingsRow(icon, strings({"Theme", "Тема"}), strings(description), segments, display));
    layout->addWidget(display);

    auto* language = new SettingsGroupBlock(strings({"Language", "Език"}), QStringLiteral("language"), body);
    // The interface language: the closed list shows the native name, the description the native
    // name with the English one.
    auto* languages = new QComboBox;
    languages->setObjectName(QStringLiteral("interfaceLanguageChoice"));
    languages->setMinimumWidth(180);
    // The item data is the locale name that the handler below passes to the controller. The
    // positions matter as well: 0 is English and 1 Bulgarian in the calls that set the detail text
    // and the current index.
    languages->addItem(QStringLiteral("English"), QStringLiteral("en"));
    languages->addItem(QStringLiteral("Български"), QStringLiteral("bg"));
    TwoLineMenuItemDelegate::setDetail(languages, 1, QStringLiteral("Bulgarian"));
    const bool bulgarianShown = strings.localeName() == u"bg";
    languages->setCurrentIndex(bulgarianShown ? 1 : 0);
    // `activated` reports a choice by the user, also of the entry already shown, and not an index
    // set from code. So putting the list back inside the handler does not start it again, and the
    // comparison with the controller's locale catches a repeated choice.
    connect(languages, &QComboBox::activated, this, [this, languages](int index) {
        const QString chosen = languages->itemData(index).toString();
        {
            // The list shows the language in use until the change is saved.
            const QSignalBlocker block(languages);
            languages->setCurrentIndex(AppStrings::of(this).localeName() == u"bg" ? 1 : 0);
        }
        if (!m_context.locale || !m_context.account || m_context.locale->localeName() == chosen)
            return;
        AppLocaleController* controller = m_context.locale;
        SettingsSaveStatusNotifier& notifier = m_context.account->read(settingsSaveStatusNotifierProvider);
        startOwnedTask(this, QStringLiteral("localeSave"), [&notifier, controller, chosen]() -> QCoro::Task<void> {
            // Named, not a temporary of the co_await expression: g++ 12 may destroy those twice.
            SettingsSaveStatusNotifier::Action action = [controller, chosen]() -> QCoro::Task<void> {
                controller->setLocale(chosen);
                co_return;
            };
            // The result is not needed: the list was put back to the language in use before the
            // save began, so a failed save leaves nothing to undo, unlike with the theme segments
            // above.
            co_await notifier.run(std::move(action));
        });
    });
    language->rows()->addWidget(settingsRow(materialIcon::language, strings({"Language", "Език"}),
        bulgarianShown ? QStringLiteral("Български (Bulgarian)") : QStringLiteral("English (English)"), languages, language));
    layout->addWidget(language);
    if (m_context.account) {
        auto* alerts = new SettingsGroupBlock(strings({"Traffic bans", "Забрани за движение"}), QStringLiteral("traffic-ban-alerts"), body);
        alerts->rows()->addWidget(new TrafficBanAlertChips(*m_context.account, alerts));
        layout->addWidget(alerts);
    }
    layout->addStretch(1);
    return body;
}

QWidget* SettingsScreen::buildPlaceholderSection()
{
    const AppStrings& strings = AppStrings::of(this);
    auto* body = new QWidget(this);
    body->setObjectName(QStringLiteral("settingsUnavailableSection"));
    auto* layout = new QVBoxLayout(body);
    layout->setContentsMargins(24, 24, 24, 24);
    layout->addWidget(settingsMutedLabel(
        strings({"This section is not available in this version yet.", "Този раздел още не е наличен в тази версия."}), body));
    layout->addStretch(1);
    return body;
}

// Tries three steps in order: ask about unsaved edits, scroll within the shown section, hand a
// location to the shell. m_current does not change here, and without a navigate callback the last
// step does nothing.
void SettingsScreen::navigateTo(SettingsSection section, bool pushFromOverview, std::optional<QString> anchor)
{
    // A jump to another group of the same section keeps the page and its edits, so it is not
    // questioned.
    if (m_hasUnsavedChanges && section != m_current) {
        startOwnedTask(this, QStringLiteral("settingsLeave"), [this, section, pushFromOverview, anchor]() -> QCoro::Task<void> {
            QPointer<SettingsScreen> self(this);
            const bool discard = co_await confirmDiscardChanges();
            if (!self || !discard)
                co_return;
            // Cleared before the second call, which would otherwise find the flag set and ask
            // again.
            m_hasUnsavedChanges = false;
            navigateTo(section, pushFromOverview, anchor);
        });
        return;
    }
    const QString location = settingsLocation(section, anchor);
    if (section == m_current && anchor && !anchor->isEmpty()) {
        // Only the anchor changes: no new page.
        scrollToAnchor(*anchor);
        return;
    }
    // A push needs both the caller's wish and the overview as the page being left. A match picked
    // in the compact search is pushed from the overview, but going from company to billing it is
    // not.
    if (m_context.navigate)
        m_context.navigate(location, pushFromOverview && m_current == SettingsSection::overview);
}

QCoro::Task<void> SettingsScreen::openSearch()
{
    const QList<SettingsSearchEntry> entries = buildSettingsSearchIndex(AppStrings::of(this).language(), destinations());
    QPointer<SettingsScreen> self(this);
    const std::optional<SettingsSearchEntry> chosen = co_await showSettingsSearch(this, entries);
    if (!self || !chosen)
        co_return;
    // The width is read after the dialog has closed, so a window resized meanwhile counts with its
    // new form. If the match lies in the shown section and has an anchor, navigateTo() just
    // scrolls there.
    navigateTo(chosen->section, width() < kWideBreakpoint, chosen->anchor);
}

QCoro::Task<bool> SettingsScreen::confirmDiscardChanges()
{
    const AppStrings& strings = AppStrings::of(this);
    const std::optional<bool> confirmed = co_await showConfirmDialog(this, strings({"Unsaved Changes", "Незапазени промени"}),
        strings({"You have unsaved changes. Do you want to discard them?", "Имате незапазени промени. Искате ли да ги отхвърлите?"}),
        strings({"Discard Changes", "Отхвърли промените"}));
    // The dialog may end without an answer. An empty optional compares unequal to true, so that
    // counts as keeping the edits.
    co_return confirmed == true;
}

QCoro::Task<void> SettingsScreen::signOut()
{
    const AppStrings& strings = AppStrings::of(this);
    QPointer<SettingsScreen> self(this);
    const std::optional<bool> confirmed = co_await showConfirmDialog(this, strings(commonTexts::signOut),
        strings({"Are you sure you want to sign out of your account?", "Сигурни ли сте, че искате да излезете от акаунта си?"}),
        strings(commonTexts::signOut));
    if (!self || confirmed != true)
        co_return;
    // The login page is asked for before the account is signed out, so the shell has been told to
    // leave the settings by the time the account ends.
    if (m_context.navigate)
        m_context.navigate(QStringLiteral("/login"), false);
    if (m_context.signOut)
        m_context.signOut();
}

void SettingsScreen::copySupportDiagnostics()
{
    if (!m_context.account)
        return;
    // The reporter's own buffer, emptied first when another user signed in since: no document,
    // address or credential is in it.
    const QString text = m_context.account->read(appErrorReporterProvider).exportJson();
    QApplication::clipboard()->setText(text);
    showSnackMessage(this, AppStrings::of(this)({"Diagnostics copied without documents, addresses or credentials.",
        "Диагностиката е копирана без документи, адреси или данни за достъп."}));
}

// Finds the group by its object name, "anchor-" plus the id, in the present page; rebuild()
// detaches the old page, so a group left over from it is not found. False means there is no such
// group. True means it was found, even when it lies in no scroll area and nothing moved.
bool SettingsScreen::scrollToAnchor(const QString& anchor)
{
    auto* block = findChild<QWidget*>(QStringLiteral("anchor-") + anchor);
    if (!block)
        return false;
    for (QWidget* w = block->parentWidget(); w; w = w->parentWidget()) {
        if (auto* scroll = qobject_cast<QScrollArea*>(w)) {
            // Measured in the scrolled content, not in the window, so the value does not depend on
            // how far the view is scrolled now.
            const QPoint at = block->mapTo(scroll->widget(), QPoint(0, 0));
            // The group lands at 8 % of the view from the top, in 280 ms on an ease-out cubic.
            QScrollBar* bar = scroll->verticalScrollBar();
            // In a 600 px high view 8 % is 48 px. A group at 900 goes to 852, or to 700 if the bar
            // ends there; a group at 20 would give -28 and is held at 0.
            const int target = std::clamp(at.y() - int(scroll->viewport()->height() * 0.08), 0, bar->maximum());
            // One animation serves all jumps. Stopping it first keeps a running jump from working
            // against the new one, and its target is set again below because a rebuilt page has a
            // new scroll bar.
            if (m_anchorScroll)
                m_anchorScroll->stop();
            else
                m_anchorScroll = new QPropertyAnimation(this);
            m_anchorScroll->setObjectName(QStringLiteral("settingsAnchorScroll"));
            m_anchorScroll->setTargetObject(bar);
            m_anchorScroll->setPropertyName("value");
            m_anchorScroll->setDuration(280);
            QEasingCurve easeOutCubic(QEasingCurve::BezierSpline);
            easeOutCubic.addCubicBezierSegment(QPointF(0.215, 0.61), QPointF(0.355, 1.0), QPointF(1.0, 1.0));
            m_anchorScroll->setEasingCurve(easeOutCubic);
            // Starts from where the bar stands, so a jump that interrupts another goes on from the
            // point reached.
            m_anchorScroll->setStartValue(bar->value());
            m_anchorScroll->setEndValue(target);
            m_anchorScroll->start();
            return true;
        }
    }
    return true;
}

// Opens a dialog of the window's size, suspends until it closes, then yields the picked entry or
// none. `entries` is taken by value, as a coroutine may outlive the caller's list, and `context`
// is not used after the wait.
QCoro::Task<std::optional<SettingsSearchEntry>> showSettingsSearch(QWidget* context, QList<SettingsSearchEntry> entries)
{
    const AppStrings& strings = AppStrings::of(context);
    auto* dialog = new QDialog(context->window());
    dialog->setObjectName(QStringLiteral("settingsSearchPage"));
    // The dialog deletes itself when closed, and its widgets with it. That is why the result is
    // read from `shown` and `chosenIndex`, which are shared with the handlers, and not from the
    // list.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowTitle(strings(kSearchSettings));
    dialog->resize(context->window()->size());
    auto* layout = new QVBoxLayout(dialog);
    layout->setContentsMargins(12, 12, 12, 12);
    auto* top = new QHBoxLayout;
    auto* back = iconToolButton(QStringLiteral("settingsSearchBack"), materialIcon::arrowBack,
        themeOf(context).scheme.onSurface, strings({"Back", "Назад"}), dialog);
    QObject::connect(back, &QToolButton::clicked, dialog, &QDialog::reject);
    top->addWidget(back);
    auto* field = new QLineEdit(dialog);
    field->setObjectName(QStringLiteral("settingsSearchField"));
    field->setPlaceholderText(strings(kSearchSettings));
    field->setClearButtonEnabled(true);
    top->addWidget(field, 1);
    layout->addLayout(top);
    auto* list = new QListWidget(dialog);
    list->setObjectName(QStringLiteral("settingsSearchResults"));
    // Each match a tile of two lines, its title over where it is, a thin line between two tiles.
    list->setItemDelegate(new TwoLineMenuItemDelegate(list));
    list->setFrameShape(QFrame::NoFrame);
    list->setStyleSheet(QStringLiteral("QListWidget#settingsSearchResults::item { border-bottom: 1px solid %1; }")
                            .arg(cssColor(themeOf(context).scheme.outlineVariant)));
    layout->addWidget(list, 1);
    auto* none = settingsMutedLabel(strings({"No matching settings found", "Няма намерени настройки"}), dialog);
    none->setObjectName(QStringLiteral("settingsSearchEmpty"));
    none->setAlignment(Qt::AlignCenter);
    layout->addWidget(none);
    auto shown = std::make_shared<QList<SettingsSearchEntry>>();
    // Holds copies of the pointers and of the entry list, so the copy connected below does not
    // depend on this function's variables. It refills the list from scratch for the present text.
    const auto refresh = [=] {
        list->clear();
        shown->clear();
        for (const SettingsSearchEntry& entry : entries) {
            if (!settingsSearchMatches(entry, field->text()))
                continue;
            // Keeps `shown` in step with the rows. If the entries 2 and 5 match, they become rows
            // 0 and 1, and row 1 leads back to entry 5; the row would be wrong as an index into
            // `entries`.
            shown->append(entry);
            auto* item = new QListWidgetItem(entry.title, list);
            const QString where = entry.sectionTitle + QStringLiteral(" • ") + entry.description;
            item->setData(TwoLineMenuItemDelegate::detailRole, where);
            // The second line is cut where the page ends: the whole of it on hover.
            item->setToolTip(where);
        }
        none->setVisible(shown->isEmpty());
        list->setVisible(!shown->isEmpty());
    };
    QObject::connect(field, &QLineEdit::textChanged, dialog, refresh);
    // -1 stands for no pick and remains if the dialog is left by the back button.
    auto chosenIndex = std::make_shared<int>(-1);
    // Activation, as from the keyboard, and a click lead to the same result. The row is stored
    // before accept(), because the waiting code reads it once the dialog has ended.
    QObject::connect(list, &QListWidget::itemActivated, dialog, [=](QListWidgetItem* item) {
        *chosenIndex = list->row(item);
        dialog->accept();
    });
    QObject::connect(list, &QListWidget::itemClicked, dialog, [=](QListWidgetItem* item) {
        *chosenIndex = list->row(item);
        dialog->accept();
    });
    // Fills the list before anything is typed, as textChanged does not fire for the empty start
    // text.
    refresh();
    field->setFocus();
    const int result = co_await openAndAwait(dialog);
    if (result != QDialog::Accepted || *chosenIndex < 0 || *chosenIndex >= shown->size())
        co_return std::nullopt;
    co_return shown->at(*chosenIndex);
}

} // namespace quorvane
