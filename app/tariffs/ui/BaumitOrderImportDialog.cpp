/*
 * Turns a pasted table or a screenshot into work orders that can be reviewed and saved. Source
 * rows are grouped into orders, priced from the tariff matcher, given comments and checked for
 * duplicates, and each order is drawn as a card. The kind's functions plug the row readers and the
 * import service into the shared TariffOrderImportFlow, while the dialog adds its own controls and
 * the card contents. m_rows and m_orders are the state behind the cards: callbacks write into them
 * and a later redraw builds the widgets from them again. Moving a stop and editing a row run as
 * owned tasks that set m_busy and check after a wait that the dialog still exists and is visible.
 */
#include "tariffs/ui/BaumitOrderImportDialog.h"

#include "core/runtime/AppErrors.h"
#include "core/runtime/AsyncValue.h"
#include "core/runtime/ProviderContainer.h"
#include "core/shell/AppStrings.h"
#include "core/shell/AppTheme.h"
#include "core/shell/CommonTexts.h"
#include "core/ui/MaterialIcons.h"
#include "core/ui/TextLabels.h"
#include "core/ui/ThemeAccess.h"
#include "core/auth/AuthProviders.h"
#include "domain/customers/CustomerDataProviders.h"
#include "core/auth/EncryptionProviders.h"
#include "core/runtime/BackgroundTask.h"
#include "partners/api/PlacesProviders.h"
#include "tariffs/api/TariffSettings.h"
#include "tariffs/data/BaumitOrderImport.h"
#include "tariffs/logic/CommentHtml.h"
#include "core/ui/MessageHost.h"
#include "core/ui/SafeHtmlView.h"
#include "tariffs/data/TableScreenshotReaders.h"
#include "tariffs/ui/ImportedOrderFields.h"
#include "tariffs/ui/SourceRowEditDialogs.h"
#include "tariffs/logic/PlaceNames.h"
#include "tariffs/ui/TariffScreenParts.h"
#include "tariffs/data/TariffProviders.h"
#include "tariffs/ui/TariffsSharedTexts.h"
#include "work_orders/api/TripsRepository.h"
#include "work_orders/api/TripsRepositoryProvider.h"

#include <QCheckBox>
#include <QTextDocument>
#include <QDebug>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSet>
#include <QSize>
#include <QPointer>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace quorvane {

namespace {
constexpr TextPair kOrderImportHint{"Paste the table or complete rows here. Keep the original columns when copying without headers.",
    "Поставете таблицата или цели редове тук. При копиране без заглавия запазете оригиналния ред на колоните."};
constexpr TextPair kOrderImportChange{"Change input", "Промени източника"};
constexpr TextPair kOrderImportPrepareFailed{"The table could not be prepared. Check the columns or screenshot and try again.",
    "Таблицата не може да бъде подготвена. Проверете колоните или снимката и опитайте отново."};
// The separators belong to the texts, because presentControls joins the pieces around two counts:
// 3 orders made of 7 rows read "3 orders · 7 unloading stops".
constexpr TextPair kOrderImportOrders{" orders · ", " заявки · "};
constexpr TextPair kOrderImportStops{" unloading stops", " разтоварвания"};
constexpr TextPair kOrderImportBaumitPrice{"Baumit price: ", "Цена Баумит: "};
constexpr TextPair kOrderImportNoPrice{"no tariff price", "няма тарифна цена"};
constexpr TextPair kOrderImportNoPicture{"The screenshot could not be read. Choose a PNG or JPG image.",
    "Снимката не може да бъде прочетена. Изберете PNG или JPG изображение."};
constexpr TextPair kOrderImportSaved{"Saved: ", "Запазена: "};
constexpr TextPair kOrderImportNotConfirmed{
    "This order was not confirmed saved. Review the warnings and retry; saved orders are skipped.",
    "Запазването на тази заявка не е потвърдено. Прегледайте предупрежденията и опитайте отново; запазените заявки се "
    "пропускат."};
constexpr TextPair kOrderImportUnresolved{
    " cities need address resolution. Open the order to complete them.",
    " града изискват уточняване на адреса. Отворете заявката, за да ги завършите."};
constexpr TextPair kOrderImportComment{"Comment", "Коментар"};
constexpr TextPair kOrderImportSubmitted{
    "Submitted orders keep their reviewed values when retried. Retry to recover the save result.",
    "При повторен опит изпратените заявки запазват проверените стойности. Опитайте отново, за да получите резултата от "
    "записването."};
constexpr TextPair kOrderImportRowProblem{"Not saved. Source row ", "Не е записана. Изходен ред "};
constexpr TextPair kOrderImportRowCheck{": check ", ": проверете "};
constexpr TextPair kOrderImportOwnMode{"Non-forwarder mode (TORLEK transport)", "Без спедиция (транспорт на TORLEK)"};
constexpr TextPair kOrderImportOwnSubtitle{"TORLEK transport — Baumit is the customer", "Транспорт на TORLEK — Баумит е клиент"};
constexpr TextPair kOrderImportForwarderSubtitle{"Forwarding — Baumit is the supplier", "Спедиция — Баумит е възложител"};
constexpr TextPair kOrderImportRowsDiffer{
    "The rows contain different vehicle or driver details.", "Редовете съдържат различни данни за автомобил или шофьор."};
constexpr TextPair kOrderImportRowsDifferHint{"Review the source rows and confirm the vehicle and driver fields above.",
    "Прегледайте редовете и потвърдете данните за автомобила и шофьора по-горе."};
constexpr TextPair kOrderImportBaumitAmount{"Baumit price (optional)", "Цена от Баумит (по избор)"};

// Writes cents as an amount with two decimals: 12345 gives "123.45" and 5 gives "0.05". A missing
// amount becomes a dash, so that it cannot be mistaken for a known zero, which reads "0.00".
QString baumitCentsOrDash(const std::optional<qint64>& cents)
{
    // The value becomes a double before the division; dividing the integers would drop the cents.
    // QString::number writes a decimal point whatever the locale.
    return cents ? QString::number(double(*cents) / 100.0, 'f', 2) : QStringLiteral("—");
}
constexpr TextPair kOrderImportOutcomeSaved{" saved · ", " записани · "};
constexpr TextPair kOrderImportOutcomeUnsaved{
    " not saved. Review the warnings below.", " незаписани. Прегледайте предупрежденията по-долу."};
constexpr TextPair kOrderImportNotAllowed{"Baumit import is available only to authorized TORLEK Logistics staff.",
    "Импортът на Баумит е достъпен само за оторизирани служители на TORLEK Logistics."};
// One order has a text of its own because both the verb and the noun change in Bulgarian, so the
// count cannot simply be put into the plural form.
constexpr TextPair kOrderImportImportedOne{"Imported 1 work order.", "Импортирана е 1 транспортна поръчка."};
constexpr TextPair kOrderImportImported{"Imported ", "Импортирани са "};
constexpr TextPair kOrderImportImportedMany{" work orders.", " транспортни поръчки."};
constexpr TextPair kOrderImportUnavailable{
    "Import is temporarily unavailable. Retry after checking the connection and company access.",
    "Импортът временно не е достъпен. Проверете връзката и достъпа до фирмата и опитайте отново."};
// Gathers the texts, object names and choices by which the shared flow behaves as this import. The
// initialisers must stay in the order in which TariffOrderImportProfile declares its members, or
// the code does not compile. The prefixes given here are also spelled out in the object names set
// by hand further down, so both have to change together.
TariffOrderImportProfile baumitImportProfile()
{
    return {.objectName = u"baumitOrderImportDialog"_s,
        .importPrefix = u"baumitImport"_s,
        .closeName = u"Cancel"_s,
        .orderPrefix = u"baumitOrder"_s,
        .size = QSize(760, 640),
        .title = baumitOrderImportTitle,
        .intro = baumitOrderImportIntro,
        .pasteHint = kOrderImportHint,
        .close = commonTexts::cancel,
        .unreadable = kOrderImportPrepareFailed,
        .noPicture = kOrderImportNoPicture,
        .duplicatesFailed = kOrderImportPrepareFailed,
        .commentsFailed = commonTexts::errorLoadingData,
        .unavailable = kOrderImportUnavailable,
        .preparationLog = u"Baumit import preparation failed: "_s,
        .commentsLog = u"Baumit import preparation failed: "_s,
        .saveLog = u"Baumit save failed: "_s,
        .anotherSignIn = TariffOrderImportProfile::AnotherSignIn::closes,
        .screenshotOutcomeReplacesError = true,
        .unconfiguredLog = u"Baumit save failed: baumit-import-unavailable"_s};
}
} // namespace

QList<BaumitSourceRow> BaumitOrderImportKind::readPasted(const QString& text) { return parseBaumitPastedTable(text); }

// Not a coroutine itself: it moves the image into the reader and hands back the reader's task. The
// result has the same row type as readPasted, so everything after reading is shared by both
// inputs.
QCoro::Task<QList<BaumitSourceRow>> BaumitOrderImportKind::readScreenshot(GeminiOcrClient& model, QByteArray image)
{
    return readBaumitScreenshot(model, std::move(image));
}

// The loading and failed states travel with the value. A configuration that has loaded but holds
// nothing is a separate case, which presentControls treats as a refusal.
const AsyncValue<std::optional<BaumitImportConfig>>& BaumitOrderImportKind::config(ProviderContainer& account)
{
    return account.read(baumitImportConfigProvider);
}

// Reads each service and the company id from the account once, at the moment the import is made.
// The customers repository is not among them; prepareSave attaches it before saving.
std::shared_ptr<BaumitOrderImport> BaumitOrderImportKind::makeImport(ProviderContainer& account)
{
    return std::make_shared<BaumitOrderImport>(account.read(backendClientProvider), account.read(fieldEncryptionProvider),
        account.read(tripsRepositoryProvider), account.read(stopAddressValidatorProvider),
        account.read(tariffSettingsProvider).tariffCompanyId);
}

// Passes a plain pointer to a repository that the account holds, so the import must not use it
// after the account has ended.
void BaumitOrderImportKind::prepareSave(BaumitOrderImport& import, ProviderContainer& account)
{
    import.setCustomers(&account.read(customersRepositoryProvider));
}

// A locked order is left alone even when its comments were never loaded, and an order whose
// comments are loaded is not filled a second time, so loadComments can be called again after an
// edit.
bool BaumitOrderImportKind::awaitsComments(const ImportedBaumitOrder& order) { return !order.isLocked() && !order.commentsLoaded; }

void BaumitOrderImportKind::fillComments(QList<ImportedBaumitOrder>& orders, const std::optional<QString>& comment,
    const BaumitImportConfig& config)
{
    fillBaumitComments(orders, comment, config);
}

// layOut() has to come first, because m_change is created in addInputControls and the connect
// below needs it. It is called here and not left to the base constructor, since virtual calls made
// there would not reach this class.
BaumitOrderImportDialog::BaumitOrderImportDialog(ProviderContainer& account, AttachmentChooser chooser, QWidget* parent)
    : TariffOrderImportFlow(account, std::move(chooser), baumitImportProfile(), parent)
{
    layOut();
    connect(m_change, &QPushButton::clicked, this, &BaumitOrderImportDialog::changeInput);
    // The permission can arrive or change while the dialog is open, and the buttons depend on it,
    // so a change of the configuration asks for a redraw.
    m_configWatch = m_account.listen(baumitImportConfigProvider, [this] { redrawSoon(); });
    present();
}

void BaumitOrderImportDialog::addInputControls(QHBoxLayout* buttons)
{
    m_change = new QPushButton(this);
    m_change->setObjectName(u"baumitImportChange"_s);
    // Tabbed to before Upload screenshot, as it has always been.
    setTabOrder(m_read, m_change);
    buttons->addWidget(m_change);
}

// Both labels are made once and stay in the layout; presentControls sets their text and hides them
// when there is nothing to tell.
void BaumitOrderImportDialog::addStatusLines(QVBoxLayout* layout)
{
    m_summary = plainTextLabel(this);
    m_summary->setObjectName(u"baumitImportSummary"_s);
    layout->addWidget(m_summary);
    m_outcome = plainTextLabel(this);
    m_outcome->setObjectName(u"baumitImportOutcome"_s);
    m_outcome->setWordWrap(true);
    layout->addWidget(m_outcome);
}

BaumitOrderImportDialog::~BaumitOrderImportDialog() = default;

// Replaces the whole review with new rows. The order of steps matters: grouping reads m_rows, and
// pricing, comments and the duplicate check all work on the orders that grouping made.
void BaumitOrderImportDialog::useRows(QList<BaumitSourceRow> rows)
{
    m_rows = std::move(rows);
    m_orders = groupBaumitRowsIntoOrders(m_rows);
    // Nothing waits for the tariffs here. If the matcher has not loaded, the orders are shown
    // without this pricing, and the amount can still be typed on the card.
    const AsyncValue<BaumitDestinationMatcher>& matcher = m_account.read(baumitMatcherProvider);
    if (matcher.hasValue())
        for (ImportedBaumitOrder& order : m_orders)
            repriceBaumitOrder(matcher.value(), order);
    loadComments();
    checkDuplicates();
}

// Notes which orders this save is about before any of them changes state, since a saved order no
// longer counts as pending afterwards. With A already saved and B and C waiting, the set holds B
// and C, and the closing message later counts two. Keys are kept instead of positions, so the
// orders can be found again even if the list is rebuilt.
void BaumitOrderImportDialog::startingSave()
{
    m_pending.clear();
    for (const ImportedBaumitOrder& order : std::as_const(m_orders))
        if (order.isPendingSave())
            m_pending.insert(order.key);
    // From now on presentControls may show how many orders were saved and how many were not.
    m_saveAttempted = true;
}

// Draws the results first, so that they are on the screen if closeWhenAllSaved decides to leave
// the dialog open.
void BaumitOrderImportDialog::saveEnded(bool saved)
{
    present();
    if (saved)
        closeWhenAllSaved(m_pending);
}

// Closes the dialog with a message only if each order in `pending` was saved. Otherwise it returns
// without a word, and the cards keep showing what went wrong.
void BaumitOrderImportDialog::closeWhenAllSaved(const QSet<QString>& pending)
{
    // An empty set has to stop here: the loop below would find nothing unsaved, and the dialog
    // would close with "Imported 0 work orders."
    if (m_error || pending.isEmpty())
        return;
    bool historyFailed = false;
    for (const QString& key : pending) {
        const auto found = std::find_if(m_orders.cbegin(), m_orders.cend(),
            [&key](const ImportedBaumitOrder& order) { return order.key == key; });
        // A key that is no longer in the list counts as unsaved, so the dialog stays open.
        if (found == m_orders.cend() || !found->isSaved())
            return;
        // One order with a failed history is enough: three saved orders of which one has this flag
        // give "Imported 3 work orders." and a single extra line.
        historyFailed = historyFailed || (found->saveOutcome && found->saveOutcome->historyFailed);
    }
    const AppStrings& s = AppStrings::of(this);
    QString text = pending.size() == 1
        ? s(kOrderImportImportedOne)
        : s(kOrderImportImported) + QString::number(pending.size()) + s(kOrderImportImportedMany);
    if (historyFailed)
        text += u'\n' + s(commonTexts::importedCarrierHistoryFailed);
    // Told on the screen that opened the import, once the dialog has gone.
    const QPointer<QWidget> opener = parentWidget();
    // The text and the opener are taken before this call, because afterwards the dialog may no
    // longer be usable. The QPointer turns null if the opener is destroyed in the meantime.
    accept();
    showSnackMessage(opener, text);
}

// Rows and orders describe the same data and must be emptied together. With no orders left,
// presentControls brings the paste button back and hides this one. The button is hidden once an
// order is locked, so such an order cannot be dropped this way.
void BaumitOrderImportDialog::changeInput()
{
    m_rows.clear();
    m_orders.clear();
    present();
}

// Spells out how the tariff price is made up. A quote without a price gives an empty string, which
// the card takes as no line at all.
static QString baumitTariffBreakdown(const BaumitDestinationQuote& quote, const AppStrings& s)
{
    if (!quote.price)
        return QString();
    // The total is known only when both parts are: 45000 and 2500 cents give "475.00". If the
    // amount for extra stops is missing, the total becomes a dash too, instead of a sum that looks
    // complete but is not.
    const std::optional<qint64> total = quote.price->totalCents && quote.extraStopsCents
        ? std::optional(*quote.price->totalCents + *quote.extraStopsCents)
        : std::nullopt;
    return s(commonTexts::tariffFor) + quote.price->name + s(commonTexts::orderImportTransport) + baumitCentsOrDash(quote.price->baseCents)
        + s(commonTexts::orderImportToll) + baumitCentsOrDash(quote.price->tollCents) + s(commonTexts::orderImportExtra) + baumitCentsOrDash(quote.extraStopsCents)
        + u" EUR = "_s + baumitCentsOrDash(total) + u" EUR."_s;
}

// Builds the card from top to bottom in the order of the calls. `order` refers into m_orders and
// is good only while the card is being built, so the callbacks created on the way keep the
// position or a copied id instead.
QWidget* BaumitOrderImportDialog::makeCard(int number)
{
    const ImportedBaumitOrder& order = m_orders.at(number);
    // A running task switches off all three conditions. They differ for an order that is locked
    // but not saved: it fails the second, yet still passes the third.
    const ImportedOrderCard card = startCard(number, !m_busy, !m_busy && !order.isLocked(), !m_busy && !order.isSaved(),
        order.goodsDescription(), [this] { redrawSoon(); });
    addCardState(card, order);
    addCardComments(card, order);
    addCardChoices(card, order);
    addCardAmounts(card, order);
    addCardStops(card, order);
    return card.frame;
}

// Adds the lines that only inform. An order must have at least one source row here, because
// first() and last() may not be called on an empty list.
void BaumitOrderImportDialog::addCardState(const ImportedOrderCard& card, const ImportedBaumitOrder& order)
{
    const AppStrings& s = AppStrings::of(this);
    const int number = card.index;
    const QString& id = card.id;
    const BaumitSourceRow& first = order.sourceRows.first();
    card.line(first.loadingDate + u" · "_s + first.plant + u" · 23 000 kg"_s, u"baumitOrderSubtitle_"_s + id);
    // Each row with problems gets one line that names its fields. The index counts from zero and
    // the text from one, so index 4 reads "Source row 5: check" followed by the field labels.
    for (const BaumitSourceRow& row : order.sourceRows) {
        const QList<BaumitSourceField> problems = row.problems();
        if (problems.isEmpty())
            continue;
        QStringList labels;
        for (const BaumitSourceField field : problems)
            labels.append(enumLabel(field, s.language()));
        card.line(s(kOrderImportRowProblem) + QString::number(row.index + 1) + s(kOrderImportRowCheck) + labels.join(u", "_s) + u"."_s,
            u"baumitOrderRowProblem_%1_%2"_s.arg(number).arg(row.index), true);
    }
    card.line(s(order.forwarder ? commonTexts::forwarder : kOrderImportOwnMode), u"baumitOrderMode_"_s + id);
    if (order.forwarder)
        card.line(s(commonTexts::carrier) + u": "_s + order.carrierName.value_or(u"—"_s), u"baumitOrderCarrierLine_"_s + id);
    // The final destination is simply the city of the last row, so moving another stop to the end
    // changes this line.
    card.line(s(commonTexts::orderImportFinal) + order.sourceRows.last().city, u"baumitOrderFinal_"_s + id);
    auto* price = plainTextLabel(card.frame);
    price->setObjectName(u"baumitOrderPrice_"_s + id);
    // Shows the text as it stands in the amount field, not a value formatted from the cents. An
    // empty text is told as having no tariff price.
    price->setText(s(kOrderImportBaumitPrice) + (order.baumitPriceText.isEmpty() ? s(kOrderImportNoPrice) : order.baumitPriceText + u" EUR"_s));
    card.layout->addWidget(price);
    // Breakdown and warning are decided separately, so a quote can show both, either one or
    // neither. A status without a label adds no line.
    if (order.tariffQuote) {
        const QString breakdown = baumitTariffBreakdown(*order.tariffQuote, s);
        if (!breakdown.isEmpty())
            card.line(breakdown, u"baumitOrderBreakdown_"_s + id);
        if (order.tariffQuote->status != BaumitQuoteStatus::matched) {
            const QString warning = enumLabel(order.tariffQuote->status, s.language());
            if (!warning.isEmpty())
                card.line(warning, u"baumitOrderQuoteWarning_"_s + id)->setStyleSheet(card.errorStyle);
        }
    }
    // These conditions are not alternatives: an order can have its work order and still report a
    // failed carrier history, and then both lines appear.
    if (order.saveOutcome) {
        if (order.saveOutcome->workOrderId)
            card.line(s(kOrderImportSaved) + order.saveOutcome->tripNumber.value_or(QString()), u"baumitOrderOutcome_"_s + id);
        if (order.saveOutcome->historyFailed)
            card.line(s(commonTexts::importedCarrierHistoryFailed));
        if (order.saveOutcome->error)
            card.line(s(kOrderImportNotConfirmed), u"baumitOrderOutcome_"_s + id)->setStyleSheet(card.errorStyle);
    }
    // Once the order is saved the warning is of no more use, so duplicates are listed only before
    // that.
    if (!order.duplicates.isEmpty() && !order.isSaved()) {
        card.line(s(kImportedOrderExists), u"baumitOrderDuplicates_"_s + id)->setStyleSheet(card.errorStyle);
        addDuplicateLinks(card, card.enabled, true, [this](const QString& workOrder) { openWorkOrder(workOrder); });
    }
    if (order.saveOutcome && order.saveOutcome->unresolvedCities > 0)
        card.line(QString::number(order.saveOutcome->unresolvedCities) + s(kOrderImportUnresolved));

    if (order.submitted && !order.isSaved())
        card.line(s(kOrderImportSubmitted));
}

// Shows the loading comment under the plant's name and the additional comments under a general
// title, both through the same helper.
void BaumitOrderImportDialog::addCardComments(const ImportedOrderCard& card, const ImportedBaumitOrder& order)
{
    const AppStrings& s = AppStrings::of(this);
    const QString& id = card.id;
    // The comments the work order will carry: HTML kept to plain formatting, else plain text.
    const auto comment = [&](const QString& title, const std::optional<QString>& text, const QString& name) {
        // A missing or blank comment is left out together with its title, so no heading stands
        // over nothing.
        if (!text || text->trimmed().isEmpty())
            return;
        card.layout->addWidget(plainTextLabel(title, name + u"Title_"_s + id, card.frame));
        // Plain text goes into a label, so that it is never read as markup. Text that looks like
        // HTML is first reduced to its formatting and only then handed to the view.
        if (!looksLikeHtml(*text)) {
            auto* plain = plainTextLabel(*text, name + u"_"_s + id, card.frame);
            plain->setWordWrap(true);
            card.layout->addWidget(plain);
        } else {
            auto* view = new SafeHtmlView(card.frame);
            view->setObjectName(name + u"_"_s + id);
            QFont body = view->font();
            body.setPixelSize(14);
            view->document()->setDefaultFont(body);
            view->setHtml(formattingOnlyHtml(*text));
            // The fixed height keeps a long comment from stretching the card.
            view->setFixedHeight(120);
            card.layout->addWidget(view);
        }
        card.layout->addSpacing(12);
    };
    comment(order.sourceRows.first().plant.trimmed() + u" · "_s + s(kOrderImportComment), order.loadingComment,
        u"baumitOrderLoadingComment"_s);
    comment(s(commonTexts::orderImportAdditionalComments), order.additionalComments, u"baumitOrderAdditionalComments"_s);
}

// Adds what can be decided about the order: opening it, allowing a duplicate, the transport mode
// and, for forwarding only, the carrier.
void BaumitOrderImportDialog::addCardChoices(const ImportedOrderCard& card, const ImportedBaumitOrder& order)
{
    const AppStrings& s = AppStrings::of(this);
    const int number = card.index;
    const QString& id = card.id;
    const bool editable = card.editable;
    // Reading the id relies on isSaved() being true only when the outcome holds one. The id is
    // copied into the callback, because the order it comes from may be replaced before the button
    // is pressed.
    if (order.isSaved())
        addOpenButton(card, card.enabled, [this, workOrder = *order.saveOutcome->workOrderId] { openWorkOrder(workOrder); });
    if (!order.duplicates.isEmpty())
        addAllowDuplicate(card);

    auto* mode = new QCheckBox(s(order.forwarder ? commonTexts::forwarder : kOrderImportOwnMode), card.frame);
    mode->setObjectName(u"baumitOrderForwarder_"_s + id);
    mode->setChecked(order.forwarder);
    mode->setEnabled(editable);
    // Connected after setChecked, so filling in the current mode does not count as a change by the
    // user.
    connect(mode, &QCheckBox::toggled, this, [this, number](bool on) {
        // The list may have become shorter or the order locked since the card was drawn, so both
        // are checked again at the click.
        if (number >= m_orders.size() || m_orders.at(number).isLocked())
            return;
        setForwarderMode(m_orders[number], on);
        // The mode decides which fields the card has, so it must be drawn again. This is put off
        // because the checkbox that is sending the signal sits on that very card.
        redrawSoon();
    });
    card.layout->addWidget(mode);
    card.line(s(order.forwarder ? kOrderImportForwarderSubtitle : kOrderImportOwnSubtitle));
    if (!order.forwarder)
        return;

    // The first function marks a selected order whose carrier was typed but not chosen, that is,
    // text without an id. The second drops the chosen carrier as soon as the text differs from its
    // name: after "Carrier" was chosen, deleting the last letter clears both id and name, so an id
    // never stays beside another name.
    addCarrierField(card,
        [](const ImportedBaumitOrder& o) { return o.selected && !o.carrierText.trimmed().isEmpty() && !o.carrierId; },
        [](ImportedBaumitOrder& o, const QString& text) {
            if (text != o.carrierName.value_or(QString())) {
                o.carrierId.reset();
                o.carrierName.reset();
            }
        });
}

// Adds the vehicle and driver fields, the amounts and, where the rows disagree, the confirmation.
// The carrier's price appears only for forwarding.
void BaumitOrderImportDialog::addCardAmounts(const ImportedOrderCard& card, const ImportedBaumitOrder& order)
{
    const AppStrings& s = AppStrings::of(this);
    const int number = card.index;
    const QString& id = card.id;
    const bool editable = card.editable;
    card.layout->addWidget(importedOrderVehicleFields(m_account, u"baumitOrder%1_"_s.arg(number), m_orders, number,
        order.forwarder, order.revision, editable, card.frame));

    auto* amounts = new QHBoxLayout;
    amounts->setSpacing(16);
    // Builds one amount column for whichever pair of members it is given. Text and cents are kept
    // side by side, so that input which is not an amount stays visible as it was typed.
    const auto amountField = [&](const QString& name, const TextPair& label, const QString& text,
                                 QString ImportedBaumitOrder::*textField, std::optional<qint64> ImportedBaumitOrder::*centsField) {
        auto* column = new QVBoxLayout;
        column->addWidget(plainTextLabel(s(label) + u" (EUR)"_s, card.frame));
        auto* field = new QLineEdit(text, card.frame);
        field->setObjectName(name + id);
        field->setAccessibleName(s(label) + u" (EUR)"_s);
        field->setEnabled(editable);
        field->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
        column->addWidget(field);
        auto* message = plainTextLabel(s(tariffsSharedTexts::invalidAmount), name + u"Error_"_s + id, card.frame);
        message->setStyleSheet(card.errorStyle);
        message->setWordWrap(true);
        // Captures only the two member pointers, by value, because the copy in the signal handler
        // outlives this function. The amount is optional, so an empty field is no error, and
        // orders that are not selected are not marked.
        const auto invalid = [textField, centsField](const ImportedBaumitOrder& o) {
            return o.selected && !(o.*textField).trimmed().isEmpty() && !isValidOptionalAmount(o.*textField, o.*centsField);
        };
        message->setVisible(invalid(order));
        column->addWidget(message);
        amounts->addLayout(column, 1);
        // textEdited reports typing only, not text set by code. The handler updates text and cents
        // together and switches just the message, without a redraw, so the cursor stays in the
        // field. The message label has the same card frame as the field and lives as long as it
        // does.
        connect(field, &QLineEdit::textEdited, this, [this, number, textField, centsField, message, invalid](const QString& typed) {
            if (number >= m_orders.size())
                return;
            ImportedBaumitOrder& edited = m_orders[number];
            edited.*textField = typed;
            edited.*centsField = baumitAmountCents(typed);
            message->setVisible(invalid(edited));
        });
    };
    amountField(u"baumitOrderBaumitPrice_"_s, kOrderImportBaumitAmount, order.baumitPriceText, &ImportedBaumitOrder::baumitPriceText,
        &ImportedBaumitOrder::baumitPriceCents);
    if (order.forwarder)
        amountField(u"baumitOrderCarrierPrice_"_s, kImportedCarrierPrice, order.carrierPriceText,
            &ImportedBaumitOrder::carrierPriceText, &ImportedBaumitOrder::carrierPriceCents);
    card.layout->addLayout(amounts);

    // The answer is kept in the order and not just in the checkbox, so it survives a redraw of the
    // card.
    if (order.rowsDiffer) {
        auto* confirm = new QCheckBox(s(kOrderImportRowsDiffer), card.frame);
        confirm->setObjectName(u"baumitOrderVehicleConfirmed_"_s + id);
        confirm->setChecked(order.vehicleConfirmed);
        confirm->setEnabled(editable);
        connect(confirm, &QCheckBox::toggled, this, [this, number](bool on) {
            if (number < m_orders.size())
                m_orders[number].vehicleConfirmed = on;
        });
        card.layout->addWidget(confirm);
        card.line(s(kOrderImportRowsDifferHint));
    }
}

// Lists the source rows as numbered stops, in unloading order, with buttons to move and edit them.
// Object names join card and position, so the first stop of the third card ends in "2_0".
void BaumitOrderImportDialog::addCardStops(const ImportedOrderCard& card, const ImportedBaumitOrder& order)
{
    const int number = card.index;
    const bool editable = card.editable;
    for (qsizetype i = 0; i < order.sourceRows.size(); ++i) {
        const BaumitSourceRow& row = order.sourceRows.at(i);
        const QString stopId = u"%1_%2"_s.arg(number).arg(i);
        auto* stop = new QHBoxLayout;
        auto* texts = new QVBoxLayout;
        texts->addWidget(plainTextLabel(QString::number(i + 1) + u". "_s + simplifyPlaceText(row.client), u"baumitStopTitle_"_s + stopId, card.frame));
        texts->addWidget(plainTextLabel(row.city.trimmed() + u", България"_s, card.frame));
        stop->addLayout(texts, 1);
        const auto button = [&](const QString& name, char16_t glyph, const TextPair& tip, bool possible) {
            return addStopButton(stop, name + stopId, glyph, tip, editable && possible, card.frame);
        };
        // The first stop cannot go up and the last cannot go down. Of three stops, the first has
        // only Down enabled, the second both, and the third only Up.
        connect(button(u"baumitStopUp_"_s, materialIcon::arrowUpward, kImportedStopUp, i > 0), &QToolButton::clicked, this,
            [this, number, i] { moveStop(number, i, -1); });
        connect(button(u"baumitStopDown_"_s, materialIcon::arrowDownward, kImportedStopDown, i + 1 < order.sourceRows.size()),
            &QToolButton::clicked, this, [this, number, i] { moveStop(number, i, 1); });
        // Editing goes by the row's own index and not by its place in the order, because
        // editSourceRow looks the row up in m_rows by that value.
        connect(button(u"baumitStopEdit_"_s, materialIcon::edit, tariffsSharedTexts::editSourceRow, true), &QToolButton::clicked, this,
            [this, index = row.index] { editSourceRow(index); });
        card.layout->addLayout(stop);
    }
}

// Moves a stop one place up (-1) or down (1) and prices the order again. The move itself waits
// until the tariffs have been read, so stops and price change together.
void BaumitOrderImportDialog::moveStop(int number, qsizetype position, int step)
{
    if (m_busy || number < 0 || number >= m_orders.size() || m_orders.at(number).isLocked())
        return;
    m_busy = true;
    m_error.reset();
    // Not now: the card whose button was pressed is still handling the press.
    redrawSoon();
    startOwnedTask(this, u"baumitStopMove"_s,
        [self = QPointer<BaumitOrderImportDialog>(this), number, position, step]() -> QCoro::Task<void> {
            ProviderContainer& account = self->m_account;
            // The order is priced from the tariffs as they are now.
            account.invalidate(baumitMatcherProvider);
            // Stays empty if the reading fails. The exception ends in the log, and the empty value
            // is what leads to the error message below.
            std::optional<BaumitDestinationMatcher> matcher;
            try {
                auto reading = readFuture(account, baumitMatcherProvider);
                matcher = co_await std::move(reading);
            } catch (const std::exception& error) {
                qDebug().noquote() << "Baumit tariff refresh failed: " + QString::fromUtf8(error.what());
            }
            // A closed dialog is treated like a destroyed one: nothing is moved or drawn after the
            // wait.
            if (!self || !self->isVisible())
                co_return;
            // Cleared before the outcome is looked at, so the cards become usable again after a
            // failure too. In that case the stops keep their old order.
            self->m_busy = false;
            if (!matcher)
                self->m_error = tariffsSharedTexts::importLoadFailed;
            else
                moveBaumitStop(self->m_rows, self->m_orders, number, position, step, &*matcher);
            self->present();
        });
}

// Opens the row for correction, then puts the corrected row back, prices it if needed and looks
// for duplicates again. An index that is not in m_rows does nothing.
void BaumitOrderImportDialog::editSourceRow(int rowIndex)
{
    if (m_busy)
        return;
    const auto found = std::find_if(m_rows.cbegin(), m_rows.cend(), [rowIndex](const BaumitSourceRow& row) { return row.index == rowIndex; });
    if (found == m_rows.cend())
        return;
    // The task works with its own copy of the row, which later serves as the old side of the
    // comparison. The import and the account's ticket are also taken now, before the first wait.
    startOwnedTask(this, u"baumitSourceRowEdit"_s,
        [self = QPointer<BaumitOrderImportDialog>(this), import = importService(), row = *found,
            accountAlive = m_account.lifetimeTicket()]() -> QCoro::Task<void> {
            auto editing = showBaumitSourceRowEditDialog(self, row);
            const std::optional<BaumitSourceRow> corrected = co_await std::move(editing);
            // The account may end (a sign-out, a restart) while a wait runs: it is touched after
            // one only while it lives.
            if (!self || !accountAlive || !corrected || self->m_busy || !self->isVisible())
                co_return;
            // A new city, plant, group or day may need another price: read the tariffs again.
            const bool reprice = corrected->city != row.city || corrected->plant != row.plant
                || corrected->transportGroup.trimmed() != row.transportGroup.trimmed() || corrected->loadingDate != row.loadingDate;
            // Set only after the editor has closed. It disables the cards, so that the checked
            // list assigned at the end cannot overwrite something typed in the meantime.
            self->m_busy = true;
            self->m_error.reset();
            self->present();
            ProviderContainer& account = self->m_account;
            std::optional<BaumitDestinationMatcher> matcher;
            std::optional<QList<ImportedBaumitOrder>> checked;
            try {
                // Fresh tariffs are read only when a field that decides the price has changed.
                // Otherwise the matcher already loaded is used, and if there is none, the row is
                // replaced without one.
                if (reprice) {
                    account.invalidate(baumitMatcherProvider);
                    auto reading = readFuture(account, baumitMatcherProvider);
                    matcher = co_await std::move(reading);
                } else if (const AsyncValue<BaumitDestinationMatcher>& known = account.read(baumitMatcherProvider); known.hasValue()) {
                    matcher = known.value();
                }
                if (!self || !accountAlive || !self->isVisible())
                    co_return;
                // Nothing of the review changes before this point, so a failed tariff reading
                // leaves the row as it was. If the duplicate search below fails, the correction
                // stays and only the error is added.
                replaceBaumitSourceRow(self->m_rows, self->m_orders, *corrected, matcher ? &*matcher : nullptr);
                // The search runs after the replacement, because it has to see the corrected
                // values. It returns a list that takes the place of m_orders as a whole.
                auto looking = import->findDuplicates(self->m_orders);
                checked = co_await std::move(looking);
            } catch (const std::exception& error) {
                qDebug().noquote() << "Baumit source review failed: " + QString::fromUtf8(error.what());
            }
            if (!self || !accountAlive || !self->isVisible())
                co_return;
            self->m_busy = false;
            if (checked)
                self->m_orders = *checked;
            else
                self->m_error = kOrderImportUnavailable;
            // Replacing the row may have left orders without comments. Those already filled or
            // locked are passed over by awaitsComments.
            self->loadComments();
            self->present();
        });
}

// Closes the import before the work order is opened. The callback is copied first, because members
// should not be touched once accept() has ended the dialog.
void BaumitOrderImportDialog::openWorkOrder(const QString& id)
{
    if (m_busy)
        return;
    const auto opener = m_openWorkOrder;
    accept();
    if (opener)
        opener(id);
}

// Sets the texts, the visibility and the enabled state of the fixed controls from the current
// orders, the configuration and m_busy. It keeps no state of its own, so it can run at any redraw.
void BaumitOrderImportDialog::presentControls(const AppStrings& s)
{
    m_change->setText(s(kOrderImportChange));
    const bool pending = std::any_of(m_orders.cbegin(), m_orders.cend(), [](const ImportedBaumitOrder& o) { return o.isPendingSave(); });
    const bool locked = std::any_of(m_orders.cbegin(), m_orders.cend(), [](const ImportedBaumitOrder& o) { return o.isLocked(); });
    const AsyncValue<std::optional<BaumitImportConfig>>& config = m_account.read(baumitImportConfigProvider);
    readCarrierShipper();
    // The configuration is the authorisation: without it nothing is read or saved.
    const bool notAllowed = config.hasValue() && !config.value();
    m_save->setEnabled(!m_busy && pending && !notAllowed);
    m_paste->setEnabled(!m_busy && !notAllowed);
    // New input replaces all rows and orders through useRows, so both ways of reading are closed
    // once an order is locked. A screenshot also needs a chooser to pick the file with.
    m_read->setEnabled(!m_busy && !locked && !notAllowed);
    m_screenshot->setEnabled(!m_busy && !locked && bool(m_chooser) && !notAllowed);
    m_close->setEnabled(!m_busy);
    // With orders on the screen the paste button gives way to the button that changes the input;
    // without any, it is the other way round.
    const bool reviewing = !m_orders.isEmpty();
    m_paste->setVisible(!reviewing);
    m_change->setVisible(reviewing && !locked);
    m_summary->setVisible(reviewing);
    m_summary->setText(QString::number(m_orders.size()) + s(kOrderImportOrders) + QString::number(m_rows.size()) + s(kOrderImportStops));
    // After a save that left orders: how many are saved and how many wait.
    const auto savedCount = std::count_if(m_orders.cbegin(), m_orders.cend(), [](const ImportedBaumitOrder& o) { return o.isSaved(); });
    // An order that is neither saved nor pending is in neither count. Of five orders with three
    // saved and one pending, the line speaks of 3 saved and 1 not saved.
    const auto unsavedCount
        = std::count_if(m_orders.cbegin(), m_orders.cend(), [](const ImportedBaumitOrder& o) { return o.isPendingSave(); });
    const bool outcome = m_saveAttempted && !m_busy && unsavedCount > 0;
    m_outcome->setVisible(outcome || notAllowed);
    // The refusal comes before the result of a save, since both share this one label.
    if (notAllowed)
        m_outcome->setText(s(kOrderImportNotAllowed));
    else if (outcome)
        m_outcome->setText(QString::number(savedCount) + s(kOrderImportOutcomeSaved) + QString::number(unsavedCount)
            + s(kOrderImportOutcomeUnsaved));
}

} // namespace quorvane
