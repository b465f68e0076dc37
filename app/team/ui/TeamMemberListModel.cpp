/*
 * Serves the member list to the delegate by role. Whether a row is the user's own or manageable is
 * worked out on each request from the stored own membership, and pictures are kept by address
 * apart from the rows, so replacing the members does not drop them.
 */
#include "team/ui/TeamMemberListModel.h"

#include "team/logic/TeamFormat.h"
#include "team/ui/TeamManagementView.h"

namespace quorvane {

void TeamMemberListModel::setMembers(QList<CompanyMember> members, std::optional<CompanyMember> self)
{
    setRows(std::move(members));
    if (self == m_self)
        return;
    // Who is signed in decides every row's "You" and actions.
    m_self = std::move(self);
    rowsChanged([](const CompanyMember&) { return true; }, {isSelfRole, manageableRole});
}

void TeamMemberListModel::setAvatar(const QString& address, QImage picture)
{
    m_avatars.insert(address, std::move(picture));
    // A member without an address never equals one, while members sharing an address are all
    // repainted. The picture is stored first, so a repaint already finds it.
    rowsChanged([&address](const CompanyMember& member) { return member.avatarUrl == address; }, {avatarRole});
}

QVariant TeamMemberListModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    const CompanyMember& member = at(index.row());
    switch (role) {
    case Qt::DisplayRole:
        return member.name.value_or(QString());
    case idRole:
        return member.id;
    case roleRole:
        return member.role;
    case joinedRole:
        return member.joinedAt.toDateTime();
    case isSelfRole:
        // Compares userId, not the record's id. Without an own membership no row is "You".
        return m_self && m_self->userId == member.userId;
    case manageableRole:
        return canManageMember(m_self, member);
    case avatarRole:
        return member.avatarUrl ? m_avatars.value(*member.avatarUrl) : QImage();
    default:
        return {};
    }
}

QHash<int, QByteArray> TeamMemberListModel::roleNames() const
{
    QHash<int, QByteArray> names = KeyedListModel::roleNames();
    names.insert({{idRole, "id"}, {roleRole, "role"}, {joinedRole, "joined"}, {isSelfRole, "isSelf"}, {manageableRole, "manageable"}, {avatarRole, "avatar"}});
    return names;
}

} // namespace quorvane
