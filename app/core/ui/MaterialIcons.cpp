/*
 * Draws single glyphs of the icon font, either into a QIcon with a normal and a faded picture or
 * directly in a widget's paint event. materialIconOf() first looks in a process-wide store that
 * prepareMaterialIcons() fills, and draws the pictures itself when they are not there, without
 * adding them. A mutex guards the store, and both icon paths and the widget share drawGlyph().
 */
#include "core/ui/MaterialIcons.h"
#include "core/ui/PreparedMaterialIcons.h"

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPixmap>

#include <mutex>
#include <optional>

namespace quorvane {

QString materialIconFamily()
{
    return QStringLiteral("Quorvane Icons");
}

QFont materialIconFont(int pixelSize)
{
    QFont font(materialIconFamily());
    font.setPixelSize(pixelSize);
    // Without merging, a glyph the icon font lacks is not taken from some other font.
    font.setStyleStrategy(QFont::NoFontMerging);
    return font;
}

static void drawGlyph(QPainter& painter, const QRect& rect, char16_t glyph, const QColor& color, int pixelSize)
{
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setFont(materialIconFont(pixelSize));
    painter.setPen(color);
    painter.drawText(rect, Qt::AlignCenter, QString(QChar(glyph)));
}

namespace {
// An icon's two pictures: as it is, and faded for a disabled control.
struct IconPictures {
    QImage normal;
    QImage disabled;
};

// The first four fields together are the key of the pictures.
struct PreparedIcon {
    char16_t glyph;
    QRgb color;
    int pixelSize;
    qreal ratio;
    IconPictures pictures;
};

// What was drawn beforehand, kept for the whole process; a handful of entries.
struct PreparedIcons {
    std::mutex mutex;
    std::vector<PreparedIcon> icons;
};

// Built on first use; C++ makes the initialisation of a local static thread-safe.
PreparedIcons& preparedIcons()
{
    static PreparedIcons prepared;
    return prepared;
}

// All four values must match exactly, the ratio included. The result is a copy that shares its
// pixels, so it stays valid after the lock is released.
std::optional<IconPictures> preparedPictures(char16_t glyph, const QColor& color, int pixelSize, qreal ratio)
{
    PreparedIcons& prepared = preparedIcons();
    const std::lock_guard lock(prepared.mutex);
    for (const PreparedIcon& icon : prepared.icons) {
        if (icon.glyph == glyph && icon.color == color.rgba() && icon.pixelSize == pixelSize && icon.ratio == ratio)
            return icon.pictures;
    }
    return std::nullopt;
}

// Images, not pixmaps: an image may be drawn on any thread. The pixmaps made from them show the
// same pixels as ones drawn directly.
QImage glyphPicture(char16_t glyph, const QColor& color, int pixelSize, qreal ratio)
{
    // The image is sized in device pixels and painted in logical ones: size 16 at ratio 1.5 gives
    // 24 x 24 pixels, while the painter still works in a 16 x 16 square.
    QImage image(QSize(pixelSize, pixelSize) * ratio, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    // A new QImage holds uninitialised pixels, and the glyph covers only part of them.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    drawGlyph(painter, QRect(0, 0, pixelSize, pixelSize), glyph, color, pixelSize);
    return image;
}

IconPictures iconPictures(char16_t glyph, const QColor& color, int pixelSize, qreal ratio)
{
    QColor faded = color;
    // This replaces the colour's own alpha rather than scaling it.
    faded.setAlphaF(0.38);
    return {glyphPicture(glyph, color, pixelSize, ratio), glyphPicture(glyph, faded, pixelSize, ratio)};
}
} // namespace

QIcon materialIconOf(char16_t glyph, const QColor& color, int pixelSize)
{
    // The application's ratio is the highest among its screens. Pictures prepared for another
    // ratio are not found and get drawn here.
    const qreal ratio = qGuiApp ? qGuiApp->devicePixelRatio() : 1.0;
    std::optional<IconPictures> pictures = preparedPictures(glyph, color, pixelSize, ratio);
    if (!pictures)
        pictures = iconPictures(glyph, color, pixelSize, ratio);
    QIcon icon(QPixmap::fromImage(pictures->normal));
    icon.addPixmap(QPixmap::fromImage(pictures->disabled), QIcon::Disabled);
    return icon;
}

// Returns how many icons were newly drawn; one already stored, also by an earlier entry of the
// same list, is skipped.
int prepareMaterialIcons(const std::vector<MaterialIconRequest>& icons, qreal ratio)
{
    int drawn = 0;
    for (const MaterialIconRequest& request : icons) {
        if (preparedPictures(request.glyph, request.color, request.pixelSize, ratio))
            continue;
        // Drawn before the lock is taken, so that lookups on other threads do not wait for the
        // painting.
        IconPictures pictures = iconPictures(request.glyph, request.color, request.pixelSize, ratio);
        PreparedIcons& prepared = preparedIcons();
        const std::lock_guard lock(prepared.mutex);
        prepared.icons.push_back({request.glyph, request.color.rgba(), request.pixelSize, ratio, std::move(pictures)});
        ++drawn;
    }
    return drawn;
}

MaterialIconLabel::MaterialIconLabel(char16_t glyph, int pixelSize, QWidget* parent)
    : QWidget(parent), m_glyph(glyph), m_size(pixelSize)
{
    setFixedSize(pixelSize, pixelSize);
    setAttribute(Qt::WA_TranslucentBackground);
}

void MaterialIconLabel::setGlyph(char16_t glyph)
{
    if (glyph != m_glyph) {
        m_glyph = glyph;
        update();
    }
}

void MaterialIconLabel::setColor(const QColor& color)
{
    m_color = color;
    update();
}

void MaterialIconLabel::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // The palette is read at each paint, so a label without a colour of its own follows theme
    // changes.
    QColor color = m_color.isValid() ? m_color : palette().color(QPalette::WindowText);
    if (!isEnabled())
        color.setAlphaF(0.38);
    drawGlyph(painter, rect(), m_glyph, color, m_size);
}

} // namespace quorvane
