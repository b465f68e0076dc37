#pragma once

// The system opener of the tests: every file handed to the viewer is kept, none opens; with a
// refusal set, the viewer refuses with it.

#include "core/shell/ExternalOpening.h"

#include <QStringList>

namespace quorvane::testing {

class RecordingOpener final : public SystemOpener {
public:
    bool canOpenUrl(const QUrl&) override { return true; }
    bool openUrl(const QUrl&) override { return true; }
    Result openFile(const QString& localPath) override
    {
        opened.append(localPath);
        return refusal.isEmpty() ? Result(true) : Result(false, refusal);
    }
    QCoro::Task<> offerToSave(QWidget*, const QString&) override { co_return; }
    QStringList opened;
    QString refusal;
};

} // namespace quorvane::testing
