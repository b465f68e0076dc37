/*
 * Presents the PDF belonging to a note in two ways: as an attachment tile on the editor page, and
 * as a dialog that displays PDF bytes handed to it. The section works from a file address and
 * passes a request to open it back to the caller, while the dialog gives its bytes straight to a
 * page view. Neither of them fetches or stores a document here.
 */
#include "finance/ui/notes/NotePdfAttachmentSection.h"

#include "core/format/DecimalInputFormatter.h"
#include "core/format/NumberFormat.h"
#include "core/shell/AppStrings.h"
#include "core/shell/CommonTexts.h"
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

#include <QProgressBar>
#include <QToolButton>

namespace quorvane {

using namespace Qt::Literals::StringLiterals;

// Whether there is a tile is settled at construction, so a note that gains a PDF later needs a new
// section.
NotePdfAttachmentSection::NotePdfAttachmentSection(const std::optional<QString>& fileUrl, const QString& number,
    const QString& title, std::function<void(const QString&)> open, QWidget* parent)
    : QWidget(parent)
{
    setObjectName(u"notePdfAttachmentSection"_s);
    Q_UNUSED(number);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    if (!fileUrl || fileUrl->isEmpty()) {
        // Takes no space at all.
        setFixedHeight(0);
        // An explicit hide() also keeps the section hidden when its parent is shown.
        hide();
        return;
    }
    const AppStrings& strings = AppStrings::of(parent ? static_cast<QObject*>(parent) : this);
    auto* divider = new QFrame(this);
    divider->setFrameShape(QFrame::HLine);
    column->addWidget(divider);
    column->addWidget(editorPlainLabel(strings(commonTexts::attachments), this, u"noteAttachmentsHeading"_s, 600, 12));
    column->addWidget(new StoredPdfTile(*fileUrl, title, [open = std::move(open)](QString url) {
        if (open)
            open(url);
    }, this));
}

SavedPdfPreviewDialog::SavedPdfPreviewDialog(const QByteArray& pdf, QWidget* parent) : QDialog(parent)
{
    setObjectName(u"savedPdfPreviewDialog"_s);
    const AppStrings& strings = AppStrings::of(parent ? static_cast<QObject*>(parent) : this);
    setWindowTitle(strings(secSt::previewTitle));
    // The top-level window is measured rather than the parent itself, which may be only a small
    // part of it.
    const QWidget* window = parent ? parent->window() : nullptr;
    const QSize area = window ? window->size() : QSize(900, 800);
    // At most 800 wide and 85% of the window's height: a 1200 by 1000 window gives 800 by 850, and
    // the fallback without a parent gives 800 by 680.
    resize(std::min(800, area.width()), int(area.height() * 0.85));
    auto* column = new QVBoxLayout(this);
    auto* header = new QHBoxLayout;
    header->addWidget(editorPlainLabel(strings(secSt::previewTitle), this, u"savedPdfPreviewTitle"_s, 600, 13), 1);
    QToolButton* closeButton = noteIconButton(materialIcon::close, strings(commonTexts::close), u"savedPdfPreviewClose"_s, this);
    connect(closeButton, &QToolButton::clicked, this, &QDialog::reject);
    header->addWidget(closeButton);
    column->addLayout(header);
    m_view = new PdfPageView(this, PdfViewBackdrop::theme);
    m_view->setObjectName(u"savedPdfPreviewView"_s);
    m_view->showPdf(pdf);
    column->addWidget(m_view, 1);
}

int SavedPdfPreviewDialog::pageCount() const
{
    return m_view->pageCount();
}

} // namespace quorvane
