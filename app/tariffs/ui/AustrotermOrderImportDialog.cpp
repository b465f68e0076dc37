/*
 * Turns a pasted or photographed Austroterm table into order cards that can be corrected,
 * combined, priced and selected for saving. Source rows enter through useRows, which groups them
 * into m_orders; later edits change m_orders, call reprice and then ask for a redraw. m_matches
 * runs parallel to m_orders by index, so a change to the list of orders must be followed by
 * reprice before cards are built. Card handlers hold an index and check it when they run, while
 * tasks that wait for a dialog find their order again by its key.
 */
#include "tariffs/ui/AustrotermOrderImportDialog.h"

#include "core/runtime/AppErrors.h"
#include "core/runtime/AsyncValue.h"
#include "core/runtime/ProviderContainer.h"
#include "core/shell/AppStrings.h"
#include "core/shell/AppTheme.h"
#include "core/shell/CommonTexts.h"
#include "core/ui/DateSelection.h"
#include "core/ui/MaterialIcons.h"
#include "core/ui/TextLabels.h"
#include "core/ui/ThemeAccess.h"
#include "core/util/NumberText.h"
#include "core/auth/AuthProviders.h"
#include "domain/customers/CustomerDataProviders.h"
#include "core/auth/EncryptionProviders.h"
#include "core/runtime/BackgroundTask.h"
#include "partners/api/PlacesProviders.h"
#include "tariffs/data/AustrotermOrderImport.h"
#include "tariffs/data/TableScreenshotReaders.h"
#include "tariffs/ui/ImportedOrderFields.h"
#include "tariffs/ui/SourceRowEditDialogs.h"
#include "tariffs/ui/TariffScreenParts.h"
#include "tariffs/data/TariffProviders.h"
#include "tariffs/ui/TariffsSharedTexts.h"
#include "work_orders/api/TripsRepository.h"
#include "work_orders/api/TripsRepositoryProvider.h"
#include "core/ui/FontSizes.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QSize>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace quorvane {

namespace {
// In these pairs the English wording comes first and the Bulgarian second, so a reworded text
// needs both halves changed.
constexpr TextPair kAustrotermImportTitle{"Import Austroterm table", "Импорт на таблица Аустротерм"};
constexpr TextPair kAustrotermImportIntro{
    "Paste the original email table (tab-separated columns or HTML), or upload a PNG/JPG screenshot. Review addresses, "
    "volumes and pallet totals before saving.",
    "Поставете оригиналната таблица от имейла (колони с табулация или HTML) или качете PNG/JPG снимка. Проверете "
    "адресите, обема и общия брой палети преди запис."};
constexpr TextPair kAustrotermImportCombine{"Combine selected orders", "Обедини избраните поръчки"};
constexpr TextPair kAustrotermImportSofia{"Sofia", "София"};
constexpr TextPair kAustrotermImportAytos{"Aytos", "Айтос"};
// Serves the profile twice, for a table that could not be read and for a missing picture, so the
// wording has to fit both.
constexpr TextPair kAustrotermImportUnreadable{
    "The table could not be read. Paste the original columns or upload a clear screenshot.",
    "Таблицата не може да бъде прочетена. Поставете оригиналните колони или качете ясна снимка."};
// Shown for whatever ArgumentError combineImportedOrders throws, without telling the causes apart,
// so it has to name all the conditions.
constexpr TextPair kAustrotermImportCannotCombine{"Select at least two unsaved orders with the same loading date and factory.",
    "Изберете поне две незаписани поръчки с еднаква дата и завод за товарене."};
constexpr TextPair kAustrotermImportUndo{"Undo combination", "Раздели обединените поръчки"};
constexpr TextPair kAustrotermImportPallets{"Pallets", "Палети"};
constexpr TextPair kAustrotermImportDelivery{"Delivery window and instructions", "Период за доставка и указания"};
constexpr TextPair kAustrotermImportSaved{"Saved", "Записана"};
constexpr TextPair kAustrotermImportUncertain{"The save outcome is uncertain. Retry with these same reviewed values.",
    "Резултатът от записа е неясен. Опитайте отново със същите проверени данни."};
constexpr TextPair kAustrotermImportUnresolved{"Some stops need a date or address review in the work order.",
    "Някои спирки изискват дата или проверка на адреса в заявката."};
constexpr TextPair kAustrotermImportLoadingDate{"Loading date", "Дата на товарене"};
constexpr TextPair kAustrotermImportForwarding{"Forwarding — Austroterm is the supplier", "Спедиция — Аустротерм е възложител"};
constexpr TextPair kAustrotermImportOwnTransport{
    "TORLEK transport — Austroterm is the customer", "Транспорт на TORLEK — Аустротерм е клиент"};
constexpr TextPair kAustrotermImportRevenue{"Net revenue (EUR)", "Приход без ДДС (EUR)"};
constexpr TextPair kAustrotermImportDeliveryDate{"Delivery date", "Дата на разтоварване"};


TariffOrderImportProfile austrotermImportProfile()
{
    // The dialog's own widgets spell these prefixes out again, as in austrotermImportFactory and
    // austrotermOrderSummary_, so a prefix changed here has to be changed there too.
    return {.objectName = u"austrotermOrderImportDialog"_s,
        .importPrefix = u"austrotermImport"_s,
        .closeName = u"Close"_s,
        .orderPrefix = u"austrotermOrder"_s,
        .size = QSize(1000, 700),
        .title = kAustrotermImportTitle,
        .intro = kAustrotermImportIntro,
        .close = commonTexts::close,
        .unreadable = kAustrotermImportUnreadable,
        .noPicture = kAustrotermImportUnreadable,
        .duplicatesFailed = kAustrotermFailure,
        .commentsFailed = kAustrotermFailure,
        .unavailable = kAustrotermFailure,
        .preparationLog = u"Austroterm preparation failed: "_s,
        .commentsLog = u"Austroterm comments failed: "_s,
        .saveLog = u"Austroterm batch failed: "_s,
        .anotherSignIn = TariffOrderImportProfile::AnotherSignIn::emptiesAndLocks,
        .accountChanged = kAccountChangedText};
}

} // namespace

QList<AustrotermSourceRow> AustrotermOrderImportKind::readPasted(const QString& text) { return readPastedAustrotermTable(text); }

QCoro::Task<QList<AustrotermSourceRow>> AustrotermOrderImportKind::readScreenshot(GeminiOcrClient& model, QByteArray image)
{
    return readAustrotermScreenshot(model, std::move(image));
}

const AsyncValue<std::optional<AustrotermImportConfig>>& AustrotermOrderImportKind::config(ProviderContainer& account)
{
    return account.read(austrotermConfigProvider);
}

std::shared_ptr<AustrotermOrderImport> AustrotermOrderImportKind::makeImport(ProviderContainer& account)
{
    // The backend client, encryption, trips repository and address validator are all read from the
    // one account container, so the import works within that account.
    return std::make_shared<AustrotermOrderImport>(account.read(backendClientProvider), account.read(fieldEncryptionProvider),
        account.read(tripsRepositoryProvider), account.read(stopAddressValidatorProvider));
}

bool AustrotermOrderImportKind::awaitsComments(const ImportedAustrotermOrder& order)
{
    // commentsLoaded is the switch for reading again: setFactory and setOrderFactory clear it
    // before they call loadComments, which makes an editable order qualify once more. Orders that
    // can no longer be edited keep the comments they have.
    return order.isEditable() && !order.commentsLoaded;
}

void AustrotermOrderImportKind::fillComments(QList<ImportedAustrotermOrder>& orders, const std::optional<QString>& comment,
    const AustrotermImportConfig& config)
{
    fillAustrotermComments(orders, comment, config);
}

AustrotermOrderImportDialog::AustrotermOrderImportDialog(
    ProviderContainer& account, QDate today, AttachmentChooser chooser, QWidget* parent)
    : TariffOrderImportFlow(account, std::move(chooser), austrotermImportProfile(), parent), m_loadingDate(today)
{
    // Has to run before the connects, since m_combine and m_factoryBox exist only once
    // addInputControls has made them. It is called here and not left to the base constructor,
    // where a virtual call would not yet reach this class.
    layOut();
    connect(m_combine, &QPushButton::clicked, this, &AustrotermOrderImportDialog::combineSelected);
    // activated fires for a user's choice only, so the clear and setCurrentIndex in
    // presentControls do not come back here and overwrite the orders. The indexes follow the list
    // filled there: 0 is no factory, 1 Sofia, 2 Aytos.
    connect(m_factoryBox, &QComboBox::activated, this, [this](int index) {
        setFactory(index == 1 ? std::optional(AustrotermOrigin::sofia)
                : index == 2  ? std::optional(AustrotermOrigin::aytos)
                              : std::nullopt);
    });
    present();
}

void AustrotermOrderImportDialog::addInputControls(QHBoxLayout* buttons)
{
    // The controls are made without texts or entries; presentControls fills them in, which lets
    // each presentation use the current strings and state.
    m_factoryBox = new QComboBox(this);
    m_factoryBox->setObjectName(u"austrotermImportFactory"_s);
    m_factoryBox->setMinimumWidth(260);
    buttons->addWidget(m_factoryBox);
    m_date = plainTextLabel(QString(), u"austrotermImportDate"_s, this);
    buttons->addWidget(m_date);
    m_combine = new QPushButton(this);
    m_combine->setObjectName(u"austrotermImportCombine"_s);
    buttons->addWidget(m_combine);
}

void AustrotermOrderImportDialog::forgetOrders()
{
    // Orders and matches are emptied together because they are paired by index. The catalogue and
    // the carrier shipper go as well, so nothing read for the old orders is carried over.
    m_orders.clear();
    m_matches.clear();
    m_carrierShipper.reset();
    m_catalogue.clear();
}

AustrotermOrderImportDialog::~AustrotermOrderImportDialog() = default;

void AustrotermOrderImportDialog::useRows(QList<AustrotermSourceRow> rows)
{
    m_orders = groupSourceRowsIntoOrders(rows);
    // Each new order starts from the dialog-wide factory, which may still be unset, and from the
    // dialog's loading date. The stops' delivery dates are filled from that same date, so it is
    // set on the order first.
    for (ImportedAustrotermOrder& order : m_orders) {
        order.factory = m_factory;
        order.loadingDate = m_loadingDate;
        fillStopDeliveryDates(order, m_loadingDate);
    }
    // Pricing and comments come after the loop because both work with the factory assigned there.
    // reprice also gives the new orders their entries in m_matches.
    reprice();
    loadComments();
    checkDuplicates();
}

void AustrotermOrderImportDialog::setFactory(std::optional<AustrotermOrigin> factory)
{
    m_factory = factory;
    // The dialog-wide choice replaces a factory set on a single card, also with none when the
    // first entry is picked. Orders that are not editable keep theirs.
    for (ImportedAustrotermOrder& order : m_orders)
        if (order.isEditable()) {
            order.factory = factory;
            order.commentsLoaded = false;
        }
    reprice();
    loadComments();
    present();
}

void AustrotermOrderImportDialog::combineSelected()
{
    QList<ImportedAustrotermOrder> chosen;
    // Remembers the place of the first chosen order. Nothing chosen stands before it, so removing
    // the chosen ones does not shift it: with 1 and 3 chosen out of 0 to 4, at is 1, the list
    // shrinks to 0, 2, 4 and the combined order lands between 0 and 2.
    qsizetype at = -1;
    for (qsizetype i = 0; i < m_orders.size(); ++i)
        if (m_orders.at(i).selected && m_orders.at(i).isEditable()) {
            if (at < 0)
                at = i;
            chosen.append(m_orders.at(i));
        }
    try {
        // Combining comes before the removal, so an ArgumentError leaves m_orders as it was. With
        // nothing chosen at is still -1, so the insert below relies on combineImportedOrders
        // refusing an empty list.
        ImportedAustrotermOrder combined = combineImportedOrders(chosen);
        m_orders.removeIf([](const ImportedAustrotermOrder& o) { return o.selected && o.isEditable(); });
        m_orders.insert(at, combined);
        m_error.reset();
    } catch (const ArgumentError&) {
        m_error = kAustrotermImportCannotCombine;
    }
    reprice();
    present();
}

void AustrotermOrderImportDialog::splitOrder(int index)
{
    if (index < 0 || index >= m_orders.size() || m_orders.at(index).combinedFrom.isEmpty() || !m_orders.at(index).isEditable())
        return;
    // Copied first, because removeAt destroys the order that holds the parts. They then go back in
    // sequence at the same place: two parts of order 2 become orders 2 and 3, and the later orders
    // move down by one.
    const QList<ImportedAustrotermOrder> parts = m_orders.at(index).combinedFrom;
    m_orders.removeAt(index);
    for (qsizetype i = 0; i < parts.size(); ++i)
        m_orders.insert(index + i, parts.at(i));
    reprice();
    // Handlers of card widgets ask for redrawSoon, while the controls above the cards call present
    // directly.
    redrawSoon();
}

void AustrotermOrderImportDialog::saveEnded(bool saved)
{
    // A batch can end as saved and still leave a selected order without a savedId; that is when
    // this message is set. After a failed batch m_error is left as it stands.
    if (saved && std::any_of(m_orders.cbegin(), m_orders.cend(), [](const ImportedAustrotermOrder& o) { return o.selected && !o.savedId; }))
        m_error = tariffsSharedTexts::austrotermImportComplete;
    present();
}

void AustrotermOrderImportDialog::reprice()
{
    const AsyncValue<QList<AustrotermDestination>>& catalogue = m_account.read(austrotermCatalogueProvider);
    // While the catalogue has no value an empty list takes its place, so orders are matched
    // against nothing and not against an earlier catalogue. The same list later fills the override
    // box in addCardTariff.
    m_catalogue = catalogue.hasValue() ? catalogue.value() : QList<AustrotermDestination>{};
    const AustrotermTariffIndex destinations = buildAustrotermTariffIndex(m_catalogue);
    m_matches.clear();
    // One match is appended per order, in list order, which is what lets addCardTariff read
    // m_matches at the card's index.
    for (ImportedAustrotermOrder& order : m_orders)
        m_matches.append(refreshOrderTariff(destinations, order));
}

QWidget* AustrotermOrderImportDialog::makeCard(int index)
{
    const ImportedAustrotermOrder& order = m_orders.at(index);
    const bool enabled = !m_busy && !m_locked;
    // Three separate permissions: the card as a whole needs an idle, unlocked dialog, its fields
    // also need an editable order, and the last flag asks only that the order has no savedId. The
    // callback refreshes the Save button without rebuilding the cards.
    const ImportedOrderCard card = startCard(index, enabled, enabled && order.isEditable(), enabled && !order.savedId,
        orderNumbersOf(order).join(u'/'), [this] { refreshActions(); });
    addCardState(card);
    addCardLoading(card);
    addCardCarrier(card);
    addCardAmounts(card);
    addCardTariff(card);
    for (qsizetype r = 0; r < order.rows.size(); ++r)
        card.layout->addWidget(makeRowBlock(index, r, card.editable, card.frame));
    return card.frame;
}

void AustrotermOrderImportDialog::addCardState(const ImportedOrderCard& card)
{
    const AppStrings& s = AppStrings::of(this);
    const int index = card.index;
    const QString& id = card.id;
    const ImportedAustrotermOrder& order = m_orders.at(index);
    const bool enabled = card.enabled;
    const auto groups = addressGroupsOf(order);
    // An order without address groups gets an empty city, since first() on an empty list is not
    // allowed.
    const QString firstCity = groups.isEmpty() ? QString() : groups.first().second.first().city;
    // A volume of 12.5 in two address groups, the first in Sofia, reads as 12.500 m³ · 2 · Sofia.
    // The lines after it are added only when they apply.
    QStringList summary{QString::number(totalVolumeOf(order), 'f', 3) + u" m³ · "_s + QString::number(groups.size())
        + u" · "_s + firstCity};
    if (order.revenueCents)
        summary.append(QString::number(double(*order.revenueCents) / 100.0, 'f', 2) + u" EUR"_s);
    if (order.savedId)
        summary.append(s(kAustrotermImportSaved) + u": "_s + order.savedNumber.value_or(QString()));
    if (order.carrierHistoryFailed)
        summary.append(s(commonTexts::importedCarrierHistoryFailed));
    if (order.reviewIssue)
        summary.append(s(tariffsSharedTexts::austrotermImportComplete));
    if (order.unresolvedRows > 0)
        summary.append(s(kAustrotermImportUnresolved));
    auto* subtitle = plainTextLabel(summary.join(u'\n'), u"austrotermOrderSummary_"_s + id, card.frame);
    subtitle->setWordWrap(true);
    card.layout->addWidget(subtitle);

    if (order.savedId) {
        // The work order id and the opener are copied because accept closes the dialog before the
        // opener runs; neither then depends on the dialog's members.
        addOpenButton(card, enabled && bool(m_openWorkOrder), [this, workOrder = *order.savedId] {
            const auto opener = m_openWorkOrder;
            accept();
            if (opener)
                opener(workOrder, false);
        });
    }
    if (order.saveUncertain && !order.savedId)
        card.layout->addWidget(plainTextLabel(s(kAustrotermImportUncertain), card.frame));
    if (!order.duplicates.isEmpty()) {
        auto* exists = plainTextLabel(s(kImportedOrderExists), u"austrotermOrderDuplicates_"_s + id, card.frame);
        exists->setWordWrap(true);
        card.layout->addWidget(exists);
        // Unlike the saved order's button, this passes true and does not call accept, so the
        // dialog stays open with its orders while a duplicate is looked at.
        addDuplicateLinks(card, enabled && bool(m_openWorkOrder), false, [this](const QString& workOrder) {
            if (m_openWorkOrder)
                m_openWorkOrder(workOrder, true);
        });
        addAllowDuplicate(card);
    }
}

void AustrotermOrderImportDialog::addCardLoading(const ImportedOrderCard& card)
{
    const AppStrings& s = AppStrings::of(this);
    const int index = card.index;
    const QString& id = card.id;
    const bool editable = card.editable;
    const ImportedAustrotermOrder& order = m_orders.at(index);
    // Factory, loading date and the undoing of a combination.
    auto* when = new QHBoxLayout;
    when->setSpacing(16);
    auto* factory = new QComboBox(card.frame);
    factory->setObjectName(u"austrotermOrderFactory_"_s + id);
    factory->setFixedWidth(260);
    factory->setPlaceholderText(s(tariffsSharedTexts::loadingFactory));
    factory->addItems({s(kAustrotermImportSofia), s(kAustrotermImportAytos)});
    // This box has no entry for an unset factory, so Sofia is 0 and Aytos 1, one lower than in the
    // dialog-wide box. Index -1 shows the placeholder text.
    factory->setCurrentIndex(!order.factory ? -1 : *order.factory == AustrotermOrigin::sofia ? 0 : 1);
    factory->setEnabled(editable);
    connect(factory, &QComboBox::activated, this, [this, index](int chosen) {
        setOrderFactory(index, chosen == 0 ? AustrotermOrigin::sofia : AustrotermOrigin::aytos);
    });
    when->addWidget(factory);
    auto* loading = new QPushButton(order.loadingDate ? order.loadingDate->toString(u"dd.MM.yyyy"_s) : s(kAustrotermImportLoadingDate), card.frame);
    loading->setObjectName(u"austrotermOrderLoadingDate_"_s + id);
    loading->setEnabled(editable);
    connect(loading, &QPushButton::clicked, this, [this, index] { pickLoadingDate(index); });
    when->addWidget(loading);
    if (!order.combinedFrom.isEmpty()) {
        auto* undo = new QPushButton(s(kAustrotermImportUndo), card.frame);
        undo->setObjectName(u"austrotermOrderUndo_"_s + id);
        undo->setEnabled(editable);
        connect(undo, &QPushButton::clicked, this, [this, index] { splitOrder(index); });
        when->addWidget(undo);
    }
    when->addStretch();
    card.layout->addLayout(when);
}

void AustrotermOrderImportDialog::addCardCarrier(const ImportedOrderCard& card)
{
    const AppStrings& s = AppStrings::of(this);
    const int index = card.index;
    const QString& id = card.id;
    const bool editable = card.editable;
    const ImportedAustrotermOrder& order = m_orders.at(index);
    auto* forwarding = new QCheckBox(s(order.forwarding ? kAustrotermImportForwarding : kAustrotermImportOwnTransport), card.frame);
    forwarding->setObjectName(u"austrotermOrderForwarding_"_s + id);
    forwarding->setChecked(order.forwarding);
    forwarding->setEnabled(editable);
    // Connected after setChecked, so building the card does not trigger it. The index is checked
    // again because the list may have changed since the card was built, and the redraw renews the
    // label, which names the current mode.
    connect(forwarding, &QCheckBox::toggled, this, [this, index](bool on) {
        if (index >= m_orders.size() || !m_orders.at(index).isEditable())
            return;
        setAustrotermForwarding(m_orders[index], on);
        redrawSoon();
    });
    card.layout->addWidget(forwarding);

    // Only a forwarded order has a carrier field. The first function picks out a carrier text that
    // is filled in but not tied to a carrier id.
    if (order.forwarding)
        addCarrierField(card, [](const ImportedAustrotermOrder& o) { return !o.carrierText.isEmpty() && !o.carrierId; },
            [](ImportedAustrotermOrder& o, const QString& text) {
                // Text that departs from the chosen carrier's name drops the id, otherwise the
                // order would keep pointing at a carrier the field no longer names.
                if (text != o.carrierName)
                    o.carrierId.reset();
            });
}

void AustrotermOrderImportDialog::addCardAmounts(const ImportedOrderCard& card)
{
    const AppStrings& s = AppStrings::of(this);
    const int index = card.index;
    const QString& id = card.id;
    const bool editable = card.editable;
    const ImportedAustrotermOrder& order = m_orders.at(index);
    card.layout->addWidget(importedOrderVehicleFields(m_account, u"austrotermOrder%1_"_s.arg(index), m_orders, index, order.forwarding, 0, editable, card.frame));

    auto* amounts = new QHBoxLayout;
    amounts->setSpacing(12);
    // Builds a labelled field and returns it, so that each caller can connect its own handler. It
    // captures by reference and must not outlive this method.
    const auto amountField = [&](const QString& name, const TextPair& label, const QString& text) {
        auto* column = new QVBoxLayout;
        column->addWidget(plainTextLabel(s(label), card.frame));
        auto* field = new QLineEdit(text, card.frame);
        field->setObjectName(name + id);
        field->setAccessibleName(s(label));
        field->setFixedWidth(240);
        field->setEnabled(editable);
        field->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
        column->addWidget(field);
        amounts->addLayout(column);
        return field;
    };
    QLineEdit* revenue = amountField(u"austrotermOrderRevenue_"_s, kAustrotermImportRevenue, order.revenueText);
    // textEdited fires for typing only, so filling the field from the order does not mark the
    // price as manual. The text is kept as typed beside the parsed cents, and no redraw follows,
    // so the field is not replaced while someone types.
    connect(revenue, &QLineEdit::textEdited, this, [this, index](const QString& text) {
        if (index >= m_orders.size())
            return;
        ImportedAustrotermOrder& edited = m_orders[index];
        edited.manualPrice = true;
        edited.revenueText = text;
        edited.revenueCents = austrotermAmountCents(text);
    });
    if (order.forwarding) {
        QLineEdit* cost = amountField(u"austrotermOrderCarrierPrice_"_s, kImportedCarrierPrice, order.carrierPriceText);
        connect(cost, &QLineEdit::textEdited, this, [this, index](const QString& text) {
            if (index >= m_orders.size())
                return;
            m_orders[index].carrierPriceText = text;
            m_orders[index].carrierPriceCents = austrotermAmountCents(text);
        });
    }
    amounts->addStretch();
    card.layout->addLayout(amounts);
}

void AustrotermOrderImportDialog::addCardTariff(const ImportedOrderCard& card)
{
    const AppStrings& s = AppStrings::of(this);
    const int index = card.index;
    const QString& id = card.id;
    const bool editable = card.editable;
    const ImportedAustrotermOrder& order = m_orders.at(index);
    card.layout->addWidget(plainTextLabel(s(tariffsSharedTexts::austrotermImportOverride), card.frame));
    auto* override = new QComboBox(card.frame);
    override->setObjectName(u"austrotermOrderOverride_"_s + id);
    override->setMinimumWidth(260);
    // The empty string stored with this entry is what the handler below turns back into no
    // override.
    override->addItem(s(tariffsSharedTexts::automatic), QString());
    // Only destinations of the order's own factory are offered. Without a factory the automatic
    // entry stands alone.
    for (const AustrotermDestination& destination : m_catalogue)
        if (order.factory && destination.origin == *order.factory)
            override->addItem(destination.name, destination.name);
    // findData returns -1 for a name that is not in the list, so the box is then blank, just as it
    // is without an override.
    override->setCurrentIndex(order.tariffOverride ? override->findData(*order.tariffOverride) : -1);
    override->setEnabled(editable);
    connect(override, &QComboBox::activated, this, [this, index, override](int chosen) {
        if (index >= m_orders.size() || !m_orders.at(index).isEditable())
            return;
        const QString name = override->itemData(chosen).toString();
        m_orders[index].tariffOverride = name.isEmpty() ? std::nullopt : std::optional(name);
        reprice();
        redrawSoon();
    });
    card.layout->addWidget(override, 0, Qt::AlignLeft);

    // An index beyond m_matches gives an empty match, which leads to the no-tariff text and a
    // disabled apply button.
    const AustrotermTariffMatch match = index < m_matches.size() ? m_matches.at(index) : AustrotermTariffMatch{};
    QString tariff = s(tariffsSharedTexts::austrotermImportNoTariff);
    // Both values are needed, because the column picks the price label. A match of 32000 cents
    // ends in 320.00 EUR.
    if (match.priceCents && match.column)
        tariff = match.destinationName.value_or(QString()) + u" · "_s + s(kAustrotermPriceLabels[*match.column]) + u" · "_s
            + QString::number(double(*match.priceCents) / 100.0, 'f', 2) + u" EUR"_s;
    auto* tariffRow = new QHBoxLayout;
    auto* tariffLine = plainTextLabel(tariff, u"austrotermOrderTariff_"_s + id, card.frame);
    tariffLine->setWordWrap(true);
    tariffRow->addWidget(tariffLine, 1);
    auto* apply = new QPushButton(s(tariffsSharedTexts::applyTariff), card.frame);
    apply->setObjectName(u"austrotermOrderApplyTariff_"_s + id);
    apply->setFlat(true);
    apply->setEnabled(editable && match.priceCents.has_value());
    connect(apply, &QPushButton::clicked, this, [this, index] {
        if (index >= m_orders.size() || !m_orders.at(index).isEditable())
            return;
        // The manual mark is dropped before reprice, so refreshOrderTariff no longer sees the
        // order as priced by hand.
        m_orders[index].manualPrice = false;
        reprice();
        redrawSoon();
    });
    tariffRow->addWidget(apply);
    card.layout->addLayout(tariffRow);
    // The factory's last loading comment, then the company's default terms, as plain text.
    const std::pair<const std::optional<QString>*, QString> comments[]{
        {&order.loadingComment, u"austrotermOrderLoadingComment_"_s + id},
        {&order.defaultComment, u"austrotermOrderDefaultComment_"_s + id}};
    // Unset and empty comments get no label, so a card shows none, one or both of them.
    for (const auto& [comment, name] : comments)
        if (*comment && !(*comment)->isEmpty()) {
            auto* text = plainTextLabel(**comment, name, card.frame);
            text->setWordWrap(true);
            card.layout->addWidget(text);
        }
}

QWidget* AustrotermOrderImportDialog::makeRowBlock(int index, qsizetype position, bool editable, QWidget* card)
{
    const AppStrings& s = AppStrings::of(this);
    const AppTheme& theme = themeOf(this);
    const AustrotermSourceRow& row = m_orders.at(index).rows.at(position);
    const qsizetype count = m_orders.at(index).rows.size();
    // Order index and row position together, as in 3_0 for the first row of order 3, keep the
    // object names of the rows apart.
    const QString id = u"%1_%2"_s.arg(index).arg(position);
    auto* block = new QWidget(card);
    block->setObjectName(u"austrotermRowBlock_"_s + id);
    auto* layout = new QVBoxLayout(block);
    layout->setContentsMargins(0, 8, 0, 0);
    layout->addWidget(plainTextLabel(normalizeOrderNumber(row.orderNumber) + u" · "_s + row.city + u" · "_s + row.company,
        u"austrotermRowTitle_"_s + id, block));
    if (!row.street.isEmpty())
        layout->addWidget(plainTextLabel(row.street, block));
    // A dash stands for a missing value, while a value of zero is still printed as a number.
    layout->addWidget(plainTextLabel((row.volume ? shortestNumberText(*row.volume) : u"—"_s) + u" m³ · "_s
            + (row.pallets ? shortestNumberText(*row.pallets) : u"—"_s) + u" "_s + s(kAustrotermImportPallets),
        u"austrotermRowAmounts_"_s + id, block));
    if (!row.deliveryText.trimmed().isEmpty()) {
        auto* delivery = plainTextLabel(s(kAustrotermImportDelivery) + u": "_s + row.deliveryText, block);
        delivery->setWordWrap(true);
        QFont small = delivery->font();
        small = scaledBy(small, 0.9);
        delivery->setFont(small);
        layout->addWidget(delivery);
    }
    // An invalid row stays in the order and is only marked; its edit button below is the way to
    // correct it.
    if (!isAustrotermSourceRowValid(row)) {
        auto* invalid = plainTextLabel(s(tariffsSharedTexts::austrotermImportInvalidRow), u"austrotermRowInvalid_"_s + id, block);
        invalid->setWordWrap(true);
        invalid->setStyleSheet(u"color: %1;"_s.arg(theme.scheme.error.name()));
        layout->addWidget(invalid);
    }
    auto* controls = new QHBoxLayout;
    controls->setSpacing(8);
    const QColor iconColour = theme.scheme.primary;
    auto* edit = new QPushButton(materialIconOf(materialIcon::edit, iconColour, 18), s(tariffsSharedTexts::editSourceRow), block);
    edit->setObjectName(u"austrotermRowEdit_"_s + id);
    edit->setFlat(true);
    edit->setEnabled(editable);
    connect(edit, &QPushButton::clicked, this, [this, index, position] { editRow(index, position); });
    controls->addWidget(edit);
    auto* delivery = new QPushButton(row.deliveryDate ? row.deliveryDate->toString(u"dd.MM.yyyy"_s) : s(kAustrotermImportDeliveryDate), block);
    delivery->setObjectName(u"austrotermRowDeliveryDate_"_s + id);
    delivery->setEnabled(editable);
    connect(delivery, &QPushButton::clicked, this, [this, index, position] { pickDeliveryDate(index, position); });
    controls->addWidget(delivery);
    // The outer function captures by reference because it is used only in this method. The click
    // handler outlives it and therefore copies index, position and step.
    const auto mover = [&](const QString& name, char16_t glyph, const TextPair& tip, int step, bool possible) {
        connect(addStopButton(controls, name + id, glyph, tip, editable && possible, block), &QToolButton::clicked, this,
            [this, index, position, step] { moveRow(index, position, step); });
    };
    // Of three rows, the first can only move down and the last only up; a single row can do
    // neither.
    mover(u"austrotermRowUp_"_s, materialIcon::arrowUpward, kImportedStopUp, -1, position > 0);
    mover(u"austrotermRowDown_"_s, materialIcon::arrowDownward, kImportedStopDown, 1, position + 1 < count);
    controls->addStretch();
    layout->addLayout(controls);
    return block;
}

void AustrotermOrderImportDialog::setOrderFactory(int index, AustrotermOrigin factory)
{
    if (index >= m_orders.size() || !m_orders.at(index).isEditable() || m_busy || m_locked)
        return;
    ImportedAustrotermOrder& order = m_orders[index];
    order.factory = factory;
    // Overrides are names taken from one factory's destinations, so the old one is dropped with
    // the factory. Clearing commentsLoaded has to come before loadComments, which would otherwise
    // pass the order over.
    order.tariffOverride.reset();
    order.commentsLoaded = false;
    reprice();
    loadComments();
    redrawSoon();
}

void AustrotermOrderImportDialog::pickLoadingDate(int index)
{
    if (index >= m_orders.size() || !m_orders.at(index).isEditable())
        return;
    const std::optional<QDate> initial = m_orders.at(index).loadingDate ? m_orders.at(index).loadingDate : std::optional(m_loadingDate);
    // The order is remembered by key, not by index, because the list may be regrouped while the
    // date dialog is open.
    const QString key = m_orders.at(index).key;
    startOwnedTask(this, u"austrotermOrderLoadingDate"_s,
        [self = QPointer<AustrotermOrderImportDialog>(this), initial, key,
            title = AppStrings::of(this)(kAustrotermImportLoadingDate)]() -> QCoro::Task<void> {
            auto picking = showSingleDateDialog(self, initial, title, self->m_account.clock(), firstTariffDay(), lastTariffDay());
            const std::optional<QDate> day = co_await std::move(picking);
            // The dialog may be gone after the wait, so self is tested before m_locked is read
            // through it. No chosen day means the picker was left without a choice.
            if (!self || !day || self->m_locked)
                co_return;
            // Editability is tested again, since it may have changed during the wait. An order
            // that has left the list is simply not found.
            for (ImportedAustrotermOrder& order : self->m_orders)
                if (order.key == key && order.isEditable()) {
                    order.loadingDate = *day;
                    fillStopDeliveryDates(order, *day);
                }
            self->reprice();
            self->redrawSoon();
        });
}

void AustrotermOrderImportDialog::pickDeliveryDate(int index, qsizetype position)
{
    if (index >= m_orders.size() || !m_orders.at(index).isEditable() || position >= m_orders.at(index).rows.size())
        return;
    const ImportedAustrotermOrder& order = m_orders.at(index);
    const AustrotermSourceRow& row = order.rows.at(position);
    // The picker opens on the row's own date, else the order's loading date, else the dialog's. A
    // row without a date in an order loading on 4 May opens on 4 May.
    const std::optional<QDate> initial = row.deliveryDate ? row.deliveryDate
        : order.loadingDate                               ? order.loadingDate
                                                          : std::optional(m_loadingDate);
    startOwnedTask(this, u"austrotermRowDeliveryDate"_s,
        [self = QPointer<AustrotermOrderImportDialog>(this), initial, key = order.key, rowIndex = row.index,
            title = AppStrings::of(this)(kAustrotermImportDeliveryDate)]() -> QCoro::Task<void> {
            auto picking = showSingleDateDialog(self, initial, title, self->m_account.clock(), firstTariffDay(), lastTariffDay());
            const std::optional<QDate> day = co_await std::move(picking);
            if (!self || !day || self->m_locked)
                co_return;
            // The row is found by its stored index and not by its position, which moveRow can
            // change.
            for (ImportedAustrotermOrder& order : self->m_orders)
                if (order.key == key && order.isEditable())
                    for (AustrotermSourceRow& row : order.rows)
                        if (row.index == rowIndex)
                            row.deliveryDate = *day;
            self->reprice();
            self->redrawSoon();
        });
}

void AustrotermOrderImportDialog::editRow(int index, qsizetype position)
{
    if (index >= m_orders.size() || !m_orders.at(index).isEditable() || position >= m_orders.at(index).rows.size())
        return;
    // The editor works on a copy of the row, so cancelling leaves the order untouched. A corrected
    // row is handed to replaceAustrotermRow for the order with the remembered key.
    startOwnedTask(this, u"austrotermSourceRowEdit"_s,
        [self = QPointer<AustrotermOrderImportDialog>(this), key = m_orders.at(index).key,
            row = m_orders.at(index).rows.at(position)]() -> QCoro::Task<void> {
            auto editing = editAustrotermSourceRow(self, row);
            const std::optional<AustrotermSourceRow> corrected = co_await std::move(editing);
            if (!self || !corrected || self->m_locked)
                co_return;
            for (ImportedAustrotermOrder& order : self->m_orders)
                if (order.key == key)
                    replaceAustrotermRow(order, *corrected);
            self->reprice();
            self->redrawSoon();
        });
}

void AustrotermOrderImportDialog::moveRow(int index, qsizetype position, int step)
{
    // moveAustrotermRow stands last because it changes the order; the earlier tests stop it from
    // running on a bad index or while the dialog is busy or locked. When it reports no move, there
    // is nothing to reprice or redraw.
    if (index >= m_orders.size() || m_busy || m_locked || !moveAustrotermRow(m_orders[index], position, step))
        return;
    reprice();
    redrawSoon();
}

void AustrotermOrderImportDialog::refreshActions()
{
    // One selected order without a savedId is enough to allow saving. Orders already saved do not
    // count, even if still selected.
    m_save->setEnabled(!m_busy && !m_locked && std::any_of(m_orders.cbegin(), m_orders.cend(), [](const ImportedAustrotermOrder& o) {
        return o.selected && !o.savedId;
    }));
}

void AustrotermOrderImportDialog::presentControls(const AppStrings& s)
{
    m_combine->setText(s(kAustrotermImportCombine));
    m_save->setVisible(!m_orders.isEmpty());
    refreshActions();
    readCarrierShipper();
    // Closing depends on m_busy alone, so a locked dialog can still be closed.
    m_close->setEnabled(!m_busy);
    m_read->setEnabled(!m_busy && !m_locked);
    // Without an attachment chooser there is no way to supply a picture, so the button stays off.
    m_screenshot->setEnabled(!m_busy && !m_locked && bool(m_chooser));
    // Unlike the buttons, the paste field stays usable while the dialog is busy.
    m_paste->setEnabled(!m_locked);
    m_date->setText(m_loadingDate.toString(u"dd.MM.yyyy"_s));
    // Refilled at each presentation so that the entries follow the current language. Clearing
    // loses the selection, which is why it is set again from m_factory.
    m_factoryBox->clear();
    m_factoryBox->addItems({s(tariffsSharedTexts::loadingFactory), s(kAustrotermImportSofia), s(kAustrotermImportAytos)});
    m_factoryBox->setCurrentIndex(!m_factory ? 0 : *m_factory == AustrotermOrigin::sofia ? 1 : 2);
    // The factory box, the date and the combine button act on orders, so they stay hidden until
    // there are some.
    const bool reviewing = !m_orders.isEmpty();
    m_factoryBox->setVisible(reviewing);
    m_date->setVisible(reviewing);
    m_combine->setVisible(reviewing);
}

} // namespace quorvane
