#include "tachograph/ui/TachoPageParts.h"

#include "core/auth/CompanyMemberProviders.h"
#include "core/runtime/BackgroundTask.h"
#include "core/runtime/ProviderContainer.h"
#include "domain/common/DomainRevisions.h"
#include "core/ui/TextLabels.h"
#include "core/util/Guards.h"
#include "core/ui/FontSizes.h"

#include <QLabel>

namespace quorvane {

QLabel* tachoPageTitle(const QString& objectName, QWidget* parent)
{
    QLabel* title = plainTextLabel(QString(), objectName, parent);
    QFont font = title->font();
    font = scaledBy(font, 1.4);
    font.setBold(true);
    title->setFont(font);
    return title;
}

bool isTachoManager(ProviderContainer& account)
{
    const auto& member = account.read(currentCompanyMemberProvider);
    return member.hasValue() && member.value() && isOwnerOrAdmin(QStringView(member.value()->role));
}

QString tachoErrorText(const QString& message, Language language)
{
    static constexpr TextPair parse{"The DDD file could not be parsed. Make sure it is a valid digital tachograph driver-card file.",
        "DDD файлът не може да бъде обработен. Уверете се, че е валиден файл с данни от дигитален тахограф за карта на водач."};
    static constexpr TextPair saved{"The saved tachograph import could not be loaded. The data may have been deleted.",
        "Запазеният импорт от тахографа не може да бъде зареден. Възможно е данните да са изтрити."};
    static constexpr TextPair unexpected{"An unexpected tachograph error occurred. Please try again.",
        "Възникна неочаквана грешка с тахографа. Опитайте отново."};
    if (message.startsWith(u"Failed to parse DDD file."))
        return parse.pick(language);
    if (message.startsWith(u"Failed to load saved import."))
        return saved.pick(language);
    return unexpected.pick(language);
}

void reloadOnTachoLinkChange(ProviderContainer& account, QObject* owner, const QString& operation, std::function<QCoro::Task<void>()> reload)
{
    std::unique_ptr<ProviderSubscription> subscription =
        account.listen(tachoLinkRevisionProvider, [owner, operation, reload = std::move(reload)] { startOwnedTask(owner, operation, reload); });
    // The owner holds the subscription as its child, so it ends with the owner.
    subscription.release()->setParent(owner);
}

} // namespace quorvane
