/*
 * Offers addresses for a stop while its input has the focus and reports the chosen one through
 * signals. A search fills m_lists, showSuggestions turns the lists into overlay rows, and a row's
 * callback leads to one of the three choose methods, which fill the input and emit. Typed
 * coordinates skip the lists and go out through applyTypedCoordinates, on Enter or when the focus
 * leaves. Searches and lookups are coroutines, so the input text, and for searches a request
 * number, tell whether an answer still fits. A receiver may destroy the field during a signal,
 * which is why the choose methods hold a QPointer to it.
 */
#include "work_orders/ui/AddressSearchField.h"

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
#include "work_orders/ui/StopSuggestionFields.h"

#include <QEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMetaMethod>
#include <QPointer>
#include <QProgressBar>

namespace quorvane {

namespace {

namespace stopSuggestionFieldsTexts {
constexpr TextPair savedAddresses{"Saved Addresses", "Запазени адреси"};
constexpr TextPair searchResults{"Search Results", "Резултати от търсенето"};
} // namespace stopSuggestionFieldsTexts

} // namespace

AddressSearchField::AddressSearchField(ProviderContainer& account, QWidget* parent)
    : SuggestionFieldBase(account, u"addressSearchInput"_qs, parent)
{
    // textEdited fires for the user's edits only, so the setText calls of the choose methods do
    // not come out as changed.
    connect(m_input, &QLineEdit::textEdited, this, &AddressSearchField::changed);
    // Reached when eventFilter lets Enter through: no list is shown, or the text is a coordinate
    // pair.
    connect(m_input, &QLineEdit::returnPressed, this, [this] {
        m_debounce->stop();
        // Reported on Enter: leaving the input afterwards must not report the pair again.
        if (applyTypedCoordinates())
            m_typedCoordinatesApplied = true;
    });
}

bool AddressSearchField::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_input && event->type() == QEvent::KeyPress && isOverlayShown()) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Down || key == Qt::Key_Up) {
            m_overlay->moveHighlight(key == Qt::Key_Down ? 1 : -1);
            return true;
        }
        // A coordinate pair is left to the input, whose returnPressed reports it; taking the
        // highlighted row here would replace the typed point with a suggestion.
        if ((key == Qt::Key_Return || key == Qt::Key_Enter) && !parseCoordinatesText(m_input->text())) {
            m_debounce->stop();
            // The highlighted row, else the first; used up either way, so the typed text is not
            // taken as the address.
            if (!m_overlay->hoveredIndex())
                m_overlay->highlight(0);
            m_overlay->activateHighlighted();
            return true;
        }
    }
    return SuggestionFieldBase::eventFilter(watched, event);
}

// The sum over the three groups, so 2 company entries, no saved address and 3 predictions give 5;
// 0 means there is no list to open.
int AddressSearchField::suggestionCount() const
{
    return int(m_lists.companyAddresses.size() + m_lists.savedAddresses.size() + m_lists.placePredictions.size());
}

void AddressSearchField::searchTyped(const QString& text)
{
    startOwnedTask(this, u"addressSuggestions"_qs, [this, text] { return loadSuggestions(text); });
}

// An empty input searches at once, so suggestions can appear before anything is typed. With text,
// lists that still belong to it are shown again without a new search.
void AddressSearchField::focusGained()
{
    m_typedCoordinatesApplied = false;
    if (m_input->text().isEmpty())
        searchTyped(QString());
    else if (searchStoppedForThisText())
        m_debounce->start(); // the lists held are of an older text
    else if (suggestionCount() > 0)
        showSuggestions();
}

// Covers a pair that was typed and left without Enter. The flag is already set after a reported
// Enter or a settled choice, and then nothing is emitted here.
void AddressSearchField::focusLost()
{
    if (!m_typedCoordinatesApplied)
        m_typedCoordinatesApplied = applyTypedCoordinates();
}

QCoro::Task<void> AddressSearchField::loadSuggestions(QString query)
{
    // The focus may have gone between the scheduling of the search and its start; no list should
    // open under an input the user has left.
    if (!m_input->hasFocus())
        co_return;
    // Numbers the searches so that a late answer can be recognised: if search 4 returns after
    // search 5 has started, 4 differs from the counter and its lists are dropped.
    const int request = ++m_requestCounter;
    setLoading(!query.isEmpty());
    QPointer<AddressSearchField> self(this);
    StopSuggestionSource suggestions = source();
    AddressSuggestions found = co_await suggestions.addressSuggestions(query, m_customerId, m_companyName);
    if (!self)
        co_return;
    // Counted before the check for staleness, so a dropped answer also counts as a finished
    // search.
    ++m_searchesFinished;
    if (request != m_requestCounter || m_input->text() != query)
        co_return;
    m_lists = std::move(found);
    setLoading(false);
    showSuggestions();
}

bool AddressSearchField::applyTypedCoordinates()
{
    const QString text = m_input->text();
    const std::optional<TypedPoint> point = parseCoordinatesText(text);
    if (!point)
        return false;
    QPointer<AddressSearchField> self(this);
    // The trimmed text serves as the description, and the point comes straight from the parser,
    // without a lookup.
    emit placeSelected({text.trimmed(), QString(), point->lat, point->lng, std::nullopt, false});
    if (self) {
        clearLists();
        hideSuggestions();
    }
    return true;
}

// Afterwards suggestionCount() is 0, so focusGained cannot reopen rows that belong to an earlier
// choice.
void AddressSearchField::clearLists()
{
    m_lists = {};
}

void AddressSearchField::settleChoice()
{
    clearLists();
    hideSuggestions();
    // Reported already: leaving the input must not report the text again.
    m_typedCoordinatesApplied = true;
    m_input->clearFocus();
}

void AddressSearchField::showSuggestions()
{
    if (suggestionCount() == 0) {
        hideSuggestions();
        return;
    }
    emptySuggestionOverlay(m_overlay, m_input, 350);
    const ColorScheme& scheme = themeOf(this).scheme;
    const AppStrings& strings = AppStrings::of(this);
    // Headers and dividers depend on which groups have rows. Company entries and predictions
    // without saved addresses give two headers with one divider between them; predictions alone
    // get neither.
    const bool hasCompany = !m_lists.companyAddresses.isEmpty();
    const bool hasSaved = !m_lists.savedAddresses.isEmpty();
    const bool hasPlaces = !m_lists.placePredictions.isEmpty();
    if (hasCompany) {
        const QString company = m_companyName.value_or(QString());
        m_overlay->addHeader(materialIcon::business,
                             strings.isEnglish() ? u"Other "_qs + company + u" Addresses"_qs
                                                 : u"Други адреси на "_qs + company,
                             scheme.tertiary, u"companyAddressesHeader"_qs);
        // Each row's callback holds its own copy of the entry, because m_lists is emptied or
        // replaced while rows may still refer to it.
        for (const Address& entry : m_lists.companyAddresses)
            m_overlay->addRow({materialIcon::place, entry.address, QString(), 2, QString(), false, scheme.tertiary,
                               u"companyAddressSuggestion"_qs, [this, entry] { chooseAddressBookEntry(entry); }});
        if (hasSaved || hasPlaces)
            m_overlay->addDivider();
    }
    if (hasSaved) {
        m_overlay->addHeader(materialIcon::bookmark, strings(stopSuggestionFieldsTexts::savedAddresses), scheme.secondary,
                             u"savedAddressesHeader"_qs);
        for (const CustomerSavedAddress& saved : m_lists.savedAddresses) {
            // A saved address used 3 times carries the badge "3x"; one used once or not at all
            // carries none.
            const QString badge = saved.usageCount > 1 ? QString::number(saved.usageCount) + u'x' : QString();
            m_overlay->addRow({materialIcon::bookmarkBorder, saved.address,
                               saved.locationCompanyName.value_or(QString()), 1, badge, false, scheme.secondary,
                               u"savedAddressSuggestion"_qs, [this, saved] {
                                   startOwnedTask(this, u"savedAddressChoice"_qs, [this, saved] { return chooseSavedAddress(saved); });
                               }});
        }
        if (hasPlaces)
            m_overlay->addDivider();
    }
    if (hasPlaces) {
        if (hasCompany || hasSaved)
            m_overlay->addHeader(materialIcon::search, strings(stopSuggestionFieldsTexts::searchResults), scheme.primary,
                                 u"searchResultsHeader"_qs);
        for (const AddressSelection& prediction : m_lists.placePredictions)
            m_overlay->addRow({materialIcon::place, prediction.description, QString(), 2, QString(), false,
                               scheme.primary, u"placeSuggestion"_qs,
                               [this, prediction] {
                                   startOwnedTask(this, u"placePredictionChoice"_qs, [this, prediction] { return choosePrediction(prediction); });
                               }});
    }
    // The first row stands highlighted when the list opens: Enter takes it.
    m_overlay->highlight(0);
    m_overlay->showUnderAnchor();
}

// Lets chooseSavedAddress find out whether anyone would receive an address-book entry before it
// emits that signal in place of the saved address.
bool AddressSearchField::listens(void (AddressSearchField::*signal)(const Address&)) const
{
    return isSignalConnected(QMetaMethod::fromSignal(signal));
}

void AddressSearchField::chooseAddressBookEntry(const Address& entry)
{
    // The reference may point into the callback of the row being activated, which can go away with
    // the list, so the method works on its own copy.
    const Address chosen = entry;
    QPointer<AddressSearchField> self(this);
    m_input->setText(chosen.address);
    m_input->deselect();
    emit addressBookEntrySelected(chosen);
    if (!self)
        return;
    emit placeSelected(AddressSelection::fromAddressBookEntry(chosen));
    if (!self)
        return;
    settleChoice();
}

QCoro::Task<void> AddressSearchField::choosePrediction(AddressSelection prediction)
{
    QPointer<AddressSearchField> self(this);
    m_input->setText(prediction.description);
    m_input->deselect();
    m_debounce->stop();
    // Doubles as the mark of this choice: if the input holds anything else when the lookup
    // returns, the user has moved on and the result is discarded unreported.
    const QString shown = prediction.description;
    StopSuggestionSource suggestions = source();
    AddressSelection merged = co_await suggestions.completeSelection(prediction);
    if (!self || m_input->text() != shown)
        co_return;
    // The completed selection may carry another description than the prediction, and the input
    // must show the one that is reported.
    m_input->setText(merged.description);
    m_input->deselect();
    emit placeSelected(merged);
    if (!self)
        co_return;
    settleChoice();
}

QCoro::Task<void> AddressSearchField::chooseSavedAddress(CustomerSavedAddress saved)
{
    QPointer<AddressSearchField> self(this);
    m_input->setText(saved.address);
    m_input->deselect();
    m_debounce->stop();
    // Settled before the lookup, unlike a prediction: the list closes and the focus goes at once,
    // while the signals wait for the address-book answer.
    settleChoice();
    StopSuggestionSource suggestions = source();
    const std::optional<Address> entry = co_await suggestions.findAddressBookEntryForSavedAddress(saved);
    if (!self || m_input->text().trimmed() != saved.address.trimmed())
        co_return;
    // One of the two signals goes out, not both. A found entry that nobody listens for falls back
    // to the saved address, so the choice is not lost; placeSelected follows in either case.
    if (entry && listens(&AddressSearchField::addressBookEntrySelected))
        emit addressBookEntrySelected(*entry);
    else
        emit savedAddressSelected(saved);
    if (!self)
        co_return;
    emit placeSelected(AddressSelection::fromSavedAddress(saved));
}

} // namespace quorvane
