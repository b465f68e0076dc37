/*
 * Lets the user add or edit an address and stores it through the address book controller. Typing
 * in the address field starts a delayed place search; choosing a suggestion fetches its position,
 * and further typing drops that position again. The preferred time is set through a chain of
 * pickers, and saving runs validation, then the duplicate test, then the write. These steps are
 * coroutines, so the dialog or the account may be gone when one resumes, and they check for that
 * before touching members. A generation counter shared by the search and the selection keeps late
 * search results from reappearing.
 */
#include "partners/ui/AddressEditorDialog.h"

#include "core/runtime/BackgroundTask.h"
#include "core/runtime/ProviderContainer.h"
#include "core/runtime/TextPair.h"
#include "core/shell/AppStrings.h"
#include "core/shell/CommonTexts.h"
#include "core/ui/DateSelection.h"
#include "core/ui/MaterialIcons.h"
#include "core/ui/ModalDialogs.h"
#include "core/ui/TextLabels.h"
#include "core/ui/ThemeAccess.h"
#include "domain/ui/TimeTypeChooserDialog.h"
#include "partners/addresses/AddressBookRules.h"
#include "partners/api/AddressProviders.h"
#include "partners/api/PlacesProviders.h"
#include "partners/ui/PartnersSharedTexts.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QTimer>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace quorvane {

namespace {
namespace addressEditorDialogTexts {
constexpr TextPair editTitle{"Edit Address", "Редактирай адрес"};
constexpr TextPair companyHint{"Enter company or location name", "Въведете име на фирма или локация"};
constexpr TextPair companyMissing{"Please enter a company name", "Моля, въведете име на фирма"};
constexpr TextPair addressHint{"Search for an address", "Търсете адрес"};
constexpr TextPair addressMissing{"Please enter an address", "Моля, въведете адрес"};
constexpr TextPair verified{"Location verified", "Местоположението е потвърдено"};
constexpr TextPair selectStart{"Select start time", "Изберете начален час"};
constexpr TextPair selectEnd{"Select end time", "Изберете краен час"};
constexpr TextPair commentLabel{"Default Comment (Optional)", "Коментар по подразбиране (незадължително)"};
constexpr TextPair commentHint{"Enter default comment for this location",
                                      "Въведете коментар по подразбиране за тази локация"};
constexpr TextPair duplicateTitle{"Possible duplicate address", "Възможен дублиран адрес"};
// The lead ends with the opening quotation mark and duplicateClose begins with the closing one, as
// the company name goes between them. The marks differ by language, so the two pairs must be
// changed together.
constexpr TextPair duplicateLead{"This looks like the saved address for \u201C",
                                        "Това прилича на запазения адрес за \u201E"};
constexpr TextPair duplicateClose{"\u201D: ", "\u201C: "};
} // namespace addressEditorDialogTexts

} // namespace

// An `editing` value switches the dialog to changing that entry; without it a new one is created.
// The question about duplicates is held in a member, with showDuplicateAddressWarning as its
// initial value. Signals are connected before the fields are filled further down.
AddressEditorDialog::AddressEditorDialog(ProviderContainer& account, std::optional<Address> editing, QWidget* parent)
    : QDialog(parent), m_account(account), m_accountAlive(account.lifetimeTicket()), m_editing(std::move(editing)), m_askDuplicate(showDuplicateAddressWarning)
{
    setObjectName(QStringLiteral("addressEditorDialog"));
    const AppStrings& strings = AppStrings::of(parent);
    const AppTheme& theme = themeOf(parent);
    setWindowTitle(strings(isEditingExistingItem() ? addressEditorDialogTexts::editTitle : partnersSharedTexts::addAddress));
    setMinimumWidth(500);
    auto* layout = new QVBoxLayout(this);
    auto* title = plainTextLabel(windowTitle(), this);
    title->setFont(theme.font(TextStyleRole::titleLarge));
    layout->addWidget(title);

    // Appends a caption and its field to the layout, so the order of the calls is the order on
    // screen. The icon goes inside the field and only applies to a QLineEdit. The lambda captures
    // locals by reference and must not be kept beyond the constructor.
    const auto labelled = [&](const TextPair& label, QWidget* field, char16_t icon) {
        layout->addWidget(plainTextLabel(strings(label), this));
        if (auto* edit = qobject_cast<QLineEdit*>(field))
            edit->addAction(materialIconOf(icon, theme.scheme.onSurfaceVariant, 18), QLineEdit::LeadingPosition);
        layout->addWidget(field);
    };
    m_company = new QLineEdit(this);
    m_company->setObjectName(QStringLiteral("addressEditorCompany"));
    m_company->setPlaceholderText(strings(addressEditorDialogTexts::companyHint));
    labelled(commonTexts::companyName, m_company, materialIcon::business);
    m_companyError = errorTextLine(QString(), this);
    m_companyError->setObjectName(QStringLiteral("addressEditorCompanyError"));
    layout->addWidget(m_companyError);

    m_address = new QLineEdit(this);
    m_address->setObjectName(QStringLiteral("addressEditorAddress"));
    m_address->setPlaceholderText(strings(addressEditorDialogTexts::addressHint));
    labelled(commonTexts::address, m_address, materialIcon::locationOn);
    m_addressError = errorTextLine(QString(), this);
    m_addressError->setObjectName(QStringLiteral("addressEditorAddressError"));
    layout->addWidget(m_addressError);
    // A message is about the text it was given: a change of the text takes it away.
    connect(m_company, &QLineEdit::textChanged, m_companyError, &QLabel::hide);
    // textChanged also fires for setText(), so a chosen suggestion clears the message as typing
    // does. The search below uses textEdited, which fires for the user's edits alone.
    connect(m_address, &QLineEdit::textChanged, m_addressError, &QLabel::hide);
    m_verified = plainTextLabel(strings(addressEditorDialogTexts::verified), this);
    m_verified->setObjectName(QStringLiteral("addressEditorVerified"));
    m_verified->setStyleSheet(QStringLiteral("color: %1;").arg(cssColor(theme.scheme.primary)));
    layout->addWidget(m_verified);
    m_verifiedMark = m_address->addAction(materialIconOf(materialIcon::checkCircle, theme.scheme.primary, 18),
                                          QLineEdit::TrailingPosition);
    // start() on a running timer begins the wait anew, so quick typing leads to one search. Keys
    // at 0, 100 and 200 ms give a single search at 500 ms, with the text the field holds by then.
    m_searchTimer = new QTimer(this);
    m_searchTimer->setSingleShot(true);
    m_searchTimer->setInterval(300);
    connect(m_searchTimer, &QTimer::timeout, this, [this] {
        // A search typed before the account ended starts no more.
        if (!m_accountAlive)
            return;
        startOwnedTask(this, QStringLiteral("placeSearch"), [this, text = m_address->text()] { return searchPlaces(text); });
    });
    // Deliberately in no layout: the list floats over the fields below the address, and
    // placeSuggestions() sets its geometry before it is shown.
    m_suggestions = new QListWidget(this);
    m_suggestions->setObjectName(QStringLiteral("addressSuggestions"));
    m_suggestions->setWordWrap(true);
    m_suggestions->setMouseTracking(true);
    m_suggestions->hide();
    connect(m_suggestions, &QListWidget::itemClicked, this,
            [this](QListWidgetItem* item) {
                // Hands over the row number and not the item, because clearing the list deletes
                // its items while the selection may still be waiting.
                startOwnedTask(this, QStringLiteral("placeSelection"), [this, row = m_suggestions->row(item)] {
                    return selectSuggestion(row);
                });
            });
    // A typed change leaves a chosen place behind (only one with a known position: a place id
    // without a position stays with the new text) and searches again once typing pauses.
    connect(m_address, &QLineEdit::textEdited, this, [this] {
        if (m_lat)
            setPlace(std::nullopt, std::nullopt, std::nullopt);
        m_searchTimer->start();
    });
    // Lets eventFilter() see the field lose its focus, which closes the suggestions.
    m_address->installEventFilter(this);

    layout->addWidget(plainTextLabel(strings(partnersSharedTexts::preferredLoadingTime), this));
    auto* timeBox = new QHBoxLayout;
    const QColor ink = themeOf(this).scheme.onSurfaceVariant;
    auto* clock = new QToolButton(this);
    clock->setObjectName(QStringLiteral("addressEditorTimePick"));
    clock->setAutoRaise(true);
    clock->setIcon(materialIconOf(materialIcon::schedule, ink, 20));
    timeBox->addWidget(clock);
    m_timeLabel = new QLabel(this);
    m_timeLabel->setObjectName(QStringLiteral("addressEditorTimeLabel"));
    m_timeLabel->setTextFormat(Qt::PlainText);
    timeBox->addWidget(m_timeLabel, 1);
    m_timeClear = new QToolButton(this);
    m_timeClear->setObjectName(QStringLiteral("addressEditorTimeClear"));
    m_timeClear->setAutoRaise(true);
    m_timeClear->setIcon(materialIconOf(materialIcon::close, ink, 18));
    timeBox->addWidget(m_timeClear);
    layout->addLayout(timeBox);
    // The box is one control: a tap anywhere on it, or on its clock, opens the time type chooser;
    // the times come from the pickers, so nothing is stored that the user did not choose.
    const auto choose = [this] { startOwnedTask(this, QStringLiteral("addressLoadingTime"), [this] { return chooseLoadingTime(); }); };
    connect(clock, &QToolButton::clicked, this, choose);
    m_timeLabel->setCursor(Qt::PointingHandCursor);
    // QLabel has no clicked signal, so eventFilter() turns a mouse release on the label into the
    // same action as the clock button.
    m_timeLabel->installEventFilter(this);
    // Clearing removes the type as well, which differs from choosing ActivityTimeType::none: that
    // is a stored choice, this is no choice at all.
    connect(m_timeClear, &QToolButton::clicked, this, [this] { setPreferredTime(std::nullopt, std::nullopt, std::nullopt); });

    m_comment = new QLineEdit(this);
    m_comment->setObjectName(QStringLiteral("addressEditorComment"));
    m_comment->setPlaceholderText(strings(addressEditorDialogTexts::commentHint));
    labelled(addressEditorDialogTexts::commentLabel, m_comment, materialIcon::description);

    auto* footer = new QHBoxLayout;
    footer->addStretch(1);
    QPushButton* cancelButton = variantButton(QStringLiteral("addressEditorCancel"), strings(commonTexts::cancel), "text", this);
    m_save = variantButton(QStringLiteral("addressEditorSave"),
                           strings(isEditingExistingItem() ? commonTexts::save : commonTexts::add), "filled", this);
    footer->addWidget(cancelButton);
    footer->addWidget(m_save);
    layout->addLayout(footer);
    connect(cancelButton, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_save, &QPushButton::clicked, this, [this] {
        startOwnedTask(this, QStringLiteral("addressSave"), [this] { return save(); });
    });

    // setText() does not emit textEdited, so filling the fields neither starts a search nor drops
    // the stored position.
    if (m_editing) {
        m_company->setText(m_editing->companyName);
        m_address->setText(m_editing->address);
        m_comment->setText(m_editing->lastUsedComment.value_or(QString()));
        m_lat = m_editing->lat;
        m_lng = m_editing->lng;
        m_placeId = m_editing->placeId;
        m_timeType = storedActivityTimeType(m_editing->preferredLoadingTimeType);
        m_loadingTime = parseHourMinute(m_editing->preferredLoadingTime);
        m_slotEndTime = parseHourMinute(m_editing->preferredLoadingSlotEndTime);
    }
    // Runs for a new entry too, so that the time label and its clear button start out matching the
    // empty state.
    refreshTimeControls();
    // The position decides, not the place id: an entry with an id but no latitude is not shown as
    // verified.
    m_verified->setVisible(m_lat.has_value());
    m_verifiedMark->setVisible(m_lat.has_value());
}

// Replaces the three place values together, so that a position never stays paired with another
// place's id, and keeps the text line and the mark in the field in step. Passing three empty
// values forgets the place.
void AddressEditorDialog::setPlace(std::optional<double> lat, std::optional<double> lng, std::optional<QString> placeId)
{
    m_lat = lat;
    m_lng = lng;
    m_placeId = std::move(placeId);
    m_verified->setVisible(m_lat.has_value());
    m_verifiedMark->setVisible(m_lat.has_value());
}

// Handles a click on the time label and the address field losing focus. The click is consumed; the
// focus event is passed on, since the field needs it too.
bool AddressEditorDialog::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_timeLabel && event->type() == QEvent::MouseButtonRelease) {
        startOwnedTask(this, QStringLiteral("addressLoadingTime"), [this] { return chooseLoadingTime(); });
        return true;
    }
    if (watched == m_address && event->type() == QEvent::FocusOut) {
        // A click on a suggestion takes the focus first: the list goes a moment later.
        QTimer::singleShot(200, this, [this] {
            if (!m_address->hasFocus() && !m_suggestions->hasFocus())
                hideSuggestions();
        });
    }
    return QDialog::eventFilter(watched, event);
}

void AddressEditorDialog::hideSuggestions()
{
    m_suggestions->hide();
}

// Must be called with at least one row in the list, since the height is estimated from the first
// row's.
void AddressEditorDialog::placeSuggestions()
{
    const QPoint topLeft = m_address->mapTo(this, QPoint(0, 0)) + QPoint(0, 56 - 16);
    // Three rows of 30 pixels need 3 * 30 + 8 = 98; twenty would need 608 and are held to 300,
    // with the rest reached by scrolling. The next line also keeps the height from falling under
    // 40 and the width within the dialog: at a width of 500 and x = 11, 489 are left and 468 are
    // used.
    const int height = std::min(300, m_suggestions->sizeHintForRow(0) * m_suggestions->count() + 8);
    m_suggestions->setGeometry(topLeft.x(), topLeft.y(), std::min(468, width() - topLeft.x()), std::max(height, 40));
    // The list overlaps sibling widgets, so it has to be brought to the front to be seen and
    // clicked.
    m_suggestions->raise();
    m_suggestions->show();
}

// Looks up places for `text` and shows them under the field. The text is taken by value, as it is
// needed while the request is prepared and the field may change meanwhile.
QCoro::Task<void> AddressEditorDialog::searchPlaces(QString text)
{
    // Raised before the length test, so that shortening the text also outdates a running search.
    // If search 4 for "Sof" is still waiting when the text becomes "S", the counter moves to 5 and
    // the answer to 4 is dropped.
    const int generation = ++m_searchGeneration;
    QPointer<AddressEditorDialog> self(this);
    // Under two characters nothing is requested, and what an earlier search left is removed.
    if (text.size() < 2) {
        m_suggestionItems.clear();
        m_suggestions->clear();
        hideSuggestions();
        ++m_searchesFinished;
        co_return;
    }
    // Stays empty when the request throws, so a failure takes the same path as a search without
    // results.
    QList<std::pair<QString, QString>> found;
    try {
        const QList<GooglePlacePrediction> predictions = co_await m_account.read(placesClientProvider)
                                                             .autocomplete(text, placeSearchLanguage(text), 6,
                                                                           kDefaultPlaceBias);
        for (const GooglePlacePrediction& p : predictions)
            found.append({p.description, p.placeId});
    } catch (...) {
        // A failed search shows nothing: the list goes.
    }
    if (!self)
        co_return;
    // Counts outdated searches as well as current ones, hence its place before the generation
    // test.
    ++m_searchesFinished;
    // An older search that answers late must not replace a newer one's suggestions.
    if (generation != m_searchGeneration)
        co_return;
    // The stored pairs and the list rows are filled in the same order, because selectSuggestion()
    // finds the choice by its row number. Sorting or filtering one of them alone would select the
    // wrong place.
    m_suggestionItems = found;
    m_suggestions->clear();
    for (const auto& [description, placeId] : found) {
        auto* item = new QListWidgetItem(materialIconOf(materialIcon::locationOn, themeOf(this).scheme.primary, 18),
                                         description, m_suggestions);
        item->setData(Qt::UserRole, placeId);
    }
    if (found.isEmpty())
        hideSuggestions();
    else
        placeSuggestions();
}

// Puts the chosen description in the field at once, then fetches the position. The place id is
// kept even if no position arrives; the verified mark then stays off.
QCoro::Task<void> AddressEditorDialog::selectSuggestion(int row)
{
    // QListWidget::row() gives -1 for an item it does not hold, and the list may have become
    // shorter, so both ends are tested.
    if (row < 0 || row >= m_suggestionItems.size())
        co_return;
    // Copies the pair instead of referring to it, since a new search can replace m_suggestionItems
    // during the wait below.
    const auto [description, placeId] = m_suggestionItems[row];
    QPointer<AddressEditorDialog> self(this);
    // Not a user's change: no new search starts.
    m_address->setText(description);
    // Outdates a search that is already running, and the stop below cancels one that is still due.
    // Otherwise either could open the list again over the chosen address.
    ++m_searchGeneration;
    m_searchTimer->stop();
    std::optional<double> lat;
    std::optional<double> lng;
    try {
        const std::optional<GooglePlaceDetails> details =
            co_await m_account.read(placesClientProvider).placeDetails(placeId, placeSearchLanguage(description));
        if (details && details->geometry) {
            lat = details->geometry->location.lat;
            lng = details->geometry->location.lng;
        }
    } catch (...) {
        // Without details the place id stays and the entry is saved without a position.
    }
    if (!self)
        co_return;
    // Set after the wait in one step, so the new id and its position arrive together.
    setPlace(lat, lng, placeId);
    m_suggestionItems.clear();
    m_suggestions->clear();
    hideSuggestions();
    m_address->clearFocus();
}

// Keeps the times consistent with the type: `none` drops both, `slot` keeps both, and another type
// keeps the time and drops the end. Slot with 08:00 and 10:00 stores both; a different type with
// the same arguments stores 08:00 alone. An empty type does not clear `time` by itself, so the
// clear button passes empty times too.
void AddressEditorDialog::setPreferredTime(std::optional<ActivityTimeType> type, std::optional<QTime> time,
                                           std::optional<QTime> slotEnd)
{
    m_timeType = type;
    m_loadingTime = type == ActivityTimeType::none ? std::nullopt : time;
    m_slotEndTime = type == ActivityTimeType::slot ? slotEnd : std::nullopt;
    refreshTimeControls();
}

void AddressEditorDialog::refreshTimeControls()
{
    m_timeLabel->setText(formatLoadingTimeLabel(m_timeType, m_loadingTime, m_slotEndTime, AppStrings::of(this).language()));
    const QColor hint = themeOf(this).scheme.onSurfaceVariant;
    // Without a type the label shows a hint in a muted colour; an empty style sheet returns it to
    // the normal one.
    m_timeLabel->setStyleSheet(m_timeType ? QString() : QStringLiteral("color: %1;").arg(cssColor(hint)));
    // The clear button follows the type, so it also appears for ActivityTimeType::none, which is a
    // choice that can be taken back.
    m_timeClear->setVisible(m_timeType.has_value());
}

// First step of the chain: asks for the type, then lets pickLoadingTime() ask for the times.
// Closing the chooser gives no type and leaves the earlier preference as it was.
QCoro::Task<void> AddressEditorDialog::chooseLoadingTime()
{
    QPointer<AddressEditorDialog> self(this);
    auto asking = showTimeTypePicker(this, m_timeType);
    const std::optional<ActivityTimeType> type = co_await std::move(asking);
    if (!self || !type)
        co_return;
    co_await self->pickLoadingTime(*type);
}

// Stores nothing until the last picker has been answered. With a slot of 09:00 to 11:00, picking a
// new start of 10:00 and then cancelling the end keeps 09:00 to 11:00.
QCoro::Task<void> AddressEditorDialog::pickLoadingTime(ActivityTimeType type)
{
    QPointer<AddressEditorDialog> self(this);
    if (type == ActivityTimeType::none) {
        setPreferredTime(type, std::nullopt, std::nullopt);
        co_return;
    }
    const AppStrings& strings = AppStrings::of(this);
    // The pickers open at the present values, or at 08:00 and 17:00 when there are none. These
    // defaults are stored only if the user confirms them.
    const QTime startAt = m_loadingTime.value_or(QTime(8, 0));
    // Each picker's task is named: GCC 12 destroys a temporary that an awaited call takes by
    // value twice.
    if (type != ActivityTimeType::slot) {
        auto asking = showTimeOfDayPicker(this, startAt);
        const std::optional<QTime> time = co_await std::move(asking);
        if (self && time)
            self->setPreferredTime(type, time, std::nullopt);
        co_return;
    }
    const QTime endAt = m_slotEndTime.value_or(QTime(17, 0));
    // Both help texts are fetched before the first wait, so the second picker needs nothing from
    // `strings` after the coroutine resumes.
    const QString startHelp = strings(addressEditorDialogTexts::selectStart);
    const QString endHelp = strings(addressEditorDialogTexts::selectEnd);
    auto askingStart = showTimeOfDayPicker(this, startAt, startHelp);
    const std::optional<QTime> start = co_await std::move(askingStart);
    if (!self || !start)
        co_return;
    auto askingEnd = showTimeOfDayPicker(this, endAt, endHelp);
    const std::optional<QTime> end = co_await std::move(askingEnd);
    if (self && end)
        self->setPreferredTime(type, start, end);
}

bool AddressEditorDialog::validate()
{
    const AppStrings& strings = AppStrings::of(this);
    // Blanks only pass: the texts are stored as typed.
    const bool companyOk = !m_company->text().isEmpty();
    // Both fields are tested before returning, so two empty fields show their messages at the same
    // time.
    const bool addressOk = !m_address->text().isEmpty();
    // The text is set even when the field is filled; the visibility alone decides whether it is
    // seen.
    m_companyError->setText(strings(addressEditorDialogTexts::companyMissing));
    m_companyError->setVisible(!companyOk);
    m_addressError->setText(strings(addressEditorDialogTexts::addressMissing));
    m_addressError->setVisible(!addressOk);
    // Grown to show the messages rather than squeezing the fields.
    if (!companyOk || !addressOk)
        resize(width(), std::max(height(), sizeHint().height()));
    return companyOk && addressOk;
}

// Returns true when the save may go on: no duplicate was found, the test failed, or the user
// accepted the duplicate. It returns false when the dialog is gone or hidden, or the user
// declined. The question itself is asked outside the try block, so an error there is not taken for
// consent.
QCoro::Task<bool> AddressEditorDialog::confirmNotDuplicate()
{
    QPointer<AddressEditorDialog> self(this);
    std::optional<Address> duplicate;
    try {
        QList<Address> saved;
        // The book's list while it is not searched; a searched one holds only the entries found.
        const AsyncValue<QList<Address>>& list = m_account.read(addressListProvider);
        const QList<Address>* loaded = list.valueOrNull();
        // The loaded list serves only if it exists and no search is active. With a query in the
        // search box it could lack the very entry that matches, so the entries are fetched
        // instead.
        if (loaded && m_account.read(addressSearchQueryProvider).isEmpty())
            saved = *loaded;
        else
            saved = co_await m_account.read(addressRepositoryProvider).fetchAddressesWithUsage();
        if (!self)
            co_return false;
        // The edited entry's own id goes along because the saved list contains that entry too.
        duplicate = findDuplicateAddress(m_address->text(), saved, m_company->text(),
                                         m_editing ? std::optional<QString>(m_editing->id) : std::nullopt, m_placeId);
    } catch (...) {
        // A failed test counts as no duplicate: the save goes on.
        co_return true;
    }
    if (!duplicate)
        co_return true;
    if (!self || !isVisible())
        co_return false;
    // The duplicate is passed on as a value, and the flag tells whether the confirm button speaks
    // of saving or creating.
    co_return co_await m_askDuplicate(this, *duplicate, isEditingExistingItem());
}

QCoro::Task<void> AddressEditorDialog::save()
{
    // One save at a time: a second click while storing would store the entry twice.
    if (m_saving || !validate())
        co_return;
    QPointer<AddressEditorDialog> self(this);
    // The account may end (a sign-out) while the duplicate test or the write waits: it is touched
    // after a wait only while both the dialog and the account live.
    const AsyncGuard::Ticket alive = AsyncGuard::ticketFor(this) & m_account.lifetimeTicket();
    // Set before the first wait, so that a second click arriving during the duplicate test is
    // turned away by the check at the top.
    m_saving = true;
    m_save->setEnabled(false);
    const bool goOn = co_await confirmNotDuplicate();
    // Must come first: the tests after it read members, which is only allowed while the dialog
    // exists.
    if (!self)
        co_return;
    if (!goOn || !isVisible() || !alive) {
        // The user declined or the save can't go on, so the button is released and the entered
        // values stay for another try.
        m_saving = false;
        m_save->setEnabled(true);
        co_return;
    }
    AddressFields fields;
    fields.companyName = m_company->text();
    fields.address = m_address->text();
    // An empty comment leaves the field unset instead of storing an empty text. The time type
    // below is treated the same way.
    if (!m_comment->text().isEmpty())
        fields.comment = m_comment->text();
    fields.lat = m_lat;
    fields.lng = m_lng;
    fields.placeId = m_placeId;
    fields.preferredTime = formatTimeForStorage(m_loadingTime);
    fields.slotEndTime = formatTimeForStorage(m_slotEndTime);
    if (m_timeType)
        fields.preferredTimeType = storedValue(*m_timeType);
    // The reference is used again after the write, which is why the account's ticket is part of
    // `alive` and is tested before then.
    AddressBookController& controller = m_account.read(addressBookControllerProvider);
    if (m_editing)
        co_await controller.updateAddress(m_editing->id, fields);
    else
        co_await controller.createAddress(fields);
    // False when either the dialog or the account has ended; both the members and `controller` are
    // off limits then.
    if (!alive)
        co_return;
    m_saving = false;
    m_save->setEnabled(true);
    // On an error the dialog stays open with its contents, so the user can try again. A dialog
    // closed during the write is not accepted afterwards.
    if (isVisible() && !controller.state().errorMessage)
        accept();
}

// Shows the saved entry that resembles the new one and returns true only if the user goes ahead.
// For a company Acme at Main St 1, the English message ends in “Acme”: Main St 1.
QCoro::Task<bool> showDuplicateAddressWarning(QWidget* context, Address duplicate, bool editing)
{
    if (!context)
        co_return false;
    const AppStrings& strings = AppStrings::of(context);
    const QString message = strings(addressEditorDialogTexts::duplicateLead) + duplicate.companyName + strings(addressEditorDialogTexts::duplicateClose)
        + duplicate.address;
    const QString confirm = strings(editing ? commonTexts::saveAnyway : partnersSharedTexts::createAnyway);
    const std::optional<bool> answer
        = co_await showConfirmDialog(context, strings(addressEditorDialogTexts::duplicateTitle), message, confirm);
    co_return answer.value_or(false);
}

// Completes when the dialog has closed. The dialog deletes itself on closing, so the pointer must
// not be used after the wait; this is also why the dialog's coroutines watch it through a
// QPointer.
QCoro::Task<void> openAddressEditor(QWidget* context, ProviderContainer& account, std::optional<Address> address)
{
    auto* dialog = new AddressEditorDialog(account, std::move(address), context ? context->window() : nullptr);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowModality(Qt::WindowModal);
    co_await openAndAwait(dialog);
}

} // namespace quorvane
