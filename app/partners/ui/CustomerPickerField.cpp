/*
 * A line edit that suggests customers while the user types and shows the chosen one's e-mail and
 * phone as chips. The text lives both in the input and in an optional outside controller;
 * `m_lastSeen` holds the last text handled, so that a change made here is not taken for a new one
 * when the controller reports it. Typing or gaining focus starts a search that cancels the one
 * before, and its pages fill `m_results`, from which the ranked suggestions are made. Choosing a
 * row sets the text and the chips and emits `selected`.
 */
#include "partners/ui/CustomerPickerField.h"

#include "core/runtime/ProviderContainer.h"
#include "core/runtime/TextPair.h"
#include "core/shell/AppStrings.h"
#include "core/shell/CommonTexts.h"
#include "core/ui/MaterialIcons.h"
#include "core/ui/SuggestionOverlay.h"
#include "core/ui/TextLabels.h"
#include "core/ui/ThemeAccess.h"
#include "core/runtime/BackgroundTask.h"
#include "domain/customers/CustomerDataProviders.h"
#include "domain/customers/CustomersRepository.h"
#include "partners/api/CustomerQueryMatch.h"
#include "partners/api/MatchingNormalForms.h"
#include "partners/customers/CustomerPickerRanking.h"
#include "partners/ui/TextController.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QTimer>
#include <QVBoxLayout>

namespace quorvane {

namespace {
namespace customerPickerFieldTexts {
constexpr TextPair business{"Business", "Фирма"};
constexpr TextPair required{"Please enter a customer name", "Моля, въведете име на клиент"};
} // namespace customerPickerFieldTexts


// The inner label is named after the box with "Text" added: "customerPickerEmailChip" holds
// "customerPickerEmailChipText". Plain text format keeps markup in a customer's data from being
// rendered.
QWidget* glyphChip(char16_t glyph, const QString& text, const char* objectName, QWidget* parent)
{
    auto* box = new QFrame(parent);
    box->setObjectName(QString::fromLatin1(objectName));
    box->setFrameShape(QFrame::StyledPanel);
    auto* layout = new QHBoxLayout(box);
    layout->setContentsMargins(6, 2, 8, 2);
    layout->setSpacing(4);
    layout->addWidget(new MaterialIconLabel(glyph, 14, box));
    auto* label = new QLabel(text, box);
    label->setObjectName(QString::fromLatin1(objectName) + u"Text"_qs);
    label->setTextFormat(Qt::PlainText);
    layout->addWidget(label);
    return box;
}
} // namespace

CustomerPickerField::CustomerPickerField(ProviderContainer& account, TextController* controller, QWidget* parent)
    : QWidget(parent), m_account(account)
{
    setObjectName(u"customerPickerField"_qs);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    m_caption = plainTextLabel(this);
    m_caption->setObjectName(u"customerPickerCaption"_qs);
    layout->addWidget(m_caption);
    m_busy = new QProgressBar(this);
    m_busy->setObjectName(u"customerPickerBusy"_qs);
    m_busy->setRange(0, 0);
    m_busy->setTextVisible(false);
    m_busy->setFixedHeight(3);
    layout->addWidget(m_busy);
    m_input = new QLineEdit(this);
    m_input->setObjectName(u"customerPickerInput"_qs);
    // Focus changes and the Enter and Escape keys of the input are handled in eventFilter.
    m_input->installEventFilter(this);
    layout->addWidget(m_input);
    m_message = new QLabel(this);
    m_message->setObjectName(u"customerPickerMessage"_qs);
    m_message->setTextFormat(Qt::PlainText);
    m_message->hide();
    layout->addWidget(m_message);
    m_chips = new QWidget(this);
    m_chips->setObjectName(u"customerPickerChips"_qs);
    m_chipsLayout = new QHBoxLayout(m_chips);
    m_chipsLayout->setContentsMargins(0, 0, 0, 0);
    m_chipsLayout->setSpacing(8);
    m_chips->hide();
    layout->addWidget(m_chips);
    // Focus given to the field as a whole goes to the input, which in turn starts a search.
    setFocusProxy(m_input);

    // textEdited comes only from the user's typing, not from setText, so choosing a customer or a
    // change by the controller starts no search.
    connect(m_input, &QLineEdit::textEdited, this, [this](const QString& text) {
        // Typing keeps the chosen customer; only the name follows the text.
        m_lastSeen = text;
        if (m_controller && m_controller->text() != text)
            m_controller->setText(text);
        // The error is checked again on each keystroke only once it is shown: it goes as soon as
        // there is text, but typing never brings it up first.
        if (m_invalid)
            validate();
        search(text);
    });

    setController(controller);
    rebuildState();
}

CustomerPickerField::~CustomerPickerField()
{
    // The input is a child and is destroyed only by the base class, after this body. Its late
    // events must not reach the filter while the field is being taken apart.
    m_input->removeEventFilter(this);
    hideSuggestions();
}

// May be called again to swap the controller, or with null to go without one; the input then keeps
// its text. The old controller is disconnected first, or it would go on changing the input. The
// new one's text is taken over without a search.
void CustomerPickerField::setController(TextController* controller)
{
    if (m_controller)
        disconnect(m_controller, nullptr, this, nullptr);
    m_controller = controller;
    if (!m_controller)
        return;
    connect(m_controller, &TextController::textChanged, this, &CustomerPickerField::controllerChanged);
    m_lastSeen = m_controller->text();
    if (m_input->text() != m_lastSeen) {
        m_input->setText(m_lastSeen);
        m_input->deselect();
    }
}

void CustomerPickerField::controllerChanged(const QString& text)
{
    // Stops the echo: the handlers here set `m_lastSeen` before they write to the controller, so
    // their own change ends at this line.
    if (text == m_lastSeen)
        return;
    m_lastSeen = text;
    if (m_input->text() != text) {
        m_input->setText(text);
        m_input->deselect();
    }
}

// Ranks the last answer against what the input holds now, which may be newer than the text that
// was searched for. The index is built on first use and again when the results differ from those
// it was made of.
QList<Customer> CustomerPickerField::options() const
{
    // The answer's compared forms are made once per answer, not on every look.
    if (!m_index || !(m_index->customers() == m_results))
        m_index = std::make_unique<CustomerPickerIndex>(m_results);
    return m_index->rank(m_input->text());
}

void CustomerPickerField::search(const QString& text)
{
    // Makes the tickets of earlier searches invalid. If "ab" is still loading when "abc" is typed,
    // the answer for "ab" finds its ticket dead and is dropped, however late it comes. The second
    // ticket ends the search together with the field.
    m_searches.advance();
    const AsyncGuard::Ticket current = m_searches.ticket() & AsyncGuard::ticketFor(this);
    CustomerSearch query;
    query.text = text;
    query.order = CustomerListOrder::nameAscending;
    query.matches = [text](const Customer& customer) { return customerMatchesQuery(customer, text); };
    query.latinNameForm = normalizeCompanyName(text);
    CustomersRepository* customers = &m_account.read(customersRepositoryProvider);
    startOwnedTask(current, u"customerPickerSearch"_qs, [this, current, customers, query = std::move(query)]() -> QCoro::Task<void> {
        QList<Customer> found;
        std::optional<CustomerPageCursor> after;
        // A page may end on its read limit before it is full: the next goes on after it, and what
        // came so far is offered meanwhile.
        for (;;) {
            std::optional<CustomerPage> page;
            try {
                // Asks only for what is still missing, so all pages together aim at
                // kRankedCandidates customers: with 20 found, the next request is for 20 fewer.
                auto finding = customers->searchCustomers(query, after, int(kRankedCandidates - found.size()));
                page = co_await std::move(finding);
            } catch (const std::exception&) {
            }
            // Must come before any member is touched, since the field may be gone after the wait.
            // It also keeps a failure of an outdated search from showing its message.
            if (!current)
                co_return;
            // No page means the request threw. This holds for a later page too: the error message
            // then replaces the suggestions already offered, while `m_results` keeps what came
            // before.
            m_loadFailed = !page;
            if (page) {
                found.append(page->customers);
                m_results = found;
            }
            // Goes on only while a cursor follows and the candidates are not full; a failed page
            // ends the loop as well.
            const bool more = page && page->next && found.size() < kRankedCandidates;
            rebuildState();
            if (!m_loadFailed)
                showSuggestions();
            if (!more)
                break;
            after = page->next;
        }
        // Emitted once for a search that ran to its end, a failed one included, and not for one
        // that was overtaken.
        emit searched();
    });
}

bool CustomerPickerField::isSuggestionListShown() const
{
    return m_overlay && m_overlay->isVisible();
}

// Brings texts, message and chips in line with the current flags. One label serves both errors,
// and a failed load goes before the missing name. A visible list is filled again, so it follows
// new results.
void CustomerPickerField::rebuildState()
{
    const AppStrings& strings = AppStrings::of(this);
    m_caption->setText(strings(customerPickerFieldTexts::business));
    m_busy->setVisible(false);
    if (m_loadFailed) {
        hideSuggestions();
        m_message->setText(strings(commonTexts::failedToLoadCustomers));
        m_message->setVisible(true);
    } else {
        m_message->setVisible(m_invalid);
        if (m_invalid)
            m_message->setText(strings(customerPickerFieldTexts::required));
        if (isSuggestionListShown())
            showSuggestions();
    }
    QPalette palette = m_message->palette();
    palette.setColor(QPalette::WindowText, themeOf(this).scheme.error);
    m_message->setPalette(palette);
    rebuildChips();
}

void CustomerPickerField::rebuildChips()
{
    // takeAt hands over the layout item but not its widget, which belongs to `m_chips`, so the two
    // are deleted separately. The stretch at the end has no widget.
    while (QLayoutItem* item = m_chipsLayout->takeAt(0)) {
        if (QWidget* widget = item->widget())
            widget->deleteLater();
        delete item;
    }
    if (!m_chosen || m_loadFailed) {
        m_chips->hide();
        return;
    }
    // Counts real chips only; the stretch is always added, and a customer with neither a usable
    // e-mail nor a phone hides the whole strip.
    int count = 0;
    if (isRealEmail(m_chosen->email)) {
        m_chipsLayout->addWidget(glyphChip(materialIcon::email, m_chosen->email, "customerPickerEmailChip", m_chips));
        ++count;
    }
    if (m_chosen->phoneNumber && !m_chosen->phoneNumber->isEmpty()) {
        m_chipsLayout->addWidget(glyphChip(materialIcon::phone, *m_chosen->phoneNumber, "customerPickerPhoneChip", m_chips));
        ++count;
    }
    m_chipsLayout->addStretch();
    m_chips->setVisible(count > 0);
}

void CustomerPickerField::showSuggestions()
{
    // An answer may arrive after the user has moved on; the list must not open then.
    if (!m_input->isVisible() || !m_input->hasFocus())
        return;
    const QList<Customer> ranked = options();
    if (ranked.isEmpty()) {
        hideSuggestions();
        return;
    }
    emptySuggestionOverlay(m_overlay, m_input, kListMaxHeight);
    const QColor accent = themeOf(this).scheme.primary;
    // The ranking may be longer than the list: the rows are the first kMaxRows of it, in the same
    // order.
    const qsizetype shown = std::min<qsizetype>(ranked.size(), kMaxRows);
    for (qsizetype i = 0; i < shown; ++i) {
        // Each row keeps its own copy, so a click still has its customer after `m_results` was
        // replaced.
        const Customer customer = ranked[i];
        SuggestionOverlay::Row row;
        row.glyph = materialIcon::business;
        row.title = customer.name;
        row.accent = accent;
        row.objectName = u"customerPickerOption"_qs;
        row.onClick = [this, customer] { choose(customer); };
        m_overlay->addRow(std::move(row));
    }
    m_overlay->showUnderAnchor();
}

void CustomerPickerField::hideSuggestions()
{
    closeSuggestionOverlay(m_overlay);
}

void CustomerPickerField::choose(const Customer& customer)
{
    hideSuggestions();
    m_chosen = customer;
    // Set before the controller is written, so that controllerChanged ignores the echo.
    m_lastSeen = customer.name;
    m_input->setText(customer.name);
    if (m_controller && m_controller->text() != customer.name)
        m_controller->setText(customer.name);
    if (m_invalid)
        validate();
    rebuildChips();
    emit selected(customer);
}

// Only an empty input is invalid; a typed name passes without a customer having been chosen. The
// result is right even while the load error holds the message label, which is then left alone.
bool CustomerPickerField::validate()
{
    m_invalid = m_input->text().isEmpty();
    m_input->setProperty("invalid", m_invalid);
    if (!m_loadFailed) {
        m_message->setText(m_invalid ? AppStrings::of(this)(customerPickerFieldTexts::required) : QString());
        m_message->setVisible(m_invalid);
    }
    return !m_invalid;
}

bool CustomerPickerField::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_input) {
        switch (event->type()) {
        case QEvent::FocusIn:
            // The customers as they are now, whatever changed since the last look.
            QTimer::singleShot(0, this, [this] { search(m_input->text()); });
            break;
        case QEvent::FocusOut:
            // Late enough that a click on a row reaches the row first.
            QTimer::singleShot(200, this, [this] {
                // Focus may have come back within the 200 ms, and then the list stays.
                if (!m_input->hasFocus())
                    hideSuggestions();
            });
            break;
        case QEvent::KeyPress: {
            const auto* key = static_cast<QKeyEvent*>(event);
            if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && isSuggestionListShown()) {
                // The submit key goes to the list: the highlighted option, else the first.
                const QList<Customer> ranked = options();
                // Row numbers match positions in `ranked`, since the rows were added in that
                // order. The range test covers a ranking that has become shorter or empty since
                // then.
                const int index = m_overlay->hoveredIndex().value_or(0);
                if (index >= 0 && index < ranked.size())
                    choose(ranked[index]);
                // The key is consumed, so Enter picks a customer without also submitting a form
                // around the field. With the list closed it passes through as usual.
                return true;
            }
            // The first Escape only closes the list; the next one goes on, for instance to a
            // dialog around the field.
            if (key->key() == Qt::Key_Escape && isSuggestionListShown()) {
                hideSuggestions();
                return true;
            }
            break;
        }
        default:
            break;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void CustomerPickerField::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LanguageChange) {
        rebuildState();
    } else if ((event->type() == QEvent::PaletteChange || event->type() == QEvent::StyleChange)
               && isSuggestionListShown()) {
        // The list takes its colours when it is built: a new theme builds it again.
        hideSuggestions();
        // Waits for the change event to finish. showSuggestions tests the focus again, so the list
        // does not return if the user has left the input.
        QTimer::singleShot(0, this, [this] { showSuggestions(); });
    }
}

} // namespace quorvane
