/*
 * Shows one scanned page as a failed import, as its cropped result or as its corner editor.
 * setPage() keeps the page and refresh() sets the texts, buttons and visible view from it and from
 * m_previewMode. The buttons leave the page itself alone: they call the notifier, and a changed
 * page reaches the editor only through the next setPage(). The corner canvas exists just while
 * corners are edited, and the cropped image is made again only when the page differs from
 * m_previewOf. ScanCropPreview shows that image, zoomed and panned on its own, or a message in its
 * place.
 */
#include "documents/ui/ScanPageEditor.h"

#include "core/runtime/BackgroundTask.h"
#include "core/runtime/TextPair.h"
#include "core/shell/AppStrings.h"
#include "core/ui/FilledButtonIcon.h"
#include "core/ui/MaterialIcons.h"
#include "core/ui/TextLabels.h"
#include "core/ui/ThemeAccess.h"
#include "documents/scan/CmrScanSession.h"
#include "documents/scan/ScanPdf.h"
#include "documents/ui/ScanCornerCanvas.h"
#include "documents/ui/ScanTexts.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QNativeGestureEvent>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <algorithm>

namespace quorvane {

using namespace Qt::Literals::StringLiterals;

namespace {
constexpr TextPair kEditorPreviewGuidance{"Check the page and signature. Adjust the crop only if needed.",
    "Проверете страницата и подписа. Коригирайте изрязването при нужда."};
constexpr TextPair kEditorReviewCorners{"Review the four document corners", "Проверете четирите ъгъла на документа"};
constexpr TextPair kEditorDragAttach{"Drag each numbered handle to the matching corner of the document paper.",
    "Плъзнете всяка номерирана точка до съответния ъгъл на документа."};
constexpr TextPair kEditorDragStandalone{"Drag each numbered handle to the matching corner of the CMR paper.",
    "Плъзнете всяка номерирана точка до съответния ъгъл на CMR листа."};
constexpr TextPair kEditorAdjustCrop{"Adjust crop", "Коригирай изрязването"};
constexpr TextPair kEditorRotateLeft{"Rotate left", "Завъртане наляво"};
constexpr TextPair kEditorRotateRight{"Rotate right", "Завъртане надясно"};
constexpr TextPair kEditorDetectAgain{"Detect again", "Ново разпознаване"};
constexpr TextPair kEditorWholeImage{"Reset to full image", "Цялото изображение"};
constexpr TextPair kEditorEdgesDetected{"Paper edges detected — review and confirm", "Ръбовете са открити — проверете и потвърдете"};
constexpr TextPair kEditorEdgesUncertain{"Paper edges were uncertain — adjust the corners manually",
    "Ръбовете не са открити надеждно — коригирайте ъглите ръчно"};
constexpr TextPair kEditorNoPreview{"Move the corners into a valid four-sided shape to preview the result.",
    "Преместете ъглите във валидна четириъгълна форма, за да видите резултата."};
} // namespace

// Builds all views but the corner canvas once; texts that depend on the page or the mode stay
// empty until refresh(). The notifier is kept by reference and must outlive the editor.
ScanPageEditor::ScanPageEditor(CmrScanNotifier& notifier, bool attachMode, QWidget* parent)
    : QWidget(parent), m_notifier(notifier), m_attachMode(attachMode)
{
    setObjectName(u"scanPageEditor"_s);
    const AppStrings& strings = AppStrings::of(parent);
    const AppTheme& theme = themeOf(parent);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(12, 12, 12, 12);
    m_modes = new QStackedWidget(this);
    outer->addWidget(m_modes);

    // The page that could not be imported.
    m_failedView = new QWidget(m_modes);
    m_failedView->setObjectName(u"scanFailedPage"_s);
    auto* failed = new QVBoxLayout(m_failedView);
    failed->setAlignment(Qt::AlignCenter);
    auto* broken = plainTextLabel(QString(), u"scanFailedIcon"_s, m_failedView);
    broken->setPixmap(materialIconOf(materialIcon::brokenImage, theme.scheme.error, 64).pixmap(64, 64));
    broken->setAlignment(Qt::AlignCenter);
    failed->addWidget(broken);
    m_failedName = plainTextLabel(QString(), u"scanFailedName"_s, m_failedView);
    m_failedName->setAlignment(Qt::AlignCenter);
    m_failedName->setFont(theme.font(TextStyleRole::titleMedium));
    m_failedText = plainTextLabel(QString(), u"scanFailedText"_s, m_failedView);
    m_failedText->setAlignment(Qt::AlignCenter);
    m_failedText->setWordWrap(true);
    m_failedText->setMaximumWidth(420);
    failed->addWidget(m_failedName);
    failed->addWidget(m_failedText);
    m_modes->addWidget(m_failedView);

    auto* working = new QWidget(m_modes);
    auto* column = new QVBoxLayout(working);
    column->setContentsMargins(0, 0, 0, 0);
    auto* header = new QBoxLayout(QBoxLayout::LeftToRight);
    // Kept so that setCompact() can turn the row of titles and badge into a column.
    m_header = header;
    auto* titles = new QVBoxLayout;
    m_title = plainTextLabel(QString(), u"scanEditorTitle"_s, working);
    m_title->setFont(theme.font(TextStyleRole::titleMedium));
    m_guidance = plainTextLabel(QString(), u"scanEditorGuidance"_s, working);
    m_guidance->setWordWrap(true);
    titles->addWidget(m_title);
    titles->addWidget(m_guidance);
    header->addLayout(titles, 1);
    m_badge = plainTextLabel(QString(), u"scanEditorBadge"_s, working);
    m_badge->setMaximumWidth(360);
    m_badge->setWordWrap(true);
    m_badge->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    header->addWidget(m_badge);
    column->addLayout(header);

    auto* buttons = new QHBoxLayout;
    m_modeSwitch = variantButton(u"scanEditorModeSwitch"_s, QString(), "outlined", working);
    buttons->addWidget(m_modeSwitch);
    const QColor ink = theme.scheme.onSurface;
    m_rotateLeft = iconToolButton(u"scanRotateLeft"_s, materialIcon::rotateLeft, ink, strings(kEditorRotateLeft), working);
    m_rotateRight = iconToolButton(u"scanRotateRight"_s, materialIcon::rotateRight, ink, strings(kEditorRotateRight), working);
    m_detectAgain = iconToolButton(u"scanDetectAgain"_s, materialIcon::contentPaste, ink, strings(kEditorDetectAgain), working);
    m_wholeImage = iconToolButton(u"scanWholeImage"_s, materialIcon::fullscreen, ink, strings(kEditorWholeImage), working);
    for (QToolButton* button : {m_rotateLeft, m_rotateRight, m_detectAgain, m_wholeImage}) {
        button->setMinimumSize(48, 48);
        buttons->addWidget(button);
    }
    buttons->addStretch(1);
    column->addLayout(buttons);

    m_content = new QStackedWidget(working);
    m_content->setObjectName(u"scanEditorContent"_s);
    m_preview = new ScanCropPreview(m_content);
    m_content->addWidget(m_preview);
    // A fixed place in the stack for the corner canvas, which is deleted and made anew while its
    // holder stays.
    m_canvasHolder = new QWidget(m_content);
    auto* holder = new QVBoxLayout(m_canvasHolder);
    holder->setContentsMargins(0, 0, 0, 0);
    m_content->addWidget(m_canvasHolder);
    column->addWidget(m_content, 1);

    m_confirm = variantButton(u"scanConfirmPage"_s, QString(), "filled", working);
    column->addWidget(m_confirm);
    // The second widget in m_modes: refresh() selects it by index 1, so another one added before
    // it would break that choice.
    m_modes->addWidget(working);

    connect(m_modeSwitch, &QPushButton::clicked, this, [this] { setPreviewMode(!m_previewMode); });
    // Rotating and detecting are tasks and are started with the editor as owner; resetting the
    // crop and confirming are plain calls.
    connect(m_rotateLeft, &QToolButton::clicked, this, [this] {
        startOwnedTask(this, u"scanRotateLeft"_s, [notifier = &m_notifier] { return notifier->rotateSelectedPage(false); });
    });
    connect(m_rotateRight, &QToolButton::clicked, this, [this] {
        startOwnedTask(this, u"scanRotateRight"_s, [notifier = &m_notifier] { return notifier->rotateSelectedPage(true); });
    });
    connect(m_detectAgain, &QToolButton::clicked, this, [this] {
        startOwnedTask(this, u"scanDetectAgain"_s, [notifier = &m_notifier] { return notifier->detectSelectedPageAgain(); });
    });
    connect(m_wholeImage, &QToolButton::clicked, this, [this] { m_notifier.resetSelectedCrop(); });
    connect(m_confirm, &QPushButton::clicked, this, [this] { m_notifier.confirmSelectedPage(); });
}

void ScanPageEditor::setCompact(bool compact, int windowHeight)
{
    m_header->setDirection(compact ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight);
    m_badge->setAlignment((compact ? Qt::AlignLeft : Qt::AlignRight) | Qt::AlignVCenter);
    if (compact) {
        // Half the window, but at least 320: a window 600 high gives 320, one 900 high gives 450.
        m_content->setFixedHeight(std::max(320, windowHeight / 2));
    } else {
        // setFixedHeight() set both limits, so both have to be lifted when the layout becomes wide
        // again.
        m_content->setMinimumHeight(0);
        m_content->setMaximumHeight(QWIDGETSIZE_MAX);
    }
}

// Takes a new page or a new state of the same page. Both comparisons need the old m_page and so
// come before it is replaced.
void ScanPageEditor::setPage(const ScanPage& page)
{
    const bool another = !m_page || m_page->id != page.id;
    // The same page with other preview bytes, as when the picture was turned.
    const bool turned = m_page && !another && (m_page->previewPng != page.previewPng);
    m_page = page;
    if (another) {
        // A page newly shown opens on its preview, whatever mode the last one was left in.
        m_previewMode = true;
        m_previewOf.reset();
    }
    // The canvas takes its picture and page size only when it is made, so a new picture needs a
    // new canvas. A change of the corners alone must keep it: such a change may come from a drag
    // on this very canvas, and deleting it would end the drag and lose the zoom.
    if (another || turned) {
        delete m_canvas;
        m_canvas = nullptr;
    }
    refresh();
}

void ScanPageEditor::setPreviewMode(bool preview)
{
    m_previewMode = preview;
    if (preview) {
        // Leaving the corners starts them again at scale 1.
        delete m_canvas;
        m_canvas = nullptr;
    }
    refresh();
}

// May run at any time and any number of times; before the first setPage() it does nothing.
void ScanPageEditor::refresh()
{
    if (!m_page)
        return;
    const ScanPage& page = *m_page;
    const AppStrings& strings = AppStrings::of(this);
    const AppTheme& theme = themeOf(this);
    // A failed page returns here, and the working view behind keeps its old contents until a page
    // without an error fills it again.
    if (page.error) {
        m_failedName->setText(page.name);
        m_failedText->setText(strings(cmrCropErrorText(*page.error)));
        m_modes->setCurrentWidget(m_failedView);
        return;
    }
    m_modes->setCurrentIndex(1);
    const bool idle = !page.busy;
    m_title->setText(strings(m_previewMode ? scanTexts::documentPreview : kEditorReviewCorners));
    m_guidance->setText(strings(m_previewMode ? kEditorPreviewGuidance : (m_attachMode ? kEditorDragAttach : kEditorDragStandalone)));
    // Reviewed comes first: once a page is confirmed, the badge no longer tells how certain the
    // edges were.
    const TextPair badge = page.reviewed ? scanTexts::pageReviewed : (page.edgesUncertain ? kEditorEdgesUncertain : kEditorEdgesDetected);
    m_badge->setText(strings(badge));
    m_badge->setStyleSheet(u"color: %1;"_s.arg(cssColor(page.reviewed ? theme.scheme.primary : theme.palette.warning)));
    m_modeSwitch->setText(strings(m_previewMode ? kEditorAdjustCrop : scanTexts::documentPreview));
    m_modeSwitch->setIcon(materialIconOf(m_previewMode ? materialIcon::crop : materialIcon::description, theme.scheme.primary, 18));
    m_modeSwitch->setEnabled(idle);
    for (QToolButton* button : {m_rotateLeft, m_rotateRight, m_detectAgain, m_wholeImage}) {
        // The tools belong to the corner mode; the mode switch and the confirm button show in both
        // modes.
        button->setVisible(!m_previewMode);
        button->setEnabled(idle);
    }
    m_confirm->setText(strings(page.reviewed ? scanTexts::pageReviewed : scanTexts::confirmPage));
    m_confirm->setIcon(filledButtonIconOf(page.reviewed ? materialIcon::check : materialIcon::checkCircle, theme.scheme, 18));
    // A reviewed page keeps its button enabled and changes only its text and icon; a busy page or
    // an unusable quad disables it.
    m_confirm->setEnabled(idle && isUsableQuad(page.quad));
    if (m_previewMode) {
        m_content->setCurrentWidget(m_preview);
        refreshPreview();
        return;
    }
    // Made on first need after setPage() or setPreviewMode() has removed the last one, and so
    // starting at scale 1.
    if (!m_canvas) {
        m_canvas = new ScanCornerCanvas(page.previewPng, page.width, page.height, m_canvasHolder);
        m_canvasHolder->layout()->addWidget(m_canvas);
        m_canvas->quadChanged = [this](const DocumentQuad& quad) { m_notifier.updateSelectedQuad(quad); };
    }
    // After a drag this is usually the quad the canvas already holds, and setQuad() then returns
    // at once.
    m_canvas->setQuad(page.quad);
    m_canvas->setInteractive(idle);
    m_content->setCurrentWidget(m_canvasHolder);
}

// Crops again only when a field that matters has changed, as refresh() also runs for other
// reasons. The early return also keeps the user's zoom and pan, which showImage() resets.
void ScanPageEditor::refreshPreview()
{
    const ScanPage& page = *m_page;
    if (m_previewOf && m_previewOf->id == page.id && m_previewOf->quad == page.quad && m_previewOf->reviewed == page.reviewed
        && m_previewOf->busy == page.busy && m_previewOf->previewPng == page.previewPng)
        return;
    // Remembered before cropping, so a crop that gives nothing is not tried again until the page
    // changes.
    m_previewOf = page;
    std::optional<QByteArray> cropped;
    if (isUsableQuad(page.quad) && !page.busy)
        cropped = cropScanPreview(page);
    if (!cropped) {
        m_preview->showMessage(AppStrings::of(this)(kEditorNoPreview));
        return;
    }
    m_preview->showImage(QImage::fromData(*cropped));
}

// A label with two states: with a null m_image it is a plain label showing a message, and the
// handlers below leave their events to QLabel; otherwise it paints the image itself.
ScanCropPreview::ScanCropPreview(QWidget* parent) : QLabel(parent)
{
    setObjectName(u"scanCropPreview"_s);
    setTextFormat(Qt::PlainText);
    setAlignment(Qt::AlignCenter);
    setWordWrap(true);
    setMinimumSize(200, 200);
}

// Each new image starts unzoomed, and the text is cleared so that no old message is left in the
// label.
void ScanCropPreview::showImage(const QImage& image)
{
    m_image = image;
    m_scale = 1;
    m_offset = {};
    setText(QString());
    setCursor(Qt::OpenHandCursor);
    update();
}

void ScanCropPreview::showMessage(const QString& message)
{
    m_image = QImage();
    m_scale = 1;
    m_offset = {};
    unsetCursor();
    setLabelText(this, message);
    update();
}

void ScanCropPreview::zoomBy(double factor, QPointF about)
{
    if (m_image.isNull())
        return;
    // From scale 1 and offset 0, a step of 1.25 about x = 100 gives the offset 100 - 100 × 1.25 =
    // -25, and the image point at 100 is drawn at -25 + 125 = 100 again. The ratio uses the
    // clamped scale, so at a limit the image does not shift.
    const double next = std::clamp(m_scale * factor, 1.0, 4.0);
    // The point under the pointer stays where it is.
    m_offset = about - (about - m_offset) * (next / m_scale);
    m_scale = next;
    // Needs the new scale, since the allowed offsets depend on it.
    keepInView();
    update();
}

// Keeps the zoomed area covering the whole widget: 400 wide at scale 2 allows offsets from -400 to
// 0, and at scale 1 only 0, so an unzoomed image cannot be dragged. The scale is never below 1,
// which keeps the lower bound from passing the upper one, as std::clamp requires.
void ScanCropPreview::keepInView()
{
    const double w = width();
    const double h = height();
    m_offset.setX(std::clamp(m_offset.x(), w - w * m_scale, 0.0));
    m_offset.setY(std::clamp(m_offset.y(), h - h * m_scale, 0.0));
}

void ScanCropPreview::paintEvent(QPaintEvent* event)
{
    if (m_image.isNull()) {
        QLabel::paintEvent(event);
        return;
    }
    QPainter painter(this);
    painter.fillRect(rect(), themeOf(this).inputFill);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // Moved before scaling, because m_offset is in widget pixels; the other way round it would be
    // multiplied by the zoom.
    painter.translate(m_offset);
    painter.scale(m_scale, m_scale);
    // The image is fitted and centred at scale 1, and the zoom comes on top: 800 × 1200 in a
    // widget of 400 × 300 becomes 200 × 300, starting at x = 100.
    const QSize fitted = m_image.size().scaled(size(), Qt::KeepAspectRatio);
    painter.drawImage(QRectF(QPointF((width() - fitted.width()) / 2.0, (height() - fitted.height()) / 2.0), QSizeF(fitted)), m_image);
}

bool ScanCropPreview::event(QEvent* event)
{
    // A touch-pad pinch zooms about the fingers, as the wheel does.
    if (event->type() == QEvent::NativeGesture && !m_image.isNull()) {
        auto* gesture = static_cast<QNativeGestureEvent*>(event);
        if (gesture->gestureType() == Qt::ZoomNativeGesture) {
            zoomBy(1.0 + gesture->value(), gesture->position());
            event->accept();
            return true;
        }
    }
    return QLabel::event(event);
}

void ScanCropPreview::wheelEvent(QWheelEvent* event)
{
    // A purely sideways turn of the wheel has no zoom direction and is left to the label.
    if (m_image.isNull() || event->angleDelta().y() == 0) {
        QLabel::wheelEvent(event);
        return;
    }
    // One fixed step for each event, however far the wheel was turned; only the sign counts.
    zoomBy(event->angleDelta().y() > 0 ? 1.25 : 0.8, event->position());
    event->accept();
}

void ScanCropPreview::mousePressEvent(QMouseEvent* event)
{
    // The image is tested first, so a press on a message does not start a drag.
    if (m_image.isNull() || !m_drag.press(event)) {
        QLabel::mousePressEvent(event);
        return;
    }
    setCursor(Qt::ClosedHandCursor);
    event->accept();
}

void ScanCropPreview::mouseMoveEvent(QMouseEvent* event)
{
    const std::optional<QPointF> delta = m_drag.move(event);
    if (!delta) {
        QLabel::mouseMoveEvent(event);
        return;
    }
    // Both are in unscaled pixels, so the movement is added as it is and the image follows the
    // pointer at any zoom.
    m_offset += *delta;
    keepInView();
    update();
    event->accept();
}

void ScanCropPreview::mouseReleaseEvent(QMouseEvent* event)
{
    m_drag.release();
    // If a message replaced the image during the drag, the cursor it has reset stays as it is.
    if (!m_image.isNull())
        setCursor(Qt::OpenHandCursor);
    QLabel::mouseReleaseEvent(event);
}

void ScanCropPreview::resizeEvent(QResizeEvent* event)
{
    QLabel::resizeEvent(event);
    // The allowed offsets follow from the size, so an offset that was valid before may now lie
    // outside them.
    keepInView();
}

} // namespace quorvane
