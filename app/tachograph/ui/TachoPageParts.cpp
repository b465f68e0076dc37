#include "tachograph/ui/TachoPageParts.h"

#include "core/auth/CompanyMemberProviders.h"
#include "core/runtime/ProviderContainer.h"
#include "core/ui/TextLabels.h"
#include "core/util/Guards.h"

#include <QLabel>

namespace quorvane {

QLabel* tachoPageTitle(const QString& objectName, QWidget* parent)
{
    QLabel* title = plainTextLabel(QString(), objectName, parent);
    QFont font = title->font();
    font.setPointSizeF(font.pointSizeF() * 1.4);
    font.setBold(true);
    title->setFont(font);
    return title;
}

bool isTachoManager(ProviderContainer& account)
{
    const auto& member = account.read(currentCompanyMemberProvider);
    return member.hasValue() && member.value() && isOwnerOrAdmin(QStringView(member.value()->role));
}

} // namespace quorvane
