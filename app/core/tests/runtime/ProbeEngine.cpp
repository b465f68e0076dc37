// A stand-in engine module for the loader's test: one entry that answers, one that throws.

#include "core/runtime/AppErrors.h"

#include <QtGlobal>

extern "C" Q_DECL_EXPORT int quorvane_probe_answer(int question)
{
    return question * 2;
}

extern "C" Q_DECL_EXPORT int quorvane_probe_refuse(int)
{
    throw quorvane::FormatError(QStringLiteral("refused in the module"));
}
