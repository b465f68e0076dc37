#pragma once

// The button that imports a tachograph download: shown to owners and admins only, it asks for one
// file, reads it and saves it through the import controller, then opens the saved import.

#include "core/shell/PageContext.h"

#include <QPointer>
#include <QPushButton>
#include <QString>

#include <memory>
#include <vector>

#include <qcoro/qcorotask.h>

namespace quorvane {

class ProviderContainer;
class ProviderSubscription;

class DddImportButton : public QPushButton {
    Q_OBJECT
public:
    // Reads and saves through the context's account, asks for the file with its chooser and pushes
    // "/tacho/detail/<id>" over the current page with its navigation.
    DddImportButton(const PageContext& context, bool compact, QWidget* parent = nullptr);
    ~DddImportButton() override;

    // The press: choose, read, import, open.
    QCoro::Task<void> runImport();
    // The small form (the narrow page's title bar) or the full one.
    void setCompact(bool compact);

protected:
    void changeEvent(QEvent* event) override;

private:
    void refresh();
    QCoro::Task<void> importChosen(QString path, QPointer<DddImportButton> self);
    void fail(const QString& text);

    PageContext m_context;
    bool m_compact = false;
    bool m_importing = false;
    std::vector<std::unique_ptr<ProviderSubscription>> m_subscriptions;
    std::unique_ptr<QObject> m_stateConnection;
};

} // namespace quorvane
