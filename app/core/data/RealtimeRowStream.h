#pragma once

// The realtime row stream of one table filtered on one column: every change of a row that passes
// the filter gives the list of rows the stream has seen so far (by primary key; a deletion takes
// its row out). A failed join is a RealtimeSubscriptionError; the channel closing by itself ends
// the stream.

#include "core/data/LiveRowWatcher.h"

#include <QMap>
#include <QPointer>
#include <QString>

namespace quorvane {

class RealtimeChannel;
class RealtimeClient;

class RealtimeRowStream : public LiveRowStream {
public:
    RealtimeRowStream(RealtimeClient& realtime, QString table, QString primaryKey, QString filterColumn,
        QString filterValue);
    ~RealtimeRowStream() override;

    void open(Handlers handlers) override;
    void cancel() override;

private:
    void change(const Json& payload);

    RealtimeClient& m_realtime;
    QString m_table;
    QString m_primaryKey;
    QString m_filterColumn;
    QString m_filterValue;
    QPointer<RealtimeChannel> m_channel;
    Handlers m_handlers;
    QMap<QString, Json> m_rows;
    bool m_joined = false;
    bool m_cancelled = false;
};

} // namespace quorvane
