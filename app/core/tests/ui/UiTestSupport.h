#pragma once

#include "core/runtime/TextPair.h"
#include "core/shell/AppStrings.h"
#include "core/shell/AppTheme.h"
#include "core/ui/AppFonts.h"
#include "core/ui/ItemDelegate.h"
#include "core/ui/ItemListView.h"
#include "core/ui/ModalDialogs.h"
#include "core/ui/ThemeAccess.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFont>
#include <QHash>
#include <QIcon>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPalette>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QTableView>
#include <QTextDocument>
#include <QToolTip>

#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>

namespace quorvane::testing {

// The contrast of two colours as the accessibility guidelines reckon it (1 to 21).
inline double contrastRatio(const QColor& a, const QColor& b)
{
    const auto luminance = [](const QColor& c) {
        const auto channel = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
        return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
    };
    const double la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// The strongest contrast within `widget` as drawn against its commonest colour, its background:
// what its text or icon stands out with.
inline double strongestContrastOnGround(QWidget* widget)
{
    const QImage image = widget->grab().toImage();
    QHash<QRgb, int> counts;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            ++counts[image.pixel(x, y)];
    QRgb ground = 0;
    int most = -1;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        if (it.value() > most) {
            most = it.value();
            ground = it.key();
        }
    double strongest = 1;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        strongest = std::max(strongest, contrastRatio(QColor(ground), QColor(it.key())));
    return strongest;
}

// The colour `icon` is drawn in: that of its most opaque pixel, the first of them (its edges
// blend into whatever lies under them), without its transparency; 0 when it is empty. A thin
// glyph may have no fully opaque pixel: its colour is then as near as the rounding leaves it.
inline QRgb iconInk(const QIcon& icon, int size = 20)
{
    const QImage image = icon.pixmap(QSize(size, size)).toImage().convertToFormat(QImage::Format_ARGB32);
    QRgb ink = 0;
    int most = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qAlpha(image.pixel(x, y)) > most) {
                most = qAlpha(image.pixel(x, y));
                ink = image.pixel(x, y) | 0xFF000000;
            }
    return ink;
}

// How far the icon a disabled `button` draws lies from the onSurface its faded label is drawn
// from (the channels' differences summed; rounding leaves a few). A filled button's onPrimary,
// faded in its place, is lost on the disabled ground in either theme.
inline int disabledIconOffOnSurface(const QAbstractButton* button, int size = 18)
{
    const QColor ink(iconInk(QIcon(button->icon().pixmap(QSize(size, size), QIcon::Disabled)), size));
    const QColor onSurface = themeOf(button).scheme.onSurface;
    return std::abs(ink.red() - onSurface.red()) + std::abs(ink.green() - onSurface.green())
        + std::abs(ink.blue() - onSurface.blue());
}

// A top-level window drawn with the light theme in `language`, shown at `size`.
inline std::unique_ptr<QWidget> makeWindow(QSize size = QSize(1024, 768), Language language = Language::english)
{
    auto window = std::make_unique<QWidget>();
    applyTheme(buildLightTheme(), window.get());
    AppStrings::setScope(window.get(), language);
    window->resize(size);
    return window;
}

template<typename T = QWidget>
T* child(const QObject* root, const char* name)
{
    T* found = root->findChild<T*>(QString::fromLatin1(name));
    EXPECT_NE(found, nullptr) << "no child named " << name;
    return found;
}

// How many times longer the tests' waits may take: the sanitized build sets it for its tests,
// which run several times slower.
inline int testTimeFactor()
{
    static const int factor = std::max(1, qEnvironmentVariableIntValue("QUORVANE_TEST_TIME_FACTOR"));
    return factor;
}

// Processes events until `predicate` holds; false after `timeoutMs` (a safety net only; stretched
// by the time factor).
template<typename Predicate>
bool eventually(Predicate predicate, int timeoutMs = 5000)
{
    return QTest::qWaitFor(predicate, timeoutMs * testTimeFactor());
}

// Processes events until the named child exists and `predicate` holds for it. A child that a
// load builds later is simply not there yet: looking it up with child() inside eventually() would
// fail the test and dereference null on a slow machine.
template<typename T = QWidget, typename Predicate>
bool eventuallyChild(const QObject* root, const char* name, Predicate predicate, int timeoutMs = 5000)
{
    return eventually([&] {
        T* found = root->findChild<T*>(QString::fromLatin1(name));
        return found && predicate(found);
    }, timeoutMs);
}

// Processes events until some child of `root` named `name` satisfies `ready`; the last such one
// (sheets and pages that closed or were rebuilt may linger until deleted), null after `timeoutMs`.
template<typename T, typename Ready>
T* eventuallyLastChild(const QObject* root, const char* name, Ready ready, int timeoutMs = 5000)
{
    T* found = nullptr;
    eventually([&] {
        found = nullptr;
        for (T* candidate : root->findChildren<T*>(QString::fromLatin1(name)))
            if (ready(candidate))
                found = candidate;
        return found != nullptr;
    }, timeoutMs);
    return found;
}

// Where the pictures of the screens go: <build>/screenshots.
inline QString screenshotDir()
{
    const QString build = qEnvironmentVariable("QUORVANE_BINARY_DIR", QDir::currentPath());
    const QString dir = QDir(build).filePath(QStringLiteral("screenshots"));
    QDir().mkpath(dir);
    return dir;
}

// The shown dialog of that name under `window` (a closed one may wait for its deferred delete);
// none when none is shown.
inline QDialog* visibleDialog(QWidget* window, const char* name)
{
    for (QDialog* dialog : window->findChildren<QDialog*>(QString::fromLatin1(name))) {
        if (dialog->isVisible())
            return dialog;
    }
    return nullptr;
}

// The shown widget of the application of that name that is a T, in whatever window it is: sheets
// and dialogs open as windows of their own. The first one found; none when none is shown. A cast
// by the C++ type, so that a widget class without a meta-object of its own is found as well.
template<typename T = QWidget>
T* visibleWidget(const QString& name)
{
    for (QWidget* widget : QApplication::allWidgets())
        if (widget->objectName() == name && widget->isVisible())
            if (T* typed = dynamic_cast<T*>(widget))
                return typed;
    return nullptr;
}

// The shown widget of the application that is a T, whatever its name: for the dialogs that only
// one of their kind opens at a time (a file dialog, a picker). The first one found; none when none
// is shown.
template<typename T>
T* visibleWidget()
{
    for (QWidget* widget : QApplication::allWidgets())
        if (widget->isVisible())
            if (T* typed = dynamic_cast<T*>(widget))
                return typed;
    return nullptr;
}

// The children of `root` that are a T, by the C++ type. findChildren<T*> compares meta-objects:
// for a class without one of its own (no Q_OBJECT) it takes every widget of its Qt base for a T.
template<typename T>
QList<T*> childrenOfType(const QObject* root)
{
    QList<T*> found;
    for (QObject* object : root->findChildren<QObject*>())
        if (T* typed = dynamic_cast<T*>(object))
            found.append(typed);
    return found;
}

// The first child of `root` that is a T (as childrenOfType finds them); none when there is none.
template<typename T>
T* childOfType(const QObject* root)
{
    const QList<T*> found = childrenOfType<T>(root);
    return found.isEmpty() ? nullptr : found.first();
}

// Processes events until a widget of the application that is a T and named `name` is shown, in
// whatever window, and gives it (as visibleWidget finds it); null after `timeoutMs` (stretched by
// the time factor). What a click opens is shown a turn or a load later, and a closed one of that
// name may linger hidden until deleted.
template<typename T = QWidget>
T* eventuallyShown(const QString& name, int timeoutMs = 5000)
{
    T* found = nullptr;
    eventually([&] { return (found = visibleWidget<T>(name)) != nullptr; }, timeoutMs);
    return found;
}

// As above, for the shown widget that is a T whatever its name.
template<typename T>
T* eventuallyShown(int timeoutMs = 5000)
{
    T* found = nullptr;
    eventually([&] { return (found = visibleWidget<T>()) != nullptr; }, timeoutMs);
    return found;
}

// Lets the event loop run `rounds` times, then deletes the objects that asked for a later delete
// (closed dialogs and replaced parts), so that a lay-out read next sees only what stays.
inline void settleEvents(int rounds)
{
    for (int i = 0; i < rounds; ++i)
        QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Delivers what the last change left to the event loop, so that a picture or a look at the layout
// sees `window` as it stays a moment later: the calls queued for the next turn (a rebuild after a
// change of language or theme), the shows of the widgets a layout took in, the layout requests and
// the deferred deletes. Each of them may leave more (a rebuild asks for a layout, a layout for a
// show), so rounds go on until one leaves every widget where the last left it. It never waits: a
// load still on its way is the test's to wait for.
inline void settleWindow(QWidget* window)
{
    const auto places = [window] {
        QList<QRect> list;
        for (const QWidget* part : window->findChildren<QWidget*>())
            list.append(part->isVisibleTo(window) ? part->geometry() : QRect());
        return list;
    };
    QList<QRect> last = places();
    // A safety net only: a page that moves on every turn (an animation) has no end to wait for.
    for (int round = 0; round < 50; ++round) {
        QCoreApplication::processEvents();
        // Those asked for by the test itself, outside any event, wait for this.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QList<QRect> now = places();
        if (now == last)
            return;
        last = std::move(now);
    }
}

// Saves what `widget` draws as `file` in the screenshot folder, once its window has settled.
// Where an entry draws its text: its contents less its text margins and the room each icon inside
// it takes (a clear or search action), as the entry lays them out.
inline QRect entryTextRoom(const QLineEdit* entry)
{
    QStyleOptionFrame option;
    option.initFrom(entry);
    option.rect = entry->rect();
    option.lineWidth = entry->hasFrame() ? entry->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, entry) : 0;
    option.midLineWidth = 0;
    option.state |= QStyle::State_Sunken;
    QRect room = entry->style()->subElementRect(QStyle::SE_LineEditContents, &option, entry).marginsRemoved(entry->textMargins());
    const int iconSize = entry->style()->pixelMetric(QStyle::PM_SmallIconSize, nullptr, entry);
    const int iconStep = iconSize / 4 + iconSize + 6;
    for (const QWidget* inside : entry->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (!inside->isVisibleTo(entry) || qstrcmp(inside->metaObject()->className(), "QLineEditIconButton") != 0)
            continue;
        if (inside->geometry().center().x() > entry->width() / 2)
            room.setRight(room.right() - iconStep);
        else
            room.setLeft(room.left() + iconStep);
    }
    return room;
}

// `entry` shows its text from its start. One too narrow for its text scrolls it to its cursor,
// at the end: a figure read there has lost its first digits.
inline void expectEntryWhole(const QLineEdit* entry, const QString& where)
{
    // Two pixels each side, and the cursor's pixel after the text.
    const int needs = entry->fontMetrics().horizontalAdvance(entry->displayText()) + 1;
    EXPECT_LE(needs, entryTextRoom(entry).width() - 4) << qPrintable(where) << ": " << qPrintable(entry->objectName()) << " \""
                                                       << qPrintable(entry->displayText()) << "\" is cut at its start";
}

// Every entry shown in `root` shows its text from its start; the one with the focus is left out
// (it scrolls to where the user types), and so is one whose test gives it an over-long text on
// purpose (property "overlongOnPurpose").
inline void expectEntriesWhole(const QWidget* root, const QString& picture)
{
    for (const QLineEdit* entry : root->findChildren<QLineEdit*>()) {
        if (entry->isVisible() && !entry->hasFocus() && !entry->displayText().isEmpty() && !entry->property("overlongOnPurpose").toBool())
            expectEntryWhole(entry, picture);
    }
}

inline bool savePicture(QWidget* widget, const QString& file)
{
    settleWindow(widget->window());
    expectEntriesWhole(widget, file);
    return widget->grab().save(QDir(screenshotDir()).filePath(file));
}

// What the pictures of one theme and language end in: "light-en", "light-bg", "dark-en", "dark-bg".
inline QString themeAndLanguageSuffix(bool dark, Language language)
{
    return QString::fromLatin1(dark ? "dark-" : "light-") + QString::fromLatin1(language == Language::english ? "en" : "bg");
}

// Saves `widget` as <name>-<theme>-<language>.png in the screenshot folder.
inline bool saveThemedPicture(QWidget* widget, const QString& name, bool dark, Language language)
{
    return savePicture(widget, name + u'-' + themeAndLanguageSuffix(dark, language) + QStringLiteral(".png"));
}

// The application's fonts, so that pictures look as the application does.
inline void ensureFonts()
{
    const QString build = qEnvironmentVariable("QUORVANE_BINARY_DIR");
    if (!build.isEmpty())
        loadAppFonts(QDir(build).filePath(QStringLiteral("assets/fonts")));
}

// The application's own fonts, and its light theme over the application's windows and typeface, as
// the start-up applies them: every screen test starts with them (testing/main.cpp).
inline void applyApplicationAppearance()
{
    ensureFonts();
    applyApplicationTheme(buildLightTheme());
}

// The appearance the application starts with, for as long as it lives: the application's own
// fonts, and its light theme over the application's windows and typeface, as the start-up applies
// it (applyApplicationTheme; makeWindow gives the window its scope, as the start-up gives the
// main window's). The platform's typeface and palettes come back after, for the tests that follow.
class ApplicationAppearance {
public:
    ApplicationAppearance()
        : m_font(QApplication::font()), m_palette(QApplication::palette()), m_toolTipPalette(QToolTip::palette())
    {
        applyApplicationAppearance();
    }
    ~ApplicationAppearance()
    {
        QApplication::setFont(m_font);
        QApplication::setPalette(m_palette);
        for (const char* indicatorClass : {"QCheckBox", "QRadioButton"})
            QApplication::setPalette(m_palette, indicatorClass);
        QToolTip::setPalette(m_toolTipPalette);
    }
    ApplicationAppearance(const ApplicationAppearance&) = delete;
    ApplicationAppearance& operator=(const ApplicationAppearance&) = delete;

private:
    QFont m_font;
    QPalette m_palette;
    QPalette m_toolTipPalette;
};

// What `label` draws: its text as it is, or, when the label takes the text for markup (rich text,
// or automatic text that looks like markup), the text that markup renders to.
inline QString shownText(const QLabel* label)
{
    const Qt::TextFormat format = label->textFormat();
    if (format != Qt::RichText && !(format == Qt::AutoText && Qt::mightBeRichText(label->text())))
        return label->text();
    QTextDocument document;
    document.setHtml(label->text());
    return document.toPlainText();
}

// What `widget`'s tooltip says: a tooltip handed over as markup (as a text from data is, so that
// it shows as typed) read back as the plain text it renders to.
inline QString toolTipText(const QWidget* widget)
{
    const QString tip = widget->toolTip();
    if (!Qt::mightBeRichText(tip))
        return tip;
    QTextDocument document;
    document.setHtml(tip);
    return document.toPlainText();
}

// Ends the sheets and dialogs left open in `window`, so that the coroutines awaiting them finish.
inline void closeOpenSurfaces(QWidget* window)
{
    for (AppBottomSheet* sheet : window->findChildren<AppBottomSheet*>())
        sheet->dismiss();
    for (QDialog* dialog : window->findChildren<QDialog*>())
        dialog->done(QDialog::Rejected);
    QCoreApplication::processEvents();
}

// Local files dragged onto `target` and dropped there, in this order; `whileOver` runs after the
// drag has entered and before the drop (a test's look at the target under a drag).
inline void dropLocalFiles(QWidget* target, const QStringList& paths, const std::function<void()>& whileOver = {})
{
    QMimeData mime;
    QList<QUrl> urls;
    for (const QString& path : paths)
        urls.append(QUrl::fromLocalFile(path));
    mime.setUrls(urls);
    QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &enter);
    if (whileOver)
        whileOver();
    QDropEvent dropped(QPointF(10, 10), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &dropped);
}

// Whether a click at the widget's centre lands on it: it has been laid out where it is shown and
// nothing covers it. A row or a popup just built is visible before its layout gives it a place.
inline bool clickableAtItsCentre(QWidget* widget)
{
    if (!widget || !widget->isVisible() || widget->rect().isEmpty())
        return false;
    QWidget* top = widget->window();
    QWidget* hit = top->childAt(widget->mapTo(top, widget->rect().center()));
    return hit == widget || widget->isAncestorOf(hit) || (!hit && widget == top);
}

inline void click(QWidget* widget)
{
    ASSERT_NE(widget, nullptr);
    QTest::mouseClick(widget, Qt::LeftButton, Qt::NoModifier, widget->rect().center());
}

// A click on the middle of an item's area, as on the button or label its delegate draws there.
inline void click(ItemListView* list, const QModelIndex& index, int area = ItemDelegate::body)
{
    ASSERT_NE(list, nullptr);
    const QRect rect = list->areaRect(index, area);
    ASSERT_FALSE(rect.isEmpty()) << "no area " << area << " in row " << index.row();
    QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, rect.center());
}

// Every shown label inside `container` (those named `name` only, when given) that does not wrap
// shows its text whole: each of its lines, as the label's font draws it, fits the label's width.
// What is too long for its place is cut mid-word without an ellipsis otherwise.
inline void expectLabelsWhole(const QWidget* container, const char* name = nullptr)
{
    const QList<QLabel*> labels = container->findChildren<QLabel*>(name ? QString::fromLatin1(name) : QString());
    EXPECT_FALSE(labels.isEmpty()) << "no labels in " << qPrintable(container->objectName());
    for (const QLabel* label : labels) {
        if (!label->isVisibleTo(container->window()) || label->wordWrap() || label->text().isEmpty())
            continue;
        const int room = label->contentsRect().width() - 2 * label->margin();
        for (const QString& line : shownText(label).split(u'\n')) {
            const int needs = label->fontMetrics().horizontalAdvance(line);
            EXPECT_LE(needs, room) << qPrintable(label->objectName()) << " \"" << qPrintable(line) << "\" needs " << needs
                                   << " px of " << room;
        }
    }
}

// Every cell of a data table's rows stands on its row's ground (the stripe of an odd row, the tint
// of a ticked one) as its tick box cell does: sampled in each cell's bottom left corner, clear of
// the start bar and the texts. Columns with delegates of their own painted their plain surface.
inline void expectEachRowOneGround(QTableView* table)
{
    ASSERT_NE(table, nullptr);
    const QImage shown = table->viewport()->grab().toImage();
    const auto ground = [&](int row, int column) {
        const QRect cell = table->visualRect(table->model()->index(row, column));
        return shown.pixelColor(cell.left() + 5, cell.bottom() - 3);
    };
    for (int row = 0; row < table->model()->rowCount(); ++row) {
        for (int column = 1; column < table->model()->columnCount(); ++column) {
            if (table->isColumnHidden(column) || !table->viewport()->rect().contains(table->visualRect(table->model()->index(row, column))))
                continue;
            EXPECT_EQ(ground(row, column).name(), ground(row, 0).name())
                << "row " << row << " column " << column << ' '
                << table->model()->headerData(column, Qt::Horizontal).toString().toStdString();
        }
    }
}

// `label` holds its whole text, wrapped or not: the text as its font lays it out in the label's
// width is neither wider nor taller than the label.
inline void expectTextWhole(const QLabel* label)
{
    ASSERT_NE(label, nullptr);
    SCOPED_TRACE(label->text().toStdString());
    const int flags = label->wordWrap() ? int(Qt::TextWordWrap) : 0;
    const QRect needed = label->fontMetrics().boundingRect(QRect(0, 0, label->width(), 1000), flags, label->text());
    EXPECT_LE(needed.width(), label->width()) << "cut at the side";
    EXPECT_LE(needed.height(), label->height()) << "cut at the foot";
}

// Every shown button inside `container` is drawn whole: nothing of it is cut by an enclosing widget
// or covered by a sibling.
inline void expectButtonsWhole(const QWidget* container)
{
    const QList<QAbstractButton*> buttons = container->findChildren<QAbstractButton*>();
    EXPECT_FALSE(buttons.isEmpty()) << "no buttons in " << qPrintable(container->objectName());
    for (const QAbstractButton* button : buttons) {
        if (!button->isVisibleTo(container->window()))
            continue;
        const QRegion hidden = QRegion(button->rect()) - button->visibleRegion();
        EXPECT_TRUE(hidden.isEmpty()) << qPrintable(button->objectName()) << " (" << qPrintable(button->text()) << ") cut by "
                                      << hidden.boundingRect().width() << "x" << hidden.boundingRect().height();
    }
}

// A widget that counts the changes of language it is told of.
class LanguageProbe : public QWidget {
public:
    using QWidget::QWidget;
    int changes = 0;

protected:
    void changeEvent(QEvent* event) override
    {
        if (event->type() == QEvent::LanguageChange)
            ++changes;
        QWidget::changeEvent(event);
    }
};

// Draws `window` in the light and dark theme as a switch of theme applies them (the application's
// palettes, then the window's scope), each in English and Bulgarian, and calls
// `shoot(suffix)` in each ("light-en", "light-bg", "dark-en", "dark-bg"); leaves it light and
// English.
template<typename Shoot>
void inEveryThemeAndLanguage(QWidget* window, Shoot shoot)
{
    for (bool dark : {false, true}) {
        for (Language language : {Language::english, Language::bulgarian}) {
            const AppTheme theme = dark ? buildDarkTheme() : buildLightTheme();
            applyApplicationTheme(theme);
            applyTheme(theme, window);
            AppStrings::setScope(window, language);
            shoot(themeAndLanguageSuffix(dark, language));
        }
    }
    applyApplicationTheme(buildLightTheme());
    applyTheme(buildLightTheme(), window);
    AppStrings::setScope(window, Language::english);
}

// Saves `window` as <name>-<theme>-<language>.png in the screenshot folder in every theme and
// language, letting pending layout and loads settle before each picture.
inline void saveThemedPictures(QWidget* window, const QString& name)
{
    inEveryThemeAndLanguage(window, [&](const QString& suffix) {
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        savePicture(window, name + u'-' + suffix + QStringLiteral(".png"));
    });
    QCoreApplication::processEvents();
}

} // namespace quorvane::testing
