#pragma once

// The system opener of the work-order tests: every file handed to the viewer is kept, none opens.

#include "core/ui/SystemOpener.h"

#include <QStringList>

namespace quorvane::testing {

class RecordingOpener final : public SystemOpener {
public:
    bool canOpenUrl(const QUrl&) override { return true; }
    bool openUrl(const QUrl&) override { return true; }
    Result openFile(const QString& localPath) override
    {
        opened.append(localPath);
        return Result(true);
    }
    QCoro::Task<> offerToSave(QWidget*, const QString&) override { co_return; }
    QStringList opened;
};

} // namespace quorvane::testing
