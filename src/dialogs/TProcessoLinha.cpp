/*
 * Looks up and checks a process code against the processes of one production line, writing the
 * process description into the record that the code edit is bound to. Pesquisa opens the global
 * search over the line's processes, stores the chosen code in the edit's field and then calls
 * Valida. Valida reads the description with a scalar query and writes it to DESCRICAO_PROCESSO in
 * the edit's data set; when the code is blank or not on the line, it clears the description
 * instead. Both functions are static and keep no state of their own.
 */
#include "dialogs/TProcessoLinha.h"

#include "data/utilities.h"
#include "framework/TF_PesquisaGlobal5.h"
#include "host/module.h"
#include "platform/db/field.h"
#include "platform/ui/data_controls.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/language.h"
#include "platform/ui/screen.h"

#include <QAbstractButton>

namespace pcp {

namespace {

// The rows follow LP.SEQUENCIA, so the search lists the processes in the order the line runs them.
const char* const SQL_PROCESSOS = R"SQL(SELECT P.ID_PROCESSO "Código", P.DESCRICAO "Descrição", LP.AGRUPAR "Grupo"
  FROM OLVEN_PCP.PROCESSO P
  JOIN OLVEN_PCP.LINHA_PRODUCAO_PROCESSO LP ON LP.ID_PROCESSO = P.ID_PROCESSO
 WHERE LP.ID_LINHA_PRODUCAO = :id_linha_producao
 ORDER BY LP.SEQUENCIA)SQL";

// The description of a process of the line; null for a process the line does not have.
const char* const SQL_PROCESSO_DA_LINHA = R"SQL(SELECT CASE WHEN CAST(:com_sequencia AS integer) = 1
            THEN concat(LP.SEQUENCIA, ' - ', P.DESCRICAO) ELSE P.DESCRICAO END
  FROM OLVEN_PCP.PROCESSO P, OLVEN_PCP.LINHA_PRODUCAO_PROCESSO LP
 WHERE P.ID_PROCESSO = CAST(:id_processo AS numeric)
   AND LP.ID_PROCESSO = P.ID_PROCESSO
   AND LP.ID_LINHA_PRODUCAO = :id_linha_producao
 LIMIT 1)SQL";

// The entry used is picked by the active language when the warning is shown.
const ui::Texts kNaoLocalizado{"ATENÇÃO! Processo não localizado. Por favor verifique.",
                               "¡ATENCIÓN! Proceso no encontrado. Por favor verifique.",
                               "ATTENTION! Process not found. Please check."};

// The edit's data set must have a DESCRICAO_PROCESSO field, because the lookup is by name.
db::Field& campoDescricao(ui::DBEdit* edtProcesso)
{
    return edtProcesso->link().dataSet()->fieldByName(QStringLiteral("DESCRICAO_PROCESSO"));
}

void define(db::Field& f, const db::Variant& v)
{
    // The field is written only when its value changes, so validating the same code again does not
    // write it again.
    if (!(f.value() == v)) f.setValue(v);
}

} // namespace

void TProcessoLinha::Pesquisa(ui::DBEdit* edtProcesso, const QAbstractButton* btnProcesso,
                              const db::Variant& idLinhaProducao, Descricao descricao)
{
    // A disabled button turns the search off completely, including when the call comes from a key
    // binding.
    if (!btnProcesso->isEnabled()) return;
    // The code edit takes the focus (the edit left finishes its work first).
    auto* tela = qobject_cast<ui::Screen*>(edtProcesso->window());
    if (tela && tela->activeControl() != edtProcesso && edtProcesso->isVisible() && edtProcesso->isEnabled())
        tela->setActiveControl(edtProcesso);
    db::Variant escolhido;
    F_PesquisaGlobal5->Open(QString::fromUtf8(SQL_PROCESSOS), 1, escolhido, {}, pgWordSearch, 1, 1,
                            {{QStringLiteral("id_linha_producao"), idLinhaProducao}});
    // When the search is cancelled, the code and the description are left untouched.
    if (escolhido.isNull()) return;
    db::Field* processo = edtProcesso->field();
    // An edit with no bound field has nowhere to store the choice.
    if (!processo) return;
    processo->setValue(escolhido.toDouble());
    // Validating right away fills in the description without waiting for the edit to lose focus.
    Valida(edtProcesso, idLinhaProducao, descricao);
}

void TProcessoLinha::Valida(ui::DBEdit* edtProcesso, const db::Variant& idLinhaProducao, Descricao descricao)
{
    db::Field* processo = edtProcesso->field();
    if (!processo) return;
    db::Field& desc = campoDescricao(edtProcesso);
    // A code that is empty or only spaces clears the description without a query or a warning.
    if (processo->asString().trimmed().isEmpty()) {
        define(desc, {});
        return;
    }
    // With com_sequencia set to 1, sequence 3 and description CORTE give "3 - CORTE"; with 0 the
    // result is just CORTE.
    const db::Variant achada = sharedDatabase().scalar(
        QString::fromUtf8(SQL_PROCESSO_DA_LINHA),
        {{QStringLiteral("id_processo"), processo->value()},
         {QStringLiteral("id_linha_producao"), idLinhaProducao},
         {QStringLiteral("com_sequencia"), descricao == Descricao::SequenciaProcesso ? 1 : 0}});
    if (!achada.isNull()) {
        define(desc, achada);
        return;
    }
    // The old description is cleared before the warning, so it is not left beside a code that does
    // not match it.
    define(desc, {});
    ui::MessageDlg(kNaoLocalizado.in(ui::LanguageDispatcher::global().activeLanguage()), ui::MsgType::Warning);
}

} // namespace pcp
