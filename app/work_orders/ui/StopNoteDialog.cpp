/*
 * Builds a modal note editor and keeps its outcome as an optional text to be read once the dialog
 * has finished. The constructor creates the widgets without their translated wording;
 * retranslate() then fills in texts and colour, and runs again from changeEvent() when the
 * language or palette changes. Only the Save handler writes the result.
 */
#include "work_orders/ui/StopNoteDialog.h"

#include "core/shell/AppStrings.h"
#include "core/ui/TextLabels.h"
#include "core/ui/ThemeAccess.h"
#include "work_orders/ui/DialogCancelSaveRow.h"
#include "work_orders/ui/DialogTitleLook.h"

#include <QEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace quorvane {

StopNoteDialog::StopNoteDialog(const std::optional<QString>& initialNote, const QString& contextLine, QWidget* parent)
    : QDialog(parent)
{
    setObjectName(u"stop-note-dialog"_qs);
    setModal(true);
    setFixedWidth(480 + 48);
    auto* layout = new QVBoxLayout(this);
    m_title = plainTextLabel(this);
    m_title->setObjectName(u"stop-note-title"_qs);
    setDialogTitleLook(m_title);
    layout->addWidget(m_title);
    m_context = plainTextLabel(contextLine.trimmed(), this);
    m_context->setObjectName(u"stop-note-context"_qs);
    m_context->setWordWrap(true);
    // A blank context, such as a few spaces, hides the label, so no empty line is left under the
    // title.
    m_context->setVisible(!contextLine.trimmed().isEmpty());
    layout->addWidget(m_context);
    layout->addSpacing(16);
    m_note = new QPlainTextEdit(initialNote.value_or(QString()), this);
    m_note->setObjectName(u"stop-note-input"_qs);
    const int line = m_note->fontMetrics().lineSpacing();
    // The editor stays between four and seven lines high: with a line spacing of 20 px that is 96
    // to 156 px. Longer notes scroll.
    m_note->setMinimumHeight(line * 4 + 16);
    m_note->setMaximumHeight(line * 7 + 16);
    layout->addWidget(m_note);
    const CancelSaveButtons actions = addCancelSaveRow(this, layout, u"stop-note"_qs);
    m_cancel = actions.cancel;
    m_save = actions.save;
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_save, &QPushButton::clicked, this, [this] {
        // Stored before accept(), so the result is in place when the dialog finishes. A cleared
        // note gives a set optional holding an empty string, which tells it apart from Cancel.
        m_result = m_note->toPlainText().trimmed();
        accept();
    });
    m_note->setFocus();
    // Has to come after the widgets are created, since it dereferences them.
    retranslate();
}

void StopNoteDialog::retranslate()
{
    const AppStrings& strings = AppStrings::of(this);
    m_title->setText(strings(TextPair{"Stop note", "Бележка за спирката"}));
    m_note->setPlaceholderText(strings(TextPair{"Add a comment for this activity...", "Добавете коментар за тази дейност..."}));
    m_cancel->setText(strings(TextPair{"Cancel", "Отказ"}));
    m_save->setText(strings(TextPair{"Save", "Запази"}));
    m_context->setStyleSheet(u"color: %1;"_qs.arg(cssColor(themeOf(this).scheme.onSurfaceVariant)));
}

void StopNoteDialog::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange || event->type() == QEvent::PaletteChange)
        retranslate();
    QDialog::changeEvent(event);
}

} // namespace quorvane
