// A switch of theme on a 1440 x 900 window of some 320 widgets (a side column of buttons and a
// page of form rows in a scroll area, the page built again on the turn after a change of look, as
// the application's pages are), from the switch until its fade has ended and the window is still,
// beside one drawing of the same window's widgets. The time to read is the process's processor
// time: the fade's 200 ms on the clock are the same whatever it draws. Run by hand:
//   build/app/core/tests/ui/core_theme_switch_benchmark

#include "core/shell/AppTheme.h"
#include "core/ui/ScreenState.h"
#include "core/ui/ThemeAccess.h"
#include "core/ui/ThemeTransition.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QImage>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QSet>
#include <QVBoxLayout>

using namespace quorvane;

namespace {

// A page that builds its rows again on the turn after a change of language or theme.
class FormPage : public QWidget {
public:
    explicit FormPage(QWidget* parent) : QWidget(parent)
    {
        m_layout = new QVBoxLayout(this);
        build();
    }

protected:
    void changeEvent(QEvent* event) override
    {
        rebuildOnLookChange(this, event, m_pending, [this] { build(); });
        QWidget::changeEvent(event);
    }

private:
    void build()
    {
        clearBuiltContent(this, m_layout);
        auto* rows = new QWidget(this);
        auto* grid = new QGridLayout(rows);
        for (int row = 0; row < 60; ++row) {
            grid->addWidget(new QLabel(QStringLiteral("Field %1").arg(row), rows), row, 0);
            grid->addWidget(new QLineEdit(QStringLiteral("Value %1").arg(row), rows), row, 1);
            auto* choice = new QComboBox(rows);
            choice->addItems({QStringLiteral("First"), QStringLiteral("Second")});
            grid->addWidget(choice, row, 2);
            grid->addWidget(new QCheckBox(QStringLiteral("Kept"), rows), row, 3);
            grid->addWidget(variantButton(QStringLiteral("rowAction"), QStringLiteral("Open"), row % 2 ? "outlined" : "text", rows),
                            row, 4);
        }
        m_layout->addWidget(rows);
        rows->show();
    }

    QVBoxLayout* m_layout;
    bool m_pending = false;
};

struct Window {
    QWidget window;

    Window()
    {
        applyApplicationTheme(buildLightTheme());
        applyTheme(buildLightTheme(), &window);
        window.resize(1440, 900);
        auto* row = new QHBoxLayout(&window);
        auto* side = new QWidget(&window);
        auto* column = new QVBoxLayout(side);
        for (int i = 0; i < 12; ++i)
            column->addWidget(variantButton(QStringLiteral("sideEntry"), QStringLiteral("Entry %1").arg(i), "text", side));
        column->addStretch(1);
        row->addWidget(side);
        auto* scroll = new QScrollArea(&window);
        scroll->setWidgetResizable(true);
        scroll->setWidget(new FormPage(scroll));
        row->addWidget(scroll, 1);
        window.show();
        settle();
    }

    bool fading() const
    {
        const QWidget* fade = window.findChild<QWidget*>(QStringLiteral("themeTransition"));
        return fade && fade->isVisible();
    }

    void settle()
    {
        for (int turn = 0; turn < 3; ++turn)
            QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // What the application's switch does (root/Appearance.cpp).
    void switchTo(bool dark)
    {
        const AppTheme theme = dark ? buildDarkTheme() : buildLightTheme();
        ThemeTransition::run(&window, [&] {
            applyApplicationTheme(theme);
            applyTheme(theme, &window);
            refreshFromScope(&window);
        });
        while (fading())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        settle();
    }
};

// The paints the window's widgets (the fade's own overlay left out) are given, and how many of
// them are drawn.
class PaintCount : public QObject {
public:
    explicit PaintCount(QWidget* window) : m_window(window) { qApp->installEventFilter(this); }
    ~PaintCount() override { qApp->removeEventFilter(this); }
    int paints = 0;
    QSet<const QObject*> drawn;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint && watched->objectName() != QStringLiteral("themeTransition")
            && m_window->isAncestorOf(static_cast<QWidget*>(watched))) {
            ++paints;
            drawn.insert(watched);
        }
        return false;
    }

private:
    QWidget* m_window;
};

void BM_ThemeSwitch(benchmark::State& state)
{
    Window w;
    bool dark = false;
    int paints = 0;
    int drawn = 0;
    for (auto _ : state) {
        dark = !dark;
        PaintCount count(&w.window);
        w.switchTo(dark);
        paints += count.paints;
        drawn += int(count.drawn.size());
    }
    state.counters["widgets_drawn"] = double(drawn) / double(state.iterations());
    state.counters["paints_per_drawn_widget"] = double(paints) / std::max(1, drawn);
}

void BM_PlainRepaintAnchor(benchmark::State& state)
{
    Window w;
    QImage picture(w.window.size() * w.window.devicePixelRatio(), QImage::Format_ARGB32_Premultiplied);
    picture.setDevicePixelRatio(w.window.devicePixelRatio());
    int paints = 0;
    int drawn = 0;
    for (auto _ : state) {
        PaintCount count(&w.window);
        w.window.render(&picture);
        paints += count.paints;
        drawn += int(count.drawn.size());
    }
    state.counters["widgets_drawn"] = double(drawn) / double(state.iterations());
    state.counters["paints_per_drawn_widget"] = double(paints) / std::max(1, drawn);
}

} // namespace

BENCHMARK(BM_ThemeSwitch)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->Iterations(20);
BENCHMARK(BM_PlainRepaintAnchor)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();
