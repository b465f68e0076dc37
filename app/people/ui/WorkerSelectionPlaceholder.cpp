/*
 * Stacks a title, a hint and an add button in the middle of an otherwise empty panel, and runs the
 * callback given at construction when the button is clicked. Texts and colours are read from the
 * parent once, while the panel is built, so a change of language or theme takes a new instance.
 */
#include "people/ui/WorkerSelectionPlaceholder.h"

#include "core/runtime/TextPair.h"
#include "core/shell/AppStrings.h"
#include "core/ui/MaterialIcons.h"
#include "core/ui/TextLabels.h"
#include "core/ui/ThemeAccess.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace quorvane {

namespace {

constexpr TextPair kSelect{"Select a worker to view details", "Изберете служител за подробности"};
constexpr TextPair kOrAdd{"Or add a new worker to get started", "Или добавете нов служител"};
constexpr TextPair kAdd{"Add New Worker", "Добави нов служител"};

} // namespace

WorkerSelectionPlaceholder::WorkerSelectionPlaceholder(std::function<void()> onAdd, QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("workerSelectionPlaceholder"));
    const AppStrings& strings = AppStrings::of(parent);
    const AppTheme& theme = themeOf(parent);
    auto* layout = new QVBoxLayout(this);
    // This stretch and the equal one at the end share the spare height, which keeps the column
    // vertically centred.
    layout->addStretch(1);
    auto* title = plainTextLabel(strings(kSelect), this);
    title->setObjectName(QStringLiteral("workerSelectionTitle"));
    title->setFont(theme.font(TextStyleRole::titleMedium));
    title->setAlignment(Qt::AlignCenter);
    layout->addWidget(title);
    auto* hint = plainTextLabel(strings(kOrAdd), this);
    hint->setAlignment(Qt::AlignCenter);
    hint->setStyleSheet(QStringLiteral("color: %1;").arg(cssColor(theme.scheme.onSurfaceVariant)));
    layout->addWidget(hint);
    auto* add = new QPushButton(materialIconOf(materialIcon::add, theme.scheme.onPrimary, 18), strings(kAdd), this);
    add->setObjectName(QStringLiteral("workerSelectionAdd"));
    add->setProperty("variant", "filled");
    // The callback moves into the connection and lives as long as it does. Calling an empty
    // std::function throws, so an absent callback makes the click do nothing.
    connect(add, &QPushButton::clicked, this, [onAdd = std::move(onAdd)] {
        if (onAdd)
            onAdd();
    });
    layout->addWidget(add, 0, Qt::AlignHCenter);
    layout->addStretch(1);
}

} // namespace quorvane
