#pragma once

#include <QObject>

class QWidget;

namespace quorvane {

// Gives a fleet screen or truck page (the scope) its flat, bordered look over the current theme:
// the page background behind it, surfaces in the surface colour (the palette's in the dark
// theme), cards without shadow at 12 px corners with a 1 px border, chips and input fields at 6 px
// with the border colour. It lives with the scope and follows its theme changes.
class FleetSurfaceTheme : public QObject {
    Q_OBJECT
public:
    // The scope must carry no style sheet of its own.
    explicit FleetSurfaceTheme(QWidget* scope);

    // The sheet the scope gets under the theme it is drawn with.
    static QString styleSheetFor(const QWidget* scope);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void restyle();

    QWidget* m_scope;
};

} // namespace quorvane
