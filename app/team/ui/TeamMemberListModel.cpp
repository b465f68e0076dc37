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
        return formatJoinedDate(member.joinedAt);
    case isSelfRole:
        return m_self && m_self->userId == member.userId;
    case manageableRole:
        return canManageMember(m_self, member);
    default:
        return {};
    }
}

QHash<int, QByteArray> TeamMemberListModel::roleNames() const
{
    QHash<int, QByteArray> names = KeyedListModel::roleNames();
    names.insert({{idRole, "id"}, {roleRole, "role"}, {joinedRole, "joined"}, {isSelfRole, "isSelf"}, {manageableRole, "manageable"}});
    return names;
}

} // namespace quorvane
