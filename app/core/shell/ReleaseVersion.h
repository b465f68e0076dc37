#pragma once

#include <QString>
#include <QStringView>

#include <array>

namespace quorvane {

// Three numbers of a dotted version: each part read as a decimal integer (0 where it is not one),
// padded with zeros; parts after the third are ignored.
std::array<qint64, 3> parseReleaseVersion(QStringView text);

// True when `a` is newer than `b`; equal versions are not newer.
bool compareReleaseVersions(QStringView a, QStringView b);

// The version before any "+" build suffix ("2.0.0+17" -> "2.0.0").
QString releaseVersionCore(QStringView version);

// The running application's version (three dotted numbers, without a build number) as its
// package states it; read once and kept.
const QString& currentAppVersion();

} // namespace quorvane
