/*
 * Draws the state of the TariffPricingController as a column of labels, a progress bar and two
 * buttons, and turns a quote's cents and status into text. The widgets are created once in the
 * constructor; after that the controller's stateChanged signal leads to render(), which sets texts
 * and shows or hides rows. The buttons do not touch the display themselves: they call the
 * controller, and the panel changes when the controller signals a new state.
 */
#include "work_orders/editor/ui/BaumitPricePanel.h"

#include "core/runtime/TextPair.h"
#include "core/shell/AppStrings.h"
#include "core/shell/CommonTexts.h"
#include "core/ui/MaterialIcons.h"
#include "core/ui/TextLabels.h"
#include "core/ui/ThemeAccess.h"
#include "core/enums/EnumSupport.h"
#include "work_orders/editor/TariffPricingController.h"
#include "work_orders/views/WorkOrderSharedTexts.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace quorvane {

namespace {

constexpr TextPair kBaumitUpdating{"Updating the Baumit price for the new unloading order…",
    "Обновяване на цената за Баумит според новия ред на разтоварване…"};
constexpr TextPair kBaumitUpdated{"Baumit billing price updated. Save the work order to keep the change.",
    "Цената за Баумит е обновена. Запазете заявката, за да запазите промяната."};
constexpr TextPair kBaumitCurrencyMismatch{"Baumit tariffs are in EUR. Review the work-order currency and price before saving.",
    "Тарифите за Баумит са в EUR. Проверете валутата и цената в заявката преди запазване."};
constexpr TextPair kBaumitEquals{" EUR = ", " EUR = "};
constexpr TextPair kBaumitEnd{" EUR.", " EUR."};
constexpr TextPair kBaumitKeepEnteredPrice{"Keep entered price", "Запази въведената цена"};

// The label starts empty; render() or the constructor fills it. Word wrap lets the longer messages
// grow downwards in a narrow editor.
QLabel* baumitPanelLabel(const QString& objectName, QWidget* parent)
{
    QLabel* label = plainTextLabel(QString(), parent);
    label->setObjectName(objectName);
    label->setWordWrap(true);
    return label;
}

// Cents with two decimals, "—" when unknown.
QString baumitCentsText(std::optional<qint64> cents)
{
    if (!cents)
        return u"—"_qs;
    // The sign is taken off first and written separately, because -5 / 100 is 0 and would lose it:
    // -5 gives "-0.05". The remainder is padded to two digits, so 1205 becomes "12.05" and not
    // "12.5".
    const qint64 magnitude = *cents < 0 ? -*cents : *cents;
    return (*cents < 0 ? u"-"_qs : QString()) + QString::number(magnitude / 100) + u'.'
           + QStringLiteral("%1").arg(magnitude % 100, 2, 10, QLatin1Char('0'));
}

} // namespace

// Builds the sentence from translated pieces with the amounts between them. A quote without a
// destination name gives an empty text, which render() takes as the sign to hide the row.
QString baumitTariffBreakdownText(const BaumitQuote& quote, Language language)
{
    if (!quote.destinationName)
        return QString();
    // The sum needs both parts; if one is unknown it stays "—" rather than showing a partial
    // amount as the full price. With totalCents 34550 and surchargeCents 2000 it reads "365.50".
    // The base and toll amounts are printed but not added here.
    std::optional<qint64> total;
    if (quote.totalCents && quote.surchargeCents)
        total = *quote.totalCents + *quote.surchargeCents;
    return commonTexts::tariffFor.pick(language) + *quote.destinationName + commonTexts::orderImportTransport.pick(language)
           + baumitCentsText(quote.baseCents) + commonTexts::orderImportToll.pick(language) + baumitCentsText(quote.tollCents)
           + commonTexts::orderImportExtra.pick(language) + baumitCentsText(quote.surchargeCents) + kBaumitEquals.pick(language)
           + baumitCentsText(total) + kBaumitEnd.pick(language);
}

QString baumitQuoteWarningText(const QString& status, Language language)
{
    // The status arrives as text. A name that the enum does not know gives no warning, the same as
    // a matched quote.
    const std::optional<BaumitQuoteStatus> known = enumFromName<BaumitQuoteStatus>(status);
    if (!known || *known == BaumitQuoteStatus::matched)
        return QString();
    return enumLabel(*known, language);
}

BaumitPricePanel::BaumitPricePanel(TariffPricingController& controller, QWidget* parent)
    : QWidget(parent), m_controller(controller)
{
    setObjectName(u"work-order-baumit-price"_qs);
    // The fixed texts are picked once here, while render() asks for the language again each time
    // it runs.
    const Language language = AppStrings::of(parent ? parent : this).language();
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 12, 0, 12);
    layout->setSpacing(8);
    // The rows appear on screen in the order they are added to the layout; render() changes their
    // visibility and not their place.
    m_finalUnloading = baumitPanelLabel(u"work-order-baumit-final-unloading"_qs, this);
    layout->addWidget(m_finalUnloading);
    m_loadingText = baumitPanelLabel(u"work-order-baumit-updating"_qs, this);
    m_loadingText->setText(kBaumitUpdating.pick(language));
    layout->addWidget(m_loadingText);
    m_progress = new QProgressBar(this);
    m_progress->setObjectName(u"work-order-baumit-progress"_qs);
    // An equal minimum and maximum puts the bar into Qt's busy mode, as the lookup has no
    // measurable progress.
    m_progress->setRange(0, 0);
    m_progress->setTextVisible(false);
    m_progress->setFixedHeight(4);
    layout->addWidget(m_progress);
    m_breakdown = baumitPanelLabel(u"work-order-baumit-breakdown"_qs, this);
    layout->addWidget(m_breakdown);
    m_warning = baumitPanelLabel(u"work-order-baumit-warning"_qs, this);
    layout->addWidget(m_warning);
    m_updated = baumitPanelLabel(u"work-order-baumit-updated"_qs, this);
    m_updated->setText(kBaumitUpdated.pick(language));
    layout->addWidget(m_updated);
    m_failed = baumitPanelLabel(u"work-order-baumit-failed"_qs, this);
    // One palette, copied from the failure label, serves both the failure and the warning, so the
    // two share the theme's error colour.
    QPalette errorColours = m_failed->palette();
    errorColours.setColor(QPalette::WindowText, themeOf(parent ? parent : this).scheme.error);
    m_failed->setPalette(errorColours);
    m_warning->setPalette(errorColours);
    layout->addWidget(m_failed);

    // Both buttons sit in one container, so that render() can show or hide them, with their
    // spacing, in a single call.
    m_actions = new QWidget(this);
    auto* actions = new QHBoxLayout(m_actions);
    actions->setContentsMargins(0, 0, 0, 0);
    actions->setSpacing(8);
    auto* retry = new QPushButton(materialIconOf(materialIcon::refresh, palette().color(QPalette::ButtonText), 18),
        commonTexts::retry.pick(language), m_actions);
    retry->setObjectName(u"work-order-baumit-retry"_qs);
    connect(retry, &QPushButton::clicked, this, [this] { m_controller.refresh(); });
    actions->addWidget(retry);
    auto* keep = new QPushButton(kBaumitKeepEnteredPrice.pick(language), m_actions);
    keep->setObjectName(u"work-order-baumit-keep-entered-price"_qs);
    // Keeping the entered price is a reset of the controller; the panel itself does not write to
    // the price.
    connect(keep, &QPushButton::clicked, this, [this] { m_controller.reset(); });
    actions->addWidget(keep);
    actions->addStretch(1);
    layout->addWidget(m_actions);

    // The panel keeps a reference to the controller, which therefore has to outlive it. Passing
    // this as the context ends the connection when the panel is destroyed. The direct call below
    // shows the state that was reached before the panel existed.
    connect(&m_controller, &TariffPricingController::stateChanged, this, [this] { render(); });
    render();
}

// Redraws everything from the controller's current state, so it can run any number of times and in
// any state. The idle case returns early and leaves the old texts in the hidden labels; the next
// state that is not idle sets them again before they are seen.
void BaumitPricePanel::render()
{
    const Language language = AppStrings::of(this).language();
    const TariffPricingState& state = m_controller.state();
    const bool idle = state.status == BaumitWorkOrderPricingStatus::idle;
    // Idle takes no space at all, not even the spacing around it.
    setVisible(!idle);
    if (idle)
        return;
    // Without an input the address is empty and the row shows its heading alone.
    const QString address = state.input ? state.input->stops.lastUnloadingAddress.trimmed() : QString();
    m_finalUnloading->setText(commonTexts::orderImportFinal.pick(language) + address);
    const bool loading = state.status == BaumitWorkOrderPricingStatus::loading;
    const bool failed = state.status == BaumitWorkOrderPricingStatus::failed;
    m_loadingText->setVisible(loading);
    m_progress->setVisible(loading);
    // The breakdown and the warning depend on the quote and not on the status, so both can stand
    // beside a failure whenever the state still carries a quote.
    const QString breakdown = state.quote ? baumitTariffBreakdownText(*state.quote, language) : QString();
    m_breakdown->setText(breakdown);
    m_breakdown->setVisible(!breakdown.isEmpty());
    const QString warning = state.quote ? baumitQuoteWarningText(state.quote->status, language) : QString();
    m_warning->setText(warning);
    m_warning->setVisible(!warning.isEmpty());
    m_updated->setVisible(state.status == BaumitWorkOrderPricingStatus::updated);
    m_failed->setVisible(failed);
    // The text is set in every state that is not idle, but it can be seen only after a failure. A
    // currency mismatch gets its own message, as that one asks for a look at the currency and not
    // just for another try.
    m_failed->setText((state.currencyMismatch ? kBaumitCurrencyMismatch : workOrderSharedTexts::tariffNotSettled).pick(language));
    m_actions->setVisible(failed);
}

} // namespace quorvane
