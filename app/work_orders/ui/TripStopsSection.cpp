/*
 * Shows the stops of the route draft as cards and turns each edit of a card into a change of the
 * draft. The draft notifies its listener, refresh() hands the new rows to the route panel and the
 * stop list, and the list makes or updates cards through buildCard() and updateCard(). The address
 * and company texts live in two lists owned by the editor, matched to the rows by index, so they
 * are padded or moved before the draft's rows reach the cards. Adding, removing and appointments
 * leave as signals; editStopAppointment() is the coroutine that runs the appointment dialog.
 */
#include "work_orders/ui/TripStopsSection.h"

#include "core/runtime/ProviderContainer.h"
#include "core/shell/AppStrings.h"
#include "core/ui/MaterialIcons.h"
#include "core/ui/ModalDialogs.h"
#include "core/ui/TextLabels.h"
#include "core/ui/ThemeAccess.h"
#include "core/util/SofiaTime.h"
#include "work_orders/api/RouteDraftController.h"
#include "work_orders/api/StopsSectionContent.h"
#include "work_orders/editor/TripEditorForm.h"
#include "work_orders/ui/GoodsViews.h"
#include "work_orders/ui/PlannedRouteBreakdown.h"
#include "work_orders/ui/ReorderableStopList.h"
#include "work_orders/ui/StopAppointmentDialog.h"
#include "work_orders/ui/StopCardParts.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace quorvane {

namespace {

constexpr TextPair kAddActivity{"Add Activity", "Добави дейност"};

// Both indexes are checked against the list as it stands, so a null list or one shorter than the
// rows is left as it is. `to` is the final index: moving 0 to 2 in A, B, C gives B, C, A.
void moveEntry(QStringList* list, int from, int to)
{
    if (list && from >= 0 && from < list->size() && to >= 0 && to < list->size())
        list->move(from, to);
}

// Writes only to an entry that exists. The list is never grown here, because its length is what
// buildCard() and updateCard() use to decide whether a stop can have a card.
void setEntry(QStringList* list, int index, const QString& text)
{
    if (list && index >= 0 && index < list->size())
        (*list)[index] = text;
}

// A null list or an index outside it reads as an empty text, so cardState() needs no checks of its
// own for the texts.
QString entryAt(const QStringList* list, int index)
{
    return list && index >= 0 && index < list->size() ? list->at(index) : QString();
}

} // namespace

// The subscription is a member taken before the draft is read, and it is released only after the
// destructor body has run. The draft is kept as a reference, so the section relies on it for its
// whole life.
TripStopsSection::TripStopsSection(ProviderContainer& account, TripStopsSectionInputs inputs, QWidget* parent)
    : QWidget(parent),
      m_account(account),
      m_inputs(std::move(inputs)),
      m_subscription(account.listen(routeDraftProvider)),
      m_draft(account.read(routeDraftProvider))
{
    setObjectName(u"trip-stops-section"_qs);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(16);
    // The planned route above the stop cards: 8 px above, 16 px below (the section's spacing).
    layout->addSpacing(8);
    m_route = new PlannedRouteBreakdownPanel(this);
    layout->addWidget(m_route);
    // The list calls back into the section for its cards: one function builds a card around a drag
    // handle, the other reports a finished drag. No rows are set yet; the refresh() at the end of
    // the constructor does that, once every child it touches exists.
    m_list = new ReorderableStopList([this](int index, QWidget* handle) { return buildCard(index, handle); },
        [this](int from, int to) { reorder(from, to); }, this);
    // Lets the list keep an existing card, with its focus and cursor, and give it new state
    // instead of building another.
    m_list->setItemUpdater([this](QWidget* card, int index) { return updateCard(card, index); });
    layout->addWidget(m_list);
    m_add = new QPushButton(this);
    m_add->setObjectName(u"add_activity_button"_qs);
    m_add->setProperty("variant", u"filled"_qs);
    m_add->setCursor(Qt::PointingHandCursor);
    connect(m_add, &QPushButton::clicked, this, &TripStopsSection::addActivityRequested);
    layout->addWidget(m_add, 0, Qt::AlignHCenter);

    // Set up once and then only filled, shown or hidden by refreshBanner(). The object name is
    // also the selector in the style sheet written there, so the two must change together.
    m_banner = new QFrame(this);
    m_banner->setObjectName(u"stop-plan-status-banner"_qs);
    auto* bannerLayout = new QVBoxLayout(m_banner);
    bannerLayout->setContentsMargins(12, 10, 12, 10);
    auto* bannerRow = new QHBoxLayout;
    m_bannerIcon = plainTextLabel(QString(QChar(materialIcon::map)), m_banner);
    m_bannerIcon->setFont(QFont(materialIconFamily(), 16));
    bannerRow->addWidget(m_bannerIcon, 0, Qt::AlignTop);
    m_bannerText = new QLabel(m_banner);
    m_bannerText->setObjectName(u"stop-plan-status-text"_qs);
    m_bannerText->setWordWrap(true);
    m_bannerText->setTextFormat(Qt::PlainText);
    bannerRow->addWidget(m_bannerText, 1);
    bannerLayout->addLayout(bannerRow);
    m_reviewButtons = new QWidget(m_banner);
    new QHBoxLayout(m_reviewButtons);
    m_reviewButtons->layout()->setContentsMargins(24, 0, 0, 0);
    bannerLayout->addWidget(m_reviewButtons);
    layout->addWidget(m_banner);

    // The handle is kept because the draft would otherwise go on calling a destroyed section; the
    // destructor gives it back.
    m_listener = m_draft.addListener([this] { refresh(); });
    // Whether a card has a goods panel depends on the order having goods, so a change of the goods
    // has to pass over the cards as well.
    m_goods = account.listen(editorGoodsProvider, [this] { refresh(); });
    retranslate();
    refresh();
}

// Runs while m_subscription is still held, since members are destroyed after this body. Removing
// the listener first means no later draft change can reach the section.
TripStopsSection::~TripStopsSection()
{
    m_draft.removeListener(m_listener);
}

// Finds a card by the index it carries now, not by its place among the children, which need not
// follow the stop order after a move. Placeholders have another object name and are passed over,
// so a stop without a real card gives null.
ActivityCard* TripStopsSection::card(int index) const
{
    for (QWidget* w : m_list->findChildren<QWidget*>(u"activity-card"_qs, Qt::FindDirectChildrenOnly)) {
        auto* c = dynamic_cast<ActivityCard*>(w);
        // A removed card stays hidden until it is deleted.
        if (c && !c->isHidden() && c->index() == index)
            return c;
    }
    return nullptr;
}

// Safe to repeat: it copies the current draft into the views and keeps nothing of the earlier
// state. The draft's listener, the goods subscription and the editor all come through here.
void TripStopsSection::refresh()
{
    // Before any card is made for a new stop, so what is typed into it is kept.
    if (m_inputs.addressTexts)
        padStopTexts(*m_inputs.addressTexts, m_draft.rows().size());
    if (m_inputs.companyNameTexts)
        padStopTexts(*m_inputs.companyNameTexts, m_draft.rows().size());
    m_route->setDraft(m_draft.state());
    m_list->setRows(m_draft.rows());
    refreshBanner();
}

// The customer is part of each card's state, so the refresh is what carries the new one to cards
// that already exist.
void TripStopsSection::setCustomerId(std::optional<QString> customerId)
{
    m_inputs.customerId = std::move(customerId);
    refresh();
}

// Gathers all that a card shows from the draft row, the inputs and the editor's texts. The row is
// read without a check, so `index` must be a valid row; both callers test that first.
ActivityCard::State TripStopsSection::cardState(int index) const
{
    ActivityCard::State state;
    state.row = m_draft.rows()[index];
    state.index = index;
    state.count = int(m_draft.rows().size());
    state.hasSavedWorkOrder = m_inputs.workOrderId.has_value();
    state.customerId = m_inputs.customerId;
    state.addressText = entryAt(m_inputs.addressTexts, index);
    state.companyNameText = entryAt(m_inputs.companyNameTexts, index);
    return state;
}

// Makes the card for one stop and wires its signals. With three rows but only two address texts,
// index 2 gets an empty placeholder of no size; updateCard() returns false for that widget later,
// because it is not an ActivityCard.
QWidget* TripStopsSection::buildCard(int index, QWidget* handle)
{
    const int rows = int(m_draft.rows().size());
    if (!m_inputs.addressTexts || !m_inputs.companyNameTexts || index >= m_inputs.addressTexts->size()
        || index >= m_inputs.companyNameTexts->size() || index >= rows) {
        // The editor's text lists catch up on a later refresh.
        auto* placeholder = new QWidget;
        placeholder->setObjectName(u"activity_loading"_qs);
        placeholder->setFixedSize(0, 0);
        // The handle was handed over for this row, so the placeholder takes it as a child and it
        // is deleted along with it.
        handle->setParent(placeholder);
        handle->hide();
        return placeholder;
    }
    // Made inside the list, so that the card and its parts read the screen's language and theme.
    auto* card = new ActivityCard(m_account, handle, m_list);
    // Each edit finds its stop when it comes: the card may have moved since it was built.
    connect(card, &ActivityCard::typeChanged, this,
        [this, card](ActivityType t) { setRowAt(card->index(), [t](ActivityFormRow& row) { row.activity = t; }); });
    // Kept in the draft: the editor's save writes it with the rest, under its revision check. As
    // when a stop is done from the lists, a stop keeps the time it was first done and a reopened
    // one has none.
    connect(card, &ActivityCard::completedChanged, this, [this, card](bool done) {
        // A stop first done at 10:00 and reported done again at 11:00 keeps 10:00. Reopening it
        // clears the time, so finishing it at 12:00 then records 12:00.
        const Instant now = m_account.clock().now();
        setRowAt(card->index(), [done, now](ActivityFormRow& row) {
            row.isCompleted = done;
            row.completedAt = done ? std::optional<Instant>(row.completedAt.value_or(now)) : std::nullopt;
        });
    });
    // The two stores differ for a missing name: the editor's list holds an empty string, while the
    // row keeps the empty optional.
    connect(card, &ActivityCard::companyNameChanged, this, [this, card](const std::optional<QString>& text) {
        setEntry(m_inputs.companyNameTexts, card->index(), text.value_or(QString()));
        setRowAt(card->index(), [text](ActivityFormRow& row) { row.companyName = text; });
    });
    connect(card, &ActivityCard::commentChanged, this, [this, card](const std::optional<QString>& text) {
        setRowAt(card->index(), [text](ActivityFormRow& row) { row.comment = text; });
    });
    connect(card, &ActivityCard::locationPicked, this, [this, card](const PickedStopLocation& p) {
        // All five fields are replaced together, so nothing of the former place stays behind. A
        // position needs both coordinates: a latitude without a longitude gives no location at
        // all, and the test is for presence, so a coordinate of 0 counts.
        setRowAt(card->index(), [p](ActivityFormRow& row) {
            row.address = p.description;
            row.placeId = p.placeId;
            row.location = p.lat && p.lng ? std::optional<LatLng>(LatLng{*p.lat, *p.lng}) : std::nullopt;
            row.countryCode = p.countryCode;
            row.isCityLevelLocation = p.isCityLevelOnly;
        });
    });
    connect(card, &ActivityCard::addressTextChanged, this, [this, card](const QString& text) {
        // The editor's text first: the draft's update shows it in the card again.
        setEntry(m_inputs.addressTexts, card->index(), text);
        m_draft.editStopAddressText(card->index(), text);
    });
    // A saved address goes through the draft's own operation rather than setRowAt(), and passes
    // the whole entry along. The customer's saved addresses below use the same operation but have
    // no such entry to pass.
    connect(card, &ActivityCard::addressBookEntryPicked, this, [this, card](const Address& a) {
        const std::optional<LatLng> position = a.lat && a.lng ? std::optional<LatLng>(LatLng{*a.lat, *a.lng})
                                                              : std::nullopt;
        m_draft.applySavedLocation(card->index(), a.address, a.companyName, a, a.placeId, position);
    });
    connect(card, &ActivityCard::customerAddressPicked, this, [this, card](const CustomerSavedAddress& s) {
        const std::optional<LatLng> position = s.lat && s.lng ? std::optional<LatLng>(LatLng{*s.lat, *s.lng})
                                                              : std::nullopt;
        m_draft.applySavedLocation(card->index(), s.address, s.locationCompanyName.value_or(QString()), std::nullopt,
            s.placeId, position);
    });
    connect(card, &ActivityCard::appointmentEditRequested, this, [this, card] { Q_EMIT appointmentEditRequested(card->index()); });
    connect(card, &ActivityCard::removeRequested, this, [this, card] { Q_EMIT removeActivityRequested(card->index()); });
    // The editor's texts follow the inputs.
    connect(card->addressInput(), &QLineEdit::textChanged, this,
        [this, card](const QString& text) { setEntry(m_inputs.addressTexts, card->index(), text); });
    connect(card->companyNameInput(), &QLineEdit::textChanged, this,
        [this, card](const QString& text) { setEntry(m_inputs.companyNameTexts, card->index(), text); });
    card->setState(cardState(index));
    placeGoodsPanel(card, index);
    return card;
}

// Applies the same bounds as buildCard() and returns false when this widget cannot show the stop,
// be it a placeholder or a row whose texts have not caught up.
bool TripStopsSection::updateCard(QWidget* widget, int index)
{
    auto* card = dynamic_cast<ActivityCard*>(widget);
    if (!card || index >= m_draft.rows().size() || !m_inputs.addressTexts || !m_inputs.companyNameTexts
        || index >= m_inputs.addressTexts->size() || index >= m_inputs.companyNameTexts->size())
        return false;
    card->setState(cardState(index));
    placeGoodsPanel(card, index);
    return true;
}

// An address of blanks counts as none. An existing panel is only told its new index, so a moved
// card keeps its panel; one is made just when the card has none. `index` must be a valid row, as
// for cardState().
void TripStopsSection::placeGoodsPanel(ActivityCard* card, int index)
{
    const bool wanted = !m_draft.rows()[index].address.trimmed().isEmpty()
        && !m_account.read(editorGoodsProvider).isEmpty();
    if (!wanted) {
        card->setGoodsPanel(nullptr);
        return;
    }
    if (auto* panel = dynamic_cast<StopAssignedGoodsPanel*>(card->goodsPanel()))
        panel->setStopIndex(index);
    else
        card->setGoodsPanel(new StopAssignedGoodsPanel(m_account, m_draft, index, card));
}

// Changes a copy and hands it back whole, so the draft gets one update however many fields
// `change` sets. An index that no longer names a row is ignored.
void TripStopsSection::setRowAt(int index, const std::function<void(ActivityFormRow&)>& change)
{
    if (index < 0 || index >= m_draft.rows().size())
        return;
    ActivityFormRow row = m_draft.rows()[index];
    change(row);
    m_draft.setRow(index, row);
}

// The texts move before the draft does, because the draft's update refreshes the cards, and these
// read their texts by index. The other way round, a card would briefly show another stop's
// address.
void TripStopsSection::reorder(int from, int to)
{
    moveEntry(m_inputs.addressTexts, from, to);
    moveEntry(m_inputs.companyNameTexts, from, to);
    // Copied before the move, since the callback compares against the order as it was.
    const QList<ActivityFormRow> before = m_draft.rows();
    // moveRow() counts positions before the row is taken out, while `to` is the final index.
    // Moving 1 to 3 therefore passes 4, and moving 3 to 1 passes 1.
    m_draft.moveRow(from, from < to ? to + 1 : to);
    if (m_inputs.refreshIfStopsChanged)
        m_inputs.refreshIfStopsChanged(before);
}

// Rebuilds the banner from the draft, the language and the number of address texts. When there is
// nothing to show it stops after hiding, leaving the old text and buttons in place until the next
// time it is shown.
void TripStopsSection::refreshBanner()
{
    const AppStrings& strings = AppStrings::of(this);
    const int cards = m_inputs.addressTexts ? int(m_inputs.addressTexts->size()) : 0;
    const StopPlanBannerContent content = stopPlanBanner(m_draft.state(), strings.language(), cards);
    m_banner->setVisible(content.shown);
    if (!content.shown)
        return;
    const AppTheme& theme = themeOf(this);
    const QColor ink = content.emphasised ? theme.scheme.onErrorContainer : theme.scheme.onSurfaceVariant;
    restyle(m_banner, content.emphasised
            ? u"QFrame#stop-plan-status-banner { background: %1; border-radius: 10px; }"_qs.arg(
                  cssColor(theme.scheme.errorContainer))
            : u"QFrame#stop-plan-status-banner { background: transparent; }"_qs);
    m_bannerText->setText(content.text);
    restyle(m_bannerText, u"color: %1;"_qs.arg(cssColor(ink)));
    restyle(m_bannerIcon, u"color: %1;"_qs.arg(cssColor(ink)));
    // Deleting a button also takes it out of the layout, so the loop after this one is left with
    // the stretch from the last pass. Without it the stretches would add up with each refresh.
    for (QPushButton* b : m_reviewButtons->findChildren<QPushButton*>(QString(), Qt::FindDirectChildrenOnly))
        delete b;
    auto* row = static_cast<QHBoxLayout*>(m_reviewButtons->layout());
    while (QLayoutItem* item = row->takeAt(0))
        delete item;
    for (int j : content.reviewStops) {
        // Stops are numbered from 1 for the reader and from 0 in code: the stop at index 2 has the
        // button "3" named stop-review-2.
        auto* button = new QPushButton(QString::number(j + 1), m_reviewButtons);
        button->setObjectName(u"stop-review-"_qs + QString::number(j));
        button->setProperty("variant", u"outlined"_qs);
        restyle(button, u"color: %1;"_qs.arg(cssColor(theme.scheme.onErrorContainer)));
        connect(button, &QPushButton::clicked, this, [this, j] { scrollToCard(j); });
        row->addWidget(button);
    }
    row->addStretch(1);
    m_reviewButtons->setVisible(!content.reviewStops.isEmpty());
}

// Climbs to the nearest scroll area around the section, wherever it is embedded. Without a card
// for the stop or a scroll area above, nothing happens.
void TripStopsSection::scrollToCard(int index)
{
    ActivityCard* target = card(index);
    if (!target)
        return;
    for (QWidget* w = parentWidget(); w; w = w->parentWidget()) {
        if (auto* area = qobject_cast<QScrollArea*>(w)) {
            area->ensureWidgetVisible(target, 0, 0);
            return;
        }
    }
}

// Also used for palette changes, because the banner's colours are written into style sheets as
// fixed values and do not follow the theme by themselves.
void TripStopsSection::retranslate()
{
    const AppStrings& strings = AppStrings::of(this);
    m_add->setText(u"+  "_qs + strings(kAddActivity));
    QFont semibold = m_add->font();
    semibold.setWeight(QFont::DemiBold);
    m_add->setFont(semibold);
    refreshBanner();
}

void TripStopsSection::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange || event->type() == QEvent::PaletteChange)
        retranslate();
    QWidget::changeEvent(event);
}

// Arguments are references, so the draft must outlive the wait; that is checked through `context`.
// The clock is read only before the dialog opens.
QCoro::Task<void> editStopAppointment(QWidget* context, RouteDraftController& draft, int index, const Clock& clock)
{
    if (!context || index < 0 || index >= draft.rows().size())
        co_return;
    const ActivityFormRow edited = draft.rows()[index];
    // While the dialog is open the screen may close and take the dialog with it. Both pointers
    // then read null, and the coroutine ends without touching the draft.
    QPointer<QWidget> guard(context);
    // The board and the lists count the company's days, whatever zone this machine is set to.
    auto* dialog = new StopAppointmentDialog(edited, utcToSofiaWallTime(clock.now()).toDateTime(), context);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    QPointer<StopAppointmentDialog> open(dialog);
    co_await openAndAwait(dialog);
    if (!guard || !open || !dialog->result())
        co_return;
    const ActivityFormRow chosen = *dialog->result();
    // The stop is found again by identity, not by index. If it was at 2 and a stop above it was
    // removed meanwhile, j is 1; if it was removed itself, j is negative and the choice is
    // dropped.
    const int j = draft.indexOfRow(edited.identity);
    if (j < 0)
        co_return;
    // Starts from the row as it is now and takes only the time fields from the dialog, so other
    // edits made to the stop in the meantime are kept.
    ActivityFormRow row = draft.rows()[j];
    row.dateTime = chosen.dateTime;
    row.timeType = chosen.timeType;
    row.slotEnd = chosen.slotEnd;
    row.appointmentFromSavedAddress = false;
    draft.applyRowTime(j, row);
}

} // namespace quorvane
