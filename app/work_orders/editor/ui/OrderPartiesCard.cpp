/*
 * Keeps two party rows and the editor's form values in step, in both directions. User input ends
 * in typed() or picked(), which write the form's party and name so that at most one of them is
 * filled. Changes made elsewhere arrive through listeners in partyChanged() and nameChanged(),
 * which rewrite the input. m_writing cuts the loop between the two directions, so a row's own form
 * writes have to happen while it is set. The first fill runs from the event loop after
 * construction and skips a row that has been typed into.
 */
#include "work_orders/editor/ui/OrderPartiesCard.h"

#include "core/runtime/BackgroundTask.h"
#include "core/runtime/ProviderContainer.h"
#include "core/runtime/TextPair.h"
#include "core/shell/AppStrings.h"
#include "core/ui/TextLabels.h"
#include "work_orders/api/EditorScreenRules.h"
#include "work_orders/editor/TripEditorForm.h"
#include "core/ui/CompactBlocks.h"
#include "work_orders/editor/ui/TripPartyPicker.h"
#include "work_orders/ui/PartyPickerParts.h"

#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QScopedValueRollback>
#include <QTimer>
#include <QVBoxLayout>

namespace quorvane {

namespace {

constexpr int kCardTypingPauseMs = 150;

struct RowTexts {
    // Goes into the object names that buildRow() gives the widgets: "shipper" leads to
    // "work-order-shipper-field" and "work-order-shipper-new-note".
    const char* key;
    TextPair caption;
    EditorPartyField::Texts field;
    TextPair note;
};

const RowTexts kShipperRow{"shipper", {"Shipper", "Товародател"},
    {{"Search or type new shipper name", "Търсене или въвеждане на нов товародател"}, {"Search shippers", "Търсене на товародатели"}},
    {"New shipper will be created", "Ще бъде създаден нов товародател"}};
const RowTexts kSupplierRow{"supplier", {"Supplier", "Доставчик"},
    {{"Search or type supplier", "Търсене или въвеждане на доставчик"}, {"Search suppliers", "Търсене на доставчици"}},
    {"New supplier will be created", "Ще бъде създаден нов доставчик"}};

const RowTexts& textsOf(OrderPartiesCard::Row row)
{
    return row == OrderPartiesCard::Row::shipper ? kShipperRow : kSupplierRow;
}

// The two form values behind a row. Where both are set, the chosen customer takes precedence over
// the name.
struct RowFields {
    const EditorValueProvider<std::optional<Customer>>& party;
    const EditorValueProvider<std::optional<QString>>& name;
};

RowFields fieldsOf(OrderPartiesCard::Row row)
{
    if (row == OrderPartiesCard::Row::shipper)
        return {editorCustomerProvider, editorCustomerNameProvider};
    return {editorSupplierProvider, editorSupplierNameProvider};
}

// setText() moves the cursor to the end and drops the undo history even for equal text, so an
// unchanged value is left alone.
void setTextIfDiffers(QLineEdit* input, const QString& text)
{
    if (input->text() != text)
        input->setText(text);
}

} // namespace

OrderPartiesCard::OrderPartiesCard(ProviderContainer& account, QWidget* parent) : QWidget(parent), m_account(account)
{
    setObjectName(QStringLiteral("work-order-parties-card"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(16);
    // The supplier goes first: viewOf() relies on finding it at index 0 and the shipper at index
    // 1.
    for (Row row : {Row::supplier, Row::shipper}) {
        auto view = std::make_unique<RowView>();
        view->row = row;
        buildRow(*view, this);
        layout->addWidget(view->block);
        m_rows.push_back(std::move(view));
    }
    // Each row offers the customers its text finds on the backend, never the whole list.
    for (auto& view : m_rows)
        if (view->field.setCustomers)
            offerPartyFieldCustomers(m_account, view->field, view->block, view->field.setCustomers);
    m_keep.push_back(m_account.listen(editorIsForwarderProvider, [this] { showForwarder(); }));
    for (auto& view : m_rows) {
        // The listeners keep this raw pointer. It stays valid because m_rows holds each view
        // through a unique_ptr, and m_keep, declared after m_rows, is destroyed before it.
        RowView* v = view.get();
        const RowFields f = fieldsOf(v->row);
        m_keep.push_back(m_account.listen(f.party, [this, v] { partyChanged(*v); }));
        m_keep.push_back(m_account.listen(f.name, [this, v] { nameChanged(*v); }));
    }
    showForwarder();
    // The rows take the form's parties once the card stands.
    QTimer::singleShot(0, this, [this] { fillFromForm(); });
}

// Defined here because the header only forward-declares ProviderSubscription, and destroying the
// unique_ptrs needs the complete type.
OrderPartiesCard::~OrderPartiesCard() = default;

OrderPartiesCard::RowView& OrderPartiesCard::viewOf(Row row)
{
    return *m_rows[row == Row::supplier ? 0 : 1];
}

const OrderPartiesCard::RowView& OrderPartiesCard::viewOf(Row row) const
{
    return *m_rows[row == Row::supplier ? 0 : 1];
}

bool OrderPartiesCard::isNew(Row row) const
{
    return viewOf(row).isNew;
}

void OrderPartiesCard::buildRow(RowView& view, QWidget* parent)
{
    const AppStrings& strings = AppStrings::of(parent);
    const RowTexts& texts = textsOf(view.row);
    const QString key = QString::fromLatin1(texts.key);
    view.block = new QWidget(parent);
    view.block->setObjectName(u"work-order-parties-card-"_qs + key);
    auto* layout = new QVBoxLayout(view.block);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    QLabel* caption = plainTextLabel(strings(texts.caption), view.block);
    caption->setObjectName(u"work-order-"_qs + key + u"-caption"_qs);
    caption->setFont(labelFont(view.block));
    layout->addWidget(caption);
    RowView* v = &view;
    // When this yields nothing, view.field keeps its default state, which is why setCustomers and
    // hideSuggestions are tested before they are used.
    if (const std::shared_ptr<WorkOrderEditorFields> fields = m_account.read(workOrderEditorFieldsPoint)) {
        view.field = fields->partyField(texts.field, partyNameSuggestions, kCardTypingPauseMs, view.block);
        EditorPartyFieldEvents* events = view.field.events;
        connect(events, &EditorPartyFieldEvents::typed, this, [this, v](const QString& text) { typed(*v, text); });
        connect(events, &EditorPartyFieldEvents::chosen, this, [this, v](const Customer& customer) { picked(*v, customer); });
        connect(events, &EditorPartyFieldEvents::searchPressed, this, [this, row = view.row] { searchPressed(row); });
        connect(events, &EditorPartyFieldEvents::cleared, this, [this, v] { typed(*v, QString()); });
        view.input = view.field.input;
        layout->addWidget(view.field.widget);
    } else {
        // Without the fleet's search field the row still takes a typed name.
        view.input = new QLineEdit(view.block);
        view.input->setStyleSheet(editorInputDecoration(view.block));
        // textEdited fires for the user's edits only, so the setText() calls in this class do not
        // come back as typing.
        connect(view.input, &QLineEdit::textEdited, this, [this, v](const QString& text) { typed(*v, text); });
        layout->addWidget(view.input);
    }
    view.input->setPlaceholderText(strings(texts.field.hint));
    view.input->setObjectName(u"work-order-"_qs + key + u"-field"_qs);
    // The notice box keeps its own name, which its frame's style is keyed to.
    auto* note = new QWidget(view.block);
    note->setObjectName(u"work-order-"_qs + key + u"-new-note"_qs);
    auto* noteLayout = new QVBoxLayout(note);
    noteLayout->setContentsMargins(0, 0, 0, 0);
    auto* notice = new PendingPartyNotice(QString(), strings.language(), note);
    noteLayout->addWidget(notice);
    if (auto* text = notice->findChild<QLabel*>(u"party-pending-notice-text"_qs)) {
        text->setObjectName(u"work-order-"_qs + key + u"-new-note-text"_qs);
        text->setText(strings(texts.note));
    }
    note->hide();
    layout->addWidget(note);
    view.note = note;
}

// Only the visibility changes; the supplier values in the form stay as they are while the row is
// hidden.
void OrderPartiesCard::showForwarder()
{
    viewOf(Row::supplier).block->setVisible(m_account.read(editorIsForwarderProvider));
}

// Reads both isNew and the input's text, so callers update these first and call this last.
void OrderPartiesCard::showNote(RowView& view)
{
    view.note->setVisible(showsPendingPartyNotice(view.isNew, view.input->text()));
}

void OrderPartiesCard::fillFromForm()
{
    // A row typed into before this ran keeps what the user typed.
    for (auto& view : m_rows)
        if (!view->typed)
            partyChanged(*view);
}

// Takes the first that applies: a chosen customer, a non-empty typed name, an empty row. With a
// customer "Acme" and a name "Foo" both set, the row shows "Acme" and isNew is false.
void OrderPartiesCard::partyChanged(RowView& view)
{
    if (m_writing)
        return;
    const RowFields f = fieldsOf(view.row);
    if (const std::optional<Customer> party = m_account.read(f.party)) {
        setTextIfDiffers(view.input, party->name);
        view.isNew = false;
    } else if (const std::optional<QString> name = m_account.read(f.name); name && !name->isEmpty()) {
        // Compared trimmed: typing clears the chosen customer, and the blank being typed stays.
        if (view.input->text().trimmed() != *name)
            view.input->setText(*name);
        view.isNew = true;
    } else {
        view.input->clear();
        view.isNew = false;
    }
    showNote(view);
}

// Same precedence as partyChanged(), but one trimmed comparison serves all cases: "Acme " in the
// input stays when the form says "Acme", and an input holding only blanks stays when there is no
// name.
void OrderPartiesCard::nameChanged(RowView& view)
{
    if (m_writing)
        return;
    const RowFields f = fieldsOf(view.row);
    const std::optional<Customer> party = m_account.read(f.party);
    const QString shown = party ? party->name : m_account.read(f.name).value_or(QString());
    if (view.input->text().trimmed() != shown)
        view.input->setText(shown);
    view.isNew = !party && !shown.isEmpty();
    showNote(view);
}

// Stores the text as a name and drops any chosen customer. Typing " Acme " stores "Acme" while the
// input keeps its blanks; blanks alone store no name and make isNew false.
void OrderPartiesCard::typed(RowView& view, const QString& text)
{
    const RowFields f = fieldsOf(view.row);
    const QString trimmed = text.trimmed();
    view.typed = true;
    {
        // The row's own writes are not echoed back into the text being typed.
        const QScopedValueRollback writing(m_writing, true);
        // The name is written while the old customer is still set. A listener acting at this point
        // would see that customer and put its name over the typed text, which the guard prevents.
        m_account.set(f.name, trimmed.isEmpty() ? std::nullopt : std::optional<QString>(trimmed));
        m_account.set(f.party, std::optional<Customer>());
    }
    view.isNew = !trimmed.isEmpty();
    showNote(view);
}

// Serves both the suggestions and the search sheet. view.typed is left alone: a first fill that
// runs afterwards reads the customer written here and arrives at the same text.
void OrderPartiesCard::picked(RowView& view, const Customer& customer)
{
    const RowFields f = fieldsOf(view.row);
    view.input->setText(customer.name);
    {
        const QScopedValueRollback writing(m_writing, true);
        m_account.set(f.party, std::optional<Customer>(customer));
        m_account.set(f.name, std::optional<QString>());
    }
    view.isNew = false;
    if (view.field.hideSuggestions)
        view.field.hideSuggestions();
    view.input->clearFocus();
    showNote(view);
}

void OrderPartiesCard::searchPressed(Row row)
{
    // The card can be destroyed while the sheet is open, so the pointer is checked after the wait
    // and the view is looked up only then. An empty result leaves the row as it was.
    QPointer<OrderPartiesCard> self(this);
    startOwnedTask(this, QStringLiteral("pickParty"), [self, row, &account = m_account]() -> QCoro::Task<void> {
        auto open = openShipperPickerSheet(self.data(), account);
        const std::optional<Customer> found = co_await open;
        if (found && self)
            self->picked(self->viewOf(row), *found);
    });
}

} // namespace quorvane
