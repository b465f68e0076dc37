// The main of every test executable: GoogleTest over the application object that the test's layer
// allows (QCoreApplication for logic, QGuiApplication with QtGui, QApplication with widgets), on
// the offscreen platform unless a display is asked for explicitly.
//
// A warning, critical or fatal message from Qt or the product fails the test that runs while it
// comes (whichever thread sends it), named with its text: a font of size 0, a broken connection or
// a layout that does not fit is a fault the run must show, not a line in its log. One that comes
// outside every test (while the application object is made or goes, or between the tests) fails
// the executable. A test that provokes a warning on purpose expects it (testing/ExpectedWarnings.h).
// Only the system's own warnings listed below pass.
#if QUORVANE_TEST_APPLICATION == 3
#ifdef QUORVANE_TEST_APPEARANCE
#include "core/tests/ui/UiTestSupport.h"
#endif
#include <QApplication>
using TestApplication = QApplication;
#elif QUORVANE_TEST_APPLICATION == 2
#include <QGuiApplication>
using TestApplication = QGuiApplication;
#else
#include <QCoreApplication>
using TestApplication = QCoreApplication;
#endif
#include "testing/ExpectedWarnings.h"

#include <QByteArray>
#include <QMutex>
#include <QMutexLocker>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

namespace {

// A system warning that says nothing of the product: the category it comes in and how its text
// begins.
struct SystemWarning {
    const char* category;
    const char* start;
};

// clang-format off
constexpr SystemWarning systemWarnings[] = {
    // The offscreen platform has no window manager to give a window's least and largest size to;
    // the widgets that set them are right to, and the xcb platform takes them.
    {"default", "This plugin does not support propagateSizeHints()"},
    // Nor does it raise a window or give a popup (a menu, a combo box's list) the keyboard: it has
    // no window stack and no input devices. The popups still get their keys through Qt itself.
    {"default", "This plugin does not support raise()"},
    {"default", "This plugin does not support grabbing the keyboard"},
    // The test runs hold no login session of their own (ctest, a CI container), so there is no
    // runtime folder; Qt uses one of its own under /tmp, private to the user.
    {"default", "QStandardPaths: XDG_RUNTIME_DIR not set"},
    // The machines that run the tests have no web browser: a link the product opens through the
    // desktop (as a click on it does) finds none to open it in.
    {"default", "Unable to detect a web browser to launch"},
    // Qt's HTTP reply to a request that failed on its connection (a server that closed it without
    // an answer, a refused redirect, an oversized body cut off) can be handed a second error by
    // Qt's own network thread, which it drops with this line; the reply ends with the first error,
    // which the product handles. Nothing the product does gives it the second.
    {"default", "QNetworkReplyImplPrivate::error: Internal problem, this method must only be called once."},
};
// clang-format on

bool isSystemWarning(const QMessageLogContext& context, const QString& message)
{
    const QByteArrayView category = context.category ? QByteArrayView(context.category) : QByteArrayView("default");
    for (const SystemWarning& warning : systemWarnings)
        if (category == QByteArrayView(warning.category) && message.startsWith(QLatin1String(warning.start)))
            return true;
    return false;
}

QtMessageHandler printingHandler = nullptr;

// The messages that came outside every test, reported once the tests ended.
QMutex outsideLock;
QStringList outsideMessages;
// Set once main has reported them: a message after that (a static object's destructor) has no
// test and no report left to fail, so it ends the process with a failure at once.
bool mainEnded = false;

const char* kindOf(QtMsgType type)
{
    switch (type) {
    case QtWarningMsg: return "warning";
    case QtCriticalMsg: return "critical";
    case QtFatalMsg: return "fatal";
    default: return "message";
    }
}

void failOnWarning(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    printingHandler(type, context, message);
    if (type != QtWarningMsg && type != QtCriticalMsg && type != QtFatalMsg)
        return;
    if (isSystemWarning(context, message) || quorvane::testing::takeExpectedWarning(message))
        return;
    const QString category = context.category && qstrcmp(context.category, "default") != 0
        ? QStringLiteral(" (%1)").arg(QString::fromUtf8(context.category))
        : QString();
    // For a debugger's backtrace of where the message came from.
    if (qEnvironmentVariableIsSet("QUORVANE_TEST_ABORT_ON_WARNING"))
        std::abort();
    const QByteArray text = QStringLiteral("Qt %1%2: %3").arg(QLatin1String(kindOf(type)), category, message).toUtf8();
    if (::testing::UnitTest::GetInstance()->current_test_info()) {
        if (context.file)
            ADD_FAILURE_AT(context.file, context.line) << text.constData();
        else
            ADD_FAILURE() << text.constData();
    } else {
        QMutexLocker locker(&outsideLock);
        if (mainEnded) {
            std::fprintf(stderr, "%s, after the tests ended\n", text.constData());
            std::fflush(stdout);
            std::_Exit(1);
        }
        outsideMessages.append(QString::fromUtf8(text));
    }
    // Qt ends the process after a fatal message: what GoogleTest printed must reach the log first.
    if (type == QtFatalMsg) {
        std::fflush(stdout);
        std::fflush(stderr);
    }
}

#ifdef QUORVANE_TEST_APPEARANCE
// Every screen test starts with the fonts and the theme the application starts with, whatever the
// test before it left: a widget sized or drawn by the platform's typeface would hide what the
// application's own shows (a heading of a pixel-sized font grown by its point size).
class StartsAsTheApplication : public ::testing::EmptyTestEventListener {
    void OnTestStart(const ::testing::TestInfo&) override { quorvane::testing::applyApplicationAppearance(); }
};
#endif

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    printingHandler = qInstallMessageHandler(failOnWarning);
    int result = 0;
    {
        TestApplication application(argc, argv);
        ::testing::InitGoogleTest(&argc, argv);
#ifdef QUORVANE_TEST_APPEARANCE
        ::testing::UnitTest::GetInstance()->listeners().Append(new StartsAsTheApplication);
#endif
        result = RUN_ALL_TESTS();
    }
    QMutexLocker locker(&outsideLock);
    mainEnded = true;
    if (!outsideMessages.isEmpty()) {
        std::fflush(stdout);
        std::fprintf(stderr, "%lld Qt message(s) outside any test fail this run:\n", qlonglong(outsideMessages.size()));
        for (const QString& text : std::as_const(outsideMessages))
            std::fprintf(stderr, "  %s\n", qPrintable(text));
        result = 1;
    }
    return result;
}
