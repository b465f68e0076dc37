/*
 * Shows and edits the comment of the work order in the editor, and manages the templates it can be
 * filled from. The comment itself lives in editorCommentsProvider: the section's actions write
 * there, and its subscription redraws the preview from it. Dialogs do not write the comment
 * themselves; the comment dialog leaves a result for the section to store, and the template
 * manager hands the chosen content to a callback. Template writes go through the template
 * controller. Work that waits on a dialog or a request checks afterwards that its widget, and the
 * account where it is used again, still live.
 */
#include "work_orders/ui/CommentViews.h"

#include "core/enums/EnumSupport.h"
#include "core/runtime/AsyncGuard.h"
#include "core/runtime/BackgroundTask.h"
#include "core/runtime/ProviderContainer.h"
#include "core/shell/AppStrings.h"
#include "core/shell/CommonTexts.h"
#include "core/ui/CompactBlocks.h"
#include "core/ui/MaterialIcons.h"
#include "core/ui/ModalDialogs.h"
#include "core/ui/RichTextField.h"
#include "core/ui/ScreenState.h"
#include "core/ui/TextLabels.h"
#include "core/ui/ThemeAccess.h"
#include "core/util/TextHelpers.h"
#include "work_orders/comments/CommentTemplateController.h"
#include "work_orders/editor/TripEditorForm.h"
#include "core/ui/SafeHtmlView.h"
#include "work_orders/ui/StopCardParts.h"
#include "core/ui/FontSizes.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QAbstractTextDocumentLayout>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextLayout>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace quorvane {

namespace {

namespace commentViewsTexts {
// These pairs hold the English text first and the Bulgarian second. AppStrings picks one at the
// moment of the lookup, so a widget that stays open through a language change has to look its
// texts up again, as the section's refresh() does.
constexpr TextPair hint{"Add comments, terms, or conditions for this Work Order.",
    "Добавете коментари, условия или инструкции към заявката."};
constexpr TextPair edit{"Edit comments", "Редактирай коментарите"};
constexpr TextPair add{"Add comments", "Добави коментари"};
constexpr TextPair templates{"Templates", "Шаблони"};
constexpr TextPair manage{"Manage Templates", "Управление на шаблони"};
constexpr TextPair saveAsTemplate{"Save as Template", "Запази като шаблон"};
constexpr TextPair clear{"Clear comments", "Изчисти коментарите"};
constexpr TextPair replaceTitle{"Replace current comments?", "Да се заменят ли текущите коментари?"};
constexpr TextPair replaceText{"Loading this template will replace the comments already entered for this Work Order.",
    "Зареждането на шаблона ще замени вече въведените коментари за заявката."};
constexpr TextPair replace{"Replace", "Замени"};
constexpr TextPair saveComments{"Save comments", "Запази коментарите"};
constexpr TextPair newTemplate{"New Template", "Нов шаблон"};
constexpr TextPair editTemplate{"Edit Template", "Редакция на шаблон"};
constexpr TextPair search{"Search templates", "Търсене в шаблоните"};
constexpr TextPair loadFailed{"Templates could not be loaded.", "Шаблоните не могат да бъдат заредени."};
constexpr TextPair noMatch{"No templates match your search", "Няма съвпадащи шаблони"};
constexpr TextPair deleteTitle{"Delete template?", "Изтриване на шаблон?"};
constexpr TextPair load{"Load Template", "Зареди шаблон"};
constexpr TextPair actions{"Template actions", "Действия за шаблона"};
constexpr TextPair autoLoad{"Auto-load on Work Orders", "Автоматично зареждане в заявките"};
constexpr TextPair noCategory{"No category", "Без категория"};
constexpr TextPair setDefault{"Set as default template", "Шаблон по подразбиране"};
// This promise is kept by applyDefaultComment(), which leaves a work order loaded for editing and
// a comment already written alone.
constexpr TextPair setDefaultNote{"Auto-load when a new Work Order has no comments.",
    "Зарежда се автоматично при нова заявка без коментари."};
constexpr TextPair preview{"Content preview", "Преглед на съдържанието"};
constexpr TextPair saveTemplate{"Save Template", "Запази шаблона"};
} // namespace commentViewsTexts

// A comment of spaces or line breaks counts as none, so the hint, the clear button, the save-as
// entry and the replace question all treat it like a missing one.
bool present(const std::optional<QString>& comment)
{
    return comment && !comment->trimmed().isEmpty();
}

// The icon is a character drawn in the icon font. Its colour is fixed in the label's own style
// sheet, so a label that outlives a theme change must be restyled, as refresh() does with m_icon.
QLabel* glyph(char16_t icon, int size, const QColor& color, QWidget* parent)
{
    auto* label = plainTextLabel(QString(QChar(icon)), parent);
    label->setFont(QFont(materialIconFamily(), size));
    label->setStyleSheet(u"color: %1;"_qs.arg(cssColor(color)));
    return label;
}

QPushButton* iconButton(const QString& name, char16_t icon, const QString& text, const char* variant, QWidget* parent)
{
    QPushButton* button = variantButton(name, text, variant, parent);
    QPixmap pix(18, 18);
    pix.fill(Qt::transparent);
    Q_UNUSED(icon);
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

// The size of a dialog as a share of the window, within limits.
QSize shareOfWindow(QWidget* parent, double w, int minW, int maxW, double h, int minH, int maxH)
{
    // The share is cut to a whole number and then held within the limits. For the comment dialog
    // an 800 by 600 window gives 600 by 510, raised to 620 by 520, and a 1600 by 1200 window gives
    // 1200 by 1020, lowered to 1100 by 900. Without a parent, 1024 by 768 stands in for the
    // window. Each minimum must not exceed its maximum, as std::clamp requires.
    const QSize window = parent && parent->window() ? parent->window()->size() : QSize(1024, 768);
    return {std::clamp(int(window.width() * w), minW, maxW), std::clamp(int(window.height() * h), minH, maxH)};
}

// Counts line breaks, not the lines a label wraps to, so callers that need a bounded height must
// set one themselves. With a limit of 3, "a\nb\nc\nd" becomes "a\nb\nc…", and a text of three
// parts comes back unchanged. The limit must be at least 1, since the ellipsis goes onto the last
// part kept.
QString elidedLines(const QString& text, int lines)
{
    QStringList all = text.split(u'\n');
    if (all.size() <= lines)
        return text;
    all = all.mid(0, lines);
    all.last() += QString::fromUtf8("…");
    return all.join(u'\n');
}

// Cuts a laid-out document after its `lines`-th line and ends that line with an ellipsis, taking
// back characters until the ellipsis fits on it. A document of `lines` lines or fewer stays whole.
void cutAfterLines(QTextDocument& document, int lines)
{
    // Counts lines as they are wrapped in the current layout, so the result depends on the text
    // width set before the call. It is run again after each shortening, because removing a
    // character can pull the ellipsis back up a line.
    const auto lineCount = [&document] {
        int count = 0;
        for (QTextBlock block = document.begin(); block.isValid(); block = block.next())
            count += block.layout() ? block.layout()->lineCount() : 0;
        return count;
    };
    document.documentLayout(); // lays the document out
    int seen = 0;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        const int count = block.layout() ? block.layout()->lineCount() : 0;
        // Skips the blocks that end before the wanted line. With a limit of 5 and blocks of 2 and
        // 4 lines, the first gives 2, which is below 5, and seen becomes 2. The second reaches 6,
        // so the cut falls in it, at its line index 5 - 2 - 1 = 2, the fifth line of the document.
        if (seen + count < lines) {
            seen += count;
            continue;
        }
        const QTextLine last = block.layout()->lineAt(lines - seen - 1);
        const int end = block.position() + last.textStart() + last.textLength();
        // characterCount() includes the final paragraph separator, so one less is the end of the
        // text. When the wanted line ends there, nothing follows it and no ellipsis is due.
        if (end >= document.characterCount() - 1)
            return;
        QTextCursor cursor(&document);
        cursor.setPosition(end);
        // The selection runs to the end of the document, so the later blocks go together with the
        // rest of this one.
        cursor.movePosition(QTextCursor::End, QTextCursor::KeepAnchor);
        cursor.removeSelectedText();
        // A wrapped line ends in the space it broke at; the ellipsis follows the word.
        while (cursor.position() > block.position() && document.characterAt(cursor.position() - 1).isSpace())
            cursor.deletePreviousChar();
        cursor.insertText(QString::fromUtf8("…"));
        // The ellipsis itself may have wrapped onto one line too many. Each turn steps back over
        // it, deletes the character before it and steps forward again, so the cursor is behind the
        // ellipsis at every check. The position test ends the loop once the ellipsis is all that
        // is left in the block.
        while (lineCount() > lines && cursor.position() > block.position() + 1) {
            cursor.movePosition(QTextCursor::PreviousCharacter);
            cursor.deletePreviousChar();
            cursor.movePosition(QTextCursor::NextCharacter);
        }
        return;
    }
}

// Turns the editor dialog's values into one create or one update. An edited template takes
// precedence and ignores fixedContent; the callers here do not pass both. An update carries the
// favourite mark over from the template as it was when the dialog opened, since the dialog has no
// control for it.
QCoro::Task<bool> writeCommentTemplate(CommentTemplateController& actions, std::optional<CommentTemplate> editing,
    std::optional<QString> fixedContent, std::optional<QString> category, bool isDefault, QString name,
    std::optional<QString> content)
{
    // Each task is made in a statement of its own: g++ 12 destroys the by-value arguments of a
    // coroutine called inside a co_await expression twice.
    if (editing) {
        QCoro::Task<bool> update = actions.update(category, content.value_or(QString()).trimmed(), editing->id,
            isDefault, editing->isFavorite, name.trimmed());
        co_return co_await std::move(update);
    }
    // Fixed content, the comment being saved as a template, is stored exactly as it stands. Typed
    // content is trimmed at both ends, and so is the name.
    QCoro::Task<bool> create = actions.create(category,
        fixedContent ? *fixedContent : content.value_or(QString()).trimmed(), isDefault, name.trimmed());
    co_return co_await std::move(create);
}

} // namespace

// --- section ---------------------------------------------------------------------------------------

WorkOrderCommentsSection::WorkOrderCommentsSection(ProviderContainer& account, QWidget* parent)
    : QWidget(parent), m_account(account)
{
    setObjectName(u"work-order-comments-section"_qs);
    const AppTheme& theme = themeOf(this);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    auto* header = new QHBoxLayout;
    m_icon = glyph(materialIcon::notes, 18, theme.scheme.primary, this);
    m_icon->setObjectName(u"work-order-comments-icon"_qs);
    header->addWidget(m_icon);
    m_title = plainTextLabel(this);
    QFont semibold = m_title->font();
    semibold.setWeight(QFont::DemiBold);
    m_title->setFont(semibold);
    header->addWidget(m_title, 1);
    column->addLayout(header);
    m_preview = new SafeHtmlView(this);
    m_preview->setObjectName(u"work-order-comments-preview"_qs);
    m_preview->setFrameShape(QFrame::NoFrame);
    // The bar would take width from the text when it appeared. With it off, the height that
    // refresh() sets does not change the width the text wraps at.
    m_preview->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Without a margin the document's height is that of its lines, which refresh() compares with
    // five line heights.
    m_preview->document()->setDocumentMargin(0);
    // The text wraps at the viewport's width, so that is the widget whose resizing eventFilter()
    // has to see.
    m_preview->viewport()->installEventFilter(this);
    column->addWidget(m_preview);
    m_hint = plainTextLabel(this);
    m_hint->setObjectName(u"work-order-comments-hint"_qs);
    m_hint->setWordWrap(true);
    column->addWidget(m_hint);
    auto* actions = new QHBoxLayout;
    m_edit = iconButton(u"work-order-comments-edit"_qs, materialIcon::edit, QString(), "filled", this);
    connect(m_edit, &QPushButton::clicked, this,
        [this] { startOwnedTask(this, u"editComments"_qs, [this] { return editComments(); }); });
    actions->addWidget(m_edit);
    m_templates = iconButton(u"work-order-comments-templates"_qs, materialIcon::description, QString(), "outlined", this);
    // The menu is built anew for each click and deletes itself on closing. That way its texts
    // follow the current language, and the save-as entry appears just when there is a comment to
    // save at that moment.
    connect(m_templates, &QPushButton::clicked, this, [this] {
        auto* menu = new QMenu(this);
        menu->setObjectName(u"work-order-comments-templates-menu"_qs);
        menu->setAttribute(Qt::WA_DeleteOnClose);
        const AppStrings& strings = AppStrings::of(this);
        QAction* manage = menu->addAction(strings(commentViewsTexts::manage), this, &WorkOrderCommentsSection::openTemplates);
        manage->setObjectName(u"comments-manage-templates"_qs);
        if (present(comment())) {
            QAction* save = menu->addAction(strings(commentViewsTexts::saveAsTemplate), this, &WorkOrderCommentsSection::saveAsTemplate);
            save->setObjectName(u"comments-save-as-template"_qs);
        }
        menu->popup(m_templates->mapToGlobal(QPoint(0, m_templates->height())));
    });
    actions->addWidget(m_templates);
    m_clear = iconButton(u"work-order-comments-clear"_qs, materialIcon::deleteOutline, QString(), "outlined", this);
    connect(m_clear, &QPushButton::clicked, this, &WorkOrderCommentsSection::clear);
    actions->addWidget(m_clear);
    actions->addStretch(1);
    column->addLayout(actions);
    // Whatever writes the provider, whether a dialog, a template, the default or the clear button,
    // the redraw comes through here. Code that sets the comment therefore does not call refresh()
    // itself.
    m_subscription = account.listen(editorCommentsProvider, [this] { refresh(); });
    refresh();
    // The account may end before the next turn of the loop: the default is looked for only while
    // it lives.
    QTimer::singleShot(0, this, [this, account = account.lifetimeTicket()] {
        if (account)
            startOwnedTask(this, u"defaultComment"_qs, [this] { return applyDefaultComment(); });
    });
}

WorkOrderCommentsSection::~WorkOrderCommentsSection() = default;

// Fills an untouched new work order with the default template's content, if there is one. The same
// two conditions are tested before and after the load: first to spare the request, then because
// the user or a loaded work order may have changed the state during the wait.
QCoro::Task<void> WorkOrderCommentsSection::applyDefaultComment()
{
    // The flag is set on the first call whatever comes of it, so a run that stops early at the
    // next check is not tried again for this section.
    if (std::exchange(m_defaultHookRan, true))
        co_return;
    if (m_account.read(editorLoadedForEditProvider) || present(comment()))
        co_return;
    // The account may end (a sign-out) while the default loads: after the wait it is touched only
    // while both the section and the account live.
    const AsyncGuard::Ticket alive = AsyncGuard::ticketFor(this) & m_account.lifetimeTicket();
    QCoro::Task<std::optional<CommentTemplate>> fetching = loadDefaultWorkOrderComment(m_account);
    const std::optional<CommentTemplate> found = co_await std::move(fetching);
    // Typed meanwhile, or a saved work order loaded: the default does not replace it.
    if (!alive || !found || present(comment()) || m_account.read(editorLoadedForEditProvider))
        co_return;
    m_account.set(editorCommentsProvider, std::optional<QString>(found->content));
}

// Reads the provider on each call, so the section keeps no copy that could fall behind. Code that
// waits has to call it again afterwards to see a newer comment.
std::optional<QString> WorkOrderCommentsSection::comment() const
{
    return m_account.read(editorCommentsProvider);
}

// Redraws everything that depends on the comment, the language, the theme or the width. It starts
// from the provider's full text each time, so it can be run at any moment and as often as needed.
void WorkOrderCommentsSection::refresh()
{
    const AppStrings& strings = AppStrings::of(this);
    const AppTheme& theme = themeOf(this);
    const std::optional<QString> text = comment();
    const bool has = present(text);
    m_title->setText(strings(commonTexts::orderImportAdditionalComments));
    restyle(m_icon, u"color: %1;"_qs.arg(cssColor(theme.scheme.primary)));
    m_hint->setText(strings(commentViewsTexts::hint));
    m_hint->setVisible(!has);
    restyle(m_hint, u"color: %1;"_qs.arg(cssColor(theme.scheme.onSurfaceVariant)));
    m_preview->setVisible(has);
    if (has) {
        // A text with both angle brackets is shown as HTML, any other as plain text, which keeps
        // its line breaks. A comment such as "weight < 5 t" has one bracket and so stays plain.
        if (text->contains(u'<') && text->contains(u'>'))
            m_preview->setHtml(*text);
        else
            m_preview->setPlainText(*text);
        // Five lines at most, the last ending in an ellipsis when the text goes on; the dialog
        // shows the whole text.
        m_previewWidth = m_preview->viewport()->width();
        // Lines can be counted only against a known width. Before the section is laid out there
        // may be none; the resize filter runs this again when the width differs from the one noted
        // here.
        if (m_previewWidth > 0)
            m_preview->document()->setTextWidth(m_previewWidth);
        // Shortens the preview's own document, not the stored comment, and must come after the
        // width is set and before the height is measured.
        cutAfterLines(*m_preview->document(), 5);
        const int line = m_preview->fontMetrics().lineSpacing();
        const int full = int(m_preview->document()->size().height());
        // A short comment takes just its own height, a long one at most five lines. The extra 16
        // makes room for the 8 pixels of padding above and below that the style sheet sets.
        m_preview->setFixedHeight(std::min(full, line * 5) + 16);
    }
    restyle(m_preview, u"QTextBrowser { background: %1; border: 1px solid %2; border-radius: 8px; padding: 8px; }"_qs.arg(
        cssColor(sectionFillColor(this)), cssColor(subtleBorderColor(this))));
    // The mark is part of the button's text, so mark and label change together: a pencil when
    // there is a comment to edit, a plus when there is none.
    m_edit->setText((has ? u"✎  "_qs : u"+  "_qs) + strings(has ? commentViewsTexts::edit : commentViewsTexts::add));
    m_templates->setText(strings(commentViewsTexts::templates));
    m_clear->setVisible(has);
    m_clear->setToolTip(strings(commentViewsTexts::clear));
    // Drawn as an icon: the theme's style sheet gives a button's text its own font, so the
    // glyph written as text came out as a stray mark of the text font.
    m_clear->setIcon(materialIconOf(materialIcon::deleteOutline, theme.scheme.error, 18));
    // Windows narrower than 600 get taller buttons. The width is looked at when refresh() runs,
    // and the clear button is made square from the same number.
    const int height = window()->width() < 600 ? 48 : 38;
    m_edit->setFixedHeight(height);
    m_templates->setFixedHeight(height);
    m_clear->setFixedSize(height, height);
}

// Opens the comment dialog and stores what it returns. The section and the account may both end
// while the dialog is open, so nothing of either is touched after the wait until the ticket has
// been tested.
QCoro::Task<void> WorkOrderCommentsSection::editComments()
{
    const AsyncGuard::Ticket alive = AsyncGuard::ticketFor(this) & m_account.lifetimeTicket();
    auto* dialog = new WorkOrderCommentsDialog(m_account, comment(), this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    QPointer<WorkOrderCommentsDialog> guard(dialog);
    co_await openAndAwait(dialog);
    // The dialog deletes itself on closing, so the guard is tested before its result is read. A
    // dialog that was cancelled has no result, and the comment then stays as it was.
    if (!alive || !guard || !dialog->result())
        co_return;
    const QString result = *dialog->result();
    // A text of blanks is stored as no comment at all. Any other text is stored as written, with
    // its leading and trailing spaces.
    m_account.set(editorCommentsProvider, result.trimmed().isEmpty() ? std::nullopt : std::optional<QString>(result));
}

// Puts a template's content in place of the comment, asking first if that would lose something. No
// question comes up when the comment is blank or already equal to the template.
QCoro::Task<void> WorkOrderCommentsSection::applyTemplateContent(QString content)
{
    const AsyncGuard::Ticket alive = AsyncGuard::ticketFor(this) & m_account.lifetimeTicket();
    const std::optional<QString> current = comment();
    if (present(current) && *current != content) {
        const AppStrings& strings = AppStrings::of(this);
        QCoro::Task<std::optional<bool>> asking =
            showConfirmDialog(this, strings(commentViewsTexts::replaceTitle), strings(commentViewsTexts::replaceText), strings(commentViewsTexts::replace));
        const std::optional<bool> answer = co_await std::move(asking);
        // The answer is empty when the question was closed without a choice. An empty optional
        // differs from true just as false does, so nothing but an explicit yes replaces the
        // comment.
        if (!alive || answer != true)
            co_return;
    }
    m_account.set(editorCommentsProvider, std::optional<QString>(content));
}

void WorkOrderCommentsSection::openTemplates()
{
    // The callback runs after the manager has begun to close and may find the section gone. The
    // pointer then reads null and the content is dropped.
    QPointer<WorkOrderCommentsSection> self(this);
    auto* dialog = new CommentTemplatesDialog(m_account, [self](const QString& content) {
        if (self)
            startOwnedTask(self.data(), u"applyTemplate"_qs, [self, content] { return self->applyTemplateContent(content); });
    }, this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->open();
}

void WorkOrderCommentsSection::saveAsTemplate()
{
    // Passing the comment as fixed content puts the editor dialog into its save-as form, with a
    // preview in place of the content field. An empty string would still count as fixed content;
    // the menu offers this action just for a comment that is present.
    auto* dialog = new CommentTemplateEditorDialog(m_account, std::nullopt, comment().value_or(QString()), this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->open();
}

// Clears without asking. The subscription then hides the preview and the clear button and brings
// the hint back.
void WorkOrderCommentsSection::clear()
{
    m_account.set(editorCommentsProvider, std::optional<QString>());
}

void WorkOrderCommentsSection::changeEvent(QEvent* event)
{
    // Texts and colours are written into the widgets by refresh(), so a new language or palette
    // reaches them only by running it again.
    if (event->type() == QEvent::LanguageChange || event->type() == QEvent::PaletteChange)
        refresh();
    QWidget::changeEvent(event);
}

bool WorkOrderCommentsSection::eventFilter(QObject* watched, QEvent* event)
{
    // A new width wraps the text anew, so it is cut again from the whole comment.
    if (event->type() == QEvent::Resize && watched == m_preview->viewport() && m_preview->isVisible()
        && m_preview->viewport()->width() != m_previewWidth)
        refresh();
    return QWidget::eventFilter(watched, event);
}

// --- comment dialog --------------------------------------------------------------------------------

WorkOrderCommentsDialog::WorkOrderCommentsDialog(ProviderContainer& account, const std::optional<QString>& initial,
    QWidget* parent)
    : QDialog(parent), m_text(initial.value_or(QString()))
{
    setObjectName(u"work-order-comments-dialog"_qs);
    setModal(true);
    resize(shareOfWindow(parent, 0.75, 620, 1100, 0.85, 520, 900));
    const AppStrings& strings = AppStrings::of(parent);
    const AppTheme& theme = themeOf(parent);
    auto* column = new QVBoxLayout(this);
    auto* header = new QHBoxLayout;
    header->addWidget(glyph(materialIcon::editNote, 20, theme.scheme.primary, this));
    auto* title = plainTextLabel(strings(commonTexts::orderImportAdditionalComments), this);
    QFont semibold = title->font();
    semibold.setWeight(QFont::DemiBold);
    title->setFont(semibold);
    header->addWidget(title, 1);
    auto* saveAs = variantButton(u"comments-dialog-save-as-template"_qs, strings(commentViewsTexts::saveAsTemplate), "text", this);
    saveAs->setEnabled(!m_text.trimmed().isEmpty());
    // Saves the text as it stands in the field now, not the comment the dialog was opened with.
    // The account is held by reference and has to outlive this dialog.
    connect(saveAs, &QPushButton::clicked, this, [this, &account] {
        auto* dialog = new CommentTemplateEditorDialog(account, std::nullopt, m_text, this);
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        dialog->open();
    });
    header->addWidget(saveAs);
    QToolButton* closeButton = iconToolButton(u"comments-dialog-close"_qs, materialIcon::close,
        theme.scheme.onSurfaceVariant, strings(commonTexts::close), this);
    connect(closeButton, &QToolButton::clicked, this, &QDialog::reject);
    header->addWidget(closeButton);
    column->addLayout(header);
    m_field = new RichTextField(m_text, this);
    m_field->setObjectName(u"comments-dialog-editor"_qs);
    connect(m_field, &RichTextField::changed, this, [this, saveAs](const QString& text) {
        m_text = text;
        // A blank text cannot be saved as a template. The button is set here on each change and
        // once above for the initial text.
        saveAs->setEnabled(!m_text.trimmed().isEmpty());
    });
    column->addWidget(m_field, 1);
    addDialogFooter(this, column, u"comments-dialog-cancel"_qs, strings(commonTexts::cancel), u"comments-dialog-save"_qs,
        strings(commentViewsTexts::saveComments));
    // The keys go to the text from the start: a space typed into the default button would save and
    // close the dialog before the comment is written.
    m_field->editor()->setFocus();
    // Leaving by the close button goes through reject(), which does not reach this, so the section
    // can tell a cancelled edit from one that was saved empty.
    connect(this, &QDialog::accepted, this, [this] { m_result = m_text; });
}

// --- template manager ------------------------------------------------------------------------------

CommentTemplatesDialog::CommentTemplatesDialog(ProviderContainer& account,
    std::function<void(const QString&)> onSelected, QWidget* parent)
    : QDialog(parent), m_account(account), m_onSelected(std::move(onSelected))
{
    setObjectName(u"comment-templates-dialog"_qs);
    setModal(true);
    resize(shareOfWindow(parent, 0.72, 560, 920, 0.78, 500, 820));
    const AppStrings& strings = AppStrings::of(parent);
    const AppTheme& theme = themeOf(parent);
    auto* column = new QVBoxLayout(this);
    auto* header = new QHBoxLayout;
    header->addWidget(glyph(materialIcon::tune, 20, theme.scheme.primary, this));
    auto* title = plainTextLabel(strings(commentViewsTexts::manage), this);
    QFont semibold = title->font();
    semibold.setWeight(QFont::DemiBold);
    semibold = scaledBy(semibold, 1.2);
    title->setFont(semibold);
    header->addWidget(title, 1);
    QPushButton* create = variantButton(u"comment-templates-new"_qs, u"+  "_qs + strings(commentViewsTexts::newTemplate), "filled", this);
    connect(create, &QPushButton::clicked, this, [this] { edit(std::nullopt); });
    header->addWidget(create);
    QToolButton* closeButton = iconToolButton(u"comment-templates-close"_qs, materialIcon::close,
        theme.scheme.onSurfaceVariant, strings(commonTexts::close), this);
    connect(closeButton, &QToolButton::clicked, this, &QDialog::reject);
    header->addWidget(closeButton);
    column->addLayout(header);
    m_search = new QLineEdit(this);
    m_search->setObjectName(u"comment-templates-search"_qs);
    auto* searchMark = new MaterialIconLabel(materialIcon::search, 18, this);
    searchMark->setObjectName(u"comment-templates-search-icon"_qs);
    searchMark->setColor(theme.scheme.onSurfaceVariant);
    decorateEditorField(m_search, {.hint = strings(commentViewsTexts::search), .prefix = searchMark});
    connect(m_search, &QLineEdit::textChanged, this, &CommentTemplatesDialog::setQuery);
    column->addWidget(controlHeightBox(this, m_search, this));
    m_failure = errorTextLabel(u"comment-templates-failure"_qs, this);
    column->addWidget(m_failure);
    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    m_body = new QWidget;
    m_bodyLayout = new QVBoxLayout(m_body);
    m_bodyLayout->setSpacing(8);
    scroll->setWidget(m_body);
    column->addWidget(scroll, 1);
    // Reloads and changes of the template list arrive through this subscription. The call after it
    // draws the state that is there at opening.
    m_subscription = account.listen(commentTemplatesProvider, [this] { refresh(); });
    refresh();
}

CommentTemplatesDialog::~CommentTemplatesDialog() = default;

void CommentTemplatesDialog::setQuery(const QString& text)
{
    // The query is kept trimmed and in lower case, the form refresh() compares against. A query of
    // blanks becomes empty and shows the full list.
    m_query = text.trimmed().toLower();
    refresh();
}

// Rebuilds the body from the provider's state and the query. Loading and error are dealt with
// first and return, so the value is read just when there is one.
void CommentTemplatesDialog::refresh()
{
    clearLayoutLater(m_bodyLayout);
    const AppStrings& strings = AppStrings::of(this);
    const AppTheme& theme = themeOf(this);
    const AsyncValue<QList<CommentTemplate>>& state = m_account.read(commentTemplatesProvider);
    const auto centred = [&](QWidget* w) {
        m_bodyLayout->addStretch(1);
        m_bodyLayout->addWidget(w, 0, Qt::AlignHCenter);
        m_bodyLayout->addStretch(1);
        // A child made after its parent is on screen starts hidden, so it is shown explicitly.
        w->show();
    };
    if (state.isLoading()) {
        auto* loading = plainTextLabel(QString::fromUtf8("…"), m_body);
        loading->setObjectName(u"comment-templates-loading"_qs);
        centred(loading);
        return;
    }
    if (state.hasError()) {
        auto* box = new QWidget(m_body);
        box->setObjectName(u"comment-templates-error"_qs);
        auto* layout = new QVBoxLayout(box);
        layout->addWidget(glyph(materialIcon::cloudOff, 28, theme.scheme.error, box), 0, Qt::AlignHCenter);
        auto* text = plainTextLabel(strings(commentViewsTexts::loadFailed), box);
        text->setStyleSheet(u"color: %1;"_qs.arg(cssColor(theme.scheme.error)));
        layout->addWidget(text, 0, Qt::AlignHCenter);
        QPushButton* again = variantButton(u"comment-templates-retry"_qs, strings(commonTexts::retry), "outlined", box);
        // Retry discards the failed state. The new one is drawn through the subscription, so
        // nothing is refreshed here.
        connect(again, &QPushButton::clicked, this, [this] { m_account.invalidate(commentTemplatesProvider); });
        layout->addWidget(again, 0, Qt::AlignHCenter);
        centred(box);
        return;
    }
    int shown = 0;
    for (const CommentTemplate& t : state.value()) {
        // A template stays when the query occurs in its name or anywhere in its content. The tile
        // shows just the beginning of the content, so a match may lie in text that is not visible
        // on it.
        if (!m_query.isEmpty() && !t.name.toLower().contains(m_query) && !t.content.toLower().contains(m_query))
            continue;
        auto* tile = new CommentTemplateTile(t, m_body);
        // The handlers hold their own copy of the template. The loop variable refers into the
        // provider's list, which a reload can replace while the tile is still there to be clicked.
        connect(tile, &CommentTemplateTile::useRequested, this, [this, t] { use(t); });
        connect(tile, &CommentTemplateTile::editRequested, this, [this, t] { edit(t); });
        connect(tile, &CommentTemplateTile::toggleFavoriteRequested, this, [this, t] { toggle(t, false); });
        connect(tile, &CommentTemplateTile::toggleDefaultRequested, this, [this, t] { toggle(t, true); });
        connect(tile, &CommentTemplateTile::removeRequested, this, [this, t] { remove(t); });
        m_bodyLayout->addWidget(tile);
        tile->show();
        ++shown;
    }
    if (shown == 0) {
        // An empty list and a search without a hit get different texts, told apart by the query.
        auto* empty = plainTextLabel(strings(m_query.isEmpty() ? commonTexts::noTemplatesAvailable : commentViewsTexts::noMatch), m_body);
        empty->setObjectName(u"comment-templates-empty"_qs);
        centred(empty);
        return;
    }
    // The stretch takes up the spare height, so a few tiles stay together at the top.
    m_bodyLayout->addStretch(1);
}

void CommentTemplatesDialog::use(const CommentTemplate& t)
{
    // The manager closes first; the section may then ask before it replaces a comment.
    CommentTemplateController& controller = m_account.read(commentTemplateControllerProvider);
    // The callback and the owner are copied out before close(), because the dialog is set to
    // delete itself on closing. Nothing after that call uses its members.
    const std::function<void(const QString&)> selected = m_onSelected;
    QWidget* owner = parentWidget();
    close();
    if (selected)
        selected(t.content);
    // The task belongs to the parent widget, since this dialog is on its way out. The use is
    // recorded once the template is chosen, even if the user then declines to replace the comment.
    startOwnedTask(owner, u"recordCommentTemplateUsage"_qs,
        [&controller, id = t.id] { return controller.recordCommentTemplateUsageQuietly(id); });
}

// Without a template the editor opens empty to create one; with one it opens filled in to update
// it. The empty second optional means that the content can be typed.
void CommentTemplatesDialog::edit(const std::optional<CommentTemplate>& t)
{
    auto* dialog = new CommentTemplateEditorDialog(m_account, t, std::nullopt, this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->open();
}

// Toggling and deleting share this one message line. Both hide it when they start, so an old
// failure does not stay beside a new attempt.
void CommentTemplatesDialog::showFailure(const TextPair& text)
{
    m_failure->setText(AppStrings::of(this)(text));
    m_failure->show();
}

// isDefault says which of the two marks to flip, not the value it should get.
void CommentTemplatesDialog::toggle(const CommentTemplate& t, bool isDefault)
{
    m_failure->hide();
    startOwnedTask(this, u"toggleCommentTemplate"_qs, [this, id = t.id, isDefault]() -> QCoro::Task<> {
        QPointer<CommentTemplatesDialog> self(this);
        CommentTemplateController& templateActions = m_account.read(commentTemplateControllerProvider);
        QCoro::Task<bool> toggling = isDefault ? templateActions.toggleDefault(id) : templateActions.toggleFavorite(id);
        const bool ok = co_await std::move(toggling);
        // After the wait just the dialog is touched, to show the failure, so a check of the dialog
        // alone is enough here.
        if (self && !ok)
            showFailure(kTemplateSaveFailed);
    });
}

void CommentTemplatesDialog::remove(const CommentTemplate& t)
{
    m_failure->hide();
    const AppStrings& strings = AppStrings::of(this);
    // The sentence and its quotation marks differ between the languages, so the question is put
    // together here around the template's name and handed to the task finished.
    const QString question = strings.isEnglish()
        ? QString::fromUtf8("Delete “") + t.name + QString::fromUtf8("”? This cannot be undone.")
        : QString::fromUtf8("Да се изтрие ли „") + t.name + QString::fromUtf8("“? Действието е необратимо.");
    startOwnedTask(this, u"deleteCommentTemplate"_qs,
        [this, id = t.id, question, title = strings(commentViewsTexts::deleteTitle), confirm = strings(commonTexts::deleteText)]()
            -> QCoro::Task<> {
            QPointer<CommentTemplatesDialog> self(this);
            // The account may end (a sign-out) while the question is open: the template is
            // deleted only while both the dialog and the account live.
            const AsyncGuard::Ticket alive = AsyncGuard::ticketFor(this) & m_account.lifetimeTicket();
            QCoro::Task<std::optional<bool>> asking = showConfirmDialog(this, title, question, confirm);
            const std::optional<bool> answer = co_await std::move(asking);
            // Closing the question without an answer gives an empty optional, which is not equal
            // to true, so the template is kept.
            if (!alive || answer != true)
                co_return;
            QCoro::Task<bool> removing = m_account.read(commentTemplateControllerProvider).remove(id);
            const bool ok = co_await std::move(removing);
            if (self && !ok)
                showFailure(kTemplateDeleteFailed);
        });
}

// --- tile ------------------------------------------------------------------------------------------------

CommentTemplateTile::CommentTemplateTile(const CommentTemplate& t, QWidget* parent)
    : QFrame(parent)
{
    setObjectName(u"comment-template-tile"_qs);
    setProperty("templateId", t.id);
    const AppStrings& strings = AppStrings::of(parent);
    const AppTheme& theme = themeOf(parent);
    setStyleSheet(u"QFrame#comment-template-tile { background: %1; border: 1px solid %2; border-radius: 10px; }"_qs.arg(
        cssColor(cardFillColor(parent)), cssColor(subtleBorderColor(parent))));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(12, 10, 8, 10);
    auto* top = new QHBoxLayout;
    auto* title = plainTextLabel(t.name, this);
    title->setObjectName(u"comment-template-name"_qs);
    QFont semibold = title->font();
    semibold.setWeight(QFont::DemiBold);
    title->setFont(semibold);
    top->addWidget(title, 1);
    if (t.isDefault) {
        top->addWidget(glyph(materialIcon::checkCircle, 16, theme.scheme.primary, this));
        auto* label = plainTextLabel(strings(commonTexts::defaultText), this);
        label->setObjectName(u"comment-template-default"_qs);
        top->addWidget(label);
    }
    QPushButton* useButton = variantButton(u"comment-template-load"_qs, strings(commentViewsTexts::load), "text", this);
    connect(useButton, &QPushButton::clicked, this, &CommentTemplateTile::useRequested);
    top->addWidget(useButton);
    QToolButton* star = iconToolButton(u"comment-template-favorite"_qs, t.isFavorite ? materialIcon::star : materialIcon::starBorder,
        theme.scheme.primary, strings(t.isFavorite ? commonTexts::removeFromFavorites : commonTexts::addToFavorites), this);
    connect(star, &QToolButton::clicked, this, [this] { emit toggleFavoriteRequested(); });
    top->addWidget(star);
    QToolButton* more = iconToolButton(u"comment-template-actions"_qs, materialIcon::moreVert, theme.scheme.onSurfaceVariant,
        strings(commentViewsTexts::actions), this);
    auto* menu = new QMenu(more);
    menu->addAction(strings(commonTexts::edit), this, [this] { emit editRequested(); })->setObjectName(u"comment-template-edit"_qs);
    // The entry names what the click will do: a default template offers to stop loading by itself,
    // any other offers to start.
    menu->addAction(strings(t.isDefault ? commonTexts::stopAutoLoad : commentViewsTexts::autoLoad), this, [this] { emit toggleDefaultRequested(); })
        ->setObjectName(u"comment-template-toggle-default"_qs);
    menu->addAction(strings(commonTexts::deleteText), this, [this] { emit removeRequested(); })
        ->setObjectName(u"comment-template-delete"_qs);
    more->setMenu(menu);
    more->setPopupMode(QToolButton::InstantPopup);
    top->addWidget(more);
    column->addLayout(top);
    // The markup is removed before the lines are counted, so tags do not use up the three lines.
    auto* body = new QLabel(elidedLines(stripHtmlToText(t.content), 3), this);
    body->setObjectName(u"comment-template-content"_qs);
    body->setWordWrap(true);
    body->setTextFormat(Qt::PlainText);
    // The shortening above goes by line breaks. One long paragraph can still wrap to more lines
    // than three, and this limit keeps the tile from growing with it.
    body->setMaximumHeight(body->fontMetrics().lineSpacing() * 3 + 4);
    column->addWidget(body);
    auto* uses = plainTextLabel(strings.isEnglish() ? QString::number(t.usageCount) + u" uses"_qs
                                                : QString::fromUtf8("Използван ") + QString::number(t.usageCount)
                                                      + QString::fromUtf8(" пъти"),
        this);
    uses->setObjectName(u"comment-template-uses"_qs);
    uses->setStyleSheet(u"color: %1;"_qs.arg(cssColor(theme.scheme.onSurfaceVariant)));
    column->addWidget(uses);
}

// --- editor and save-as ----------------------------------------------------------------------------

CommentTemplateEditorDialog::CommentTemplateEditorDialog(ProviderContainer& account,
    std::optional<CommentTemplate> editing, std::optional<QString> fixedContent, QWidget* parent)
    : QDialog(parent), m_account(account), m_editing(std::move(editing)), m_fixedContent(std::move(fixedContent))
{
    setObjectName(m_fixedContent ? u"save-comment-as-template-dialog"_qs : u"comment-template-editor-dialog"_qs);
    setModal(true);
    setMinimumWidth(560 + 48);
    const AppStrings& strings = AppStrings::of(parent);
    const AppTheme& theme = themeOf(parent);
    auto* column = new QVBoxLayout(this);
    auto* header = new QHBoxLayout;
    if (m_fixedContent)
        header->addWidget(glyph(materialIcon::bookmarkAdd, 20, theme.scheme.primary, this));
    auto* title = plainTextLabel(strings(m_fixedContent ? commentViewsTexts::saveAsTemplate
                                     : m_editing    ? commentViewsTexts::editTemplate
                                                    : commentViewsTexts::newTemplate),
        this);
    QFont semibold = title->font();
    semibold.setWeight(QFont::DemiBold);
    semibold = scaledBy(semibold, 1.2);
    title->setFont(semibold);
    header->addWidget(title, 1);
    column->addLayout(header);
    const QString fieldStyle = editorInputDecoration(parent);
    column->addWidget(plainTextLabel(strings(commonTexts::templateName), this));
    m_name = new QLineEdit(m_editing ? m_editing->name : QString(), this);
    m_name->setObjectName(u"comment-template-name-input"_qs);
    m_name->setStyleSheet(fieldStyle);
    column->addWidget(m_name);
    m_nameError = errorTextLabel(u"comment-template-name-error"_qs, this);
    column->addWidget(m_nameError);
    // A message is about the text it was given: a change of the text takes it away.
    connect(m_name, &QLineEdit::textChanged, m_nameError, &QLabel::hide);
    if (!m_fixedContent) {
        column->addWidget(plainTextLabel(strings(commonTexts::templateContent), this));
        m_content = new QPlainTextEdit(m_editing ? m_editing->content : QString(), this);
        m_content->setObjectName(u"comment-template-content-input"_qs);
        m_content->setStyleSheet(fieldStyle);
        const int line = m_content->fontMetrics().lineSpacing();
        // The field is at least five and at most ten text lines high, plus 16 pixels; longer
        // content scrolls inside it.
        m_content->setMinimumHeight(line * 5 + 16);
        m_content->setMaximumHeight(line * 10 + 16);
        column->addWidget(m_content);
        m_contentError = errorTextLabel(u"comment-template-content-error"_qs, this);
        column->addWidget(m_contentError);
        connect(m_content, &QPlainTextEdit::textChanged, m_contentError, &QLabel::hide);
    }
    column->addWidget(plainTextLabel(strings(commonTexts::category), this));
    m_category = new QComboBox(this);
    m_category->setObjectName(u"comment-template-category"_qs);
    // The first entry carries an empty string as its data, which save() turns into no category.
    m_category->addItem(strings(commentViewsTexts::noCategory), QString());
    for (TemplateCategory c : {TemplateCategory::general, TemplateCategory::dangerousGoods,
             TemplateCategory::temperatureControlled, TemplateCategory::oversized, TemplateCategory::fragile,
             TemplateCategory::urgent, TemplateCategory::customs, TemplateCategory::specialInstructions})
        m_category->addItem(enumLabel(c, strings.language()), storedValue(c));
    if (m_editing && m_editing->category) {
        // findData() gives -1 for a value it does not find, and the maximum with 0 turns that into
        // the first entry. Saving the template afterwards passes no category, unless the user
        // picks one.
        const int at = m_category->findData(*m_editing->category);
        // A stored value that is not one of the categories shows as none.
        m_category->setCurrentIndex(std::max(at, 0));
    }
    column->addWidget(m_category);
    m_default = new QCheckBox(strings(commentViewsTexts::setDefault), this);
    m_default->setObjectName(u"comment-template-default-switch"_qs);
    m_default->setChecked(m_editing && m_editing->isDefault);
    column->addWidget(m_default);
    auto* note = plainTextLabel(strings(commentViewsTexts::setDefaultNote), this);
    note->setStyleSheet(u"color: %1;"_qs.arg(cssColor(theme.scheme.onSurfaceVariant)));
    column->addWidget(note);
    if (m_fixedContent) {
        column->addWidget(plainTextLabel(strings(commentViewsTexts::preview), this));
        // The preview shows up to four lines without markup, while the full comment, markup
        // included, is what gets stored.
        auto* previewText = new QLabel(elidedLines(stripHtmlToText(*m_fixedContent), 4), this);
        previewText->setObjectName(u"comment-template-preview"_qs);
        previewText->setWordWrap(true);
        previewText->setTextFormat(Qt::PlainText);
        previewText->setStyleSheet(u"background: %1; border-radius: 8px; padding: 10px;"_qs.arg(cssColor(sectionFillColor(parent))));
        column->addWidget(previewText);
    }
    m_failure = errorTextLabel(u"comment-template-save-failed"_qs, this);
    column->addWidget(m_failure);
    auto* footer = new QHBoxLayout;
    footer->addStretch(1);
    QPushButton* cancelButton = variantButton(u"comment-template-cancel"_qs, strings(commonTexts::cancel), "text", this);
    connect(cancelButton, &QPushButton::clicked, this, &QDialog::reject);
    footer->addWidget(cancelButton);
    m_save = variantButton(u"comment-template-save"_qs, strings(m_fixedContent ? commentViewsTexts::saveTemplate : commonTexts::save),
        "filled", this);
    connect(m_save, &QPushButton::clicked, this, [this] { startOwnedTask(this, u"saveCommentTemplate"_qs, [this] { return save(); }); });
    footer->addWidget(m_save);
    column->addLayout(footer);
}

// Brings the message labels in line with the form's state. Labels without a message are emptied
// and hidden, so those of an earlier attempt disappear.
void CommentTemplateEditorDialog::showErrors()
{
    const AppStrings& strings = AppStrings::of(this);
    const TemplateFormErrors& errors = m_form.errors();
    m_nameError->setVisible(errors.name.has_value());
    m_nameError->setText(errors.name ? strings(*errors.name) : QString());
    // The content label exists just when the content can be typed.
    if (m_contentError) {
        m_contentError->setVisible(errors.content.has_value());
        m_contentError->setText(errors.content ? strings(*errors.content) : QString());
    }
    m_failure->setVisible(m_form.failure().has_value());
    m_failure->setText(m_form.failure() ? strings(*m_form.failure()) : QString());
    // Messages take up space that the dialog may not have had when it opened, so it is grown if at
    // least one is shown.
    if (errors.name || errors.content || m_form.failure())
        growToShowMessages(this);
}

// Reads the fields, lets the form run the write and closes the dialog on success. With any other
// outcome it stays open, keeps what was typed and shows the messages.
QCoro::Task<void> CommentTemplateEditorDialog::save()
{
    QPointer<CommentTemplateEditorDialog> self(this);
    const QString name = m_name->text();
    // With fixed content there is no field to read, and the form gets an empty optional in its
    // place.
    const std::optional<QString> content = m_fixedContent ? std::nullopt : std::optional<QString>(m_content->toPlainText());
    const QString category = m_category->currentData().toString();
    const std::optional<QString> chosen = category.isEmpty() ? std::nullopt : std::optional<QString>(category);
    const bool isDefault = m_default->isChecked();
    CommentTemplateController& templateActions = m_account.read(commentTemplateControllerProvider);
    const std::optional<CommentTemplate> editing = m_editing;
    const std::optional<QString> fixed = m_fixedContent;
    // Switched off for the length of the write, so a second click cannot create the same template
    // twice. It comes back on after either outcome.
    m_save->setEnabled(false);
    // The write holds copies of the values read above, so what is stored is what stood in the
    // fields at the click, even if they are changed during the wait.
    std::function<QCoro::Task<bool>()> write = [&templateActions, editing, fixed, chosen, isDefault, name, content] {
        return writeCommentTemplate(templateActions, editing, fixed, chosen, isDefault, name, content);
    };
    QCoro::Task<CommentTemplateSaveForm::Outcome> saving = m_form.save(name, content, std::move(write));
    const CommentTemplateSaveForm::Outcome outcome = co_await std::move(saving);
    // The dialog may have been closed and deleted during the write. The write has run by then;
    // just the closing and the messages are skipped.
    if (!self)
        co_return;
    m_save->setEnabled(true);
    if (outcome == CommentTemplateSaveForm::Outcome::saved) {
        accept();
        co_return;
    }
    showErrors();
}

} // namespace quorvane
