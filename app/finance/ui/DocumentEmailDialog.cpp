/*
 * Lets the user review an outgoing mail and choose its attachments, measuring the size again as
 * the selection or message changes. The sets of selected ids, the optimisation switch and the
 * edited flag are the state: handlers change them and call refresh(), which redraws the ticks, the
 * size texts and the Send button. send() validates the fields and stores a result before
 * accepting, and showDocumentEmailDialog() awaits the dialog and returns that result.
 * documentEmailSurface() binds this dialog, the progress dialog and the review of optimised files
 * to one screen as callbacks, with one shared cancel flag.
 */
#include "finance/ui/DocumentEmailDialog.h"

#include "core/shell/AppStrings.h"
#include "core/ui/FlowLayout.h"
#include "core/ui/MaterialIcons.h"
#include "core/ui/MessageHost.h"
#include "core/ui/ModalDialogs.h"
#include "core/ui/ProgressIndicators.h"
#include "core/ui/RichTextField.h"
#include "core/ui/ThemeAccess.h"
#include "core/ui/WrappedCheck.h"
#include "documents/api/CompanyDocumentStorage.h"
#include "documents/api/DocumentProviders.h"
#include "finance/editor/InvoiceEditorRules.h"
#include "finance/ui/CompanyDetailsDialog.h"
#include "settings/api/EmailHtml.h"
#include "core/ui/FontSizes.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QProgressBar>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTextBrowser>
#include <QTextEdit>
#include <QToolButton>
#include <QVBoxLayout>

namespace quorvane {

QLabel* emailPlainLabel(const QString& text, const QString& name, QWidget* parent, bool wrap)
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(name);
    // Names, subjects and addresses come from data: never markup.
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(wrap);
    return label;
}

// Starts empty and hidden, so it takes no room in the layout until setEmailError() gives it a
// text; an empty text hides it again.
QLabel* emailErrorLabel(const QString& name, QWidget* parent)
{
    QLabel* label = emailPlainLabel(QString(), name, parent);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, QColor(0xB3, 0x26, 0x1E));
    label->setPalette(palette);
    label->hide();
    return label;
}

char16_t attachmentIconFor(const QString& fileName)
{
    // Lower-cased first, so SCAN.PDF matches too. Only the ending counts: photo.jpg.zip gets the
    // general file icon.
    const QString name = fileName.toLower();
    if (name.endsWith(u".pdf"_qs))
        return materialIcon::pictureAsPdf;
    for (const char* ending : {".png", ".jpg", ".jpeg", ".gif", ".webp"})
        if (name.endsWith(QLatin1StringView(ending)))
            return materialIcon::image;
    return materialIcon::insertDriveFile;
}

QString attachmentSubtitle(const QString& kindLabel, qint64 sizeBytes)
{
    const QString size = formatFileSize(sizeBytes);
    return size.isEmpty() ? kindLabel : kindLabel + u" · "_qs + size;
}

namespace {

constexpr TextPair kRequired{"This field is required", "Това поле е задължително"};

void setEmailError(QLabel* label, const QString& text)
{
    label->setText(text);
    label->setVisible(!text.isEmpty());
}

// The tri-state value of a category over the selection.
Qt::CheckState emailCategoryState(const QList<QString>& ids, const QSet<QString>& selected)
{
    int ticked = 0;
    for (const QString& id : ids)
        ticked += selected.contains(id) ? 1 : 0;
    // Zero is tested first because an empty category would otherwise meet ticked == ids.size() and
    // read as Checked. With three ids, one or two ticked give PartiallyChecked and three give
    // Checked.
    if (ticked == 0)
        return Qt::Unchecked;
    return ticked == ids.size() ? Qt::Checked : Qt::PartiallyChecked;
}

// A review field: finishing it (Enter) moves the focus to the next field, never sends.
class NextFieldLineEdit : public QLineEdit {
public:
    using QLineEdit::QLineEdit;

protected:
    void keyPressEvent(QKeyEvent* event) override
    {
        // QLineEdit lets Enter pass on to the dialog, which would press its default button, Send.
        // Accepting the event here ends it at the field.
        if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
            focusNextChild();
            event->accept();
            return;
        }
        QLineEdit::keyPressEvent(event);
    }
};

// One document to attach: a bordered card holding the check box, the file name over its kind and
// size (two lines each at most) and the icon of its file type; a click anywhere toggles it.
class AttachmentTile : public QFrame {
public:
    AttachmentTile(const EmailAttachmentOption& option, QCheckBox* box, QWidget* parent) : QFrame(parent), m_box(box)
    {
        setObjectName(u"documentEmailAttachmentTile"_qs);
        setCursor(Qt::PointingHandCursor);
        const AppTheme& theme = themeOf(parent);
        // The selector limits the border to the tile itself: a rule without one would also apply
        // to the widgets inside it.
        setStyleSheet(u"#documentEmailAttachmentTile { border: 1px solid %1; border-radius: 8px; }"_qs.arg(cssColor(theme.scheme.outlineVariant)));
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(8, 4, 8, 4);
        row->setSpacing(8);
        box->setParent(this);
        row->addWidget(box, 0, Qt::AlignVCenter);
        auto* texts = new QVBoxLayout;
        texts->setSpacing(0);
        const auto twoLines = [&](const QString& text, const QString& name, bool muted) {
            QLabel* label = emailPlainLabel(text, name, this);
            label->setMaximumHeight(label->fontMetrics().lineSpacing() * 2);
            if (muted)
                label->setStyleSheet(u"color: %1;"_qs.arg(cssColor(theme.scheme.onSurfaceVariant)));
            texts->addWidget(label);
        };
        twoLines(option.fileName, u"documentEmailAttachmentName"_qs, false);
        twoLines(attachmentSubtitle(option.label, option.sizeBytes), u"documentEmailAttachmentKind"_qs, true);
        row->addLayout(texts, 1);
        QLabel* icon = emailPlainLabel(QString(), u"documentEmailAttachmentIcon"_qs, this, false);
        icon->setPixmap(materialIconOf(attachmentIconFor(option.fileName), theme.scheme.onSurfaceVariant, 22).pixmap(22));
        row->addWidget(icon, 0, Qt::AlignVCenter);
    }

protected:
    void mouseReleaseEvent(QMouseEvent* event) override
    {
        QFrame::mouseReleaseEvent(event);
        // The release must fall inside the tile, so pressing and dragging off changes nothing. A
        // click on the box is handled by the box and does not come here, so it toggles once. The
        // selection itself changes in the toggled() handler set up by buildAttachmentsPane().
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
            m_box->toggle();
    }

private:
    QCheckBox* m_box;
};

} // namespace

DocumentEmailDialog::DocumentEmailDialog(DocumentEmailRequest request, Language language, QWidget* parent)
    : QDialog(parent), m_request(std::move(request)), m_language(language)
{
    setObjectName(u"documentEmailDialog"_qs);
    setModal(true);
    setWindowTitle(TextPair{"Review email", "Преглед на имейла"}.pick(language));
    for (const EmailAttachmentOption& option : m_request.primary)
        m_primaryIds.insert(option.id);
    // Every primary document starts ticked, a supporting one only when the request names it. Going
    // over the options drops a named id that is not on offer, which would otherwise be counted in
    // the selection without having a row.
    for (const EmailAttachmentOption& option : m_request.supporting)
        if (m_request.initialSupportingIds.contains(option.id))
            m_supportingIds.insert(option.id);
    m_optimise = m_request.offerScanOptimisation;

    auto* layout = new QVBoxLayout(this);
    auto* header = new QHBoxLayout;
    auto* titles = new QVBoxLayout;
    QLabel* title = emailPlainLabel(windowTitle(), u"documentEmailTitle"_qs, this);
    QFont bold = title->font();
    bold.setWeight(QFont::DemiBold);
    bold = scaledBy(bold, 1.2);
    title->setFont(bold);
    titles->addWidget(title);
    titles->addWidget(emailPlainLabel(TextPair{"Edit the message and choose the documents to include before sending.",
                                     "Редактирайте съобщението и изберете документите за прикачване преди изпращане."}
                                     .pick(language),
        u"documentEmailSubtitle"_qs, this));
    header->addLayout(titles, 1);
    auto* close = new QToolButton(this);
    close->setObjectName(u"documentEmailCloseButton"_qs);
    close->setText(u"✕"_qs);
    close->setToolTip(TextPair{"Cancel", "Отказ"}.pick(language));
    connect(close, &QToolButton::clicked, this, &QDialog::reject);
    header->addWidget(close, 0, Qt::AlignTop);
    layout->addLayout(header);

    auto* body = new QBoxLayout(QBoxLayout::LeftToRight);
    m_body = body;
    body->setSpacing(20);
    auto* message = new QVBoxLayout;
    buildMessagePane(message);
    body->addLayout(message, 6);
    auto* attachmentsBox = new QWidget(this);
    auto* attachments = new QVBoxLayout(attachmentsBox);
    attachments->setContentsMargins(0, 0, 0, 0);
    // The layout must already belong to attachmentsBox: the method takes the parent for its
    // widgets from pane->parentWidget().
    buildAttachmentsPane(attachments);
    auto* scroll = new QScrollArea(this);
    scroll->setObjectName(u"documentEmailAttachmentsPane"_qs);
    scroll->setWidget(attachmentsBox);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    body->addWidget(scroll, 4);
    layout->addLayout(body, 1);

    auto* footer = new QHBoxLayout;
    footer->addStretch();
    auto* cancel = new QPushButton(TextPair{"Cancel", "Отказ"}.pick(language), this);
    cancel->setObjectName(u"documentEmailCancelButton"_qs);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    footer->addWidget(cancel);
    m_sendButton = new QPushButton(this);
    m_sendButton->setObjectName(u"documentEmailSendButton"_qs);
    m_sendButton->setDefault(true);
    connect(m_sendButton, &QPushButton::clicked, this, &DocumentEmailDialog::send);
    footer->addWidget(m_sendButton);
    layout->addLayout(footer);

    // At most the window it opens over: in a narrow window the message and the files stack.
    QSize size(960, 700);
    // Each side is bounded on its own: over a window of 640 by 900 the dialog becomes 640 by 700,
    // which is under the width of 700 at which resizeEvent() puts the panes side by side.
    if (parent)
        size = size.boundedTo(parent->window()->size());
    resize(size);
    // Must come last: it writes to widgets of both panes and to the Send button, which has no text
    // until then.
    refresh();
}

void DocumentEmailDialog::buildMessagePane(QVBoxLayout* pane)
{
    // `error` is a reference to a member, so each call returns the edit and also fills m_toError
    // or m_subjectError, which send() writes to.
    const auto field = [&](const TextPair& label, const QString& name, const QString& value, QLabel*& error) {
        pane->addWidget(emailPlainLabel(label.pick(m_language), name + u"-label"_qs, this));
        auto* edit = new NextFieldLineEdit(value, this);
        edit->setObjectName(name);
        pane->addWidget(edit);
        error = emailErrorLabel(name + u"-error"_qs, this);
        pane->addWidget(error);
        return edit;
    };
    m_to = field({"To", "До"}, u"financial-email-recipient"_qs, m_request.recipient, m_toError);
    m_to->setInputMethodHints(Qt::ImhEmailCharactersOnly);
    m_subject = field({"Subject", "Тема"}, u"financial-email-subject"_qs, m_request.subject, m_subjectError);

    auto* modeRow = new QHBoxLayout;
    modeRow->addWidget(emailPlainLabel(TextPair{"Message", "Съобщение"}.pick(m_language), u"documentEmailMessageLabel"_qs, this));
    modeRow->addStretch();
    auto* group = new QButtonGroup(this);
    const auto segment = [&](const TextPair& text, const QString& name) {
        auto* button = new QToolButton(this);
        button->setObjectName(name);
        button->setText(text.pick(m_language));
        button->setCheckable(true);
        group->addButton(button);
        modeRow->addWidget(button);
        return button;
    };
    m_previewButton = segment({"Preview", "Преглед"}, u"documentEmailPreviewMode"_qs);
    m_editButton = segment({"Edit", "Редактирай"}, u"documentEmailEditMode"_qs);
    m_previewButton->setChecked(true);
    // clicked() is not emitted by setChecked(), so setEditing() can check the button without being
    // called again.
    connect(m_previewButton, &QToolButton::clicked, this, [this] { setEditing(false); });
    connect(m_editButton, &QToolButton::clicked, this, [this] { setEditing(true); });
    pane->addLayout(modeRow);

    m_messageStack = new QStackedWidget(this);
    m_preview = new QTextBrowser(m_messageStack);
    m_preview->setObjectName(u"financial-email-body-preview"_qs);
    // The preview shows the mail only: no link is followed and nothing is fetched.
    m_preview->setOpenLinks(false);
    m_preview->setOpenExternalLinks(false);
    m_messageStack->addWidget(m_preview);
    m_editor = new RichTextField(QString(), m_messageStack);
    m_editor->setObjectName(u"financial-email-body-editor"_qs);
    // The mail's own content with its formatting (through the editor's dialect, which keeps only
    // what it can edit), its details tables as paragraphs.
    m_editor->setStoredText(editableEmailContent(m_request.htmlBody).trimmed());
    // The starting point is read back from the editor rather than taken from the HTML, so what the
    // editor drops or converts on loading does not count as an edit. It is taken before changed()
    // is connected, since messageChanged() compares with it and calls refresh(), which needs
    // widgets not built yet.
    m_initialDelta = deltaOfDocument(*m_editor->editor()->document());
    connect(m_editor, &RichTextField::changed, this, [this] { messageChanged(); });
    m_messageStack->addWidget(m_editor);
    m_messageStack->setMinimumHeight(360);
    pane->addWidget(m_messageStack, 1);
    m_bodyError = emailErrorLabel(u"financial-email-body-error"_qs, this);
    pane->addWidget(m_bodyError);
}

void DocumentEmailDialog::buildAttachmentsPane(QVBoxLayout* pane)
{
    QWidget* parent = pane->parentWidget();
    auto* headingRow = new QHBoxLayout;
    QLabel* heading = emailPlainLabel(TextPair{"Attachments to send", "Файлове за изпращане"}.pick(m_language),
        u"documentEmailAttachmentsHeading"_qs, parent);
    QFont semi = heading->font();
    semi.setWeight(QFont::DemiBold);
    heading->setFont(semi);
    headingRow->addWidget(heading, 1);
    m_count = emailPlainLabel(QString(), u"documentEmailAttachmentCount"_qs, parent, false);
    headingRow->addWidget(m_count);
    pane->addLayout(headingRow);
    pane->addWidget(emailPlainLabel(TextPair{"Use the checkboxes to add or remove a whole category, or choose individual files below.",
                                   "Използвайте отметките, за да добавите или премахнете цяла категория, или изберете отделни файлове по-долу."}
                                   .pick(m_language),
        u"documentEmailAttachmentsHint"_qs, parent));
    m_estimate = emailPlainLabel(QString(), u"financial-email-size-estimate"_qs, parent);
    pane->addWidget(m_estimate);
    m_warning = emailPlainLabel(QString(), u"documentEmailSizeWarning"_qs, parent);
    pane->addWidget(m_warning);

    // m_optimiseBox is made only here, so code that uses it must test offerScanOptimisation first,
    // as the Fit to limit handler does.
    if (m_request.offerScanOptimisation) {
        m_optimiseBox = new QCheckBox(parent);
        m_optimiseBox->setObjectName(u"documentEmailOptimiseScans"_qs);
        // Set before the connection, or toggled() would run refresh() while the category boxes and
        // the Send button do not exist yet.
        m_optimiseBox->setChecked(m_optimise);
        connect(m_optimiseBox, &QCheckBox::toggled, this, [this](bool on) {
            m_optimise = on;
            refresh();
        });
        pane->addWidget(new WrappedCheck(m_optimiseBox,
            TextPair{"Optimize scanned PDFs if needed", "Оптимизирай сканираните PDF файлове при нужда"}.pick(m_language), parent));
        pane->addWidget(emailPlainLabel(
            TextPair{"Re-encodes outgoing copies of image-only PDFs at high quality. Minor visual changes are possible. Signed and searchable PDFs keep their originals. Review size changes before sending.",
                "Копията за изпращане на PDF файлове само с изображения се кодират с високо качество. Възможни са леки визуални промени. Подписаните и текстовите PDF файлове остават непроменени. Прегледайте размерите преди изпращане."}
                .pick(m_language),
            u"documentEmailOptimiseExplanation"_qs, parent));
    }

    QList<QString> primaryIds;
    for (const EmailAttachmentOption& option : m_request.primary)
        primaryIds << option.id;
    QList<QString> supportingIds;
    QList<QString> workOrderIds;
    // Work orders are tested first, so an id in both lists counts as a work order only. An id in
    // neither list belongs to no category box but still gets its own row below and is covered by
    // Select All.
    for (const EmailAttachmentOption& option : m_request.supporting) {
        if (m_request.workOrderDocumentIds.contains(option.id))
            workOrderIds << option.id;
        else if (m_request.additionalDocumentIds.contains(option.id))
            supportingIds << option.id;
    }
    // `set` points to the member that holds the selection. Additional documents and work orders
    // both use m_supportingIds, so a category may add or remove only its own ids and never clear
    // the whole set.
    const auto category = [&](const QString& text, const QString& name, QList<QString> ids, QSet<QString> DocumentEmailDialog::*set) {
        auto* box = new QCheckBox(text, parent);
        box->setObjectName(name);
        box->setTristate(true);
        box->setEnabled(!ids.isEmpty());
        // refresh() reads the ids back from here to work out the tick.
        box->setProperty("categoryIds", QVariant::fromValue(QStringList(ids)));
        connect(box, &QCheckBox::clicked, this, [this, ids, set] {
            QSet<QString>& selected = this->*set;
            // Decided from the selection and not from the box, which the click has already moved
            // to its next state, possibly the partial one. With one of three files ticked a click
            // ticks all three; with all three ticked it clears them. refresh() then puts the box
            // in the state that matches.
            const bool allOn = emailCategoryState(ids, selected) == Qt::Checked;
            for (const QString& id : ids)
                allOn ? (void)selected.remove(id) : (void)selected.insert(id);
            refresh();
        });
        pane->addWidget(box);
        return box;
    };
    m_primaryCategory = category(m_request.primaryCategoryLabel.value_or(TextPair{"Invoices", "Фактури"}).pick(m_language),
        u"financial-email-category-invoices"_qs, primaryIds, &DocumentEmailDialog::m_primaryIds);
    m_supportingCategory = category(TextPair{"Additional documents", "Допълнителни документи"}.pick(m_language),
        u"financial-email-category-supporting"_qs, supportingIds, &DocumentEmailDialog::m_supportingIds);
    m_workOrderCategory = category(TextPair{"Generated work orders", "Генерирани транспортни поръчки"}.pick(m_language),
        u"financial-email-category-work-orders"_qs, workOrderIds, &DocumentEmailDialog::m_supportingIds);

    // The buttons wrap where the column is narrower than the three (Bulgarian beside the message),
    // so the column is never wider than its pane, which does not scroll sideways.
    auto* actions = new FlowLayout(nullptr, 4);
    const auto textButton = [&](const TextPair& text, const QString& name) {
        auto* button = new QPushButton(text.pick(m_language), parent);
        button->setObjectName(name);
        button->setFlat(true);
        actions->addWidget(button);
        return button;
    };
    connect(textButton({"Select All", "Избиране на всички"}, u"documentEmailSelectAll"_qs), &QPushButton::clicked, this, [this] {
        for (const EmailAttachmentOption& option : m_request.primary)
            m_primaryIds.insert(option.id);
        m_supportingIds.clear();
        for (const EmailAttachmentOption& option : m_request.supporting)
            m_supportingIds.insert(option.id);
        refresh();
    });
    connect(textButton({"Deselect All", "Премахване на избора от всички"}, u"documentEmailDeselectAll"_qs),
        &QPushButton::clicked, this, [this] {
            m_primaryIds.clear();
            m_supportingIds.clear();
            refresh();
        });
    m_fitButton = textButton({"Fit to limit", "Намали до лимита"}, u"documentEmailFitToLimit"_qs);
    connect(m_fitButton, &QPushButton::clicked, this, [this] {
        // Measured as if optimisation were on. If it would run, ticking the box is enough: its
        // toggled() handler sets m_optimise and refreshes, and no file is dropped. Otherwise only
        // the supporting selection is replaced, while the primary documents stay as chosen. The
        // box is not ticked yet in the first case, as refresh() shows this button only while
        // optimisation will not run.
        const DocumentEmailSize withOptimisation =
            documentEmailSize(m_request, m_primaryIds, m_supportingIds, currentBodyHtml(), true);
        if (m_request.offerScanOptimisation && withOptimisation.optimisationWillRun) {
            m_optimiseBox->setChecked(true);
            return;
        }
        m_supportingIds = fitSupportingSelectionToLimit(m_request, m_primaryIds, m_supportingIds, currentBodyHtml());
        refresh();
    });
    pane->addLayout(actions);

    const auto row = [&](const EmailAttachmentOption& option, bool primary) {
        auto* box = new QCheckBox(parent);
        box->setObjectName((primary ? u"documentEmailPrimaryFile:"_qs : u"documentEmailSupportingFile:"_qs) + option.id);
        box->setAccessibleName(option.fileName);
        auto* tile = new AttachmentTile(option, box, parent);
        connect(box, &QCheckBox::toggled, this, [this, id = option.id, primary](bool on) {
            // refresh() sets these boxes too, which also emits toggled(). Without this test each
            // such change would start another refresh() inside the running one.
            if (m_refreshing)
                return;
            QSet<QString>& selected = primary ? m_primaryIds : m_supportingIds;
            on ? (void)selected.insert(id) : (void)selected.remove(id);
            refresh();
        });
        pane->addWidget(tile);
        (primary ? m_primaryRows : m_supportingRows).insert(option.id, box);
    };
    for (const EmailAttachmentOption& option : m_request.primary)
        row(option, true);
    for (const EmailAttachmentOption& option : m_request.supporting)
        row(option, false);
    if (m_request.supporting.isEmpty())
        pane->addWidget(emailPlainLabel(TextPair{"No additional documents are available for this email.",
                                       "Няма допълнителни документи за този имейл."}
                                       .pick(m_language),
            u"documentEmailNoSupportingFiles"_qs, parent));
    pane->addStretch();
}

void DocumentEmailDialog::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    const bool wide = width() >= 700;
    m_body->setDirection(wide ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);
    m_body->setSpacing(wide ? 20 : 16);
    // Stacked, the message gives up height, so the files and Send stay in a window 800 high.
    m_messageStack->setMinimumHeight(wide ? 360 : 200);
}

QString DocumentEmailDialog::currentBodyHtml() const
{
    // An unedited message goes out as the request's own HTML, since a pass through the editor
    // keeps only what the editor can hold. After an edit the editor's content is merged into that
    // same HTML.
    if (!m_edited)
        return m_request.htmlBody;
    return mergeMessageIntoMailTemplate(m_request.htmlBody, deltaToEmailHtml(deltaOfDocument(*m_editor->editor()->document())));
}

void DocumentEmailDialog::setEditing(bool editing)
{
    if (!editing)
        m_editor->editor()->clearFocus();
    m_messageStack->setCurrentWidget(editing ? static_cast<QWidget*>(m_editor) : m_preview);
    (editing ? m_editButton : m_previewButton)->setChecked(true);
    // After the switch, because refresh() fills the preview only while it is the current widget;
    // called earlier it would leave the text from before the edit.
    refresh();
}

void DocumentEmailDialog::messageChanged()
{
    const DeltaDocument now = deltaOfDocument(*m_editor->editor()->document());
    // Compared with the start each time, not just set on the first change: undoing every edit
    // makes it false again, and currentBodyHtml() returns the original HTML.
    m_edited = now != m_initialDelta;
    // Typing only takes an error away. A message emptied while editing shows none until send()
    // checks it.
    if (m_messageError && !m_editor->editor()->toPlainText().trimmed().isEmpty()) {
        m_messageError = false;
        setEmailError(m_bodyError, QString());
    }
    refresh();
}

void DocumentEmailDialog::refresh()
{
    // The id sets are the truth and the boxes follow them. The flag must be cleared on every way
    // out: if it stayed set, later ticks on the file rows would be ignored.
    m_refreshing = true;
    const QString body = currentBodyHtml();
    // The sanitised HTML is for display only; the size below and the mail sent use the body as
    // currentBodyHtml() gives it.
    if (m_messageStack->currentWidget() == m_preview)
        m_preview->setHtml(sanitizeMailHtmlForPreview(body));
    const DocumentEmailSize size = documentEmailSize(m_request, m_primaryIds, m_supportingIds, body, m_optimise);
    // With the one primary document ticked and two of four supporting ones, this reads 3 / 5.
    m_count->setText(u"%1 / %2"_qs.arg(m_primaryIds.size() + m_supportingIds.size())
                         .arg(m_request.primary.size() + m_request.supporting.size()));
    m_estimate->setText(documentEmailSizeText(size, m_language));
    QFont estimateFont = m_estimate->font();
    estimateFont.setWeight(size.tooLarge ? QFont::DemiBold : QFont::Normal);
    m_estimate->setFont(estimateFont);
    m_estimate->setProperty("tooLarge", size.tooLarge);
    const QString warning = documentEmailSizeWarning(size, m_language);
    m_warning->setText(warning);
    m_warning->setVisible(!warning.isEmpty());
    for (QCheckBox* box : {m_primaryCategory, m_supportingCategory, m_workOrderCategory}) {
        const QStringList ids = box->property("categoryIds").toStringList();
        // Two of the three boxes share m_supportingIds; their own id lists keep their states
        // apart.
        box->setCheckState(emailCategoryState(ids, box == m_primaryCategory ? m_primaryIds : m_supportingIds));
    }
    for (auto it = m_primaryRows.begin(); it != m_primaryRows.end(); ++it)
        it.value()->setChecked(m_primaryIds.contains(it.key()));
    for (auto it = m_supportingRows.begin(); it != m_supportingRows.end(); ++it)
        it.value()->setChecked(m_supportingIds.contains(it.key()));
    // Being too large does not block by itself. While optimisation will run, the button stays
    // enabled and offers the review of the optimised files; only without it is sending disabled
    // and Fit to limit shown.
    const bool blocked = size.tooLarge && !size.optimisationWillRun;
    m_fitButton->setVisible(blocked);
    m_sendButton->setText(size.tooLarge && size.optimisationWillRun
            ? TextPair{"Review optimized files", "Прегледай оптимизираните файлове"}.pick(m_language)
            : TextPair{"Send Email", "Изпрати имейл"}.pick(m_language));
    m_sendButton->setEnabled(!blocked);
    m_refreshing = false;
}

void DocumentEmailDialog::send()
{
    // Measured again from the current state, so the limit holds here without relying on the button
    // having been disabled.
    const DocumentEmailSize size =
        documentEmailSize(m_request, m_primaryIds, m_supportingIds, currentBodyHtml(), m_optimise);
    if (size.tooLarge && !size.optimisationWillRun)
        return;
    QString toError;
    // The recipient, subject and message are all checked before returning, so one attempt shows
    // every error. Emptiness comes first, so a blank recipient reads as required and not as an
    // invalid address.
    if (m_to->text().trimmed().isEmpty())
        toError = kRequired.pick(m_language);
    else if (!isReviewEmailAddress(m_to->text()))
        toError = TextPair{"Please enter a valid email address", "Моля въведете валиден имейл адрес"}.pick(m_language);
    setEmailError(m_toError, toError);
    const QString subjectError = m_subject->text().trimmed().isEmpty() ? kRequired.pick(m_language) : QString();
    setEmailError(m_subjectError, subjectError);
    // Judged by the plain text, so spaces and blank lines alone count as empty. The flag lets
    // messageChanged() clear the error once there is text.
    m_messageError = m_editor->editor()->toPlainText().trimmed().isEmpty();
    setEmailError(m_bodyError, m_messageError ? kRequired.pick(m_language) : QString());
    if (!toError.isEmpty() || !subjectError.isEmpty() || m_messageError)
        return;
    // Stored before accept(), as the awaiting code reads it once the dialog has ended. The values
    // go in by position, with the supporting ids before the primary ones; both sets have the same
    // type here, so swapping them could compile unnoticed.
    m_result = DocumentEmailResult{m_to->text().trimmed(), m_subject->text().trimmed(), currentBodyHtml(), m_supportingIds,
        m_optimise, m_primaryIds};
    accept();
}

QCoro::Task<std::optional<DocumentEmailResult>> showDocumentEmailDialog(QWidget* context, DocumentEmailRequest request)
{
    QPointer<DocumentEmailDialog> dialog =
        new DocumentEmailDialog(std::move(request), AppStrings::of(context).language(), context);
    auto waiting = openAndAwait(dialog);
    co_await std::move(waiting);
    // This result() is the optional filled by send(), not QDialog's integer code. Cancel, the
    // close button and Escape leave it empty, and a dialog destroyed together with its context
    // also gives none.
    const std::optional<DocumentEmailResult> result = dialog ? dialog->result() : std::nullopt;
    if (dialog)
        dialog->deleteLater();
    co_return result;
}

namespace {

// Closed by the flow only: Escape and the window's close do nothing.
class EmailProgressDialog : public QDialog {
public:
    using QDialog::QDialog;

protected:
    // QDialog sends both Escape and its close event through reject(), so this one override covers
    // them. The dialog goes away by deletion instead, in the function that
    // showEmailProgressDialog() returns.
    void reject() override {}
};

} // namespace

std::function<void()> showEmailProgressDialog(QWidget* context, const QString& message, std::function<void()> onCancel)
{
    // The caller still gets a function it can call, one that does nothing.
    if (!context)
        return [] {};
    QPointer<QDialog> dialog = new EmailProgressDialog(context);
    dialog->setObjectName(u"emailProgressDialog"_qs);
    dialog->setModal(true);
    auto* layout = new QVBoxLayout(dialog);
    layout->setSpacing(16);
    layout->addWidget(busyBar(u"emailProgressSpinner"_qs, dialog), 0, Qt::AlignHCenter);
    QLabel* text = emailPlainLabel(message, u"emailProgressMessage"_qs, dialog);
    text->setAlignment(Qt::AlignHCenter);
    text->setMinimumWidth(280);
    layout->addWidget(text);
    if (onCancel) {
        auto* cancel = new QPushButton(TextPair{"Cancel", "Отказ"}.pick(AppStrings::of(context).language()), dialog);
        cancel->setObjectName(u"emailProgressCancel"_qs);
        // Cancel only reports the wish: the dialog stays open until the flow calls the returned
        // function, and the disabled button keeps onCancel from running twice.
        QObject::connect(cancel, &QPushButton::clicked, dialog, [cancel, onCancel] {
            cancel->setEnabled(false);
            onCancel();
        });
        layout->addWidget(cancel, 0, Qt::AlignRight);
    }
    // open() returns at once, so the work goes on while the dialog is shown.
    dialog->open();
    // The guarded pointer lets this be called more than once, or after the context has taken the
    // dialog with it.
    return [dialog] {
        if (dialog)
            dialog->deleteLater();
    };
}

QCoro::Task<bool> showOptimisedAttachmentsReview(QWidget* context, AttachmentPreparation preparation)
{
    const Language language = AppStrings::of(context).language();
    QPointer<QDialog> dialog = new QDialog(context);
    dialog->setObjectName(u"optimisedAttachmentsReview"_qs);
    dialog->setWindowTitle(TextPair{"Review optimized email files", "Преглед на оптимизираните файлове"}.pick(language));
    auto* layout = new QVBoxLayout(dialog);
    QLabel* title = emailPlainLabel(dialog->windowTitle(), u"optimisedAttachmentsTitle"_qs, dialog);
    QFont bold = title->font();
    bold.setBold(true);
    title->setFont(bold);
    layout->addWidget(title);
    QLabel* text = emailPlainLabel(optimisedAttachmentsReviewText(preparation, language), u"optimisedAttachmentsText"_qs, dialog);
    text->setMinimumWidth(440);
    layout->addWidget(text);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    auto* cancel = new QPushButton(TextPair{"Cancel", "Отказ"}.pick(language), dialog);
    cancel->setObjectName(u"optimisedAttachmentsCancel"_qs);
    QObject::connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
    auto* send = new QPushButton(TextPair{"Send Email", "Изпрати имейл"}.pick(language), dialog);
    send->setObjectName(u"optimisedAttachmentsSend"_qs);
    send->setDefault(true);
    QObject::connect(send, &QPushButton::clicked, dialog, &QDialog::accept);
    buttons->addWidget(cancel);
    buttons->addWidget(send);
    layout->addLayout(buttons);
    auto waiting = openAndAwait(dialog);
    const int code = co_await std::move(waiting);
    if (dialog)
        dialog->deleteLater();
    // Only Send Email ends the dialog as accepted; Cancel and Escape go through reject() and give
    // false.
    co_return code == QDialog::Accepted;
}

DocumentEmailSurface documentEmailSurface(QPointer<QWidget> screen, FinanceRowActionSurface base, ProviderContainer& account)
{
    DocumentEmailSurface surface;
    surface.screen = std::move(base);
    // One Cancel for the whole flow: any of its waiting dialogs sets it.
    auto cancelled = std::make_shared<bool>(false);
    // Replaces whatever showBusy the base brought. The flag is shared by all progress dialogs of
    // this surface and nothing here sets it back to false, so after a Cancel the surface stays
    // cancelled and a new flow needs a new one.
    surface.screen.showBusy = [screen, cancelled](QString text) -> std::function<void()> {
        return showEmailProgressDialog(screen, text, [cancelled] { *cancelled = true; });
    };
    surface.cancelled = [cancelled] { return *cancelled; };
    surface.showEmailDialog = [screen](DocumentEmailRequest request) -> QCoro::Task<std::optional<DocumentEmailResult>> {
        if (!screen)
            co_return std::nullopt;
        auto showing = showDocumentEmailDialog(screen, std::move(request));
        // Only locals are used after this wait. A coroutine lambda does not copy its captures into
        // its own frame, so `screen` would dangle if the callback were destroyed meanwhile.
        std::optional<DocumentEmailResult> result = co_await std::move(showing);
        co_return result;
    };
    surface.reviewOptimised = [screen](AttachmentPreparation preparation) -> QCoro::Task<bool> {
        if (!screen)
            co_return false;
        auto asking = showOptimisedAttachmentsReview(screen, std::move(preparation));
        const bool accepted = co_await std::move(asking);
        co_return accepted;
    };
    // mounted and language are read from surface.screen, as `base` has been moved from. `account`
    // is captured by reference and must outlive the surface and this check. The generation is read
    // at each call, so a change of session during the flow can be noticed.
    surface.companyDetails = std::make_shared<ScreenCompanyDetailsCheck>(screen, surface.screen.mounted,
        [&account] { return quint64(account.read(companyDocumentStorageProvider).session().generation()); },
        surface.screen.language);
    return surface;
}

DocumentEmailSurface documentEmailSurface(QPointer<QWidget> screen, ProviderContainer& account)
{
    FinanceRowActionSurface base;
    base.language = screen ? AppStrings::of(screen.data()).language() : Language::english;
    // A screen that still exists but is hidden, itself or through a parent, counts as not mounted.
    base.mounted = [screen] { return !screen.isNull() && screen->isVisible(); };
    base.showMessage = [screen](QString text, FinanceRowActionSurface::Tone tone) {
        if (tone == FinanceRowActionSurface::Tone::error)
            showErrorSnackMessage(screen, text);
        else if (tone == FinanceRowActionSurface::Tone::floating)
            showFloatingSnackMessage(screen, text);
        else
            showSnackMessage(screen, text);
    };
    return documentEmailSurface(screen, std::move(base), account);
}

} // namespace quorvane
