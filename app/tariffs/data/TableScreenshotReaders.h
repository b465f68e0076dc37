#pragma once

// The shippers' order tables read from one screenshot through the hosted model: the image
// checked, sent with the shipper's prompt, output limit and reply schema, a cut-off or malformed
// reply refused, and the reply checked by the shipper's reader before any row is used.

#ifndef Q_MOC_RUN
#include "core/runtime/ProviderContainer.h"
#include "extraction/api/GeminiOcrClient.h"
#include "tariffs/logic/AustrotermSourceRows.h"
#include "tariffs/logic/BaumitSourceRows.h"
#endif

#include <qcoro/qcorotask.h>

namespace quorvane {

extern const Provider<GeminiSettings> orderTableModelSettingsProvider;

// FormatError "screenshot-required", "email-extraction-failed" or "invalid-email-response", or
// the reply reader's codes.
QCoro::Task<QList<AustrotermSourceRow>> readAustrotermScreenshot(GeminiOcrClient& model, QByteArray image);
// FormatError "screenshot-required", "screenshot-extraction-failed" or "invalid-ocr-table", or the
// reply reader's codes.
QCoro::Task<QList<BaumitSourceRow>> readBaumitScreenshot(GeminiOcrClient& model, QByteArray image);

} // namespace quorvane
