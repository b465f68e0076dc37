#pragma once

// A system opener that keeps every web address it is asked to open and opens none.

#include "core/shell/ExternalOpening.h"

#include <QList>
#include <QUrl>

namespace quorvane::testing {

class UrlRecorder final : public SystemOpener {
public:
    bool canOpenUrl(const QUrl&) override { return true; }
    bool openUrl(const QUrl& url) override
    {
        opened.append(url);
        return true;
    }
    Result openFile(const QString&) override { return Result(false); }
    QCoro::Task<> offerToSave(QWidget*, const QString&) override { co_return; }
    QList<QUrl> opened;
};

} // namespace quorvane::testing
