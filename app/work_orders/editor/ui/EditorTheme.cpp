#include "work_orders/editor/ui/EditorTheme.h"

#include "core/ui/ThemeAccess.h"

#include <QWidget>

namespace quorvane {

namespace {

const QColor kBackground(0x12, 0x12, 0x12);
const QColor kSurface(0x1E, 0x1E, 0x1E);
const QColor kRaisedSurface(0x2A, 0x2A, 0x2A);
const QColor kOutline(0x75, 0x75, 0x75);
const QColor kOutlineVariant(0x5F, 0x5F, 0x5F);
const QColor kText(0xE0, 0xE0, 0xE0);
const QColor kHint(0x9E, 0x9E, 0x9E);
const QColor kFieldBorder(0x61, 0x61, 0x61);

} // namespace

AppTheme buildEditorTheme(const AppTheme& theme)
{
    if (!theme.isDark())
        return theme;
    AppTheme editor = theme;
    ColorScheme& s = editor.scheme;
    s.surface = kSurface;
    s.surfaceVariant = kRaisedSurface;
    s.onSurface = kText;
    s.onSurfaceVariant = kHint;
    s.outline = kOutline;
    s.outlineVariant = kOutlineVariant;
    editor.inputFill = kSurface;
    editor.inputBorder = kFieldBorder;
    editor.palette.neutral500 = kHint;
    return editor;
}

QString editorThemeStyleSheet(const AppTheme& theme)
{
    QString sheet = theme.styleSheet();
    if (!theme.isDark())
        return sheet;
    // Appended, so these win over the theme's own field and page rules of the same weight.
    sheet += QStringLiteral("QWidget[editorScope=\"true\"] { background: %1; }\n").arg(cssColor(kBackground));
    sheet += QStringLiteral(
        "QLineEdit, QPlainTextEdit, QTextEdit, QComboBox, QSpinBox, QDoubleSpinBox, QDateEdit { border: 1px solid %1; "
        "border-radius: 6px; }\n"
        "QLineEdit:focus, QPlainTextEdit:focus, QTextEdit:focus, QComboBox:focus, QSpinBox:focus, QDoubleSpinBox:focus, "
        "QDateEdit:focus { border: 1.5px solid %2; }\n")
                 .arg(cssColor(kFieldBorder), cssColor(theme.scheme.primary));
    return sheet;
}

void applyEditorTheme(const AppTheme& base, QWidget* scope)
{
    if (!base.isDark())
        return;
    const AppTheme editor = buildEditorTheme(base);
    applyTheme(editor, scope);
    scope->setProperty("editorScope", true);
    scope->setAttribute(Qt::WA_StyledBackground, true);
    QPalette palette = scope->palette();
    for (const auto group : {QPalette::Active, QPalette::Inactive})
        palette.setColor(group, QPalette::Window, kBackground);
    scope->setPalette(palette);
    scope->setStyleSheet(editorThemeStyleSheet(editor));
}

} // namespace quorvane
