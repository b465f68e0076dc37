/*
 * Draws the documents card from the state of TripDocumentsPanel and passes clicks back to it. The
 * view keeps no copy of the files or the error: rebuild() reads them from the panel and replaces
 * the whole body. A change of the panel, the language or the theme queues that rebuild through a
 * zero timer, so it runs once control is back in the event loop. The import button opens a sheet
 * whose entries each start one of the panel's pick coroutines.
 */
#include "work_orders/ui/TripDocumentsPanelView.h"

#include "core/runtime/BackgroundTask.h"
#include "core/shell/AppStrings.h"
#include "core/shell/AppTheme.h"
#include "core/shell/CommonTexts.h"
#include "core/ui/MaterialIcons.h"
#include "core/ui/FileNameLabel.h"
#include "core/ui/FreshContent.h"
#include "core/ui/TextLabels.h"
#include "core/ui/ThemeAccess.h"
#include "work_orders/documents/TripDocumentsPanel.h"
#include "work_orders/views/WorkOrderSharedTexts.h"

#include <QDialog>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace quorvane {

namespace {

} // namespace

TripDocumentsPanelView::TripDocumentsPanelView(TripDocumentsPanel& panel, QWidget* parent)
    : QFrame(parent)
    , m_panel(panel)
{
    setObjectName(u"tripDocumentsPanel"_s);
    m_outer = new QVBoxLayout(this);
    m_outer->setContentsMargins(16, 16, 16, 16);
    // The change may stem from a click on a button inside the body, such as a tile's remove
    // button, which the rebuild replaces. Waiting for the event loop lets that click finish first.
    // The timer is bound to this view, so a rebuild still pending is dropped if the view is
    // destroyed.
    connect(&m_panel, &TripDocumentsPanel::changed, this, [this] { QTimer::singleShot(0, this, [this] { rebuild(); }); });
    rebuild();
}

void TripDocumentsPanelView::rebuild()
{
    // Everything is drawn anew inside one body, so nested rows go with it.
    m_importButton = nullptr;
    const FreshContent fresh(m_outer, m_body, this);
    m_layout = fresh.column();
    m_layout->setSpacing(12);
    // Read only after FreshContent has been given m_body. The widgets below take it as parent, so
    // they belong to this drawing and not to the card itself.
    QWidget* const self = m_body;
    const AppStrings& strings = AppStrings::of(self);
    const AppTheme& theme = themeOf(self);
    // Stored before the style sheet below is set: setting it sends a style change to this widget,
    // and changeEvent() would otherwise see an outdated colour and queue one rebuild after
    // another.
    m_drawnIn = theme.scheme.surface;
    using namespace tripDocumentTexts;
    // The selector names the card, because a bare border rule would also reach the labels and
    // frames inside it.
    setStyleSheet(u"#tripDocumentsPanel { border: 1px solid %1; border-radius: 12px; }"_s.arg(cssColor(theme.scheme.outlineVariant)));

    auto* header = new QHBoxLayout;
    auto* icon = plainTextLabel(self);
    icon->setPixmap(materialIconOf(materialIcon::uploadFile, theme.scheme.primary, 24).pixmap(24, 24));
    header->addWidget(icon, 0, Qt::AlignTop);
    auto* titles = new QVBoxLayout;
    QLabel* title = wrappedTextLabel(strings(tripDocumentTexts::title), u"tripDocumentsTitle"_s, self);
    QFont bold = title->font();
    bold.setBold(true);
    title->setFont(bold);
    titles->addWidget(title);
    QLabel* subtitle = wrappedTextLabel(strings(tripDocumentTexts::subtitle), u"tripDocumentsSubtitle"_s, self);
    subtitle->setStyleSheet(u"color: %1;"_s.arg(cssColor(theme.scheme.onSurfaceVariant)));
    titles->addWidget(subtitle);
    header->addLayout(titles, 1);
    m_layout->addLayout(header);

    // Picks both wording and icon: with no file the button offers the import, from the first file
    // on it offers to add another document.
    const bool listed = !m_panel.selectedFiles().isEmpty();
    m_importButton = variantButton(u"tripDocumentsImportButton"_s, strings(listed ? commonTexts::addDocument : workOrderSharedTexts::importWorkOrder), "outlined", self);
    m_importButton->setIcon(materialIconOf(listed ? materialIcon::add : materialIcon::addAPhoto, theme.scheme.primary, 18));
    // The state is read at drawing time; showDocumentSourceSheet() asks again when it is called,
    // which also covers callers other than this button.
    m_importButton->setEnabled(!m_panel.busy());
    connect(m_importButton, &QPushButton::clicked, this, [this] { showDocumentSourceSheet(); });
    m_layout->addWidget(m_importButton, 0, Qt::AlignLeft);
    QLabel* caption = wrappedTextLabel(strings(allowedFormats) + u" · "_s + strings(maxSize), u"tripDocumentsCaption"_s, self);
    caption->setStyleSheet(u"color: %1;"_s.arg(cssColor(theme.scheme.onSurfaceVariant)));
    m_layout->addWidget(caption);

    // The error row exists only while the panel holds a text. Its close button does not touch the
    // widgets but clears the error in the panel, and the next rebuild then leaves the row out.
    if (m_panel.errorText()) {
        auto* banner = new QFrame(self);
        banner->setObjectName(u"tripDocumentsError"_s);
        banner->setStyleSheet(u"#tripDocumentsError { border: 1px solid %1; border-radius: 8px; }"_s.arg(cssColor(theme.scheme.error)));
        auto* row = new QHBoxLayout(banner);
        auto* mark = plainTextLabel(banner);
        mark->setPixmap(materialIconOf(materialIcon::error, theme.scheme.error, 20).pixmap(20, 20));
        row->addWidget(mark, 0, Qt::AlignTop);
        QLabel* text = wrappedTextLabel(*m_panel.errorText(), u"tripDocumentsErrorText"_s, banner);
        text->setStyleSheet(u"color: %1;"_s.arg(cssColor(theme.scheme.error)));
        row->addWidget(text, 1);
        auto* dismiss = new QToolButton(banner);
        dismiss->setObjectName(u"tripDocumentsErrorClose"_s);
        dismiss->setAutoRaise(true);
        dismiss->setIcon(materialIconOf(materialIcon::close, theme.scheme.error, 18));
        connect(dismiss, &QToolButton::clicked, this, [this] { m_panel.clearError(); });
        row->addWidget(dismiss, 0, Qt::AlignTop);
        m_layout->addWidget(banner);
    }

    const QStringList& files = m_panel.selectedFiles();
    if (!files.isEmpty()) {
        QLabel* count = wrappedTextLabel(strings(selectedFiles).arg(files.size()), u"tripDocumentsSelectedCount"_s, self);
        QFont countFont = count->font();
        countFont.setWeight(QFont::DemiBold);
        count->setFont(countFont);
        m_layout->addWidget(count);
        for (int i = 0; i < files.size(); ++i) {
            auto* tile = new QFrame(self);
            tile->setObjectName(u"tripDocumentsFile"_s);
            // The tiles share one object name, so the same selector fits each of them without
            // drawing a border around the labels inside.
            tile->setStyleSheet(u"#tripDocumentsFile { border: 1px solid %1; border-radius: 8px; }"_s.arg(cssColor(theme.scheme.outlineVariant)));
            auto* row = new QHBoxLayout(tile);
            row->setContentsMargins(10, 6, 6, 6);
            row->addWidget(wrappedTextLabel(pickedFileSymbol(files[i]), u"tripDocumentsFileSymbol"_s, tile));
            auto* texts = new QVBoxLayout;
            texts->setSpacing(0);
            auto* name = new FileNameLabel(pickedFileName(files[i]), {}, tile);
            name->setObjectName(u"tripDocumentsFileName"_s);
            texts->addWidget(name);
            QLabel* size = wrappedTextLabel(formatImportFileSize(m_panel.fileSizeOf(files[i])), u"tripDocumentsFileSize"_s, tile);
            size->setStyleSheet(u"color: %1;"_s.arg(cssColor(theme.scheme.onSurfaceVariant)));
            texts->addWidget(size);
            row->addLayout(texts, 1);
            auto* remove = new QToolButton(tile);
            remove->setObjectName(u"tripDocumentsRemove"_s);
            remove->setAutoRaise(true);
            remove->setIcon(materialIconOf(materialIcon::close, theme.scheme.error, 18));
            // The index is captured by value and is the file's position in this drawing. With
            // three files, 0 to 2, the last one becomes 1 after the middle one is removed, so the
            // tiles must be drawn again whenever the list changes.
            connect(remove, &QToolButton::clicked, this, [this, i] { m_panel.removeFileAt(i); });
            row->addWidget(remove);
            m_layout->addWidget(tile);
        }
    }
}

// Callers must expect a null result while the panel is busy, and must not keep the pointer beyond
// the sheet's life, as the dialog deletes itself on closing.
QDialog* TripDocumentsPanelView::showDocumentSourceSheet()
{
    if (m_panel.busy())
        return nullptr;
    using namespace tripDocumentTexts;
    const AppStrings& strings = AppStrings::of(this);
    const AppTheme& theme = themeOf(this);
    auto* sheet = new QDialog(this);
    sheet->setObjectName(u"tripDocumentsSourceSheet"_s);
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    sheet->setWindowTitle(strings(workOrderSharedTexts::importWorkOrder));
    auto* column = new QVBoxLayout(sheet);
    column->setSpacing(4);
    // Guarded pointers, because the click handlers run long after this method has returned and
    // check both objects again at that time.
    QPointer<TripDocumentsPanel> panel(&m_panel);
    QPointer<TripDocumentsPanelView> self(this);
    // This helper captures by reference, which holds only because it is called before the method
    // returns. The click handler inside it outlives the call and therefore copies what it needs.
    // `pick` is a member function pointer, so the three entries differ only in their texts, icon
    // and coroutine.
    const auto entry = [&](const QString& name, char16_t glyph, const TextPair& title, const TextPair& detail,
                           QCoro::Task<void> (TripDocumentsPanel::*pick)()) {
        auto* button = new QPushButton(sheet);
        button->setObjectName(name);
        button->setFlat(true);
        button->setIcon(materialIconOf(glyph, theme.scheme.primary, 24));
        button->setIconSize(QSize(24, 24));
        button->setText(strings(title) + u"\n"_s + strings(detail));
        // Push buttons centre their text by default; title and detail share one text of two lines
        // and should both start at the left edge.
        button->setStyleSheet(u"text-align: left; padding: 8px 12px;"_s);
        button->setMinimumWidth(320);
        // The sheet is the context object, so the connection ends with it. Closing defers the
        // deletion to the event loop, so the captured values can still be used after close().
        connect(button, &QPushButton::clicked, sheet, [sheet, panel, self, pick] {
            // The sheet closes first; the pick runs after it, tied to the card.
            sheet->close();
            if (!panel || !self)
                return;
            startOwnedTask(self.data(), u"tripDocumentsPick"_s, [panel, pick] { return ((*panel).*pick)(); });
        });
        column->addWidget(button);
    };
    entry(u"tripDocumentsSourceCamera"_s, materialIcon::photoCamera, commonTexts::takePhoto, takePhotoDetail,
        &TripDocumentsPanel::takeDocumentPhoto);
    entry(u"tripDocumentsSourceGallery"_s, materialIcon::photoLibrary, commonTexts::chooseFromGallery, fromGalleryDetail,
        &TripDocumentsPanel::chooseDocumentFromGallery);
    entry(u"tripDocumentsSourceFiles"_s, materialIcon::folder, browseFiles, browseFilesDetail, &TripDocumentsPanel::pickFiles);
    // open() shows the sheet as window-modal and returns at once, so the caller receives a dialog
    // that is still open.
    sheet->open();
    return sheet;
}

void TripDocumentsPanelView::changeEvent(QEvent* event)
{
    QFrame::changeEvent(event);
    // The texts are fetched during rebuild(), so drawing again is enough to switch the language.
    // It is queued so that the body is not replaced while this event is still being handled.
    if (event->type() == QEvent::LanguageChange)
        QTimer::singleShot(0, this, [this] { rebuild(); });
    // A theme switch: drawn again once, in the new colours.
    if ((event->type() == QEvent::PaletteChange || event->type() == QEvent::StyleChange) && m_drawnIn != themeOf(this).scheme.surface)
        QTimer::singleShot(0, this, [this] { rebuild(); });
}

} // namespace quorvane
