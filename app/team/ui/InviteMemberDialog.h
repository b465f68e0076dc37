#pragma once

// The invitation of a new member: as a dialog on wide screens and as a sheet on narrow ones, both
// over one `InvitationForm`.

#include "team/ui/TeamDialogs.h"

#include <QDialog>
#include <QString>
#include <optional>
#include <utility>
#include <qcoro/qcorotask.h>

namespace quorvane {

// "Invite Team Member" as a dialog. Send does nothing while the address is not usable.
class InviteMemberDialog : public QDialog {
    Q_OBJECT
public:
    explicit InviteMemberDialog(QWidget* parent = nullptr);
    // The pair once sent, none before.
    const std::optional<std::pair<QString, QString>>& result() const { return m_result; }
    void send();

private:
    InvitationForm* m_form;
    std::optional<std::pair<QString, QString>> m_result;
};

// The same form as the content of a bottom sheet: a drag handle, the form and a full-width
// "Send Invitation" that ends the enclosing sheet with the e-mail and role as a string list.
class InviteMemberSheet : public QWidget {
    Q_OBJECT
public:
    explicit InviteMemberSheet(QWidget* context);
    void send();

private:
    InvitationForm* m_form;
};

} // namespace quorvane
