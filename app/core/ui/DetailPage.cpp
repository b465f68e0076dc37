/*
 * Builds a page by filling the scaffold's options and handing them to its constructor; the class
 * adds only an object name of its own.
 */
#include "core/ui/DetailPage.h"

namespace quorvane {

namespace {
// A function, because the base class needs the finished options before the constructor's body
// runs. Options not set here keep their defaults.
CompactPageScaffold::Options detailOptions(const QString& title, QWidget* content, QList<QWidget*> actions,
                                           std::function<void()> onBack)
{
    CompactPageScaffold::Options options;
    options.title = title;
    options.body = content;
    options.actions = std::move(actions);
    options.onBack = std::move(onBack);
    options.showBackButton = true;
    return options;
}
} // namespace

DetailPage::DetailPage(const QString& title, QWidget* content, QList<QWidget*> actions, std::function<void()> onBack,
                       AppRouter* router, QWidget* parent)
    : CompactPageScaffold(detailOptions(title, content, std::move(actions), std::move(onBack)), router, nullptr, parent)
{
    setObjectName(QStringLiteral("detailPage"));
}

} // namespace quorvane
