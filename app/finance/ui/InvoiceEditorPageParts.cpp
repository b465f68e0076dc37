/*
 * Makes the labels, cards, icon buttons and line edits that the invoice editor's sections are put
 * together from. Each function creates one widget under the given parent, which then owns it, and
 * returns it for the caller to place in a layout. Labels and bound edits come from the shared
 * editor pieces, with the names, sizes and placeholders added here.
 */
#include "finance/ui/InvoiceEditorPageParts.h"

#include "core/ui/MaterialIcons.h"
#include "finance/ui/EditorFieldPieces.h"

#include <QChar>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>

namespace quorvane::invoiceEditorPageParts {

QLabel* pagePlain(const QString& text, QWidget* parent, const char* name, double points, int weight)
{
    // Weight goes before points in this call, the reverse of this function's own order. Both are
    // numbers, so a swap would still compile.
    return editorPlainLabel(text, parent, name ? QString::fromLatin1(name) : QString(), weight, points);
}

QLabel* pageHeading(const QString& text, QWidget* parent)
{
    QLabel* label = pagePlain(text, parent, nullptr, 14, 600);
    return label;
}

QFrame* pageCard(QWidget* parent, const char* name)
{
    auto* frame = new QFrame(parent);
    frame->setObjectName(QString::fromLatin1(name));
    frame->setFrameShape(QFrame::StyledPanel);
    return frame;
}

QToolButton* pageIconButton(char16_t glyph, const QString& tip, const char* name, QWidget* parent)
{
    auto* button = new QToolButton(parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setText(QString(QChar(glyph)));
    // The glyph is a code in the icon font; in the ordinary text font it would not show as the
    // icon.
    button->setFont(materialIconFont(20));
    button->setToolTip(tip);
    button->setAutoRaise(true);
    return button;
}

QLineEdit* pageBoundEdit(InvoiceEditorText& text, const QString& placeholder, const char* name, QWidget* parent)
{
    QLineEdit* edit = editorBoundEdit(text, QString::fromLatin1(name), parent);
    edit->setPlaceholderText(placeholder);
    return edit;
}

} // namespace quorvane::invoiceEditorPageParts
