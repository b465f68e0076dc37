#pragma once

#include "core/runtime/TextPair.h"
#include "core/ui/WebMercator.h"

#include <QFrame>
#include <QString>

class QLabel;
class QPushButton;
class QToolButton;

namespace quorvane {

class TileMapWidget;

// The Street View pin's popup on every map: its title, the point and the link that opens it.
// "Street View" and the point as latitude, ", " and longitude with 5 decimals, on two lines.
QString streetViewPinText(webMercator::GeoPoint at, Language language);

// A small callout over a map, anchored above a geographic point and moved with the camera: plain
// text (provider and user texts are never markup), an optional action button and an optional close
// button. The popup is a child of `host`, which must hold the map.
class MapPopup : public QFrame {
    Q_OBJECT
public:
    MapPopup(TileMapWidget* map, QWidget* host);

    // Shows `text` above `at`, owned by `owner` (who may close or refresh it later).
    void open(const QString& owner, const QString& text, webMercator::GeoPoint at);
    void close();
    const QString& owner() const { return m_owner; }
    bool isOpen() const { return !m_owner.isEmpty(); }
    void setText(const QString& text);
    void setAnchor(webMercator::GeoPoint at);
    // Pixels between the anchor and the popup's lower edge.
    void setOffsetAbove(int pixels);
    // Empty: no action button.
    void setAction(const QString& label);
    void setClosable(bool closable);
    QLabel* textLabel() const { return m_text; }
    QPushButton* actionButton() const { return m_action; }
    QToolButton* closeButton() const { return m_close; }
    // Moves the popup to its anchor (the map moved or was resized).
    void place();

signals:
    void actionClicked();
    // The close button was pressed (the popup is already closed).
    void closedByUser();

protected:
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    TileMapWidget* m_map;
    QLabel* m_text;
    QPushButton* m_action;
    QToolButton* m_close;
    QString m_owner;
    webMercator::GeoPoint m_at;
    int m_offsetAbove = 26;
};

} // namespace quorvane
