/*
 * Builds the bar at the top of the editor: the close button, the title and, on a page that is not
 * compact, the proforma, copy, status and payment type controls. Each control starts from m_fields
 * and hands the user's choice to a setter of the page. Proforma and payment type changes are put
 * off to the next turn of the event loop, while copy and status are applied at once.
 */
#include "finance/ui/InvoiceEditorPage.h"

#include "core/enums/EnumSupport.h"
#include "core/shell/AppStrings.h"
#include "core/shell/CommonTexts.h"
#include "core/ui/MaterialIcons.h"
#include "finance/editor/InvoiceEditorFields.h"
#include "finance/editor/InvoiceEditorController.h"
#include "finance/editor/InvoiceEditorRules.h"
#include "finance/editor/InvoiceLabels.h"
#include "finance/logic/FinanceSharedTexts.h"
#include "finance/ui/InvoiceEditorPageParts.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QTimer>
#include <QToolButton>

namespace quorvane {

using namespace Qt::Literals::StringLiterals;
using namespace invoiceEditorPageParts;

QWidget* InvoiceEditorPage::buildHeader(QWidget* parent)
{
    const AppStrings& strings = AppStrings::of(this);
    auto* header = new QWidget(parent);
    header->setObjectName(u"invoiceEditorHeader"_s);
    auto* row = new QHBoxLayout(header);
    row->setContentsMargins(8, 4, 16, 4);
    QToolButton* closeButton = pageIconButton(materialIcon::close, QString(), "invoiceEditorClose", header);
    connect(closeButton, &QToolButton::clicked, this, [this] { close(); });
    row->addWidget(closeButton);
    m_title = pagePlain(strings(invoiceEditorTitle(m_controller->isSaved(), m_fields->paymentType)), header,
        "invoiceEditorTitle", 16, 600);
    m_title->setMinimumWidth(40);
    // Ignored drops the text's own width from the layout, so the title takes whatever the controls
    // leave, down to the 40 px minimum.
    m_title->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    // Beside the check boxes and the status bar of a window under 1000 px the title has less room
    // than its words: it takes a second line rather than losing its end under "Проформа".
    m_title->setWordWrap(true);
    row->addWidget(m_title, 1);
    if (!m_compact) {
        row->addWidget(buildProformaToggle(header));
        auto* copyBox = new QCheckBox(strings(commonTexts::copy), header);
        copyBox->setObjectName(u"invoiceCopyCheckbox"_s);
        copyBox->setToolTip(strings(pageTexts::copyTip));
        // Set before connecting, so the starting state does not call setCopy().
        copyBox->setChecked(m_fields->isCopy);
        connect(copyBox, &QCheckBox::toggled, this, [this](bool on) { setCopy(on); });
        row->addWidget(copyBox);
        row->addWidget(buildStatusPaymentBar(header));
    }
    return header;
}

QWidget* InvoiceEditorPage::buildProformaToggle(QWidget* parent)
{
    const AppStrings& strings = AppStrings::of(this);
    auto* toggle = new QCheckBox(strings(commonTexts::proforma), parent);
    toggle->setObjectName(u"invoiceProformaToggle"_s);
    toggle->setToolTip(strings(pageTexts::proformaTip));
    toggle->setChecked(m_fields->isProforma);
    connect(toggle, &QCheckBox::toggled, this, [this](bool on) {
        // Put off so the check box finishes its own signal first; if setProforma() replaces the
        // header, the sender is not deleted while still emitting. With this as context, the call
        // is dropped if the page goes away first.
        QTimer::singleShot(0, this, [this, on] { setProforma(on); });
    });
    return toggle;
}

// Builds the status and payment type selectors, plus an email button for debit documents. In both
// selectors the row number doubles as the position in enumValues().
QWidget* InvoiceEditorPage::buildStatusPaymentBar(QWidget* parent)
{
    const AppStrings& strings = AppStrings::of(this);
    const Language language = strings.language();
    auto* bar = new QWidget(parent);
    bar->setObjectName(u"invoiceStatusPaymentBar"_s);
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(0, 0, 0, 0);
    auto* statusBox = new QComboBox(bar);
    statusBox->setObjectName(u"invoiceStatusSelector"_s);
    statusBox->setToolTip(strings(commonTexts::status));
    // Rows must stay in enumValues() order and complete: the current row is set from enumIndex()
    // and the handler turns the row back into a value by position. Sorting or leaving out an entry
    // would select the wrong status.
    for (InvoiceStatus value : enumValues<InvoiceStatus>())
        statusBox->addItem(invoiceStatusLabel(value, language), int(enumIndex(value)));
    statusBox->setCurrentIndex(int(enumIndex(m_fields->status)));
    statusBox->setEnabled(!m_fields->isStatusLocked());
    statusBox->setFixedWidth(180);
    // activated fires only for a choice by the user, so setCurrentIndex() above never reaches
    // setStatus(). It also fires when the same entry is chosen again.
    connect(statusBox, &QComboBox::activated, this, [this](int index) {
        setStatus(enumValues<InvoiceStatus>()[std::size_t(index)]);
    });
    row->addWidget(statusBox);
    auto* typeBox = new QComboBox(bar);
    typeBox->setObjectName(u"invoicePaymentTypeSelector"_s);
    typeBox->setToolTip(strings(pageTexts::paymentType));
    for (PaymentType value : enumValues<PaymentType>())
        typeBox->addItem(paymentTypeLabel(value, language), int(enumIndex(value)));
    typeBox->setCurrentIndex(int(enumIndex(m_fields->paymentType)));
    typeBox->setFixedWidth(180);
    connect(typeBox, &QComboBox::activated, this, [this](int index) {
        // The value is worked out now and copied into the delayed call, which therefore does not
        // depend on the combo box still existing.
        const PaymentType chosen = enumValues<PaymentType>()[std::size_t(index)];
        QTimer::singleShot(0, this, [this, chosen] { setPaymentType(chosen); });
    });
    row->addWidget(typeBox);
    if (m_fields->paymentType == PaymentType::debit) {
        QToolButton* mail = pageIconButton(materialIcon::email, strings(financeSharedTexts::emailInvoice), "invoiceStatusBarEmail", bar);
        mail->setEnabled(isClientEmailValid());
        connect(mail, &QToolButton::clicked, this, [this] {
            // Tested again on the click, because the address may have changed since the button was
            // enabled.
            if (isClientEmailValid())
                run("invoiceEmail", [this] { return editorWork().emailInvoice(*m_controller); });
        });
        m_emailButtons.append(mail);
        row->addWidget(mail);
    }
    row->addStretch(1);
    return bar;
}

} // namespace quorvane
