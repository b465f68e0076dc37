/*
 * Shows a stop's note as a framed tile and reports the changes the user asks for without applying
 * them: Edit goes through editStopNote(), Delete emits at once, and both end in noteChanged(). The
 * displayed text changes only when setNote() is called. Button sizes follow the window's width and
 * are worked out again on show and resize, while icons, tooltips and frame colours are renewed on
 * language or palette changes.
 */
#include "work_orders/ui/StopNoteRow.h"

#include "core/runtime/BackgroundTask.h"
#include "core/shell/AppStrings.h"
#include "core/shell/CommonTexts.h"
#include "core/ui/MaterialIcons.h"
#include "core/ui/ModalDialogs.h"
#include "core/ui/TextLabels.h"
#include "core/ui/ThemeAccess.h"
#include "work_orders/ui/StopNoteDialog.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QToolButton>

namespace quorvane {

namespace {

constexpr int kWideWindow = 600;

} // namespace

void editStopNote(QWidget* context, const std::optional<QString>& note, const QString& contextText,
    std::function<void(const QString&)> onNoteChanged)
{
    auto* dialog = new StopNoteDialog(note, contextText, context);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // The dialog deletes itself on closing and, as a child of `context`, can also go with it, so
    // the pointer must be checked after the wait.
    QPointer<StopNoteDialog> guard(dialog);
    startOwnedTask(context, u"stopNote"_qs, [dialog, guard, onNoteChanged = std::move(onNoteChanged)]() -> QCoro::Task<> {
        co_await openAndAwait(dialog);
        // This result() is the dialog's optional note and hides QDialog's integer code. Saving an
        // empty text still calls back, with an empty string; after Cancel the optional is unset
        // and nothing is called.
        if (guard && dialog->result())
            onNoteChanged(*dialog->result());
    });
}

StopNoteRow::StopNoteRow(QWidget* parent)
    : QFrame(parent)
{
    setObjectName(u"activity-note-tile"_qs);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(12, 8, 6, 8);
    row->setSpacing(8);
    m_icon = plainTextLabel(this);
    m_icon->setObjectName(u"activity-note-icon"_qs);
    row->addWidget(m_icon, 0, Qt::AlignTop);
    m_text = new QLabel(this);
    m_text->setObjectName(u"activity-note-text"_qs);
    m_text->setWordWrap(true);
    m_text->setTextFormat(Qt::RichText);
    m_text->setTextInteractionFlags(Qt::TextSelectableByMouse);
    row->addWidget(m_text, 1);
    const auto iconButton = [this, row](const QString& name) {
        auto* button = new QToolButton(this);
        button->setObjectName(name);
        button->setAutoRaise(true);
        button->setCursor(Qt::PointingHandCursor);
        row->addWidget(button, 0, Qt::AlignTop);
        return button;
    };
    m_edit = iconButton(u"activity-note-edit"_qs);
    m_delete = iconButton(u"activity-note-delete"_qs);
    connect(m_edit, &QToolButton::clicked, this, [this] {
        // The row can be destroyed before the dialog's answer arrives; the guarded pointer then
        // drops the signal.
        QPointer<StopNoteRow> self(this);
        editStopNote(this, m_note, m_contextText, [self](const QString& text) {
            if (self)
                Q_EMIT self->noteChanged(text);
        });
    });
    // The empty string stands for "no note". m_note keeps the old text until setNote() replaces
    // it.
    connect(m_delete, &QToolButton::clicked, this, [this] { Q_EMIT noteChanged(QString()); });
    retranslate();
}

void StopNoteRow::setNote(const QString& note, const QString& contextText)
{
    m_note = note;
    m_contextText = contextText;
    // The note is the user's own text: shown as typed, with its line breaks, never as markup.
    setLabelText(m_text, RichText::fromHtml(u"<div style=\"line-height: 140%; white-space: pre-wrap;\">%1</div>"_qs).arg(note));
}

// The icons are drawn in theme colours, so a palette change has to redraw them just as a language
// change has to renew the tooltips.
void StopNoteRow::retranslate()
{
    const AppStrings& strings = AppStrings::of(this);
    const AppTheme& theme = themeOf(this);
    m_edit->setToolTip(strings(commonTexts::edit));
    m_edit->setAccessibleName(strings(commonTexts::edit));
    m_delete->setToolTip(strings(commonTexts::deleteText));
    m_delete->setAccessibleName(strings(commonTexts::deleteText));
    const QColor muted = theme.scheme.onSurfaceVariant;
    m_edit->setIcon(materialIconOf(materialIcon::edit, muted, 18));
    m_delete->setIcon(materialIconOf(materialIcon::deleteBin, muted, 18));
    m_icon->setPixmap(materialIconOf(materialIcon::comment, theme.scheme.primary, 18).pixmap(18, 18));
    QColor tint = theme.scheme.primary;
    tint.setAlphaF(0.06);
    QColor edge = theme.scheme.primary;
    edge.setAlphaF(0.18);
    // Setting the same sheet again would post another palette change, and with it this call again.
    const QString sheet = u"QFrame#activity-note-tile { background: %1; border: 1px solid %2; border-radius: 8px; }"_qs.arg(
        cssColor(tint), cssColor(edge));
    if (styleSheet() != sheet)
        setStyleSheet(sheet);
}

// The window's width decides, not the row's: a 400 px row in an 800 px window gets 24 px buttons,
// while one in a 599 px window gets 48 px. A width of exactly 600 counts as wide.
void StopNoteRow::applyWidth()
{
    // Narrow windows are touched more than clicked: bigger targets there.
    const int side = window()->width() >= kWideWindow ? 24 : 48;
    for (QToolButton* button : {m_edit, m_delete})
        button->setMinimumSize(side, side);
}

void StopNoteRow::resizeEvent(QResizeEvent* event)
{
    QFrame::resizeEvent(event);
    applyWidth();
}

// Before the row sits in its final window, window() can be the row itself, so a size taken from an
// earlier resize may be wrong and is worked out again here.
void StopNoteRow::showEvent(QShowEvent* event)
{
    QFrame::showEvent(event);
    applyWidth();
}

void StopNoteRow::changeEvent(QEvent* event)
{
    QFrame::changeEvent(event);
    if (event->type() == QEvent::LanguageChange || event->type() == QEvent::PaletteChange)
        retranslate();
}

} // namespace quorvane
