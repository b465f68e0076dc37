/*
 * Ties a line edit to a shared InvoiceEditorText and offers the next document number as
 * placeholder text while that text is blank. Typing is written into the text, whose change signal
 * updates the edit and then runs follow(), the one place that decides hint, "(Auto)" mark and
 * retry button together. Suggestions are watched and refreshed for the issue day given at
 * construction, and their answers come back through a signal that runs follow() again.
 */
#include "finance/ui/DocumentNumberField.h"

#include "core/runtime/TextPair.h"
#include "core/shell/AppStrings.h"
#include "core/shell/CommonTexts.h"
#include "core/ui/MaterialIcons.h"
#include "finance/editor/DocumentNumberSuggestions.h"
#include "finance/editor/InvoiceEditorText.h"

#include <QBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>

namespace quorvane {

using namespace Qt::Literals::StringLiterals;

namespace {
namespace numberTexts {
constexpr TextPair autoWord{"Auto", "Авто"};
} // namespace numberTexts
} // namespace

DocumentNumberField::DocumentNumberField(InvoiceEditorText& text, const QString& label, QDate issueDay,
    bool autoNumbering, DocumentNumberSuggestions* suggestions, QWidget* parent)
    : QWidget(parent), m_text(text), m_day(issueDay), m_autoNumbering(autoNumbering), m_suggestions(suggestions)
{
    setObjectName(u"documentNumberField"_s);
    const AppStrings& strings = AppStrings::of(parent ? parent : this);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(2);
    auto* caption = new QLabel(label, this);
    caption->setTextFormat(Qt::PlainText);
    // A long caption ("Номер на дебитно известие") beside other fields in a narrow row wraps
    // rather than widen the row past its page.
    caption->setWordWrap(true);
    column->addWidget(caption);
    m_row = new QHBoxLayout;
    m_edit = new QLineEdit(text.text(), this);
    m_edit->setObjectName(u"documentNumberEdit"_s);
    m_row->addWidget(m_edit, 1);
    m_autoMark = new QLabel(u"("_s + strings(numberTexts::autoWord) + u")"_s, this);
    m_autoMark->setObjectName(u"documentNumberAuto"_s);
    m_autoMark->setTextFormat(Qt::PlainText);
    m_row->addWidget(m_autoMark);
    m_retry = new QToolButton(this);
    m_retry->setObjectName(u"documentNumberRetry"_s);
    m_retry->setText(QString(QChar(materialIcon::refresh)));
    m_retry->setFont(materialIconFont(18));
    m_retry->setToolTip(strings(commonTexts::retry));
    m_row->addWidget(m_retry);
    column->addLayout(m_row);

    // QLineEdit emits textEdited for the user's input but not for setText, so the write-back in
    // the next handler cannot start a loop.
    connect(m_edit, &QLineEdit::textEdited, &m_text, [this](const QString& value) { m_text.setText(value); });
    // Equal text is not set again because QLineEdit::setText moves the cursor to the end, which
    // would disturb someone typing in the middle of a number.
    connect(&m_text, &InvoiceEditorText::changed, this, [this](const QString& value) {
        if (m_edit->text() != value)
            m_edit->setText(value);
        follow();
    });
    connect(m_retry, &QToolButton::clicked, this, [this] {
        if (m_suggestions)
            m_suggestions->refresh(m_day);
    });
    if (m_suggestions) {
        // The signal names the day it is about; answers for other days leave this field alone.
        connect(m_suggestions, &DocumentNumberSuggestions::changed, this, [this](QDate day) {
            if (day == m_day)
                follow();
        });
    }
    follow();
}

void DocumentNumberField::placeAutoMarkBelow()
{
    // The label stays a child of this widget and only changes layouts, so follow() keeps
    // controlling its visibility.
    m_row->removeWidget(m_autoMark);
    // Its own line's height only: the entry stays where the caption above it leaves it.
    m_autoMark->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    static_cast<QVBoxLayout*>(layout())->addWidget(m_autoMark);
}

bool DocumentNumberField::showsAutoNumber() const
{
    // Text of spaces only counts as empty here.
    return m_autoNumbering && m_text.text().trimmed().isEmpty();
}

void DocumentNumberField::follow()
{
    const bool automatic = showsAutoNumber();
    std::optional<DocumentNumberSuggestions::State> state;
    // Without automatic numbering, with a number entered or with no suggestions object, `state`
    // stays empty, which clears the hint and hides the retry button below.
    if (automatic && m_suggestions) {
        m_suggestions->watch(m_day);
        state = m_suggestions->state(m_day);
    }
    const bool ready = state && state->phase == DocumentNumberSuggestions::Phase::ready;
    // In any phase but ready the placeholder is emptied, so a number from an earlier state does
    // not linger; the mark beside it depends on `automatic` alone.
    m_edit->setPlaceholderText(ready ? state->number : QString());
    m_autoMark->setVisible(automatic);
    m_retry->setVisible(state && state->phase == DocumentNumberSuggestions::Phase::failed);
}

} // namespace quorvane
