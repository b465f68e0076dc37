/*
 * Works out an avatar's text and colours as a WorkerAvatarLook and draws it with one painting
 * function, which serves both the widget here and item delegates that have only a painter. The
 * factories choose the look, and the widget keeps it and repaints from it.
 */
#include "people/ui/WorkerAvatar.h"

#include "core/runtime/TextPair.h"
#include "core/shell/AppStrings.h"
#include "core/ui/ItemPainting.h"
#include "core/ui/MaterialIcons.h"
#include "core/ui/MessageHost.h"
#include "core/ui/SystemOpener.h"
#include "core/ui/TextLabels.h"
#include "core/ui/ThemeAccess.h"
#include "people/logic/WorkerViewRules.h"
#include "people/ui/WorkerViewPieces.h"

#include <QPainter>

namespace quorvane {

WorkerAvatarLook workerInitialsAvatar(const QString& name, bool active, const AppPalette& palette)
{
    if (!active)
        return {workerInitials(name), palette.neutral200, palette.neutral300, palette.neutral500};
    const QColor color = workerAvatarColor(name);
    return {workerInitials(name), withAlpha(color, 0.15), color, color};
}

WorkerAvatarLook workerLetterAvatar(const QString& name, const QColor& fill, const QColor& ink)
{
    // "anna" gives "A" and an empty name gives "?". The border repeats the fill, so no separate
    // ring shows.
    return {name.isEmpty() ? QStringLiteral("?") : name.left(1).toUpper(), fill, fill, ink};
}

void paintWorkerAvatar(QPainter* painter, const QRectF& rect, const WorkerAvatarLook& look, const QFont& base)
{
    QFont font = base;
    // Two fifths of the width in whole pixels, but never below 10: a 44-pixel avatar gets 17, a
    // 20-pixel one gets 10 instead of 8.
    font.setPixelSize(std::max(10, int(rect.width()) * 2 / 5));
    font.setWeight(QFont::DemiBold);
    itemPainting::paintAvatar(painter, rect, look.text, look.fill, look.ink, font, look.border);
}

WorkerAvatar* WorkerAvatar::initials(const QString& name, bool active, int size, QWidget* parent)
{
    // The palette is read once, so the widget keeps the colours it was created with.
    return new WorkerAvatar(workerInitialsAvatar(name, active, themeOf(parent).palette), size, parent);
}

WorkerAvatar* WorkerAvatar::letter(const QString& name, const QColor& fill, const QColor& text, int size,
    QWidget* parent)
{
    return new WorkerAvatar(workerLetterAvatar(name, fill, text), size, parent);
}

WorkerAvatar::WorkerAvatar(WorkerAvatarLook look, int size, QWidget* parent)
    : QWidget(parent), m_look(std::move(look)), m_size(size)
{
    setObjectName(QStringLiteral("workerAvatar"));
    setFixedSize(size, size);
}

void WorkerAvatar::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    paintWorkerAvatar(&painter, QRectF(rect()), m_look, font());
}

} // namespace quorvane
