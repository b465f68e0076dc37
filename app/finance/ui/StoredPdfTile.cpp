/*
 * Draws a clickable card for a stored PDF and shortens its file name for display. The constructor
 * builds the whole card once from the path, and a left click later hands that same full path, not
 * the shortened name, to the callback.
 */
#include "finance/ui/StoredPdfTile.h"

#include "core/shell/AppTheme.h"
#include "core/ui/MaterialIcons.h"
#include "core/ui/ModalDialogs.h"
#include "core/ui/ThemeAccess.h"

#include <QBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPointer>

using namespace Qt::StringLiterals;

namespace quorvane {

QString storedPdfTileFileName(const QString& path)
{
    const QString name = path.section(u'/', -1);
    if (name.isEmpty())
        return u"invoice-attachment.pdf"_s;
    if (name.size() <= 30)
        return name;
    // Keeps the start and the file extension readable: a name of 31 characters becomes 15 + 3 + 10
    // = 28.
    return name.left(15) + u"..."_s + name.right(10);
}

StoredPdfTile::StoredPdfTile(const QString& path, const QString& title, std::function<void(QString)> open, QWidget* parent)
    : QFrame(parent), m_path(path), m_open(std::move(open))
{
    setObjectName(u"storedPdfTile"_s);
    // Without a path no layout or labels are built. The zero fixed size keeps the tile empty even
    // if something shows it again.
    if (path.isEmpty()) {
        hide();
        setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
        setFixedSize(0, 0);
        return;
    }
    const AppTheme& theme = themeOf(parent ? parent : this);
    // QLabel is a QFrame too, so the selector names this object; a plain QFrame rule would also
    // put the border round the labels.
    setStyleSheet(u"QFrame#storedPdfTile { border: 1px solid %1; border-radius: 8px; }"_s.arg(
        cssColor(theme.scheme.outlineVariant)));
    setCursor(Qt::PointingHandCursor);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(12, 10, 12, 10);
    auto* mark = new MaterialIconLabel(materialIcon::pictureAsPdf, 32, this);
    mark->setColor(QColor(244, 67, 54));
    row->addWidget(mark);
    auto* texts = new QVBoxLayout;
    auto* heading = new QLabel(title, this);
    heading->setObjectName(u"storedPdfTileTitle"_s);
    heading->setTextFormat(Qt::PlainText);
    QFont bold = heading->font();
    bold.setBold(true);
    heading->setFont(bold);
    texts->addWidget(heading);
    auto* name = new QLabel(storedPdfTileFileName(path), this);
    name->setObjectName(u"storedPdfTileFileName"_s);
    name->setTextFormat(Qt::PlainText);
    name->setStyleSheet(u"color: %1;"_s.arg(cssColor(theme.scheme.onSurfaceVariant)));
    texts->addWidget(name);
    row->addLayout(texts, 1);
    auto* openMark = new MaterialIconLabel(materialIcon::openInNew, 20, this);
    row->addWidget(openMark);
}

void StoredPdfTile::mouseReleaseEvent(QMouseEvent* event)
{
    // Qt sends the release to the widget that was pressed, so the position check lets the user
    // cancel by dragging off the tile. The tile must still exist when the callback returns,
    // because the base handler runs next.
    if (!m_path.isEmpty() && m_open && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        m_open(m_path);
    QFrame::mouseReleaseEvent(event);
}

} // namespace quorvane
