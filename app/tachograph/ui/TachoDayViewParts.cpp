/*
 * Maps activity types to an icon glyph and a two-language label, and builds the small labels that
 * show icons and text. iconTile() starts from iconLabel() and restyles the result, while
 * styledText() and monospaceFont() work on their own. Nothing here keeps state, and each widget is
 * created under the parent passed in.
 */
#include "tachograph/ui/TachoDayViewParts.h"

#include "core/shell/CommonTexts.h"
#include "core/ui/FontSizes.h"
#include "core/ui/MaterialIcons.h"
#include "core/ui/TextLabels.h"
#include "core/ui/ThemeAccess.h"
#include "tachograph/data/TachographSharedTexts.h"

#include <QFontDatabase>
#include <QLabel>

namespace quorvane::tachoDayParts {

char16_t activityGlyph(TachoActivityType type)
{
    // There is no default case, so a compiler that checks enum switches can report a type added
    // later. The unknown type, or a value outside the listed ones, leaves the switch and gets the
    // help glyph.
    switch (type) {
    case TachoActivityType::rest: return materialIcon::hotel;
    case TachoActivityType::availability: return materialIcon::gridView;
    case TachoActivityType::work: return materialIcon::build;
    case TachoActivityType::driving: return materialIcon::directionsCar;
    case TachoActivityType::unknown: break;
    }
    return materialIcon::helpOutline;
}

TextPair activityLabel(TachoActivityType type)
{
    using namespace tachoDayTexts;
    switch (type) {
    case TachoActivityType::rest: return tachographSharedTexts::rest;
    case TachoActivityType::availability: return available;
    case TachoActivityType::work: return tachographSharedTexts::work;
    case TachoActivityType::driving: return tachographSharedTexts::drive;
    case TachoActivityType::unknown: break;
    }
    return commonTexts::unknown;
}

QLabel* iconLabel(char16_t icon, const QColor& color, int pixels, QWidget* parent)
{
    QLabel* label = plainTextLabel(QString(QChar(icon)), parent);
    label->setFont(materialIconFont(pixels));
    label->setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(cssColor(color)));
    label->setAlignment(Qt::AlignCenter);
    return label;
}

QLabel* iconTile(char16_t icon, const QColor& color, const QColor& fill, int side, int pixels, int radius, QWidget* parent)
{
    QLabel* label = iconLabel(icon, color, pixels, parent);
    label->setFixedSize(side, side);
    // setStyleSheet() replaces the sheet set by iconLabel(), so the text colour is given again.
    // The two-argument arg() fills %1 and %2 in one pass and leaves %3 for the radius.
    label->setStyleSheet(QStringLiteral("color: %1; background: %2; border-radius: %3px;")
                             .arg(cssColor(color), cssColor(fill)).arg(radius));
    return label;
}

QLabel* styledText(const QString& text, const QString& objectName, QWidget* parent, int weight,
                   std::optional<QColor> color, double scale)
{
    QLabel* label = plainTextLabel(text, objectName, parent);
    QFont font = label->font();
    font.setWeight(static_cast<QFont::Weight>(weight));
    if (scale != 1.0)
        font = scaledBy(font, scale);
    label->setFont(font);
    if (color)
        label->setStyleSheet(QStringLiteral("color: %1;").arg(cssColor(*color)));
    return label;
}

QFont monospaceFont(const QFont& base, int weight)
{
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    // QFont::pixelSize() is -1 for a font sized in points, so the size is copied in the unit the
    // base uses: a 13 px base gives 13 px, a 9.5 pt base takes the else branch.
    if (base.pixelSize() > 0)
        font.setPixelSize(base.pixelSize());
    else
        font.setPointSizeF(base.pointSizeF());
    font.setWeight(static_cast<QFont::Weight>(weight));
    return font;
}

} // namespace quorvane::tachoDayParts
