#pragma once

#include <QPixmap>
#include <QSize>
#include <QWidget>

namespace quorvane {

// Starts reading the sign-in page's logo on a worker thread, so that the first `AppLogo` finds
// it read; the application calls it once at start. Without it, `AppLogo` reads the logo itself.
void startReadingAppLogo();

// The logo of the sign-in page, 80 px high, scaled to fit.
class AppLogo : public QWidget {
    Q_OBJECT
public:
    explicit AppLogo(QWidget* parent = nullptr);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QPixmap m_logo;
};

} // namespace quorvane
