/*
 * Builds the fields for the order's own numbers and links the supplier's number to the form. Typed
 * text goes from SupplierOrderNumberInput to the form at each edit, and follow() brings the form's
 * value back at construction, on a change and when focus leaves. The two containers read the
 * forwarder setting once, in their constructors, and keep the layout chosen then. The work-order
 * number is shown by a WorkOrderNumberField over the entry the caller passes in.
 */
#include "work_orders/editor/ui/OrderReferenceBlocks.h"

#include "core/runtime/ProviderContainer.h"
#include "core/runtime/TextPair.h"
#include "core/shell/AppStrings.h"
#include "core/shell/CommonTexts.h"
#include "core/ui/CompactBlocks.h"
#include "work_orders/editor/ForwarderSwitch.h"
#include "work_orders/editor/TripEditorForm.h"
#include "work_orders/ui/EditorFrameBlocks.h"
#include "work_orders/ui/WorkOrderNumberField.h"
#include "work_orders/views/WorkOrderSharedTexts.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace quorvane {

namespace {

constexpr TextPair kShipperNumberCaption{"Shipper Work Order Number", "Товародател Номер на заявката"};
constexpr TextPair kNumberDescription{"Leave blank to generate the number automatically when you save.",
    "Оставете празно, за да се генерира номерът автоматично при запис."};
constexpr TextPair kNumberHint{"Generated on save if left blank", "Генерира се при запис, ако е празно"};
constexpr TextPair kSupplierOrderHint{"Incoming order reference from supplier", "Входяща референция на поръчката от доставчика"};
constexpr TextPair kSupplierReference{"Supplier Reference", "Референция на доставчика"};
constexpr TextPair kSupplierReferenceDescription{"Incoming order number received from the supplier.",
    "Входящият номер на поръчката, получен от доставчика."};
constexpr TextPair kCarrierReference{"Carrier Reference", "Референция на превозвача"};
constexpr TextPair kCarrierReferenceDescription{"Outgoing work order number shared with the carrier.",
    "Изходящият номер на заявката, споделен с превозвача."};

// Creating the layout with the widget installs it there, so a widget passed in must not have a
// layout yet.
QVBoxLayout* column(QWidget* widget, int spacing)
{
    auto* layout = new QVBoxLayout(widget);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
    return layout;
}

} // namespace

SupplierOrderNumberInput::SupplierOrderNumberInput(ProviderContainer& account, QWidget* parent)
    : QLineEdit(parent), m_account(account)
{
    setObjectName(u"supplier-order-number-input"_qs);
    // Without a parent the input itself serves as the widget from which the style and the language
    // are looked up.
    setStyleSheet(editorInputDecoration(parent ? parent : this));
    setPlaceholderText(AppStrings::of(parent ? parent : this)(kSupplierOrderHint));
    // textEdited leaves out changes made by code, so the setText() in follow() is not written back
    // to the form.
    connect(this, &QLineEdit::textEdited, this, [this](const QString& text) { applySupplierOrderNumberText(m_account, text); });
    m_listen = m_account.listen(editorSupplierOrderNumberProvider, [this] { follow(); });
    follow();
}

// Defined here because the header only forward-declares ProviderSubscription, which the unique_ptr
// needs complete to destroy it.
SupplierOrderNumberInput::~SupplierOrderNumberInput() = default;

void SupplierOrderNumberInput::follow()
{
    // A change that arrives while the user is in the field is skipped, not queued; focusOutEvent()
    // calls again and reads the value current by then.
    if (hasFocus())
        return;
    const QString wanted = m_account.read(editorSupplierOrderNumberProvider).value_or(QString());
    if (text() != wanted) {
        setText(wanted);
        setCursorPosition(static_cast<int>(wanted.size()));
    }
}

void SupplierOrderNumberInput::focusOutEvent(QFocusEvent* event)
{
    // By the time this event arrives hasFocus() is false, so the follow() below does not return
    // early.
    QLineEdit::focusOutEvent(event);
    // What was typed is stored trimmed; a change made elsewhere meanwhile shows now.
    follow();
}

OrderReferencesSection::OrderReferencesSection(ProviderContainer& account, WorkOrderNumberEntry* number, QWidget* parent)
    : QWidget(parent)
{
    // Beside the party field of an own order it is the party row's leading view.
    setObjectName(u"work-order-basics-fields"_qs);
    const AppStrings& strings = AppStrings::of(parent ? parent : this);
    QVBoxLayout* layout = column(this, 0);
    // One number field serves both layouts: alone under the work-order number caption, or as the
    // carrier's reference in a forwarded order.
    auto* numberField = new WorkOrderNumberField(number, {}, this);
    if (!account.read(editorIsForwarderProvider)) {
        layout->addWidget(editorFieldBlock(strings(commonTexts::workOrderNumber), QString(), numberField, this, u"work-order-number-block"_qs));
        return;
    }
    auto* supplier = new SupplierOrderNumberInput(account, this);
    supplier->setFixedHeight(compactControlHeight(parent ? parent : this));
    QWidget* left = editorFieldBlock(strings(kSupplierReference), strings(kSupplierReferenceDescription), supplier, this,
        u"work-order-supplier-reference"_qs);
    QWidget* right = editorFieldBlock(strings(kCarrierReference), strings(kCarrierReferenceDescription), numberField, this,
        u"work-order-carrier-reference"_qs);
    layout->addWidget(new EditorSplitLayout(left, right, 24, this));
}

OrderBasicsCard::OrderBasicsCard(ProviderContainer& account, WorkOrderNumberEntry* number, QWidget* forwarderSwitch,
    QWidget* parent)
    : QWidget(parent)
{
    setObjectName(u"work-order-basics-card"_qs);
    const AppStrings& strings = AppStrings::of(parent ? parent : this);
    const bool forwarder = account.read(editorIsForwarderProvider);
    QVBoxLayout* layout = column(this, 12);
    // A null switch leaves the row out. Otherwise laying it out makes it a child of this card,
    // which then destroys it along with itself; the stretch keeps it at the leading edge.
    if (forwarderSwitch) {
        auto* row = new QHBoxLayout();
        row->addWidget(forwarderSwitch);
        row->addStretch(1);
        layout->addLayout(row);
    }
    auto* numberField = new WorkOrderNumberField(number, {}, this);
    numberField->setNewOrderHint(kNumberHint);
    layout->addWidget(editorFieldBlock(strings(forwarder ? kShipperNumberCaption : commonTexts::workOrderNumber), strings(kNumberDescription),
        numberField, this, u"work-order-number-block"_qs));
    if (forwarder) {
        auto* supplier = new SupplierOrderNumberInput(account, this);
        layout->addWidget(editorFieldBlock(strings(workOrderSharedTexts::supplierOrderNumber), QString(), supplier, this,
            u"work-order-supplier-order-number-block"_qs));
    }
}

} // namespace quorvane
