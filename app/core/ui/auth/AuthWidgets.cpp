/*
 * Supplies the shared pieces of the screens before sign-in: a title bar with room for tools, a
 * status panel, a centred scrolling column and a text-style button. The panel's labels start empty
 * and are filled by one call that also sets the title's font and colour. The scrolling column is
 * handed back in two parts, the scroll area for the page to place and the inner layout for the
 * caller to fill.
 */
#include "core/ui/auth/AuthWidgets.h"

#include "core/ui/TextLabels.h"
#include "core/ui/ThemeAccess.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace quorvane {

AuthTitleBar::AuthTitleBar(QWidget* parent) : QFrame(parent)
{
    setObjectName(QStringLiteral("authTitleBar"));
    setProperty("appBar", true);
    setFixedHeight(56);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(16, 0, 8, 0);
    auto* title = new QLabel(QStringLiteral("Quorvane"), this);
    title->setObjectName(QStringLiteral("authTitle"));
    title->setFont(themeOf(parent).font(TextStyleRole::titleLarge));
    row->addWidget(title);
    row->addStretch(1);
    m_tools = new QHBoxLayout;
    m_tools->setSpacing(4);
    row->addLayout(m_tools);
}

void AuthTitleBar::addTool(QWidget* tool)
{
    // Tools line up in the order they are added, at the end of the bar, as the stretch before them
    // takes the free width.
    m_tools->addWidget(tool);
}

AuthStatusPanel::AuthStatusPanel(QWidget* parent) : QFrame(parent)
{
    m_layout = new QVBoxLayout(this);
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(0);
    m_title = plainTextLabel(QString(), this);
    m_title->setObjectName(QStringLiteral("authStatusTitle"));
    m_title->setWordWrap(true);
    m_message = plainTextLabel(QString(), this);
    m_message->setObjectName(QStringLiteral("authStatusMessage"));
    m_message->setWordWrap(true);
    m_hint = plainTextLabel(QString(), this);
    m_hint->setObjectName(QStringLiteral("authStatusHint"));
    m_hint->setWordWrap(true);
    m_layout->addWidget(m_title);
    m_layout->addSpacing(8);
    m_layout->addWidget(m_message);
    m_layout->addSpacing(4);
    m_layout->addWidget(m_hint);
    m_layout->addSpacing(12);
}

void AuthStatusPanel::setContent(const QString& title, const QString& message, const QString& hint,
                                 const QColor& accent)
{
    // Font and colour are set only here, so a later theme change reaches the title with the next
    // call.
    QFont font = themeOf(this).font(TextStyleRole::titleMedium);
    font.setWeight(QFont::DemiBold);
    m_title->setFont(font);
    m_title->setText(title);
    m_title->setStyleSheet(QStringLiteral("color: %1;").arg(cssColor(accent)));
    m_message->setText(message);
    m_hint->setText(hint);
    // Only the label goes away; the spacings of 4 and 12 around it stay, leaving 16 px under the
    // message.
    m_hint->setVisible(!hint.isEmpty());
}

QWidget* centeredScrollColumn(QWidget* page, int maxWidth, QVBoxLayout** column, int topPadding, int bottomPadding)
{
    auto* scroll = new QScrollArea(page);
    scroll->setFrameShape(QFrame::NoFrame);
    // The area grows with the viewport, which gives the stretches below something to share out;
    // content taller than the viewport scrolls.
    scroll->setWidgetResizable(true);
    auto* area = new QWidget(scroll);
    area->setObjectName(QStringLiteral("authScrollArea"));
    auto* outer = new QVBoxLayout(area);
    outer->setContentsMargins(16, topPadding, 16, bottomPadding);
    auto* inner = new QWidget(area);
    inner->setMaximumWidth(maxWidth);
    inner->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    *column = new QVBoxLayout(inner);
    (*column)->setContentsMargins(0, 0, 0, 0);
    (*column)->setSpacing(0);
    auto* row = new QHBoxLayout;
    // The column takes nearly all the width until it meets its maximum. On a page 800 px wide with
    // a `maxWidth` of 400, the margins leave 768, the column gets 400 and each side 184.
    row->addStretch(1);
    row->addWidget(inner, 100);
    row->addStretch(1);
    outer->addStretch(1);
    outer->addLayout(row);
    outer->addStretch(1);
    // Set last, once the area has its layout: a layout added after setWidget() would leave the
    // area invisible.
    scroll->setWidget(area);
    return scroll;
}

QPushButton* authLinkButton(QWidget* parent, const char* name)
{
    auto* button = new QPushButton(parent);
    button->setObjectName(QString::fromLatin1(name));
    // Set before the button is first polished, so style sheet rules on the property apply without
    // polishing again.
    button->setProperty("variant", "text");
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

} // namespace quorvane
