#pragma once
// The production scheduling list: the module's entry screen.

#include <QDialog>

namespace pcp {

class TF_ProgramacaoOrdemProducao : public QDialog {
    Q_OBJECT
public:
    explicit TF_ProgramacaoOrdemProducao(QWidget* parent = nullptr);
};

} // namespace pcp
