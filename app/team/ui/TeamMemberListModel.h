#pragma once

#include "core/models/CompanyRecords.h"
#include "core/ui/KeyedListModel.h"

#include <QHash>
#include <QImage>

#include <optional>

namespace quorvane {

// The company's members as the team section lists them, with what the signed-in user (own row
// `self`) may do to each. The display role is the member's name as stored (empty: none).
class TeamMemberListModel : public KeyedListModel<CompanyMember> {
    Q_OBJECT
public:
    enum Role {
        idRole = Qt::UserRole,
        roleRole,
        joinedRole,
        isSelfRole,
        // Whether the signed-in user may change or remove the member (canManageMember).
        manageableRole,
        // The member's stored picture (a QImage), null until it has been fetched.
        avatarRole,
    };

    using KeyedListModel::KeyedListModel;

    void setMembers(QList<CompanyMember> members, std::optional<CompanyMember> self);
    const CompanyMember& memberAt(int row) const { return at(row); }
    int rowOfMember(const QString& id) const { return rowOfKey(id); }
    // The picture stored at `address`, for every member whose avatar it is.
    void setAvatar(const QString& address, QImage picture);

    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QHash<int, QByteArray> roleNames() const override;

protected:
    QString keyOf(const CompanyMember& member) const override { return member.id; }

private:
    std::optional<CompanyMember> m_self;
    QHash<QString, QImage> m_avatars;
};

} // namespace quorvane
