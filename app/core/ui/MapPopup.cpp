/*
 * Keeps a small text callout pinned to a geographic point over a map. A non-empty owner string is
 * the open state: open() sets it, close() clears it, and place() does nothing without it. Camera
 * signals, the map's resize and move events and changes of text, anchor or offset lead to place(),
 * which recomputes the geometry from the stored point.
 */
#include "core/ui/MapPopup.h"

#include "core/shell/CommonTexts.h"
#include "core/ui/MaterialIcons.h"
#include "core/ui/TextLabels.h"
#include "core/ui/ThemeAccess.h"
#include "core/ui/TileMapWidget.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace quorvane {

// The numbers are written in the C locale, so 52.52 and 13.405 give "52.52000, 13.40500" whatever
// the language; only the title depends on it.
QString streetViewPinText(webMercator::GeoPoint at, Language language)
{
    return commonTexts::streetView.pick(language) + u'\n' + QString::number(at.lat, 'f', 5) + QStringLiteral(", ")
        + QString::number(at.lng, 'f', 5);
}

MapPopup::MapPopup(TileMapWidget* map, QWidget* host)
    : QFrame(host), m_map(map), m_text(plainTextLabel(this)), m_action(new QPushButton(this)), m_close(new QToolButton(this))
{
    setFrameShape(QFrame::StyledPanel);
    setAutoFillBackground(true);
    setFixedWidth(280);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(10, 8, 10, 8);
    auto* top = new QHBoxLayout;
    top->setContentsMargins(0, 0, 0, 0);
    m_text->setWordWrap(true);
    top->addWidget(m_text, 1);
    m_close->setAutoRaise(true);
    m_close->setIcon(materialIconOf(materialIcon::close, palette().color(QPalette::WindowText), 16));
    // Small in the popup's corner: the app's tool buttons would take a large part of its text row.
    fixToolButtonSize(m_close, QSize(22, 22));
    m_close->hide();
    top->addWidget(m_close, 0, Qt::AlignTop);
    layout->addLayout(top);
    m_action->setFlat(true);
    m_action->hide();
    layout->addWidget(m_action);
    hide();
    connect(m_action, &QPushButton::clicked, this, &MapPopup::actionClicked);
    // close() runs first, so a slot on closedByUser finds isOpen() false and owner() already
    // empty.
    connect(m_close, &QToolButton::clicked, this, [this] {
        close();
        emit closedByUser();
    });
    connect(m_map, &TileMapWidget::cameraChanged, this, &MapPopup::place);
    m_map->installEventFilter(this);
}

// `owner` must not be empty, since place() would take the popup for closed. The action, close
// button and offset stay as earlier calls left them.
void MapPopup::open(const QString& owner, const QString& text, webMercator::GeoPoint at)
{
    m_owner = owner;
    m_at = at;
    m_text->setText(text);
    show();
    raise();
    adjustSize();
    place();
}

void MapPopup::close()
{
    m_owner.clear();
    hide();
}

void MapPopup::setText(const QString& text)
{
    m_text->setText(text);
    adjustSize();
    place();
}

void MapPopup::setAnchor(webMercator::GeoPoint at)
{
    m_at = at;
    place();
}

void MapPopup::setOffsetAbove(int pixels)
{
    m_offsetAbove = pixels;
    place();
}

void MapPopup::setAction(const QString& label)
{
    m_action->setText(label);
    m_action->setVisible(!label.isEmpty());
}

void MapPopup::setClosable(bool closable)
{
    m_close->setVisible(closable);
}

void MapPopup::place()
{
    if (m_owner.isEmpty() || !parentWidget())
        return;
    // mapTo() needs the popup's parent to be an ancestor of the map.
    const QPointF at = m_map->mapTo(parentWidget(), m_map->toScreen(m_at).toPoint());
    // The text wraps, so the height follows from the width. With the anchor at (400, 300), a size
    // of 280 x 60 and an offset of 26, the popup lands at (260, 214).
    const QSize size(width(), layout()->heightForWidth(width()));
    setGeometry(int(at.x() - size.width() / 2.0), int(at.y() - m_offsetAbove - size.height()), size.width(), size.height());
}

// The icon's colour is fixed when it is drawn, so a palette change needs a new icon.
void MapPopup::changeEvent(QEvent* event)
{
    QFrame::changeEvent(event);
    if (event->type() == QEvent::PaletteChange)
        m_close->setIcon(materialIconOf(materialIcon::close, palette().color(QPalette::WindowText), 16));
}

bool MapPopup::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_map && (event->type() == QEvent::Resize || event->type() == QEvent::Move))
        place();
    return QFrame::eventFilter(watched, event);
}

} // namespace quorvane
