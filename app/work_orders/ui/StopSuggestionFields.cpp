/*
 * Offers suggestions under a text input while the user types. The shared base turns typing into a
 * delayed searchTyped() call, watches the input's focus through an event filter and numbers the
 * requests in m_requestCounter, so that an answer overtaken by newer text, a newer search or a
 * loss of focus is dropped. The company field runs the search as a coroutine, lists the answer in
 * an overlay and reports typed text through changed() and a picked row through selected().
 */
#include "work_orders/ui/StopSuggestionFields.h"

#include "core/runtime/BackgroundTask.h"
#include "core/runtime/FutureProvider.h"
#include "core/runtime/ProviderContainer.h"
#include "core/shell/AppStrings.h"
#include "core/ui/MaterialIcons.h"
#include "core/ui/SuggestionOverlay.h"
#include "core/ui/ThemeAccess.h"
#include "domain/customers/CustomerDataProviders.h"
#include "partners/api/AddressProviders.h"
#include "partners/api/AddressText.h"
#include "partners/api/PlacesProviders.h"

#include <QEvent>
#include <QLineEdit>
#include <QLoggingCategory>
#include <QPointer>
#include <QProgressBar>
#include <QTimer>
#include <QVBoxLayout>

namespace quorvane {

namespace {

namespace stopSuggestionFieldsTexts {
constexpr TextPair savedCompanies{"Saved Companies", "Запазени фирми"};
} // namespace stopSuggestionFieldsTexts

Q_LOGGING_CATEGORY(lcSuggestionFields, "quorvane.places.suggestions")

// The input with a thin busy bar under it.
QLineEdit* buildInput(QWidget* field, QProgressBar*& busy, const QString& name)
{
    auto* layout = new QVBoxLayout(field);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto* input = new QLineEdit(field);
    input->setObjectName(name);
    input->setClearButtonEnabled(false);
    layout->addWidget(input);
    busy = new QProgressBar(field);
    busy->setObjectName(name + u"Busy"_qs);
    // A range from 0 to 0 makes the bar a running busy indicator with no percentage.
    busy->setRange(0, 0);
    busy->setTextVisible(false);
    busy->setFixedHeight(2);
    // Kept in the layout while hidden so the field does not jump when a search starts.
    QSizePolicy policy = busy->sizePolicy();
    policy.setRetainSizeWhenHidden(true);
    busy->setSizePolicy(policy);
    busy->hide();
    layout->addWidget(busy);
    // Giving focus to the field as a whole puts the cursor in the input.
    field->setFocusProxy(input);
    return input;
}

} // namespace

// --- shared -------------------------------------------------------------------------------------

SuggestionFieldBase::SuggestionFieldBase(ProviderContainer& account, const QString& inputName, QWidget* parent)
    : QWidget(parent), m_account(account)
{
    m_input = buildInput(this, m_busy, inputName);
    m_input->installEventFilter(this);
    m_debounce = new QTimer(this);
    m_debounce->setSingleShot(true);
    m_debounce->setInterval(kDebounceMs);
    connect(m_debounce, &QTimer::timeout, this, [this] { searchTyped(m_input->text()); });
    // Any change of the text makes a running search's answer stale.
    connect(m_input, &QLineEdit::textChanged, this, [this] { ++m_requestCounter; });
    // textEdited comes only from the user's editing, textChanged also from setText(). Text set by
    // code therefore outdates a running search but starts no new one. Each edit restarts the
    // timer, so a quick run of letters leads to one search.
    connect(m_input, &QLineEdit::textEdited, this, [this] { m_debounce->start(); });
}

SuggestionFieldBase::~SuggestionFieldBase()
{
    // The input goes after this part of the field: its last focus events must not reach it.
    m_input->removeEventFilter(this);
    ++m_requestCounter;
    hideSuggestions();
}

bool SuggestionFieldBase::isOverlayShown() const
{
    return m_overlay && m_overlay->isVisible();
}

void SuggestionFieldBase::setLoading(bool loading)
{
    m_loading = loading;
    m_busy->setVisible(loading);
}

StopSuggestionSource SuggestionFieldBase::source() const
{
    return StopSuggestionSource(m_account.read(addressRepositoryProvider), m_account.read(customersRepositoryProvider),
                                m_account.read(placesClientProvider));
}

bool SuggestionFieldBase::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_input) {
        if (event->type() == QEvent::FocusIn) {
            focusGained();
            // Cleared only after focusGained(), so that an override can still ask
            // searchStoppedForThisText() there.
            m_searchLeftFor.reset();
        } else if (event->type() == QEvent::FocusOut) {
            m_searchLeftFor.reset();
            // Must be noted before the lines below cancel the search: afterwards neither the timer
            // nor the loading flag would tell that one was waiting or running.
            if (m_debounce->isActive() || m_loading)
                m_searchLeftFor = m_input->text();
            ++m_requestCounter;
            m_debounce->stop();
            // The cancelled search returns early as stale and leaves the busy bar alone, so the
            // bar has to be hidden here.
            if (m_loading)
                setLoading(false);
            focusLost();
            // The overlay outlives the focus by this delay, and stays open if the input has focus
            // again when the delay ends.
            QTimer::singleShot(kHideDelayMs, this, [this] {
                if (!m_input->hasFocus())
                    hideSuggestions();
            });
        }
    }
    return QWidget::eventFilter(watched, event);
}

// True only while the text equals the one whose search was cut off: leaving during a search for
// "Ab" gives true for "Ab" and false once the input holds "Abc".
bool SuggestionFieldBase::searchStoppedForThisText() const
{
    return m_searchLeftFor && *m_searchLeftFor == m_input->text();
}

void SuggestionFieldBase::hideSuggestions()
{
    closeSuggestionOverlay(m_overlay);
}

// --- company name --------------------------------------------------------------------------------

CompanyNameSuggestField::CompanyNameSuggestField(ProviderContainer& account, QWidget* parent)
    : SuggestionFieldBase(account, u"companyNameInput"_qs, parent)
{
    // An emptied input is reported as no name at all; a text of spaces is still passed on as
    // typed.
    connect(m_input, &QLineEdit::textEdited, this, [this](const QString& text) {
        emit changed(text.isEmpty() ? std::nullopt : std::optional<QString>(text));
    });
}

bool CompanyNameSuggestField::eventFilter(QObject* watched, QEvent* event)
{
    // A tap on the focused input searches again.
    if (watched == m_input && event->type() == QEvent::MouseButtonPress && m_input->hasFocus())
        searchTyped(m_input->text());
    return SuggestionFieldBase::eventFilter(watched, event);
}

void CompanyNameSuggestField::searchTyped(const QString& text)
{
    startOwnedTask(this, u"companySuggestions"_qs, [this, text] { return loadSuggestions(text); });
}

// Searches at once, without the typing delay, and also with an empty input, whose query is then
// the empty string.
void CompanyNameSuggestField::focusGained()
{
    searchTyped(m_input->text());
}

QCoro::Task<void> CompanyNameSuggestField::loadSuggestions(QString query)
{
    // Focus may be gone by the time the task or the delayed call gets here; an overlay should not
    // open for an input the user has left.
    if (!m_input->hasFocus())
        co_return;
    // Takes the newest number. If this search is 7 and the user types another letter, textChanged
    // moves the counter to 8 and the answer to 7 is dropped below.
    const int request = ++m_requestCounter;
    setLoading(true);
    QPointer<CompanyNameSuggestField> self(this);
    QList<Address> found;
    std::optional<QString> failure;
    try {
        StopSuggestionSource suggestions = source();
        found = co_await suggestions.companySuggestions(query);
    } catch (const std::exception& e) {
        failure = suggestionFailureText("Company suggestions failed (", e);
    }
    // The field can be destroyed during the wait, so no member may be touched before this check.
    if (!self)
        co_return;
    // Counts stale and failed searches too, but not those that ended at the focus check above.
    ++m_searchesFinished;
    // The text is compared as well because it may have changed before this search took its number,
    // which the counter alone would not show. A failure carries no rows that could mismatch, so
    // for it the number is enough.
    if (request != m_requestCounter || (!failure && m_input->text() != query))
        co_return;
    if (failure)
        qCDebug(lcSuggestionFields).noquote() << *failure;
    // After a failure the list is empty, so the user sees the same as for no match: the busy bar
    // and the overlay disappear.
    m_suggestions = found;
    setLoading(false);
    if (m_suggestions.isEmpty())
        hideSuggestions();
    else
        showSuggestions();
}

void CompanyNameSuggestField::showSuggestions()
{
    if (m_suggestions.isEmpty()) {
        hideSuggestions();
        return;
    }
    emptySuggestionOverlay(m_overlay, m_input, 250);
    const ColorScheme& scheme = themeOf(this).scheme;
    m_overlay->addHeader(materialIcon::business, AppStrings::of(this)(stopSuggestionFieldsTexts::savedCompanies), scheme.secondary,
                         u"savedCompaniesHeader"_qs);
    for (const Address& entry : m_suggestions) {
        // Each row's handler holds its own copy of the entry, so it does not depend on
        // m_suggestions, which a later search replaces.
        m_overlay->addRow({materialIcon::business, entry.companyName, entry.address, 1, QString(), true,
                           scheme.secondary, u"companySuggestion"_qs, [this, entry] { chooseSuggestion(entry); }});
    }
    m_overlay->showUnderAnchor();
}

void CompanyNameSuggestField::chooseSuggestion(const Address& entry)
{
    // The row that runs this goes with the overlay; work on a copy.
    const Address chosen = entry;
    // setText() sends no textEdited, so changed() is not emitted and no search is scheduled;
    // listeners learn of the choice through selected() alone.
    m_input->setText(chosen.companyName);
    m_input->deselect();
    emit selected(chosen);
    m_suggestions.clear();
    hideSuggestions();
    // The focus loss runs through eventFilter(), which stops a search still waiting on the timer
    // and hides the busy bar. Without it, that search could open the overlay again.
    m_input->clearFocus();
}

// --- address -------------------------------------------------------------------------------------

} // namespace quorvane
