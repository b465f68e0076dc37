/*
 * Lists one plant's destinations with their prices on a chosen day, and runs the editor, the price
 * history, the workbook import and the template download from there. load() fetches the catalogue
 * and, when asked, the work orders, then fills the search and suggestions that presentList()
 * draws. Editing, adding a suggestion and opening a history first await load(), so they work on
 * fresh data. m_busy keeps a second action from starting, m_generation drops overtaken loads, and
 * m_screenUser, emptied on another sign-in, bars further loads and actions. present() brings the
 * controls in line with these fields.
 */
#include "tariffs/ui/BaumitTariffsDialog.h"

#include "core/runtime/AppErrors.h"
#include "core/runtime/BackgroundTask.h"
#include "core/runtime/ProviderContainer.h"
#include "core/shell/AppStrings.h"
#include "core/shell/AppTheme.h"
#include "core/shell/CommonTexts.h"
#include "core/ui/DateSelection.h"
#include "core/ui/LanguageFollowingDialog.h"
#include "core/ui/MaterialIcons.h"
#include "core/ui/ModalDialogs.h"
#include "core/ui/ProgressIndicators.h"
#include "core/ui/ScreenState.h"
#include "core/ui/SystemAttachmentChooser.h"
#include "core/ui/MessageHost.h"
#include "core/spreadsheet/WorkbookFiles.h"
#include "core/ui/TextLabels.h"
#include "core/ui/ThemeAccess.h"
#include "tariffs/data/TariffProviders.h"
#include "tariffs/logic/BaumitTariffTemplate.h"
#include "tariffs/logic/PlaceNames.h"
#include "core/enums/EnumSupport.h"
#include "core/runtime/FutureProvider.h"
#include "core/util/SofiaTime.h"
#include "tariffs/logic/BaumitTariffWorkbook.h"
#include "tariffs/ui/BaumitImportReviewDialog.h"
#include "tariffs/ui/BaumitDestinationEditor.h"
#include "tariffs/ui/TariffPriceCard.h"
#include "tariffs/ui/TariffScreenParts.h"
#include "tariffs/ui/TariffsSharedTexts.h"

#include <QCheckBox>
#include <QDebug>
#include <QEvent>
#include <QFile>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QSaveFile>
#include <QThreadPool>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QTabBar>
#include <QToolButton>
#include <QVBoxLayout>


using namespace Qt::StringLiterals;

namespace quorvane {

namespace {
constexpr TextPair kIntro{"Prices are shared with the TORLEK team. Each load uses the rate valid on its loading date.",
    "Цените са общи за екипа на TORLEK. Всеки превоз използва тарифата към датата на товарене."};
constexpr TextPair kRatesValidOn{"Rates valid on", "Тарифи към"};
constexpr TextPair kBaumitSearch{"Search destination", "Търсене на дестинация"};
constexpr TextPair kIncompleteOnly{"Incomplete prices only", "Само непълни цени"};
constexpr TextPair kNoMatch{"No destinations match these filters.", "Няма дестинации с тези филтри."};
constexpr TextPair kPriceHistory{"Price history", "История на цените"};
constexpr TextPair kLastModified{"Last modified", "Последна промяна"};
constexpr TextPair kDownloadTemplate{"Download template", "Изтегли шаблон"};
constexpr TextPair kTemplateSaved{"Tariff template saved.", "Шаблонът за тарифи е записан."};
constexpr TextPair kTemplateFailed{"The template could not be saved. Retry or choose another location.",
    "Шаблонът не можа да бъде записан. Опитайте отново или изберете друго място."};
// Handed to the template builder by downloadTemplate(), one line a pair, in the language the
// dialog has at the click. They tell users what the import accepts, so a change to the accepted
// format must be made here too.
constexpr TextPair kTemplateInstructions[] = {
    {"Fill the Yambol and/or Elin Pelin sheet with destinations, base transport prices and toll charges in EUR. Append rows as needed.",
        "Попълнете листа Ямбол и/или Елин Пелин с населени места, основни транспортни цени и тол такси в EUR. Добавяйте редове при нужда."},
    {"Use nonnegative amounts with at most two decimals. Decimal commas and points are accepted. Zero is a known price; a blank "
     "cell means unknown, not an inherited price.",
        "Използвайте неотрицателни суми с до два знака след десетичната запетая или точка. Нулата е известна цена; празната "
        "клетка означава неизвестна цена, а не наследена стойност."},
    {"Choose one Valid from date for all rows in the import review in Quorvane. Earlier tariff history is preserved.",
        "Изберете една дата Валидни от за всички редове при прегледа на импорта в Quorvane. Историята преди тази дата се запазва."},
    {"Enter values only, without formulas. Keep the sheet names and column headers. Equivalent Latin/Cyrillic names are "
     "duplicates within one origin; include the region for distinct villages.",
        "Въвеждайте само стойности, без формули. Запазете имената на листовете и заглавията на колоните. Еквивалентните "
        "латински/кирилски имена са дубликати в един завод; добавяйте област за различни села с еднакво име."},
    {"Examples only (not actual tariffs): Gabrovo | 200.00 | 15.00; Mirovo (Sofia) | 150.00 | 0.00. Do not copy this "
     "instructions sheet into a destination table.",
        "Само примери (не са реални тарифи): Габрово | 200,00 | 15,00; Мирово (София) | 150,00 | 0,00. Не копирайте този "
        "лист с инструкции в таблицата с населени места."},
};
constexpr TextPair kImportExcel{"Import Excel", "Импорт от Excel"};
// For a file that cannot be opened or whose reading throws. Issues recorded in the workbook
// itself, such as a file over the size limit, go to the review dialog instead.
constexpr TextPair kImportFailed{"The Excel file could not be read. Check the file and try again.",
    "Excel файлът не можа да бъде прочетен. Проверете файла и опитайте отново."};
// The largest workbook read; a larger one is refused unread.
constexpr qint64 kWorkbookLimitBytes = 10 * 1024 * 1024;
constexpr TextPair kSuggestionsHeading{"Destinations to add or review", "Дестинации за добавяне или преглед"};
constexpr TextPair kSuggestionsText{
    "Detected from existing Baumit work orders. Add a city to enter prices; the form starts with its first loading date.",
    "Открити в съществуващи работни поръчки за Баумит. Добавете град, за да въведете цени; формата започва с първата дата на "
    "товарене."};
constexpr TextPair kSourceAddress{"Source address: ", "Адрес от поръчката: "};
constexpr TextPair kAffectedWorkOrders{"Affected work orders (", "Засегнати работни поръчки ("};
// Shown as a notice beside a usable catalogue: when only the discovery fails, prices can still be
// read and edited, and just the suggestions are left out.
constexpr TextPair kDiscoveryFailed{"Destinations could not be checked. Refresh to retry.",
    "Дестинациите не могат да бъдат проверени. Обновете, за да опитате отново."};

// The three tiles of a price: base, toll and total.
QWidget* priceTiles(const BaumitDestinationPrice& price, QWidget* parent)
{
    const AppStrings& s = AppStrings::of(parent);
    auto* row = new QWidget(parent);
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(16);
    line->addWidget(new TariffPriceCard(s(kBaumitBaseLabel), price.baseCents, row));
    line->addWidget(new TariffPriceCard(s(kBaumitTollLabel), price.tollCents, row));
    line->addWidget(new TariffPriceCard(s(commonTexts::total), price.totalCents, row));
    line->addStretch(1);
    return row;
}

// The versions of `destination`, newest first, each with its prices and its last change. Its
// texts are set again when the language it is shown in changes.
class BaumitPriceHistoryDialog : public LanguageFollowingDialog {
public:
    BaumitPriceHistoryDialog(BaumitDestination destination, QWidget* parent)
        : LanguageFollowingDialog(parent), m_destination(std::move(destination))
    {
        setObjectName(u"baumitPriceHistory"_s);
        setAttribute(Qt::WA_DeleteOnClose);
        setMaximumWidth(650);
        auto* column = new QVBoxLayout(this);
        column->setContentsMargins(16, 16, 16, 16);
        m_title = plainTextLabel(QString(), u"baumit-history-title"_s, this);
        column->addWidget(m_title);
        m_scroll = new QScrollArea(this);
        m_scroll->setWidgetResizable(true);
        m_scroll->setFrameShape(QFrame::NoFrame);
        column->addWidget(m_scroll, 1);
        m_close = new QPushButton(this);
        m_close->setObjectName(u"baumit-history-close"_s);
        QObject::connect(m_close, &QPushButton::clicked, this, &QDialog::accept);
        column->addWidget(m_close, 0, Qt::AlignRight);
        // Comes last because present() writes into the title, scroll area and button made above.
        presentTexts();
    }

private:
    // The price tiles take their captions once: the cards are made again in the new language.
    void present() override
    {
        const AppStrings& s = AppStrings::of(this);
        setWindowTitle(s(kPriceHistory) + u": "_s + m_destination.name);
        m_title->setText(windowTitle());
        auto* body = new QWidget(m_scroll);
        auto* cards = new QVBoxLayout(body);
        // The cards follow the order of the list as it is. Nothing is sorted here, so newest first
        // depends on the order in which the catalogue delivers the versions.
        for (const BaumitTariffVersion& version : m_destination.versions) {
            auto* card = new QFrame(body);
            card->setObjectName(u"baumit-history-version"_s);
            card->setFrameShape(QFrame::StyledPanel);
            auto* lines = new QVBoxLayout(card);
            lines->setContentsMargins(12, 12, 12, 12);
            lines->addWidget(plainTextLabel(s(kBaumitValidFrom) + u": "_s + tariffDayText(version.validFrom), card));
            BaumitDestinationPrice price{m_destination.name, version.baseCents, version.tollCents, std::nullopt};
            // A total needs both parts. Base 20000 and toll 1500 cents give 21500, and a toll of 0
            // is a known amount that gives 20000, but a missing toll leaves the total unknown and
            // not equal to the base.
            if (version.baseCents && version.tollCents)
                price.totalCents = *version.baseCents + *version.tollCents;
            lines->addWidget(priceTiles(price, card));
            lines->addWidget(plainTextLabel(
                s(kLastModified) + u": "_s + sofiaWallDateTime(Instant::fromDateTime(version.updatedAt)).toString(u"dd.MM.yyyy HH:mm"_s), card));
            cards->addWidget(card);
        }
        cards->addStretch(1);
        // On the first call takeWidget() returns null and the delete does nothing. On later calls
        // it removes the cards in the previous language before the new ones are set.
        delete m_scroll->takeWidget();
        m_scroll->setWidget(body);
        m_close->setText(s(commonTexts::close));
    }

    BaumitDestination m_destination;
    QLabel* m_title = nullptr;
    QScrollArea* m_scroll = nullptr;
    QPushButton* m_close = nullptr;
};

// Opens the dialog without waiting for it. The dialog deletes itself on closing, so no caller may
// keep a pointer to it.
void showPriceHistory(ProviderContainer& account, const BaumitDestination& destination, QWidget* parent)
{
    auto* dialog = new BaumitPriceHistoryDialog(destination, parent);
    // Another sign-in closes it.
    auto watch = watchTariffAccount(account, dialog, tariffScreenUser(account), [dialog] { dialog->reject(); });
    // The connection owns the subscription: the lambda does nothing but hold it, and it is
    // released once the dialog is destroyed. Without it the watch would end on leaving this
    // function, and another sign-in would no longer close the history. The shared pointer makes
    // the lambda copyable, which the move-only watch would not.
    QObject::connect(dialog, &QObject::destroyed, [held = std::shared_ptr<ProviderSubscription>(std::move(watch))] {});
    dialog->resize(600, 520);
    dialog->open();
}
} // namespace

// Supplies the real file dialogs. They are reached through function members so that the tariffs
// dialog can be given other choosers.
BaumitTariffFiles systemBaumitTariffFiles()
{
    BaumitTariffFiles files;
    files.chooseWorkbook = systemAttachmentChooser();
    // Returns an empty string when the user cancels or the dialog is gone, and callers take that
    // as nothing to save. The name may come back without the .xlsx ending, as the filter does not
    // add it. downloadTemplate() does.
    files.chooseSavePath = [](QWidget* context, QString title, QString fileName) -> QCoro::Task<QString> {
        auto* dialog = new QFileDialog(context, title, QDir(standardDocumentsFolder()).filePath(fileName));
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        dialog->setAcceptMode(QFileDialog::AcceptSave);
        dialog->setNameFilter(u"*.xlsx"_s);
        // The dialog deletes itself on closing and may also go with its parent during the wait, so
        // it is read afterwards only through this guard.
        const QPointer<QFileDialog> guard(dialog);
        const int result = co_await openAndAwait(dialog);
        if (result != QDialog::Accepted || !guard || guard->selectedFiles().isEmpty())
            co_return QString();
        co_return guard->selectedFiles().first();
    };
    return files;
}

// Anything other than yambol is named Elin Pelin, so a third plant would need its own case here,
// in the tab handler and in present().
TextPair baumitPlantName(BaumitPlant plant)
{
    return plant == BaumitPlant::yambol ? TextPair{"Yambol", "Ямбол"} : TextPair{"Elin Pelin", "Елин Пелин"};
}

// The day shown first is today in Sofia by the account's clock, not the computer's own date. At
// 22:30 UTC on a summer evening it is already 01:30 of the next day there, and that next day's
// rates are shown.
BaumitTariffsDialog::BaumitTariffsDialog(ProviderContainer& account, BaumitTariffFiles files, QWidget* parent)
    : QDialog(parent), m_account(account), m_screenUser(account.read(baumitTariffRepositoryProvider).currentUserId()),
      m_ratesDate(sofiaCalendarDay(account.clock().now())), m_files(std::move(files))
{
    setObjectName(u"baumitTariffsDialog"_s);
    setModal(true);
    setMaximumWidth(1000);
    resize(900, 640);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(16, 16, 16, 16);
    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* body = new QWidget(scroll);
    auto* column = new QVBoxLayout(body);
    m_intro = plainTextLabel(QString(), u"baumit-intro"_s, body);
    m_intro->setWordWrap(true);
    column->addWidget(m_intro);
    m_tabs = new QTabBar(body);
    m_tabs->setObjectName(u"baumit-plant-tabs"_s);
    m_tabs->addTab(QString());
    m_tabs->addTab(QString());
    // Connected only after both tabs are added. Adding the first tab makes it current and emits
    // the signal, which would call presentList() before the list's layout exists. The indexes
    // match the names given in present(): 0 is Yambol, 1 is Elin Pelin.
    connect(m_tabs, &QTabBar::currentChanged, this, [this](int index) {
        m_plant = index == 1 ? BaumitPlant::elinPelin : BaumitPlant::yambol;
        presentList();
    });
    column->addWidget(m_tabs);
    auto* actions = new QHBoxLayout;
    actions->setSpacing(8);
    m_dateButton = new QPushButton(body);
    m_dateButton->setObjectName(u"baumit-rates-date"_s);
    connect(m_dateButton, &QPushButton::clicked, this, &BaumitTariffsDialog::pickRatesDate);
    actions->addWidget(m_dateButton);
    m_add = new QPushButton(body);
    m_add->setObjectName(u"baumit-add-destination"_s);
    connect(m_add, &QPushButton::clicked, this, [this] { openEditor(std::nullopt); });
    actions->addWidget(m_add);
    m_import = new QPushButton(body);
    m_import->setObjectName(u"baumit-import-excel"_s);
    connect(m_import, &QPushButton::clicked, this, &BaumitTariffsDialog::importWorkbook);
    actions->addWidget(m_import);
    m_template = new QPushButton(body);
    m_template->setObjectName(u"baumit-download-template"_s);
    connect(m_template, &QPushButton::clicked, this, &BaumitTariffsDialog::downloadTemplate);
    // Placed in front of the import button although it is made after it. The row reads date, add,
    // template, import, refresh.
    actions->insertWidget(actions->indexOf(m_import), m_template);
    m_refresh = new QToolButton(body);
    m_refresh->setObjectName(u"baumit-refresh"_s);
    connect(m_refresh, &QToolButton::clicked, this, [this] { startLoad(); });
    actions->addWidget(m_refresh);
    actions->addStretch(1);
    column->addLayout(actions);
    m_search = new QLineEdit(body);
    m_search->setObjectName(u"baumit-search"_s);
    m_search->setClearButtonEnabled(true);
    // Typing redraws only the list from the data already loaded. No request is made, and calling
    // the full present() is not needed.
    connect(m_search, &QLineEdit::textChanged, this, [this](const QString& text) {
        m_query = text;
        presentList();
    });
    column->addWidget(m_search);
    m_incomplete = new QCheckBox(body);
    m_incomplete->setObjectName(u"baumit-incomplete-only"_s);
    connect(m_incomplete, &QCheckBox::toggled, this, [this](bool on) {
        m_incompleteOnly = on;
        presentList();
    });
    column->addWidget(m_incomplete);
    m_progress = busyBar(u"baumit-progress"_s, body);
    // Lifts any width limit the shared bar comes with, so that it can span the column.
    m_progress->setMaximumWidth(QWIDGETSIZE_MAX);
    column->addWidget(m_progress);
    m_errorLabel = tariffErrorLabel(u"baumit-error"_s, body);
    column->addWidget(m_errorLabel);
    m_noticeLabel = tariffErrorLabel(u"baumit-notice"_s, body);
    column->addWidget(m_noticeLabel);
    m_list = new QWidget(body);
    m_listColumn = new QVBoxLayout(m_list);
    m_listColumn->setContentsMargins(0, 0, 0, 0);
    column->addWidget(m_list);
    column->addStretch(1);
    scroll->setWidget(body);
    outer->addWidget(scroll, 1);
    m_close = new QPushButton(this);
    m_close->setObjectName(u"baumit-close"_s);
    connect(m_close, &QPushButton::clicked, this, &QDialog::reject);
    outer->addWidget(m_close, 0, Qt::AlignRight);
    // The watch stands before the first load starts, so that a change of account during that load
    // already reaches accountChanged(). present() follows at once because the controls above were
    // made without texts.
    m_accountWatch = watchTariffAccount(m_account, this, m_screenUser, [this] { accountChanged(); });
    present();
    startLoad();
}

BaumitTariffsDialog::~BaumitTariffsDialog() = default;

// Needs no load: the catalogue keeps the versions of each destination, and presentList() asks for
// the price on the new day.
void BaumitTariffsDialog::setRatesDate(QDate day)
{
    m_ratesDate = day;
    present();
}

void BaumitTariffsDialog::accountChanged()
{
    // Everything of the account that opened it goes; loads still running are dropped.
    ++m_generation;
    m_screenUser.reset();
    m_catalogue.reset();
    m_destinationSearch.reset();
    m_discovery.reset();
    m_suggestions.clear();
    m_notice.clear();
    // The dropped load returns before its own reset of m_busy, so the flag is cleared here. With
    // m_screenUser empty, load() refuses to run and the buttons that need the account stay
    // disabled.
    m_busy = false;
    m_error = AppStrings::of(this)(kBaumitAccessText);
    present();
}

// Returns true only if this call put a new catalogue in place. False means a failure, an overtaken
// load, or a dialog or account that is gone. It is static and takes a guarded pointer because the
// coroutine can outlive the dialog, and callers must check their own pointer again after awaiting
// it. The previous catalogue stays in place while it runs, so the old list remains visible with
// its buttons disabled.
QCoro::Task<bool> BaumitTariffsDialog::load(QPointer<BaumitTariffsDialog> self, bool withDiscovery)
{
    if (!self || !self->m_screenUser)
        co_return false;
    // The newest load wins. If load 4 is waiting when load 5 starts, load 4 finds 5 on resuming
    // and returns false. It leaves m_busy alone, since the flag now belongs to load 5.
    const int generation = ++self->m_generation;
    self->m_busy = true;
    self->m_error.clear();
    self->present();
    ProviderContainer& account = self->m_account;
    // The account may end (a sign-out, a restart) while a load waits: it is touched after a wait,
    // and the callers go on to it, only while both the dialog and the account live.
    const AsyncGuard::Ticket alive = AsyncGuard::ticketFor(self.data()) & account.lifetimeTicket();
    std::optional<BaumitTariffCatalogue> loaded;
    QString failure;
    try {
        auto loading = account.read(baumitTariffRepositoryProvider).loadCatalogue();
        loaded = co_await std::move(loading);
    } catch (const std::exception& error) {
        failure = QString::fromUtf8(error.what());
    }
    // Checked after each wait and before any member is used. The ticket comes first because
    // m_generation cannot be read once the dialog is gone.
    if (!alive || self->m_generation != generation)
        co_return false;
    // The text of `failure` is what decides success from here on. An exception with an empty
    // message would otherwise pass as success with nothing loaded, and *loaded would be read
    // below.
    if (!loaded && failure.isEmpty())
        failure = u"unknown"_s;
    // Skipped after a failed catalogue, as suggestions can only be built against one. Without
    // discovery the work orders of an earlier load are kept and compared with the new catalogue,
    // so a destination added meanwhile is taken into account.
    if (failure.isEmpty() && withDiscovery) {
        // The work orders are read afresh: Refresh is how the user asks for them again.
        const QString user = *self->m_screenUser;
        QString discoveryFailure;
        std::optional<BaumitWorkOrderSet> found;
        try {
            account.invalidate(baumitDiscoveryProvider);
            auto reading = readFuture(account, baumitDiscoveryProvider);
            found = co_await std::move(reading);
            // Work orders of another user must not be mixed with this user's catalogue. Throwing
            // here sends the case through the same handler as a failed read.
            if (found->userId != user)
                throw StateError(u"account-changed"_s);
        } catch (const std::exception& error) {
            discoveryFailure = QString::fromUtf8(error.what());
        }
        if (!alive || self->m_generation != generation)
            co_return false;
        if (!discoveryFailure.isEmpty()) {
            qDebug().noquote() << "Baumit destination discovery failed: " + discoveryFailure;
            // These three codes fail the whole load, and the catalogue just fetched is discarded
            // with the discovery. Any other discovery failure costs only the suggestions and
            // leaves a notice. The codes are compared as text, so they must match the thrown
            // messages exactly.
            if (discoveryFailure == u"account-changed" || discoveryFailure == u"baumit-report-unavailable"
                || discoveryFailure == u"encryption-changed") {
                failure = discoveryFailure;
            } else {
                self->m_discovery.reset();
                self->m_notice = AppStrings::of(self.data())(kDiscoveryFailed);
            }
        } else {
            self->m_discovery = std::move(found);
            self->m_notice.clear();
        }
    }
    // The code itself goes only to the log, while the user sees one general message. Search,
    // suggestions and catalogue are cleared together, because the list is drawn from all of them
    // and must not mix old and new data.
    if (!failure.isEmpty()) {
        qDebug().noquote() << "Baumit tariff catalogue failed: " + failure;
        self->m_catalogue.reset();
        self->m_destinationSearch.reset();
        self->m_discovery.reset();
        self->m_suggestions.clear();
        self->m_error = AppStrings::of(self.data())(tariffsSharedTexts::importLoadFailed);
    } else {
        // The search and the suggestions are built from `loaded` before it is moved into
        // m_catalogue. In the other order they would read a moved-from catalogue.
        self->m_destinationSearch.emplace(*loaded);
        self->m_suggestions = self->m_discovery ? buildDestinationSuggestions(*loaded, *self->m_discovery)
                                                : QList<BaumitDestinationSuggestion>();
        self->m_catalogue = std::move(loaded);
    }
    self->m_busy = false;
    self->present();
    co_return failure.isEmpty();
}

void BaumitTariffsDialog::startLoad()
{
    // Used for opening the dialog and for Refresh, and the call here that asks for the work orders
    // explicitly. The task gets a guarded pointer because the dialog may close while it runs.
    startOwnedTask(this, u"baumitTariffsLoad"_s, [self = QPointer<BaumitTariffsDialog>(this)]() -> QCoro::Task<void> {
        co_await load(self, true);
    });
}

void BaumitTariffsDialog::pickRatesDate()
{
    const QString title = AppStrings::of(this)(kRatesValidOn);
    // The callback goes through setRatesDate(), so that the button's text and the prices change
    // together.
    pickTariffDay(this, u"baumitRatesDate"_s, m_account, m_ratesDate, title, [this](QDate day) { setRatesDate(day); });
}

// Without a destination it opens the editor for a new one in the plant of the current tab. With
// one, the plant comes from the destination as reloaded.
void BaumitTariffsDialog::openEditor(std::optional<BaumitDestination> destination)
{
    if (m_busy || !m_screenUser)
        return;
    // Only the id is kept. The destination passed in belongs to the list as drawn at the click and
    // may be out of date once the load below has finished.
    const std::optional<QString> wanted = destination ? std::optional<QString>(destination->id) : std::nullopt;
    startOwnedTask(this, u"baumitTariffEditor"_s, [self = QPointer<BaumitTariffsDialog>(this), wanted]() -> QCoro::Task<void> {
        const bool loaded = co_await load(self);
        if (!loaded || !self || !self->m_screenUser || !self->m_catalogue)
            co_return;
        std::optional<BaumitDestination> edited;
        if (wanted) {
            // Finds the destination in the catalogue just loaded. If it no longer exists there, no
            // editor opens and the refreshed list shows that it is gone.
            for (const BaumitDestination& each : self->m_catalogue->destinations)
                if (each.id == *wanted)
                    edited = each;
            if (!edited)
                co_return;
        }
        const BaumitPlant plant = edited ? edited->plant : self->m_plant;
        auto* editor = new BaumitDestinationEditor(self->m_account, *self->m_screenUser, *self->m_catalogue, plant,
            self->m_ratesDate, std::move(edited), self);
        editor->setAttribute(Qt::WA_DeleteOnClose);
        const int result = co_await openAndAwait(editor);
        // An accepted editor may have changed prices, so they are read again. A cancelled one
        // changes nothing to show, and a dialog closed meanwhile needs no reload.
        if (self && result == QDialog::Accepted && self->isVisible())
            co_await load(self);
    });
}

// Opens the editor for a new destination with the suggestion's plant, whichever tab is selected,
// and with its name filled in. The checks repeat what the card's button already enforces, since
// the state may have changed since the card was drawn.
void BaumitTariffsDialog::addSuggestion(const BaumitDestinationSuggestion& suggestion)
{
    if (m_busy || !m_screenUser || !suggestion.canAdd)
        return;
    startOwnedTask(this, u"baumitTariffEditor"_s,
        [self = QPointer<BaumitTariffsDialog>(this), suggestion]() -> QCoro::Task<void> {
            const bool loaded = co_await load(self);
            if (!loaded || !self || !self->m_screenUser || !self->m_catalogue)
                co_return;
            auto* editor = new BaumitDestinationEditor(self->m_account, *self->m_screenUser, *self->m_catalogue,
                suggestion.plant, suggestion.firstLoadingDate.value_or(self->m_ratesDate), std::nullopt, self);
            editor->setAttribute(Qt::WA_DeleteOnClose);
            editor->suggestName(suggestion.name);
            const int result = co_await openAndAwait(editor);
            if (self && result == QDialog::Accepted && self->isVisible())
                co_await load(self);
        });
}

// Reloads first, so that versions saved by others since the last load are included, then opens the
// history of the destination with the same id. If it is gone from the catalogue, nothing opens.
void BaumitTariffsDialog::openHistory(const BaumitDestination& destination)
{
    if (m_busy || !m_screenUser)
        return;
    startOwnedTask(this, u"baumitPriceHistory"_s,
        [self = QPointer<BaumitTariffsDialog>(this), id = destination.id]() -> QCoro::Task<void> {
            const bool loaded = co_await load(self);
            if (!loaded || !self || !self->m_catalogue)
                co_return;
            for (const BaumitDestination& each : self->m_catalogue->destinations)
                if (each.id == id)
                    showPriceHistory(self->m_account, each, self);
        });
}

void BaumitTariffsDialog::importWorkbook()
{
    if (m_busy || !m_screenUser)
        return;
    // Set before the task starts, so that a second click cannot open another file chooser while
    // the first is waiting.
    m_busy = true;
    m_error.clear();
    present();
    startOwnedTask(this, u"baumitWorkbookImport"_s, [self = QPointer<BaumitTariffsDialog>(this)]() -> QCoro::Task<void> {
        if (!self->m_screenUser)
            co_return;
        const QString user = *self->m_screenUser;
        // The account may end (a sign-out, a restart) while a wait runs: the review opens and the
        // account is read again only while it lives.
        const AsyncGuard::Ticket accountAlive = self->m_account.lifetimeTicket();
        // True only while the dialog and the account live and the user is the one who started the
        // import. The order matters: m_screenUser is read only once `self` is known to be valid.
        const auto sameUser = [&] { return self && accountAlive && self->m_screenUser == user; };
        try {
            auto choosing = self->m_files.chooseWorkbook(QStringList{u"xlsx"_s}, false);
            const QStringList paths = co_await std::move(choosing);
            // A cancelled chooser is not an error: the buttons are enabled again and no message is
            // set.
            if (paths.isEmpty() || !sameUser()) {
                if (self) {
                    self->m_busy = false;
                    self->present();
                }
                co_return;
            }
            const QFileInfo info(paths.first());
            BaumitTariffWorkbook workbook;
            // A file of exactly 10,485,760 bytes is still read, one byte more is not. The refused
            // file still opens the review, with this single issue and no rows, so the reason is
            // shown there and not as an error in this dialog.
            if (info.size() > kWorkbookLimitBytes) {
                workbook.issues.append(BaumitTariffWorkbookIssue{BaumitTariffImportIssueType::fileTooLarge, QString(), 0});
            } else {
                QFile file(info.filePath());
                if (!file.open(QIODevice::ReadOnly))
                    throw StateError(file.errorString());
                // The bytes are read here, and the parsing then runs on the thread pool, which
                // keeps the window responsive for large workbooks.
                auto reading = readBaumitTariffWorkbookInBackground(*QThreadPool::globalInstance(), self, file.readAll());
                workbook = co_await std::move(reading);
            }
            if (!sameUser())
                co_return;
            // The busy state ends before the review opens, since waiting on the user is not
            // loading.
            self->m_busy = false;
            self->present();
            auto* review = new BaumitImportReviewDialog(self->m_account, user, std::move(workbook), self->m_ratesDate,
                info.fileName(), self);
            review->setAttribute(Qt::WA_DeleteOnClose);
            co_await openAndAwait(review);
            // The review's result is not examined. Whatever way it closed, the matcher is
            // invalidated so that its next reader does not get one built on the old prices, and
            // the list is loaded again.
            if (sameUser() && self->isVisible()) {
                self->m_account.invalidate(baumitMatcherProvider);
                co_await load(self);
            }
        } catch (const std::exception& error) {
            qDebug().noquote() << "Baumit Excel import failed: " + QString::fromUtf8(error.what());
            // After a change of account the message set by accountChanged() must stay, so this one
            // is written only for the same user.
            if (sameUser())
                self->m_error = AppStrings::of(self.data())(kImportFailed);
        }
        // Reached with the flag still set after an exception, for instance when the file could not
        // be opened. present() then enables the buttons and shows the error.
        if (self && self->m_busy) {
            self->m_busy = false;
            self->present();
        }
    });
}

void BaumitTariffsDialog::downloadTemplate()
{
    if (m_busy || !m_screenUser)
        return;
    m_busy = true;
    m_error.clear();
    present();
    const AppStrings& s = AppStrings::of(this);
    // The texts are resolved before the task starts, so the instructions, the title and the
    // workbook's language agree even if the language is changed while the file dialog is open.
    QStringList lines;
    for (const TextPair& line : kTemplateInstructions)
        lines.append(s(line));
    startOwnedTask(this, u"baumitTemplate"_s,
        [self = QPointer<BaumitTariffsDialog>(this), user = *m_screenUser, bulgarian = s.language() == Language::bulgarian,
            lines, title = s(kDownloadTemplate)]() -> QCoro::Task<void> {
            const auto sameUser = [&] { return self && self->m_screenUser == user; };
            try {
                // The workbook is built before the user is asked for a place, so a failure in
                // building it appears without a pointless choice of file.
                const QByteArray bytes = buildBaumitTariffTemplate(bulgarian, lines).toBytes();
                auto choosing = self->m_files.chooseSavePath(self, title, u"baumit_tariffs_template.xlsx"_s);
                QString path = co_await std::move(choosing);
                if (!path.isEmpty()) {
                    // The ending is compared without regard to case: "tariffs" becomes
                    // "tariffs.xlsx", while "TARIFFS.XLSX" is left as typed.
                    if (!path.endsWith(u".xlsx"_s, Qt::CaseInsensitive))
                        path += u".xlsx"_s;
                    // QSaveFile writes to a temporary file and replaces the target only at
                    // commit(). A full disk or a short write therefore leaves an existing file as
                    // it was, and any of the three failing steps ends in the same error message.
                    QSaveFile file(path);
                    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
                        throw StateError(file.errorString());
                    if (sameUser() && self->isVisible())
                        showFloatingSnackMessage(QPointer<QWidget>(self.data()), AppStrings::of(self.data())(kTemplateSaved));
                }
            } catch (const std::exception& error) {
                qDebug().noquote() << "Baumit template save failed: " + QString::fromUtf8(error.what());
                if (sameUser())
                    self->m_error = AppStrings::of(self.data())(kTemplateFailed);
            }
            // Runs after success, cancelling and failure alike, and present() also brings out an
            // error set just above.
            if (self) {
                self->m_busy = false;
                self->present();
            }
        });
}

void BaumitTariffsDialog::changeEvent(QEvent* event)
{
    QDialog::changeEvent(event);
    // Such events can arrive while the constructor is still running. m_close is the last control
    // made, so once it exists present() can use them all.
    if (m_close && (event->type() == QEvent::LanguageChange || event->type() == QEvent::PaletteChange))
        present();
}

// Can be called at any time and as often as needed: it derives every text and enabled state from
// the fields and keeps no state of its own. A method that changes a field shown here must call it
// afterwards.
void BaumitTariffsDialog::present()
{
    const AppStrings& s = AppStrings::of(this);
    const bool signedIn = m_screenUser.has_value();
    // Adding, importing and the template need a loaded catalogue. Refresh does not, because it is
    // the way to try again after a load has failed and cleared the catalogue.
    const bool ready = !m_busy && m_catalogue && signedIn;
    setWindowTitle(s(tariffsSharedTexts::baumitTariffs));
    m_intro->setText(s(kIntro));
    m_tabs->setTabText(0, s(baumitPlantName(BaumitPlant::yambol)));
    m_tabs->setTabText(1, s(baumitPlantName(BaumitPlant::elinPelin)));
    // Setting the index already selected emits nothing. A different one runs the tab handler,
    // which arrives at the same m_plant.
    m_tabs->setCurrentIndex(m_plant == BaumitPlant::elinPelin ? 1 : 0);
    m_dateButton->setText(s(kRatesValidOn) + u": "_s + tariffDayText(m_ratesDate));
    m_dateButton->setEnabled(!m_busy);
    m_add->setText(s(kBaumitAddDestination));
    m_add->setEnabled(ready);
    m_import->setText(s(kImportExcel));
    m_import->setEnabled(ready);
    m_template->setText(s(kDownloadTemplate));
    m_template->setEnabled(ready);
    m_refresh->setToolTip(s(commonTexts::refresh));
    m_refresh->setIcon(materialIconOf(materialIcon::refresh, themeOf(this).scheme.onSurface, 20));
    m_refresh->setEnabled(!m_busy && signedIn);
    m_search->setPlaceholderText(s(kBaumitSearch));
    m_incomplete->setText(s(kIncompleteOnly));
    m_progress->setVisible(m_busy);
    m_errorLabel->setText(m_error);
    m_errorLabel->setVisible(!m_error.isEmpty());
    // Repeated on each call so that the colour follows the palette, a change of which also leads
    // here.
    paintAsError(m_errorLabel);
    m_noticeLabel->setText(m_notice);
    m_noticeLabel->setVisible(!m_notice.isEmpty());
    paintAsError(m_noticeLabel);
    m_close->setText(s(commonTexts::close));
    presentList();
}

// Draws the list anew from the loaded data and the filters, suggestions above the destinations.
// Without a search, before the first load or after a failed one, the list stays empty and the
// error label does the explaining.
void BaumitTariffsDialog::presentList()
{
    // The old cards hold the very buttons whose clicks can lead back here, so they are not deleted
    // on the spot while such a click may still be handled.
    clearLayoutLater(m_listColumn);
    if (!m_destinationSearch)
        return;
    const AppStrings& s = AppStrings::of(this);
    const QColor iconColour = themeOf(this).scheme.onSurfaceVariant;
    const bool actionable = !m_busy && m_screenUser.has_value();
    const QList<BaumitDestination> listed =
        m_destinationSearch->filter(m_plant, m_query, m_ratesDate, m_incompleteOnly);
    const QString wanted = canonicalPlaceName(m_query);
    // Points into m_suggestions, which stays unchanged for the length of this function. Anything
    // that lives longer, such as a button's connection, takes a copy.
    QList<const BaumitDestinationSuggestion*> suggested;
    for (const BaumitDestinationSuggestion& suggestion : m_suggestions) {
        if (suggestion.plant != m_plant)
            continue;
        // A suggestion matches by its name or by any of its source addresses, so a place can be
        // found by a word that appears only in the order's address. An empty search text is
        // contained in everything and lists them all. The chosen day and the box for incomplete
        // prices have no effect on suggestions.
        bool found = baumitDestinationKey(suggestion.name).contains(wanted);
        for (qsizetype i = 0; !found && i < suggestion.sourceAddresses.size(); ++i)
            found = foldPlaceName(suggestion.sourceAddresses[i]).contains(wanted);
        if (found)
            suggested.append(&suggestion);
    }
    if (!suggested.isEmpty()) {
        QLabel* heading = plainTextLabel(s(kSuggestionsHeading), u"baumit-suggestions-heading"_s, m_list);
        QFont bold = heading->font();
        bold.setBold(true);
        heading->setFont(bold);
        m_listColumn->addWidget(heading);
        QLabel* text = plainTextLabel(s(kSuggestionsText), u"baumit-suggestions-text"_s, m_list);
        text->setWordWrap(true);
        m_listColumn->addWidget(text);
    }
    for (const BaumitDestinationSuggestion* suggestion : std::as_const(suggested))
        m_listColumn->addWidget(suggestionCard(*suggestion, actionable));
    // Shown only when both parts are empty. A suggestion that matches the search is itself a
    // result.
    if (listed.isEmpty() && suggested.isEmpty())
        m_listColumn->addWidget(plainTextLabel(s(kNoMatch), u"baumit-no-match"_s, m_list));
    for (const BaumitDestination& destination : listed) {
        auto* card = new QFrame(m_list);
        card->setObjectName(u"baumit-destination:"_s + destination.id);
        card->setFrameShape(QFrame::StyledPanel);
        auto* lines = new QVBoxLayout(card);
        lines->setContentsMargins(12, 12, 12, 12);
        auto* head = new QHBoxLayout;
        QLabel* name = plainTextLabel(destination.name, u"baumit-destination-name"_s, card);
        QFont bold = name->font();
        bold.setBold(true);
        name->setFont(bold);
        head->addWidget(name, 1);
        auto* history = new QToolButton(card);
        history->setObjectName(u"baumit-history:"_s + destination.id);
        history->setToolTip(s(kPriceHistory));
        history->setIcon(materialIconOf(materialIcon::history, iconColour, 20));
        history->setEnabled(actionable);
        // The destination is captured by value, because `listed` ends with this function while the
        // button stays.
        connect(history, &QToolButton::clicked, this, [this, destination] { openHistory(destination); });
        head->addWidget(history);
        auto* edit = new QToolButton(card);
        edit->setObjectName(u"baumit-edit:"_s + destination.id);
        edit->setToolTip(s(commonTexts::edit));
        edit->setIcon(materialIconOf(materialIcon::edit, iconColour, 20));
        edit->setEnabled(actionable);
        connect(edit, &QToolButton::clicked, this, [this, destination] { openEditor(destination); });
        head->addWidget(edit);
        lines->addLayout(head);
        // The price is worked out for the chosen day at each drawing, which is why a new date
        // needs only a redraw.
        lines->addWidget(priceTiles(destination.priceOn(m_ratesDate), card));
        m_listColumn->addWidget(card);
    }
}

// Makes the card of one suggestion: its name, why it needs attention, its first source address and
// a folded list of the work orders concerned. `actionable` only enables the button. Whether there
// is one at all depends on canAdd.
QWidget* BaumitTariffsDialog::suggestionCard(const BaumitDestinationSuggestion& suggestion, bool actionable)
{
    const AppStrings& s = AppStrings::of(this);
    // The plant is part of the key because the same name can be suggested for both plants, and the
    // object names must still differ.
    const QString key = enumName(suggestion.plant) + u"|"_s + suggestion.name;
    auto* card = new QFrame(m_list);
    card->setObjectName(u"baumit-suggestion:"_s + key);
    card->setFrameShape(QFrame::StyledPanel);
    auto* lines = new QVBoxLayout(card);
    lines->setContentsMargins(12, 12, 12, 12);
    auto* head = new QHBoxLayout;
    // A suggestion can come without a name, and the general label then stands in for it, so that
    // the card's heading is not blank.
    QLabel* name = plainTextLabel(suggestion.name.isEmpty() ? s(kBaumitDestinationLabel) : suggestion.name,
        u"baumit-suggestion-name"_s, card);
    QFont bold = name->font();
    bold.setBold(true);
    name->setFont(bold);
    head->addWidget(name, 1);
    if (suggestion.canAdd) {
        auto* add = new QPushButton(s(commonTexts::add), card);
        add->setObjectName(u"baumit-add-suggestion:"_s + key);
        add->setFlat(true);
        add->setIcon(materialIconOf(materialIcon::add, themeOf(this).scheme.primary, 18));
        add->setEnabled(actionable);
        connect(add, &QPushButton::clicked, this, [this, suggestion] { addSuggestion(suggestion); });
        head->addWidget(add);
    }
    lines->addLayout(head);
    QLabel* warning = plainTextLabel(enumLabel(suggestion.status, s.language()), u"baumit-suggestion-warning"_s, card);
    warning->setWordWrap(true);
    paintAsError(warning);
    lines->addWidget(warning);
    // value(0) gives an empty text for an empty list, where indexing would be out of range.
    lines->addWidget(plainTextLabel(s(kSourceAddress) + suggestion.sourceAddresses.value(0), u"baumit-suggestion-source"_s, card));
    // The empty price shows the same tiles as a listed destination, with nothing filled in yet.
    // They are left out where the place cannot be added from here.
    if (suggestion.canAdd)
        lines->addWidget(priceTiles(BaumitDestinationPrice{}, card));
    auto* toggle = new QToolButton(card);
    toggle->setObjectName(u"baumit-suggestion-affected"_s);
    toggle->setText(s(kAffectedWorkOrders) + QString::number(suggestion.workOrderNumbers.size()) + u")"_s);
    toggle->setCheckable(true);
    toggle->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    toggle->setArrowType(Qt::RightArrow);
    lines->addWidget(toggle, 0, Qt::AlignLeft);
    QStringList details{suggestion.workOrderNumbers.join(u", "_s)};
    // The first address already stands on the card, so only the rest follow the order numbers.
    // With addresses A, B and C, the card shows A, and the folded part shows the numbers, then B
    // and C on lines of their own. With one address or none, nothing is appended.
    details.append(suggestion.sourceAddresses.mid(1));
    QLabel* affected = plainTextLabel(details.join(u"\n"_s), u"baumit-suggestion-work-orders"_s, card);
    affected->setAlignment(Qt::AlignLeft);
    affected->setVisible(false);
    lines->addWidget(affected);
    // The label is the connection's context, so the connection ends with it. The folding is kept
    // only in these widgets, and a redraw of the list closes it again.
    connect(toggle, &QToolButton::toggled, affected, [toggle, affected](bool open) {
        toggle->setArrowType(open ? Qt::DownArrow : Qt::RightArrow);
        affected->setVisible(open);
    });
    return card;
}

} // namespace quorvane
