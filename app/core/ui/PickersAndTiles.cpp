#include "core/ui/PickersAndTiles.h"

#include "core/format/DocumentFileNames.h"
#include "core/runtime/BackgroundTask.h"
#include "core/runtime/TextPair.h"
#include "core/shell/AppStrings.h"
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
constexpr TextPair cancel{"Cancel", "Отказ"};
constexpr TextPair openDocument{"Open document", "Отвори документ"};
constexpr TextPair deleteDocument{"Delete document", "Изтрий документ"};
constexpr TextPair cropImage{"Crop Image", "Изрязване на изображение"};
constexpr TextPair shape{"Shape", "Форма"};
constexpr TextPair circle{"Circle", "Кръг"};
constexpr TextPair square{"Square", "Квадрат"};
constexpr TextPair zoomOut{"Zoom out", "Отдалечаване"};
constexpr TextPair zoomIn{"Zoom in", "Приближаване"};
constexpr TextPair zoom{"Zoom: ", "Мащаб: "};
constexpr TextPair hint{"Pinch or scroll to zoom", "Щипнете или превъртете за увеличение"};
constexpr TextPair reset{"Reset", "Нулиране"};
constexpr TextPair confirm{"Confirm", "Потвърди"};
} // namespace pickersAndTilesTexts


} // namespace

DocumentTile::DocumentTile(const QString& address, const QString& title, DocumentFileSource& source,
                           SystemOpener& opener, std::function<void()> onDelete, QWidget* parent)
    : QFrame(parent), m_address(address), m_source(source), m_opener(opener)
{
    setObjectName(QStringLiteral("documentTile"));
    if (address.isEmpty()) {
        setFixedSize(0, 0);
        return;
    }
    setProperty("card", true);
    setCursor(Qt::PointingHandCursor);
    const AppStrings& strings = AppStrings::of(parent);
    const AppTheme& theme = themeOf(parent);
    const QString fileName = documentFileName(address);
    char16_t glyph = materialIcon::insertDriveFile;
    QColor color = theme.palette.neutral500;
    switch (documentFileTypeOf(documentExtension(fileName))) {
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
    QLabel* name = plainTextLabel(shortDocumentName(fileName), this);
    name->setObjectName(QStringLiteral("documentTileName"));
    for (auto* l : {heading, name}) {
        l->setMinimumWidth(1);
        l->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    }
    texts->addWidget(heading);
    texts->addWidget(name);
    layout->addLayout(texts, 1);
    m_open = iconToolButton(QStringLiteral("documentTileOpen"), materialIcon::openInNew, theme.scheme.primary,
                            strings(pickersAndTilesTexts::openDocument), this);
    layout->addWidget(m_open);
    connect(m_open, &QToolButton::clicked, this,
            [this] { startOwnedTask(this, QStringLiteral("documentTile.open"), [this] { return this->open(); }); });
    if (onDelete) {
        m_remove = iconToolButton(QStringLiteral("documentTileDelete"), materialIcon::deleteOutline,
                                  theme.scheme.error, strings(pickersAndTilesTexts::deleteDocument), this);
        layout->addWidget(m_remove);
        connect(m_remove, &QToolButton::clicked, this, [onDelete] { onDelete(); });
    }
}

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

QCoro::Task<> DocumentTile::open()
{
    co_await openDocumentWithSystem(this, m_address, m_source, m_opener);
}

void DocumentTile::mouseReleaseEvent(QMouseEvent* event)
{
    if (!m_address.isEmpty() && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        startOwnedTask(this, QStringLiteral("documentTile.open"), [this] { return open(); });
}

namespace {
constexpr int cropAreaSize = 280;
// The frame takes 80 % of the crop area; the rest shows the picture dimmed.
constexpr int cropFrameSize = cropAreaSize * 4 / 5;
} // namespace

QImage cropImage(const QImage& source, double zoom, QPointF offset, bool circle, int size)
{
    QImage out(size, size, QImage::Format_ARGB32);
    out.fill(Qt::white);
    if (source.isNull())
        return out;
    QPainter painter(&out);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    QPainterPath clip;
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
    painter.end();
    return out;
}

namespace {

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
                scale = std::clamp(scale * (1.0 + gesture->value()), 0.1, 4.0);
                redraw();
                return true;
            }
        }
        return QLabel::event(event);
    }
    void wheelEvent(QWheelEvent* event) override
    {
        scale = std::clamp(scale * (event->angleDelta().y() > 0 ? 1.1 : 1 / 1.1), 0.1, 4.0);
        redraw();
    }
    void mousePressEvent(QMouseEvent* event) override { m_last = event->position(); }
    void mouseMoveEvent(QMouseEvent* event) override
    {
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

// The crop dialog's controls, made by makeCropDialog and wired by connectCropControls.
struct CropDialogControls {
    QDialog* dialog = nullptr;
    CropView* view = nullptr;
    QWidget* spinner = nullptr;
    QToolButton* close = nullptr;
    QPushButton* circleButton = nullptr;
    QPushButton* squareButton = nullptr;
    QToolButton* out = nullptr;
    QSlider* slider = nullptr;
    QToolButton* in = nullptr;
    QLabel* zoomLabel = nullptr;
    QPushButton* resetButton = nullptr;
    QPushButton* cancel = nullptr;
    QPushButton* confirm = nullptr;
};

// The dialog over the context's window: the title and close, the picture (a spinner in its place
// while the crop is made), the shape, the zoom, the hint and the buttons.
CropDialogControls makeCropDialog(QWidget* context, const QImage& image, bool circle)
{
    CropDialogControls c;
    const AppStrings& strings = AppStrings::of(context);
    const AppTheme& theme = themeOf(context);
    QWidget* window = context->window();
    c.dialog = new QDialog(window);
    QDialog* dialog = c.dialog;
    dialog->setObjectName(QStringLiteral("imageCropDialog"));
    dialog->setWindowModality(Qt::WindowModal);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setMaximumWidth(window->width() > 600 ? 500 : window->width() * 95 / 100);
    auto* layout = new QVBoxLayout(dialog);
    auto* header = new QHBoxLayout;
    auto* title = new QLabel(strings(pickersAndTilesTexts::cropImage), dialog);
    title->setFont(theme.font(TextStyleRole::titleLarge));
    header->addWidget(title, 1);
    c.close = iconToolButton(QStringLiteral("imageCropClose"), materialIcon::close, theme.scheme.onSurface,
                             strings(pickersAndTilesTexts::cancel), dialog);
    header->addWidget(c.close);
    layout->addLayout(header);
    c.view = new CropView(image, dialog);
    c.view->circle = circle;
    layout->addWidget(c.view, 0, Qt::AlignHCenter);
    // While the crop is made the area shows only a spinner.
    auto* spinner = new QWidget(dialog);
    c.spinner = spinner;
    spinner->setObjectName(QStringLiteral("imageCropSpinner"));
    spinner->setFixedSize(cropAreaSize, cropAreaSize);
    auto* spinnerColumn = new QVBoxLayout(spinner);
    auto* busy = new QProgressBar(spinner);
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
    QPushButton* circleButton = c.circleButton = variantButton(QStringLiteral("imageCropCircle"), strings(pickersAndTilesTexts::circle), "outlined", dialog);
    QPushButton* squareButton = c.squareButton = variantButton(QStringLiteral("imageCropSquare"), strings(pickersAndTilesTexts::square), "outlined", dialog);
    for (auto* b : {circleButton, squareButton})
        b->setCheckable(true);
    shapeRow->addWidget(circleButton);
    shapeRow->addWidget(squareButton);
    shapeRow->addStretch(1);
    layout->addLayout(shapeRow);
    auto* zoomRow = new QHBoxLayout;
    c.out = iconToolButton(QStringLiteral("imageCropZoomOut"), materialIcon::zoomOut, theme.scheme.onSurface,
                           strings(pickersAndTilesTexts::zoomOut), dialog);
    c.slider = new QSlider(Qt::Horizontal, dialog);
    c.slider->setObjectName(QStringLiteral("imageCropSlider"));
    c.slider->setRange(10, 400);
    c.in = iconToolButton(QStringLiteral("imageCropZoomIn"), materialIcon::zoomIn, theme.scheme.onSurface,
                          strings(pickersAndTilesTexts::zoomIn), dialog);
    zoomRow->addWidget(c.out);
    zoomRow->addWidget(c.slider, 1);
    zoomRow->addWidget(c.in);
    layout->addLayout(zoomRow);
    c.zoomLabel = new QLabel(dialog);
    c.zoomLabel->setObjectName(QStringLiteral("imageCropZoomLabel"));
    layout->addWidget(c.zoomLabel, 0, Qt::AlignHCenter);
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
    QPushButton* resetButton = c.resetButton = variantButton(QStringLiteral("imageCropReset"), strings(pickersAndTilesTexts::reset), "text", dialog);
    resetButton->setIcon(materialIconOf(materialIcon::refresh, theme.scheme.primary, 18));
    c.cancel = variantButton(QStringLiteral("imageCropCancel"), strings(pickersAndTilesTexts::cancel), "text", dialog);
    c.confirm = variantButton(QStringLiteral("imageCropConfirm"), strings(pickersAndTilesTexts::confirm), "filled", dialog);
    footer->addWidget(resetButton);
    footer->addWidget(c.cancel);
    footer->addWidget(c.confirm);
    layout->addLayout(footer);

    return c;
}

// The shape, zoom and reset change the picture; confirm crops it into `result` (a PNG, none when
// it fails) and closes the dialog, every control off meanwhile.
void connectCropControls(const CropDialogControls& c, const AppStrings& strings,
    std::shared_ptr<std::optional<QByteArray>> result)
{
    CropView* view = c.view;
    QWidget* spinner = c.spinner;
    QToolButton* close = c.close;
    QPushButton* circleButton = c.circleButton;
    QPushButton* squareButton = c.squareButton;
    QToolButton* out = c.out;
    QSlider* slider = c.slider;
    QToolButton* in = c.in;
    QLabel* zoomLabel = c.zoomLabel;
    QPushButton* resetButton = c.resetButton;
    QPushButton* cancel = c.cancel;
    QPushButton* confirm = c.confirm;
    QDialog* dialog = c.dialog;
    auto zoom = std::make_shared<double>(1.0);
    auto refresh = [=] {
        circleButton->setChecked(view->circle);
        squareButton->setChecked(!view->circle);
        // The chosen segment is drawn filled.
        for (auto* b : {circleButton, squareButton}) {
            b->setProperty("variant", b->isChecked() ? "filled" : "outlined");
            b->style()->unpolish(b);
            b->style()->polish(b);
        }
        out->setEnabled(*zoom > 0.1 + 1e-9);
        in->setEnabled(*zoom < 4.0 - 1e-9);
        const QSignalBlocker block(slider);
        slider->setValue(static_cast<int>(std::lround(std::clamp(*zoom, 0.1, 4.0) * 100)));
        zoomLabel->setText(strings(pickersAndTilesTexts::zoom) + QString::number(std::lround(*zoom * 100)) + u'%');
        view->redraw();
    };
    // The buttons and the slider scale the picture from where it is, also after gestures.
    const auto scaleBy = [=](double factor, double newZoom) {
        view->scale *= factor;
        *zoom = newZoom;
        refresh();
    };
    QObject::connect(in, &QToolButton::clicked, dialog, [=] { scaleBy(1.15, std::clamp(*zoom * 1.15, 0.1, 4.0)); });
    QObject::connect(out, &QToolButton::clicked, dialog, [=] { scaleBy(0.85, std::clamp(*zoom * 0.85, 0.1, 4.0)); });
    QObject::connect(slider, &QSlider::valueChanged, dialog, [=](int v) { scaleBy(v / 100.0 / *zoom, v / 100.0); });
    QObject::connect(resetButton, &QPushButton::clicked, dialog, [=] {
        view->scale = 1.0;
        view->offset = {};
        *zoom = 1.0;
        refresh();
    });
    QObject::connect(circleButton, &QPushButton::clicked, dialog, [=] {
        view->circle = true;
        refresh();
    });
    QObject::connect(squareButton, &QPushButton::clicked, dialog, [=] {
        view->circle = false;
        refresh();
    });
    QObject::connect(close, &QToolButton::clicked, dialog, &QDialog::reject);
    QObject::connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
    QObject::connect(confirm, &QPushButton::clicked, dialog, [=] {
        // Processing: every control off for good, the spinner in place of the picture and of the
        // confirm caption; the dialog always closes, with the PNG or without a result.
        for (QWidget* w : std::initializer_list<QWidget*>{close, cancel, confirm, resetButton, in, out, slider,
                                                         circleButton, squareButton})
            w->setEnabled(false);
        view->hide();
        spinner->show();
        confirm->setText(QStringLiteral("\u2026"));
        QPointer<QDialog> shown(dialog);
        QTimer::singleShot(0, dialog, [=] {
            try {
                const QImage cropped = view->framedCrop(512);
                QByteArray png;
                QBuffer buffer(&png);
                buffer.open(QIODevice::WriteOnly);
                if (!cropped.isNull() && cropped.save(&buffer, "PNG"))
                    *result = png;
            } catch (const std::exception&) {
                result->reset();
            }
            if (shown)
                shown->accept();
        });
    });
    refresh();
}

} // namespace

QCoro::Task<std::optional<QByteArray>> showImageCropDialog(QWidget* context, QByteArray imageBytes, bool circle)
{
    if (!context)
        co_return std::nullopt;
    const QImage image = QImage::fromData(imageBytes);
    if (image.isNull())
        co_return std::nullopt;
    const CropDialogControls controls = makeCropDialog(context, image, circle);
    QDialog* dialog = controls.dialog;
    auto result = std::make_shared<std::optional<QByteArray>>();
    connectCropControls(controls, AppStrings::of(context), result);
    const int code = co_await openAndAwait(dialog);
    if (code != QDialog::Accepted)
        co_return std::nullopt;
    co_return *result;
}

} // namespace quorvane
