#pragma once

// How the extractions read the text a PDF carries, quoted in the prompt as a hint: the reading
// (the first 50 pages, at most 40,000 characters) and how long it may take before the model is
// asked without it.

#include "core/runtime/ProviderContainer.h"

#include <QByteArray>
#include <QString>

#include <chrono>
#include <functional>
#include <optional>

namespace quorvane {

// The text of the first 50 pages, each as "\n[Page n]\n<text>\n", at most 40,000 characters; none
// for content that is not a PDF by its bytes, a PDF without text, or one that cannot be read.
std::optional<QString> readPdfTextHint(const QByteArray& bytes);

struct PdfTextHintSettings {
    // Runs on a worker thread.
    std::function<std::optional<QString>(const QByteArray&)> extractPdfText = readPdfTextHint;
    std::chrono::milliseconds timeLimit = std::chrono::seconds(10);
};

extern const Provider<PdfTextHintSettings> pdfTextHintSettingsProvider;

} // namespace quorvane
