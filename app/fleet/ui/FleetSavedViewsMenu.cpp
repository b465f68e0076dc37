/*
 * Fills a tool button's popup with fixed and stored fleet views and carries out the entry picked.
 * Each entry that can be picked holds a string as its data: a view's id, or a command ("save",
 * "retry", or "delete:" followed by an id). rebuild() writes these strings and choose() interprets
 * them, so the two must change together. Commands end by invalidating the stored views' provider,
 * while picking a view sets the search text, saves the filters and switches to the vehicles
 * section.
 */
#include "fleet/ui/FleetSavedViewsMenu.h"

#include "core/runtime/BackgroundTask.h"
#include "core/shell/AppStrings.h"
#include "core/shell/CommonTexts.h"
#include "core/ui/MaterialIcons.h"
#include "core/ui/MessageHost.h"
#include "core/ui/ModalDialogs.h"
#include "core/ui/TextLabels.h"
#include "core/ui/ThemeAccess.h"
#include "domain/catalogue/FleetEnums.h"
#include "fleet/logic/FleetFilters.h"
#include "fleet/logic/FleetFiltersController.h"
#include "fleet/logic/FleetProviders.h"
#include "fleet/logic/FleetSavedViews.h"
#include "fleet/ui/FleetTexts.h"

#include <QDialog>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QVBoxLayout>

namespace quorvane {

namespace {

constexpr TextPair kSavedViews{"Saved views", "Запазени изгледи"};
constexpr TextPair kSaveCurrent{"Save current view", "Запази текущия изглед"};
constexpr TextPair kViewName{"View name", "Име на изгледа"};

// The value travels as the action's data to choose(), which passes it to
// builtInFleetViewFilters(); only the label is shown and translated.
struct BuiltInView {
    const char* value;
    TextPair label;
};
constexpr BuiltInView kBuiltIn[] = {{"all", {"All Vehicles", "Всички превозни средства"}},
    {"unavailable", {"Unavailable", "Спрени"}}, {"maintenance", {"Maintenance due", "Поддръжка за изпълнение"}},
    {"gps", {"GPS setup", "GPS свързване"}}, {"unassigned", {"Unassigned", "Без назначение"}}};

} // namespace

FleetSavedViewsMenu::FleetSavedViewsMenu(ProviderContainer* account, QWidget* parent)
    : QToolButton(parent), m_account(account), m_menu(new QMenu(this))
{
    setObjectName(QStringLiteral("fleetSavedViewsButton"));
    m_menu->setObjectName(QStringLiteral("fleetSavedViewsMenu"));
    setIcon(materialIconOf(materialIcon::bookmarkBorder, themeOf(this).scheme.onSurface, 20));
    setIconSize(QSize(20, 20));
    setPopupMode(QToolButton::InstantPopup);
    setMenu(m_menu);
    // Rebuilding at every opening also picks up the current language and theme colours.
    connect(m_menu, &QMenu::aboutToShow, this, &FleetSavedViewsMenu::rebuild);
    connect(m_menu, &QMenu::triggered, this, [this](QAction* action) {
        const QString value = action->data().toString();
        if (!value.isEmpty())
            startOwnedTask(this, QStringLiteral("fleetSavedViewChoice"), [this, value] { return choose(value); });
    });
    if (m_account) {
        // Read once, at construction. choose() compares it with the key at that moment and ignores
        // the pick if they differ.
        m_accountKey = m_account->read(fleetAccountKeyProvider);
        m_subscription = m_account->listen(fleetSavedViewsProvider, [this] {
            // A hidden menu can wait, as opening it rebuilds it anyway.
            if (m_menu->isVisible())
                rebuild();
        });
    }
    setToolTip(AppStrings::of(this)(kSavedViews));
    rebuild();
}

FleetSavedViewsMenu::~FleetSavedViewsMenu() = default;

// Lists the built-in views first, then the stored ones and the commands; without an account it
// stops after the built-in ones.
void FleetSavedViewsMenu::rebuild()
{
    const AppStrings& strings = AppStrings::of(this);
    m_menu->clear();
    for (const BuiltInView& view : kBuiltIn)
        m_menu->addAction(strings(view.label))->setData(QString::fromLatin1(view.value));
    m_menu->addSeparator();
    if (!m_account)
        return;
    const AsyncValue<QList<FleetSavedView>>& state = m_account->read(fleetSavedViewsProvider);
    // The last loaded list is kept, so the stored views stay in the menu while the provider has no
    // value to give.
    if (const QList<FleetSavedView>* views = state.valueOrNull())
        m_lastViews = std::make_shared<QList<FleetSavedView>>(*views);
    const QList<FleetSavedView> shown = m_lastViews ? *m_lastViews : QList<FleetSavedView>();
    const QIcon deleteIcon = materialIconOf(materialIcon::deleteOutline, themeOf(this).scheme.onSurfaceVariant, 18);
    for (const FleetSavedView& view : shown) {
        // Each stored view takes two entries: one with the id "42" applies it, the other holds
        // "delete:42" and removes it.
        m_menu->addAction(view.name)->setData(view.id);
        QAction* remove = m_menu->addAction(deleteIcon, strings(commonTexts::deleteText) + QStringLiteral(": ") + view.name);
        remove->setData(QStringLiteral("delete:") + view.id);
    }
    if (state.hasError())
        m_menu->addAction(strings(commonTexts::tryAgain))->setData(QStringLiteral("retry"));
    QAction* save = m_menu->addAction(strings(kSaveCurrent));
    save->setData(QStringLiteral("save"));
    // Saving needs a store and a list that is neither loading nor failed.
    save->setEnabled(m_account->read(fleetSavedViewsStoreProvider) && !state.isLoading() && !state.hasError());
}

// The value is taken by copy because the coroutine reads it after waits, when a caller's string
// could be gone.
QCoro::Task<void> FleetSavedViewsMenu::choose(QString value)
{
    if (!m_account || m_account->read(fleetAccountKeyProvider) != m_accountKey)
        co_return;
    QPointer<FleetSavedViewsMenu> self(this);
    ProviderContainer* account = m_account;
    // The account may end (a sign-out) while a save waits: after a wait it is touched only while
    // both the menu and the account live.
    const AsyncGuard::Ticket alive = AsyncGuard::ticketFor(this) & account->lifetimeTicket();
    const AppStrings& strings = AppStrings::of(this);
    // The shared pointer keeps this store alive through the waits below, even if the provider
    // moves on to another one.
    const std::shared_ptr<FleetSavedViewsStore> store = account->read(fleetSavedViewsStoreProvider);
    try {
        if (value == u"save") {
            // Filters and search are read before the dialog opens, so the saved view is the one
            // shown when the entry was picked.
            const FleetFilters filters = account->read(fleetFiltersProvider).filters();
            const QString search = account->read(fleetSearchQueryProvider);
            const std::optional<QString> name = co_await showSaveFleetViewDialog(this);
            // The order matters: alive is tested before the account is read again. A cancelled
            // dialog, a blank name, or a store missing or replaced during the dialog saves
            // nothing.
            if (!alive || !name || name->isEmpty() || !store || account->read(fleetSavedViewsStoreProvider) != store)
                co_return;
            co_await store->save(*name, filters, search);
            if (alive)
                account->invalidate(fleetSavedViewsProvider);
            co_return;
        }
        if (value == u"retry") {
            account->invalidate(fleetSavedViewsProvider);
            co_return;
        }
        if (value.startsWith(u"delete:")) {
            // Seven is the length of "delete:", so "delete:42" removes the id "42".
            if (store)
                co_await store->remove(value.mid(7));
            if (alive)
                account->invalidate(fleetSavedViewsProvider);
            co_return;
        }
    } catch (const std::exception& error) {
        if (self)
            showErrorSnackMessage(self.data(), strings(commonTexts::errorPrefix) + QString::fromUtf8(error.what()));
        co_return;
    }
    // A view, or a built-in one (an id no longer listed reads as "all").
    FleetFilters filters = builtInFleetViewFilters(value);
    QString search;
    if (const QList<FleetSavedView>* views = account->read(fleetSavedViewsProvider).valueOrNull()) {
        for (const FleetSavedView& view : *views) {
            if (view.id == value) {
                filters = view.filters;
                search = view.search;
            }
        }
    }
    account->set(fleetSearchQueryProvider, search);
    FleetFiltersController& controller = account->read(fleetFiltersProvider);
    // After this wait only the account is used, so its ticket alone is tested, not the menu's.
    const AsyncGuard::Ticket accountAlive = account->lifetimeTicket();
    co_await controller.save(filters);
    if (accountAlive)
        account->set(fleetSectionProvider, FleetSection::vehicles);
}

void FleetSavedViewsMenu::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange)
        setToolTip(AppStrings::of(this)(kSavedViews));
    // The icon is drawn in a theme colour, so a new palette needs a new icon; the menu's own icons
    // follow at the next rebuild().
    if (event->type() == QEvent::PaletteChange)
        setIcon(materialIconOf(materialIcon::bookmarkBorder, themeOf(this).scheme.onSurface, 20));
    QToolButton::changeEvent(event);
}

// Gives the trimmed name when accepted, which may be empty, and no value when cancelled or when
// the dialog was destroyed during the wait. Callers must check for both.
QCoro::Task<std::optional<QString>> showSaveFleetViewDialog(QWidget* context)
{
    const AppStrings& strings = AppStrings::of(context);
    auto* dialog = new QDialog(context);
    dialog->setObjectName(QStringLiteral("saveFleetViewDialog"));
    dialog->setWindowTitle(strings(kSaveCurrent));
    auto* layout = new QVBoxLayout(dialog);
    auto* title = plainTextLabel(strings(kSaveCurrent), dialog);
    title->setStyleSheet(QStringLiteral("font-size: 18px; font-weight: 600;"));
    layout->addWidget(title);
    auto* label = plainTextLabel(strings(kViewName), dialog);
    layout->addWidget(label);
    auto* field = new QLineEdit(dialog);
    field->setObjectName(QStringLiteral("saveFleetViewName"));
    // The limit is written again in the counter's two texts, so all three must change together.
    // The counter measures the text before trimming: two spaces, "A" and one space read "4/80" but
    // give the name "A".
    field->setMaxLength(80);
    layout->addWidget(field);
    auto* counter = plainTextLabel(QStringLiteral("0/80"), dialog);
    counter->setAlignment(Qt::AlignRight);
    QObject::connect(field, &QLineEdit::textChanged, counter,
        [counter](const QString& text) { counter->setText(QStringLiteral("%1/80").arg(text.size())); });
    layout->addWidget(counter);
    addDialogFooter(dialog, layout, QStringLiteral("saveFleetViewCancel"), strings(commonTexts::cancel),
        QStringLiteral("saveFleetViewSave"), strings(commonTexts::save));
    field->setFocus();
    // The dialog is a child of the context and can be destroyed with it during the wait. The guard
    // covers the field too, as that is the dialog's child.
    QPointer<QDialog> guard(dialog);
    const int result = co_await openAndAwait(dialog);
    std::optional<QString> name;
    if (guard && result == QDialog::Accepted)
        name = field->text().trimmed();
    if (guard)
        dialog->deleteLater();
    co_return name;
}

} // namespace quorvane
