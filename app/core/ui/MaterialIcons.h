#pragma once

#include "core/runtime/MaterialIconCodes.h"

#include <QColor>
#include <QFont>
#include <QIcon>
#include <QString>
#include <QWidget>

namespace quorvane {

// The family name of the icon font once loaded: the bundled copy carries a name of its own, so
// no system copy of the font (WOFF2, unpacked on every thread that opens it) is picked instead.
QString materialIconFamily();
QFont materialIconFont(int pixelSize);

// The glyph drawn into a square pixmap of `pixelSize` (device-pixel aware), for buttons and menus.
QIcon materialIconOf(char16_t glyph, const QColor& color, int pixelSize);

// One icon glyph as a widget; it takes the colour it is given, or the text colour of its palette.
class MaterialIconLabel : public QWidget {
    Q_OBJECT
public:
    explicit MaterialIconLabel(char16_t glyph, int pixelSize, QWidget* parent = nullptr);

    void setGlyph(char16_t glyph);
    char16_t glyph() const { return m_glyph; }
    // An invalid colour follows the palette's text colour.
    void setColor(const QColor& color);

    QSize sizeHint() const override { return QSize(m_size, m_size); }
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    char16_t m_glyph;
    int m_size;
    QColor m_color;
};

} // namespace quorvane
