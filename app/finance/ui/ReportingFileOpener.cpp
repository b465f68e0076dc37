/*
 * Turns a file opener into a callback that takes a path and reports a refusal through the caller's
 * error function.
 */
#include "finance/ui/ReportingFileOpener.h"

#include "core/shell/CommonTexts.h"
#include "core/ui/SystemOpener.h"

namespace quorvane {

std::function<void(QString path)> reportingFileOpener(SystemOpener* opener, Language language,
    std::function<void(const QString& text)> showError)
{
    // The opener is captured as a plain pointer, so it must outlive this callback.
    return [opener, language, showError = std::move(showError)](QString path) {
        if (!opener)
            return;
        const SystemOpener::Result opened = opener->openFile(path);
        if (!opened.success && showError)
            showError(commonTexts::errorOpeningDocument.pick(language) + opened.messageIn(language));
    };
}

} // namespace quorvane
