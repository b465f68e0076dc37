/*
 * Keeps an override text and a calculated amount side by side and decides which of them the line
 * edit shows. The override lives in the InvoiceEditorText passed in, and an empty one stands for
 * the calculated amount. Typing writes to the override, changes made elsewhere come back through
 * its changed signal, and setCalculated supplies new amounts. display() alters the shown text, and
 * follow() then brings the reset button and the message up to date.
 */
#include "finance/ui/notes/AmountOverrideField.h"

#include "core/format/DecimalInputFormatter.h"
#include "core/format/NumberFormat.h"
#include "core/shell/AppStrings.h"
#include "core/ui/MaterialIcons.h"
#include "core/ui/PdfPageView.h"
#include "core/ui/PlainToolTip.h"
#include "core/ui/ProgressIndicators.h"
#include "core/ui/TextInputFormatterValidator.h"
#include "core/util/NumberText.h"
#include "finance/editor/InvoiceEditorRules.h"
#include "finance/editor/InvoiceEditorText.h"
#include "finance/notes/NoteEditorState.h"
#include "finance/notes/NoteTotals.h"
#include "finance/ui/StoredPdfTile.h"
#include "finance/ui/notes/NoteEditorSections.h"
#include "finance/ui/notes/NoteEditorSectionsParts.h"
#include "finance/ui/EditorFieldPieces.h"

#include <QLineEdit>
#include <QProgressBar>
#include <QToolButton>

namespace quorvane {

using namespace Qt::Literals::StringLiterals;

AmountOverrideField::AmountOverrideField(InvoiceEditorText& text, Texts texts, const char* objectName,
    std::function<void()> changed, QWidget* parent)
    : QWidget(parent), m_text(text), m_texts(texts)
{
    // The name is also the stem for the children: "x" gives "xEdit", "xReset" and "xMessage".
    setObjectName(QString::fromLatin1(objectName));
    const AppStrings& strings = AppStrings::of(parent ? static_cast<QObject*>(parent) : this);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(2);
    column->addWidget(editorPlainLabel(strings(texts.label), this));
    auto* row = new QHBoxLayout;
    m_edit = new QLineEdit(text.text(), this);
    m_edit->setObjectName(QString::fromLatin1(objectName) + u"Edit"_s);
    m_edit->setAlignment(Qt::AlignRight);
    // Two decimals at most; a third one is refused as it is typed.
    TextInputFormatterValidator::install(m_edit, DecimalInputFormatter(2, true));
    row->addWidget(m_edit, 1);
    m_suffix = editorPlainLabel(QString(), this);
    row->addWidget(m_suffix);
    m_reset = noteIconButton(materialIcon::replay, strings(texts.resetTip), QString::fromLatin1(objectName) + u"Reset"_s, this);
    row->addWidget(m_reset);
    column->addLayout(row);
    m_message = editorPlainLabel(strings(texts.helper), this, QString::fromLatin1(objectName) + u"Message"_s, 0, 8.5);
    m_message->setWordWrap(true);
    column->addWidget(m_message);

    connect(m_edit, &QLineEdit::textEdited, this, [this, changed](const QString& value) {
        // Keeps the changed handler below from displaying. Without it, erasing the whole text
        // would put the calculated amount back under the user's cursor at once, leaving no blank
        // field to type in.
        m_updating = true;
        m_text.setText(value);
        m_updating = false;
        // Checked as the user types: blank or a number is fine.
        m_invalidShown = !value.trimmed().isEmpty() && !parseDecimalText(value.trimmed());
        follow();
        // Called last, when the override already holds the new text, so the callback can read it.
        if (changed)
            changed();
    });
    connect(m_reset, &QToolButton::clicked, this, [this, changed] {
        m_text.setText(QString());
        // Needed even if the override was empty before, as when the user has just erased the text
        // and the field is blank.
        display(calculatedText());
        follow();
        if (changed)
            changed();
    });
    connect(&m_text, &InvoiceEditorText::changed, this, [this] {
        // A change the screen made shows at once; the user's own typing is already shown.
        if (!m_updating)
            display(m_text.text().isEmpty() ? calculatedText() : m_text.text());
        follow();
    });
    m_edit->installEventFilter(this);
    // No amount has been calculated yet, so an empty override leaves the field blank until
    // setCalculated is called.
    display(m_text.text());
    follow();
}

bool AmountOverrideField::eventFilter(QObject* watched, QEvent* event)
{
    // Left without an override, the field shows the calculated amount again.
    if (watched == m_edit && event->type() == QEvent::FocusOut && m_text.text().isEmpty())
        display(calculatedText());
    return QWidget::eventFilter(watched, event);
}

void AmountOverrideField::display(const QString& text)
{
    // An equal text is left alone, since setText would move the cursor to the end.
    if (m_edit->text() != text)
        m_edit->setText(text);
}

QString AmountOverrideField::calculatedText() const
{
    // Blank until the first setCalculated; after that two decimals, so 120.5 gives "120.50".
    return m_calculated ? formatFixed(*m_calculated, 2) : QString();
}

void AmountOverrideField::follow()
{
    m_reset->setVisible(!m_edit->text().isEmpty());
    if (m_invalidShown && parseDecimalText(m_text.text()))
        m_invalidShown = false;
    const AppStrings& strings = AppStrings::of(this);
    // Only reads m_invalidShown, so callers set the flag before they call follow().
    m_message->setText(strings(m_invalidShown ? m_texts.invalid : m_texts.helper));
    m_message->setForegroundRole(m_invalidShown ? QPalette::BrightText : QPalette::PlaceholderText);
}

void AmountOverrideField::setCalculated(double value, const QString& currency)
{
    m_calculated = value;
    // The hint changes even when the text does not: with "50" typed and the amount going from
    // 120.00 to 130.00, the field keeps 50 and the hint becomes 130.00, to be seen once the field
    // is emptied.
    m_edit->setPlaceholderText(calculatedText());
    m_suffix->setText(currency);
    // A new amount is shown unless the user typed one or is editing the field.
    if (m_text.text().isEmpty() && !m_edit->hasFocus()) {
        display(calculatedText());
        follow();
    }
}

bool AmountOverrideField::validate()
{
    const QString typed = m_text.text().trimmed();
    // A blank override passes, because it means that the calculated amount is used.
    m_invalidShown = !typed.isEmpty() && !parseDecimalText(typed);
    follow();
    return !m_invalidShown;
}

} // namespace quorvane
