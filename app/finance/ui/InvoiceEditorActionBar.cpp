#include "finance/ui/InvoiceEditorActionBar.h"

#include "core/runtime/TextPair.h"
#include "core/shell/AppStrings.h"
#include "core/ui/MaterialIcons.h"
#include "core/ui/ThemeAccess.h"

#include <QBoxLayout>
#include <QPushButton>
#include <QResizeEvent>

namespace quorvane {

namespace {

namespace barTexts {
constexpr TextPair cancel{"Cancel", "Отказ"};
constexpr TextPair generatePdf{"Generate & Save as PDF", "Генерирай и запази като PDF"};
constexpr TextPair print{"Print", "Принтирай"};
constexpr TextPair email{"Email Invoice", "Изпрати по имейл"};
constexpr TextPair save{"Save Invoice", "Запази фактура"};
} // namespace barTexts

constexpr int barCompactBelow = 680;
constexpr char16_t barCloseIcon = 0xe5cd;
constexpr char16_t barPdfIcon = 0xe415;
constexpr char16_t barPrintIcon = 0xe8ad;
constexpr char16_t barEmailIcon = 0xe0be;
constexpr char16_t barSaveIcon = 0xe161;

} // namespace

InvoiceEditorActionBar::InvoiceEditorActionBar(bool outgoing, Actions actions, QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("invoiceEditorActionBar"));
    const AppStrings& strings = AppStrings::of(parent ? parent : this);
    const AppTheme& theme = themeOf(parent ? parent : this);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 8, 0, 8);
    row->addStretch(1);
    const auto add = [&](const char* name, const TextPair& label, char16_t glyph, bool filled,
                         std::function<void()> run) {
        auto* button = new QPushButton(strings(label), this);
        button->setObjectName(QString::fromLatin1(name));
        button->setIcon(materialIconOf(glyph, filled ? theme.scheme.onPrimary : theme.scheme.primary, 18));
        if (filled)
            button->setDefault(true);
        connect(button, &QPushButton::clicked, this, [run = std::move(run)] {
            if (run)
                run();
        });
        row->addWidget(button);
        m_buttons.append({button, strings(label)});
        return button;
    };
    add("invoiceCancelButton", barTexts::cancel, barCloseIcon, false, std::move(actions.cancel));
    if (outgoing) {
        add("invoiceGeneratePdfButton", barTexts::generatePdf, barPdfIcon, false, std::move(actions.generatePdf));
        m_print = add("invoicePrintButton", barTexts::print, barPrintIcon, false, std::move(actions.print));
        m_email = add("invoiceEmailButton", barTexts::email, barEmailIcon, false, std::move(actions.email));
    }
    add("invoiceSaveButton", barTexts::save, barSaveIcon, true, std::move(actions.save));
    applyCompact(false);
}

void InvoiceEditorActionBar::setPrinting(bool printing)
{
    if (m_print)
        m_print->setEnabled(!printing);
}

void InvoiceEditorActionBar::setEmailValid(bool valid)
{
    if (m_email)
        m_email->setEnabled(valid);
}

void InvoiceEditorActionBar::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    applyCompact(event->size().width() < barCompactBelow);
}

void InvoiceEditorActionBar::applyCompact(bool compact)
{
    m_compact = compact;
    for (const Button& entry : m_buttons) {
        entry.button->setText(compact ? QString() : entry.label);
        entry.button->setToolTip(compact ? entry.label : QString());
    }
}

} // namespace quorvane
