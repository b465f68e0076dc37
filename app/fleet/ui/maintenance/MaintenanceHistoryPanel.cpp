/*
 * Shows one truck's maintenance records and invoice lines as a list with category chips, paging,
 * and edit and delete for records. Provider callbacks and finished tasks lead to refresh(), which
 * discards the body and builds it again from the first page held by the provider plus m_extra, the
 * entries loaded after it. Category and truck id form the key of that first page, so a new
 * category needs restartPaging() and then watchPage(). Coroutines check after each wait that panel
 * and account still live, and m_generation tells a waiting task that the list was restarted
 * meanwhile.
 */
#include "fleet/ui/maintenance/MaintenanceHistoryPanel.h"

#include "core/shell/CommonTexts.h"
#include "core/shell/CountText.h"
#include "core/runtime/BackgroundTask.h"
#include "core/runtime/FailureText.h"
#include "core/runtime/FutureProvider.h"
#include "core/runtime/ProviderContainer.h"
#include "core/shell/AppStrings.h"
#include "core/ui/Dividers.h"
#include "core/ui/MaterialIcons.h"
#include "core/ui/MessageHost.h"
#include "core/ui/TextLabels.h"
#include "core/ui/ThemeAccess.h"
#include "domain/fleet/FleetDataProviders.h"
#include "domain/fleet/MaintenanceRepository.h"
#include "finance/api/FinanceProviders.h"
#include "domain/catalogue/InvoiceCategoryNames.h"
#include "finance/api/InvoiceRepository.h"
#include "fleet/logic/FleetSharedTexts.h"
#include "fleet/maintenance/FullServiceReminders.h"
#include "fleet/maintenance/MaintenanceHistoryView.h"
#include "fleet/maintenance/VehicleHistoryFeed.h"
#include "fleet/ui/FleetSectionTabBar.h"
#include "fleet/ui/maintenance/MaintenanceActions.h"
#include "core/ui/FontSizes.h"
#include "core/util/SofiaTime.h"

#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QMenu>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace quorvane {

namespace {

// A round badge with the row's category picture.
QLabel* categoryAvatar(HistoryCategoryIcon icon, const ColorScheme& scheme, QWidget* parent)
{
    // The handyman picture is the fallback. The switch has no default label, so a compiler that
    // warns about unhandled enumerators can point out a new category.
    char16_t glyph = materialIcon::handyman;
    switch (icon) {
    case HistoryCategoryIcon::service: glyph = materialIcon::build; break;
    case HistoryCategoryIcon::fuel: glyph = materialIcon::localGasStation; break;
    case HistoryCategoryIcon::toll: glyph = materialIcon::toll; break;
    case HistoryCategoryIcon::drop: glyph = materialIcon::waterDrop; break;
    case HistoryCategoryIcon::tyre: glyph = materialIcon::tireRepair; break;
    case HistoryCategoryIcon::brake: glyph = materialIcon::carRepair; break;
    case HistoryCategoryIcon::handyman: break;
    }
    auto* avatar = plainTextLabel(QString(QChar(glyph)), parent);
    avatar->setObjectName(QStringLiteral("maintenanceHistoryRowIcon"));
    // The label's text is only a glyph, so the category is kept as a number to be read back from
    // the widget.
    avatar->setProperty("categoryIcon", int(icon));
    avatar->setFont(materialIconFont(20));
    avatar->setAlignment(Qt::AlignCenter);
    avatar->setFixedSize(40, 40);
    // The radius of 20 is half of the fixed 40 by 40 size, which makes the square a circle; change
    // the two together.
    avatar->setStyleSheet(QStringLiteral("background: %1; color: %2; border-radius: 20px;")
                              .arg(cssColor(scheme.primaryContainer), cssColor(scheme.onPrimaryContainer)));
    return avatar;
}
namespace maintenanceHistoryTexts {
constexpr TextPair title{"Maintenance History", "История на поддръжката"};
constexpr TextPair loadError{"Error loading history: ", "Грешка при зареждане на история: "};
constexpr TextPair empty{"No maintenance records yet", "Все още няма записи за поддръжка"};
constexpr TextPair emptyHint{"Records will appear here when maintenance is performed",
    "Записите ще се появят тук когато се извърши поддръжка"};
constexpr TextPair oneRecord{" Record", " запис"};
constexpr TextPair records{" Records", " записа"};
constexpr TextPair refuelling{"Refuelling summary", "Обобщение на зарежданията"};
constexpr TextPair netPrice{"Net price/L", "Нетна цена/л"};
// legacyChanged() puts the number of lines in place of %1, so the marker has to stay in both
// languages.
constexpr TextPair ambiguous{"%1 legacy invoice line(s) mention this vehicle ambiguously and were left unlinked for review.",
    "%1 стар(и) ред(а) от фактури споменават превозното средство нееднозначно и остават несвързани за преглед."};
} // namespace maintenanceHistoryTexts

namespace historyTexts = maintenanceHistoryTexts;

// The day is the calendar day in Sofia, not in UTC: 22:30 UTC on 31 January is already 00:30 there
// and shows as 01 Feb. mileageOf() uses the same day, so the date shown and the mileage looked up
// agree.
QString historyDay(const Instant& at, Language language)
{
    const QLocale locale(language == Language::english ? QLocale::English : QLocale::Bulgarian);
    return locale.toString(sofiaCalendarDay(at), QStringLiteral("dd MMM yyyy"));
}

// The cards share the "card" property and differ in object name, which tells the error, empty,
// list and summary cards apart.
QFrame* historyCard(const QString& name, QWidget* parent)
{
    auto* card = new QFrame(parent);
    card->setObjectName(name);
    card->setProperty("card", true);
    return card;
}

} // namespace

MaintenanceHistoryPanel::MaintenanceHistoryPanel(ProviderContainer& account, MaintenanceActionsNotifier& notifier, Truck truck,
    QWidget* parent)
    : QWidget(parent), m_account(account), m_notifier(notifier), m_truck(std::move(truck)),
      m_category(kHistoryAllCategory.toString())
{
    setObjectName(QStringLiteral("maintenanceHistoryPanel"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(10);
    // Left empty on purpose: refresh() finds this label by its object name and sets the text in
    // the current language, so the name must be the same in both places.
    QLabel* title = plainTextLabel(QString(), QStringLiteral("maintenanceHistoryTitle"), this);
    QFont font = title->font();
    font.setBold(true);
    font = scaledBy(font, 1.15);
    title->setFont(font);
    layout->addWidget(title);
    m_chips = new FleetSectionTabBar(QStringLiteral("maintenanceHistoryChip"),
        [this](const QVariant& value) { selectCategory(value.toString()); }, this);
    layout->addWidget(m_chips);
    // refresh() uses title, chips and body without a null check, so all three must exist before
    // the listeners below, which can call it, are set up.
    m_body = new QVBoxLayout;
    layout->addLayout(m_body);
    // An account may have no category names; then nothing is listened to, and refresh() passes on
    // an empty optional.
    if (const std::shared_ptr<InvoiceCategoryNames> names = m_account.read(invoiceCategoryNamesPoint))
        m_categories = names->listen(m_account, [this] { refresh(); });
    m_legacyLinks = m_account.listen(legacyInvoiceLineLinkProvider(LegacyInvoiceLinkKey{m_truck.plateNumber, m_truck.id}),
        [this] { legacyChanged(); });
    // Starts the first page and draws the panel for the first time, usually with the loading bar.
    watchPage();
    // Takes up a link result that may be there already; while there is none, the call returns at
    // once.
    legacyChanged();
}

MaintenanceHistoryPanel::~MaintenanceHistoryPanel() = default;

// Only replaces the stored copy: nothing is redrawn and no listener is moved. The listeners stay
// on the truck id and plate they were started with, so this is meant for a newer copy of the same
// truck.
void MaintenanceHistoryPanel::setTruck(const Truck& truck)
{
    m_truck = truck;
}

// This request is also the provider's key. Listening, reading and invalidating must use an equal
// key to reach the same cached page, so all of them build it here; the empty cursor stands for the
// start of the list.
VehicleHistoryRequest MaintenanceHistoryPanel::firstPageRequest() const
{
    return VehicleHistoryRequest{maintenanceHistoryCategory(m_category), std::nullopt, m_truck.id};
}

// m_page follows the first page of the category chosen now. The direct refresh() shows the new
// state at once, be it a cached page or the loading bar, without waiting for the provider to
// change.
void MaintenanceHistoryPanel::watchPage()
{
    m_page = m_account.listen(vehicleHistoryPageProvider(firstPageRequest()), [this] { refresh(); });
    refresh();
}

// Forgets all that came from later pages but neither redraws nor touches the first page, so
// callers follow it with refresh() or watchPage().
void MaintenanceHistoryPanel::restartPaging()
{
    m_extra.clear();
    m_cursor.reset();
    m_hasMore = false;
    m_pagingTaken = false;
    // A load still on its way finds another generation and returns before its own reset of this
    // flag, so it has to be cleared here or Load more would stay disabled.
    m_loadingMore = false;
    ++m_generation;
}

void MaintenanceHistoryPanel::selectCategory(const QString& chip)
{
    // Choosing the same chip again keeps the pages already loaded.
    if (chip == m_category)
        return;
    m_category = chip;
    // Has to come before watchPage(), which draws at once: entries of the old category still in
    // m_extra would appear under the new one.
    restartPaging();
    watchPage();
}

// Acts only on counts that changed. If the first result has 3 linked and 1 ambiguous, both differ
// from the initial 0, so the page is reloaded and the message shown; a second result with 3 and 1
// does neither.
void MaintenanceHistoryPanel::legacyChanged()
{
    const AsyncValue<LegacyInvoiceLinkResult> value =
        m_account.read(legacyInvoiceLineLinkProvider(LegacyInvoiceLinkKey{m_truck.plateNumber, m_truck.id}));
    const LegacyInvoiceLinkResult* result = value.valueOrNull();
    if (!result)
        return;
    const LegacyInvoiceLinkResult previous = m_legacy.value_or(LegacyInvoiceLinkResult{});
    m_legacy = *result;
    if (result->linked > 0 && result->linked != previous.linked) {
        // Newly linked lines now count for this truck, so the repository's cached costs are
        // dropped before the first page is invalidated and read again.
        m_account.read(invoiceRepositoryProvider).clearVehicleCostCache();
        m_account.invalidate(vehicleHistoryPageProvider(firstPageRequest()));
    }
    if (result->ambiguous > 0 && result->ambiguous != previous.ambiguous) {
        // There may be no message host above the panel; the notice is then left out.
        if (MessageHost* host = MessageHost::of(this)) {
            host->showMessage(AppStrings::of(this)(historyTexts::ambiguous).arg(result->ambiguous));
        }
    }
}

// Later pages follow the first in the order they were loaded. While the first page has no value,
// only m_extra is returned.
QList<VehicleHistoryEntry> MaintenanceHistoryPanel::shownEntries() const
{
    QList<VehicleHistoryEntry> entries;
    const AsyncValue<VehicleHistoryPage> page = m_account.read(vehicleHistoryPageProvider(firstPageRequest()));
    if (const VehicleHistoryPage* first = page.valueOrNull())
        entries = first->entries;
    entries.append(m_extra);
    return entries;
}

QCoro::Task<void> MaintenanceHistoryPanel::loadMore()
{
    // Without a cursor there is no next page to ask for, and the flag keeps a second click from
    // fetching and appending the same page twice.
    if (!m_cursor || m_loadingMore)
        co_return;
    // The account may end (a sign-out) while the page is read, before the panel goes: the panel
    // reads it afterwards only while both live.
    const AsyncGuard::Ticket alive = AsyncGuard::ticketFor(this) & m_account.lifetimeTicket();
    const quint64 generation = m_generation;
    m_loadingMore = true;
    // Redraws the list with the Load more button disabled while the page is read.
    refresh();
    // Built before the wait, so category, cursor and truck belong together even if the panel
    // changes meanwhile.
    VehicleHistoryRequest request{maintenanceHistoryCategory(m_category), m_cursor, m_truck.id};
    QString failure;
    std::optional<VehicleHistoryPage> page;
    try {
        auto fetching = m_account.read(invoiceRepositoryProvider).fetchVehicleHistoryPage(request);
        page = co_await std::move(fetching);
    } catch (...) {
        // Only the text is kept here; it is shown further down, once it is known that the panel
        // still exists.
        failure = failureText(std::current_exception());
    }
    // A category change or a change made here started the list again: this page belongs to the
    // list before it.
    if (!alive || generation != m_generation)
        co_return;
    // The cursor moves only on success. After a failure it still points at the same page, so
    // pressing Load more again repeats the request.
    if (page) {
        m_extra.append(page->entries);
        m_cursor = page->next;
        m_hasMore = page->hasMore;
    } else if (MessageHost* host = MessageHost::of(this)) {
        host->showMessage(AppStrings::of(this)(historyTexts::loadError) + failure, MessageHost::Tone::error);
    }
    m_loadingMore = false;
    refresh();
}

// Reads the record as it is stored now, since a row holds only a history entry and may be out of
// date.
QCoro::Task<std::optional<MaintenanceRecord>> MaintenanceHistoryPanel::storedRecord(QString recordId)
{
    // None once the panel or the account went while the record was read.
    const AsyncGuard::Ticket alive = AsyncGuard::ticketFor(this) & m_account.lifetimeTicket();
    // Copied before the wait because setTruck() may replace m_truck while the record is read.
    const QString truckId = m_truck.id;
    std::optional<MaintenanceRecord> found;
    QString failure;
    try {
        auto reading = m_account.read(maintenanceRepositoryProvider).fetchRecord(recordId);
        found = co_await std::move(reading);
    } catch (...) {
        failure = failureText(std::current_exception());
    }
    if (!alive)
        co_return std::nullopt;
    // A record that belongs to another truck is treated like one that was not found.
    if (found && found->truckId == truckId)
        co_return found;
    // A missing record and a failed read both end here; only the failed read has a reason to put
    // after the prefix.
    if (MessageHost* host = MessageHost::of(this))
        host->showMessage(AppStrings::of(this)(historyTexts::loadError) + failure, MessageHost::Tone::error);
    co_return std::nullopt;
}

QCoro::Task<void> MaintenanceHistoryPanel::editRecord(QString recordId)
{
    // The account may end (a sign-out) while the record is read or edited: the panel reads it
    // afterwards only while both live.
    const AsyncGuard::Ticket alive = AsyncGuard::ticketFor(this) & m_account.lifetimeTicket();
    auto reading = storedRecord(recordId);
    const std::optional<MaintenanceRecord> found = co_await std::move(reading);
    if (!alive || !found)
        co_return;
    // The notifier belongs to someone else and may be deleted while the editor is open, so its
    // state is read only after this pointer was found to be still set.
    QPointer<MaintenanceActionsNotifier> notifier(&m_notifier);
    auto editing = editMaintenanceRecord(QPointer<QWidget>(this), m_account, m_notifier, m_truck, *found);
    co_await std::move(editing);
    if (!alive || !notifier || m_notifier.state() != MaintenanceActionsNotifier::State::succeeded)
        co_return;
    // The pages Load more added were read before the change: a changed record would show twice.
    restartPaging();
    // With m_extra empty, this draws the first page alone and takes cursor and Load more from it.
    refresh();
}

QCoro::Task<void> MaintenanceHistoryPanel::deleteRecord(QString recordId)
{
    // The account may end (a sign-out) while the record is read or its deletion asked: the panel
    // reads it afterwards only while both live.
    const AsyncGuard::Ticket alive = AsyncGuard::ticketFor(this) & m_account.lifetimeTicket();
    // Taken before the first wait, so a category chosen while the record is read or the question
    // is open is noticed at the end.
    const quint64 generation = m_generation;
    auto reading = storedRecord(recordId);
    const std::optional<MaintenanceRecord> found = co_await std::move(reading);
    if (!alive || !found)
        co_return;
    QPointer<MaintenanceActionsNotifier> notifier(&m_notifier);
    // The confirmation gets the freshly read record, not the values shown in the row.
    auto deleting = deleteMaintenanceRecordWithConfirmation(QPointer<QWidget>(this), m_account, m_notifier, *found);
    co_await std::move(deleting);
    if (!alive || !notifier || m_notifier.state() != MaintenanceActionsNotifier::State::succeeded)
        co_return;
    // A category chosen meanwhile started the list again already.
    if (generation != m_generation)
        co_return;
    restartPaging();
    refresh();
}

// Builds the whole body anew on each call and ends in one of four states, tested in this order:
// error, loading, empty, list. It can run many times in a row, so anything that must survive a
// redraw belongs in a member and not in a widget.
void MaintenanceHistoryPanel::refresh()
{
    const AppStrings& strings = AppStrings::of(this);
    const Language language = strings.language();
    const AppTheme& theme = themeOf(this);
    findChild<QLabel*>(QStringLiteral("maintenanceHistoryTitle"))->setText(strings(historyTexts::title));
    // Stays empty when the account has no category names, which differs from a list without names;
    // maintenanceHistoryChips() has to cope with both.
    std::optional<QStringList> categories;
    if (const std::shared_ptr<InvoiceCategoryNames> names = m_account.read(invoiceCategoryNamesPoint))
        categories = names->names(m_account);
    QList<FleetSectionTabBar::Item> chips;
    for (const QString& chip : maintenanceHistoryChips(categories))
        chips.append({0, maintenanceHistoryChipLabel(language, chip), chip});
    m_chips->setItems(chips);
    // The chips were just replaced, so the selection is set again after them.
    m_chips->setSelected(m_category);

    while (QLayoutItem* item = m_body->takeAt(0)) {
        // Deleted later and not at once: refresh() may be running from a click on the Load more
        // button, which is itself one of these widgets.
        if (QWidget* old = item->widget())
            old->deleteLater();
        // takeAt() hands over the layout item, which is separate from its widget and has to be
        // deleted here.
        delete item;
    }
    const AsyncValue<VehicleHistoryPage> page = m_account.read(vehicleHistoryPageProvider(firstPageRequest()));
    const QString muted = QStringLiteral("color: %1;").arg(cssColor(theme.scheme.onSurfaceVariant));
    // The error is tested before the value, so a failed page shows the message and none of the
    // entries.
    if (page.hasError()) {
        QFrame* card = historyCard(QStringLiteral("maintenanceHistoryError"), this);
        auto* column = new QVBoxLayout(card);
        QLabel* line = plainTextLabel(strings(historyTexts::loadError) + failureText(page.error()), card);
        line->setStyleSheet(QStringLiteral("color: %1;").arg(cssColor(theme.scheme.error)));
        line->setWordWrap(true);
        column->addWidget(line);
        m_body->addWidget(card);
        return;
    }
    const VehicleHistoryPage* first = page.valueOrNull();
    if (!first) {
        auto* progress = new QProgressBar(this);
        progress->setObjectName(QStringLiteral("maintenanceHistoryLoading"));
        // A range from 0 to 0 makes Qt show a busy bar without a percentage.
        progress->setRange(0, 0);
        progress->setTextVisible(false);
        progress->setFixedHeight(4);
        m_body->addWidget(progress);
        return;
    }
    if (m_extra.isEmpty() && !m_pagingTaken) {
        m_cursor = first->next;
        m_hasMore = first->hasMore;
        m_pagingTaken = true;
    }
    // Once later pages are loaded, the cursor stays behind the last of them; taking it from the
    // first page again would fetch the second page twice.
    if (m_extra.isEmpty()) {
        // A reloaded first page (a record saved elsewhere) brings its own paging.
        m_cursor = first->next;
        m_hasMore = first->hasMore;
    }
    const QList<VehicleHistoryEntry> entries = shownEntries();
    if (entries.isEmpty()) {
        QFrame* card = historyCard(QStringLiteral("maintenanceHistoryEmpty"), this);
        auto* column = new QVBoxLayout(card);
        auto* icon = new MaterialIconLabel(materialIcon::schedule, 48, card);
        icon->setColor(theme.scheme.onSurfaceVariant);
        column->addWidget(icon, 0, Qt::AlignHCenter);
        column->addWidget(plainTextLabel(strings(historyTexts::empty), QStringLiteral("maintenanceHistoryEmptyTitle"), card), 0,
            Qt::AlignHCenter);
        QLabel* hint = plainTextLabel(strings(historyTexts::emptyHint), card);
        hint->setStyleSheet(muted);
        column->addWidget(hint, 0, Qt::AlignHCenter);
        m_body->addWidget(card);
        return;
    }
    const bool fuel = m_category.toLower() == u"fuel";
    // Records can fall under fuel too, so the summary needs at least one invoice line. It covers
    // the entries loaded so far, and its figures change with Load more.
    if (fuel && std::any_of(entries.begin(), entries.end(), [](const VehicleHistoryEntry& e) {
            return e.source == VehicleMaintenanceHistorySource::expenseInvoice;
        }))
        m_body->addWidget(refuellingCard(entries));
    QFrame* card = historyCard(QStringLiteral("maintenanceHistoryList"), this);
    auto* column = new QVBoxLayout(card);
    auto* head = new QVBoxLayout;
    QLabel* count = plainTextLabel(countText(entries.size(), historyTexts::oneRecord, historyTexts::records, strings.language()),
        QStringLiteral("maintenanceHistoryCount"), card);
    QFont bold = count->font();
    bold.setWeight(QFont::DemiBold);
    count->setFont(bold);
    head->addWidget(count);
    // Count and date range also describe only the entries loaded so far, not the truck's whole
    // history.
    QLabel* range = plainTextLabel(maintenanceHistoryDateRange(entries, language), QStringLiteral("maintenanceHistoryRange"), card);
    range->setStyleSheet(muted);
    head->addWidget(range);
    column->addLayout(head);
    for (const VehicleHistoryEntry& entry : entries) {
        column->addWidget(horizontalRule(card, theme.scheme.outlineVariant));
        // Even under fuel a maintenance record keeps the normal row, since only that row has the
        // menu to edit or delete it.
        if (fuel && entry.source == VehicleMaintenanceHistorySource::expenseInvoice)
            column->addWidget(fuelTile(entry));
        else
            column->addWidget(entryRow(entry));
    }
    m_body->addWidget(card);
    if (m_hasMore) {
        QPushButton* more = variantButton(QStringLiteral("maintenanceHistoryMore"), strings(commonTexts::loadMore), "outlined", this);
        // refresh() makes a new button each time, so the state of a running load has to be applied
        // to it again.
        more->setEnabled(!m_loadingMore);
        connect(more, &QPushButton::clicked, this,
            [this] { startOwnedTask(this, QStringLiteral("maintenanceHistoryMore"), [this] { return loadMore(); }); });
        m_body->addWidget(more, 0, Qt::AlignHCenter);
    }
}

// Builds one row from left to right: category badge, texts, amounts and, for records, the menu.
// Optional texts are trimmed first, so a value of blanks counts as missing.
QWidget* MaintenanceHistoryPanel::entryRow(const VehicleHistoryEntry& entry)
{
    const AppStrings& strings = AppStrings::of(this);
    const Language language = strings.language();
    const QString muted = QStringLiteral("color: %1;").arg(cssColor(themeOf(this).scheme.onSurfaceVariant));
    auto* row = new QWidget(this);
    row->setObjectName(QStringLiteral("maintenanceHistoryRow"));
    row->setProperty("sourceId", entry.sourceId);
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(0, 4, 0, 4);
    line->addWidget(categoryAvatar(maintenanceHistoryCategoryIcon(entry.category), themeOf(this).scheme, row), 0, Qt::AlignTop);
    auto* texts = new QVBoxLayout;
    texts->addWidget(plainTextLabel(maintenanceHistoryTitle(entry, language), QStringLiteral("maintenanceHistoryRowTitle"), row));
    // A reference of only blanks becomes empty here, and the row then shows the general word for a
    // record before the date.
    const QString reference = entry.referenceNumber.value_or(QString()).trimmed();
    QLabel* first = plainTextLabel((reference.isEmpty() ? strings(fleetSharedTexts::record) : reference) + u"  ·  "_qs
            + historyDay(entry.occurredAt, language),
        QStringLiteral("maintenanceHistoryRowReference"), row);
    first->setStyleSheet(muted);
    texts->addWidget(first);
    const QString counterpart = entry.counterpartName.value_or(QString()).trimmed();
    QLabel* second = plainTextLabel(counterpart.isEmpty() ? strings(fleetSharedTexts::maintenanceType) : counterpart, row);
    second->setStyleSheet(muted);
    texts->addWidget(second);
    // This may start a lookup and return a placeholder; when the answer arrives, the whole list is
    // drawn again.
    if (const std::optional<QString> mileage = mileageOf(entry)) {
        QLabel* km = plainTextLabel(*mileage, QStringLiteral("maintenanceHistoryRowMileage"), row);
        km->setStyleSheet(muted);
        texts->addWidget(km);
    }
    const QString notes = entry.notes.value_or(QString()).trimmed();
    if (!notes.isEmpty()) {
        QLabel* note = plainTextLabel(notes, row);
        QFont italic = note->font();
        italic.setItalic(true);
        note->setFont(italic);
        note->setWordWrap(true);
        // Limits the note to two lines: with a line spacing of 16 pixels the height is 16 * 2 + 2
        // = 34, and longer text is cut off.
        note->setMaximumHeight(note->fontMetrics().lineSpacing() * 2 + 2);
        texts->addWidget(note);
    }
    line->addLayout(texts, 1);
    auto* amounts = new QVBoxLayout;
    // QString::number() ignores the language: 1234.5 shows as 1234.50, with a point and no
    // grouping, in English and Bulgarian alike.
    QLabel* subtotal = plainTextLabel(QString::number(entry.subtotal, 'f', 2), QStringLiteral("maintenanceHistoryRowAmount"), row);
    QFont bold = subtotal->font();
    bold.setBold(true);
    subtotal->setFont(bold);
    subtotal->setAlignment(Qt::AlignRight);
    amounts->addWidget(subtotal);
    QLabel* currency = plainTextLabel(entry.currency, row);
    currency->setAlignment(Qt::AlignRight);
    amounts->addWidget(currency);
    if (const std::optional<QString> chip = maintenanceHistoryCategoryChip(entry.category, entry.description,
                                                  AppStrings::of(row).language())) {
        QLabel* category = plainTextLabel(*chip, QStringLiteral("maintenanceHistoryRowCategory"), row);
        category->setAlignment(Qt::AlignRight);
        category->setStyleSheet(muted);
        amounts->addWidget(category);
    }
    auto* trailing = new QWidget(row);
    // Keeps a long category name from taking the width of the texts on the left.
    trailing->setMaximumWidth(180);
    trailing->setLayout(amounts);
    line->addWidget(trailing);
    // Invoice lines get no menu; they cannot be edited or deleted from this list.
    if (entry.source == VehicleMaintenanceHistorySource::maintenanceRecord) {
        auto* menuButton = new QToolButton(row);
        menuButton->setObjectName(QStringLiteral("maintenanceHistoryRowMenu"));
        menuButton->setText(QStringLiteral("⋮"));
        menuButton->setAutoRaise(true);
        menuButton->setPopupMode(QToolButton::InstantPopup);
        menuButton->setStyleSheet(QStringLiteral("QToolButton::menu-indicator { image: none; }"));
        // setMenu() does not take ownership, so the button is made the parent and the menu goes
        // when the row is rebuilt.
        auto* menu = new QMenu(menuButton);
        QAction* editAction = menu->addAction(strings(commonTexts::edit));
        editAction->setObjectName(QStringLiteral("maintenanceHistoryEdit"));
        QAction* deleteAction = menu->addAction(strings(commonTexts::deleteText));
        deleteAction->setObjectName(QStringLiteral("maintenanceHistoryDelete"));
        // Copied for the handlers: the entry lives in a list local to refresh() and is gone when
        // the menu is used.
        const QString id = entry.sourceId;
        connect(editAction, &QAction::triggered, this,
            [this, id] { startOwnedTask(this, QStringLiteral("maintenanceRecordEdit"), [this, id] { return editRecord(id); }); });
        connect(deleteAction, &QAction::triggered, this,
            [this, id] { startOwnedTask(this, QStringLiteral("maintenanceRecordDelete"), [this, id] { return deleteRecord(id); }); });
        menuButton->setMenu(menu);
        line->addWidget(menuButton, 0, Qt::AlignTop);
    }
    return row;
}

// Gives the reading of the entry itself, else for invoice lines the one known for that day. While
// it is being looked up the result is an ellipsis; an empty result means there is none. Being
// called while rows are drawn, it starts the lookup but never waits for it.
std::optional<QString> MaintenanceHistoryPanel::mileageOf(const VehicleHistoryEntry& entry)
{
    // Zero decimals round the reading: 123456.7 shows as 123457 km.
    if (entry.odometerAtService)
        return QString::number(*entry.odometerAtService, 'f', 0) + u" km"_qs;
    // A record is not looked up: it carries its own reading or has none.
    if (entry.source != VehicleMaintenanceHistorySource::expenseInvoice)
        return std::nullopt;
    const QDate day = sofiaCalendarDay(entry.occurredAt);
    // The map holds optionals, so a day that was looked up without a result differs from a day
    // never asked for; only the latter starts a lookup.
    if (const auto known = m_dayMileages.constFind(day); known != m_dayMileages.constEnd()) {
        if (!*known)
            return std::nullopt;
        return QString::number(**known, 'f', 0) + u" km"_qs;
    }
    if (!m_lookingUp.contains(day)) {
        // Marked before the task starts, so five invoice lines of one day, or a redraw in between,
        // lead to a single lookup.
        m_lookingUp.insert(day);
        startOwnedTask(this, QStringLiteral("maintenanceHistoryMileage"), [this, day] { return lookUpMileage(day); });
    }
    return QStringLiteral("…");
}

QCoro::Task<void> MaintenanceHistoryPanel::lookUpMileage(QDate day)
{
    // The panel shows the mileage through the account: only while both live.
    const AsyncGuard::Ticket alive = AsyncGuard::ticketFor(this) & m_account.lifetimeTicket();
    std::optional<double> mileage;
    try {
        auto reading = m_account.read(mileageAtDateProvider)(m_truck.id, day);
        mileage = co_await std::move(reading);
    } catch (...) {
        // A failure is stored as no mileage. If the day stayed unknown, the refresh() below would
        // start the same lookup again, and a lasting failure would repeat without end.
        mileage.reset();
    }
    if (!alive)
        co_return;
    // Both changes come before refresh(), whose rows ask mileageOf() for this very day and must
    // find the answer.
    m_lookingUp.remove(day);
    m_dayMileages.insert(day, mileage);
    refresh();
}

// Shows an invoice line under the fuel category with its figures in place of the amount column; it
// has no menu.
QWidget* MaintenanceHistoryPanel::fuelTile(const VehicleHistoryEntry& entry)
{
    const AppStrings& strings = AppStrings::of(this);
    const Language language = strings.language();
    const QString muted = QStringLiteral("color: %1;").arg(cssColor(themeOf(this).scheme.onSurfaceVariant));
    auto* tile = new QWidget(this);
    tile->setObjectName(QStringLiteral("maintenanceHistoryFuelTile"));
    auto* column = new QVBoxLayout(tile);
    column->setContentsMargins(0, 4, 0, 4);
    column->addWidget(plainTextLabel(entry.description, tile));
    QStringList parts{historyDay(entry.occurredAt, language)};
    for (const std::optional<QString>& part : {entry.counterpartName, entry.referenceNumber}) {
        // Missing or blank parts are skipped, so the joined line has no bullet with nothing beside
        // it.
        if (!part.value_or(QString()).trimmed().isEmpty())
            parts.append(*part);
    }
    QLabel* line = plainTextLabel(parts.join(u" • "_qs), tile);
    line->setStyleSheet(muted);
    column->addWidget(line);
    const FuelEntryFigures figures = fuelEntryFigures(entry);
    // The dash means that no mileage is known, while the ellipsis from mileageOf() means that a
    // lookup is still running.
    const QString km = mileageOf(entry).value_or(QStringLiteral("—"));
    auto* pairs = new QHBoxLayout;
    // Adds a caption with its value below it. The lambda captures by reference and is used only
    // inside this function, while those locals exist.
    const auto pair = [&](const TextPair& label, const QString& value, const char* name) {
        auto* block = new QVBoxLayout;
        QLabel* caption = plainTextLabel(strings(label), tile);
        caption->setStyleSheet(muted);
        block->addWidget(caption);
        block->addWidget(plainTextLabel(value, QString::fromLatin1(name), tile));
        pairs->addLayout(block);
    };
    pair(commonTexts::litres, figures.litres, "fuelTileLitres");
    pair(historyTexts::netPrice, figures.netPrice, "fuelTileNetPrice");
    pair(commonTexts::total, figures.total, "fuelTileTotal");
    pair(fleetSharedTexts::mileage, km, "fuelTileMileage");
    pairs->addStretch(1);
    column->addLayout(pairs);
    return tile;
}

QWidget* MaintenanceHistoryPanel::refuellingCard(const QList<VehicleHistoryEntry>& entries)
{
    const AppStrings& strings = AppStrings::of(this);
    QFrame* card = historyCard(QStringLiteral("refuellingSummaryCard"), this);
    auto* column = new QVBoxLayout(card);
    QLabel* title = plainTextLabel(strings(historyTexts::refuelling), card);
    QFont bold = title->font();
    bold.setBold(true);
    title->setFont(bold);
    column->addWidget(title);
    // The summary may hold several groups, each with its own row. Their labels repeat the same
    // object names, so findChildren() is needed to reach all of them.
    for (const RefuellingTotals& totals : refuellingSummary(entries)) {
        auto* group = new QHBoxLayout;
        group->addWidget(plainTextLabel(strings(commonTexts::totalLitres) + u": "_qs + totals.litres,
            QStringLiteral("refuellingLitres"), card));
        group->addWidget(plainTextLabel(strings(commonTexts::fuelSpend) + u": "_qs + totals.spend,
            QStringLiteral("refuellingSpend"), card));
        group->addWidget(plainTextLabel(strings(commonTexts::weightedNetPrice) + u": "_qs + totals.weightedPrice,
            QStringLiteral("refuellingPrice"), card));
        group->addStretch(1);
        column->addLayout(group);
    }
    return card;
}

void MaintenanceHistoryPanel::changeEvent(QEvent* event)
{
    // Texts are picked when the widgets are built, so a language change needs a full redraw. An
    // event that comes before the constructor has made m_body is only passed on to QWidget.
    if (event->type() == QEvent::LanguageChange && m_body)
        refresh();
    QWidget::changeEvent(event);
}

} // namespace quorvane
