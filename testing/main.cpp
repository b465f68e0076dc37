// The main of every test executable: GoogleTest over the application object that the test's layer
// allows (QCoreApplication for logic, QGuiApplication with QtGui, QApplication with widgets), on
// the offscreen platform unless a display is asked for explicitly.
#if QUORVANE_TEST_APPLICATION == 3
#include <QApplication>
using TestApplication = QApplication;
#elif QUORVANE_TEST_APPLICATION == 2
#include <QGuiApplication>
using TestApplication = QGuiApplication;
#else
#include <QCoreApplication>
using TestApplication = QCoreApplication;
#endif
#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    TestApplication application(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
