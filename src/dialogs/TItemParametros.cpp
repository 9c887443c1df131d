/*
 * Handles the item editor's additional-parameters tab: it checks the storage chamber and address
 * against the production warehouse of the line chosen on the list, derives the pallet quantity
 * from the product, switches the tare edits, and feeds the destination line and process combos.
 * All record state is read and written through the dialog's fields via d_; the class itself keeps
 * only the two destination queries and their data sources, created in the constructor with the
 * dialog as parent. The search buttons store the picked code and then call the matching exit
 * handler, so picked and typed values get the same check. An address is only checked once a
 * chamber is filled, and both lookups take the warehouse from almoxarifadoProducao.
 */
#include "dialogs/TItemParametros.h"

#include "data/utilities.h"
#include "dialogs/TF_ProgramacaoOrdemProducaoDetalheItem.h"
#include "dialogs/TItemEditorApoio.h"
#include "framework/TF_PesquisaGlobal5.h"
#include "host/module.h"
#include "order/TF_ProgramacaoOrdemProducaoDetalhe.h"
#include "platform/db/data_source.h"
#include "platform/db/field.h"
#include "platform/db/query.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/language.h"

namespace pcp {

using namespace item_editor;

namespace {

// Search list of chambers that have an active address in the given warehouse, for permitted
// companies only, sorted by description (ORDER BY 2). DISTINCT keeps a chamber with several
// addresses from showing once per address.
const char* const SQL_PESQUISA_CAMARA = R"SQL(/*PRG# 6886*/
SELECT DISTINCT C.CODIGO_CAMARA "Código", C.DESCRICAO "Descrição", C.NUMERO_CAMARA "Número Câmara",
       C.CODIGO_EMPRESA "Empresa"
  FROM OLVEN_MAT.CAMARA C
  JOIN OLVEN_MAT.ENDERECO_ALMOXARIFADO EA ON EA.ID_CAMARA = C.ID_CAMARA
  JOIN OLVEN_MAT.ALMOXARIFADO A ON A.CODIGO_ALMOXARIFADO = EA.CODIGO_ALMOXARIFADO
 WHERE A.CODIGO_ALMOXARIFADO = CAST(:codigo_almoxarifado AS numeric)
   AND C.CODIGO_EMPRESA IN (SELECT P.CODIGO_EMPRESA FROM OLVEN.EMPRESAS_PERMITIDAS P)
   AND EA.ATIVO = 1
   AND C.ATIVO = 1
 ORDER BY 2)SQL";

// A chamber of a permitted company with an active address, in any warehouse.
const char* const SQL_CAMARA = R"SQL(/*PRG# 6886*/
SELECT C.DESCRICAO
  FROM OLVEN_MAT.CAMARA C
  JOIN OLVEN_MAT.ENDERECO_ALMOXARIFADO EA ON EA.ID_CAMARA = C.ID_CAMARA
  JOIN OLVEN_MAT.ALMOXARIFADO A ON A.CODIGO_ALMOXARIFADO = EA.CODIGO_ALMOXARIFADO
 WHERE C.CODIGO_EMPRESA IN (SELECT P.CODIGO_EMPRESA FROM OLVEN.EMPRESAS_PERMITIDAS P)
   AND EA.ATIVO = 1
   AND C.ATIVO = 1
   AND C.CODIGO_CAMARA = CAST(:CODIGO_CAMARA AS numeric)
 LIMIT 1)SQL";

// Search list of active addresses inside the given warehouse and chamber, in search-code order.
const char* const SQL_PESQUISA_ENDERECO = R"SQL(/*PRG# 6886*/
SELECT E.BUSCA "Código", E.DESCRICAO "Descrição"
  FROM OLVEN_MAT.ENDERECO_ALMOXARIFADO E
  JOIN OLVEN_MAT.CAMARA C ON C.ID_CAMARA = E.ID_CAMARA
 WHERE E.ATIVO = 1
   AND E.CODIGO_ALMOXARIFADO = CAST(:codigo_almoxarifado AS numeric)
   AND C.CODIGO_CAMARA = CAST(:codigo_camara AS numeric)
 ORDER BY E.BUSCA)SQL";

// Exact lookup of a typed search code within warehouse and chamber; column 0 is the address id and
// column 1 its description, and LIMIT 1 keeps only the first row if the code repeats.
const char* const SQL_ENDERECO = R"SQL(/*PRG# 6886*/
SELECT E.ID_ENDERECO_ALMOXARIFADO, E.DESCRICAO
  FROM OLVEN_MAT.ENDERECO_ALMOXARIFADO E
  JOIN OLVEN_MAT.CAMARA C ON C.ID_CAMARA = E.ID_CAMARA
 WHERE E.BUSCA = CAST(:busca AS varchar)
   AND E.CODIGO_ALMOXARIFADO = CAST(:codigo_almoxarifado AS numeric)
   AND E.ATIVO = 1
   AND C.CODIGO_CAMARA = CAST(:codigo_camara AS numeric)
 LIMIT 1)SQL";

// Destination lines: active lines of permitted companies that the session user is assigned to,
// minus the order's own line. IS DISTINCT FROM leaves every line in when the parameter is null.
// CAMPO_ORDEM puts the connected company's lines (1) before the others (2), then sorts by
// description.
const char* const SQL_LINHA_PRODUCAO_DESTINO = R"SQL(/*PRG# 7173*/
SELECT L.ID_LINHA_PRODUCAO, L.CODIGO_EMPRESA, L.DESCRICAO, L.CODIGO_ALMOXARIFADO_PRODUCAO,
       CASE WHEN L.CODIGO_EMPRESA = PKG_OLVEN.GET_EMPRESA() THEN 1 ELSE 2 END CAMPO_ORDEM, E.UF, E.SIF
  FROM OLVEN_PCP.LINHA_PRODUCAO L
  JOIN OLVEN_FIS.EMPRESA E ON E.CODIGO_EMPRESA = L.CODIGO_EMPRESA
 WHERE L.ATIVA = 1
   AND L.CODIGO_EMPRESA IN (SELECT P.CODIGO_EMPRESA FROM OLVEN.EMPRESAS_PERMITIDAS P)
   AND EXISTS (SELECT 1 FROM OLVEN_PCP.USUARIO_LINHA_PRODUCAO U
                WHERE U.ID_LINHA_PRODUCAO = L.ID_LINHA_PRODUCAO AND U.USUARIO = TRIM(SESSION_USER))
   AND L.ID_LINHA_PRODUCAO IS DISTINCT FROM CAST(:id_linha_producao AS numeric)
 ORDER BY CAMPO_ORDEM, L.DESCRICAO)SQL";

// Processes of one line in sequence order; a weighing flag of 'A' reads as automatic and anything
// else, null included, as manual.
const char* const SQL_PROCESSO_DESTINO = R"SQL(/*PRG# 7180*/
SELECT LP.ID_LINHA_PRODUCAO_PROCESSO, LP.ID_LINHA_PRODUCAO, LP.ID_PROCESSO, P.DESCRICAO DESCRICAO_PROCESSO, LP.SEQUENCIA,
       LP.PESAGEM_ENTRADA, CASE LP.PESAGEM_ENTRADA WHEN 'A' THEN 'Automática' ELSE 'Manual' END DESCRICAO_ENTRADA,
       LP.PESAGEM_SAIDA, CASE LP.PESAGEM_SAIDA WHEN 'A' THEN 'Automática' ELSE 'Manual' END DESCRICAO_SAIDA,
       LP.AGRUPAR, LP.IMPRIMIR_ETIQUETA
  FROM OLVEN_PCP.LINHA_PRODUCAO_PROCESSO LP
  JOIN OLVEN_PCP.PROCESSO P ON P.ID_PROCESSO = LP.ID_PROCESSO
 WHERE LP.ID_LINHA_PRODUCAO = :ID_LINHA_PRODUCAO
 ORDER BY LP.SEQUENCIA)SQL";

} // namespace

TItemParametros::TItemParametros(TF_ProgramacaoOrdemProducaoDetalheItem& dialogo) : d_(dialogo)
{
    // Each query is created with the dialog as parent and given an object name matching its member
    // name.
    auto consulta = [this](const char* name, const char* sql) {
        auto* q = new db::Query(&d_);
        q->setObjectName(QString::fromLatin1(name));
        q->setSql(QString::fromUtf8(sql));
        return q;
    };
    Q_LinhaProducaoDestino = consulta("Q_LinhaProducaoDestino", SQL_LINHA_PRODUCAO_DESTINO);
    Q_ProcessoDestino = consulta("Q_ProcessoDestino", SQL_PROCESSO_DESTINO);
    DS_LinhaProducaoDestino = new db::DataSource(Q_LinhaProducaoDestino, &d_);
    DS_LinhaProducaoDestino->setObjectName(QStringLiteral("DS_LinhaProducaoDestino"));
    DS_ProcessoDestino = new db::DataSource(Q_ProcessoDestino, &d_);
    DS_ProcessoDestino->setObjectName(QStringLiteral("DS_ProcessoDestino"));
    // The line combo stores ID_LINHA_PRODUCAO and shows DESCRICAO; the process combo stores
    // ID_PROCESSO, not the line-process row id, and shows the process description.
    d_.cmbLinhaProducaoDestino->setListSource(DS_LinhaProducaoDestino);
    d_.cmbLinhaProducaoDestino->setKeyField(QStringLiteral("ID_LINHA_PRODUCAO"));
    d_.cmbLinhaProducaoDestino->setListField(QStringLiteral("DESCRICAO"));
    d_.cmbProcessoDestino->setListSource(DS_ProcessoDestino);
    d_.cmbProcessoDestino->setKeyField(QStringLiteral("ID_PROCESSO"));
    d_.cmbProcessoDestino->setListField(QStringLiteral("DESCRICAO_PROCESSO"));

    // Messages the handlers below look up by key, in three languages; the %1 of
    // EnderecoNaoCadastrado receives the warehouse code in DBEdit_EnderecoExit.
    ui::Translator& tr = *d_.translator();
    tr.string(QStringLiteral("CamaraSemDescricao"), {"Código de Câmara não cadastrado no sistema!",
                                                     "¡Código de Cámara no registrado en el sistema!",
                                                     "Chamber code not registered!"});
    tr.string(QStringLiteral("CamaraNaoEncontrada"),
              {"Atenção! Câmara não encontrada ou não pertence a Empresa conectada. Por favor, verifique!",
               "¡Atención! Cámara no encontrada o no pertenece a la Empresa conectada. ¡Por favor, verifique!",
               "Attention! Chamber not found or not of the connected company. Please check!"});
    tr.string(QStringLiteral("InformeCamara"), {"Atenção! Informe uma Câmara!", "¡Atención! ¡Informe una Cámara!",
                                                "Attention! Enter a chamber!"});
    tr.string(QStringLiteral("CamaraNecessaria"), {"Atenção! É necessário informar a Câmara!",
                                                   "¡Atención! ¡Es necesario informar la Cámara!",
                                                   "Attention! The chamber is required!"});
    tr.string(QStringLiteral("EnderecoNaoCadastrado"),
              {"Endereço não cadastrado no sistema ou não pertence ao almoxarifado de produção: %1 configurado na "
               "linha de produção ou não está ativo! Verifique!",
               "¡Dirección no registrada o no pertenece al almacén de producción: %1 configurado en la línea de "
               "producción o no está activa! ¡Verifique!",
               "Address not registered, not in the production warehouse %1 of the production line, or not active! "
               "Check!"});
}

db::Variant TItemParametros::almoxarifadoProducao() const
{
    // Read from the line row selected on the editor's list, not from the item record.
    return d_.editor_.CampoLinhaLista(QStringLiteral("CODIGO_ALMOXARIFADO_PRODUCAO"));
}

// ---- storage --------------------------------------------------------------------------------------

void TItemParametros::B_CamaraClick()
{
    d_.foca(d_.DBEdit_Camara);
    db::Variant escolhido;
    // The search gets the production warehouse as its parameter and writes the pick into
    // escolhido; a null result (nothing picked) leaves the chamber untouched.
    F_PesquisaGlobal5->Open(QString::fromUtf8(SQL_PESQUISA_CAMARA), 1, escolhido, QString(), pgWordSearch, 3, 2,
                            {{QStringLiteral("codigo_almoxarifado"), almoxarifadoProducao()}});
    if (escolhido.isNull()) return;
    // Storing the pick and then running the exit handler validates it and fills its description
    // exactly as a typed code would be.
    d_.item(QStringLiteral("CODIGO_CAMARA")).setValue(escolhido);
    DBEdit_CamaraExit();
}

void TItemParametros::DBEdit_CamaraExit()
{
    db::Field& camara = d_.item(QStringLiteral("CODIGO_CAMARA"));
    db::Field& descricao = d_.item(QStringLiteral("DESCRICAO_CAMARA"));
    // An empty chamber also clears the address id, search code and description, because an address
    // is looked up within a chamber.
    if (camara.value().isNullOrEmpty()) {
        for (const char* c : {"DESCRICAO_CAMARA", "ID_ENDERECO_ALMOXARIFADO", "BUSCA_ENDERECO", "DESCRICAO_ENDERECO"})
            limpa(d_.item(QString::fromLatin1(c)));
        return;
    }
    const db::Result r =
        sharedDatabase().exec(QString::fromUtf8(SQL_CAMARA), {{QStringLiteral("CODIGO_CAMARA"), camara.value()}});
    ui::Translator& tr = *d_.translator();
    // Reported, never refused: the focus goes back to the chamber.
    if (r.rowCount() > 0) {
        // The description is stored even when blank; only a non-blank one returns quietly, a blank
        // one shows CamaraSemDescricao.
        define(descricao, r.value(0, 0));
        if (!r.value(0, 0).isNullOrEmpty()) return;
        ui::MessageDlg(tr.str(QStringLiteral("CamaraSemDescricao")), ui::MsgType::Error);
    } else {
        // Not found: the typed code is kept but its description is cleared.
        ui::MessageDlg(tr.str(QStringLiteral("CamaraNaoEncontrada")), ui::MsgType::Error);
        limpa(descricao);
    }
    d_.foca(d_.DBEdit_Camara);
}

void TItemParametros::B_EnderecoClick()
{
    const db::Variant camara = d_.item(QStringLiteral("CODIGO_CAMARA")).value();
    // The chamber is required before an address can be searched, since the search filters by it.
    if (camara.isNullOrEmpty())
        d_.recusa(d_.translator()->str(QStringLiteral("InformeCamara")), ui::MsgType::Error, d_.DBEdit_Camara);
    d_.foca(d_.DBEdit_Endereco);
    db::Variant escolhido;
    // Both the warehouse and the chamber restrict the list; a null pick returns with the address
    // unchanged.
    F_PesquisaGlobal5->Open(QString::fromUtf8(SQL_PESQUISA_ENDERECO), 1, escolhido, QString(), pgWordSearch, 3, 2,
                            {{QStringLiteral("codigo_almoxarifado"), almoxarifadoProducao()},
                             {QStringLiteral("codigo_camara"), camara}});
    if (escolhido.isNull()) return;
    d_.item(QStringLiteral("BUSCA_ENDERECO")).setValue(escolhido);
    DBEdit_EnderecoExit();
}

void TItemParametros::DBEdit_EnderecoExit()
{
    db::Field& endereco = d_.item(QStringLiteral("BUSCA_ENDERECO"));
    db::Field& descricao = d_.item(QStringLiteral("DESCRICAO_ENDERECO"));
    db::Field& id = d_.item(QStringLiteral("ID_ENDERECO_ALMOXARIFADO"));
    // No address shown, none stored.
    if (endereco.value().isNullOrEmpty()) {
        limpa(descricao);
        limpa(id);
        return;
    }
    ui::Translator& tr = *d_.translator();
    const db::Variant camara = d_.item(QStringLiteral("CODIGO_CAMARA")).value();
    // Without a chamber the typed address is kept unchecked and the focus goes to the chamber.
    if (camara.isNullOrEmpty()) {
        ui::MessageDlg(tr.str(QStringLiteral("CamaraNecessaria")), ui::MsgType::Error);
        d_.foca(d_.DBEdit_Camara);
        return;
    }
    const db::Variant almoxarifado = almoxarifadoProducao();
    const db::Result r = sharedDatabase().exec(QString::fromUtf8(SQL_ENDERECO),
                                               {{QStringLiteral("busca"), endereco.asString()},
                                                {QStringLiteral("codigo_almoxarifado"), almoxarifado},
                                                {QStringLiteral("codigo_camara"), camara}});
    if (r.rowCount() > 0) {
        // Description from column 1 and id from column 0, in the SELECT's order.
        define(descricao, r.value(0, 1));
        define(id, r.value(0, 0));
        return;
    }
    // Unlike a missing chamber, a failed address clears its search code as well as its id and
    // description.
    ui::MessageDlg(tr.str(QStringLiteral("EnderecoNaoCadastrado")).arg(db::Field::plainText(almoxarifado)),
                   ui::MsgType::Error);
    d_.foca(d_.DBEdit_Endereco);
    limpa(endereco);
    limpa(descricao);
    limpa(id);
}

// ---- pallet ---------------------------------------------------------------------------------------

void TItemParametros::HabilitaPallet(bool habilitar)
{
    // The group follows the request only while the label checkbox is enabled itself: a request of
    // true with that checkbox disabled still disables the group.
    HabilitaControles(d_.grpbxPallet, habilitar && d_.DBchkEtiquetaPallet->isEnabled());
}

void TItemParametros::DBchkEtiquetaPalletClick()
{
    // Ticking fills the quantity only when it is zero (forcar false), so a value already entered
    // survives.
    HabilitaPallet(d_.DBchkEtiquetaPallet->isChecked());
    AjustaQuantidadePallet(false);
}

void TItemParametros::cxDBRdUnidadePalletClick()
{
    // Changing the unit recomputes the quantity over any existing value, as long as the record is
    // being edited or inserted.
    AjustaQuantidadePallet(d_.emEdicao() || d_.emInsercao());
}

void TItemParametros::AjustaQuantidadePallet(bool forcar)
{
    // Nothing is derived unless the group is enabled, the record is in edit or insert, and the
    // pallet label is ticked.
    if (!d_.grpbxPallet->isEnabled() || !(d_.emEdicao() || d_.emInsercao()) || !d_.DBchkEtiquetaPallet->isChecked())
        return;
    db::Field& quantidade = d_.item(QStringLiteral("QUANTIDADE_PRODUZIDA_PALLET"));
    // A non-zero quantity is kept unless forced.
    if (numero(quantidade.value()) != 0 && !forcar) return;
    db::Query* produto = d_.Q_Produto;
    if (!produto->active() || produto->isEmpty()) return;
    const double caixas = numero(produto->fieldByName(QStringLiteral("QUANTIDADE_CAIXA_PALLET")).value());
    // Index 1 means weight: e.g. 40 boxes per pallet with PESO_BRUTO 12.5 stores 500; any other
    // index stores the 40 boxes.
    const bool quilos = d_.cxDBRdUnidadePallet->itemIndex() == 1;
    define(quantidade,
           db::Variant(quilos ? caixas * numero(produto->fieldByName(QStringLiteral("PESO_BRUTO")).value()) : caixas));
}

// ---- tare -----------------------------------------------------------------------------------------

void TItemParametros::chkModificarTaraClick()
{
    // A disabled checkbox leaves the edits and tare values alone.
    if (!d_.chkModificarTara->isEnabled()) return;
    const bool modifica = d_.chkModificarTara->isChecked();
    // The two tare edits are writable only while the override is ticked.
    d_.DBEdit11->setReadOnly(!modifica);
    d_.DBEdit13->setReadOnly(!modifica);
    // Unticked, the standard tare applies again.
    if (!modifica && (d_.emEdicao() || d_.emInsercao())) {
        limpa(d_.item(QStringLiteral("TARA_EMBALAGEM")));
        limpa(d_.item(QStringLiteral("TARA_ORDEM_PRODUCAO")));
    }
}

// ---- consumption in another order -----------------------------------------------------------------

void TItemParametros::abreProcessoDestino(const db::Variant& linha)
{
    // The line id is set while the query is closed and takes effect on reopening.
    Q_ProcessoDestino->close();
    Q_ProcessoDestino->paramByName(QStringLiteral("ID_LINHA_PRODUCAO")).setValue(linha);
    Q_ProcessoDestino->open();
}

void TItemParametros::habilitaGeraConsumoAutomaticoOutraOP(bool status)
{
    // The process list is always closed first; when enabled it is reopened for the destination
    // line already stored on the item, and the line list is reopened excluding the order's own
    // line.
    Q_ProcessoDestino->close();
    if (status) {
        abreProcessoDestino(d_.item(QStringLiteral("ID_LINHA_PRODUCAO_DESTINO")).value());
        Q_LinhaProducaoDestino->close();
        Q_LinhaProducaoDestino->paramByName(QStringLiteral("id_linha_producao"))
            .setValue(d_.ordem(QStringLiteral("ID_LINHA_PRODUCAO")));
        Q_LinhaProducaoDestino->open();
    } else {
        Q_LinhaProducaoDestino->close();
    }
    // Both combos follow the flag, painted with the button colour.
    for (QWidget* w : std::initializer_list<QWidget*>{d_.cmbLinhaProducaoDestino, d_.cmbProcessoDestino})
        habilita(w, status, Cor::Botao);
}

void TItemParametros::ckbGeraConsumoAutomaticoOutraOPClick()
{
    // Clicks while the dialog is not visible leave the queries and combos as they are.
    if (!d_.isVisible()) return;
    habilitaGeraConsumoAutomaticoOutraOP(d_.ckbGeraConsumoAutomaticoOutraOP->isChecked());
}

void TItemParametros::cmbLinhaProducaoDestinoCloseUp()
{
    // A null key, with no line chosen, leaves the process list unchanged.
    const db::Variant linha = d_.cmbLinhaProducaoDestino->keyValue();
    if (!linha.isNull()) abreProcessoDestino(linha);
}

} // namespace pcp
