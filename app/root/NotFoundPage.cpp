/*
 * Builds a centred column of title, error text and home button, and sends the router to the home
 * location when the button is clicked.
 */
#include "root/NotFoundPage.h"

#include "core/shell/AppRouter.h"
#include "core/ui/ThemeAccess.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace quorvane {

NotFoundPage::NotFoundPage(AppRouter& router, const QString& errorText, QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("notFoundPage"));
    auto* layout = new QVBoxLayout(this);
    // This stretch and the equal one at the end share the spare height, which keeps the column
    // vertically centred.
    layout->addStretch(1);
    auto* title = new QLabel(QString::fromLatin1(routerErrorPage::title), this);
    title->setObjectName(QStringLiteral("notFoundTitle"));
    title->setFont(themeOf(parent).font(TextStyleRole::headlineSmall));
    title->setAlignment(Qt::AlignCenter);
    auto* error = new QLabel(errorText, this);
    error->setObjectName(QStringLiteral("notFoundError"));
    error->setAlignment(Qt::AlignCenter);
    // QLabel would otherwise guess the format, and an error text containing something like "<b>"
    // could be rendered as markup instead of shown literally.
    error->setTextFormat(Qt::PlainText);
    error->setWordWrap(true);
    auto* home = new QPushButton(QString::fromLatin1(routerErrorPage::homeButton), this);
    home->setObjectName(QStringLiteral("notFoundHome"));
    home->setProperty("variant", "filled");
    layout->addWidget(title);
    layout->addSpacing(8);
    layout->addWidget(error);
    layout->addSpacing(16);
    layout->addWidget(home, 0, Qt::AlignHCenter);
    layout->addStretch(1);
    // The lambda holds the router by reference, so the router must outlive the page; with the page
    // as context, the connection ends when the page is destroyed.
    connect(home, &QPushButton::clicked, this,
            [&router] { router.go(QString::fromLatin1(routerErrorPage::homeLocation)); });
}

} // namespace quorvane
