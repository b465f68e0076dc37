/*
 * Checks how entry points are fetched from a separately loaded engine module: where the module is
 * looked for, that a fetched entry can be called, and how failures surface. The tests go through
 * engineEntry, whose result is cast to Probe before the call, so the cast has to match the entry's
 * real signature.
 */
#include "core/runtime/EngineModule.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <gtest/gtest.h>

using namespace quorvane;

namespace {

using Probe = int (*)(int);

} // namespace

TEST(EngineModule, IsLookedForBesideTheExecutableNotInTheCurrentFolder)
{
    const QString folder = engineModuleFolder();
    EXPECT_TRUE(QFileInfo(folder).isAbsolute());
    EXPECT_EQ(folder, QDir::cleanPath(QCoreApplication::applicationDirPath() + QStringLiteral("/../lib/quorvane")));
    // Started from another folder, the module is still found from the executable's.
    const QString before = QDir::currentPath();
    // The old folder is put back before the ASSERT below, which would leave the test early and
    // keep later tests in the temporary folder.
    QDir::setCurrent(QDir::tempPath());
    const auto answer = reinterpret_cast<Probe>(engineEntry("quorvane_probe_engine", "quorvane_probe_answer"));
    QDir::setCurrent(before);
    ASSERT_NE(answer, nullptr);
    EXPECT_EQ(answer(21), 42);
    // Loaded once: the same entry again.
    EXPECT_EQ(reinterpret_cast<Probe>(engineEntry("quorvane_probe_engine", "quorvane_probe_answer")), answer);
}

TEST(EngineModule, AnErrorThrownInTheModuleIsCaughtByItsType)
{
    // Catching by type works only if both sides of the module boundary agree on the type's
    // identity.
    const auto refuse = reinterpret_cast<Probe>(engineEntry("quorvane_probe_engine", "quorvane_probe_refuse"));
    try {
        refuse(1);
        FAIL() << "no error";
    } catch (const FormatError& error) {
        EXPECT_EQ(error.message(), QStringLiteral("refused in the module"));
    }
}

TEST(EngineModule, AMissingModuleOrEntryIsAnError)
{
    EXPECT_THROW(engineEntry("quorvane_no_such_engine", "quorvane_probe_answer"), EngineUnavailableError);
    EXPECT_THROW(engineEntry("quorvane_probe_engine", "quorvane_no_such_entry"), EngineUnavailableError);
}
