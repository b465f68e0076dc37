#pragma once

#include "core/enums/EnumSupport.h"
#include "core/models/Record.h"
#include "domain/catalogue/FinanceRecords.h"

#include <QLatin1String>
#include <QList>
#include <QString>
#include <QStringView>

#include <algorithm>
#include <initializer_list>
#include <optional>
#include <string_view>

namespace quorvane {

// The snapshot is written straight into its text: it is taken on every check for unsaved
// changes, and building a JSON tree first costs more than the check itself.
class EditorSnapshotWriter {
public:
    explicit EditorSnapshotWriter(qsizetype reserve) { m_out.reserve(reserve); }

    void open(QChar bracket)
    {
        m_out.append(bracket);
        m_first = true;
    }
    void close(QChar bracket)
    {
        m_out.append(bracket);
        m_first = false;
    }
    void key(QLatin1String name)
    {
        separate();
        m_out.append(u'"').append(name).append(u"\":");
        m_first = true;
    }
    void element() { separate(); }

    // The form's texts under their keys, in the same order.
    template <typename Texts>
    void texts(const char* const* keys, const Texts& values)
    {
        for (qsizetype i = 0; i < values.size(); ++i) {
            key(QLatin1String(keys[i]));
            text(QStringView(values[i]->text()));
        }
    }

    // A record's fields under their names, in declaration order, less the fields `leftOut` names.
    template <records::Record R>
    void fields(const R& record, std::initializer_list<std::string_view> leftOut)
    {
        records::forEachFieldDescriptor<R>([&](const auto& field) {
            if (std::ranges::find(leftOut, field.name) != leftOut.end())
                return;
            key(QLatin1String(field.name.data(), qsizetype(field.name.size())));
            value(field.of(record));
        });
    }

    void text(QStringView value)
    {
        m_first = false;
        m_out.append(u'"');
        for (const QChar c : value) {
            const char16_t u = c.unicode();
            if (u == u'"' || u == u'\\') {
                m_out.append(u'\\').append(c);
            } else if (u < 0x20) {
                m_out.append(u"\\u00").append(QChar(u"0123456789abcdef"[u >> 4])).append(QChar(u"0123456789abcdef"[u & 15]));
            } else {
                m_out.append(c);
            }
        }
        m_out.append(u'"');
    }
    void text(const std::optional<QString>& value) { value ? text(QStringView(*value)) : null(); }
    void real(double value)
    {
        m_first = false;
        records::appendRealText(m_out, value);
    }
    void real(const std::optional<double>& value) { value ? real(*value) : null(); }
    void integer(qint64 value)
    {
        m_first = false;
        m_out.append(QString::number(value));
    }
    void flag(bool value)
    {
        m_first = false;
        m_out.append(value ? u"true" : u"false");
    }
    void instant(const Instant& value) { text(QStringView(value.toIsoUtc())); }
    void instant(const std::optional<Instant>& value) { value ? instant(*value) : null(); }
    void null()
    {
        m_first = false;
        m_out.append(u"null");
    }

    QString take() { return std::move(m_out); }

private:
    // A field's value by its type; a field of a type not listed here does not compile.
    void value(const QString& v) { text(QStringView(v)); }
    void value(const std::optional<QString>& v) { text(v); }
    void value(double v) { real(v); }
    void value(const std::optional<double>& v) { real(v); }
    void value(qint64 v) { integer(v); }
    void value(bool v) { flag(v); }
    void value(const std::optional<Instant>& v) { instant(v); }
    template <DomainEnum E>
    void value(E v) { text(QStringView(enumName(v))); }

    void separate()
    {
        if (!m_first)
            m_out.append(u',');
        m_first = false;
    }

    QString m_out;
    bool m_first = true;
};

// The lines as an array of their fields. The vehicle identity is left out: the editors only carry
// it along, so it counts as no change.
inline void writeLineDraftsSnapshot(EditorSnapshotWriter& w, const QList<LineItemDraft>& drafts)
{
    w.open(u'[');
    for (const LineItemDraft& d : drafts) {
        w.element();
        w.open(u'{');
        w.fields(d, {"vehicleIdentityId"});
        w.close(u'}');
    }
    w.close(u']');
}

} // namespace quorvane
