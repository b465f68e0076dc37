/*
 * Suggests a tariff price for the work order being edited and writes it into the order's pricing
 * on request. The party, stops, goods, currency and tariff catalogue are read through the account
 * container, and a change to any of them runs render(). That method works everything out anew:
 * whether the card is shown, which tariff matches and what the texts say. It leaves the match in
 * m_match for applyTariff(). m_override holds the destination picked by hand and lasts until the
 * party, factory or last unloading address changes.
 */
#include "tariffs/ui/AustrotermTariffPanel.h"

#include "core/runtime/AsyncValue.h"
#include "core/runtime/ProviderContainer.h"
#include "core/shell/AppStrings.h"
#include "core/shell/AppTheme.h"
#include "core/shell/CommonTexts.h"
#include "core/ui/MaterialIcons.h"
#include "core/ui/ProgressIndicators.h"
#include "core/ui/TextLabels.h"
#include "core/ui/ThemeAccess.h"
#include "tariffs/api/TariffSettings.h"
#include "tariffs/data/AustrotermOrderImport.h"
#include "tariffs/data/TariffProviders.h"
#include "tariffs/ui/TariffScreenParts.h"
#include "tariffs/ui/TariffsSharedTexts.h"
#include "work_orders/api/RouteDraftController.h"
#include "work_orders/api/WorkOrderEditorProviders.h"
#include "work_orders/api/WorkOrderEditorTariffPanels.h"

#include <QComboBox>
#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace quorvane {

namespace {
constexpr TextPair kSuggestionTitle{"Austroterm tariff suggestion", "Предложение по тарифа Аустротерм"};
constexpr TextPair kSuggestionText{"Volume and delivery addresses determine the suggestion. Apply it explicitly to update "
                                   "revenue; carrier cost is preserved.",
    "Обемът и адресите за доставка определят предложението. Приложете го изрично, за да обновите прихода; цената на "
    "превозвача се запазва."};

// The party of the current mode: the supplier of a forwarded order, else the customer.
std::optional<Customer> suggestionParty(ProviderContainer& account)
{
    return account.read(editorIsForwarderProvider) ? account.read(editorSupplierProvider)
                                                   : account.read(editorCustomerProvider);
}
} // namespace

AustrotermTariffPanel::AustrotermTariffPanel(ProviderContainer& account, QWidget* parent)
    : QWidget(parent), m_account(account)
{
    setObjectName(u"austroterm-tariff-suggestion"_s);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 12, 0, 0);
    auto* card = new QFrame(this);
    card->setObjectName(u"austroterm-suggestion-card"_s);
    card->setFrameShape(QFrame::StyledPanel);
    auto* column = new QVBoxLayout(card);
    column->setContentsMargins(12, 12, 12, 12);
    column->setSpacing(8);
    m_title = plainTextLabel(QString(), u"austroterm-suggestion-title"_s, card);
    QFont bold = m_title->font();
    bold.setBold(true);
    m_title->setFont(bold);
    column->addWidget(m_title);
    m_explanation = plainTextLabel(QString(), u"austroterm-suggestion-text"_s, card);
    m_explanation->setWordWrap(true);
    column->addWidget(m_explanation);
    m_progress = busyBar(u"austroterm-suggestion-progress"_s, card);
    // Lifts the limit on the width, so that the bar can fill the card.
    m_progress->setMaximumWidth(QWIDGETSIZE_MAX);
    column->addWidget(m_progress);
    m_failure = new QWidget(card);
    auto* failure = new QHBoxLayout(m_failure);
    failure->setContentsMargins(0, 0, 0, 0);
    failure->setSpacing(12);
    m_failureText = tariffErrorLabel(u"austroterm-suggestion-error"_s, m_failure);
    failure->addWidget(m_failureText, 1);
    m_refresh = tariffActionButton(u"austroterm-suggestion-refresh"_s, true, m_failure);
    // Drops the loaded catalogue; the listener added in render() then redraws the panel as the new
    // state comes in.
    connect(m_refresh, &QPushButton::clicked, this, [this] { m_account.invalidate(austrotermCatalogueProvider); });
    failure->addWidget(m_refresh);
    column->addWidget(m_failure);
    m_overrideLabel = plainTextLabel(QString(), u"austroterm-suggestion-override-label"_s, card);
    column->addWidget(m_overrideLabel);
    m_destinations = new QComboBox(card);
    m_destinations->setObjectName(u"austroterm-suggestion-destination"_s);
    // This signal also fires while render() refills the box: clear() moves the index to -1 and the
    // first addItem() to 0. Without the m_rendering test, that would wipe the user's choice and
    // enter render() again.
    connect(m_destinations, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (m_rendering || index < 0)
            return;
        // The Automatic entry carries an empty value, which becomes "no override". The others
        // carry the destination name.
        const QString value = m_destinations->itemData(index).toString();
        m_override = value.isEmpty() ? std::nullopt : std::optional<QString>(value);
        render();
    });
    column->addWidget(m_destinations);
    m_summary = plainTextLabel(QString(), u"austroterm-suggestion-summary"_s, card);
    m_summary->setWordWrap(true);
    column->addWidget(m_summary);
    m_apply = tariffActionButton(u"austroterm-apply-tariff"_s, false, card);
    connect(m_apply, &QPushButton::clicked, this, &AustrotermTariffPanel::applyTariff);
    column->addWidget(m_apply, 0, Qt::AlignLeft);
    outer->addWidget(card);

    // The subscriptions are kept in m_watches, so they last as long as the panel.
    const auto follow = [this](auto& provider) {
        m_watches.push_back(m_account.listen(provider, [this] { render(); }));
    };
    follow(austrotermConfigProvider);
    follow(editorCustomerProvider);
    follow(editorSupplierProvider);
    follow(editorIsForwarderProvider);
    follow(editorPricingProvider);
    for (auto& watch : listenEditorTrailerAndGoods(m_account, [this] { render(); }))
        m_watches.push_back(std::move(watch));
    // No callback is given here: changes to the stops are reported through addListener() on the
    // draft itself. Its number is kept because the destructor needs it to remove the listener.
    m_watches.push_back(m_account.listen(routeDraftProvider));
    m_draftListener = m_account.read(routeDraftProvider).addListener([this] { render(); });
    render();
}

AustrotermTariffPanel::~AustrotermTariffPanel()
{
    // The callback holds a bare pointer to this panel, so it must be gone before the panel is. The
    // destructor body runs before m_watches is destroyed, so the draft is still subscribed to at
    // this point.
    m_account.read(routeDraftProvider).removeListener(m_draftListener);
}

void AustrotermTariffPanel::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    // Change events can arrive while the constructor is still building the card. m_apply is the
    // last widget it creates, so once it is set render() can use them all. A palette change
    // matters because the icon is painted in a theme colour.
    if (m_apply && (event->type() == QEvent::LanguageChange || event->type() == QEvent::PaletteChange))
        render();
}

void AustrotermTariffPanel::render()
{
    // Cleared before the early returns below, so that applyTariff() cannot use a price from an
    // earlier state of the order.
    m_match.reset();
    const TariffSettings& settings = m_account.read(tariffSettingsProvider);
    const std::optional<Customer> party = suggestionParty(m_account);
    const AsyncValue<std::optional<AustrotermImportConfig>>& config = m_account.read(austrotermConfigProvider);
    // The party has to be the customer named in both the settings and the loaded import
    // configuration, and has to belong to the tariff company. The tests for empty ids keep the
    // card hidden when a setting is blank, even if the party's own id is blank too.
    const bool shown = party && !settings.austrotermCustomerId.isEmpty() && party->id == settings.austrotermCustomerId
                       && config.hasValue() && config.value() && config.value()->customerId == party->id
                       && party->companyId == settings.tariffCompanyId && !settings.tariffCompanyId.isEmpty();
    setVisible(shown);
    if (!shown)
        return;
    const AppStrings& s = AppStrings::of(this);
    const QList<ActivityFormRow>& rows = m_account.read(routeDraftProvider).rows();
    std::optional<ActivityFormRow> loading;
    QList<ActivityFormRow> unloadings;
    // Takes the first loading stop but every unloading stop, in order. For loading A, unloading B,
    // loading C, unloading D, the factory comes from A and the destination from D, with two
    // unloadings.
    for (const ActivityFormRow& row : rows) {
        if (row.activity == ActivityType::loading && !loading)
            loading = row;
        else if (row.activity == ActivityType::unloading)
            unloadings.append(row);
    }
    const std::optional<AustrotermOrigin> origin = austrotermOriginFromAddress(loading ? loading->address : QString());
    // A new party, factory or final unloading place returns the choice to Automatic.
    const QString key = config.value()->companyId + u'|' + config.value()->customerId + u'|'
                        + (origin ? enumName(*origin) : u"null"_s) + u'|'
                        + (unloadings.isEmpty() ? u"null"_s : unloadings.last().address);
    // Only the last unloading address is part of the key: a stop inserted before it keeps the
    // picked destination, while a changed last address drops it.
    if (key != m_panelKey) {
        m_panelKey = key;
        m_override.reset();
    }
    // The tables are read only once the card is there to show them.
    if (!m_followsCatalogue) {
        // The flag is never cleared, so one listener is added however often render() runs, and it
        // stays when the card is hidden again.
        m_followsCatalogue = true;
        m_watches.push_back(m_account.listen(austrotermCatalogueProvider, [this] { render(); }));
    }
    m_title->setText(s(kSuggestionTitle));
    m_explanation->setText(s(kSuggestionText));
    const AsyncValue<QList<AustrotermDestination>>& catalogue = m_account.read(austrotermCatalogueProvider);
    const bool loaded = catalogue.hasValue();
    m_progress->setVisible(catalogue.isLoading());
    // An error is not shown while a new load is running; the progress bar is visible instead.
    m_failure->setVisible(catalogue.hasError() && !catalogue.isLoading());
    m_failureText->setText(s(kAustrotermFailure));
    m_refresh->setText(s(commonTexts::refresh));
    for (QWidget* part : {static_cast<QWidget*>(m_overrideLabel), static_cast<QWidget*>(m_destinations),
             static_cast<QWidget*>(m_summary), static_cast<QWidget*>(m_apply)})
        part->setVisible(loaded);
    if (!loaded)
        return;
    double volume = 0;
    for (const Goods& goods : editorGoods(m_account))
        volume += goods.cbm;
    // Stays empty when there is no loading stop or when it has no date; the lookup is then made
    // without a day.
    std::optional<QDate> loadingDay;
    if (loading && loading->dateTime)
        loadingDay = loading->dateTime->toDateTime().date();
    const AustrotermTariffIndex index = buildAustrotermTariffIndex(catalogue.value());
    const QString place = unloadings.isEmpty() ? QString() : austrotermPlaceName(unloadings.last().address);
    // The lookup gets the number of unloadings, the place of the last one and the total volume of
    // the goods. A destination picked by hand goes in as m_override.
    m_match = lookupAustrotermTariff(index, int(unloadings.size()), place, loadingDay, origin, m_override, volume);
    // Tariff prices are in euro and are not converted, so an order in another currency gets no
    // suggestion. Case and outer blanks do not matter: " eur " counts as EUR.
    const bool euro = m_account.read(editorPricingProvider).currency.trimmed().toUpper() == u"EUR";
    m_rendering = true;
    m_overrideLabel->setText(s(tariffsSharedTexts::austrotermImportOverride));
    m_destinations->clear();
    m_destinations->addItem(s(tariffsSharedTexts::automatic), QString());
    // Lists the destinations of the recognised factory. If the loading address gives no factory,
    // Automatic is the only entry.
    for (const AustrotermDestination& destination : catalogue.value())
        if (origin && destination.origin == *origin)
            m_destinations->addItem(destination.name, destination.name);
    // findData() returns -1 for a name that is not in the list, and max() turns that into 0, the
    // Automatic entry.
    m_destinations->setCurrentIndex(m_override ? std::max(0, m_destinations->findData(*m_override)) : 0);
    m_rendering = false;
    const bool priced = m_match->priceCents && euro;
    // For example, 12.5 m³ with two unloadings at 34550 cents reads as the destination name, then
    // "12.500 m³ · 2 · 345.50 EUR".
    if (priced)
        m_summary->setText(m_match->destinationName.value_or(QString()) + u" · "_s + QString::number(volume, 'f', 3)
                           + u" m³ · "_s + QString::number(unloadings.size()) + u" · "_s
                           + QString::number(double(*m_match->priceCents) / 100, 'f', 2) + u" EUR"_s);
    else
        m_summary->setText(s(tariffsSharedTexts::austrotermImportNoTariff));
    m_apply->setText(s(tariffsSharedTexts::applyTariff));
    m_apply->setIcon(materialIconOf(materialIcon::priceCheck, themeOf(this).scheme.primary, 18));
    m_apply->setEnabled(priced);
}

void AustrotermTariffPanel::applyTariff()
{
    // The method is public, so it does not rely on the button being clicked. The enabled test is
    // needed besides m_match: a match can hold a price although the order is not in euro, and only
    // the button's state reflects that.
    if (!m_match || !m_match->priceCents || !m_apply->isEnabled())
        return;
    // Taken out of m_match before the pricing is written, because a pricing change runs render(),
    // which resets m_match.
    const double price = double(*m_match->priceCents) / 100;
    // The revenue becomes the tariff price; the carrier cost stays as it is.
    EditorPricingNotifier pricing(m_account);
    pricing.setPricingType(PricingType::rateBased);
    pricing.setPricingRatePrice(price);
    pricing.setPricingSupplierPrice(price);
}

} // namespace quorvane
