#include "core/ui/ThemeTransition.h"

#include "UiTestSupport.h"

#include <QApplication>
#include <QBackingStore>
#include <QPainter>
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
    // The fade on screen (one that was replaced is hidden at once and deleted later).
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
    ThemeTransition::run(scene.window.get(), [&] { scene.applyDark(); });
    // The widgets are restyled at once; only the picture of the old look fades.
    EXPECT_EQ(&AppPalette::of(scene.swatches), &AppPalette::dark());
    ThemeTransition* transition = scene.transition();
    ASSERT_NE(transition, nullptr);
    QVariantAnimation* animation = transition->animation();
    EXPECT_EQ(animation->duration(), 200);
    EXPECT_EQ(animation->easingCurve().type(), QEasingCurve::Linear);
    animation->pause();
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
    ThemeTransition::run(scene.window.get(), [&] { scene.applyDark(); });
    scene.transition()->animation()->pause();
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
    ThemeTransition::run(scene.window.get(), [&] { scene.applyDark(); });
    ThemeTransition* transition = scene.transition();
    ASSERT_NE(transition, nullptr);
    QVariantAnimation* animation = transition->animation();
    animation->pause();
    ASSERT_TRUE(eventually([&] { return scene.swatches->paints == 1; }));
    QCoreApplication::processEvents();
    expectShows(scene, AppPalette::light(), "first frame", true);
    for (int ms : {50, 100, 150}) {
        animation->setCurrentTime(ms);
        QCoreApplication::sendPostedEvents(scene.window.get(), QEvent::UpdateRequest);
        expectShows(scene, AppPalette::lerp(AppPalette::light(), AppPalette::dark(), ms / 200.0),
                    QByteArray::number(ms).append(" ms on screen").constData(), true);
    }
    EXPECT_EQ(scene.swatches->paints, 1) << "drawn for the first frame only";
    animation->resume();
    ASSERT_TRUE(eventually([&] { return scene.transition() == nullptr && scene.swatches->paints == 2; }));
    expectShows(scene, AppPalette::dark(), "after the fade, on screen", true);
}
