/*
 * Shows one stop of a work order as a card beside a timeline and reports the user's edits as
 * signals without changing the stop itself. The owner passes a State to setState(), which spreads
 * it over the header, fields, appointment, loading hint and note; edits go the other way, from the
 * child widgets through the card's signals. The copy in m_state changes in setState() alone, so an
 * edit reported by a signal becomes part of it when the owner sends a new State. Captions and
 * colours are set apart from that in retranslate(), at construction and again when the language or
 * palette changes.
 */
#include "work_orders/ui/ActivityCard.h"

#include "core/runtime/BackgroundTask.h"
#include "core/shell/AppStrings.h"
#include "core/shell/CommonTexts.h"
#include "core/ui/CompactBlocks.h"
#include "core/ui/MaterialIcons.h"
#include "core/ui/ModalDialogs.h"
#include "core/ui/ThemeAccess.h"
#include "core/util/GeoMath.h"
#include "work_orders/api/WorkOrderPartnerServices.h"
#include "work_orders/api/StopsSectionContent.h"
#include "work_orders/ui/StopCardParts.h"
#include "work_orders/ui/ScreenPickerCallbacks.h"
#include "work_orders/ui/StopNoteRow.h"
#include "work_orders/ui/StopSuggestionFields.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace quorvane {

namespace {

constexpr TextPair kAppointment{"Appointment", "Час на посещение"};
constexpr int kWideWidth = 600;

// The card's appointment line: the stop's appointment, or "Set date and time" without a date.
QString stopCardAppointmentText(const ActivityFormRow& row, Language language)
{
    const QString text = formatStopAppointment(row, language);
    return text.isEmpty() ? TextPair{"Set date and time", "Задайте дата и час"}.pick(language) : text;
}

} // namespace

// Builds the widgets once and wires them; later states change them instead of building them anew,
// except for the loading badge and the goods panel.
ActivityCard::ActivityCard(ProviderContainer& account, QWidget* dragHandle, QWidget* parent)
    : QWidget(parent), m_account(account)
{
    setObjectName(u"activity-card"_qs);
    auto* outer = new QHBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(10);
    m_timeline = new StopTimeline(this);
    outer->addWidget(m_timeline);
    m_card = new QFrame(this);
    m_card->setObjectName(u"activity-card-box"_qs);
    outer->addWidget(m_card, 1);
    auto* column = new QVBoxLayout(m_card);
    column->setContentsMargins(14, 10, 14, 12);
    column->setSpacing(10);

    // The completion box shows only once the work order is saved (the state says so).
    m_header = new StopCardHeader(dragHandle, StopCardHeader::Controls{.completion = true, .addNote = true}, m_card);
    connect(m_header, &StopCardHeader::typeChanged, this, &ActivityCard::typeChanged);
    connect(m_header, &StopCardHeader::completedChanged, this, &ActivityCard::completedChanged);
    connect(m_header, &StopCardHeader::removeRequested, this, &ActivityCard::removeRequested);
    connect(m_header, &StopCardHeader::addNoteRequested, this, &ActivityCard::openNoteDialog);
    column->addWidget(m_header);

    m_company = new CompanyNameSuggestField(account, m_card);
    m_company->setObjectName(u"activity-company-field"_qs);
    m_company->input()->setMinimumHeight(compactControlHeight(this));
    // Created without a caption. The name given here decides the label's name: "activity-company"
    // leads to "activity-company-label", which retranslate() looks up to set the text, so the two
    // must be changed together.
    m_companyBlock = labelledField(QString(), QString(), m_company, u"activity-company"_qs, m_card);
    column->addWidget(m_companyBlock);
    connect(m_company, &CompanyNameSuggestField::changed, this, &ActivityCard::companyNameChanged);

    // Takes the company field's input, so m_company has to be built before it.
    m_address = new StopAddressField(account, m_company->input(), m_card);
    connect(m_address, &StopAddressField::placeChosen, this, &ActivityCard::locationPicked);
    connect(m_address, &StopAddressField::addressTyped, this, &ActivityCard::addressTextChanged);
    connect(m_address, &StopAddressField::addressBookEntryChosen, this, &ActivityCard::addressBookEntryPicked);
    connect(m_address, &StopAddressField::savedAddressChosen, this, &ActivityCard::customerAddressPicked);
    column->addWidget(m_address);
    // The company name's pick fills the address; the address field then reports the entry.
    connect(m_company, &CompanyNameSuggestField::selected, this, [this](const Address& entry) {
        // A pick by company name reaches the owner through the same signal as a pick in the
        // address field, so the owner handles one case.
        m_address->input()->setText(entry.address);
        m_address->input()->deselect();
        Q_EMIT addressBookEntryPicked(entry);
    });

    m_appointment = new QPushButton(m_card);
    m_appointment->setObjectName(u"activity-date-time-field"_qs);
    m_appointment->setProperty("variant", u"outlined"_qs);
    m_appointment->setCursor(Qt::PointingHandCursor);
    m_appointment->setMinimumHeight(compactControlHeight(this));
    connect(m_appointment, &QPushButton::clicked, this, &ActivityCard::appointmentEditRequested);
    m_appointmentBlock = labelledField(QString(), QString(), m_appointment, u"activity-appointment-block"_qs, m_card);
    column->addWidget(m_appointmentBlock);

    m_loadingHintSlot = new QWidget(m_card);
    m_loadingHintSlot->setObjectName(u"activity-loading-hint"_qs);
    auto* hint = new QHBoxLayout(m_loadingHintSlot);
    hint->setContentsMargins(0, 0, 0, 0);
    // The stretch keeps the badge at the left: showLoadingHint() inserts it at index 0, in front
    // of the stretch.
    hint->addStretch(1);
    m_loadingHintSlot->hide();
    column->addWidget(m_loadingHintSlot);

    m_note = new StopNoteRow(m_card);
    connect(m_note, &StopNoteRow::noteChanged, this, [this](const QString& note) { Q_EMIT commentChanged(note); });
    m_note->hide();
    column->addWidget(m_note);
    // Has to come last, since it reads the blocks, inputs and button built above, which have no
    // captions until then.
    retranslate();
}

QLineEdit* ActivityCard::addressInput() const
{
    return m_address->input();
}

QLineEdit* ActivityCard::companyNameInput() const
{
    return m_company->input();
}

// The two texts and the customer are handled on every call, because they are not part of the
// rowChanged comparison. The rest is refreshed only when the row, the position, the number of
// stops or the saved flag differs, which spares the child widgets needless work.
void ActivityCard::setState(const State& state)
{
    // The first state may equal the default one in m_state; without this flag the header, timeline
    // and note would then never be filled.
    const bool first = !m_hasState;
    m_hasState = true;
    const bool rowChanged = first || !(state.row == m_state.row) || state.index != m_state.index
        || state.count != m_state.count || state.hasSavedWorkOrder != m_state.hasSavedWorkOrder;
    m_state = state;
    // A field being typed in keeps what is typed.
    if (!addressInput()->hasFocus() && addressInput()->text() != state.addressText)
        addressInput()->setText(state.addressText);
    if (!companyNameInput()->hasFocus() && companyNameInput()->text() != state.companyNameText)
        companyNameInput()->setText(state.companyNameText);
    m_address->setCustomerId(state.customerId);
    if (!rowChanged)
        return;
    const ActivityFormRow& row = state.row;
    const bool noteEmpty = row.comment.value_or(QString()).isEmpty();
    m_header->setState(state.index, row.activity, row.isCompleted, state.hasSavedWorkOrder, state.count > 1,
        noteEmpty);
    // The second value marks the last stop: with three stops that is index 2.
    m_timeline->setState(state.index, state.index == state.count - 1, row.isCompleted);
    m_address->setRow(row);
    m_appointment->setText(stopCardAppointmentText(row, AppStrings::of(this).language()));
    showLoadingHint(row);
    m_note->setVisible(!noteEmpty);
    m_note->setNote(row.comment.value_or(QString()), row.address);
}

// Shows a partner's badge for a loading stop with a valid position and nothing for other stops.
// Address and coordinates together form the key, so a state that changes something else, such as
// the note, keeps the badge that is there.
void ActivityCard::showLoadingHint(const ActivityFormRow& row)
{
    std::optional<std::tuple<QString, double, double>> place;
    // The location is dereferenced right after the test, so this relies on isValidLatLng() turning
    // down a missing one.
    if (row.activity == ActivityType::loading && isValidLatLng(row.location))
        place = std::make_tuple(row.address, row.location->latitude, row.location->longitude);
    if (place == m_loadingHintPlace)
        return;
    m_loadingHintPlace = place;
    // Deleted at once, which also takes it out of the slot's layout. The pointer is cleared
    // because the slot's visibility below is decided by it, also when no new badge is made.
    delete m_loadingHint;
    m_loadingHint = nullptr;
    const std::shared_ptr<WorkOrderPartnerServices> partners = m_account.read(workOrderPartnerServicesPoint);
    if (place && partners) {
        m_loadingHint = partners->loadingVisitBadge(m_account, row.address, row.location->latitude, row.location->longitude, m_loadingHintSlot);
        static_cast<QHBoxLayout*>(m_loadingHintSlot->layout())->insertWidget(0, m_loadingHint);
    }
    // A hidden slot takes no room, so the column does not show an empty row with its spacing.
    m_loadingHintSlot->setVisible(m_loadingHint != nullptr);
}

// The card takes the panel over: adding it to the layout makes it a child of the card, at the end
// of the column below the note. A panel that is replaced, or removed by passing null, gets deleted
// here and must not be used by the caller again. Passing the current panel does nothing.
void ActivityCard::setGoodsPanel(QWidget* panel)
{
    if (m_goods == panel)
        return;
    if (m_goods) {
        // It may be the sender of what removed it.
        m_goods->hide();
        m_goods->deleteLater();
    }
    m_goods = panel;
    if (panel)
        m_card->layout()->addWidget(panel);
}

// A note from the dialog leaves by the same signal as one edited in the note row. The row itself
// appears when a state with that comment comes back.
void ActivityCard::openNoteDialog()
{
    addStopNote(this, m_state.row.address, [this](const QString& note) { Q_EMIT commentChanged(note); });
}

// Sets colours as well as texts, so it also answers a change of palette. The appointment is worked
// out again from m_state, because its wording depends on the language; before the first state that
// is the default row.
void ActivityCard::retranslate()
{
    const AppStrings& strings = AppStrings::of(this);
    if (auto* label = m_companyBlock->findChild<QLabel*>(u"activity-company-label"_qs))
        label->setText(strings(commonTexts::companyName));
    if (auto* label = m_appointmentBlock->findChild<QLabel*>(u"activity-appointment-block-label"_qs))
        label->setText(strings(kAppointment));
    companyNameInput()->setPlaceholderText(strings(stopFieldTexts::companyHint));
    restyle(companyNameInput(), editorInputDecoration(this));
    m_appointment->setText(stopCardAppointmentText(m_state.row, strings.language()));
    restyle(m_card, u"QFrame#activity-card-box { background: %1; border: 1px solid %2; border-radius: 12px; }"_qs
                              .arg(cssColor(cardFillColor(this)), cssColor(subtleBorderColor(this))));
}

void ActivityCard::applyWidth()
{
    // Goes by the width of the window, not of the card: at 599 the timeline is hidden and the card
    // takes its room, at 600 it shows.
    m_timeline->setVisible(window()->width() >= kWideWidth);
}

void ActivityCard::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    applyWidth();
}

void ActivityCard::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange || event->type() == QEvent::PaletteChange)
        retranslate();
    QWidget::changeEvent(event);
}

} // namespace quorvane
