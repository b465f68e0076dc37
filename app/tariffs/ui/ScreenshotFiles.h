#pragma once

#ifndef Q_MOC_RUN
#include "core/runtime/AppErrors.h"
#include "core/shell/AttachmentChooser.h"
#include "extraction/api/GeminiOcrClient.h"
#endif

#include <QByteArray>
#include <QDebug>
#include <QList>
#include <QString>
#include <QStringList>

#include <qcoro/qcorotask.h>

#include <optional>

namespace quorvane {

class Clock;

// The picked screenshot's bytes; empty for a file that cannot be read, is empty or is above 20 MiB.
QByteArray readScreenshotFile(const QString& path);

// Why a picked screenshot gave no rows.
enum class PickedScreenshotFailure { none, noPicture, unreadable };

// The rows the hosted model read from a picked screenshot, or why it gave none.
template<typename Row>
struct PickedScreenshotRows {
    std::optional<QList<Row>> rows;
    PickedScreenshotFailure failure = PickedScreenshotFailure::none;
};

// The PNG or JPEG the user picks with `chooser`, read by the hosted model with `read`; no rows and
// no failure when nothing was picked. A refused reading is logged after `logPrefix`.
template<typename Row>
QCoro::Task<PickedScreenshotRows<Row>> readPickedScreenshot(AttachmentChooser chooser, GeminiSettings settings, Clock& clock,
    QCoro::Task<QList<Row>> (*read)(GeminiOcrClient&, QByteArray), QString logPrefix)
{
    auto picking = chooser({QStringLiteral("png"), QStringLiteral("jpg"), QStringLiteral("jpeg")}, false);
    const QStringList paths = co_await std::move(picking);
    PickedScreenshotRows<Row> result;
    if (paths.isEmpty())
        co_return result;
    const QByteArray bytes = readScreenshotFile(paths.first());
    if (bytes.isEmpty()) {
        result.failure = PickedScreenshotFailure::noPicture;
        co_return result;
    }
    try {
        GeminiOcrClient model(settings, clock);
        auto reading = read(model, bytes);
        result.rows = co_await std::move(reading);
    } catch (const AppError& error) {
        qDebug().noquote() << logPrefix + error.message();
        result.failure = PickedScreenshotFailure::unreadable;
    }
    co_return result;
}

} // namespace quorvane
