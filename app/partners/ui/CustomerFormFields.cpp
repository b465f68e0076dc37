/*
 * Builds the inputs for one customer, checks their text and hands it back. The constructor fills
 * each input from the given record and wraps it in a block with a hidden message label, noting the
 * pair in `m_messages`. `validate()` later uses that list to get from a field to its label, so a
 * field that is checked must have gone through `block`. Typing filters and checks are separate:
 * the filters rewrite text during an edit, while the checks wait for `validate()`. Nothing typed
 * is copied into members; the accessors read the widgets at the moment of the call.
 */
#include "partners/ui/CustomerFormFields.h"

#include "core/runtime/TextPair.h"
#include "core/shell/AppStrings.h"
#include "core/shell/CommonTexts.h"
#include "core/ui/ModalDialogs.h"
#include "core/ui/TextInputFormatterValidator.h"
#include "core/ui/ThemeAccess.h"
#include "partners/customers/CustomerFormRules.h"
#include "partners/ui/CustomerLabelWidgets.h"
#include "partners/ui/CustomerUiParts.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QVBoxLayout>

namespace quorvane {

namespace {
namespace customerFormFieldsTexts {
constexpr TextPair name{"Customer Name", "Име на клиент"};
constexpr TextPair ibanHint{"e.g., BG00AAAA00000000000000", "напр. BG00AAAA00000000000000"};
constexpr TextPair mol{"MOL (Materially Responsible Person)", "МОЛ (Материално отговорно лице)"};
constexpr TextPair molNote{"Used in invoices for this customer", "Използва се във фактурите за този клиент"};
} // namespace customerFormFieldsTexts

// `fieldGap` separates blocks, the two columns, and the divider from the labels; `sectionGap` is
// the wider space above the divider.
constexpr int fieldGap = 16;
constexpr int sectionGap = 24;

// A missing value and an empty one both give an empty input, so the accessors cannot tell them
// apart afterwards. The object name is also the stem from which `block` builds the names of the
// note and message labels.
QLineEdit* lineField(const char* objectName, const std::optional<QString>& text, QWidget* parent)
{
    auto* edit = new QLineEdit(text.value_or(QString()), parent);
    edit->setObjectName(QString::fromLatin1(objectName));
    return edit;
}

// The validator serves as the hook that sees the old and new text of an edit and can rewrite it.
// The input is its parent and so deletes it; `field` is captured by value because the lambda
// outlives this call.
void filterInput(QLineEdit* edit, CustomerFieldInput field)
{
    edit->setValidator(new TextInputFormatterValidator(
        [field](const TextFieldValue& oldValue, const TextFieldValue& newValue) {
            return formatCustomerFieldInput(field, oldValue, newValue);
        },
        edit));
}
} // namespace

CustomerFormFields::CustomerFormFields(ProviderContainer& account, const Customer& initial, bool wide, QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("customerFormFields"));
    const AppStrings& strings = AppStrings::of(parent ? parent : this);
    const AppTheme& theme = themeOf(parent ? parent : this);

    m_name = lineField("customerNameField", initial.name, this);
    m_email = lineField("customerEmailField", initial.email, this);
    m_phone = lineField("customerPhoneField", initial.phoneNumber, this);
    // The stored number is already in the input when the filter is attached, so filling the form
    // does not count as an edit. The IBAN and VAT inputs keep the same order.
    filterInput(m_phone, CustomerFieldInput::phone);
    m_iban = lineField("customerIbanField", initial.iban, this);
    m_iban->setPlaceholderText(strings(customerFormFieldsTexts::ibanHint));
    filterInput(m_iban, CustomerFieldInput::iban);
    m_vat = lineField("customerVatField", initial.vatNumber, this);
    m_vat->setPlaceholderText(strings(commonTexts::vatHint));
    filterInput(m_vat, CustomerFieldInput::vat);
    m_mol = lineField("customerMolField", initial.currentMol, this);
    m_address = new QPlainTextEdit(initial.address.value_or(QString()), this);
    m_address->setObjectName(QStringLiteral("customerAddressField"));
    // By default a plain text edit takes Tab as a character, which would hold keyboard users in
    // the address.
    m_address->setTabChangesFocus(true);
    // Two visible lines: a one-line field's height (the theme's padding included) and one line more;
    // a longer address scrolls inside the field.
    m_address->setFixedHeight(m_name->sizeHint().height() + QFontMetrics(m_address->font()).lineSpacing());

    // A field's block: its caption above, then the field, its note and its check's message.
    const auto block = [&](QWidget* field, const TextPair& caption, const TextPair* note = nullptr) {
        auto* box = new QWidget(this);
        auto* column = new QVBoxLayout(box);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(4);
        QLabel* title = customer_ui::plainLabel(strings(caption), nullptr, box);
        title->setFont(theme.font(TextStyleRole::labelLarge));
        column->addWidget(title);
        column->addWidget(field);
        if (note) {
            QLabel* noteLabel = customer_ui::mutedLabel(strings(*note), nullptr, box);
            // The suffix keeps each label findable from its field: `customerMolField` gives
            // `customerMolFieldNote`, and its message label is `customerMolFieldError`.
            noteLabel->setObjectName(field->objectName() + QStringLiteral("Note"));
            column->addWidget(noteLabel);
        }
        QLabel* message = customer_ui::plainLabel(QString(), nullptr, box);
        message->setObjectName(field->objectName() + QStringLiteral("Error"));
        message->setWordWrap(true);
        message->setStyleSheet(QStringLiteral("color: %1;").arg(cssColor(theme.scheme.error)));
        // A hidden widget takes no room in the layout, so the blocks stay compact until a check
        // fails.
        message->hide();
        column->addWidget(message);
        // Every block is listed here, also those of MOL and the address, which `validate()` has no
        // check for; their labels stay hidden. The address is no `QLineEdit`, so the cast below
        // gives null and nothing is connected for it.
        m_messages.append({field, message});
        // A check's message goes once its field is changed; the next save checks again.
        if (auto* line = qobject_cast<QLineEdit*>(field))
            connect(line, &QLineEdit::textChanged, message, &QWidget::hide);
        return box;
    };
    QWidget* nameBlock = block(m_name, customerFormFieldsTexts::name);
    QWidget* emailBlock = block(m_email, commonTexts::email);
    QWidget* phoneBlock = block(m_phone, commonTexts::phoneNumber);
    QWidget* ibanBlock = block(m_iban, commonTexts::iban);
    QWidget* vatBlock = block(m_vat, commonTexts::vatNumber);
    QWidget* molBlock = block(m_mol, customerFormFieldsTexts::mol, &customerFormFieldsTexts::molNote);
    QWidget* addressBlock = block(m_address, commonTexts::address);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    const auto stack = [](QVBoxLayout* column, std::initializer_list<QWidget*> blocks) {
        column->setSpacing(fieldGap);
        for (QWidget* b : blocks)
            column->addWidget(b);
    };
    // The same seven blocks are used either way, only arranged differently; the narrow order is
    // the left column followed by the right one.
    if (wide) {
        auto* row = new QHBoxLayout;
        row->setSpacing(fieldGap);
        auto* left = new QVBoxLayout;
        auto* right = new QVBoxLayout;
        stack(left, {nameBlock, emailBlock, phoneBlock, ibanBlock});
        stack(right, {vatBlock, molBlock, addressBlock});
        // The columns hold four and three blocks. The stretch at each end takes up the spare
        // height, so the shorter column keeps its blocks at the top instead of spreading them.
        left->addStretch(1);
        right->addStretch(1);
        row->addLayout(left, 1);
        row->addLayout(right, 1);
        layout->addLayout(row);
    } else {
        auto* column = new QVBoxLayout;
        stack(column, {nameBlock, emailBlock, phoneBlock, ibanBlock, vatBlock, molBlock, addressBlock});
        layout->addLayout(column);
    }
    layout->addSpacing(sectionGap);
    layout->addWidget(customer_ui::divider(this));
    layout->addSpacing(fieldGap);
    // The section gets its own copy of the labels; changes made there reach the caller through
    // `selectedLabels()`, not through `initial`.
    m_labels = new CustomerLabelsSection(account, initial.labels, this);
    layout->addWidget(m_labels);
}

// The loop does not stop at the first failure, so one call marks all wrong fields together and
// clears the messages of those that now pass. With a bad e-mail and a bad IBAN both messages
// appear and the result is false.
bool CustomerFormFields::validate()
{
    const AppStrings& strings = AppStrings::of(this);
    // An empty optional means that the check passed; otherwise it holds the message in both
    // languages, and the current one is picked when it is shown.
    const std::pair<QWidget*, std::optional<TextPair>> checks[] = {
        {m_name, customerNameError(m_name->text())},
        {m_email, customerEmailError(m_email->text())},
        {m_phone, customerPhoneError(m_phone->text())},
        {m_iban, customerIbanError(m_iban->text())},
        {m_vat, customerVatError(m_vat->text())},
    };
    bool valid = true;
    for (const auto& [field, message] : checks) {
        for (const auto& [shown, label] : m_messages) {
            if (shown != field)
                continue;
            label->setText(message ? strings(*message) : QString());
            label->setVisible(message.has_value());
        }
        // This keeps the result of the last check on the field itself. A later edit hides the
        // message but leaves the property until the next call.
        field->setProperty("invalid", message.has_value());
        valid = valid && !message;
    }
    // Messages that were hidden now need height, which only a failed check can cause.
    if (!valid)
        growToShowMessages(this);
    return valid;
}

// The text is returned as it stands, without trimming, and an empty input gives an empty string
// rather than a missing value. Turning that into an absent field is up to the caller.
QString CustomerFormFields::name() const { return m_name->text(); }
QString CustomerFormFields::email() const { return m_email->text(); }
QString CustomerFormFields::phone() const { return m_phone->text(); }
QString CustomerFormFields::iban() const { return m_iban->text(); }
QString CustomerFormFields::vatNumber() const { return m_vat->text(); }
QString CustomerFormFields::mol() const { return m_mol->text(); }
QString CustomerFormFields::address() const { return m_address->toPlainText(); }
QList<CustomerLabel> CustomerFormFields::selectedLabels() const { return m_labels->selected(); }

} // namespace quorvane
