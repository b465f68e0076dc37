/*
 * Lists the destinations of one loading factory with their prices on a chosen day, and opens the
 * editor to add or change one. present() sets the frame and its texts and ends in presentList(),
 * which rebuilds the cards; a new search text or factory needs only the second. The catalogue
 * listener runs present(), so a saved change arrives by the same path: an accepted editor
 * invalidates the catalogue and its reload redraws the list. After an account change
 * m_accountChanged stays set, and just the lock text and the close button remain.
 */
#include "tariffs/ui/AustrotermTariffsDialog.h"

#include "core/runtime/AsyncValue.h"
#include "core/runtime/BackgroundTask.h"
#include "core/runtime/ProviderContainer.h"
#include "core/shell/AppStrings.h"
#include "core/shell/AppTheme.h"
#include "core/shell/CommonTexts.h"
#include "core/ui/DateSelection.h"
#include "core/ui/MaterialIcons.h"
#include "core/ui/ModalDialogs.h"
#include "core/ui/ProgressIndicators.h"
#include "core/ui/ScreenState.h"
#include "core/ui/TextLabels.h"
#include "core/ui/ThemeAccess.h"
#include "core/util/SofiaTime.h"
#include "tariffs/data/TariffProviders.h"
#include "tariffs/ui/AustrotermTariffEditor.h"
#include "tariffs/ui/TariffPriceCard.h"
#include "tariffs/ui/TariffScreenParts.h"
#include "tariffs/ui/TariffsSharedTexts.h"

#include <QComboBox>
#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace quorvane {

namespace {
// The order is that of the entries in the factory box: 0 is Sofia and 1 is Aytos. The constructor,
// the box's handler and present() all rely on it.
constexpr TextPair kOriginNames[] = {{"Sofia", "София"}, {"Aytos", "Айтос"}};
constexpr TextPair kAddDestination{"Add destination", "Добави дестинация"};
constexpr TextPair kRatesDate{"Rates date", "Дата на цените"};
} // namespace

// Gives two lines: the three prices valid on the day, then the first days of all versions, whether
// before or after that day. A missing price is a dash. If no version is found for the day, the
// first line is "— / — / — EUR" and the second still shows when prices exist.
QString austrotermPriceLine(const AustrotermDestination& destination, const QDate& day, Language language)
{
    const std::optional<AustrotermTariffVersion> version = destination.versionAt(day);
    QStringList prices;
    for (int i = 0; i < 3; ++i) {
        const std::optional<qint64> cents = version ? version->prices[i] : std::nullopt;
        prices.append(cents ? tariffPriceText(cents, language) : u"—"_s);
    }
    QStringList days;
    for (const AustrotermTariffVersion& each : destination.versions)
        days.append(tariffDayText(each.validFrom));
    return prices.join(u" / "_s) + u" EUR\n"_s + days.join(u", "_s);
}

// The user is noted once, on opening; the account watch and each editor opened from here work with
// that value. The rates date starts as the current calendar day in Sofia, taken from the account's
// clock.
AustrotermTariffsDialog::AustrotermTariffsDialog(ProviderContainer& account, QWidget* parent)
    : QDialog(parent), m_account(account), m_screenUser(tariffScreenUser(account)),
      m_ratesDate(sofiaCalendarDay(account.clock().now()))
{
    setObjectName(u"austrotermTariffsDialog"_s);
    setModal(true);
    resize(850, 560);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(16, 16, 16, 16);
    m_content = new QWidget(this);
    auto* column = new QVBoxLayout(m_content);
    column->setContentsMargins(0, 0, 0, 0);
    m_explanation = plainTextLabel(QString(), u"austroterm-explanation"_s, m_content);
    m_explanation->setWordWrap(true);
    column->addWidget(m_explanation);
    auto* row = new QHBoxLayout;
    m_originLabel = plainTextLabel(m_content);
    row->addWidget(m_originLabel);
    m_originBox = new QComboBox(m_content);
    m_originBox->setObjectName(u"austroterm-origin"_s);
    // The entries start without text because present() names them in the current language, and
    // does so again when the language changes.
    m_originBox->addItem(QString(), storedValue(AustrotermOrigin::sofia));
    m_originBox->addItem(QString(), storedValue(AustrotermOrigin::aytos));
    // activated is sent for a choice by the user, not for setCurrentIndex(), so present() can set
    // the index without coming back here.
    connect(m_originBox, &QComboBox::activated, this, [this](int index) {
        m_origin = index == 1 ? AustrotermOrigin::aytos : AustrotermOrigin::sofia;
        presentList();
    });
    row->addWidget(m_originBox);
    m_dateButton = new QPushButton(m_content);
    m_dateButton->setObjectName(u"austroterm-rates-date"_s);
    connect(m_dateButton, &QPushButton::clicked, this, &AustrotermTariffsDialog::pickRatesDate);
    row->addWidget(m_dateButton);
    m_refresh = new QToolButton(m_content);
    m_refresh->setObjectName(u"austroterm-refresh"_s);
    connect(m_refresh, &QToolButton::clicked, this, [this] { m_account.invalidate(austrotermCatalogueProvider); });
    row->addWidget(m_refresh);
    row->addStretch(1);
    column->addLayout(row);
    m_search = new QLineEdit(m_content);
    m_search->setObjectName(u"austroterm-search"_s);
    m_search->setClearButtonEnabled(true);
    // Lower-cased once here and compared with lower-cased names in presentList(), so the search
    // ignores case. An empty text matches every name.
    connect(m_search, &QLineEdit::textChanged, this, [this](const QString& text) {
        m_searchText = text.toLower();
        presentList();
    });
    column->addWidget(m_search);
    auto* scroll = new QScrollArea(m_content);
    scroll->setObjectName(u"austroterm-list"_s);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setMinimumHeight(320);
    m_list = new QWidget(scroll);
    m_listColumn = new QVBoxLayout(m_list);
    scroll->setWidget(m_list);
    column->addWidget(scroll, 1);
    outer->addWidget(m_content, 1);
    // Shares the outer layout with m_content; present() shows one and hides the other.
    m_lock = plainTextLabel(QString(), u"austroterm-account-changed"_s, this);
    m_lock->setWordWrap(true);
    outer->addWidget(m_lock, 1, Qt::AlignTop);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    m_close = tariffActionButton(u"austroterm-close"_s, true, this);
    connect(m_close, &QPushButton::clicked, this, &QDialog::reject);
    buttons->addWidget(m_close);
    m_add = tariffActionButton(u"austroterm-add"_s, false, this);
    connect(m_add, &QPushButton::clicked, this, [this] { openEditor(std::nullopt); });
    buttons->addWidget(m_add);
    outer->addLayout(buttons);
    m_accountWatch = watchTariffAccount(m_account, this, m_screenUser, [this] { checkAccount(); });
    // Runs for loading, failure and arrival of the catalogue alike; presentList() picks what to
    // show for each.
    m_catalogueWatch = m_account.listen(austrotermCatalogueProvider, [this] { present(); });
    present();
}

AustrotermTariffsDialog::~AustrotermTariffsDialog() = default;

// The loaded catalogue holds the dated versions of each destination, so another day needs new
// price lines but no reload.
void AustrotermTariffsDialog::setRatesDate(QDate day)
{
    m_ratesDate = day;
    present();
}

void AustrotermTariffsDialog::checkAccount()
{
    if (!m_accountChanged) {
        // One way: the user closes the dialog and opens it again as the new account.
        m_accountChanged = true;
        // Stops listening before the redraw, so that later changes of the catalogue, now under
        // another account, no longer reach this dialog.
        m_catalogueWatch.reset();
        present();
    }
}

void AustrotermTariffsDialog::pickRatesDate()
{
    const QString title = AppStrings::of(this)(kRatesDate);
    pickTariffDay(this, u"austrotermRatesDate"_s, m_account, m_ratesDate, title, [this](QDate day) { setRatesDate(day); });
}

// No destination means a new one. Nothing opens after an account change or without a signed-in
// user, since the editor needs the user it saves for.
void AustrotermTariffsDialog::openEditor(std::optional<AustrotermDestination> destination)
{
    if (m_accountChanged || !m_screenUser)
        return;
    // The rates date becomes the first valid-from day in the editor. m_origin also fits an
    // existing destination, because the list shows only those of the selected factory.
    auto* editor = new AustrotermTariffEditor(m_account, m_origin, m_ratesDate, *m_screenUser, std::move(destination), this);
    // The editor deletes itself when closed, so the task below holds it, like this dialog, through
    // a QPointer.
    editor->setAttribute(Qt::WA_DeleteOnClose);
    startOwnedTask(this, u"austrotermTariffEditor"_s,
        [self = QPointer<AustrotermTariffsDialog>(this), editor = QPointer<AustrotermTariffEditor>(editor),
            accountAlive = m_account.lifetimeTicket()]() -> QCoro::Task<void> {
            // The dialog and the account can both be gone when this returns. m_account is a
            // reference, so the lifetime ticket has to be tested before it is used. A cancelled
            // editor leaves the catalogue as it is.
            const int result = co_await openAndAwait(editor);
            // The account may end (a sign-out, a restart) while the editor is open.
            if (self && accountAlive && result == QDialog::Accepted && self->isVisible() && !self->m_accountChanged)
                self->m_account.invalidate(austrotermCatalogueProvider);
        });
}

void AustrotermTariffsDialog::changeEvent(QEvent* event)
{
    QDialog::changeEvent(event);
    // m_add is the last widget the constructor creates, so a change event that comes earlier does
    // not reach present() with widgets still missing.
    if (m_add && (event->type() == QEvent::LanguageChange || event->type() == QEvent::PaletteChange))
        present();
}

void AustrotermTariffsDialog::present()
{
    const AppStrings& s = AppStrings::of(this);
    setWindowTitle(s(tariffsSharedTexts::austrotermTariffs));
    m_content->setVisible(!m_accountChanged);
    m_lock->setVisible(m_accountChanged);
    m_lock->setText(s(kAccountChangedText));
    m_close->setText(s(commonTexts::close));
    m_add->setText(s(kAddDestination));
    m_add->setVisible(!m_accountChanged && m_screenUser.has_value());
    // Returns before the catalogue is read, so a locked dialog does not touch the data of the new
    // account.
    if (m_accountChanged)
        return;
    m_explanation->setText(s(kAustrotermExplanation));
    m_originLabel->setText(s(tariffsSharedTexts::loadingFactory));
    for (int i = 0; i < 2; ++i)
        m_originBox->setItemText(i, s(kOriginNames[i]));
    m_originBox->setCurrentIndex(m_origin == AustrotermOrigin::aytos ? 1 : 0);
    m_dateButton->setText(tariffDayText(m_ratesDate));
    m_refresh->setToolTip(s(commonTexts::refresh));
    m_refresh->setIcon(materialIconOf(materialIcon::refresh, themeOf(this).scheme.onSurface, 20));
    m_search->setPlaceholderText(s(commonTexts::search));
    // Adding waits for a loaded catalogue, while the button itself is already visible.
    m_add->setEnabled(m_account.read(austrotermCatalogueProvider).hasValue());
    presentList();
}

void AustrotermTariffsDialog::presentList()
{
    // The list is rebuilt from nothing on each call, so no card has to be matched with a changed
    // destination.
    clearLayoutLater(m_listColumn);
    if (m_accountChanged)
        return;
    const AppStrings& s = AppStrings::of(this);
    const AsyncValue<QList<AustrotermDestination>>& catalogue = m_account.read(austrotermCatalogueProvider);
    // Loading is tested first, so during a reload the progress bar takes the place of the cards or
    // of an earlier error.
    if (catalogue.isLoading()) {
        m_listColumn->addWidget(busyBar(u"austroterm-loading"_s, m_list), 0, Qt::AlignHCenter);
    } else if (catalogue.hasError()) {
        QLabel* failure = tariffErrorLabel(u"austroterm-load-failed"_s, m_list);
        failure->setText(s(kAustrotermFailure));
        m_listColumn->addWidget(failure);
    } else {
        const QColor iconColour = themeOf(this).scheme.onSurfaceVariant;
        for (const AustrotermDestination& destination : catalogue.value()) {
            if (destination.origin != m_origin || !destination.name.toLower().contains(m_searchText))
                continue;
            auto* card = new QFrame(m_list);
            // The id in the object name tells the cards apart; the edit button is named in the
            // same way.
            card->setObjectName(u"austroterm-destination:"_s + destination.id);
            card->setFrameShape(QFrame::StyledPanel);
            auto* row = new QHBoxLayout(card);
            auto* texts = new QVBoxLayout;
            QLabel* name = plainTextLabel(destination.name, u"austroterm-destination-name"_s, card);
            QFont bold = name->font();
            bold.setBold(true);
            name->setFont(bold);
            texts->addWidget(name);
            texts->addWidget(plainTextLabel(austrotermPriceLine(destination, m_ratesDate, s.language()),
                u"austroterm-destination-prices"_s, card));
            row->addLayout(texts, 1);
            auto* edit = new QToolButton(card);
            edit->setObjectName(u"austroterm-edit:"_s + destination.id);
            edit->setToolTip(s(commonTexts::edit));
            edit->setIcon(materialIconOf(materialIcon::edit, iconColour, 20));
            // The destination is captured by copy: the catalogue can be replaced while the card is
            // still there, and a reference into its list would then dangle.
            connect(edit, &QToolButton::clicked, this, [this, destination] { openEditor(destination); });
            row->addWidget(edit, 0, Qt::AlignTop);
            m_listColumn->addWidget(card);
        }
    }
    // Takes up the spare height, so that a few cards stay at the top instead of spreading out.
    m_listColumn->addStretch(1);
}

} // namespace quorvane
