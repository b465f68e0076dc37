// The start-up measurement's baseline: a bare Qt Widgets window of the main window's size (so both
// fill as many pixels on their first paint) that prints the time to its first paint in the same form
// as the application's start-up probe, then ends.
#include <QApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QPaintEvent>
#include <QTimer>
#include <QWidget>

#include <cstdio>

namespace {

class FirstPaintWindow : public QWidget {
public:
    explicit FirstPaintWindow(const QElapsedTimer& sinceMain) : m_sinceMain(sinceMain) {}

protected:
    void paintEvent(QPaintEvent* event) override
    {
        QWidget::paintEvent(event);
        if (m_done)
            return;
        m_done = true;
        std::printf("startup-first-paint-ms %lld epoch-ms %lld\n", static_cast<long long>(m_sinceMain.elapsed()),
                    static_cast<long long>(QDateTime::currentMSecsSinceEpoch()));
        std::fflush(stdout);
        QTimer::singleShot(0, qApp, &QCoreApplication::quit);
    }

private:
    const QElapsedTimer& m_sinceMain;
    bool m_done = false;
};

} // namespace

int main(int argc, char** argv)
{
    QElapsedTimer sinceMain;
    sinceMain.start();
    QApplication application(argc, argv);
    FirstPaintWindow window(sinceMain);
    window.resize(1280, 800);
    window.show();
    return QApplication::exec();
}
