/*
 * Holds a tile that opens or deletes a stored document, and a dialog that crops a picture to a
 * circle or a square. The tile starts its opening as a task owned by the widget, from its button
 * or from a click on the card. In the dialog, CropView keeps the picture's scale and offset and
 * paints the preview, while CropDialog keeps the shown zoom and drives the view from the buttons
 * and the slider. On confirm the view hands its frame to cropImage(), and the PNG reaches the
 * waiting coroutine through a shared result that outlives the dialog.
 */
#include "core/ui/PickersAndTiles.h"

#include "core/format/DocumentFileNames.h"
#include "core/runtime/BackgroundTask.h"
#include "core/runtime/TextPair.h"
#include "core/shell/AppStrings.h"
#include "core/shell/CommonTexts.h"
#include "core/ui/FileNameLabel.h"
#include "core/ui/MaterialIcons.h"
#include "core/ui/ModalDialogs.h"
#include "core/ui/SystemOpener.h"
#include "core/ui/TextLabels.h"
#include "core/ui/ThemeAccess.h"

#include <QBuffer>
#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QNativeGestureEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QSlider>
#include <QTimer>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <cmath>

namespace quorvane {

namespace {
namespace pickersAndTilesTexts {
// In each pair the English text comes first, the Bulgarian second.
constexpr TextPair openDocument{"Open document", "Отвори документ"};
constexpr TextPair deleteDocument{"Delete document", "Изтрий документ"};
// The enclosing namespace keeps this text apart from the function cropImage() below.
constexpr TextPair cropImage{"Crop Image", "Изрязване на изображение"};
constexpr TextPair shape{"Shape", "Форма"};
constexpr TextPair circle{"Circle", "Кръг"};
constexpr TextPair square{"Square", "Квадрат"};
constexpr TextPair hint{"Pinch or scroll to zoom", "Щипнете или превъртете за увеличение"};
constexpr TextPair reset{"Reset", "Нулиране"};
} // namespace pickersAndTilesTexts


} // namespace

// Builds the card from the file name alone; the document itself is not fetched until open(). The
// source and the opener are kept by reference and must outlive the tile.
DocumentTile::DocumentTile(const QString& address, const QString& title, const QString& fileName,
                           DocumentFileSource& source, SystemOpener& opener, std::function<void()> onDelete,
                           QWidget* parent)
    : QFrame(parent), m_address(address), m_source(source), m_opener(opener)
{
    setObjectName(QStringLiteral("documentTile"));
    // Without an address the tile takes no space and gets no children. The other methods cope with
    // that half-built state: changeEvent() checks m_open, mouseReleaseEvent() the address.
    if (address.isEmpty()) {
        setFixedSize(0, 0);
        return;
    }
    setProperty("card", true);
    setCursor(Qt::PointingHandCursor);
    const AppStrings& strings = AppStrings::of(parent);
    const AppTheme& theme = themeOf(parent);
    // The name decides the icon as well as the text: a given "scan.pdf" leads to the PDF glyph
    // whatever the address ends in.
    const QString shownName = fileName.isEmpty() ? documentFileName(address) : fileName;
    char16_t glyph = materialIcon::insertDriveFile;
    // The glyph and colour for a type without a case of its own; DocumentFileType::other leaves
    // them as they are.
    QColor color = theme.palette.neutral500;
    switch (documentFileTypeOf(documentExtension(shownName))) {
    case DocumentFileType::pdf: glyph = materialIcon::pictureAsPdf; color = theme.scheme.error; break;
    case DocumentFileType::word: glyph = materialIcon::description; color = theme.scheme.primary; break;
    case DocumentFileType::image: glyph = materialIcon::image; color = theme.scheme.tertiary; break;
    case DocumentFileType::spreadsheet: glyph = materialIcon::tableChart; color = theme.scheme.secondary; break;
    case DocumentFileType::other: break;
    }
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(10, 8, 6, 8);
    auto* icon = new QLabel(this);
    icon->setObjectName(QStringLiteral("documentTileIcon"));
    // The pixmap does not tell which glyph it was drawn from, so the code is kept as a property
    // too.
    icon->setProperty("glyph", static_cast<int>(glyph));
    icon->setFixedSize(40, 40);
    icon->setAlignment(Qt::AlignCenter);
    icon->setStyleSheet(QStringLiteral("background: %1; border-radius: 8px;").arg(cssColor(withAlpha(color, 0.12))));
    icon->setPixmap(materialIconOf(glyph, color, 24).pixmap(24, 24));
    layout->addWidget(icon);
    auto* texts = new QVBoxLayout;
    QLabel* heading = plainTextLabel(title, this);
    heading->setObjectName(QStringLiteral("documentTileTitle"));
    heading->setFont(theme.font(TextStyleRole::titleSmall));
    auto* name = new FileNameLabel(shortDocumentName(shownName), shownName, this);
    name->setObjectName(QStringLiteral("documentTileName"));
    // With the Ignored policy the title's length does not count towards the tile's width; a long
    // title gets whatever the row has left.
    heading->setMinimumWidth(1);
    heading->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    texts->addWidget(heading);
    texts->addWidget(name);
    layout->addLayout(texts, 1);
    m_open = iconToolButton(QStringLiteral("documentTileOpen"), materialIcon::openInNew, theme.scheme.primary,
                            strings(pickersAndTilesTexts::openDocument), this);
    layout->addWidget(m_open);
    // The button and the card itself start the same task, under the same name.
    connect(m_open, &QToolButton::clicked, this,
            [this] { startOwnedTask(this, QStringLiteral("documentTile.open"), [this] { return this->open(); }); });
    // An empty callback means that the document cannot be deleted from here; m_remove then stays
    // unset, which changeEvent() checks.
    if (onDelete) {
        m_remove = iconToolButton(QStringLiteral("documentTileDelete"), materialIcon::deleteOutline,
                                  theme.scheme.error, strings(pickersAndTilesTexts::deleteDocument), this);
        layout->addWidget(m_remove);
        connect(m_remove, &QToolButton::clicked, this, [onDelete] { onDelete(); });
    }
}

// Renews just the two tooltips: the title and the file name came from the caller as finished
// texts.
void DocumentTile::changeEvent(QEvent* event)
{
    QFrame::changeEvent(event);
    if (event->type() != QEvent::LanguageChange || !m_open)
        return;
    const AppStrings& strings = AppStrings::of(this);
    m_open->setToolTip(strings(pickersAndTilesTexts::openDocument));
    if (m_remove)
        m_remove->setToolTip(strings(pickersAndTilesTexts::deleteDocument));
}

// A member coroutine that reads the tile's fields, so it is started through startOwnedTask() with
// the tile as the owner.
QCoro::Task<> DocumentTile::open()
{
    co_await openDocumentWithSystem(this, m_address, m_source, m_opener);
}

void DocumentTile::mouseReleaseEvent(QMouseEvent* event)
{
    // Acts on release inside the tile, so pressing and then dragging off the card cancels the
    // click, as with a button.
    if (!m_address.isEmpty() && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        startOwnedTask(this, QStringLiteral("documentTile.open"), [this] { return open(); });
}

namespace {
// In logical pixels. The frame comes to 224 of these 280, which leaves a margin of 28 on each
// side.
constexpr int cropAreaSize = 280;
// The frame takes 80 % of the crop area; the rest shows the picture dimmed.
constexpr int cropFrameSize = cropAreaSize * 4 / 5;
} // namespace

// Draws the source into a white square of `size` pixels, clipped to the shape. The offset is in
// output pixels, from the centre. For a 400 x 200 source, size 100 and zoom 1.25, the fit is
// min(0.25, 0.5) = 0.25, the picture is drawn 125 x 62.5, and with no offset its top left corner
// lies at (-12.5, 18.75), so the sides are cut off and white shows above and below.
QImage cropImage(const QImage& source, double zoom, QPointF offset, bool circle, int size)
{
    QImage out(size, size, QImage::Format_ARGB32);
    out.fill(Qt::white);
    // Also keeps the divisions by width and height below from meeting a zero; the caller gets a
    // plain white square.
    if (source.isNull())
        return out;
    QPainter painter(&out);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    QPainterPath clip;
    // Pixels outside the shape keep the white fill, so a circle comes out on white and not on
    // transparency. The corner radius of 8 belongs to a frame of 224 and grows with the output: at
    // 512 it is about 18.3.
    if (circle)
        clip.addEllipse(QRectF(0, 0, size, size));
    else
        clip.addRoundedRect(QRectF(0, 0, size, size), 8.0 * size / cropFrameSize, 8.0 * size / cropFrameSize);
    painter.setClipPath(clip);
    // The image fitted to the square, scaled by the zoom, around the centre.
    const double fit = std::min(double(size) / source.width(), double(size) / source.height());
    const QSizeF drawn(source.width() * fit * zoom, source.height() * fit * zoom);
    const QPointF topLeft(size / 2.0 - drawn.width() / 2 + offset.x(), size / 2.0 - drawn.height() / 2 + offset.y());
    painter.drawImage(QRectF(topLeft, drawn), source);
    // The painter has to let go of the image before it is returned.
    painter.end();
    return out;
}

namespace {

// The same shape that cropImage() clips to, at preview size, so the outline matches what will be
// cut.
QPainterPath cropFramePath(const QRectF& frame, bool circle)
{
    QPainterPath path;
    if (circle)
        path.addEllipse(frame);
    else
        path.addRoundedRect(frame, 8.0, 8.0);
    return path;
}

// The framed image: wheel and drag move and scale the picture, not the shown zoom.
class CropView : public QLabel {
public:
    CropView(QImage image, QWidget* parent) : QLabel(parent), m_image(std::move(image))
    {
        setObjectName(QStringLiteral("imageCropArea"));
        setFixedSize(cropAreaSize, cropAreaSize);
        setAlignment(Qt::AlignCenter);
    }
    // Public because CropDialog writes them directly; a write shows only after redraw(). The
    // offset is in preview pixels, and framedCrop() converts it to output pixels.
    double scale = 1.0;
    QPointF offset;
    bool circle = true;
    // The picture fitted to the whole area on white, dimmed outside the frame, the frame outlined.
    void redraw()
    {
        QImage shown(cropAreaSize, cropAreaSize, QImage::Format_ARGB32);
        shown.fill(Qt::white);
        QPainter painter(&shown);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        if (!m_image.isNull()) {
            // Fits to the whole area and not to the frame: at scale 1 a 400 x 200 picture is drawn
            // 280 x 140 with its top at y = 70, and the frame covers the middle 224 x 224.
            const double fit = std::min(double(cropAreaSize) / m_image.width(), double(cropAreaSize) / m_image.height());
            const QSizeF drawn(m_image.width() * fit * scale, m_image.height() * fit * scale);
            painter.drawImage(QRectF(QPointF(cropAreaSize / 2.0 - drawn.width() / 2 + offset.x(),
                                             cropAreaSize / 2.0 - drawn.height() / 2 + offset.y()),
                                     drawn),
                              m_image);
        }
        const double margin = (cropAreaSize - cropFrameSize) / 2.0;
        const QPainterPath frame = cropFramePath(QRectF(margin, margin, cropFrameSize, cropFrameSize), circle);
        QPainterPath outside;
        outside.addRect(QRectF(0, 0, cropAreaSize, cropAreaSize));
        // Subtracting the frame from the full area leaves a ring, so the dark layer falls on the
        // surroundings and the framed part keeps its true colours.
        painter.fillPath(outside.subtracted(frame), QColor(0, 0, 0, 140));
        painter.setPen(QPen(QColor(255, 255, 255, 220), 2));
        painter.drawPath(frame);
        painter.end();
        setPixmap(QPixmap::fromImage(shown));
    }
    // What the frame holds, `size` pixels wide: the picture is fitted to the area, so against the
    // frame it stands larger by the area's share over the frame.
    QImage framedCrop(int size) const
    {
        // 280 / 224 = 1.25. cropImage() fits the picture to the output square, which stands for
        // the frame, hence the larger zoom. The offset goes from preview to output pixels: at size
        // 512, a drag of 10 becomes 10 * 512 / 224, about 22.9.
        const double areaOverFrame = double(cropAreaSize) / cropFrameSize;
        return cropImage(m_image, scale * areaOverFrame, offset * (double(size) / cropFrameSize), circle, size);
    }

protected:
    // A touch-pad pinch scales the picture as the wheel does, not the shown zoom.
    bool event(QEvent* event) override
    {
        if (event->type() == QEvent::NativeGesture) {
            const auto* gesture = static_cast<QNativeGestureEvent*>(event);
            if (gesture->gestureType() == Qt::ZoomNativeGesture) {
                // The gesture reports a change and not a total, so a value of 0.1 multiplies the
                // scale by 1.1. The limits match the slider's 10 to 400 %.
                scale = std::clamp(scale * (1.0 + gesture->value()), 0.1, 4.0);
                redraw();
                return true;
            }
        }
        return QLabel::event(event);
    }
    void wheelEvent(QWheelEvent* event) override
    {
        // The two factors are inverses, so a step up and a step down cancel out, unless a limit
        // was hit in between.
        scale = std::clamp(scale * (event->angleDelta().y() > 0 ? 1.1 : 1 / 1.1), 0.1, 4.0);
        redraw();
    }
    // Sets the point from which the next move is measured; without it a new drag would start with
    // a jump from where the last one ended.
    void mousePressEvent(QMouseEvent* event) override { m_last = event->position(); }
    void mouseMoveEvent(QMouseEvent* event) override
    {
        // Adds the step since the last event. Mouse tracking is off by default, so moves arrive
        // while a button is held.
        offset += event->position() - m_last;
        m_last = event->position();
        redraw();
    }

private:
    QImage m_image;
    QPointF m_last;
};

} // namespace

namespace {

// The crop dialog over the context's window: the title and close, the picture (a spinner in its
// place while the crop is made), the shape, the zoom, the hint and the buttons. The shape, zoom
// and reset change the picture; confirm crops it into the result (a PNG, none when it fails) and
// closes the dialog, every control off meanwhile. A child of its dialog, it goes with it.
class CropDialog : public QObject {
public:
    // The order matters: connectControls() and refresh() use the widgets that build() creates, and
    // the signals are connected before refresh() puts in the first values.
    CropDialog(QWidget* context, const QImage& image, bool circle, std::shared_ptr<std::optional<QByteArray>> result)
        : m_strings(AppStrings::of(context)), m_result(std::move(result))
    {
        m_dialog = new QDialog(context->window());
        // Hands this object to the dialog, which deletes it along with itself; the caller does not
        // have to keep or free it.
        setParent(m_dialog);
        build(context, image, circle);
        connectControls();
        refresh();
    }
    QDialog* dialog() const { return m_dialog; }

private:
    void build(QWidget* context, const QImage& image, bool circle);
    void connectControls();
    void refresh();
    // The buttons and the slider scale the picture from where it is, also after gestures.
    void scaleBy(double factor, double newZoom);
    void crop();

    const AppStrings& m_strings;
    // Shared with the waiting coroutine, which reads it after the dialog has closed and may
    // already have been deleted.
    std::shared_ptr<std::optional<QByteArray>> m_result;
    // The zoom shown in the label and the slider, 1.0 being 100 %. It is separate from the view's
    // scale, which the wheel and the pinch change without touching this one.
    double m_zoom = 1.0;
    QDialog* m_dialog = nullptr;
    CropView* m_view = nullptr;
    QWidget* m_spinner = nullptr;
    QToolButton* m_close = nullptr;
    QPushButton* m_circleButton = nullptr;
    QPushButton* m_squareButton = nullptr;
    QToolButton* m_out = nullptr;
    QSlider* m_slider = nullptr;
    QToolButton* m_in = nullptr;
    QLabel* m_zoomLabel = nullptr;
    QPushButton* m_resetButton = nullptr;
    QPushButton* m_cancel = nullptr;
    QPushButton* m_confirm = nullptr;
};

void CropDialog::build(QWidget* context, const QImage& image, bool circle)
{
    const AppStrings& strings = m_strings;
    const AppTheme& theme = themeOf(context);
    QDialog* dialog = m_dialog;
    QWidget* window = context->window();
    dialog->setObjectName(QStringLiteral("imageCropDialog"));
    dialog->setWindowModality(Qt::WindowModal);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // A window 400 wide allows 380; above 600 the limit is a flat 500.
    dialog->setMaximumWidth(window->width() > 600 ? 500 : window->width() * 95 / 100);
    auto* layout = new QVBoxLayout(dialog);
    auto* header = new QHBoxLayout;
    auto* title = new QLabel(strings(pickersAndTilesTexts::cropImage), dialog);
    title->setFont(theme.font(TextStyleRole::titleLarge));
    header->addWidget(title, 1);
    m_close = iconToolButton(QStringLiteral("imageCropClose"), materialIcon::close, theme.scheme.onSurface,
                             strings(commonTexts::cancel), dialog);
    header->addWidget(m_close);
    layout->addLayout(header);
    m_view = new CropView(image, dialog);
    m_view->circle = circle;
    layout->addWidget(m_view, 0, Qt::AlignHCenter);
    // While the crop is made the area shows only a spinner.
    m_spinner = new QWidget(dialog);
    QWidget* spinner = m_spinner;
    spinner->setObjectName(QStringLiteral("imageCropSpinner"));
    // The same size as the picture area, so the layout does not shift when one takes the other's
    // place.
    spinner->setFixedSize(cropAreaSize, cropAreaSize);
    auto* spinnerColumn = new QVBoxLayout(spinner);
    auto* busy = new QProgressBar(spinner);
    // An empty range turns the bar into a busy indicator with no percentage.
    busy->setRange(0, 0);
    busy->setTextVisible(false);
    busy->setMaximumWidth(cropAreaSize / 2);
    spinnerColumn->addStretch(1);
    spinnerColumn->addWidget(busy, 0, Qt::AlignHCenter);
    spinnerColumn->addStretch(1);
    spinner->hide();
    layout->addWidget(spinner, 0, Qt::AlignHCenter);
    auto* shapeRow = new QHBoxLayout;
    shapeRow->addWidget(new QLabel(strings(pickersAndTilesTexts::shape), dialog));
    m_circleButton = variantButton(QStringLiteral("imageCropCircle"), strings(pickersAndTilesTexts::circle), "outlined", dialog);
    m_squareButton = variantButton(QStringLiteral("imageCropSquare"), strings(pickersAndTilesTexts::square), "outlined", dialog);
    for (auto* b : {m_circleButton, m_squareButton}) {
        b->setCheckable(true);
        shapeRow->addWidget(b);
    }
    shapeRow->addStretch(1);
    layout->addLayout(shapeRow);
    auto* zoomRow = new QHBoxLayout;
    m_out = iconToolButton(QStringLiteral("imageCropZoomOut"), materialIcon::zoomOut, theme.scheme.onSurface,
                           strings(commonTexts::zoomOut), dialog);
    m_slider = new QSlider(Qt::Horizontal, dialog);
    m_slider->setObjectName(QStringLiteral("imageCropSlider"));
    // In percent. The range moves a new slider from 0 to 10; as valueChanged is not connected yet,
    // that does not scale the picture.
    m_slider->setRange(10, 400);
    m_in = iconToolButton(QStringLiteral("imageCropZoomIn"), materialIcon::zoomIn, theme.scheme.onSurface,
                          strings(commonTexts::zoomIn), dialog);
    zoomRow->addWidget(m_out);
    zoomRow->addWidget(m_slider, 1);
    zoomRow->addWidget(m_in);
    layout->addLayout(zoomRow);
    m_zoomLabel = new QLabel(dialog);
    m_zoomLabel->setObjectName(QStringLiteral("imageCropZoomLabel"));
    layout->addWidget(m_zoomLabel, 0, Qt::AlignHCenter);
    auto* hintRow = new QHBoxLayout;
    hintRow->addStretch(1);
    // A mouse on a wide screen, fingers on a narrow one.
    const bool wide = window->width() > 600;
    QLabel* hintIcon = plainTextLabel(QString(), wide ? QStringLiteral("imageCropHintMouse") : QStringLiteral("imageCropHintPinch"), dialog);
    hintIcon->setPixmap(materialIconOf(wide ? materialIcon::mouse : materialIcon::pinch, theme.scheme.onSurfaceVariant, 18).pixmap(18, 18));
    hintRow->addWidget(hintIcon);
    hintRow->addWidget(plainTextLabel(strings(pickersAndTilesTexts::hint), QStringLiteral("imageCropHint"), dialog));
    hintRow->addStretch(1);
    layout->addLayout(hintRow);
    auto* footer = new QHBoxLayout;
    footer->addStretch(1);
    m_resetButton = variantButton(QStringLiteral("imageCropReset"), strings(pickersAndTilesTexts::reset), "text", dialog);
    m_resetButton->setIcon(materialIconOf(materialIcon::refresh, theme.scheme.primary, 18));
    m_cancel = variantButton(QStringLiteral("imageCropCancel"), strings(commonTexts::cancel), "text", dialog);
    m_confirm = variantButton(QStringLiteral("imageCropConfirm"), strings(commonTexts::confirm), "filled", dialog);
    footer->addWidget(m_resetButton);
    footer->addWidget(m_cancel);
    footer->addWidget(m_confirm);
    layout->addLayout(footer);
}

// Changes to the shape, the zoom and the reset all finish in refresh(), which brings the controls
// and the picture back in step.
void CropDialog::connectControls()
{
    QObject::connect(m_in, &QToolButton::clicked, this, [this] { scaleBy(1.15, std::clamp(m_zoom * 1.15, 0.1, 4.0)); });
    QObject::connect(m_out, &QToolButton::clicked, this, [this] { scaleBy(0.85, std::clamp(m_zoom * 0.85, 0.1, 4.0)); });
    // The slider gives a target and not a step, so the factor is the new zoom over the old: from
    // 100 % to 150 % it is 1.5, and a picture already at scale 2 through the wheel goes to 3.
    // m_zoom stays at 0.1 or more, so the division is sound.
    QObject::connect(m_slider, &QSlider::valueChanged, this, [this](int v) { scaleBy(v / 100.0 / m_zoom, v / 100.0); });
    QObject::connect(m_resetButton, &QPushButton::clicked, this, [this] {
        // Also undoes what the wheel, the pinch and dragging did, as those live in the view's
        // scale and offset. The shape stays as chosen.
        m_view->scale = 1.0;
        m_view->offset = {};
        m_zoom = 1.0;
        refresh();
    });
    QObject::connect(m_circleButton, &QPushButton::clicked, this, [this] {
        m_view->circle = true;
        refresh();
    });
    QObject::connect(m_squareButton, &QPushButton::clicked, this, [this] {
        m_view->circle = false;
        refresh();
    });
    QObject::connect(m_close, &QToolButton::clicked, m_dialog, &QDialog::reject);
    QObject::connect(m_cancel, &QPushButton::clicked, m_dialog, &QDialog::reject);
    QObject::connect(m_confirm, &QPushButton::clicked, this, &CropDialog::crop);
}

// Sets the controls from m_zoom and the view's shape, then repaints. It can be called after any
// change, and leaves the zoom, scale and offset alone.
void CropDialog::refresh()
{
    // A click toggles a checkable button by itself, so clicking the chosen shape again would
    // uncheck it; setting both from the view puts that right.
    m_circleButton->setChecked(m_view->circle);
    m_squareButton->setChecked(!m_view->circle);
    // The chosen segment is drawn filled.
    for (auto* b : {m_circleButton, m_squareButton}) {
        b->setProperty("variant", b->isChecked() ? "filled" : "outlined");
        // A changed dynamic property does not restyle a widget on its own; taking the style off
        // and putting it on again makes the new variant show.
        b->style()->unpolish(b);
        b->style()->polish(b);
    }
    // The small tolerance stops a rounding remainder from leaving a button enabled at its limit.
    m_out->setEnabled(m_zoom > 0.1 + 1e-9);
    m_in->setEnabled(m_zoom < 4.0 - 1e-9);
    // Without the blocker setValue() would run the slider's handler, which scales again by the
    // rounded value: a zoom of 1.3225 puts the slider at 132 and would be pulled down to 1.32.
    const QSignalBlocker block(m_slider);
    m_slider->setValue(static_cast<int>(std::lround(std::clamp(m_zoom, 0.1, 4.0) * 100)));
    m_zoomLabel->setText(m_strings(commonTexts::zoom) + QString::number(std::lround(m_zoom * 100)) + u'%');
    m_view->redraw();
}

void CropDialog::scaleBy(double factor, double newZoom)
{
    // Multiplies the current scale and does not replace it, so what a wheel or pinch has done is
    // kept.
    m_view->scale *= factor;
    m_zoom = newZoom;
    refresh();
}

void CropDialog::crop()
{
    // Processing: every control off for good, the spinner in place of the picture and of the
    // confirm caption; the dialog always closes, with the PNG or without a result.
    for (QWidget* w : std::initializer_list<QWidget*>{m_close, m_cancel, m_confirm, m_resetButton, m_in, m_out, m_slider,
                                                     m_circleButton, m_squareButton})
        w->setEnabled(false);
    m_view->hide();
    m_spinner->show();
    m_confirm->setText(QStringLiteral("\u2026"));
    // Cropping runs on this thread and holds up painting, so it waits for the event loop to come
    // round once, after the spinner has been shown. With `this` as the context the call is dropped
    // if the dialog goes first.
    QTimer::singleShot(0, this, [this] {
        try {
            const QImage cropped = m_view->framedCrop(512);
            QByteArray png;
            QBuffer buffer(&png);
            buffer.open(QIODevice::WriteOnly);
            // The result is filled only after a complete PNG has been written; a failed save
            // leaves it empty.
            if (!cropped.isNull() && cropped.save(&buffer, "PNG"))
                *m_result = png;
        } catch (const std::exception&) {
            m_result->reset();
        }
        // Accepts on failure too, so "accepted" alone does not promise a picture; the caller has
        // to look at the result.
        m_dialog->accept();
    });
}

} // namespace

// Gives the cropped picture as PNG bytes, or nothing when there is no context, the bytes cannot be
// decoded, the dialog is cancelled or the crop fails. The first two return before any dialog is
// made.
QCoro::Task<std::optional<QByteArray>> showImageCropDialog(QWidget* context, QByteArray imageBytes, bool circle)
{
    if (!context)
        co_return std::nullopt;
    const QImage image = QImage::fromData(imageBytes);
    if (image.isNull())
        co_return std::nullopt;
    auto result = std::make_shared<std::optional<QByteArray>>();
    // Not a leak: the CropDialog object has made itself a child of the dialog, which deletes
    // itself on close.
    QDialog* dialog = (new CropDialog(context, image, circle, result))->dialog();
    const int code = co_await openAndAwait(dialog);
    // From here on the dialog may be gone, so just the code and the shared result are used.
    if (code != QDialog::Accepted)
        co_return std::nullopt;
    co_return *result;
}

} // namespace quorvane
