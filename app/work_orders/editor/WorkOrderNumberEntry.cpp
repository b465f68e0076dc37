/*
 * Holds the number text and announces changes through textChanged; the editing flag decides
 * whether an empty number is refused or left to be generated on save.
 */
#include "work_orders/editor/WorkOrderNumberEntry.h"

#include "core/shell/CommonTexts.h"

namespace quorvane {

namespace {
constexpr TextPair kGeneratedHint{"Generated on save if left blank", "Генерира се при запазване, ако е празно"};
constexpr TextPair kNumberRequired{"Please enter a work order number", "Моля, въведете номер на заявка"};
} // namespace

WorkOrderNumberEntry::WorkOrderNumberEntry(bool isEditing, QObject* parent) : QObject(parent), m_isEditing(isEditing) {}

void WorkOrderNumberEntry::setText(const QString& text)
{
    if (text == m_text)
        return;
    m_text = text;
    if (!m_isEditing && !text.isEmpty())
        m_enteredManually = true;
    emit textChanged(m_text);
}

void WorkOrderNumberEntry::resetForm()
{
    // Cleared before the signal so that its receivers read false, and again after it in case one
    // of them writes a number back through setText().
    m_enteredManually = false;
    setText(QString());
    m_enteredManually = false;
}

TextPair WorkOrderNumberEntry::hint() const
{
    return m_isEditing ? commonTexts::workOrderNumber : kGeneratedHint;
}

std::optional<TextPair> WorkOrderNumberEntry::validationMessage() const
{
    if (m_isEditing && m_text.isEmpty())
        return kNumberRequired;
    return std::nullopt;
}

} // namespace quorvane
