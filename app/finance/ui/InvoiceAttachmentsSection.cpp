/*
 * Builds the attachments part of the invoice editor: a heading with the count, notes about loading
 * and failures, a tile for each entry and the attach button. buildInvoiceAttachmentsSection
 * decides what appears and hands the callbacks on; a tile then opens its entry on a mouse release,
 * or asks and removes through its delete button. The widgets keep no link to the lists they came
 * from: each tile holds its own copy of its entry, so a changed list needs a newly built section.
 */
#include "finance/ui/InvoiceAttachmentsSection.h"

#include "core/runtime/BackgroundTask.h"
#include "core/shell/AppPalette.h"
#include "core/shell/AppStrings.h"
#include "core/shell/CommonTexts.h"
#include "core/ui/MaterialIcons.h"
#include "core/ui/ProgressIndicators.h"
#include "core/ui/ThemeAccess.h"
#include "finance/editor/InvoiceEditorRules.h"
#include "finance/ui/FinanceTextLabels.h"

#include <QBoxLayout>
#include <QMouseEvent>
#include <QProgressBar>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>

namespace quorvane {

using namespace Qt::Literals::StringLiterals;

namespace {

namespace attachmentTexts {
// The bracket stays open here; the builder appends the number and the closing one, so three
// entries read "Attachments (3)".
constexpr TextPair heading{"Attachments (", "Прикачени файлове ("};
constexpr TextPair loadingTitle{"Loading work-order attachments...", "Зареждане на прикачените файлове към заявката..."};
constexpr TextPair loadingText{"Linked work-order documents will appear here.", "Свързаните документи към заявката ще се покажат тук."};
constexpr TextPair failedTitle{"Some work-order attachments could not be loaded",
    "Някои прикачени файлове към заявките не можаха да се заредят"};
// Both languages need %1 for the work order and %2 for the reason, since
// workOrderAttachmentsFailure fills them by number.
constexpr TextPair failed{"Could not load attachments for work order %1: %2", "Прикачените файлове за заявка %1 не можаха да се заредят: %2"};
} // namespace attachmentTexts


struct FileLook {
    char16_t glyph;
    QColor color;
};

// Picks glyph and colour from the kind first and the file type second; a type matching none of the
// cases gets the grey generic file.
FileLook fileLook(const InvoiceAttachmentEntry& entry)
{
    // Invoice and work-order entries look like PDFs whatever their fileType says, so that field
    // plays no part in their look.
    if (entry.kind == AttachmentType::invoice || entry.kind == AttachmentType::workOrder)
        return {materialIcon::pictureAsPdf, QColor(0xE5, 0x39, 0x35)};
    const QString type = entry.fileType.toLower();
    if (type == u"pdf"_s)
        return {materialIcon::pictureAsPdf, QColor(0xE5, 0x39, 0x35)};
    // fileTypeIcon is given a made-up file name around the bare type, "x.png" for "png"; bmp is
    // accepted before that call is made.
    if (type == u"bmp"_s || fileTypeIcon(u"x."_s + type) == AttachmentFileKind::image)
        return {materialIcon::image, QColor(0x21, 0x96, 0xF3)};
    if (type == u"doc"_s || type == u"docx"_s)
        return {materialIcon::description, QColor(0x15, 0x65, 0xC0)};
    if (type == u"txt"_s)
        return {materialIcon::textFields, QColor(0x75, 0x75, 0x75)};
    return {materialIcon::insertDriveFile, QColor(0x75, 0x75, 0x75)};
}

QColor badgeColor(AttachmentType kind, bool dark)
{
    switch (kind) {
    case AttachmentType::invoice:
        return QColor(0x4C, 0xAF, 0x50);
    case AttachmentType::workOrder:
    case AttachmentType::workOrderCustom:
        return QColor(0x21, 0x96, 0xF3);
    // Custom files leave the switch for the purple below; there is no default label, so a compiler
    // can warn about a new kind left out.
    case AttachmentType::custom:
        break;
    }
    // The dark theme's lighter purple: the deep one read at contrast 3 on its ground.
    return dark ? QColor(0xCE, 0x93, 0xD8) : QColor(0x9C, 0x27, 0xB0);
}

} // namespace

InvoiceAttachmentTile::InvoiceAttachmentTile(InvoiceAttachmentEntry entry,
    std::function<void(const InvoiceAttachmentEntry&)> open, std::function<void(const QString&)> remove,
    std::function<QCoro::Task<bool>(QWidget*, QString)> confirmDelete, QWidget* parent)
    : QFrame(parent), m_entry(std::move(entry)), m_open(std::move(open))
{
    setObjectName(u"invoiceAttachmentTile"_s);
    setFrameShape(QFrame::StyledPanel);
    setCursor(Qt::PointingHandCursor);
    const AppStrings& strings = AppStrings::of(parent ? parent : this);
    const AppTheme& theme = themeOf(parent ? parent : this);
    auto* row = new QHBoxLayout(this);
    const FileLook look = fileLook(m_entry);
    auto* icon = new MaterialIconLabel(look.glyph, 28, this);
    icon->setColor(look.color);
    row->addWidget(icon);
    auto* texts = new QVBoxLayout;
    QLabel* title = financeLabel(m_entry.title, this, "attachmentTitle");
    // Caps the title at two lines plus 2 pixels: with a line spacing of 16 the limit is 34.
    title->setMaximumHeight(title->fontMetrics().lineSpacing() * 2 + 2);
    texts->addWidget(title);
    // The kind and the size, the size left out when there is none.
    const QString size = formatFileSize(m_entry.fileSize);
    QLabel* subtitle = financeLabel(size.isEmpty() ? m_entry.subtitle : m_entry.subtitle + u" · "_s + size, this,
        "attachmentSubtitle");
    QPalette grey = subtitle->palette();
    grey.setColor(QPalette::WindowText, theme.scheme.onSurfaceVariant);
    subtitle->setPalette(grey);
    texts->addWidget(subtitle);
    row->addLayout(texts, 1);
    QLabel* badge = financeLabel(attachmentBadge(m_entry.kind), this, "attachmentBadge", false);
    QPalette tinted = badge->palette();
    tinted.setColor(QPalette::WindowText, badgeColor(m_entry.kind, theme.isDark()));
    badge->setPalette(tinted);
    QFont bold = badge->font();
    bold.setWeight(QFont::Bold);
    badge->setFont(bold);
    row->addWidget(badge);
    // Deleting needs both a callback and an id to give it; a tile lacking either shows the open
    // mark in the same place.
    if (remove && m_entry.attachmentId) {
        auto* button = new QToolButton(this);
        button->setObjectName(u"attachmentDelete"_s);
        button->setText(QString(QChar(materialIcon::deleteBin)));
        button->setFont(materialIconFont(20));
        button->setToolTip(strings(commonTexts::deleteAttachment));
        // The application style sheet sets button colours, so the red goes through one too.
        button->setStyleSheet(u"QToolButton { color: %1; }"_s.arg(theme.scheme.error.name()));
        connect(button, &QToolButton::clicked, this,
            [this, remove = std::move(remove), confirmDelete = std::move(confirmDelete)] {
                // The callbacks are copied, not moved, into the task, because the button can be
                // clicked again after a declined question.
                startOwnedTask(this, u"attachmentDelete"_s, [this, remove, confirmDelete]() -> QCoro::Task<void> {
                    const QPointer<InvoiceAttachmentTile> alive(this);
                    // Without a confirmDelete callback this stays true and the file is removed
                    // unasked.
                    bool confirmed = true;
                    if (confirmDelete) {
                        QCoro::Task<bool> asking = confirmDelete(this, m_entry.title);
                        confirmed = co_await asking;
                    }
                    // The tile may be destroyed while the question is open, so alive is tested
                    // before m_entry is read.
                    if (alive && confirmed)
                        remove(*m_entry.attachmentId);
                });
            });
        row->addWidget(button);
    } else {
        auto* mark = new MaterialIconLabel(materialIcon::openInNew, 20, this);
        mark->setObjectName(u"attachmentOpenMark"_s);
        row->addWidget(mark);
    }
}

void InvoiceAttachmentTile::mousePressEvent(QMouseEvent* event)
{
    // The base class would ignore the press and let it travel on to the parent widget.
    event->accept();
}

void InvoiceAttachmentTile::mouseReleaseEvent(QMouseEvent* event)
{
    // A press dragged off the tile and released outside opens nothing.
    if (rect().contains(event->position().toPoint()) && m_open)
        m_open(m_entry);
}

QString workOrderAttachmentsFailure(const QString& workOrderNumber, const QString& error, Language language)
{
    // The two-argument arg() replaces both places in one pass, so a %1 or %2 inside the number or
    // the reason stays as it is.
    return attachmentTexts::failed.pick(language).arg(workOrderNumber, error);
}

namespace {

// A note of the section: its mark, a bold title and the text under it, all plain text.
QWidget* attachmentNote(QWidget* mark, const QString& title, const QString& text, const char* name, QWidget* parent)
{
    auto* note = new QWidget(parent);
    note->setObjectName(QString::fromLatin1(name));
    auto* row = new QHBoxLayout(note);
    row->setContentsMargins(0, 0, 0, 8);
    // The caller's mark moves under the note, so it is deleted together with it whatever parent it
    // was created with.
    mark->setParent(note);
    row->addWidget(mark, 0, Qt::AlignTop);
    auto* texts = new QVBoxLayout;
    QLabel* heading = financeLabel(title, note, "invoiceAttachmentNoteTitle");
    QFont font = heading->font();
    font.setWeight(QFont::DemiBold);
    heading->setFont(font);
    texts->addWidget(heading);
    QLabel* body = financeLabel(text, note, "invoiceAttachmentNoteText");
    body->setWordWrap(true);
    texts->addWidget(body);
    row->addLayout(texts, 1);
    return note;
}

} // namespace

QWidget* buildInvoiceAttachmentsSection(const QList<InvoiceAttachmentEntry>& entries, InvoiceAttachmentsActions actions,
    QWidget* parent, const InvoiceAttachmentNotes& notes)
{
    const AppStrings& strings = AppStrings::of(parent);
    const AppTheme& theme = themeOf(parent);
    auto* section = new QWidget(parent);
    section->setObjectName(u"invoiceAttachmentsSection"_s);
    auto* column = new QVBoxLayout(section);
    column->setContentsMargins(0, 0, 0, 0);
    // Loading or a failure alone brings up the heading, which then reads "Attachments (0)" because
    // it counts entries only.
    const bool anything = !entries.isEmpty() || notes.loading || !notes.failures.isEmpty();
    if (anything) {
        auto* headingRow = new QHBoxLayout;
        headingRow->addWidget(new MaterialIconLabel(materialIcon::attachFile, 20, section));
        QLabel* heading = financeLabel(strings(attachmentTexts::heading) + QString::number(entries.size()) + u")"_s,
            section, "invoiceAttachmentsHeading");
        QFont font = heading->font();
        font.setWeight(QFont::DemiBold);
        heading->setFont(font);
        headingRow->addWidget(heading, 1);
        column->addLayout(headingRow);
        if (notes.loading) {
            QProgressBar* spinner = busyBar(u"invoiceAttachmentsLoadingBar"_s, section);
            column->addWidget(attachmentNote(spinner, strings(attachmentTexts::loadingTitle),
                strings(attachmentTexts::loadingText), "invoiceAttachmentsLoading", section));
        }
        for (const QString& failure : notes.failures) {
            auto* warning = new MaterialIconLabel(materialIcon::warning, 22, section);
            warning->setColor(theme.scheme.error);
            column->addWidget(attachmentNote(warning, strings(attachmentTexts::failedTitle), failure,
                "invoiceAttachmentsFailure", section));
        }
        for (const InvoiceAttachmentEntry& entry : entries) {
            // Only custom files can be removed; the other kinds, workOrderCustom included, get an
            // empty remove and so show the open mark.
            const bool removable = entry.kind == AttachmentType::custom;
            column->addWidget(new InvoiceAttachmentTile(entry, actions.open,
                removable ? actions.remove : std::function<void(const QString&)>(), actions.confirmDelete, section));
        }
    }
    if (actions.attachFiles) {
        auto* attach = new QPushButton(materialIconOf(materialIcon::attachFile, theme.scheme.primary, 18),
            strings(commonTexts::attachFiles), section);
        attach->setObjectName(u"invoiceAttachFilesButton"_s);
        // run is a copy because actions is gone once this function returns.
        QObject::connect(attach, &QPushButton::clicked, section, [run = actions.attachFiles] { run(); });
        column->addWidget(attach, 0, Qt::AlignLeft);
    }
    // The section is returned even when hidden, so the caller gets a widget in either case and
    // need not test for null.
    section->setVisible(anything || actions.attachFiles);
    return section;
}

} // namespace quorvane
