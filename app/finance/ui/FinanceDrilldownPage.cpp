/*
 * Shows the documents behind one dashboard figure, with a banner that puts the figure into words.
 * The page listens to the drill-down result and to whether amounts may be seen; a change of either
 * leads to show(), which builds a loading or error frame or passes the result to showScreen for a
 * new model and invoicing screen. Selection, table settings, view mode and actions belong to the
 * page and outlast each screen, which is given plain pointers to them. A screen is therefore
 * deleted before anything it points to.
 */
#include "finance/ui/FinanceDrilldownPage.h"

#include "core/format/NumberFormat.h"
#include "core/runtime/FailureText.h"
#include "core/runtime/PreferenceStore.h"
#include "core/shell/CommonTexts.h"
#include "core/ui/FontSizes.h"
#include "core/ui/MaterialIcons.h"
#include "core/ui/ScreenState.h"
#include "core/ui/TextLabels.h"
#include "core/ui/ThemeAccess.h"
#include "core/ui/WidePageScaffold.h"
#include "core/util/DateRangePresets.h"
#include "core/util/SofiaTime.h"
#include "domain/home/HomeDashboardProviders.h"
#include "finance/api/FinanceAmountsVisible.h"
#include "finance/api/FinanceProviders.h"
#include "finance/editor/InvoiceLabels.h"
#include "finance/lists/FinanceDocumentSelection.h"
#include "finance/lists/InvoiceListDisplay.h"
#include "finance/lists/InvoicingProviders.h"
#include "finance/lists/InvoicingScreenModel.h"
#include "finance/logic/FinanceSharedTexts.h"
#include "finance/ui/InvoiceTableSettings.h"
#include "finance/ui/AccountCurrencyConverter.h"
#include "finance/ui/InvoicingPageActions.h"
#include "finance/ui/InvoicingScreen.h"

#include <QBoxLayout>
#include <QEvent>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QToolButton>

using namespace Qt::StringLiterals;

namespace quorvane {

namespace drilldownTexts {
inline constexpr TextPair amount{"Dashboard amount: ", "Сума от таблото: "};
inline constexpr TextPair clear{"Clear dashboard filters", "Изчисти филтрите от таблото"};
inline constexpr TextPair fuelNote{
    "Dashboard amount is net fuel spend for this truck, based on litre-measured fuel lines and note adjustments. Rows show full original documents.",
    "Сумата от таблото е нетният разход за гориво за този камион, изчислен от редовете в литри и корекциите с известия. Редовете показват целите оригинални документи."};
inline constexpr TextPair netProfitNote{
    "Net profit is revenue minus expenses, including credit/debit adjustments. Rows show full original documents.",
    "Нетната печалба е приходите минус разходите, включително кредитните/дебитните корекции. Редовете показват целите оригинални документи."};
inline constexpr TextPair amountNote{
    "Rows show full original documents. The dashboard amount includes credit/debit adjustments and only the selected type or truck allocation.",
    "Редовете показват целите оригинални документи. Сумата от таблото включва кредитни/дебитни корекции и само избрания тип или разпределението за камиона."};
} // namespace drilldownTexts

namespace {

const QString kMasked = u"••••"_s;

QString dateText(Instant instant, Language language)
{
    return formatRangeDate(sofiaCalendarDay(instant), language);
}

// Preferences that hold nothing and keep nothing: the drill-down's own list state is never read
// from the user's nor written over it.
class DiscardedPreferences final : public PreferenceStore {
public:
    std::optional<QString> readString(const QString&) const override { return std::nullopt; }
    std::optional<bool> readBool(const QString&) const override { return std::nullopt; }
    // Writes and removals report success although nothing is stored, so a caller has no failure to
    // handle.
    bool writeString(const QString&, const QString&) override { return true; }
    bool remove(const QString&) override { return true; }
    QStringList keys() const override { return {}; }
};

PreferenceStoreFactory discardedPreferences()
{
    // The lambda captures nothing, which suits a coroutine: its frame may outlive the closure, and
    // captures would go with the closure. Each call yields a store of its own.
    return []() -> QCoro::Task<std::shared_ptr<PreferenceStore>> { co_return std::make_shared<DiscardedPreferences>(); };
}

} // namespace

// Collects the parts in a fixed order and joins them at the end, so an absent filter leaves no
// stray separator. An upcoming figure with incoming true, a due date and no truck reads: upcoming
// payments, to receive, due date ≤ the day. It has no period, because that part needs another kind
// or a truck.
QString financeDrilldownSummary(const FinanceDashboardDrilldown& r, const AppStrings& strings)
{
    using namespace drilldownTexts;
    using Kind = FinanceDashboardDrilldownKind;
    QStringList parts;
    switch (r.kind) {
    case Kind::netProfit:
        parts << strings(commonTexts::netProfit);
        break;
    case Kind::status:
        parts << strings(commonTexts::invoiceStatusDistribution);
        break;
    case Kind::upcoming:
        parts << strings(commonTexts::upcomingPayments);
        break;
    case Kind::fuel:
        parts << strings(commonTexts::fuelExpenditureByTruck);
        break;
    case Kind::amount:
        parts << strings(r.direction == PaymentType::credit ? commonTexts::expenses : commonTexts::revenues);
        break;
    }
    // A missing truck and an empty one count alike as no truck.
    const bool truck = !r.truck.value_or(QString()).isEmpty();
    if (r.kind == Kind::upcoming && r.incoming)
        parts << strings(*r.incoming ? commonTexts::toReceive : commonTexts::toPay);
    if (r.kind != Kind::upcoming || truck)
        parts << dateText(r.range.start, strings.language()) + u" – "_s + dateText(r.range.end, strings.language());
    if (r.kind == Kind::upcoming && r.dueBefore)
        parts << strings(financeSharedTexts::dueDate) + u" ≤ "_s + dateText(*r.dueBefore, strings.language());
    if (r.status) {
        // The status arrives as a name. One that matches no InvoiceStatus is shown as it came
        // instead of being dropped.
        const auto known = enumFromName<InvoiceStatus>(*r.status);
        parts << (known ? invoiceStatusLabel(*known, strings.language()) : *r.status);
    }
    if (r.fuelTruck)
        parts << *r.fuelTruck;
    if (r.type)
        parts << strings(commonTexts::type) + u": "_s + *r.type;
    if (r.entity)
        parts << *r.entity;
    // A fuel figure leaves this part out, its truck being covered by fuelTruck above. For other
    // kinds the plate is preferred, and the truck value stands in when the plate is missing or
    // empty.
    if (r.kind != Kind::fuel && truck)
        parts << (r.plate && !r.plate->isEmpty() ? *r.plate : *r.truck);
    return parts.join(u" · "_s);
}

QString financeDrilldownAmountLine(const FinanceDrilldownResult& result, bool amountsHidden, const AppStrings& strings)
{
    using namespace drilldownTexts;
    // A status figure counts documents and has no total. One document has a wording of its own; 0
    // or 5 takes the number with the suffix. When amounts are hidden the count is masked too,
    // without the introductory words.
    if (result.request.kind == FinanceDashboardDrilldownKind::status) {
        if (amountsHidden)
            return kMasked;
        const qsizetype count = result.documents.size();
        return count == 1 ? strings(commonTexts::oneDocument) : QString::number(count) + strings(commonTexts::documentsSuffix);
    }
    return strings(amount) + (amountsHidden ? kMasked : formatAmountWithCurrency(result.total, result.currency));
}

// The result is copied into the banner, because retranslate composes the texts from it again after
// each language change. The clear callback is called without a test, so it must hold a function.
FinanceDrilldownBanner::FinanceDrilldownBanner(const FinanceDrilldownResult& result, bool amountsHidden,
    std::function<void()> clear, QWidget* parent)
    : QFrame(parent), m_result(result), m_amountsHidden(amountsHidden)
{
    setObjectName(u"financeDrilldownBanner"_s);
    const AppTheme& theme = themeOf(parent);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(12, 8, 8, 8);
    column->setSpacing(4);
    auto* top = new QHBoxLayout;
    m_summary = plainTextLabel(QString(), u"financeDrilldownSummary"_s, this);
    m_summary->setWordWrap(true);
    QFont bold = m_summary->font();
    bold.setBold(true);
    m_summary->setFont(bold);
    top->addWidget(m_summary, 1);
    m_clear = iconToolButton(u"financeDrilldownClear"_s, materialIcon::close, theme.scheme.onSurface, QString(), this);
    connect(m_clear, &QToolButton::clicked, this, [clear = std::move(clear)] { clear(); });
    top->addWidget(m_clear, 0, Qt::AlignTop);
    column->addLayout(top);
    m_amount = plainTextLabel(QString(), u"financeDrilldownAmount"_s, this);
    column->addWidget(m_amount);
    m_note = plainTextLabel(QString(), u"financeDrilldownNote"_s, this);
    m_note->setWordWrap(true);
    QFont small = m_note->font();
    small = scaledBy(small, 0.85);
    m_note->setFont(small);
    column->addWidget(m_note);
    // The labels were created empty; both calls need all of them, and the close button, to exist.
    retranslate();
    restyle(theme);
}

void FinanceDrilldownBanner::changeEvent(QEvent* event)
{
    QFrame::changeEvent(event);
    if (event->type() == QEvent::LanguageChange)
        retranslate();
    // A switch of theme arrives as a palette change; so does the one the style sheet set here
    // makes, which must not restyle again.
    if (event->type() == QEvent::PaletteChange && m_styledDark != themeOf(this).isDark())
        restyle(themeOf(this));
}

void FinanceDrilldownBanner::restyle(const AppTheme& theme)
{
    // Recorded before the style sheet is set, because setting it can send a palette change
    // straight back to changeEvent, which compares against this value.
    m_styledDark = theme.isDark();
    // The selector names the banner itself, so its tint and rounded corners do not pass on to the
    // labels inside.
    setStyleSheet(u"#financeDrilldownBanner { background: %1; border-radius: 8px; }"_s.arg(
        cssColor(withAlpha(theme.scheme.primary, 0.08))));
    m_clear->setIcon(materialIconOf(materialIcon::close, theme.scheme.onSurface, 20));
    m_note->setStyleSheet(u"color: %1;"_s.arg(cssColor(theme.scheme.onSurfaceVariant)));
}

void FinanceDrilldownBanner::retranslate()
{
    const AppStrings& strings = AppStrings::of(this);
    m_summary->setText(financeDrilldownSummary(m_result.request, strings));
    m_amount->setText(financeDrilldownAmountLine(m_result, m_amountsHidden, strings));
    m_clear->setToolTip(strings(drilldownTexts::clear));
    const FinanceDashboardDrilldownKind kind = m_result.request.kind;
    // Fuel and net profit have their own explanations; status, upcoming and amount figures share
    // the last one.
    m_note->setText(strings(kind == FinanceDashboardDrilldownKind::fuel ? drilldownTexts::fuelNote
            : kind == FinanceDashboardDrilldownKind::netProfit         ? drilldownTexts::netProfitNote
                                                                       : drilldownTexts::amountNote));
}

// -------------------------------------------------------------------------------------------------
FinanceDrilldownPage::FinanceDrilldownPage(const PageContext& context, FinanceDashboardDrilldown request, QWidget* parent)
    : QWidget(parent), m_context(context), m_request(std::move(request))
{
    setObjectName(u"financeDrilldownPage"_s);
    m_layout = new QVBoxLayout(this);
    m_layout->setContentsMargins(0, 0, 0, 0);
    ProviderContainer& account = *m_context.account;
    // These objects are made once and live as long as the page, so a selection or a table setting
    // survives when new data replaces the screen.
    m_selection = std::make_unique<FinanceDocumentSelection>();
    m_settings = std::make_unique<InvoiceTableSettings>(u"dashboard_drilldown"_s, discardedPreferences());
    m_viewMode = std::make_unique<InvoiceViewModeController>(discardedPreferences(), false);
    m_actions = std::make_unique<InvoicingPageActions>(m_context, this);
    // Changes are answered on a later turn, not inside the notification, and the language change
    // uses the same m_pending flag. The screen being replaced is thus not deleted in the middle of
    // the provider's callback.
    const auto later = [this] { runOnceNextTurn(this, m_pending, [this] { show(); }); };
    m_result = account.listen(financeDrilldownProvider(m_request), later);
    m_amounts = account.listen(financeAmountsVisibleProvider, later);
    // New rates go straight into the screen that is shown, with no rebuild. While the loading or
    // error frame stands there the cast gives null and nothing is done; showScreen fetches the
    // converter itself.
    m_rates = followAccountCurrencyConverter(account, [this](DisplayCurrencyConverter converter) {
        if (auto* screen = qobject_cast<InvoicingScreen*>(m_shown.data()))
            screen->setConverter(std::move(converter));
    });
    // Builds the first content at once, from whatever state the provider has by now.
    show();
}

FinanceDrilldownPage::~FinanceDrilldownPage()
{
    // Child widgets would otherwise be deleted by the QWidget destructor, after the members are
    // gone, leaving the screen with pointers to a dead model, selection and settings.
    delete m_shown;
}

void FinanceDrilldownPage::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    // A model exists only while the documents' screen is shown, so its presence tells that screen
    // from the loading and error frames.
    if (event->type() != QEvent::LanguageChange || m_model)
        return;
    runOnceNextTurn(this, m_pending, [this] { show(); });
}

void FinanceDrilldownPage::retry()
{
    ProviderContainer& account = *m_context.account;
    invalidateFinanceViews(account);
    account.invalidate(financeDrilldownProvider(m_request));
}

// Replaces the page's whole content according to the provider's present state. The name hides
// QWidget::show, so calls within this class rebuild the content and do not change visibility.
void FinanceDrilldownPage::show()
{
    ProviderContainer& account = *m_context.account;
    const AsyncValue<FinanceDrilldownResult>& state = account.read(financeDrilldownProvider(m_request));
    // A value is looked for before an error, so the documents win whenever the state yields one.
    if (const FinanceDrilldownResult* result = state.valueOrNull()) {
        showScreen(*result);
        return;
    }
    delete m_shown;
    // Reset after the old screen is deleted, since that screen points to the model. The empty
    // pointer also lets changeEvent rebuild this frame in a new language.
    m_model.reset();
    const AppStrings& strings = AppStrings::of(this);
    auto* body = new QWidget;
    auto* column = new QVBoxLayout(body);
    column->addStretch(1);
    if (state.hasError()) {
        QLabel* text = plainTextLabel(strings(financeSharedTexts::errorLoadingInvoices), u"financeDrilldownError"_s, body);
        text->setAlignment(Qt::AlignCenter);
        text->setStyleSheet(u"color: %1;"_s.arg(cssColor(themeOf(this).scheme.error)));
        column->addWidget(text);
        QPushButton* again = variantButton(u"financeDrilldownRetry"_s, strings(commonTexts::retry), "text", body);
        connect(again, &QPushButton::clicked, this, &FinanceDrilldownPage::retry);
        column->addWidget(again, 0, Qt::AlignHCenter);
    } else {
        auto* progress = new QProgressBar(body);
        progress->setObjectName(u"financeDrilldownLoading"_s);
        // Equal limits turn the bar into a busy indicator, as no progress is known.
        progress->setRange(0, 0);
        progress->setTextVisible(false);
        progress->setMaximumWidth(240);
        column->addWidget(progress, 0, Qt::AlignHCenter);
    }
    column->addStretch(1);
    auto* frame = new WidePageScaffold({body, strings(commonTexts::invoicing), u"invoicingTitle"_s, {}},
        m_context.router, m_context.navigation, this);
    m_shown = frame;
    m_layout->addWidget(frame);
}

void FinanceDrilldownPage::showScreen(const FinanceDrilldownResult& result)
{
    // The old screen goes first, because assigning m_model below destroys the model it uses.
    delete m_shown;
    ProviderContainer& account = *m_context.account;
    InvoicingScreenModel::Dependencies deps;
    FinanceDrilldownDocuments documents;
    for (const FinanceAnalyticsDocument& document : result.documents)
        std::visit([&documents](const auto& record) { documents.documents.append(record); }, document.document);
    deps.drilldown = std::move(documents);
    deps.selection = m_selection.get();
    deps.columns = invoiceTableColumnLabel(AppStrings::of(this).language());
    m_model = std::make_unique<InvoicingScreenModel>(std::move(deps));

    InvoicingScreen::Dependencies screen;
    // The screen receives raw pointers from here on, so ownership stays with the page.
    screen.model = m_model.get();
    screen.settings = m_settings.get();
    screen.selection = m_selection.get();
    screen.viewMode = m_viewMode.get();
    screen.clock = &account.clock();
    screen.services = m_actions.get();
    screen.offers = m_actions->offers();
    screen.noteLookup = m_actions->noteLookup();
    screen.conversions = &account.read(invoiceAmountConversionProvider);
    screen.converter = accountCurrencyConverter(account);
    screen.router = m_context.router;
    screen.navigation = m_context.navigation;
    screen.displayCurrency = result.currency;
    // Read anew for each screen. A change of this setting arrives through m_amounts and rebuilds
    // the screen, so the banner can keep a fixed value.
    const bool hidden = !account.read(financeAmountsVisibleProvider);
    // The result is captured by value: the parameter is a reference into the provider's state,
    // which may be replaced while the screen still holds this function.
    screen.listBanner = [result, hidden, navigate = m_context.navigate](QWidget* parent) -> QWidget* {
        // The plain list in the drill-down's place: Back does not come here again.
        return new FinanceDrilldownBanner(result, hidden, [navigate] {
            if (navigate)
                navigate(u"/finance/invoicing"_s, false);
        }, parent);
    };
    auto* shown = new InvoicingScreen(std::move(screen), this);
    // The actions are created before any screen exists, so each new screen has to be handed to
    // them.
    m_actions->serve(shown);
    m_shown = shown;
    m_layout->addWidget(shown);
}

} // namespace quorvane
