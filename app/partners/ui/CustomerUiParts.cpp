#include "partners/ui/CustomerUiParts.h"

#include "core/runtime/TextPair.h"
#include "core/shell/AppStrings.h"
#include "core/ui/MaterialIcons.h"
#include "core/ui/ModalDialogs.h"
#include "core/ui/ProgressIndicators.h"
#include "core/ui/ThemeAccess.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace quorvane::customer_ui {

namespace {
namespace texts {
constexpr TextPair edit{"Edit", "Редактирай"};
constexpr TextPair remove{"Delete", "Изтрий"};
} // namespace texts
} // namespace

QLabel* plainLabel(const QString& text, const char* objectName, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    if (objectName)
        label->setObjectName(QString::fromLatin1(objectName));
    return label;
}

QLabel* mutedLabel(const QString& text, const char* objectName, QWidget* parent)
{
    QLabel* label = plainLabel(text, objectName, parent);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, themeOf(parent).scheme.onSurfaceVariant);
    label->setPalette(palette);
    return label;
}

void styleCard(QFrame* frame, const char* objectName)
{
    frame->setObjectName(QString::fromLatin1(objectName));
    frame->setStyleSheet(QStringLiteral("QFrame#%1 { border: 1px solid %2; border-radius: 12px; }")
                             .arg(QString::fromLatin1(objectName), cssColor(themeOf(frame->parentWidget()).scheme.outlineVariant)));
}

QFrame* divider(QWidget* parent)
{
    auto* line = new QFrame(parent);
    line->setFrameShape(QFrame::HLine);
    line->setStyleSheet(QStringLiteral("color: %1;").arg(cssColor(themeOf(parent).scheme.outlineVariant)));
    return line;
}

QWidget* centredBusyPage(const char* name, QWidget* parent)
{
    auto* page = new QWidget(parent);
    page->setObjectName(QString::fromLatin1(name));
    auto* layout = new QVBoxLayout(page);
    layout->addWidget(busyBar(QString(), page), 0, Qt::AlignCenter);
    return page;
}

void addSheetAction(AppBottomSheet* sheet, QVBoxLayout* layout, const AppTheme& theme, const char* name, char16_t icon,
                    const QString& label, bool destructive, std::function<void()> action)
{
    auto* button = new QPushButton(label, layout->parentWidget());
    button->setObjectName(QString::fromLatin1(name));
    button->setFlat(true);
    button->setMinimumHeight(56);
    const QColor color = destructive ? theme.scheme.error : theme.scheme.onSurface;
    button->setIcon(materialIconOf(icon, color, 20));
    button->setStyleSheet(QStringLiteral("text-align: left; color: %1;").arg(cssColor(color)));
    QObject::connect(button, &QPushButton::clicked, sheet, [sheet, action = std::move(action)] {
        sheet->dismiss();
        action();
    });
    layout->addWidget(button);
}

QVBoxLayout* scrolledDetailColumn(QWidget* panel)
{
    auto* outer = new QVBoxLayout(panel);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* scroll = new QScrollArea(panel);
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
    QPushButton* edit = variantButton(QString::fromLatin1(editName), strings(texts::edit), "outlined", parent);
    edit->setIcon(materialIconOf(materialIcon::edit, theme.scheme.primary, 18));
    QPushButton* remove = variantButton(QString::fromLatin1(deleteName), strings(texts::remove), "outlined", parent);
    remove->setIcon(materialIconOf(materialIcon::deleteOutline, theme.scheme.error, 18));
    remove->setStyleSheet(QStringLiteral("color: %1;").arg(cssColor(theme.scheme.error)));
    buttons->addWidget(edit);
    buttons->addWidget(remove);
    buttons->addStretch(1);
    header->addLayout(buttons);
    return {edit, remove};
}

} // namespace quorvane::customer_ui
