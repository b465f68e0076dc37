/*
 * Compares an already parsed workbook with the saved Baumit prices and, once the user agrees,
 * imports all rows in one call. The constructor or a new day starts build(), which loads the
 * catalogue and fills m_review; present() draws it, and apply() sends a copy to the repository.
 * canApply() alone decides whether applying is possible. m_generation makes outdated loads
 * harmless, m_loading blocks closing and further actions during a wait, and m_locked ends the
 * dialog's use once the account changes. State changes are followed by present(), which rebuilds
 * the scrolled body from the members.
 */
#include "tariffs/ui/BaumitImportReviewDialog.h"

#include "core/runtime/BackgroundTask.h"
#include "core/runtime/ProviderContainer.h"
#include "core/shell/AppStrings.h"
#include "core/shell/AppTheme.h"
#include "core/shell/CommonTexts.h"
#include "core/ui/DateSelection.h"
#include "core/ui/MaterialIcons.h"
#include "core/ui/MessageHost.h"
#include "core/ui/ProgressIndicators.h"
#include "core/ui/ScreenState.h"
#include "core/ui/TextLabels.h"
#include "core/ui/ThemeAccess.h"
#include "tariffs/data/TariffProviders.h"
#include "tariffs/ui/BaumitTariffsDialog.h"
#include "tariffs/ui/TariffPriceCard.h"
#include "tariffs/ui/TariffScreenParts.h"
#include "tariffs/ui/TariffsSharedTexts.h"

#include <QCheckBox>
#include <QDebug>
#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace quorvane {

namespace {
constexpr TextPair kImportTitle{"Import Baumit tariffs", "Импорт на тарифи Баумит"};
constexpr TextPair kImportIntro{"Review all changes before applying them together. Blank prices remain unknown. Existing "
                                "work-order and invoice prices are unchanged.",
    "Прегледайте всички промени преди общото им записване. Празните цени остават неизвестни. Цените в съществуващи "
    "поръчки и фактури не се променят."};
constexpr TextPair kCorrectWorkbook{"Correct every error in the workbook and import it again. Nothing will be saved while "
                                    "any row is invalid.",
    "Коригирайте всички грешки във файла и го импортирайте отново. Нищо няма да бъде записано, докато има невалиден ред."};
// Runs parallel to kActionOrder: present() pairs the two by index, so both need the same order and
// the same four entries.
constexpr TextPair kSummary[] = {{"New destinations: ", "Нови населени места: "},
    {" · New dated rates: ", " · Нови датирани тарифи: "}, {" · Same-date corrections: ", " · Корекции за същата дата: "},
    {" · Unchanged: ", " · Без промяна: "}};
constexpr TextPair kNoChanges{"All rows already match the prices saved for this date. No changes are needed.",
    "Всички редове вече съответстват на записаните цени за тази дата. Не са необходими промени."};
constexpr TextPair kConfirmCorrections{"I confirm replacing the existing prices for this same Valid from date.",
    "Потвърждавам замяната на съществуващите цени за същата дата Валидни от."};
// Asked apart from the corrections because a blank in the workbook would turn a known amount into
// an unknown one.
constexpr TextPair kConfirmClearing{"I confirm clearing known amounts where the imported price is blank.",
    "Потвърждавам изчистването на известни суми, когато цената във файла е празна."};
constexpr TextPair kExistingPrice{"Existing price on this date", "Съществуваща цена на тази дата"};
constexpr TextPair kImportedPrice{"Imported price", "Цена от файла"};
constexpr TextPair kUnknown{"Unknown", "Неизвестна"};
constexpr TextPair kRow{", row ", ", ред "};
constexpr TextPair kApply{"Apply tariffs", "Запиши тарифите"};
// Ends the message after every failed import; when the repository refused the batch, the shared
// "changed" text comes before it.
constexpr TextPair kImportNotConfirmed{"The save was not confirmed. Refresh this review to check the current prices before "
                                       "trying again.",
    "Записването не е потвърдено. Обновете този преглед, за да проверите текущите цени, преди да опитате отново."};
constexpr TextPair kSaved{"Saved ", "Записани са "};
constexpr TextPair kSavedRows{" tariff rows.", " реда с тарифи."};

// Sets the order of the counts in the summary and of the row groups below it.
constexpr BaumitTariffImportAction kActionOrder[] = {BaumitTariffImportAction::newDestination,
    BaumitTariffImportAction::newVersion, BaumitTariffImportAction::correction, BaumitTariffImportAction::unchanged};

int countOf(const BaumitTariffImportReview& review, BaumitTariffImportAction action)
{
    return int(std::count_if(review.rows.cbegin(), review.rows.cend(),
        [action](const BaumitTariffImportRow& row) { return row.action == action; }));
}

// True when at least one row is not unchanged: 5 rows with 4 unchanged give 4 < 5. A review
// without rows gives 0 < 0 and so has no changes.
bool hasChanges(const BaumitTariffImportReview& review)
{
    return countOf(review, BaumitTariffImportAction::unchanged) < review.rows.size();
}

bool hasClearing(const BaumitTariffImportReview& review)
{
    return std::any_of(review.rows.cbegin(), review.rows.cend(), [](const BaumitTariffImportRow& row) { return row.clearsPrice(); });
}

// One amount tile: its label with " (EUR)" over the amount, "Unknown" on the tinted tile.
QWidget* amountTile(const QString& label, std::optional<qint64> cents, QWidget* parent)
{
    auto* tile = new TariffPriceCard(label, cents, parent);
    // The equal width keeps the existing and the imported amounts in line under each other; three
    // tiles with two gaps of 8 take 556 pixels.
    tile->setFixedWidth(180);
    // A caption longer than the tile goes onto a second line rather than lose its currency.
    if (QLabel* caption = tile->findChild<QLabel*>(u"tariffPriceLabel"_s))
        caption->setWordWrap(true);
    // Replaces the card's own text for a missing amount. The labels are found by object name, and
    // a name that no longer matches is skipped without any error.
    if (!cents)
        if (QLabel* value = tile->findChild<QLabel*>(u"tariffPriceValue"_s))
            value->setText(AppStrings::of(parent)(kUnknown));
    return tile;
}

// The total is known only when both parts are: a base of 1250 cents with an unknown toll shows
// "Unknown", not 1250, which would look like a full price.
QWidget* amountRow(std::optional<qint64> base, std::optional<qint64> toll, QWidget* parent)
{
    const AppStrings& s = AppStrings::of(parent);
    std::optional<qint64> total;
    if (base && toll)
        total = *base + *toll;
    auto* row = new QWidget(parent);
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(8);
    line->addWidget(amountTile(s(kBaumitBaseLabel), base, row));
    line->addWidget(amountTile(s(kBaumitTollLabel), toll, row));
    line->addWidget(amountTile(s(commonTexts::total), total, row));
    line->addStretch(1);
    return row;
}
} // namespace

// The switch has no default label, so a compiler can warn when a new issue type lacks a text; a
// value outside the enum gives an empty string.
QString baumitImportIssueText(BaumitTariffImportIssueType type, Language language)
{
    const auto pick = [language](TextPair text) { return text.pick(language); };
    switch (type) {
    case BaumitTariffImportIssueType::invalidWorkbook:
        return pick({"The file is not a valid template-compatible XLSX workbook.", "Файлът не е валидна XLSX работна книга, съвместима с шаблона."});
    case BaumitTariffImportIssueType::fileTooLarge:
        // The limits in these texts are plain words and nothing here enforces them, so a changed
        // limit has to be changed in both languages too.
        return pick({"The workbook exceeds the 10 MB file or 50 MB expanded-content limit.",
            "Работната книга надвишава лимита от 10 MB за файл или 50 MB за разархивирано съдържание."});
    case BaumitTariffImportIssueType::tooManyRows:
        return pick({"The workbook contains more than 5,000 populated data rows.", "Работната книга съдържа повече от 5000 попълнени реда с данни."});
    case BaumitTariffImportIssueType::empty:
        return pick({"No destinations were entered. Fill at least one row in either origin sheet.",
            "Не са въведени населени места. Попълнете поне един ред в листа на някой от заводите."});
    case BaumitTariffImportIssueType::headers:
        return pick({"Use the three columns from the template, with the headers in the first row.",
            "Използвайте трите колони от шаблона със заглавия на първия ред."});
    case BaumitTariffImportIssueType::unsupportedSheet:
        return pick({"This populated sheet is not Yambol, Elin Pelin or Instructions. Use the template sheet names.",
            "Този попълнен лист не е Ямбол, Елин Пелин или Инструкции. Използвайте имената на листовете от шаблона."});
    case BaumitTariffImportIssueType::formula:
        return pick({"Input cells must contain values, not formulas.", "Входните клетки трябва да съдържат стойности, а не формули."});
    case BaumitTariffImportIssueType::missingDestination:
        return pick({"Enter a destination for this row.", "Въведете населено място за този ред."});
    case BaumitTariffImportIssueType::invalidDestination:
        return pick({"Enter a destination name of 1–120 characters, including the region for distinct villages.",
            "Въведете име на населено място от 1 до 120 знака, с област за различни села с еднакво име."});
    case BaumitTariffImportIssueType::invalidAmount:
        return pick({"Enter a nonnegative EUR amount with up to two decimal places, or leave it blank.",
            "Въведете неотрицателна сума в EUR с до два знака след запетаята или оставете празно."});
    case BaumitTariffImportIssueType::duplicate:
        return pick({"Equivalent destinations occur more than once within this origin.",
            "Еквивалентно населено място се среща повече от веднъж за този завод."});
    }
    return {};
}

// Returns both languages so that the caller picks one; the same label serves the group headings
// and the line on each row's card.
TextPair baumitImportActionLabel(BaumitTariffImportAction action)
{
    switch (action) {
    case BaumitTariffImportAction::newDestination:
        return {"Add destination", "Добавяне на населено място"};
    case BaumitTariffImportAction::newVersion:
        return {"Create dated rate", "Нова датирана тарифа"};
    case BaumitTariffImportAction::correction:
        return {"Correct rate for this date", "Корекция на тарифата за тази дата"};
    case BaumitTariffImportAction::unchanged:
        break;
    }
    return {"Unchanged", "Без промяна"};
}

// Builds the parts that stay for the dialog's life, namely title, scroll area and buttons, then
// watches the account, draws once and starts the first load.
BaumitImportReviewDialog::BaumitImportReviewDialog(ProviderContainer& account, QString userId, BaumitTariffWorkbook workbook,
    QDate startDay, QString fileName, QWidget* parent)
    : QDialog(parent), m_account(account), m_userId(std::move(userId)), m_workbook(std::move(workbook)),
      m_fileName(std::move(fileName)), m_validFrom(startDay)
{
    setObjectName(u"baumitImportReviewDialog"_s);
    setModal(true);
    setMaximumWidth(1000);
    resize(860, 640);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(16, 16, 16, 16);
    m_title = plainTextLabel(QString(), u"baumit-import-title"_s, this);
    QFont titleFont = m_title->font();
    titleFont.setPixelSize(20);
    m_title->setFont(titleFont);
    outer->addWidget(m_title);
    outer->addSpacing(8);
    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    m_body = new QWidget(scroll);
    // present() empties and refills this column, so no member may keep a pointer to a widget
    // inside it.
    m_column = new QVBoxLayout(m_body);
    scroll->setWidget(m_body);
    outer->addWidget(scroll, 1);
    outer->addSpacing(12);
    auto* actions = new QHBoxLayout;
    actions->setSpacing(8);
    actions->addStretch(1);
    // The three buttons stand outside the scrolled body and survive each rebuild, so the check
    // boxes can update Apply directly.
    m_refresh = tariffActionButton(u"baumit-import-refresh"_s, true, this);
    connect(m_refresh, &QPushButton::clicked, this, &BaumitImportReviewDialog::startBuild);
    actions->addWidget(m_refresh);
    m_close = tariffActionButton(u"baumit-import-close"_s, true, this);
    connect(m_close, &QPushButton::clicked, this, &BaumitImportReviewDialog::finish);
    actions->addWidget(m_close);
    m_apply = tariffActionButton(u"baumit-import-apply"_s, false, this);
    connect(m_apply, &QPushButton::clicked, this, &BaumitImportReviewDialog::apply);
    actions->addWidget(m_apply);
    outer->addLayout(actions);
    // Set up after the widgets, because the callback draws. Raising m_generation makes a running
    // build drop its result, and clearing m_loading lets the user close the dialog although that
    // build will no longer do so.
    m_accountWatch = watchTariffAccount(m_account, this, m_userId, [this] {
        ++m_generation;
        m_locked = true;
        m_review.reset();
        m_loading = false;
        m_error = AppStrings::of(this)(kBaumitAccessText);
        present();
    });
    // Drawn before any load, so a workbook that cannot be reviewed still shows its issues; for
    // such a workbook no catalogue is loaded.
    present();
    if (isReviewableWorkbook(m_workbook))
        startBuild();
}

BaumitImportReviewDialog::~BaumitImportReviewDialog() = default;

// The flag makes the lock lasting: signing in again as the first user does not reopen the review.
// The comparison with the current user also covers a change the watch has not yet reported.
bool BaumitImportReviewDialog::forCurrentUser() const { return !m_locked && tariffScreenUser(m_account) == m_userId; }

// Holds all conditions for applying: no wait, the same user, a reviewable workbook and a review
// with changes, plus a confirmation for each kind of risky row. With 2 corrections, one of them
// clearing an amount, both boxes must be ticked; with new destinations alone, neither is needed.
bool BaumitImportReviewDialog::canApply() const
{
    if (m_loading || !forCurrentUser() || !isReviewableWorkbook(m_workbook) || !m_review || !hasChanges(*m_review))
        return false;
    if (countOf(*m_review, BaumitTariffImportAction::correction) > 0 && !m_replacementsConfirmed)
        return false;
    return !hasClearing(*m_review) || m_clearingConfirmed;
}

// The day decides whether a row is a new version, a correction or unchanged, so the old review
// cannot be kept and is built again.
void BaumitImportReviewDialog::setValidFrom(QDate day)
{
    m_validFrom = day;
    startBuild();
}

void BaumitImportReviewDialog::startBuild()
{
    // Without a load to start, drawing again still brings the buttons and texts up to date.
    if (!forCurrentUser() || !isReviewableWorkbook(m_workbook)) {
        present();
        return;
    }
    // build() gets the guarded pointer as a parameter, which the coroutine keeps in its own frame,
    // so it can tell after the wait whether the dialog still exists.
    startOwnedTask(this, u"baumitImportReview"_s, [self = QPointer<BaumitImportReviewDialog>(this)]() -> QCoro::Task<void> {
        co_await build(self);
    });
}

// The dialog has to exist on entry, since self is used unchecked up to the wait.
QCoro::Task<void> BaumitImportReviewDialog::build(QPointer<BaumitImportReviewDialog> self)
{
    // Each build takes a new number. If build 1 is still waiting when build 2 starts, it finds 2
    // instead of 1 and leaves the newer state alone.
    const int generation = ++self->m_generation;
    self->m_loading = true;
    self->m_review.reset();
    // The ticks belong to the review just dropped; kept, they would approve rows the user has not
    // seen.
    self->m_replacementsConfirmed = false;
    self->m_clearingConfirmed = false;
    self->m_error.clear();
    self->present();
    // Taken before the wait, because self may be null afterwards.
    ProviderContainer& account = self->m_account;
    // The account may end (a sign-out, a restart) while the catalogue loads: it is touched after
    // the wait only while both the dialog and the account live.
    const AsyncGuard::Ticket alive = AsyncGuard::ticketFor(self.data()) & account.lifetimeTicket();
    std::optional<BaumitTariffImportReview> review;
    QString failure;
    try {
        auto loading = account.read(baumitTariffRepositoryProvider).loadCatalogue();
        const BaumitTariffCatalogue catalogue = co_await std::move(loading);
        // The ticket is tested first, as the other conditions read the dialog and the account.
        if (alive && self->m_generation == generation && self->forCurrentUser()) {
            account.invalidate(baumitMatcherProvider);
            review = buildBaumitImportReview(catalogue, self->m_userId, self->m_validFrom, self->m_workbook);
        }
    } catch (const std::exception& error) {
        failure = QString::fromUtf8(error.what());
    }
    // Leaves without clearing m_loading: a newer build still needs it, and the account callback
    // has already cleared it.
    if (!alive || self->m_generation != generation || !self->forCurrentUser())
        co_return;
    if (!failure.isEmpty()) {
        // The reason goes to the log and the user reads a general text. The review stays empty,
        // which keeps Apply off until a refresh succeeds.
        qDebug().noquote() << "Baumit tariff import review failed: " + failure;
        self->m_error = AppStrings::of(self.data())(tariffsSharedTexts::importLoadFailed);
    }
    self->m_review = std::move(review);
    self->m_loading = false;
    self->present();
}

void BaumitImportReviewDialog::apply()
{
    // Checked again on the click, so the rule does not rest on the button's state alone.
    if (!canApply())
        return;
    m_loading = true;
    m_error.clear();
    // Set before the outcome is known, because finish() needs it exactly when the outcome stays
    // unclear.
    m_applyAttempted = true;
    present();
    // Works on copies of the review and the confirmations as they were at the click, so a change
    // of account that resets m_review does not alter the running import.
    startOwnedTask(this, u"baumitImportApply"_s,
        [self = QPointer<BaumitImportReviewDialog>(this), &account = m_account, review = *m_review,
            replacements = m_replacementsConfirmed, clearing = m_clearingConfirmed,
            accountAlive = m_account.lifetimeTicket()]() -> QCoro::Task<void> {
            std::optional<BaumitTariffImportResult> result;
            QString failure;
            bool refused = false;
            try {
                auto importing = account.read(baumitTariffRepositoryProvider).importTariffs(review, replacements, clearing);
                result = co_await std::move(importing);
            } catch (const BaumitTariffSaveError& error) {
                refused = true;
                failure = error.message();
            } catch (const std::exception& error) {
                failure = QString::fromUtf8(error.what());
                // The handling below recognises a failure by its text, so an exception without one
                // gets a placeholder.
                if (failure.isEmpty())
                    failure = u"unknown"_s;
            }
            // An account that ended (a sign-out, a restart) while the import waited is not touched.
            if (!self || !accountAlive)
                co_return;
            self->m_loading = false;
            // When the user changed during the wait, a finished import is not announced; the code
            // goes on to present(), which shows the locked state.
            if (result && self->forCurrentUser()) {
                account.invalidate(baumitMatcherProvider);
                const AppStrings& s = AppStrings::of(self.data());
                // Shown on the parent, since this dialog closes next. Created and updated versions
                // are added: 3 and 2 read "Saved 5 tariff rows."
                showFloatingSnackMessage(self->parentWidget(),
                    s(kSaved) + QString::number(result->createdVersions + result->updatedVersions) + s(kSavedRows));
                self->accept();
                co_return;
            }
            if (!failure.isEmpty()) {
                qDebug().noquote() << "Baumit tariff batch save failed: " + failure;
                const AppStrings& s = AppStrings::of(self.data());
                // The prices may or may not have been stored, so the old comparison no longer
                // holds. Without a review Apply stays off, and the user has to refresh and confirm
                // again before another attempt.
                self->m_review.reset();
                self->m_replacementsConfirmed = false;
                self->m_clearingConfirmed = false;
                self->m_error = refused ? s(tariffsSharedTexts::changed) + u' ' + s(kImportNotConfirmed) : s(kImportNotConfirmed);
            }
            self->present();
        });
}

void BaumitImportReviewDialog::pickValidFrom()
{
    const QString title = AppStrings::of(this)(kBaumitValidFrom);
    startOwnedTask(this, u"baumitImportValidFrom"_s, [self = QPointer<BaumitImportReviewDialog>(this), title]() -> QCoro::Task<void> {
        // The picker offers only days from the first to the last tariff day.
        auto picking = showSingleDateDialog(self, self->m_validFrom, title, self->m_account.clock(), firstTariffDay(),
            lastTariffDay());
        const std::optional<QDate> day = co_await std::move(picking);
        // Cancelling gives no day and changes nothing. The dialog or its user may also have gone
        // while the picker was open.
        if (self && day && self->forCurrentUser())
            self->setValidFrom(*day);
    });
}

void BaumitImportReviewDialog::finish()
{
    // Ignored during a load or an import, so the dialog does not close before the result can be
    // reported.
    if (m_loading)
        return;
    // After a failed apply, a refreshed review without changes shows the rows were saved after all.
    done(m_applyAttempted && m_review && !hasChanges(*m_review) ? QDialog::Accepted : QDialog::Rejected);
}

// Escape and the window's close button arrive here in Qt, so they follow the same rules as the
// Close button, including the accepted result after an import that proved to be saved. finish()
// calls done(), not reject(), so this does not loop.
void BaumitImportReviewDialog::reject()
{
    if (m_loading)
        return;
    finish();
}

void BaumitImportReviewDialog::changeEvent(QEvent* event)
{
    QDialog::changeEvent(event);
    // m_apply is the last widget the constructor creates, so a null pointer means present() would
    // still meet missing parts. Texts and icon colours are resolved while drawing, which is why a
    // new language or palette needs a full redraw.
    if (m_apply && (event->type() == QEvent::LanguageChange || event->type() == QEvent::PaletteChange))
        present();
}

// Rebuilds the body from the members on every call; whatever has to survive, such as the ticks,
// therefore lives in a member and not in a widget.
void BaumitImportReviewDialog::present()
{
    const AppStrings& s = AppStrings::of(this);
    const bool reviewable = isReviewableWorkbook(m_workbook);
    setWindowTitle(s(kImportTitle));
    m_title->setText(s(kImportTitle));
    clearLayoutLater(m_column);
    const auto add = [this](QWidget* widget, int spaceAbove = 0) {
        if (spaceAbove)
            m_column->addSpacing(spaceAbove);
        m_column->addWidget(widget);
    };
    const auto text = [this](const QString& value, const QString& name) {
        QLabel* label = plainTextLabel(value, name, m_body);
        label->setWordWrap(true);
        return label;
    };
    add(text(m_fileName, u"baumit-import-file"_s));
    add(text(s(kImportIntro), u"baumit-import-intro"_s), 8);
    auto* dateButton = new QPushButton(s(kBaumitValidFrom) + u": "_s + tariffDayText(m_validFrom), m_body);
    dateButton->setObjectName(u"baumit-import-valid-from"_s);
    dateButton->setIcon(materialIconOf(materialIcon::dateRange, themeOf(this).scheme.primary, 18));
    // The day is fixed during a wait, so a running load or import keeps the day shown.
    dateButton->setEnabled(!m_loading && forCurrentUser() && reviewable);
    connect(dateButton, &QPushButton::clicked, this, &BaumitImportReviewDialog::pickValidFrom);
    m_column->addSpacing(12);
    m_column->addWidget(dateButton, 0, Qt::AlignLeft);
    if (m_loading) {
        QProgressBar* progress = busyBar(u"baumit-import-progress"_s, m_body);
        progress->setMaximumWidth(QWIDGETSIZE_MAX);
        add(progress, 12);
    }
    if (!m_error.isEmpty()) {
        QLabel* error = tariffErrorLabel(u"baumit-import-error"_s, m_body);
        error->setText(m_error);
        add(error, 12);
    }
    if (!m_workbook.issues.isEmpty())
        add(text(s(kCorrectWorkbook), u"baumit-import-correct-workbook"_s), 12);
    if (m_review) {
        // Zero counts are listed here, as in "New destinations: 3 · New dated rates: 0", whereas
        // the groups below leave out empty actions.
        QString summary;
        for (int i = 0; i < 4; ++i)
            summary += s(kSummary[i]) + QString::number(countOf(*m_review, kActionOrder[i]));
        add(text(summary, u"baumit-import-summary"_s), 12);
        if (!hasChanges(*m_review))
            add(text(s(kNoChanges), u"baumit-import-no-changes"_s), 12);
        // The box appears under the same condition canApply() tests, so a required confirmation
        // can be given on screen.
        if (countOf(*m_review, BaumitTariffImportAction::correction) > 0) {
            auto* box = new QCheckBox(s(kConfirmCorrections), m_body);
            box->setObjectName(u"baumit-import-confirm-corrections"_s);
            // Restored before the signal is connected, so redrawing does not count as a click.
            box->setChecked(m_replacementsConfirmed);
            box->setEnabled(!m_loading);
            // Only the flag and the Apply button change. Calling present() here would replace the
            // very box that is sending the signal.
            connect(box, &QCheckBox::toggled, this, [this](bool on) {
                m_replacementsConfirmed = on;
                m_apply->setEnabled(canApply());
            });
            add(box);
        }
        // A row can be a correction and clear an amount as well, in which case both boxes appear.
        if (hasClearing(*m_review)) {
            auto* box = new QCheckBox(s(kConfirmClearing), m_body);
            box->setObjectName(u"baumit-import-confirm-clearing"_s);
            box->setChecked(m_clearingConfirmed);
            box->setEnabled(!m_loading);
            connect(box, &QCheckBox::toggled, this, [this](bool on) {
                m_clearingConfirmed = on;
                m_apply->setEnabled(canApply());
            });
            add(box);
        }
    }
    for (const BaumitTariffWorkbookIssue& issue : m_workbook.issues) {
        auto* card = new QFrame(m_body);
        card->setObjectName(u"baumit-import-issue"_s);
        card->setFrameShape(QFrame::StyledPanel);
        auto* lines = new QVBoxLayout(card);
        lines->setContentsMargins(12, 12, 12, 12);
        // An issue without a sheet name shows its message alone. Row numbers below 1 are shown as
        // 1, so an issue with row 0 reads ", row 1" after the sheet name.
        if (!issue.sheetName.isEmpty())
            lines->addWidget(plainTextLabel(issue.sheetName + s(kRow) + QString::number(std::max(issue.rowNumber, 1)), card));
        QLabel* message = tariffErrorLabel(u"baumit-import-issue-text"_s, card);
        message->setText(baumitImportIssueText(issue.type, s.language()));
        lines->addWidget(message);
        add(card);
    }
    if (m_review) {
        // One pass over the rows per action groups them while keeping the review's order within
        // each group.
        for (BaumitTariffImportAction action : kActionOrder) {
            const int count = countOf(*m_review, action);
            if (count == 0)
                continue;
            QLabel* heading = text(s(baumitImportActionLabel(action)) + u" ("_s + QString::number(count) + u")"_s,
                u"baumit-import-group:"_s + storedValue(action));
            QFont bold = heading->font();
            bold.setBold(true);
            heading->setFont(bold);
            add(heading, 12);
            for (const BaumitTariffImportRow& row : m_review->rows) {
                if (row.action != action)
                    continue;
                auto* card = new QFrame(m_body);
                card->setObjectName(u"baumit-import-row"_s);
                card->setFrameShape(QFrame::StyledPanel);
                auto* lines = new QVBoxLayout(card);
                lines->setContentsMargins(12, 12, 12, 12);
                // A matched row is titled with the saved name. If the trimmed workbook name
                // differs from it, the card adds the name as written, so the user can check the
                // match; spaces around the name alone do not count as a difference.
                const QString written = row.source.name.trimmed();
                const QString shownName = row.destination ? row.destination->name : written;
                QLabel* title = plainTextLabel(shownName, u"baumit-import-row-name"_s, card);
                title->setFont(bold);
                lines->addWidget(title);
                lines->addWidget(plainTextLabel(row.source.sheetName + s(kRow) + QString::number(row.source.rowNumber)
                        + u" · "_s + s(baumitImportActionLabel(row.action)),
                    card));
                if (written != shownName)
                    lines->addWidget(plainTextLabel(row.source.name, u"baumit-import-row-written"_s, card));
                // A row without a saved destination has no earlier price, so its card shows the
                // imported one only.
                if (row.destination) {
                    lines->addSpacing(8);
                    lines->addWidget(plainTextLabel(s(kExistingPrice), u"baumit-import-row-existing"_s, card));
                    lines->addWidget(amountRow(row.currentBaseCents, row.currentTollCents, card));
                }
                lines->addSpacing(8);
                lines->addWidget(plainTextLabel(s(kImportedPrice), u"baumit-import-row-imported"_s, card));
                lines->addWidget(amountRow(row.source.baseCents, row.source.tollCents, card));
                add(card);
            }
        }
    }
    // Takes the spare height, which keeps a short review at the top of the scroll area.
    m_column->addStretch(1);
    m_refresh->setText(s(commonTexts::refresh));
    m_refresh->setIcon(materialIconOf(materialIcon::refresh, themeOf(this).scheme.primary, 18));
    // Hidden for a workbook that cannot be reviewed, because startBuild() would load nothing for
    // it.
    m_refresh->setVisible(reviewable);
    m_refresh->setEnabled(!m_loading && forCurrentUser());
    m_close->setText(s(commonTexts::close));
    m_close->setEnabled(!m_loading);
    m_apply->setText(s(kApply));
    // Asked again on every redraw, since the review, the wait, the user and the ticks can each
    // change the answer.
    m_apply->setEnabled(canApply());
}

} // namespace quorvane
