/*
 * Adapts the fifth search screen to the older F_PesquisaGlobal2 form: its own operator list, which
 * starts with "Contendo" and maps indexes differently, no ROWID removal from the column list, and
 * an Open with no order column.
 */
#include "framework/TF_PesquisaGlobal2.h"

namespace pcp {

TF_PesquisaGlobal2::TF_PesquisaGlobal2(QWidget* parent)
    : TF_PesquisaGlobal5(parent,
                         {QStringLiteral("Contendo"), QStringLiteral("Iniciado"), QStringLiteral("Finalizado"),
                          QStringLiteral("="), QStringLiteral("<"), QStringLiteral("<="), QStringLiteral(">"),
                          QStringLiteral(">="), QStringLiteral("<>")},
                         false)
{
    setObjectName(QStringLiteral("F_PesquisaGlobal2"));
}

void TF_PesquisaGlobal2::Open(const QString& sql, int resultColumn, db::Variant& result, pgStyle style,
                              int defaultOperator, int defaultColumn, const db::Params& params)
{
    // The empty order column means prepare adds no ORDER BY line.
    TF_PesquisaGlobal5::Open(sql, resultColumn, result, QString(), style, defaultOperator, defaultColumn, params);
}

} // namespace pcp
