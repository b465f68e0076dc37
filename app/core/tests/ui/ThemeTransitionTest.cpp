#include "core/ui/ThemeTransition.h"

#include "UiTestSupport.h"

#include <QApplication>
#include <QBackingStore>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QVariantAnimation>

using namespace quorvane;
using namespace quorvane::testing;

namespace {
constexpr int stripe = 10;

// One stripe per palette field, in the colours of the theme above it.
class Swatches : public QWidget {
public:
    using QWidget::QWidget;

    int paints = 0;

protected:
    void paintEvent(QPaintEvent*) override
    {
        ++paints;
        QPainter painter(this);
        const auto fields = AppPalette::of(this).fields();
        for (int i = 0; i < AppPalette::fieldCount; ++i)
            painter.fillRect(i * stripe, 0, stripe, height(), *fields[static_cast<std::size_t>(i)]);
    }
};

struct Scene {
    Scene()
    {
        window = makeWindow(QSize(AppPalette::fieldCount * stripe, 120));
        swatches = new Swatches(window.get());
        swatches->setGeometry(window->rect());
    }
    void show()
    {
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    }
    void applyDark() { applyTheme(buildDarkTheme(), window.get()); }
    void applyLight() { applyTheme(buildLightTheme(), window.get()); }
    // Runs a change on screen and waits until the widgets have been drawn under its fade, its
    // animation held at its start.
    void runShown(const std::function<void()>& change)
    {
        const int before = swatches->paints;
        ThemeTransition::run(window.get(), change);
        ASSERT_NE(transition(), nullptr);
        transition()->animation()->pause();
        ASSERT_TRUE(eventually([&] { return swatches->paints > before; }));
        QCoreApplication::processEvents();
    }
    // The fade on screen (one that ended stays, hidden, for the next change).
    ThemeTransition* transition() const { return shownTransitions().value(0); }
    QList<ThemeTransition*> shownTransitions() const
    {
        QList<ThemeTransition*> shown = window->findChildren<ThemeTransition*>(QStringLiteral("themeTransition"));
        shown.removeIf([](ThemeTransition* t) { return t->isHidden(); });
        return shown;
    }
    // What the window shows in each stripe: drawn afresh, or as the window holds it on screen.
    std::vector<QColor> shown(bool onScreen = false) const
    {
        const QImage image = onScreen ? *static_cast<const QImage*>(window->backingStore()->paintDevice()) : window->grab().toImage();
        const double ratio = image.devicePixelRatio();
        std::vector<QColor> colours;
        for (int i = 0; i < AppPalette::fieldCount; ++i)
            colours.push_back(image.pixelColor(QPointF((i * stripe + stripe / 2) * ratio, 60 * ratio).toPoint()));
        return colours;
    }

    std::unique_ptr<QWidget> window;
    Swatches* swatches;
};

void expectShows(const Scene& scene, const AppPalette& expected, const char* when, bool onScreen = false)
{
    const std::vector<QColor> shown = scene.shown(onScreen);
    const auto want = expected.fields();
    for (int i = 0; i < AppPalette::fieldCount; ++i) {
        const QColor& a = shown[static_cast<std::size_t>(i)];
        const QColor& b = *want[static_cast<std::size_t>(i)];
        const int off = std::max({std::abs(a.red() - b.red()), std::abs(a.green() - b.green()),
                                  std::abs(a.blue() - b.blue())});
        EXPECT_LE(off, 2) << when << ": " << AppPalette::fieldNames()[static_cast<std::size_t>(i)] << " shows "
                          << a.name().toStdString() << ", expected " << b.name().toStdString();
    }
}
} // namespace

TEST(ThemeTransition, EveryPaletteColourMovesLinearlyOver200Ms)
{
    Scene scene;
    scene.show();
    scene.runShown([&] { scene.applyDark(); });
    // The widgets are restyled at once; only the picture of the old look fades.
    EXPECT_EQ(&AppPalette::of(scene.swatches), &AppPalette::dark());
    ThemeTransition* transition = scene.transition();
    ASSERT_NE(transition, nullptr);
    QVariantAnimation* animation = transition->animation();
    EXPECT_EQ(animation->duration(), 200);
    EXPECT_EQ(animation->easingCurve().type(), QEasingCurve::Linear);
    for (int ms : {0, 50, 100, 150}) {
        animation->setCurrentTime(ms);
        const double t = ms / 200.0;
        EXPECT_DOUBLE_EQ(transition->progress(), t);
        expectShows(scene, AppPalette::lerp(AppPalette::light(), AppPalette::dark(), t),
                    QByteArray::number(ms).append(" ms").constData());
    }
    animation->resume();
    ASSERT_TRUE(eventually([&] { return scene.transition() == nullptr; }));
    expectShows(scene, AppPalette::dark(), "after the fade");
}

TEST(ThemeTransition, InputPassesThroughWhileItFades)
{
    Scene scene;
    auto* button = new QPushButton(QStringLiteral("Go"), scene.window.get());
    button->setGeometry(20, 20, 80, 40);
    scene.show();
    ThemeTransition::run(scene.window.get(), [&] { scene.applyDark(); });
    ASSERT_NE(scene.transition(), nullptr);
    EXPECT_EQ(QApplication::widgetAt(button->mapToGlobal(button->rect().center())), button);
}

TEST(ThemeTransition, ChangesOffScreenAtOnceAndSecondChangeStartsFromWhatIsShown)
{
    Scene scene;
    bool changed = false;
    ThemeTransition::run(scene.window.get(), [&] {
        changed = true;
        scene.applyDark();
    });
    EXPECT_TRUE(changed);
    EXPECT_EQ(scene.transition(), nullptr);

    scene.applyLight();
    scene.show();
    scene.runShown([&] { scene.applyDark(); });
    scene.transition()->animation()->setCurrentTime(100);
    // Back to light halfway: no jump, the new fade starts from the half-dark picture.
    ThemeTransition::run(scene.window.get(), [&] { scene.applyLight(); });
    ASSERT_EQ(scene.shownTransitions().size(), 1);
    scene.transition()->animation()->pause();
    scene.transition()->animation()->setCurrentTime(0);
    expectShows(scene, AppPalette::lerp(AppPalette::light(), AppPalette::dark(), 0.5), "second change at 0 ms");

    // A resized window shows the new look at once.
    scene.window->resize(scene.window->width() + 40, scene.window->height());
    ASSERT_TRUE(eventually([&] { return scene.transition() == nullptr; }));
    expectShows(scene, AppPalette::light(), "after a resize");
}

// On screen, the fade's frames after the first are drawn from the old picture and the new look as
// the widgets drew it in that first frame: the widgets below are drawn no more until it ends.
TEST(ThemeTransition, OnScreenItsFramesMoveEveryColourWithoutDrawingTheWidgetsBelow)
{
    Scene scene;
    scene.show();
    ASSERT_TRUE(eventually([&] { return scene.swatches->paints > 0; }));
    scene.swatches->paints = 0;
    scene.runShown([&] { scene.applyDark(); });
    QVariantAnimation* animation = scene.transition()->animation();
    expectShows(scene, AppPalette::light(), "first frame", true);
    for (int ms : {50, 100, 150}) {
        animation->setCurrentTime(ms);
        QCoreApplication::sendPostedEvents(scene.window.get(), QEvent::UpdateRequest);
        expectShows(scene, AppPalette::lerp(AppPalette::light(), AppPalette::dark(), ms / 200.0),
                    QByteArray::number(ms).append(" ms on screen").constData(), true);
    }
    animation->resume();
    ASSERT_TRUE(eventually([&] { return scene.transition() == nullptr; }));
    QCoreApplication::processEvents();
    EXPECT_EQ(scene.swatches->paints, 1) << "drawn once, neither per frame nor as the fade ends";
    expectShows(scene, AppPalette::dark(), "after the fade, on screen", true);
    expectShows(scene, AppPalette::dark(), "after the fade, drawn afresh");
}

// A view that builds itself again on the turn after a change of theme, as pages do, is drawn once,
// built: the widgets are drawn under the fade only once what the change left for later has run.
TEST(ThemeTransition, AViewBuiltAgainOnTheNextTurnIsDrawnOnceBuilt)
{
    Scene scene;
    // The view is built inside a page of the window, as the overlay is not.
    auto* page = new QWidget(scene.window.get());
    page->setGeometry(scene.window->rect());
    page->lower();
    scene.swatches->setParent(page);
    scene.show();
    ASSERT_TRUE(eventually([&] { return scene.swatches->paints > 0; }));
    scene.swatches->paints = 0;
    QPointer<Swatches> rebuilt;
    int oldPaints = 0;
    ThemeTransition::run(scene.window.get(), [&] {
        scene.applyDark();
        // Deferred twice, as a rebuild that waits for a layout of its own.
        QMetaObject::invokeMethod(scene.window.get(), [&] {
            QMetaObject::invokeMethod(scene.window.get(), [&] {
                oldPaints = scene.swatches->paints;
                delete scene.swatches;
                scene.swatches = rebuilt = new Swatches(page);
                rebuilt->setGeometry(page->rect());
                rebuilt->show();
            }, Qt::QueuedConnection);
        }, Qt::QueuedConnection);
    });
    ASSERT_TRUE(eventually([&] { return rebuilt && scene.transition() == nullptr; }));
    QCoreApplication::processEvents();
    EXPECT_EQ(oldPaints, 0) << "the view that was replaced was not drawn for the new look";
    EXPECT_EQ(rebuilt->paints, 1);
    expectShows(scene, AppPalette::dark(), "after the fade, on screen", true);
}
