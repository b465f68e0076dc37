/*
 * Shows one truck either as a wide desktop page or as a compact mobile page, with a switcher
 * choosing between them. Both pages receive the same TruckPageSection, which the screen owns. In
 * the wide page every provider notification, and every language change, ends in refresh(), which
 * reads the vehicle list and picks one of four stacked pages: loading, error, missing or truck.
 * Its buttons navigate through the router, except the one that opens the TruckAssignmentPanel.
 * Without an account nothing is followed and the wide page stays on its loading view.
 */
#include "fleet/ui/TruckDetailsScreen.h"

#include "core/auth/AccountSession.h"
#include "core/runtime/BackgroundTask.h"
#include "core/runtime/FailureText.h"
#include "core/shell/AppRouter.h"
#include "core/shell/AppStrings.h"
#include "core/shell/CommonTexts.h"
#include "core/ui/CompactWideSwitcher.h"
#include "core/ui/MaterialIcons.h"
#include "core/ui/MessageHost.h"
#include "core/ui/ModalDialogs.h"
#include "core/ui/ProgressIndicators.h"
#include "core/ui/TextLabels.h"
#include "core/ui/ThemeAccess.h"
#include "core/ui/WidePageScaffold.h"
#include "domain/fleet/FleetDataProviders.h"
#include "domain/fleet/FleetLiveLists.h"
#include "domain/fleet/FleetRepositories.h"
#include "domain/fleet/ServiceDue.h"
#include "fleet/logic/FleetProviders.h"
#include "fleet/logic/FleetSharedTexts.h"
#include "fleet/logic/TruckActionsController.h"
#include "fleet/logic/TruckDetailsTabs.h"
#include "fleet/ui/FleetPageAccount.h"
#include "fleet/ui/FleetSurfaceTheme.h"
#include "fleet/ui/FleetTexts.h"
#include "fleet/ui/MobileTruckDetailsPage.h"
#include "fleet/ui/TruckAssignmentPanel.h"
#include "fleet/ui/TruckDetailsSectionView.h"

#include <QEvent>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QRegularExpression>
#include <QPushButton>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace quorvane {

namespace {
constexpr TextPair kDefaults{"Truck defaults", "Настройки на камиона"};

// Indexes into m_stack, so the order must match the addWidget() calls in the constructor:
// missingPage is 2 and is the third widget added.
enum Page { loadingPage, errorPage, missingPage, truckPage };

// The wide page: the fleet's app bar over the truck's content, by the state of the vehicle list.
class TruckDetailsDesktopPage : public QWidget {
public:
    // Builds all widgets first, then connects the buttons, then subscribes, and fills in texts and
    // data last. Names and tooltips are left empty here because retranslate() sets them.
    TruckDetailsDesktopPage(PageContext context, QString truckId, TruckPageSection* section, QWidget* parent)
        : QWidget(parent), m_context(context), m_account(fleetAccount(context)),
          m_truckId(std::move(truckId))
    {
        setObjectName(QStringLiteral("truckDetailsDesktopPage"));
        const AppTheme& theme = themeOf(parent);
        m_defaults = iconToolButton(QStringLiteral("truckDetailsDefaults"), materialIcon::tune, theme.scheme.onSurfaceVariant, QString(), this);
        m_edit = iconToolButton(QStringLiteral("truckDetailsEdit"), materialIcon::edit, theme.scheme.onSurfaceVariant, QString(), this);
        m_stack = new QStackedWidget;
        m_stack->setObjectName(QStringLiteral("truckDetailsBody"));
        auto* loading = new QWidget;
        auto* loadingLayout = new QVBoxLayout(loading);
        auto* spinner = new QProgressBar;
        spinner->setObjectName(QStringLiteral("truckDetailsLoading"));
        // A range of 0 to 0 turns the bar into a busy indicator without a percentage.
        spinner->setRange(0, 0);
        spinner->setTextVisible(false);
        spinner->setFixedWidth(160);
        loadingLayout->addStretch(1);
        loadingLayout->addWidget(spinner, 0, Qt::AlignCenter);
        loadingLayout->addStretch(1);
        m_stack->addWidget(loading);
        // statusView() also assigns the label and button pointers passed to it, so both calls must
        // come before the connections and retranslate(), which dereference them.
        m_stack->addWidget(statusView(QStringLiteral("truckDetailsError"), m_errorTitle, m_errorText, m_goBack));
        m_stack->addWidget(statusView(QStringLiteral("truckDetailsMissing"), m_missingTitle, m_missingText, m_return));
        m_content = new TruckDetailsSectionView(m_account, m_context.router, m_truckId, section);
        m_stack->addWidget(m_content);
        m_scaffold = new WidePageScaffold({m_stack, QString(), QStringLiteral("truckDetailsTitle"), {m_defaults, m_edit}},
            m_context.router, nullptr, this);
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(m_scaffold);

        const auto toFleet = [this] {
            if (m_context.router)
                m_context.router->go(QStringLiteral("/transport/fleet"));
        };
        connect(m_goBack, &QPushButton::clicked, this, toFleet);
        connect(m_return, &QPushButton::clicked, this, toFleet);
        connect(m_edit, &QToolButton::clicked, this, [this] {
            if (m_context.router)
                m_context.router->go(QStringLiteral("/transport/fleet/edit/") + m_truckId);
        });
        connect(m_defaults, &QToolButton::clicked, this, [this] { openConnections(); });
        if (m_account) {
            TruckActionsController& actions = m_account->read(truckActionsControllerProvider);
            // This subscription has no callback; state changes arrive through the controller's
            // signal connected below. The lambda may hold the controller by reference because it
            // runs only when that controller emits.
            m_subscriptions.push_back(m_account->listen(truckActionsControllerProvider));
            connect(&actions, &TruckActionsController::stateChanged, this, [this, &actions] { showActionFailure(actions.state()); });
            // All four sources lead to the same refresh(), which reads the page data as a whole,
            // so the order in which they report does not matter.
            m_subscriptions.push_back(m_account->listen(fleetTrucksStreamProvider, [this] { refresh(); }));
            m_subscriptions.push_back(m_account->listen(fleetMaintenanceOverviewProvider, [this] { refresh(); }));
            m_subscriptions.push_back(m_account->listen(truckMaintenanceWarningsProvider(m_truckId), [this] { refresh(); }));
            m_subscriptions.push_back(m_account->listen(fleetVehicleRowsProvider, [this] { refresh(); }));
        }
        // Must stay last: it touches the scaffold and every button, and its closing refresh()
        // gives the page its first content.
        retranslate();
    }

protected:
    void changeEvent(QEvent* event) override
    {
        if (event->type() == QEvent::LanguageChange)
            retranslate();
        QWidget::changeEvent(event);
    }

private:
    // Builds a centred icon, title, text and button, and hands the last three back through the
    // pointer references, since the caller sets their words later. The object names of the parts
    // are the given name plus a suffix, for example "truckDetailsErrorIcon".
    QWidget* statusView(const QString& name, QLabel*& title, QLabel*& text, QPushButton*& button)
    {
        auto* view = new QWidget;
        view->setObjectName(name);
        auto* layout = new QVBoxLayout(view);
        layout->setSpacing(12);
        layout->addStretch(1);
        auto* icon = new MaterialIconLabel(materialIcon::errorOutline, 48, view);
        icon->setObjectName(name + u"Icon"_qs);
        layout->addWidget(icon, 0, Qt::AlignHCenter);
        title = plainTextLabel(view);
        title->setObjectName(name + u"Title"_qs);
        title->setAlignment(Qt::AlignCenter);
        text = plainTextLabel(view);
        text->setObjectName(name + u"Text"_qs);
        text->setAlignment(Qt::AlignCenter);
        text->setWordWrap(true);
        button = variantButton(name + u"Button"_qs, QString(), "filled", view);
        layout->addWidget(title);
        layout->addWidget(text);
        layout->addWidget(button, 0, Qt::AlignHCenter);
        layout->addStretch(1);
        return view;
    }

    // Applies language and theme together, because the icons and fonts are made from theme values.
    // m_errorText is left out here: its words come from the failure and are set by refresh(),
    // which runs at the end.
    void retranslate()
    {
        const AppStrings& strings = AppStrings::of(this);
        const AppTheme& theme = themeOf(this);
        m_scaffold->titleLabel()->setText(strings(fleetSharedTexts::fleetManagement));
        m_defaults->setToolTip(strings(kDefaults));
        m_defaults->setAccessibleName(strings(kDefaults));
        m_edit->setAccessibleName(strings(commonTexts::edit));
        m_errorTitle->setText(strings(fleetTexts::truckDetailsLoadError));
        m_missingTitle->setText(strings(fleetTexts::truckNotFound));
        m_missingText->setText(strings(fleetTexts::truckNotFoundText));
        m_goBack->setText(strings(commonTexts::goBack));
        m_return->setText(strings(fleetTexts::returnToFleet));
        const QIcon back = materialIconOf(materialIcon::arrowBack, theme.scheme.onPrimary, 18);
        m_goBack->setIcon(back);
        m_defaults->setIcon(materialIconOf(materialIcon::tune, theme.scheme.onSurfaceVariant, 20));
        m_edit->setIcon(materialIconOf(materialIcon::edit, theme.scheme.onSurfaceVariant, 20));
        m_return->setIcon(back);
        for (QLabel* title : {m_errorTitle, m_missingTitle})
            title->setFont(theme.font(TextStyleRole::titleLarge));
        // The two status icons have no members and are found by the names statusView() gave them.
        // The anchored pattern leaves other icons in the page alone; renaming a status view
        // without changing it would leave its icon uncoloured.
        for (auto* icon : findChildren<MaterialIconLabel*>(QRegularExpression(QStringLiteral("^truckDetails(Error|Missing)Icon$"))))
            icon->setColor(theme.scheme.error);
        refresh();
    }

    // Checks run from the least to the most usable state, and each one that applies ends the
    // method. A list that has loaded but lacks this truck leads to the missing page, which is
    // different from a list that failed.
    void refresh()
    {
        if (!m_account)
            return;
        const AsyncValue<QList<Truck>>& vehicles = m_account->read(fleetTrucksStreamProvider);
        // Tested before hasValue(), so an error takes over the page even if a list is present as
        // well.
        if (vehicles.hasError()) {
            m_errorText->setText(failureText(vehicles.error()));
            m_stack->setCurrentIndex(errorPage);
            return;
        }
        if (!vehicles.hasValue()) {
            m_stack->setCurrentIndex(loadingPage);
            return;
        }
        // The app-wide list of vehicles follows what this page was delivered, unless it holds that.
        TrucksNotifier& shared = m_account->read(trucksNotifierProvider);
        // refresh() runs for four different sources, often with an unchanged list; comparing first
        // avoids writing the same list to the shared notifier each time.
        if (shared.trucks() != vehicles.value())
            shared.setTrucks(vehicles.value());
        const TruckPageData data = readTruckPageData(*m_account, m_truckId);
        m_defaults->setEnabled(data.truck.has_value());
        m_edit->setEnabled(data.truck.has_value());
        if (!data.truck) {
            m_stack->setCurrentIndex(missingPage);
            return;
        }
        // The content gets its data before it is brought to the front, so the previous state of
        // the truck does not appear first.
        m_content->setData(data);
        m_stack->setCurrentIndex(truckPage);
    }

    // A vehicle action of this page that failed: its text for 4 s on the error colour.
    void showActionFailure(const TruckState& state)
    {
        // Only the step into the error state counts, and m_lastAction must be updated after this
        // comparison. The kinds initial, error, error, initial, error give two messages, at the
        // second and the fifth.
        const bool turned = state.kind == TruckState::Kind::error && m_lastAction != TruckState::Kind::error;
        m_lastAction = state.kind;
        if (!turned)
            return;
        if (MessageHost* host = MessageHost::of(this))
            host->showMessage(AppStrings::of(this)(commonTexts::errorPrefix) + state.message, MessageHost::Tone::error);
    }

    // The truck's driver-and-trailer panel; nothing when the truck is not in the loaded list.
    void openConnections()
    {
        if (!m_account)
            return;
        // Looked up again at the click, because the enabled state of the button dates from the
        // last refresh() that had a list.
        const TruckPageData data = readTruckPageData(*m_account, m_truckId);
        if (!data.truck)
            return;
        ProviderContainer& account = *m_account;
        // The id and the plate are copied and the page is held by a QPointer, so if the page is
        // gone when the task runs, open() gets a null parent and not a dangling one.
        startOwnedTask(this, QStringLiteral("truckConnections"),
            [&account, id = m_truckId, plate = data.truck->plateNumber, self = QPointer<QWidget>(this)]() -> QCoro::Task<void> {
                // The answer is not needed: after a save the panel invalidates the trucks
                // provider, which this page follows.
                co_await TruckAssignmentPanel::open(account, id, plate, self.data());
            });
    }

    PageContext m_context;
    // Null when the context yields no account; the constructor, refresh() and openConnections()
    // each check it before use.
    ProviderContainer* m_account;
    QString m_truckId;
    // Released with the members, before the QWidget base deletes the child widgets that refresh()
    // touches.
    std::vector<std::unique_ptr<ProviderSubscription>> m_subscriptions;
    WidePageScaffold* m_scaffold = nullptr;
    QToolButton* m_defaults = nullptr;
    QToolButton* m_edit = nullptr;
    QStackedWidget* m_stack = nullptr;
    QLabel* m_errorTitle = nullptr;
    QLabel* m_errorText = nullptr;
    QPushButton* m_goBack = nullptr;
    QLabel* m_missingTitle = nullptr;
    QLabel* m_missingText = nullptr;
    QPushButton* m_return = nullptr;
    TruckDetailsSectionView* m_content = nullptr;
    // The kind seen at the last stateChanged, kept so that showActionFailure() can tell a new
    // error from a repeated one.
    TruckState::Kind m_lastAction = TruckState::Kind::initial;
};
} // namespace

TruckDetailsScreen::TruckDetailsScreen(PageContext context, QString truckId, std::optional<QString> section, QWidget* parent)
    : QWidget(parent), m_context(context), m_truckId(std::move(truckId))
{
    setObjectName(QStringLiteral("truckDetailsScreen"));
    // Created ahead of the pages, since the wide page already reads its theme from this screen
    // while it is being constructed.
    new FleetSurfaceTheme(this);
    ProviderContainer* account = fleetAccount(context);
    // Belongs to the screen and not to a page, so what it holds outlasts any page the switcher
    // replaces. It must exist before the switcher, whose factories pass it on. A missing section
    // stays an empty optional and is not run through truckDetailsTabOfQuery(), so the section
    // object can tell "not given" from a requested tab.
    m_section = new TruckPageSection(account, m_truckId,
        section ? std::optional<TruckDetailsTab>(truckDetailsTabOfQuery(section)) : std::nullopt, this);
    m_pages = new CompactWideSwitcher(this, {.makeWide = [this]() -> QWidget* {
                                                 return new TruckDetailsDesktopPage(m_context, m_truckId, m_section, this);
                                             },
        .makeCompact = [this]() -> QWidget* { return new MobileTruckDetailsPage(m_context, m_truckId, m_section, this); },
        .placed = refreshFromScope,
        .wide = CompactWideSwitcher::WideForm::madeAnew});
}

TruckDetailsScreen::~TruckDetailsScreen() = default;

// Returned as a plain QWidget because the wide and the compact page are different classes.
QWidget* TruckDetailsScreen::current() const
{
    return m_pages->shownPage();
}

} // namespace quorvane
