/*
 * Builds the small widgets the tachograph pages share, and answers who may manage tachograph data
 * and how a failure reads to the user. The builders leave the texts empty and connect no signals,
 * so a page can fill the texts again when the language changes. The refresh icon of a card header
 * is painted by the same function a card calls later for a new theme. Only reloadOnTachoLinkChange
 * has a lasting effect: it leaves behind a subscription that starts the given reload on link
 * changes.
 */
#include "tachograph/ui/TachoPageParts.h"

#include "core/auth/CompanyMemberProviders.h"
#include "core/runtime/BackgroundTask.h"
#include "core/runtime/ProviderContainer.h"
#include "domain/common/DomainRevisions.h"
#include "core/shell/AppPalette.h"
#include "core/ui/MaterialIcons.h"
#include "core/ui/TextLabels.h"
#include "core/util/Guards.h"
#include "core/ui/FontSizes.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QToolButton>
#include <QVBoxLayout>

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

QProgressBar* tachoLoadingBar(QWidget* parent)
{
    auto* bar = new QProgressBar(parent);
    // A minimum and maximum of 0 put QProgressBar in its busy mode, which runs without knowing how
    // much of the work is done.
    bar->setRange(0, 0);
    bar->setTextVisible(false);
    bar->setMaximumHeight(4);
    return bar;
}

QProgressBar* tachoLoadingBar(const QString& objectName, QWidget* parent)
{
    QProgressBar* bar = tachoLoadingBar(parent);
    bar->setObjectName(objectName);
    return bar;
}

TachoCardHeader addTachoCardHeader(QWidget* card, QVBoxLayout* layout, char16_t icon, const QString& titleName,
    const QString& refreshName)
{
    TachoCardHeader parts;
    auto* header = new QHBoxLayout;
    QLabel* iconLabel = plainTextLabel(QString(), card);
    iconLabel->setPixmap(materialIconOf(icon, AppPalette::of(card).accent, 22).pixmap(22, 22));
    header->addWidget(iconLabel, 0, Qt::AlignTop);
    auto* titles = new QVBoxLayout;
    parts.title = plainTextLabel(QString(), titleName, card);
    parts.subtitle = plainTextLabel(QString(), card);
    parts.subtitle->setWordWrap(true);
    titles->addWidget(parts.title);
    titles->addWidget(parts.subtitle);
    // The stretch of 1 gives the titles the width that the icon and the button leave over, which
    // is the width the subtitle wraps in.
    header->addLayout(titles, 1);
    parts.refresh = new QToolButton(card);
    parts.refresh->setObjectName(refreshName);
    paintTachoRefreshIcon(parts.refresh);
    header->addWidget(parts.refresh, 0, Qt::AlignTop);
    layout->addLayout(header);
    return parts;
}

void paintTachoRefreshIcon(QToolButton* refresh)
{
    refresh->setIcon(materialIconOf(materialIcon::refresh, AppPalette::of(refresh).neutral700, 20));
}

bool isTachoManager(ProviderContainer& account)
{
    // hasValue() has to be tested before value(), and the value itself can be empty, so a
    // membership still loading or absent gives false. A caller that listens to the provider asks
    // again when it changes.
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
    // Only the start of the message is compared, and whatever follows it is not shown. The prefix
    // must stay equal to the one the failure carries, or the message falls through to the
    // unexpected error.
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
