/*
 * Lays out the money fields of a work order and keeps their text, the editor's pricing and the
 * calculated route distance in step. Typing goes from a field through its onChanged callback into
 * EditorPricingNotifier. A change of the pricing comes back through the listener, which rewrites
 * the total and labels at once and leaves the fields to a later pass. That pass fills the distance
 * first and then syncs the amounts. Which fields exist is settled in the constructor, so a new
 * pricing type needs typeChanged to lay the step out again.
 */
#include "work_orders/editor/ui/TripPricingSection.h"

#include "work_orders/editor/ui/WorkOrderCurrencySelector.h"

#include "core/format/DecimalInputFormatter.h"
#include "core/format/NumberFormat.h"
#include "core/runtime/ProviderContainer.h"
#include "core/runtime/TextPair.h"
#include "core/shell/AppStrings.h"
#include "core/ui/CompactBlocks.h"
#include "core/ui/ElidingPushButton.h"
#include "core/ui/MaterialIcons.h"
#include "core/ui/MessageHost.h"
#include "core/ui/ScreenState.h"
#include "core/ui/TextInputFormatterValidator.h"
#include "core/ui/TextLabels.h"
#include "core/util/NumberText.h"
#include "work_orders/api/WorkOrderEditorProviders.h"
#include "work_orders/editor/PricingSectionRules.h"
#include "work_orders/editor/TripEditorForm.h"
#include "work_orders/editor/RoutePriceSuggestion.h"
#include "work_orders/editor/ui/EditorHeading.h"
#include "work_orders/records/TripDerivedValues.h"
#include "work_orders/api/RouteDraftController.h"

#include <QComboBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace quorvane {

namespace {

constexpr TextPair kPricingType{"Pricing Type", "Тип ценообразуване"};
constexpr TextPair kFixedPrice{"Fixed price", "Фиксирана цена"};
constexpr TextPair kPerKilometer{"Per kilometre", "На километър"};
constexpr TextPair kFixedHelp{"Agreed amount for this work order.", "Договорена сума за тази заявка."};
constexpr TextPair kPerKilometerHelp{"Total is calculated from distance × rate.", "Общата сума се изчислява от разстояние × тарифа."};
// Labels with a currency are stored as the halves around its code: kRate, "EUR" and kPerKm give
// "Rate (EUR/km)". The first text of a pair is English, the second Bulgarian.
constexpr TextPair kTotalPrice{"Total price (", "Обща цена ("};
constexpr TextPair kRate{"Rate (", "Тарифа ("};
constexpr TextPair kPerKm{"/km)", "/км)"};
constexpr TextPair kKilometers{"Kilometers", "Километри"};
constexpr TextPair kSupplierPrice{"Supplier price (", "Цена на доставчика ("};
constexpr TextPair kCarrierCost{"Carrier cost (", "Разход на превозвача ("};
constexpr TextPair kProfit{"Profit:", "Печалба:"};
constexpr TextPair kLastUsed{"Last used: ", "Последно използвана: "};
constexpr TextPair kSuggestionApplied{"Price suggestion applied", "Предложената цена е приложена"};
constexpr TextPair kNoNegative{"Prices and kilometres cannot be negative: the minus sign was not taken.",
    "Цените и километрите не могат да бъдат отрицателни: знакът минус не е приет."};

// Gives each chip its own object name. The carrier's name stands after the switch, so a kind that
// has no case of its own would get it too.
QString chipName(RoutePriceSuggestionKind target)
{
    switch (target) {
    case RoutePriceSuggestionKind::standardSupplier:
        return u"standard-route-price-suggestion"_qs;
    case RoutePriceSuggestionKind::forwarderSupplier:
        return u"supplier-route-price-suggestion"_qs;
    case RoutePriceSuggestionKind::forwarderCarrier:
        break;
    }
    return u"carrier-route-price-suggestion"_qs;
}

} // namespace

TripPricingSection::TripPricingSection(ProviderContainer& account, RouteDraftController& draft,
    std::function<void()> typeChanged, QWidget* parent, bool inlineCurrency)
    : QWidget(parent), m_account(account), m_draft(draft), m_typeChanged(std::move(typeChanged))
{
    setObjectName(u"work-order-price-fields"_qs);
    const AppStrings& strings = AppStrings::of(parent ? parent : this);
    const Language language = strings.language();
    const PricingConfiguration pricing = m_account.read(editorPricingProvider);
    m_forwarder = m_account.read(editorIsForwarderProvider);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);
    const QString currency = pricing.currency;
    if (inlineCurrency) {
        auto* row = new QHBoxLayout();
        row->addStretch(1);
        row->addWidget(new WorkOrderCurrencySelector(m_account, false, this));
        layout->addLayout(row);
    }

    // A field whose label names the currency: its label follows a change of the currency.
    const auto priced = [this, language, &currency](const TextPair& before, const TextPair& after, QWidget* field, QWidget* parent) {
        // The closure is kept in m_currencyLabels and runs long after the constructor, so it holds
        // the language and both halves by value. The currency, captured by reference outside it,
        // is read only while the fields are being built.
        const auto text = [language, before, after](const QString& code) { return before.pick(language) + code + after.pick(language); };
        QWidget* block = editorLabelledField(text(currency), field, parent);
        // The label is looked up by the block's object name plus "-label", among direct children
        // only. If that naming changes, the lookup gives null and showTotal passes the entry over,
        // leaving the label at its first currency.
        m_currencyLabels.push_back({block->findChild<QLabel*>(block->objectName() + u"-label"_qs, Qt::FindDirectChildrenOnly), text});
        return block;
    };
    static constexpr TextPair closing{")", ")"};

    if (m_forwarder) {
        auto* row = new QHBoxLayout();
        row->setSpacing(24);
        // Puts one party's chip above its price field; the equal stretch gives both panes the same
        // share of the row.
        auto pane = [&](RoutePriceSuggestionKind target, QWidget* field, const TextPair& label) {
            auto* box = new QWidget(this);
            auto* v = new QVBoxLayout(box);
            v->setContentsMargins(0, 0, 0, 0);
            v->setSpacing(8);
            v->addWidget(chipSlot(target));
            v->addWidget(priced(label, closing, field, box));
            row->addWidget(box, 1);
        };
        m_supplierPrice = amountField(u"work-order-supplier-price"_qs, false,
            [this](double v) { EditorPricingNotifier(m_account).setPricingSupplierPrice(v); });
        // The carrier cost is kept in the pricing as the client price; syncAmountFields reads it
        // back from the same member, so the two must change together.
        m_carrierCost = amountField(u"work-order-carrier-price"_qs, false,
            [this](double v) { EditorPricingNotifier(m_account).setPricingClientPrice(v); });
        pane(RoutePriceSuggestionKind::forwarderSupplier, m_supplierPrice, kSupplierPrice);
        pane(RoutePriceSuggestionKind::forwarderCarrier, m_carrierCost, kCarrierCost);
        layout->addLayout(row);
    } else {
        auto* type = new QComboBox(this);
        type->setObjectName(u"work-order-pricing-method"_qs);
        type->addItem(materialIconOf(materialIcon::payments, palette().color(QPalette::Text), 18), kFixedPrice.pick(language));
        type->addItem(materialIconOf(materialIcon::route, palette().color(QPalette::Text), 18), kPerKilometer.pick(language));
        // Index 0 is the fixed price and 1 the price per kilometre; the order of the two addItem
        // calls above and the handler below both depend on it.
        type->setCurrentIndex(pricing.pricingType == PricingType::kilometerBased ? 1 : 0);
        // The activated signal comes only from a choice by the user, so setting the index in code
        // does not write the pricing. The type is stored before m_typeChanged runs, because a
        // section built anew reads it from the pricing.
        connect(type, &QComboBox::activated, this, [this](int index) {
            EditorPricingNotifier(m_account).setPricingType(index == 1 ? PricingType::kilometerBased : PricingType::rateBased);
            if (m_typeChanged)
                m_typeChanged();
        });
        layout->addWidget(editorLabelledField(kPricingType.pick(language), type, this));
        // Only the fields of the current type are created. The pointers of the others stay null,
        // and the code that writes or syncs fields skips null ones.
        const bool perKilometer = pricing.pricingType == PricingType::kilometerBased;
        QLabel* help = plainTextLabel((perKilometer ? kPerKilometerHelp : kFixedHelp).pick(language), this);
        help->setObjectName(u"work-order-pricing-help"_qs);
        help->setWordWrap(true);
        layout->addWidget(help);
        layout->addWidget(chipSlot(RoutePriceSuggestionKind::standardSupplier));
        if (perKilometer) {
            auto* row = new QHBoxLayout();
            // Runs for typing only. With 412 filled in automatically, deleting the last digit
            // gives 41, which differs, so the automatic value is forgotten; typing the 2 again
            // does not bring it back, and 412 then counts as the user's own.
            m_kilometers = amountField(u"work-order-pricing-distance"_qs, true, [this](double v) {
                if (!m_lastAutoDistance || static_cast<double>(*m_lastAutoDistance) != v)
                    m_lastAutoDistance.reset();
                EditorPricingNotifier(m_account).setPricingDistance(v);
            });
            m_rate = amountField(u"work-order-kilometer-rate"_qs, false,
                [this](double v) { EditorPricingNotifier(m_account).setPricingPricePerKilometer(v); });
            row->addWidget(editorLabelledField(kKilometers.pick(language), m_kilometers, this));
            row->addWidget(priced(kRate, kPerKm, m_rate, this));
            layout->addLayout(row);
        } else {
            m_fixedPrice = amountField(u"work-order-fixed-price"_qs, false,
                [this](double v) { EditorPricingNotifier(m_account).setPricingRatePrice(v); });
            layout->addWidget(priced(kTotalPrice, closing, m_fixedPrice, this));
        }
    }

    m_total = plainTextLabel(QString(), this);
    m_total->setObjectName(m_forwarder ? u"work-order-profit-summary"_qs : u"work-order-price-total"_qs);
    m_total->setWordWrap(true);
    layout->addWidget(m_total);
    if (!m_forwarder && pricing.pricingType == PricingType::kilometerBased) {
        m_formula = plainTextLabel(QString(), this);
        m_formula->setObjectName(u"work-order-price-formula"_qs);
        layout->addWidget(m_formula);
    }
    // Rewrites the texts derived from the pricing, reading it afresh each time. The lambda is
    // copied into the listener below, so it holds no reference to the constructor's locals.
    auto showTotal = [this, language] {
        if (!m_total)
            return;
        const PricingConfiguration p = m_account.read(editorPricingProvider);
        for (const auto& [label, text] : m_currencyLabels)
            if (label)
                label->setText(text(p.currency));
        if (m_forwarder) {
            m_total->setText(kProfit.pick(language) + u' ' + formatFixed(p.profit, 2) + u' ' + p.currency);
            QFont bold = m_total->font();
            bold.setBold(true);
            m_total->setFont(bold);
            QPalette colours = m_total->palette();
            // Only a loss is red: -0.01 is, while a profit of exactly 0 keeps the section's normal
            // text colour. The colour is set on each run, so red goes away when the profit
            // recovers.
            colours.setColor(QPalette::WindowText, p.profit < 0 ? QColor(0xd3, 0x2f, 0x2f) : palette().color(QPalette::WindowText));
            m_total->setPalette(colours);
            return;
        }
        m_total->setText(kTotalPrice.pick(language) + p.currency + u"): "_qs + formatFixed(pricingEffectiveTotal(p), 2) + u' ' + p.currency);
        if (m_formula)
            m_formula->setText(kilometersText(p.totalKilometers) + sharedTexts::km.pick(language) + u" × "_qs + formatFixed(p.pricePerKilometer, 2) + u' '
                + p.currency + sharedTexts::perKm.pick(language));
    };
    showTotal();
    // The total follows the pricing at once, but the fields wait for the next turn, so a field is
    // not rewritten in the middle of the keystroke that changed the pricing.
    m_keep.push_back(m_account.listen(editorPricingProvider, [this, showTotal] {
        showTotal();
        scheduleAfterFrame();
    }));

    // The chips must already be in m_chipSlots here, and showChips needs m_suggestions, so this
    // stands after the layout and before the first showChips.
    m_suggestions = std::make_unique<RoutePriceSuggestionFollower>(m_account, [this] { showChips(); });
    showChips();
    syncAmountFields();
    // A recalculated route arrives through the draft, not the pricing, so it needs its own
    // listener to reach autoFillDistance.
    m_draftListener = m_draft.addListener([this] { scheduleAfterFrame(); });
    scheduleAfterFrame();
}

TripPricingSection::~TripPricingSection()
{
    // The draft is only referenced and its listener captures this section, so it has to be removed
    // before the section is gone.
    m_draft.removeListener(m_draftListener);
}

// Builds one numeric field. onChanged hangs on textEdited, which setText does not emit, so code
// that fills a field must also see to the pricing itself.
QLineEdit* TripPricingSection::amountField(const QString& objectName, bool kilometers, std::function<void(double)> onChanged)
{
    auto* edit = new QLineEdit(this);
    edit->setObjectName(objectName);
    edit->setPlaceholderText(u"0.00"_qs);
    edit->setStyleSheet(editorInputDecoration(this));
    // Money is limited to two decimals; kilometres are given no such limit.
    auto* validator = TextInputFormatterValidator::install(edit, DecimalInputFormatter(kilometers ? std::nullopt : std::optional<int>(2)));
    // The fields take no sign: a typed or pasted "-500" leaves the field as it was, and says why
    // rather than letting the digits typed after it stand for the amount unnoticed.
    connect(validator, &TextInputFormatterValidator::refused, this, [this](const QString& attempted) {
        // The same refused text is told once. Any change of the field's text clears
        // m_negativeTold, so a later attempt with the same text is told again.
        if (attempted.contains(u'-') && attempted != m_negativeTold) {
            m_negativeTold = attempted;
            showSnackMessage(this, AppStrings::of(this)(kNoNegative));
        }
    });
    connect(edit, &QLineEdit::textChanged, this, [this] { m_negativeTold.clear(); });
    connect(edit, &QLineEdit::textEdited, this, [onChanged = std::move(onChanged)](const QString& text) {
        // An empty or unreadable text counts as 0, so clearing a field sets its amount to zero
        // rather than keeping the last one.
        onChanged(parseDecimalText(text).value_or(0.0));
    });
    // A money field takes its two-decimal form when the user leaves it.
    if (!kilometers)
        edit->installEventFilter(this);
    return edit;
}

bool TripPricingSection::eventFilter(QObject* watched, QEvent* event)
{
    // The filter sees the focus event before the field does, so the sync waits until the field has
    // handled it and hasFocus is settled. The event itself is passed on.
    if (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut)
        QTimer::singleShot(0, this, [this] { syncAmountFields(); });
    return QWidget::eventFilter(watched, event);
}

// Creates the chip hidden and registers it for showChips. The click carries only the kind;
// applySuggestion looks up the current suggestion then, not the one shown when the chip was made.
QWidget* TripPricingSection::chipSlot(RoutePriceSuggestionKind target)
{
    // Cut with an ellipsis where its pane is narrow: the forwarder's two panes share one row, and a
    // chip as wide as its text would push the section past the editor's column.
    auto* chip = new ElidingPushButton(QString(), this);
    chip->setObjectName(chipName(target));
    chip->setIcon(materialIconOf(materialIcon::history, palette().color(QPalette::ButtonText), 18));
    chip->setCursor(Qt::PointingHandCursor);
    chip->setVisible(false);
    connect(chip, &QPushButton::clicked, this, [this, target] { applySuggestion(target); });
    m_chipSlots.emplace_back(target, chip);
    return chip;
}

// Brings each chip in line with the follower: hidden without a suggestion, otherwise with its
// price, such as "Last used: 850.00 EUR  →". The tooltip repeats the text because the chip may cut
// it.
void TripPricingSection::showChips()
{
    const Language language = AppStrings::of(this).language();
    for (auto& [target, slot] : m_chipSlots) {
        auto* chip = qobject_cast<QPushButton*>(slot.data());
        if (!chip)
            continue;
        const std::optional<RoutePriceHistoryEntry> suggestion = m_suggestions->suggestion(target);
        chip->setVisible(suggestion.has_value());
        if (!suggestion)
            continue;
        const QString text = kLastUsed.pick(language) + formatFixed(suggestion->price, 2) + u' ' + suggestion->currency + u"  →"_qs;
        chip->setText(text);
        chip->setToolTip(text);
    }
}

void TripPricingSection::applySuggestion(RoutePriceSuggestionKind target)
{
    const std::optional<RoutePriceHistoryEntry> suggestion = m_suggestions->suggestion(target);
    if (!suggestion)
        return;
    // Applying the price changes the pricing, and whoever listens to it may delete this section;
    // nothing of it may be touched afterwards without this check.
    QPointer<TripPricingSection> alive(this);
    const Language language = AppStrings::of(this).language();
    EditorPricingNotifier pricing(m_account);
    // Read before the suggestion is applied, since afterwards the pricing may already hold the new
    // type and the comparison at the end would find no change.
    const PricingType before = m_account.read(editorPricingProvider).pricingType;
    const AppliedPriceTexts texts = applyRoutePriceSuggestion(pricing, target, *suggestion);
    if (!alive)
        return;
    auto write = [](const QPointer<QLineEdit>& field, const std::optional<QString>& text) {
        if (field && text)
            field->setText(*text);
    };
    write(m_fixedPrice, texts.fixedPrice);
    write(m_rate, texts.rate);
    write(m_supplierPrice, texts.supplierPrice);
    write(m_carrierCost, texts.carrierCost);
    if (texts.kilometers) {
        write(m_kilometers, texts.kilometers);
        // The distance now comes from the suggestion, so it must no longer pass for one filled
        // from the route.
        m_lastAutoDistance.reset();
    }
    if (MessageHost* host = MessageHost::of(this))
        host->showMessage(kSuggestionApplied.pick(language), MessageHost::Tone::floating, std::chrono::seconds(2));
    // Another pricing type shows other fields; they are laid out again from the pricing.
    if (m_account.read(editorPricingProvider).pricingType != before && m_typeChanged)
        m_typeChanged();
}

// Puts the distance and field update off to the next turn. The constructor relies on this too, as
// the section is not yet visible while it is being built.
void TripPricingSection::scheduleAfterFrame()
{
    runOnceNextTurn(this, m_scheduled, [this] {
        if (!isVisible())
            return;
        // The distance goes first, so the sync after it reads the pricing with the new kilometres.
        autoFillDistance();
        syncAmountFields();
    });
}

// Offers the route's distance to the kilometres field, which exists only for a price per
// kilometre. distanceAutoFill decides from the field's text, its focus and the last automatic
// value; none leaves everything as it is.
void TripPricingSection::autoFillDistance()
{
    if (!m_kilometers)
        return;
    const PricingConfiguration pricing = m_account.read(editorPricingProvider);
    DistanceAutoFillInput input;
    input.pricingType = pricing.pricingType;
    input.totalKilometers = pricing.totalKilometers;
    input.routeKilometers = routeKilometers(m_draft.rows());
    input.fieldText = m_kilometers->text();
    input.fieldFocused = m_kilometers->hasFocus();
    input.lastAutoDistance = m_lastAutoDistance;
    const std::optional<qint64> rounded = distanceAutoFill(input);
    if (!rounded)
        return;
    m_kilometers->setText(QString::number(*rounded));
    m_lastAutoDistance = rounded;
    // setText did not reach the pricing, so it is written here. That change can schedule another
    // pass through the listener; the passes rest on distanceAutoFill giving none once there is
    // nothing left to fill.
    EditorPricingNotifier(m_account).setPricingDistance(static_cast<double>(*rounded));
}

// Carries amounts from the pricing into the fields. syncedAmountText gets the present text and
// focus and returns a text only where the field should change, so the cursor is moved only then.
void TripPricingSection::syncAmountFields()
{
    const PricingConfiguration p = m_account.read(editorPricingProvider);
    auto sync = [](const QPointer<QLineEdit>& field, AmountFieldKind kind, double value) {
        if (!field)
            return;
        if (const std::optional<QString> wanted = syncedAmountText(kind, value, field->text(), field->hasFocus())) {
            field->setText(*wanted);
            field->setCursorPosition(static_cast<int>(wanted->size()));
        }
    };
    sync(m_fixedPrice, AmountFieldKind::money, p.ratePrice);
    sync(m_kilometers, AmountFieldKind::kilometers, p.totalKilometers);
    sync(m_rate, AmountFieldKind::money, p.pricePerKilometer);
    sync(m_supplierPrice, AmountFieldKind::money, p.supplierPrice);
    sync(m_carrierCost, AmountFieldKind::money, p.clientPrice);
}

} // namespace quorvane
