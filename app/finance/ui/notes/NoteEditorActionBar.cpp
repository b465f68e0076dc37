#include "finance/ui/notes/NoteEditorActionBar.h"

#include "core/runtime/TextPair.h"
#include "core/shell/AppStrings.h"
#include "core/ui/MaterialIcons.h"
#include "core/ui/ThemeAccess.h"

#include <QBoxLayout>
#include <QPushButton>
#include <QResizeEvent>

namespace quorvane {

namespace {

namespace noteBarTexts {
constexpr TextPair email{"Email", "Имейл"};
constexpr TextPair print{"Print", "Принтирай"};
constexpr TextPair save{"Save", "Запази"};
constexpr TextPair savePdf{"Save & Generate PDF", "Запази и генерирай PDF"};
} // namespace noteBarTexts

constexpr char16_t noteEmailIcon = 0xe0be;
constexpr char16_t notePrintIcon = 0xe8ad;
constexpr char16_t noteSaveIcon = 0xe161;
constexpr char16_t notePdfIcon = 0xe415;

} // namespace

NoteEditorActionBar::NoteEditorActionBar(Actions actions, QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("noteEditorActionBar"));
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
    if (actions.email)
        m_email = add("noteEmailButton", noteBarTexts::email, noteEmailIcon, false, std::move(actions.email));
    m_print = add("notePrintButton", noteBarTexts::print, notePrintIcon, false, std::move(actions.print));
    m_save = add("noteSaveButton", noteBarTexts::save, noteSaveIcon, false, std::move(actions.save));
    m_savePdf = add("noteSavePdfButton", noteBarTexts::savePdf, notePdfIcon, true, std::move(actions.saveAndGeneratePdf));
    applyCompact(false);
}

void NoteEditorActionBar::setBusy(bool busy, bool printBusy)
{
    for (QPushButton* button : {m_email.data(), m_save.data(), m_savePdf.data()}) {
        if (button)
            button->setEnabled(!busy);
    }
    if (m_print)
        m_print->setEnabled(!busy && !printBusy);
}

void NoteEditorActionBar::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    applyCompact(event->size().width() < kCompactBelow);
}

void NoteEditorActionBar::applyCompact(bool compact)
{
    m_compact = compact;
    for (const Button& entry : m_buttons) {
        entry.button->setText(compact ? QString() : entry.label);
        entry.button->setToolTip(compact ? entry.label : QString());
    }
}

} // namespace quorvane
