#pragma once
// The process of a row of an order on a line with production stages: the search of the line's
// processes and the check of a typed process code. One implementation for every editor with a
// process field (the raw-material editor, the item editor); the edit tells the row: it is bound
// to the row's ID_PROCESSO, and the same data set holds DESCRICAO_PROCESSO.
//
//   ui::connect(btnProcesso, &QAbstractButton::clicked, this,
//               [this] { TProcessoLinha::Pesquisa(edtProcesso, btnProcesso, linhaDaOrdem()); });
//   edtProcesso->onExit = [this](QWidget*) { TProcessoLinha::Valida(edtProcesso, linhaDaOrdem()); };
//
// The description written is the one the row's data set shows (Descricao).

#include "platform/db/variant.h"

class QAbstractButton;

namespace pcp {

namespace ui {
class DBEdit;
}

class TProcessoLinha {
public:
    // How the row shows the process: its description, or its sequence on the line, " - " and its
    // description (the raw materials).
    enum class Descricao { Processo, SequenciaProcesso };

    // btnProcessoClick: only while the button is enabled. Focuses the edit when it can take the
    // focus, searches the processes of the line `idLinhaProducao` ("Código", "Descrição",
    // "Grupo"; "Iniciado" on the code) and, on a choice, stores the code as a number and checks
    // it (Valida).
    static void Pesquisa(ui::DBEdit* edtProcesso, const QAbstractButton* btnProcesso,
                         const db::Variant& idLinhaProducao, Descricao descricao = Descricao::Processo);
    // edtProcessoExit: an empty code clears DESCRICAO_PROCESSO; a process of the line gives its
    // description; any other code is told ("ATENÇÃO! Processo não localizado. Por favor
    // verifique.") and clears the description, the code staying as typed.
    static void Valida(ui::DBEdit* edtProcesso, const db::Variant& idLinhaProducao,
                       Descricao descricao = Descricao::Processo);
};

} // namespace pcp
