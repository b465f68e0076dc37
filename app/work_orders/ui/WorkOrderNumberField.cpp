/*
 * Edits a work-order number that lives in a separate entry object: typing goes to the entry, and
 * its change signal brings its text back to the input. The required message stays out of sight
 * until validate() first runs; after that, typing and language or palette changes check again. The
 * entry is held by a QPointer, so it may be destroyed first and the code tests it before use.
 */
#include "work_orders/ui/WorkOrderNumberField.h"

#include "core/shell/AppStrings.h"
#include "core/ui/TextLabels.h"
#include "core/ui/ThemeAccess.h"
#include "work_orders/editor/WorkOrderNumberEntry.h"

#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace quorvane {

WorkOrderNumberField::WorkOrderNumberField(WorkOrderNumberEntry* entry, std::function<void(bool)> onFocusLeft,
    QWidget* parent)
    : QWidget(parent)
    , m_onFocusLeft(std::move(onFocusLeft))
{
    setObjectName(u"work-order-number-field"_qs);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    m_input = new QLineEdit(this);
    m_input->setObjectName(u"work-order-number-input"_qs);
    m_input->installEventFilter(this);
    m_error = plainTextLabel(this);
    m_error->setObjectName(u"work-order-number-error"_qs);
    m_error->hide();
    layout->addWidget(m_input);
    layout->addWidget(m_error);
    // textEdited fires for typing but not for setText(), so text shown by showEntryText() is not
    // written back to the entry.
    connect(m_input, &QLineEdit::textEdited, this, [this](const QString& text) {
        if (m_entry)
            m_entry->setText(text);
        if (m_validated)
            validate();
    });
    setEntry(entry);
}

void WorkOrderNumberField::setEntry(WorkOrderNumberEntry* entry)
{
    if (entry == m_entry)
        return;
    // On the first call the connection is still empty and disconnecting it does nothing.
    disconnect(m_listener);
    m_entry = entry;
    if (m_entry)
        m_listener = connect(m_entry, &WorkOrderNumberEntry::textChanged, this, [this] { showEntryText(); });
    showEntryText();
    retranslate();
}

void WorkOrderNumberField::setNewOrderHint(std::optional<TextPair> hint)
{
    m_newOrderHint = hint;
    retranslate();
}

// Without an entry there is no message, so the result is true. The flag set here is never cleared.
bool WorkOrderNumberField::validate()
{
    m_validated = true;
    const auto message = m_entry ? m_entry->validationMessage() : std::nullopt;
    m_error->setVisible(message.has_value());
    if (message)
        m_error->setText(AppStrings::of(this)(*message));
    return !message;
}

void WorkOrderNumberField::showEntryText()
{
    const QString text = m_entry ? m_entry->text() : QString();
    // setText() moves the cursor to the end. Typing 4 inside "12" gives "142", and the entry's
    // echo of the same text must not move the cursor.
    if (m_input->text() != text)
        m_input->setText(text);
}

void WorkOrderNumberField::retranslate()
{
    if (m_entry)
        m_input->setPlaceholderText(AppStrings::of(this)(
            m_newOrderHint && !m_entry->isEditing() ? *m_newOrderHint : m_entry->hint()));
    m_error->setStyleSheet(u"color: %1;"_qs.arg(cssColor(themeOf(this).scheme.error)));
    // Rewrites a message already on show in the new language.
    if (m_validated)
        validate();
}

void WorkOrderNumberField::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange || event->type() == QEvent::PaletteChange)
        retranslate();
    QWidget::changeEvent(event);
}

bool WorkOrderNumberField::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_input && event->type() == QEvent::FocusOut && m_input->text().isEmpty() && m_onFocusLeft)
        m_onFocusLeft(false);
    return QWidget::eventFilter(watched, event);
}

} // namespace quorvane
