/*
 * Declares the dialog that asks before a worker is deleted and then runs the deletion.
 */
#pragma once

// The confirmation of a worker's deletion.

#ifndef Q_MOC_RUN
#include "domain/workers/Worker.h"
#endif

#include <QDialog>
#include <qcoro/qcorotask.h>

namespace quorvane {

class ProviderContainer;

class DeleteWorkerDialog : public QDialog {
    Q_OBJECT
public:
    DeleteWorkerDialog(ProviderContainer& account, Worker worker, QWidget* parent = nullptr);

private:
    void remove();

    // Held by reference, so the container must outlive the dialog.
    ProviderContainer& m_account;
    Worker m_worker;
};

} // namespace quorvane
