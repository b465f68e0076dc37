#pragma once

#include "core/enums/EnumSupport.h"
#include "core/models/Record.h"
#include "domain/catalogue/FinanceRecords.h"

#include <QLatin1String>
#include <QString>
#include <QStringView>

#include <optional>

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
    void separate()
    {
        if (!m_first)
            m_out.append(u',');
        m_first = false;
    }

    QString m_out;
    bool m_first = true;
};

inline void writeLineDraftSnapshot(EditorSnapshotWriter& w, const LineItemDraft& d)
{
    w.open(u'{');
    w.key(QLatin1String("id"));
    w.text(d.id);
    w.key(QLatin1String("position"));
    w.integer(d.position);
    w.key(QLatin1String("vehicle"));
    w.text(d.vehicle);
    w.key(QLatin1String("itemType"));
    w.text(d.itemType);
    w.key(QLatin1String("description"));
    w.text(QStringView(d.description));
    w.key(QLatin1String("quantity"));
    w.real(d.quantity);
    w.key(QLatin1String("quantityType"));
    w.text(QStringView(enumName(d.quantityType)));
    w.key(QLatin1String("unitPrice"));
    w.real(d.unitPrice);
    w.key(QLatin1String("netAmountOverride"));
    w.real(d.netAmountOverride);
    w.key(QLatin1String("taxAmountOverride"));
    w.real(d.taxAmountOverride);
    w.key(QLatin1String("taxRate"));
    w.real(d.taxRate);
    w.key(QLatin1String("transactionDate"));
    w.instant(d.transactionDate);
    w.key(QLatin1String("sourceDocumentNumber"));
    w.text(d.sourceDocumentNumber);
    w.key(QLatin1String("sourceCountry"));
    w.text(d.sourceCountry);
    w.key(QLatin1String("notes"));
    w.text(d.notes);
    w.key(QLatin1String("tripId"));
    w.text(d.tripId);
    w.close(u'}');
}

} // namespace quorvane
