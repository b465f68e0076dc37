#include "domain/ui/RecipientsEditor.h"

#include "core/shell/AppStrings.h"
#include "core/shell/CommonTexts.h"
#include "core/ui/CompactBlocks.h"
#include "core/ui/MaterialIcons.h"
#include "core/ui/TextLabels.h"
#include "core/ui/ThemeAccess.h"

#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QToolButton>
#include <QVBoxLayout>

namespace quorvane {

namespace {

constexpr TextPair kRecipientsTitle{"Recipient emails", "Имейли на получатели"};
// An example of a client's address.
constexpr char kRecipientExample[] = "dispatch@client.com";
// From this width on the Add button stands beside the field, below it otherwise.
constexpr int kSideBySideWidth = 600;
constexpr TextPair kAddRecipient{"Add recipient", "Добави получател"};

} // namespace

bool isValidEmailAddress(const QString& text)
{
    static const QRegularExpression pattern(u"^[^\\s@]+@[^\\s@]+\\.[^\\s@]+$"_qs);
    const QString address = text.trimmed();
    return !address.isEmpty() && pattern.match(address).hasMatch();
}

RecipientAddition addNotificationRecipient(const QList<QString>& recipients, const QString& input)
{
    const QString address = input.trimmed().toLower();
    if (address.isEmpty())
        return {};
    if (!isValidEmailAddress(address))
        return {std::nullopt, TextPair{"Please enter a valid email", "Моля, въведете валиден имейл"}};
    if (recipients.contains(address))
        return {std::nullopt, TextPair{"Recipient email is already added", "Този имейл вече е добавен"}};
    QList<QString> next = recipients;
    next.append(address);
    return {next, std::nullopt};
}

RecipientsEditor::RecipientsEditor(QList<QString> list, std::function<void(const QList<QString>&)> onChanged,
    std::function<void(const QString&)> onMessage, const QColor& fill, QWidget* parent)
    : QWidget(parent), m_recipients(std::move(list)), m_onChanged(std::move(onChanged)), m_onMessage(std::move(onMessage))
{
    setObjectName(u"recipients-editor"_qs);
    const AppStrings& strings = AppStrings::of(parent);
    const AppTheme& theme = themeOf(parent);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    auto* title = plainTextLabel(strings(kRecipientsTitle), this);
    title->setFont(labelFont(parent));
    column->addWidget(title);
    auto* chips = new QHBoxLayout;
    for (const QString& address : m_recipients) {
        auto* chip = new QFrame(this);
        chip->setObjectName(u"recipient-chip"_qs);
        chip->setStyleSheet(u"QFrame#recipient-chip { background: %1; border-radius: 12px; }"_qs.arg(
            cssColor(theme.scheme.secondaryContainer)));
        auto* chipRow = new QHBoxLayout(chip);
        chipRow->setContentsMargins(10, 2, 2, 2);
        chipRow->addWidget(plainTextLabel(address, chip));
        QToolButton* remove = iconToolButton(u"recipient-remove"_qs, materialIcon::close, theme.scheme.onSurfaceVariant,
            QString(), chip);
        connect(remove, &QToolButton::clicked, this, [this, address] {
            QList<QString> next = m_recipients;
            next.removeAll(address);
            m_onChanged(next);
        });
        chipRow->addWidget(remove);
        chips->addWidget(chip);
    }
    chips->addStretch(1);
    column->addLayout(chips);
    auto* entry = new QWidget(this);
    entry->setObjectName(u"geofence-email-recipients-input-row"_qs);
    m_entry = new QGridLayout(entry);
    m_entry->setContentsMargins(0, 0, 0, 0);
    m_entry->setHorizontalSpacing(12);
    m_entry->setVerticalSpacing(8);
    m_input = new QLineEdit(entry);
    m_input->setObjectName(u"recipient-input"_qs);
    m_input->setPlaceholderText(QString::fromLatin1(kRecipientExample));
    m_input->setAccessibleName(strings(commonTexts::recipientEmail));
    m_input->setFixedHeight(48);
    m_input->addAction(materialIconOf(materialIcon::alternateEmail, theme.scheme.onSurfaceVariant, 18), QLineEdit::LeadingPosition);
    m_input->setStyleSheet(
        u"QLineEdit { background: %1; border: 1px solid %2; border-radius: 6px; padding: 6px; }"_qs.arg(
            cssColor(fill), cssColor(subtleBorderColor(parent))));
    connect(m_input, &QLineEdit::returnPressed, this, &RecipientsEditor::add);
    m_add = variantButton(u"recipient-add"_qs, strings(kAddRecipient), "outlined", entry);
    m_add->setIcon(materialIconOf(materialIcon::add, theme.scheme.primary, 18));
    m_add->setFixedHeight(48);
    connect(m_add, &QPushButton::clicked, this, &RecipientsEditor::add);
    placeEntry(true);
    column->addWidget(entry);
}

void RecipientsEditor::placeEntry(bool sideBySide)
{
    m_sideBySide = sideBySide;
    m_entry->removeWidget(m_input);
    m_entry->removeWidget(m_add);
    if (sideBySide) {
        m_entry->addWidget(m_input, 0, 0);
        m_entry->addWidget(m_add, 0, 1);
    } else {
        m_entry->addWidget(m_input, 0, 0, 1, 2);
        m_entry->addWidget(m_add, 1, 1, Qt::AlignRight);
    }
    m_entry->setColumnStretch(0, 1);
}

void RecipientsEditor::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    if (const bool wide = width() >= kSideBySideWidth; wide != m_sideBySide)
        placeEntry(wide);
}

void RecipientsEditor::add()
{
    const RecipientAddition result = addNotificationRecipient(m_recipients, m_input->text());
    if (result.message) {
        m_onMessage(AppStrings::of(this)(*result.message));
        return;
    }
    if (!result.recipients)
        return;
    m_input->clear();
    m_onChanged(*result.recipients);
}

} // namespace quorvane
