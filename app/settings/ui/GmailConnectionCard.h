#pragma once

// The "Email Integration" card of the personal section: the Gmail connection's state with Connect
// Gmail or Disconnect.

#include <QFrame>

#include <qcoro/qcorotask.h>

class QLabel;
class QPushButton;
class QVBoxLayout;

namespace quorvane {

class ProviderContainer;

class GmailConnectionCard : public QFrame {
public:
    explicit GmailConnectionCard(ProviderContainer& account, QWidget* parent = nullptr);

    // The card's two actions; neither fails.
    QCoro::Task<void> connectGmail();
    QCoro::Task<void> disconnectGmail();

private:
    void refresh();

    ProviderContainer& m_account;
    QWidget* m_body = nullptr;
    bool m_connecting = false;
};

} // namespace quorvane
