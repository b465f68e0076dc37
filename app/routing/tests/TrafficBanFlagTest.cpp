/*
 * Checks the country flags of the traffic-ban screens from the embedded files up to the drawn
 * widget. A flag shows its image when a code can be found from the code or the name given, and a
 * badge with initials otherwise. The country table of the calendar decides which files must exist,
 * and the loader is tried apart from the widget with files written for the purpose. The last test
 * saves screenshots for people to look at. The tests share no state, and each one that needs a
 * window makes its own.
 */
#include "core/tests/ui/UiTestSupport.h"
#include "routing/traffic_bans/TrafficBanCalendar.h"
#include "routing/ui/TrafficBanFlag.h"

#include <QDir>
#include <QFile>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QSet>
#include <QSvgRenderer>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace quorvane {
namespace {

using namespace Qt::Literals::StringLiterals;

// Each channel may be off by 12, to allow for smoothing and rounding when the image is scaled. A
// red of 200 passes from 188 to 212. Transparency is not compared.
bool flagColourNear(QColor a, QColor b)
{
    return std::abs(a.red() - b.red()) <= 12 && std::abs(a.green() - b.green()) <= 12 && std::abs(a.blue() - b.blue()) <= 12;
}

// A flag drawn at its box's size: the embedded image where the code resolves to one, the badge
// otherwise, with the keys the screens and their tests look the two up by.
TEST(TrafficBanFlag, DrawsTheEmbeddedImageOrTheInitialsBadge)
{
    struct Case {
        const char* name;
        const char* code;
        const char* prefix; // null: the page's own
        const char* objectName;
        QPoint probe; // in the 28 x 21 box; ignored for the badge
        const char* colour;
        const char* initials;
    };
    // The probes sit well inside a stripe. The box is 21 high, so three level bands are 7 each:
    // row 3 is in the top one, 10 in the middle and 17 in the bottom. Column 4 is in the left of
    // three upright bands. Initials are the first two letters of a single word, or the first
    // letter of each of two words.
    const Case cases[] = {
        {"Austria", "AT", nullptr, "traffic-ban-flag-at", {14, 3}, "#c8102e", nullptr},
        {"Austria", "AT", nullptr, "traffic-ban-flag-at", {14, 10}, "#ffffff", nullptr},
        {"Germany", "", nullptr, "traffic-ban-flag-de", {14, 17}, "#ffce00", nullptr}, // by name
        {"France", " fr ", nullptr, "traffic-ban-flag-fr", {4, 10}, "#002654", nullptr}, // code in any case
        {"Bulgaria", "BG", nullptr, "traffic-ban-flag-bg", {14, 17}, "#d62612", nullptr},
        {"Italy", "IT", "transport-traffic-ban-flag-", "transport-traffic-ban-flag-it", {4, 10}, "#009246", nullptr},
        {"Atlantis", "", nullptr, nullptr, {}, nullptr, "AT"},
        {"Narnia Land", "ZZ", nullptr, nullptr, {}, nullptr, "NL"}, // a code outside the table
        {"Atlantis", "", "transport-traffic-ban-flag-", nullptr, {}, nullptr, "AT"},
    };
    auto window = testing::makeWindow(QSize(200, 100));
    window->show();
    for (const Case& c : cases) {
        const QString name = QString::fromLatin1(c.name);
        // The prefix is left out entirely when the case has none, so that the default argument is
        // what gets tested.
        auto* flag = c.prefix ? new TrafficBanFlag(name, QString::fromLatin1(c.code), window.get(), QString::fromLatin1(c.prefix))
                              : new TrafficBanFlag(name, QString::fromLatin1(c.code), window.get());
        flag->show();
        const QImage image = flag->grab().toImage();
        auto* badge = flag->findChild<TrafficBanFlagFallback*>(u"traffic-ban-country-fallback-badge"_s);
        if (c.objectName) {
            EXPECT_EQ(flag->objectName(), QString::fromLatin1(c.objectName)) << c.name;
            EXPECT_TRUE(flag->showsPicture()) << c.name;
            EXPECT_EQ(badge, nullptr) << c.name;
            // The grabbed image can have more pixels than the widget has units on a dense screen,
            // so the probe is scaled. At a width of 56, the point 14,3 becomes 28,6. The width
            // serves for both axes, as the box keeps its shape.
            const QColor seen = image.pixelColor(c.probe * image.width() / 28);
            EXPECT_TRUE(flagColourNear(seen, QColor(QString::fromLatin1(c.colour))))
                << c.name << " at " << c.probe.x() << "," << c.probe.y() << ": " << seen.name().toStdString();
        } else {
            EXPECT_EQ(flag->objectName(), u"trafficBanFlagFallback"_s) << c.name;
            EXPECT_FALSE(flag->showsPicture()) << c.name;
            // It has to be an ASSERT, because the next lines use the badge. If it stops the test
            // here, the window still frees the flag as its child.
            ASSERT_NE(badge, nullptr) << c.name;
            EXPECT_EQ(badge->initials(), QString::fromLatin1(c.initials)) << c.name;
            EXPECT_EQ(badge->geometry(), flag->rect()) << "the badge fills the flag's box";
        }
        // Removes the flag from the window before the next case, so that they do not pile up on
        // the same spot.
        delete flag;
    }
}

// Only a readable vector image becomes a picture; whatever else is there gives the badge.
TEST(TrafficBanFlag, MissingOrBrokenFilesGiveNoImage)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // Writes one file and returns its path, so the table below can create its files in place. The
    // file is closed and flushed when the function returns, before the loader opens it.
    const auto write = [&](const char* file, const QByteArray& bytes) {
        QFile f(dir.filePath(QString::fromLatin1(file)));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return f.fileName();
    };
    // Kept in a variable because it is used again at the end, where a file known to load shows
    // that the empty size alone is the reason for no image.
    const QString good = write("good.svg", R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 4 3"><rect width="4" height="3" fill="#f00"/></svg>)");
    struct Case {
        const char* what;
        QString file;
        bool loads;
    };
    // Each way of failing has its own row: no path, a path to nothing, and contents that are not a
    // complete vector image. The file name ending in svg must not be enough. The last row also
    // shows that a lower-case code finds its file.
    const Case cases[] = {
        {"no file", QString(), false},
        {"a code without an asset", trafficBanFlagFile(u"ZZ"_s), false},
        {"a missing resource", u":/assets/images/flags/4x3/zz.svg"_s, false},
        {"a missing file", dir.filePath(u"absent.svg"_s), false},
        {"a text file", write("text.svg", "no picture here"), false},
        {"cut-off markup", write("cut.svg", R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 4 3"><rect width=)"), false},
        {"a PNG under an svg name", write("png.svg", QByteArray("\x89PNG\r\n\x1a\n", 8)), false},
        {"a good file", good, true},
        {"an embedded asset", trafficBanFlagFile(u"de"_s), true},
    };
    for (const Case& c : cases) {
        const QImage picture = loadTrafficBanFlag(c.file, QSize(56, 42));
        EXPECT_EQ(!picture.isNull(), c.loads) << c.what;
        if (!picture.isNull()) {
            EXPECT_EQ(picture.size(), QSize(56, 42)) << c.what << ": drawn at the asked size";
        }
    }
    EXPECT_TRUE(loadTrafficBanFlag(good, QSize()).isNull()) << "an empty size draws nothing";
}

// Every country code of the calendar has its own 4:3 image among the embedded assets, and no
// image is there for a code outside the table.
TEST(TrafficBanFlag, EveryCountryCodeHasAValidFourByThreeImage)
{
    QStringList codes;
    for (const QString& code : trafficBanIsoCodes())
        codes.append(code.toLower() + u".svg"_s);
    // Both lists are sorted by name, so one comparison finds a missing image as well as a surplus
    // one.
    codes.sort();
    QStringList files = QDir(u":/assets/images/flags/4x3"_s).entryList(QDir::Files, QDir::Name);
    EXPECT_EQ(files, codes);
    for (const QString& code : trafficBanIsoCodes()) {
        const QString file = trafficBanFlagFile(code);
        ASSERT_FALSE(file.isEmpty()) << code.toStdString();
        QSvgRenderer renderer(file);
        ASSERT_TRUE(renderer.isValid()) << code.toStdString();
        const QRectF box = renderer.viewBoxF();
        // Multiplied crosswise to avoid a division: a box of 640 by 480 gives 1920 on both sides.
        EXPECT_DOUBLE_EQ(box.width() * 3, box.height() * 4) << code.toStdString();
        // Drawn into the middle of a larger image, it covers its box, is more than one colour and
        // draws nothing outside the box (the renderer does not clip to the view box).
        QImage image(96, 72, QImage::Format_ARGB32);
        // A new image holds undefined pixels. Without this fill, leftovers could pass for drawing
        // outside the box.
        image.fill(Qt::transparent);
        QPainter painter(&image);
        // Centred, with a margin of 16 at the sides and 12 above and below, so anything drawn
        // beyond the box has room to show.
        const QRect target(16, 12, 64, 48);
        renderer.render(&painter, QRectF(target));
        // The painter must be finished before the pixels of its image are read.
        painter.end();
        QSet<QRgb> colours;
        bool covered = true;
        bool outside = false;
        for (int y = 0; y < image.height(); y += 2)
            for (int x = 0; x < image.width(); x += 2) {
                const QRgb pixel = image.pixel(x, y);
                // Pixels within one of the edge are judged by neither branch, since smoothing may
                // leave them half transparent. For columns, 17 to 78 count as inside, and those
                // below 15 or above 80 as outside.
                if (target.adjusted(1, 1, -1, -1).contains(x, y)) {
                    colours.insert(pixel);
                    covered = covered && qAlpha(pixel) == 255;
                } else if (!target.adjusted(-1, -1, 1, 1).contains(x, y)) {
                    outside = outside || qAlpha(pixel) != 0;
                }
            }
        EXPECT_TRUE(covered) << code.toStdString() << " leaves a transparent gap";
        EXPECT_FALSE(outside) << code.toStdString() << " draws outside its box";
        // A single colour would mean that only the background of the flag was drawn.
        EXPECT_GE(colours.size(), 2) << code.toStdString();
    }
}

// The fifty flags side by side, as the page draws them.
TEST(TrafficBanFlag, Pictures)
{
    testing::ensureFonts();
    auto window = testing::makeWindow(QSize(560, 330));
    auto* grid = new QGridLayout(window.get());
    QStringList codes(trafficBanIsoCodes().cbegin(), trafficBanIsoCodes().cend());
    codes.sort();
    codes.append(QString()); // and one without a code
    for (qsizetype i = 0; i < codes.size(); ++i) {
        auto* cell = new QHBoxLayout;
        // The code stands in for the name too, as the code alone is enough to find the image. The
        // last cell has only an unknown name and so shows the badge.
        cell->addWidget(new TrafficBanFlag(codes[i].isEmpty() ? u"Atlantis"_s : codes[i], codes[i], window.get()));
        cell->addWidget(new QLabel(codes[i].isEmpty() ? u"—"_s : codes[i], window.get()));
        // Six to a row: the 51 cells fill eight rows and three places of the ninth.
        grid->addLayout(cell, int(i / 6), int(i % 6));
    }
    window->show();
    testing::inEveryThemeAndLanguage(window.get(), [&](const QString& suffix) {
        // Only the saving is checked, not how the picture looks. The suffix in the file name keeps
        // the pictures of different themes and languages apart.
        EXPECT_TRUE(window->grab().save(QDir(testing::screenshotDir()).filePath(u"traffic-ban-flags-%1.png"_s.arg(suffix))));
    });
}

} // namespace
} // namespace quorvane
