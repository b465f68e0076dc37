#pragma once

// A table's remembered columns: which are hidden and how wide each is.

#include "core/runtime/PreferenceStore.h"
#include "core/ui/TableSettings.h"
#include "core/util/TableSettingsCodec.h"

#include <QHash>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>
#include <exception>
#include <optional>
#include <qcoro/qcorotask.h>

namespace quorvane {

// A list of the hidden column ids (a JSON array of texts); no list stored: the defaults. Starts
// reading when created.
class HiddenColumnsPreference final : public TableSettingHolder {
    Q_OBJECT
public:
    HiddenColumnsPreference(QSet<QString> defaults, QString key, PreferenceStoreFactory preferences, QObject* parent = nullptr,
        QString legacyKey = {});

    const QSet<QString>& value() const { return m_value; }
    const QSet<QString>& defaults() const { return m_defaults; }
    // Replaces the hidden columns and writes the list (the table's Columns menu).
    void update(QSet<QString> hidden);

private:
    bool applyStored(const std::optional<QString>& stored) override;
    bool applyFailure(const std::exception& error) override;

    QSet<QString> m_value;
    QSet<QString> m_defaults;
};

// Widths in pixels at zoom 1.0, stored as a list of "<column>:<width>" texts with the width as a
// decimal number with a fraction ("130.0"). Entries that are not exactly a column and a number
// are skipped; a column without a stored width keeps its default. Also reads the object
// {"<column>": width} that earlier versions stored. Starts reading when created.
class ColumnWidthsPreference final : public TableSettingHolder {
    Q_OBJECT
public:
    using Widths = QHash<QString, double>;

    ColumnWidthsPreference(Widths defaults, QString key, PreferenceStoreFactory preferences, QObject* parent = nullptr,
        QString legacyKey = {});

    const Widths& value() const { return m_value; }
    const Widths& defaults() const { return m_defaults; }
    // Replaces the widths with a copy holding this one and writes the whole map. A width below the
    // column's minimum is raised to it.
    void setWidth(const QString& column, double width);
    // The smallest width each column is stored with; columns not named take `otherwise`.
    void setMinimumWidths(Widths minimums, double otherwise = 0)
    {
        m_minimums = std::move(minimums);
        m_otherMinimum = otherwise;
    }

    // None when nothing usable is stored (no text, an empty list, not a list or object).
    static std::optional<Widths> decode(const QString& stored, const Widths& defaults);
    static QStringList encode(const Widths& widths);

private:
    bool applyStored(const std::optional<QString>& stored) override;
    bool applyFailure(const std::exception& error) override;

    Widths m_value;
    Widths m_defaults;
    Widths m_minimums;
    double m_otherMinimum = 0;
};

} // namespace quorvane
