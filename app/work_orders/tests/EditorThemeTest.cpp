/*
 * Checks the editor's own look in two steps: first the theme values that are derived from the
 * app's light and dark themes, then the pixels of a real field once the dark variant is applied to
 * a scope widget inside a window. The light theme has to pass through unchanged, both as values
 * and as a scope without a style sheet. Colours read from the picture are compared with a
 * tolerance, since rendering may shift them slightly.
 */
#include "core/tests/ui/UiTestSupport.h"
#include "core/ui/ThemeAccess.h"
#include "work_orders/editor/ui/EditorTheme.h"

#include <QLineEdit>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace quorvane {
namespace {

// Adds up the differences of red, green and blue, so the result runs from 0 to 765 and alpha plays
// no part. #121212 against pure black gives 3 × 18 = 54.
int distance(QColor a, QColor b)
{
    return std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) + std::abs(a.blue() - b.blue());
}

TEST(EditorTheme, LightStaysAndDarkIsDarkenedThroughTheScope)
{
    const AppTheme light = buildLightTheme();
    const AppTheme lightEditor = buildEditorTheme(light);
    EXPECT_EQ(lightEditor.scheme, light.scheme);
    EXPECT_EQ(lightEditor.inputBorder, light.inputBorder);
    EXPECT_EQ(editorThemeStyleSheet(light), light.styleSheet());

    const AppTheme dark = buildDarkTheme();
    const AppTheme editor = buildEditorTheme(dark);
    EXPECT_EQ(editor.scheme.primary, dark.scheme.primary) << "the accent stays the theme's";
    EXPECT_LT(editor.scheme.surface.lightness(), 48) << "dark-grey cards";
    EXPECT_GT(editor.scheme.onSurface.lightness(), 200) << "light-grey text";
    EXPECT_GT(editor.scheme.outline.lightness(), editor.scheme.surface.lightness() + 60) << "mid-grey outlines";

    // A field inside the editor's scope: the page near-black, a 1 px grey frame at rest.
    auto window = testing::makeWindow(QSize(320, 120));
    applyTheme(dark, window.get());
    auto* scope = new QWidget(window.get());
    auto* layout = new QVBoxLayout(window.get());
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(scope);
    auto* inner = new QVBoxLayout(scope);
    inner->setContentsMargins(20, 20, 20, 20);
    auto* field = new QLineEdit(scope);
    field->setFixedSize(200, 48);
    inner->addWidget(field);
    auto* focused = new QLineEdit(scope);
    focused->setFixedSize(200, 48);
    inner->addWidget(focused);
    inner->addStretch(1);
    window->resize(320, 160);
    applyEditorTheme(dark, scope);
    window->show();
    focused->setFocus();
    QApplication::processEvents();
    const QImage shot = scope->grab().toImage();
    // The point (4, 4) lies inside the layout's 20 px margin, so it shows the scope's own
    // background and no child.
    EXPECT_LT(distance(shot.pixelColor(4, 4), QColor(0x12, 0x12, 0x12)), 12) << "near-black background";
    // Halfway along the top edge of the 200 px wide field, clear of the corners, where the frame
    // is drawn.
    const QPoint top = field->mapTo(scope, QPoint(100, 0));
    EXPECT_LT(distance(shot.pixelColor(top), QColor(0x61, 0x61, 0x61)), 40) << qPrintable(shot.pixelColor(top).name());
    // Whether the field really gets the focus depends on the platform activating the window. The
    // pixel is checked only if it did; the style sheet check below runs either way.
    if (focused->hasFocus()) {
        const QPoint focusedTop = focused->mapTo(scope, QPoint(100, 0));
        EXPECT_LT(distance(shot.pixelColor(focusedTop), dark.scheme.primary), 40) << "focused: the primary colour";
    }
    EXPECT_TRUE(scope->styleSheet().contains(u"1.5px solid "_qs + cssColor(dark.scheme.primary)));
    // Compares addresses, not colours: a widget inside the scope must resolve to the shared dark
    // palette object itself.
    EXPECT_EQ(&AppPalette::of(field), &AppPalette::dark());

    // Under a light theme the scope keeps the window's look.
    auto* plain = new QWidget(window.get());
    applyEditorTheme(light, plain);
    EXPECT_TRUE(plain->styleSheet().isEmpty());
}

} // namespace
} // namespace quorvane
