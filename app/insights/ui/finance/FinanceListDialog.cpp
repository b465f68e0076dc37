/*
 * Shows a modal window with a title, an optional search field and a scrolling list, whose texts
 * and rows come from two callbacks. The constructor and later theme or language changes both go
 * through build(), which makes the content anew, while m_search carries the typed text from one
 * build to the next.
 */
#include "insights/ui/finance/FinanceListDialog.h"

#include "core/shell/CommonTexts.h"
#include "core/ui/FreshContent.h"
#include "core/ui/MaterialIcons.h"
#include "core/ui/ScreenState.h"
#include "core/ui/ThemeAccess.h"
#include "insights/ui/finance/FinanceCardKit.h"
#include "insights/ui/finance/FinanceTexts.h"

#include <QBoxLayout>
#include <QEvent>
#include <QFrame>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>

namespace quorvane {

FinanceListDialog::FinanceListDialog(QWidget* parent, const QString& objectName, Texts texts, Fill fill)
    : QDialog(parent ? parent->window() : nullptr), m_texts(std::move(texts)), m_fill(std::move(fill))
{
    setObjectName(objectName);
    // The dialog deletes itself once closed, so it must be created with new and not be used by its
    // creator after that.
    setAttribute(Qt::WA_DeleteOnClose);
    setModal(true);
    m_column = new QVBoxLayout(this);
    build();
}

void FinanceListDialog::changeEvent(QEvent* event)
{
    QDialog::changeEvent(event);
    // The rebuild waits for the next turn because it replaces child widgets, which may still have
    // this same change event to handle.
    if (event->type() == QEvent::LanguageChange || event->type() == QEvent::PaletteChange)
        runOnceNextTurn(this, m_pending, [this] { build(); });
}

void FinanceListDialog::build()
{
    const FreshContent fresh(m_column, m_content, this);
    QVBoxLayout* column = fresh.column();
    column->setSpacing(-1);
    const AppStrings& strings = AppStrings::of(this);
    const auto [title, hint] = m_texts(strings);
    const QString name = objectName();
    setWindowTitle(title);
    column->addWidget(financeCard::boldLabel(title, name + u"Title"_qs, m_content));
    auto* scroll = new QScrollArea(m_content);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Keeps the text as typed for the next build, but filters by a cleaned copy: " AB12 " stays in
    // the field while the list gets "ab12". On the first run takeWidget() gives null, and deleting
    // null does nothing.
    const auto refill = [this, scroll](const QString& text) {
        m_search = text;
        QWidget* list = m_fill(this, text.trimmed().toLower(), scroll);
        delete scroll->takeWidget();
        scroll->setWidget(list);
    };
    if (!hint.isEmpty()) {
        auto* search = new QLineEdit(m_search, m_content);
        search->setObjectName(name + u"Search"_qs);
        search->setPlaceholderText(hint);
        search->addAction(materialIconOf(materialIcon::search, themeOf(this).scheme.onSurfaceVariant, 18),
            QLineEdit::LeadingPosition);
        connect(search, &QLineEdit::textChanged, this, refill);
        column->addWidget(search);
    }
    // Fills the list once by hand: the field got its text before the signal was connected, and
    // without a hint there is no field at all.
    refill(m_search);
    column->addWidget(scroll, 1);
    auto* footer = new QHBoxLayout;
    footer->addStretch(1);
    auto* close = new QPushButton(strings(commonTexts::close), m_content);
    close->setObjectName(name + u"Close"_qs);
    connect(close, &QPushButton::clicked, this, &QDialog::close);
    footer->addWidget(close);
    column->addLayout(footer);
}

} // namespace quorvane
