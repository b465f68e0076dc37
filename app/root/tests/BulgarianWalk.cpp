#include "BulgarianWalk.h"

#include "BulgarianCheck.h"
#include "JourneySteps.h"
#include "testing/TestSupport.h"

#include "core/tests/ui/OutsideScopeReads.h"
#include "core/ui/MessageHost.h"
#include "root/MainWindow.h"

#include <QApplication>
#include <QHash>
#include <QTest>

#include <gtest/gtest.h>

#include <QRegularExpression>
#include <QTimer>

#include <algorithm>
#include <memory>
#include <cstdio>
#include <utility>

namespace quorvane::testing {

// A message in English: Latin words and not one Cyrillic letter (a message about data still names
// it in Bulgarian words).
bool looksEnglish(const QString& text)
{
    static const QRegularExpression cyrillic(QStringLiteral("\\p{Cyrillic}"));
    static const QRegularExpression words(QStringLiteral("\\b[A-Za-z]{3,}\\b.*\\b[A-Za-z]{3,}\\b"));
    return !cyrillic.match(text).hasMatch() && words.match(text).hasMatch();
}

// The messages the window shows (however briefly) from the Bulgarian switch on.
QStringList& bulgarianMessages()
{
    static QStringList seen;
    return seen;
}

void expectMessage(const RealApp& app, const QString& text)
{
    ASSERT_TRUE(QTest::qWaitFor([&] { return bulgarianMessages().contains(text); }, kSlow))
        << text.toStdString() << " not among the messages: " << bulgarianMessages().join(u'|').toStdString() << "\n"
        << shown(app).toStdString();
}

void watchMessages(QObject* owner)
{
    auto* sampler = new QTimer(owner);
    sampler->setInterval(25);
    // The messages of the window's host and of every dialog's own host (a dialog that covers the
    // window tells its messages over itself). The message shown at the switch was given in
    // English, before it.
    const auto hosts = [] {
        QList<MessageHost*> all;
        if (MessageHost* app = MessageHost::appHost())
            all << app;
        for (QWidget* top : QApplication::topLevelWidgets())
            for (MessageHost* host : top->findChildren<MessageHost*>())
                if (!all.contains(host))
                    all << host;
        return all;
    };
    auto before = std::make_shared<QHash<const MessageHost*, QString>>();
    for (const MessageHost* host : hosts())
        before->insert(host, host->currentText());
    QObject::connect(sampler, &QTimer::timeout, [hosts, before] {
        for (const MessageHost* host : hosts()) {
            const QString text = host->currentText();
            auto seen = before->find(host);
            if (seen != before->end() && *seen == text)
                continue;
            before->insert(host, text);
            if (!text.isEmpty() && !bulgarianMessages().contains(text))
                bulgarianMessages() << text;
        }
    });
    sampler->start();
}

// Every text the Bulgarian screens refused on the way, listed at the journey's end.
QStringList& refusedOnTheWay()
{
    static QStringList refused;
    return refused;
}

// The application's own English texts that a screen shows in the Bulgarian interface (data aside):
// a text of its pairs in English, an English date or number, an English message.
QStringList englishLeftOn(const RealApp& app)
{
    static const quorvane::testing::BulgarianCheck check(quorvane::testing::sourceDir() + QStringLiteral("/app"));
    QStringList left = check.refused(app.everyShownText(), app.typed());
    for (const QString& message : std::exchange(bulgarianMessages(), {})) {
        if (std::any_of(app.typed().begin(), app.typed().end(), [&](const QString& t) { return message.contains(t); }))
            continue;
        const QString why = check.whyRefused(message);
        if ((looksEnglish(message) || !why.isEmpty()) && !left.contains(message))
            left << QStringLiteral("message: ") + message + (why.isEmpty() ? QString() : QStringLiteral(": ") + why);
    }
    for (const QString& text : left)
        if (!refusedOnTheWay().contains(text))
            refusedOnTheWay() << text;
    return left;
}

// Notes what the screen shows in English; the journey goes on and fails at its end with the whole
// list, so that one run names every screen's English.
void expectBulgarianOnly(const RealApp& app)
{
    for (const QString& text : englishLeftOn(app))
        std::fprintf(stderr, "English on a Bulgarian screen: %s\n", qPrintable(text));
}

void expectBulgarianOnlyBeside(const RealApp& app, const QList<QRegularExpression>& laidDown)
{
    for (const QString& refused : englishLeftOn(app)) {
        if (std::any_of(laidDown.begin(), laidDown.end(), [&](const QRegularExpression& e) { return e.match(refused).hasMatch(); }))
            refusedOnTheWay().removeAll(refused);
        else
            std::fprintf(stderr, "English on a Bulgarian screen: %s\n", qPrintable(refused));
    }
}

void expectBulgarianOnlyBesideTheRoutes(const RealApp& app)
{
    expectBulgarianOnlyBeside(app, {QRegularExpression(QStringLiteral("^\"Участък \\d+ · [A-Z] · \\d+ km · "))});
}

void expectBulgarianOnlyBesideTheRouteDistance(const RealApp& app)
{
    expectBulgarianOnlyBeside(app, {QRegularExpression(QStringLiteral("^\"[\\d\\s\u00a0]+,\\d km\""))});
}

void expectBulgarianOnlyButServiceDistances(const RealApp& app)
{
    static const QRegularExpression maintenanceCell(QStringLiteral("^[^·]+ · \\d+ km( · [0-9.]+)?$"));
    static const QRegularExpression cardDistance(QStringLiteral("^\\d[\\d \u00a0\u202f]* km( · .*)?$"));
    const auto spared = [](const QString& text) {
        return (text.startsWith(QStringLiteral("Следващо пълно обслужване: ")) && text.endsWith(QStringLiteral(" km")))
            || maintenanceCell.match(text).hasMatch() || cardDistance.match(text).hasMatch();
    };
    // Each refusal reads "text": why.
    for (const QString& line : englishLeftOn(app)) {
        const qsizetype end = line.lastIndexOf(QStringLiteral("\": "));
        if (line.startsWith(u'"') && end > 0 && spared(line.mid(1, end - 1)))
            refusedOnTheWay().removeAll(line);
        else
            std::fprintf(stderr, "English on a Bulgarian screen: %s\n", qPrintable(line));
    }
}

void openTheOrderInBulgarian(RealApp& app, const QString& number)
{
    app.click(QStringLiteral("Транспорт"));
    app.click(QStringLiteral("Заявки"));
    ASSERT_TRUE(app.waitFor(number, kSlow)) << shown(app).toStdString();
    app.waitForAnswers(std::chrono::milliseconds(kSlow));
    app.screenshot(QStringLiteral("list-bg"));
    expectBulgarianOnly(app);
    app.clickItem(number);
    ASSERT_TRUE(app.waitFor(QStringLiteral("Хронология на дейности"), kSlow)) << shown(app).toStdString();
    ASSERT_TRUE(app.waitUntilGone(QStringLiteral("Зареждане на данни..."), kSlow)) << shown(app).toStdString();
    app.waitForAnswers(std::chrono::milliseconds(kSlow));
}

void expectNoneRefusedOnTheWay()
{
    EXPECT_TRUE(refusedOnTheWay().isEmpty()) << "English on the Bulgarian screens:\n"
                                             << refusedOnTheWay().join(u'\n').toStdString();
}

void expectTheWalksEnd(const OutsideScopeReads& reads)
{
    expectNoneRefusedOnTheWay();
    EXPECT_TRUE(reads.shown().isEmpty()) << "Shown after reading the language or theme from no scope:\n"
                                         << reads.shown().join(u'\n').toStdString();
}

void switchToBulgarianAtTheLeastWidth(RealApp& app)
{
    chooseBulgarian(app);
    if (::testing::Test::HasFatalFailure())
        return;
    bulgarianMessages().clear();
    watchMessages(&app.window());
    app.window().resize(600, app.window().height());
    ASSERT_TRUE(QTest::qWaitFor([&] { return app.window().width() == app.window().minimumWidth(); }, kSlow)) << app.window().width();
    ASSERT_EQ(app.window().width(), 1024);
}

} // namespace quorvane::testing
