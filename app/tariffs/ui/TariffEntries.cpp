/*
 * Makes the invoice list's tariff buttons and opens their dialogs. Each button holds a callable
 * that says whether it may be used, and a subscription that makes it ask again; the answer goes
 * straight into setVisible(). Texts and icon are set by present(), which runs at construction, on
 * every show and on a language or palette change. The click handlers and callables keep a
 * reference to the account container, so the container has to outlive the buttons.
 */
#include "tariffs/ui/TariffEntries.h"

#include "core/runtime/AsyncValue.h"
#include "core/runtime/ProviderContainer.h"
#include "core/shell/AppStrings.h"
#include "core/shell/AppTheme.h"
#include "core/ui/MaterialIcons.h"
#include "core/ui/ThemeAccess.h"
#include "tariffs/data/TariffProviders.h"
#include "tariffs/ui/AustrotermReportDialog.h"
#include "tariffs/ui/AustrotermTariffsDialog.h"
#include "tariffs/ui/TariffScreenParts.h"
#include "tariffs/ui/BaumitReportDialog.h"
#include "tariffs/ui/BaumitTariffsDialog.h"
#include "tariffs/ui/TariffsSharedTexts.h"

#include <QEvent>
#include <QMenu>
#include <QPointer>

using namespace Qt::StringLiterals;

namespace quorvane {

namespace {
constexpr TextPair kAustroterm{"Austroterm", "Аустротерм"};

// False in two cases: the provider has no value, or its value is an empty optional. The order
// matters, because value() is read only once hasValue() has answered.
template<typename Config>
bool holdsConfig(const AsyncValue<std::optional<Config>>& config)
{
    return config.hasValue() && config.value().has_value();
}

// Opens `dialog` over the entry's window and lets it go when it closes.
void showTariffDialog(QDialog* dialog)
{
    // open() returns at once, so the dialog must live on the heap and delete itself on closing.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->open();
}
} // namespace

TariffEntry::TariffEntry(TextPair label, char16_t glyph, bool compact, std::function<bool()> available, QWidget* parent)
    : QToolButton(parent), m_label(label), m_glyph(glyph), m_compact(compact), m_available(std::move(available))
{
    setToolButtonStyle(compact ? Qt::ToolButtonIconOnly : Qt::ToolButtonTextBesideIcon);
    present();
}

// Defined here because the header only forward-declares ProviderSubscription, and the unique_ptr
// needs the complete type to delete it.
TariffEntry::~TariffEntry() = default;

void TariffEntry::follow(std::unique_ptr<ProviderSubscription> watch)
{
    // A second call replaces the earlier subscription. Visibility is then asked at once, so the
    // first state does not wait for a provider change.
    m_watch = std::move(watch);
    refreshVisibility();
}

void TariffEntry::refreshVisibility() { setVisible(m_available()); }

void TariffEntry::changeEvent(QEvent* event)
{
    QToolButton::changeEvent(event);
    if (event->type() == QEvent::LanguageChange || event->type() == QEvent::PaletteChange)
        present();
}

void TariffEntry::showEvent(QShowEvent* event)
{
    // The form may have made the entry before it joined the page whose language it shows.
    present();
    QToolButton::showEvent(event);
}

void TariffEntry::present()
{
    const AppStrings& s = AppStrings::of(this);
    setToolTip(s(m_label));
    setAccessibleName(s(m_label));
    // A compact entry shows no text; its tooltip and accessible name still carry the label.
    setText(m_compact ? QString() : s(m_label));
    setIcon(materialIconOf(m_glyph, themeOf(this).scheme.primary, 20));
}

// The entries belong to `parent`. Compact and full entries get different object names, so both
// sets can be told apart in one window.
QList<QWidget*> makeTariffEntries(ProviderContainer& account, bool compact, QWidget* parent)
{
    auto* report = new TariffEntry(tariffsSharedTexts::baumitExcel, materialIcon::tableView, compact,
        [&account] { return holdsConfig(account.read(baumitImportConfigProvider)); }, parent);
    report->setObjectName(compact ? u"baumitReportCompactEntry"_s : u"baumitReportEntry"_s);
    // The entry owns this subscription, and the QPointer turns null with the entry, so a late
    // notification does nothing.
    report->follow(account.listen(baumitImportConfigProvider, [entry = QPointer<TariffEntry>(report)] {
        if (entry)
            entry->refreshVisibility();
    }));
    QObject::connect(report, &QToolButton::clicked, report, [report, &account] {
        showTariffDialog(new BaumitReportDialog(account, systemTariffReportDestination(account, false), report->window()));
    });

    auto* baumit = new TariffEntry(tariffsSharedTexts::baumitTariffs, materialIcon::priceChange, compact,
        [&account] { return holdsConfig(account.read(baumitImportConfigProvider)); }, parent);
    baumit->setObjectName(compact ? u"baumitTariffsCompactEntry"_s : u"baumitTariffsEntry"_s);
    baumit->follow(account.listen(baumitImportConfigProvider, [entry = QPointer<TariffEntry>(baumit)] {
        if (entry)
            entry->refreshVisibility();
    }));
    QObject::connect(baumit, &QToolButton::clicked, baumit, [baumit, &account] {
        showTariffDialog(new BaumitTariffsDialog(account, systemBaumitTariffFiles(), baumit->window()));
    });

    auto* austroterm = new TariffEntry(kAustroterm, materialIcon::tableChart, compact,
        [&account] { return holdsConfig(account.read(austrotermConfigProvider)); }, parent);
    austroterm->setObjectName(compact ? u"austrotermCompactEntry"_s : u"austrotermEntry"_s);
    // A press opens the menu directly, so the work hangs on the two actions and not on the
    // button's clicked signal.
    austroterm->setPopupMode(QToolButton::InstantPopup);
    auto* menu = new QMenu(austroterm);
    menu->setObjectName(u"austrotermMenu"_s);
    QAction* excel = menu->addAction(QString());
    excel->setObjectName(u"austrotermMenu_excel"_s);
    QAction* tariffs = menu->addAction(QString());
    tariffs->setObjectName(u"austrotermMenu_tariffs"_s);
    // The actions are created without text and named each time the menu opens, so they follow a
    // language change without handling it themselves.
    QObject::connect(menu, &QMenu::aboutToShow, menu, [menu, excel, tariffs] {
        const AppStrings& s = AppStrings::of(menu->parentWidget());
        excel->setText(s(tariffsSharedTexts::austrotermExcel));
        tariffs->setText(s(tariffsSharedTexts::austrotermTariffs));
    });
    QObject::connect(excel, &QAction::triggered, austroterm, [austroterm, &account] {
        showTariffDialog(new AustrotermReportDialog(account, systemTariffReportDestination(account, true), austroterm->window()));
    });
    QObject::connect(tariffs, &QAction::triggered, austroterm, [austroterm, &account] {
        showTariffDialog(new AustrotermTariffsDialog(account, austroterm->window()));
    });
    // setMenu() takes no ownership; the menu is deleted as a child of the button.
    austroterm->setMenu(menu);
    austroterm->follow(account.listen(austrotermConfigProvider, [entry = QPointer<TariffEntry>(austroterm)] {
        if (entry)
            entry->refreshVisibility();
    }));
    return {report, baumit, austroterm};
}

} // namespace quorvane
