#pragma once

#include <QString>

namespace quorvane {

// Markup for a label that is meant to be drawn as rich text. Everything else the UI kit shows (a
// QString given to its labels, dialogs, sheet titles and snack bars) is drawn as plain text, so a
// name such as "<b>X</b>" appears as typed. Markup only exists where code builds one of these on
// purpose; data goes into it through arg() or escaped(), which escape it.
class RichText {
public:
    RichText() = default;

    // Markup that the program writes itself. Never data: put data in with arg().
    static RichText fromHtml(QString html) { return RichText(std::move(html)); }
    // Markup that shows `plain` literally, its line breaks included.
    static RichText escaped(const QString& plain);

    // Replaces the lowest-numbered place marker (%1 ... %99) with `plain`, escaped. The escape
    // covers "%" too, so a later arg() never takes a marker out of an earlier value.
    RichText arg(const QString& plain) const;
    // The same with markup, inserted as it is.
    RichText arg(const RichText& markup) const;

    const QString& html() const { return m_html; }
    bool isEmpty() const { return m_html.isEmpty(); }

    friend RichText operator+(const RichText& a, const RichText& b) { return RichText(a.m_html + b.m_html); }
    friend bool operator==(const RichText&, const RichText&) = default;

private:
    explicit RichText(QString html) : m_html(std::move(html)) {}
    QString m_html;
};

} // namespace quorvane
