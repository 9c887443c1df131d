#pragma once
// An older form of the global search screen, created at library load (F_PesquisaGlobal2): no
// order column, the operator list starts with "Contendo", and a ROWID column stays in the list of
// searchable columns (the grid still hides it).

#include "framework/TF_PesquisaGlobal5.h"

namespace pcp {

class TF_PesquisaGlobal2 : public TF_PesquisaGlobal5 {
    Q_OBJECT
public:
    explicit TF_PesquisaGlobal2(QWidget* parent = nullptr);

    // As TF_PesquisaGlobal5::Open without the order column.
    void Open(const QString& sql, int resultColumn, db::Variant& result, pgStyle style = pgWordSearch,
              int defaultOperator = 1, int defaultColumn = 1, const db::Params& params = {});
};

} // namespace pcp
