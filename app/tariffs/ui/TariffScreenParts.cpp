#include "tariffs/ui/TariffScreenParts.h"

#include "core/auth/AuthProviders.h"
#include "core/encryption/AccountScope.h"
#include "core/runtime/ProviderContainer.h"
#include "core/shell/AppTheme.h"
#include "core/ui/TextLabels.h"
#include "core/ui/ThemeAccess.h"

#include <QLabel>
#include <QPointer>
#include <QPushButton>

using namespace Qt::StringLiterals;

namespace quorvane {

std::optional<QString> tariffScreenUser(ProviderContainer& account)
{
    return signedInUserId(account.read(backendClientProvider));
}

std::unique_ptr<ProviderSubscription> watchTariffAccount(ProviderContainer& account, QObject* owner,
    std::optional<QString> screenUser, std::function<void()> changed)
{
    return account.listen(authStateProvider,
        [&account, guard = QPointer<QObject>(owner), screenUser = std::move(screenUser), changed = std::move(changed)] {
            if (guard && (!screenUser || tariffScreenUser(account) != screenUser))
                changed();
        });
}

QPushButton* tariffActionButton(const QString& objectName, bool flat, QWidget* parent)
{
    auto* button = new QPushButton(parent);
    button->setObjectName(objectName);
    button->setFlat(flat);
    button->setDefault(!flat);
    return button;
}

QString tariffDayText(const QDate& day) { return day.toString(u"dd.MM.yyyy"_s); }

QLabel* tariffErrorLabel(const QString& objectName, QWidget* parent)
{
    QLabel* label = plainTextLabel(QString(), objectName, parent);
    label->setWordWrap(true);
    paintAsError(label);
    return label;
}

void paintAsError(QLabel* label)
{
    label->setStyleSheet(u"color: %1;"_s.arg(themeOf(label).scheme.error.name()));
}

} // namespace quorvane
