/*
 * Builds the widgets the customer pages are put together from and returns them, so that the caller
 * can place and connect them. The free functions read the theme's colours once, at the call, while
 * the entries of an actions sheet keep their inputs and work out text and colours again in
 * refresh. A sheet is made in two steps: openActionsSheet returns it with an empty column, and
 * addSheetAction then takes that same pair for each entry. The callbacks are moved into the click
 * connections and called there without a check, so they have to hold a function.
 */
#include "partners/ui/CustomerUiParts.h"

#include "core/runtime/TextPair.h"
#include "core/shell/AppStrings.h"
#include "core/shell/CommonTexts.h"
#include "core/ui/Dividers.h"
#include "core/ui/MaterialIcons.h"
#include "core/ui/ModalDialogs.h"
#include "core/ui/ProgressIndicators.h"
#include "core/ui/TextLabels.h"
#include "core/ui/ThemeAccess.h"
#include "domain/ui/ThemedPushButton.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace quorvane::customer_ui {


QLabel* plainLabel(const QString& text, const char* objectName, QWidget* parent)
{
    QLabel* label = plainTextLabel(text, parent);
    // A null name is allowed and leaves the label unnamed, as emptyListPage does for its heading
    // and hint.
    if (objectName)
        label->setObjectName(QString::fromLatin1(objectName));
    return label;
}

QLabel* mutedLabel(const QString& text, const char* objectName, QWidget* parent)
{
    QLabel* label = plainLabel(text, objectName, parent);
    // Changes one role in a copy of the label's palette, so its other colours stay as they were.
    // The colour is the one of this moment: nothing here sets it again when the theme changes.
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, themeOf(parent).scheme.onSurfaceVariant);
    label->setPalette(palette);
    return label;
}

void styleCard(QFrame* frame, const char* objectName)
{
    // The outline's colour comes from the theme of the frame's parent, so the frame is expected to
    // sit under its parent before it is styled.
    outlineFrame(frame, QString::fromLatin1(objectName), themeOf(frame->parentWidget()).scheme.outlineVariant, 12);
}

QFrame* divider(QWidget* parent)
{
    return horizontalRule(parent, themeOf(parent).scheme.outlineVariant);
}

QWidget* centredBusyPage(const char* name, QWidget* parent)
{
    auto* page = new QWidget(parent);
    page->setObjectName(QString::fromLatin1(name));
    auto* layout = new QVBoxLayout(page);
    layout->addWidget(busyBar(QString(), page), 0, Qt::AlignCenter);
    return page;
}

QWidget* emptyListPage(const EmptyListPage& page, std::function<void()> onAdd, QWidget* parent)
{
    const AppTheme& theme = themeOf(parent);
    auto* widget = new QWidget(parent);
    widget->setObjectName(QString::fromLatin1(page.name));
    auto* layout = new QVBoxLayout(widget);
    // This stretch and the equal one at the end share the spare height, which keeps the group in
    // the middle at any window size.
    layout->addStretch(1);
    auto* icon = new MaterialIconLabel(page.icon, 64, widget);
    icon->setColor(theme.scheme.outline);
    layout->addWidget(icon, 0, Qt::AlignHCenter);
    QLabel* heading = plainLabel(page.heading, nullptr, widget);
    heading->setFont(theme.font(TextStyleRole::titleMedium));
    layout->addWidget(heading, 0, Qt::AlignHCenter);
    layout->addWidget(plainLabel(page.hint, nullptr, widget), 0, Qt::AlignHCenter);
    QPushButton* add = variantButton(QString::fromLatin1(page.addName), page.addText, "filled", widget);
    add->setIcon(materialIconOf(materialIcon::add, theme.scheme.onPrimary, 18));
    // The page is the connection's context, so the callback goes away together with the page.
    QObject::connect(add, &QPushButton::clicked, widget, [onAdd = std::move(onAdd)] { onAdd(); });
    layout->addWidget(add, 0, Qt::AlignHCenter);
    layout->addStretch(1);
    return widget;
}

ActionsSheet openActionsSheet(QWidget* window, const QString& title, const char* name)
{
    // Created without a parent and handed to the sheet below. The returned layout belongs to this
    // widget and is usable only as long as the widget lives.
    auto* content = new QWidget;
    auto* layout = new QVBoxLayout(content);
    layout->setContentsMargins(0, 0, 0, 0);
    AppBottomSheet::Options options;
    options.title = title;
    auto* sheet = new AppBottomSheet(window, content, options);
    sheet->setObjectName(QString::fromLatin1(name));
    return {sheet, layout};
}

namespace {

// An actions sheet's entry: its text and colours are those of the moment it is drawn, so a sheet
// left open across a switch of theme or language does not keep the old one's.
class SheetActionButton : public ThemedPushButton {
public:
    SheetActionButton(char16_t icon, std::function<QString(const AppStrings&)> label, bool destructive, QWidget* parent)
        : ThemedPushButton(parent), m_icon(icon), m_label(std::move(label)), m_destructive(destructive)
    {
        // A virtual call made while the base class is constructed does not reach this class, so
        // the first text and colours are set here, once the members that refresh reads are
        // initialised.
        refresh();
    }

protected:
    void refresh() override
    {
        const AppTheme& theme = themeOf(this);
        const QColor color = m_destructive ? theme.scheme.error : theme.scheme.onSurface;
        setText(m_label(AppStrings::of(this)));
        setIcon(materialIconOf(m_icon, color, 20));
        // The style sheet repeats the icon's colour for the text, so a destructive entry has both
        // in the error colour and another entry has both in the on-surface colour.
        setStyleSheet(QStringLiteral("text-align: left; color: %1;").arg(cssColor(color)));
    }

private:
    char16_t m_icon;
    std::function<QString(const AppStrings&)> m_label;
    bool m_destructive;
};

} // namespace

void addSheetAction(AppBottomSheet* sheet, QVBoxLayout* layout, const char* name, char16_t icon,
                    std::function<QString(const AppStrings&)> label, bool destructive, std::function<void()> action)
{
    // The entry's parent is the widget the layout is installed on, so the layout has to be one
    // that already sits on a widget, as the one from openActionsSheet does.
    auto* button = new SheetActionButton(icon, std::move(label), destructive, layout->parentWidget());
    button->setObjectName(QString::fromLatin1(name));
    button->setFlat(true);
    button->setMinimumHeight(56);
    QObject::connect(button, &QPushButton::clicked, sheet, [sheet, action = std::move(action)] {
        // The sheet is told to close first because the action may open a dialog or another sheet
        // of its own, as the compact page's View and Delete entries do.
        sheet->dismiss();
        action();
    });
    layout->addWidget(button);
}

QVBoxLayout* scrolledDetailColumn(QWidget* panel)
{
    // The panel has to come without a layout: Qt does not replace one that is already installed.
    auto* outer = new QVBoxLayout(panel);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* scroll = new QScrollArea(panel);
    // Lets the content follow the viewport's width, so the sections stretch with the panel instead
    // of keeping their preferred width.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    outer->addWidget(scroll);
    auto* content = new QWidget(scroll);
    scroll->setWidget(content);
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(24, 24, 24, 24);
    column->setSpacing(16);
    return column;
}

DetailActions addDetailActions(QHBoxLayout* header, const char* editName, const char* deleteName, QWidget* parent)
{
    const AppStrings& strings = AppStrings::of(parent);
    const AppTheme& theme = themeOf(parent);
    auto* buttons = new QVBoxLayout;
    QPushButton* edit = variantButton(QString::fromLatin1(editName), strings(commonTexts::edit), "outlined", parent);
    edit->setIcon(materialIconOf(materialIcon::edit, theme.scheme.primary, 18));
    QPushButton* remove = variantButton(QString::fromLatin1(deleteName), strings(commonTexts::deleteText), "outlined", parent);
    remove->setIcon(materialIconOf(materialIcon::deleteOutline, theme.scheme.error, 18));
    remove->setStyleSheet(QStringLiteral("color: %1;").arg(cssColor(theme.scheme.error)));
    buttons->addWidget(edit);
    buttons->addWidget(remove);
    // Takes the height left over, so the two buttons stay at the top when the header is taller
    // than they are.
    buttons->addStretch(1);
    header->addLayout(buttons);
    return {edit, remove};
}

QPushButton* floatingButton(const AppTheme& theme, const char* name, char16_t icon, const QString& tooltip)
{
    // Has no parent yet, which is why the theme is passed in rather than read from one. The caller
    // gives the button to its page.
    auto* fab = new QPushButton;
    fab->setObjectName(QString::fromLatin1(name));
    fab->setProperty("variant", "filled");
    fab->setFixedSize(56, 56);
    fab->setIcon(materialIconOf(icon, theme.scheme.onPrimary, 24));
    // A button draws its icon no larger than its icon size, so this has to match the 24 px the
    // icon is made at.
    fab->setIconSize(QSize(24, 24));
    fab->setToolTip(tooltip);
    return fab;
}

CompactPageScaffold* fillCompactPage(QWidget* page, CompactPageScaffold::Options options, AppRouter* router,
                                     NavigationState* navigation)
{
    // Overrides whatever the caller put in the options, which are this function's own copy.
    options.showNavigation = true;
    auto* scaffold = new CompactPageScaffold(std::move(options), router, navigation, page);
    auto* outer = new QVBoxLayout(page);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(scaffold);
    return scaffold;
}

} // namespace quorvane::customer_ui
